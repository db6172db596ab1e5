#pragma once

#include <Platform/Task.h>

#include <coroutine>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>

namespace TNZelvoExtensions {

/// A counting semaphore for tasks: a task that must wait is suspended, its thread freed. Waiters are served
/// first in, first out, whichever wait they used. Any thread or task may signal.
class AsyncSemaphore {
public:
    /// Stops the program when `value` is negative.
    explicit AsyncSemaphore(std::int64_t value);
    /// Stops the program when tasks still wait on it.
    ~AsyncSemaphore();

    AsyncSemaphore(const AsyncSemaphore&) = delete;
    AsyncSemaphore& operator=(const AsyncSemaphore&) = delete;

    /// One waiting task, linked into the queue while it waits.
    class Suspension {
        friend class AsyncSemaphore;
        enum class State { pending, suspended, suspendedUnlessCancelled, cancelled };
        State state = State::pending;
        std::coroutine_handle<> handle;
        Platform::Executor* executor = nullptr;
        bool resumedByCancellation = false;
        bool queued = false;
        Suspension* newer = nullptr;
        Suspension* older = nullptr;
    };

    class WaitAwaiter {
    public:
        bool await_ready() noexcept { return false; }
        template<typename Promise>
        bool await_suspend(std::coroutine_handle<Promise> awaiting)
        {
            return semaphore_.suspend(suspension_, awaiting, Platform::contextOf(awaiting).executor);
        }
        void await_resume() noexcept { }

    private:
        friend class AsyncSemaphore;
        explicit WaitAwaiter(AsyncSemaphore& semaphore)
            : semaphore_(semaphore)
        {
        }
        AsyncSemaphore& semaphore_;
        Suspension suspension_;
    };

    class CancellableWaitAwaiter {
    public:
        bool await_ready() noexcept { return false; }
        template<typename Promise>
        bool await_suspend(std::coroutine_handle<Promise> awaiting)
        {
            return suspend(awaiting, Platform::contextOf(awaiting));
        }
        /// Throws Platform::CancellationError when the wait was given up.
        void await_resume();

    private:
        friend class AsyncSemaphore;
        explicit CancellableWaitAwaiter(AsyncSemaphore& semaphore)
            : semaphore_(semaphore)
        {
        }
        bool suspend(std::coroutine_handle<> awaiting, const Platform::TaskContext& context);

        struct OnCancel {
            CancellableWaitAwaiter* awaiter;
            void operator()() const noexcept { awaiter->semaphore_.cancel(awaiter->suspension_); }
        };
        AsyncSemaphore& semaphore_;
        Suspension suspension_;
        std::optional<std::stop_callback<OnCancel>> onCancel_;
        bool cancelled_ = false;
    };

    /// `co_await wait()` returns when the caller may proceed; it never fails, and a cancelled task goes on
    /// waiting.
    WaitAwaiter wait() { return WaitAwaiter(*this); }

    /// `co_await waitUnlessCancelled()` returns when the caller may proceed, or throws
    /// Platform::CancellationError when the awaiting task is cancelled before or while it waits; the unit
    /// it would have taken stays available.
    CancellableWaitAwaiter waitUnlessCancelled() { return CancellableWaitAwaiter(*this); }

    /// Gives a unit back, resuming the longest-waiting task if there is one. True when it resumed a task.
    bool signal();

    /// The count; when negative, its magnitude is the number of tasks that wait or are about to.
    std::int64_t value() const;

private:
    bool suspend(Suspension& suspension, std::coroutine_handle<> awaiting, Platform::Executor* executor);
    void cancel(Suspension& suspension);
    void enqueue(Suspension& suspension);
    void unlink(Suspension& suspension);

    // Recursive: a cancellation handler registered while the lock is held runs at once when the task is
    // already cancelled, and takes the lock again.
    mutable std::recursive_mutex lock_;
    std::int64_t value_;
    Suspension* newest_ = nullptr;
    Suspension* oldest_ = nullptr;
};

}
