#pragma once

#include <Platform/Task.h>

#include <coroutine>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace TNZelvoExtensions {

/// A pool of reusable objects for tasks. Acquiring hands out the object released most recently (it is the
/// likeliest to be warm); when none is free the task is suspended, its thread freed, until an object is
/// released to it. Waiters are served first in, first out. The pool neither makes nor destroys objects and
/// does not check that a released object came from it.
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

    class AcquireAwaiter {
    public:
        bool await_ready() noexcept { return false; }
        template<typename Promise>
        bool await_suspend(std::coroutine_handle<Promise> awaiting)
        {
            std::lock_guard lock(pool_.mutex_);
            if (!pool_.availableItems_.empty()) {
                item_.emplace(std::move(pool_.availableItems_.back()));
                pool_.availableItems_.pop_back();
                return false;
            }
            pool_.waitingTasks_.push_back({ awaiting, Platform::contextOf(awaiting).executor, &item_ });
            return true;
        }
        T await_resume() { return std::move(*item_); }

    private:
        friend class AsyncObjectPool;
        explicit AcquireAwaiter(AsyncObjectPool& pool)
            : pool_(pool)
        {
        }
        AsyncObjectPool& pool_;
        std::optional<T> item_;
    };

    /// `co_await acquire()` gives a free object, waiting as long as it takes; it never fails and does not
    /// observe cancellation.
    AcquireAwaiter acquire() { return AcquireAwaiter(*this); }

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

    mutable std::mutex mutex_;
    std::vector<T> availableItems_;
    std::deque<Waiter> waitingTasks_;
};

}
