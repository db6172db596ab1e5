#pragma once

#include "Platform/CancellationError.h"
#include "Platform/Executor.h"

#include <atomic>
#include <cassert>
#include <coroutine>
#include <exception>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <variant>

namespace Platform {

/// What a running task carries with it: the executor it resumes on after it waited, and the token that
/// tells it it was cancelled. A task awaited by another inherits the awaiting task's context.
struct TaskContext {
    Executor* executor = nullptr;
    std::stop_token stopToken;
};

template<typename T = void>
class Task;

namespace detail {

class TaskPromiseBase {
public:
    TaskContext context;
    std::coroutine_handle<> continuation;
    Executor* continuationExecutor = nullptr;
    // Set by whichever comes first: the awaiter after starting the task, or the task on finishing. The
    // second one continues the awaiter. A task that finishes before its start returns is thus continued by
    // a plain return instead of a nested resumption, so long loops of such awaits use no stack.
    std::atomic<bool> rendezvous { false };

    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template<typename Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> finished) noexcept
        {
            TaskPromiseBase& promise = finished.promise();
            std::coroutine_handle<> continuation = promise.continuation;
            Executor* executor = promise.continuationExecutor;
            if (!continuation || !promise.rendezvous.exchange(true, std::memory_order_acq_rel))
                return std::noop_coroutine();
            // A task that moved to another executor hands its awaiter back to the awaiter's own executor.
            if (executor && executor != promise.context.executor) {
                executor->resume(continuation);
                return std::noop_coroutine();
            }
            return continuation;
        }
        void await_resume() noexcept { }
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
};

template<typename T>
class TaskPromise final : public TaskPromiseBase {
public:
    Task<T> get_return_object() noexcept;
    void return_value(T value) { result_.template emplace<1>(std::move(value)); }
    void unhandled_exception() noexcept { result_.template emplace<2>(std::current_exception()); }

    T takeResult()
    {
        if (result_.index() == 2)
            std::rethrow_exception(std::exchange(std::get<2>(result_), nullptr));
        return std::move(std::get<1>(result_));
    }

private:
    std::variant<std::monostate, T, std::exception_ptr> result_;
};

template<>
class TaskPromise<void> final : public TaskPromiseBase {
public:
    Task<void> get_return_object() noexcept;
    void return_void() noexcept { }
    void unhandled_exception() noexcept { exception_ = std::current_exception(); }

    void takeResult()
    {
        if (exception_)
            std::rethrow_exception(std::exchange(exception_, nullptr));
    }

private:
    std::exception_ptr exception_;
};

}

/// The context of the task that `handle` belongs to. Only tasks of this runtime may await its awaitables.
template<typename Promise>
TaskContext& contextOf(std::coroutine_handle<Promise> handle) noexcept
{
    static_assert(std::is_base_of_v<detail::TaskPromiseBase, Promise>,
        "only a Platform::Task (or a runtime coroutine) can await this");
    return handle.promise().context;
}

/// A coroutine that starts only when awaited, runs on the awaiting task's executor and context, and gives
/// the awaiting task its value or rethrows its exception there. Start one from outside a task with
/// `spawn` or `syncWait`; run many at once with `whenAll`.
template<typename T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;

    Task() noexcept = default;
    explicit Task(std::coroutine_handle<promise_type> handle) noexcept
        : handle_(handle)
    {
    }
    Task(Task&& other) noexcept
        : handle_(std::exchange(other.handle_, {}))
    {
    }
    Task& operator=(Task&& other) noexcept
    {
        if (this != &other) {
            if (handle_)
                handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Task()
    {
        if (handle_)
            handle_.destroy();
    }

    bool valid() const noexcept { return handle_ != nullptr; }

    struct Awaiter {
        std::coroutine_handle<promise_type> handle;

        bool await_ready() noexcept { return false; }
        template<typename Promise>
        bool await_suspend(std::coroutine_handle<Promise> awaiting) noexcept
        {
            TaskContext& context = contextOf(awaiting);
            promise_type& promise = handle.promise();
            assert(!promise.continuation && "a task is awaited at most once");
            promise.context = context;
            promise.continuation = awaiting;
            promise.continuationExecutor = context.executor;
            handle.resume();
            return !promise.rendezvous.exchange(true, std::memory_order_acq_rel);
        }
        T await_resume() { return handle.promise().takeResult(); }
    };

    /// Runs the task to its end and gives its value; a task is awaited at most once.
    Awaiter operator co_await() && noexcept { return Awaiter { handle_ }; }

    /// For the runtime's own launchers: gives up the coroutine without running it.
    std::coroutine_handle<promise_type> release() noexcept { return std::exchange(handle_, {}); }

private:
    std::coroutine_handle<promise_type> handle_;
};

template<typename T>
Task<T> detail::TaskPromise<T>::get_return_object() noexcept
{
    return Task<T>(std::coroutine_handle<TaskPromise>::from_promise(*this));
}

inline Task<void> detail::TaskPromise<void>::get_return_object() noexcept
{
    return Task<void>(std::coroutine_handle<TaskPromise>::from_promise(*this));
}

namespace detail {

template<typename Read>
struct ContextReader {
    Read read;
    TaskContext context;

    bool await_ready() noexcept { return false; }
    template<typename Promise>
    bool await_suspend(std::coroutine_handle<Promise> awaiting) noexcept
    {
        context = contextOf(awaiting);
        return false; // never suspends: it only looks at the awaiting task
    }
    decltype(auto) await_resume() { return read(context); }
};

template<typename Read>
ContextReader<Read> readContext(Read read)
{
    return ContextReader<Read> { std::move(read), {} };
}

}

/// `co_await currentContext()` gives the awaiting task's context without suspending it.
inline auto currentContext()
{
    return detail::readContext([](const TaskContext& context) { return context; });
}

/// `co_await currentStopToken()` gives the token that reports the awaiting task's cancellation.
inline auto currentStopToken()
{
    return detail::readContext([](const TaskContext& context) { return context.stopToken; });
}

/// `co_await checkCancellation()` throws CancellationError when the awaiting task has been cancelled.
inline auto checkCancellation()
{
    return detail::readContext([](const TaskContext& context) {
        if (context.stopToken.stop_requested())
            throw CancellationError();
    });
}

/// Awaits `operation` with `onCancel` installed as the awaiting task's cancellation handler: it runs once
/// on the thread that cancels the task, or at once on this thread when the task is already cancelled; it
/// is removed (waiting for a run in progress to end) before this call returns.
template<typename T, typename Handler>
Task<T> withCancellationHandler(Task<T> operation, Handler onCancel)
{
    std::stop_callback handler(co_await currentStopToken(), std::move(onCancel));
    co_return co_await std::move(operation);
}

namespace detail {

struct ResumeOnAwaiter {
    Executor& executor;
    bool await_ready() noexcept { return false; }
    template<typename Promise>
    void await_suspend(std::coroutine_handle<Promise> awaiting)
    {
        contextOf(awaiting).executor = &executor;
        executor.resume(awaiting);
    }
    void await_resume() noexcept { }
};

}

/// `co_await resumeOn(executor)` moves the awaiting task onto `executor`: it continues there, and resumes
/// there after later waits.
inline detail::ResumeOnAwaiter resumeOn(Executor& executor)
{
    return detail::ResumeOnAwaiter { executor };
}

}
