#pragma once

#include <Platform/Task.h>

#include <coroutine>
#include <deque>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

namespace TNZelvoExtensions {

namespace detail {

/// A mutex for critical sections of a few instructions that many threads enter at once: a contended
/// lock first retries for about a microsecond before it sleeps. A sleeping thread's wake costs tens of
/// microseconds on virtual machines, hundreds of times the section it waited for.
class BriefLock {
public:
    void lock()
    {
        for (int attempt = 0; attempt < 64; ++attempt) {
            if (mutex_.try_lock())
                return;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#elif defined(__aarch64__)
            asm volatile("yield");
#endif
        }
        mutex_.lock();
    }
    bool try_lock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

/// No preference: the most recently released object.
struct AnyObject {
    template<typename T>
    bool operator()(const T&) const noexcept
    {
        return false;
    }
};

}

/// A pool of reusable objects for tasks. Acquiring hands out the object released most recently (it is the
/// likeliest to be warm) unless the caller prefers another free one; when none is free the task is
/// suspended, its thread freed, until an object is released to it. Waiters are served first in, first out.
/// The pool neither makes nor destroys objects and does not check that a released object came from it.
template<typename T>
class AsyncObjectPool {
public:
    /// Starts with `items` free, in their order.
    explicit AsyncObjectPool(std::vector<T> items)
        : availableItems_(std::move(items))
    {
    }

    AsyncObjectPool(const AsyncObjectPool&) = delete;
    AsyncObjectPool& operator=(const AsyncObjectPool&) = delete;

    template<typename Prefer = detail::AnyObject>
    class AcquireAwaiter {
    public:
        bool await_ready() noexcept { return false; }
        template<typename Promise>
        bool await_suspend(std::coroutine_handle<Promise> awaiting)
        {
            std::lock_guard lock(pool_.mutex_);
            auto& available = pool_.availableItems_;
            if (!available.empty()) {
                auto chosen = std::prev(available.end());
                for (auto candidate = available.begin(); candidate != chosen; ++candidate) {
                    if (prefer_(*candidate)) {
                        chosen = candidate;
                        break;
                    }
                }
                item_.emplace(std::move(*chosen));
                available.erase(chosen);
                return false;
            }
            pool_.waitingTasks_.push_back({ awaiting, Platform::contextOf(awaiting).executor, &item_ });
            return true;
        }
        T await_resume() { return std::move(*item_); }

    private:
        friend class AsyncObjectPool;
        AcquireAwaiter(AsyncObjectPool& pool, Prefer prefer)
            : pool_(pool)
            , prefer_(std::move(prefer))
        {
        }
        AsyncObjectPool& pool_;
        Prefer prefer_;
        std::optional<T> item_;
    };

    /// `co_await acquire()` gives a free object, waiting as long as it takes; it never fails and does not
    /// observe cancellation.
    AcquireAwaiter<> acquire() { return AcquireAwaiter<>(*this, {}); }

    /// As acquire(), but takes a free object for which `prefer` answers true when there is one (the one
    /// the calling thread used last, say, whose memory is still in its caches); otherwise the most recently
    /// released. Waiters are still served in arrival order whatever they prefer.
    template<typename Prefer>
    AcquireAwaiter<Prefer> acquire(Prefer prefer) { return AcquireAwaiter<Prefer>(*this, std::move(prefer)); }

    /// Hands `item` to the longest-waiting task, or keeps it free when nobody waits. Never blocks for long:
    /// callable from any thread or task.
    void release(T item)
    {
        std::unique_lock lock(mutex_);
        if (waitingTasks_.empty()) {
            availableItems_.push_back(std::move(item));
            return;
        }
        Waiter waiter = waitingTasks_.front();
        waitingTasks_.pop_front();
        waiter.item->emplace(std::move(item));
        lock.unlock();
        waiter.executor->resume(waiter.handle);
    }

    /// The free objects; the next acquire takes the last.
    std::vector<T> availableItems() const
    {
        std::lock_guard lock(mutex_);
        return availableItems_;
    }

    std::size_t waitingTaskCount() const
    {
        std::lock_guard lock(mutex_);
        return waitingTasks_.size();
    }

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        Platform::Executor* executor;
        std::optional<T>* item;
    };

    // Taken twice by every user of an object: it must not put a briefly blocked thread to sleep.
    mutable detail::BriefLock mutex_;
    std::vector<T> availableItems_;
    std::deque<Waiter> waitingTasks_;
};

}
