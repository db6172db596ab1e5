#pragma once

#include "Platform/Task.h"
#include "Platform/ThreadPool.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace Platform {

namespace detail {

/// Runs a coroutine body from the first resumption to its end, then frees itself.
class DetachedRun {
public:
    class promise_type final : public TaskPromiseBase {
    public:
        DetachedRun get_return_object() noexcept
        {
            return DetachedRun { std::coroutine_handle<promise_type>::from_promise(*this) };
        }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept { }
        void unhandled_exception() noexcept { std::terminate(); } // bodies catch everything themselves
    };

    /// Starts the body on `context.executor`.
    void start(TaskContext context) &&
    {
        handle.promise().context = std::move(context);
        Executor* executor = handle.promise().context.executor;
        executor->resume(handle);
    }

    std::coroutine_handle<promise_type> handle;
};

/// Throws std::logic_error on a pool thread: blocking one there can starve the very work it waits for.
void checkMayBlock(const char* operation);

class SpawnStateBase {
public:
    std::stop_source stopSource;
    std::exception_ptr exception;

    /// Marks the task finished and wakes whoever waits for it.
    void finish();
    void blockUntilFinished();

    /// False when the task has already finished: the awaiting task then goes straight on.
    bool setWaiter(std::coroutine_handle<> waiter, Executor* executor)
    {
        std::lock_guard lock(mutex_);
        if (finished_)
            return false;
        waiter_ = waiter;
        waiterExecutor_ = executor;
        return true;
    }

    bool isFinished()
    {
        std::lock_guard lock(mutex_);
        return finished_;
    }

private:
    std::mutex mutex_;
    std::condition_variable finishedCondition_;
    bool finished_ = false;
    bool blocked_ = false; // a thread is in blockUntilFinished
    std::coroutine_handle<> waiter_;
    Executor* waiterExecutor_ = nullptr;
};

template<typename T>
class SpawnState final : public SpawnStateBase {
public:
    std::optional<T> value;
    T take()
    {
        // Moved out so that the exception dies on the thread that handles it.
        if (exception)
            std::rethrow_exception(std::exchange(exception, nullptr));
        return std::move(*value);
    }
};

template<>
class SpawnState<void> final : public SpawnStateBase {
public:
    void take()
    {
        // Moved out so that the exception dies on the thread that handles it.
        if (exception)
            std::rethrow_exception(std::exchange(exception, nullptr));
    }
};

template<typename T>
DetachedRun runSpawned(Task<T> task, std::shared_ptr<SpawnState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            state->value.emplace(co_await std::move(task));
    } catch (...) {
        state->exception = std::current_exception();
    }
    state->finish();
}

}

/// A task started with `spawn`: it runs on its own, with its own cancellation, whether or not anyone
/// awaits it. Dropping the handle lets the task run to its end unobserved.
template<typename T>
class [[nodiscard]] TaskHandle {
public:
    explicit TaskHandle(std::shared_ptr<detail::SpawnState<T>> state)
        : state_(std::move(state))
    {
    }

    /// Asks the task to stop: its stop token reports cancellation; what it does then is up to the task.
    void cancel() { state_->stopSource.request_stop(); }

    bool isFinished() const { return state_->isFinished(); }

    /// Blocks the calling thread until the task has ended; gives its value or rethrows its exception.
    /// Throws std::logic_error on a pool thread. The value can be taken once.
    T wait()
    {
        detail::checkMayBlock("TaskHandle::wait");
        state_->blockUntilFinished();
        return state_->take();
    }

    struct Awaiter {
        detail::SpawnState<T>& state;
        bool await_ready() noexcept { return false; }
        template<typename Promise>
        bool await_suspend(std::coroutine_handle<Promise> awaiting)
        {
            return state.setWaiter(awaiting, contextOf(awaiting).executor);
        }
        T await_resume() { return state.take(); }
    };

    /// Suspends the awaiting task until this one has ended; gives its value or rethrows its exception.
    /// Cancelling the awaiting task does not cancel this one.
    Awaiter operator co_await() && noexcept { return Awaiter { *state_ }; }

private:
    std::shared_ptr<detail::SpawnState<T>> state_;
};

/// Starts `task` at once on `executor` as an independent task with a fresh cancellation.
template<typename T>
TaskHandle<T> spawn(Task<T> task, Executor& executor = ThreadPool::shared())
{
    auto state = std::make_shared<detail::SpawnState<T>>();
    std::stop_token token = state->stopSource.get_token();
    detail::runSpawned(std::move(task), state).start(TaskContext { &executor, std::move(token) });
    return TaskHandle<T>(std::move(state));
}

/// Runs `task` on `executor` and blocks the calling thread until it ends; gives its value or rethrows its
/// exception. For callers outside tasks: throws std::logic_error on a pool thread.
template<typename T>
T syncWait(Task<T> task, Executor& executor = ThreadPool::shared())
{
    detail::checkMayBlock("syncWait");
    return spawn(std::move(task), executor).wait();
}

/// As `syncWait`, except that the task starts on the calling thread: it runs here up to its first wait and
/// continues on `executor` after it. A task that never waits (a request served at once, say) runs wholly
/// here, with no hand-off to a worker and back. For callers outside tasks: throws std::logic_error on a
/// pool thread.
template<typename T>
T syncWaitStartingHere(Task<T> task, Executor& executor = ThreadPool::shared())
{
    detail::checkMayBlock("syncWaitStartingHere");
    auto state = std::make_shared<detail::SpawnState<T>>();
    detail::DetachedRun run = detail::runSpawned(std::move(task), state);
    run.handle.promise().context = TaskContext { &executor, state->stopSource.get_token() };
    run.handle.resume();
    return TaskHandle<T>(std::move(state)).wait();
}

}
