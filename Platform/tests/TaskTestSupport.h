/*
 * Gives tests two things a task can await to be held at a known point: a gate opened by hand, and
 * a wait that ends only through cancellation. Both record the coroutine handle and the executor of
 * the awaiting task, and resume it through that executor. Each also handles its event coming
 * before or during the suspension, so no wake-up is lost.
 */
#pragma once

#include "Platform/Task.h"

#include <TestSupport/Waiting.h>

#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace TaskTestSupport {

using TestSupport::eventually;

/// Tasks await it until it is opened; opening resumes them on their executors.
class Gate {
public:
    // The waiters are swapped out under the lock but resumed after it is released, because a
    // resumed task may come back to this gate and lock the same mutex.
    void open()
    {
        std::vector<std::pair<std::coroutine_handle<>, Platform::Executor*>> waiters;
        {
            std::lock_guard lock(mutex_);
            open_ = true;
            waiters.swap(waiters_);
        }
        for (auto [handle, executor] : waiters)
            executor->resume(handle);
    }

    std::size_t waiting()
    {
        std::lock_guard lock(mutex_);
        return waiters_.size();
    }

    struct Awaiter {
        Gate& gate;
        bool await_ready() noexcept { return false; }
        template<typename Promise>
        bool await_suspend(std::coroutine_handle<Promise> awaiting)
        {
            std::lock_guard lock(gate.mutex_);
            // Checked under the lock that also guards the list: a task is either listed before
            // open() swaps it out or sees the open gate. Returning false lets it go on without
            // suspending.
            if (gate.open_)
                return false;
            gate.waiters_.emplace_back(awaiting, Platform::contextOf(awaiting).executor);
            return true;
        }
        void await_resume() noexcept { }
    };
    Awaiter wait() { return Awaiter { *this }; }

private:
    std::mutex mutex_;
    bool open_ = false;
    std::vector<std::pair<std::coroutine_handle<>, Platform::Executor*>> waiters_;
};

/// Suspends the awaiting task until it is cancelled, then throws CancellationError.
struct UntilCancelled {
    struct Resume {
        UntilCancelled* awaiter;
        void operator()() const
        {
            // Whoever comes second (this handler or the end of await_suspend) resumes the task.
            if (awaiter->armed.exchange(true))
                awaiter->executor->resume(awaiter->handle);
        }
    };
    std::coroutine_handle<> handle;
    Platform::Executor* executor = nullptr;
    std::atomic<bool> armed { false };
    std::optional<std::stop_callback<Resume>> callback;

    bool await_ready() noexcept { return false; }
    template<typename Promise>
    bool await_suspend(std::coroutine_handle<Promise> awaiting)
    {
        handle = awaiting;
        executor = Platform::contextOf(awaiting).executor;
        // If stop was already requested, the handler runs inside emplace, so handle and executor
        // must be set before. It then finds armed false and only sets it; the exchange below gives
        // true, and the task goes on without suspending.
        callback.emplace(Platform::contextOf(awaiting).stopToken, Resume { this });
        return !armed.exchange(true);
    }
    void await_resume()
    {
        callback.reset();
        throw Platform::CancellationError();
    }
};

inline UntilCancelled untilCancelled() { return {}; }

}
