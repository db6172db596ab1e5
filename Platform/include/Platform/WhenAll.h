#pragma once

#include "Platform/Task.h"
#include "Platform/TaskHandle.h"
#include "Platform/ThreadPool.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

namespace Platform {

namespace detail {

/// The shared state of one whenAll: child results, the first failure, and the awaiting parent.
template<typename T>
class TaskGroup {
public:
    explicit TaskGroup(std::size_t count)
        : remaining_(count + 1) // the extra count is the starter's, dropped once every child is started
    {
        if constexpr (!std::is_void_v<T>)
            results.resize(count);
    }

    std::stop_source stopSource;
    std::exception_ptr firstFailure;
    std::conditional_t<std::is_void_v<T>, std::monostate, std::vector<std::optional<T>>> results;

    void fail(std::exception_ptr failure)
    {
        {
            std::lock_guard lock(failureMutex_);
            if (!firstFailure)
                firstFailure = std::move(failure);
        }
        stopSource.request_stop();
    }

    /// Counts one child (or the starter) done; the last one resumes the parent.
    /// Gives false when the caller was the last and is the starter itself, which then simply goes on.
    bool arrive(bool isStarter)
    {
        if (remaining_.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return true;
        if (isStarter)
            return false;
        parentExecutor->resume(parent);
        return true;
    }

    std::coroutine_handle<> parent;
    Executor* parentExecutor = nullptr;

private:
    std::atomic<std::size_t> remaining_;
    std::mutex failureMutex_;
};

template<typename T>
DetachedRun runGroupChild(Task<T> task, TaskGroup<T>& group, std::size_t index)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            group.results[index].emplace(co_await std::move(task));
    } catch (...) {
        group.fail(std::current_exception());
    }
    group.arrive(false); // `group` may be gone after this
}

template<typename T>
struct GroupStarter {
    std::vector<Task<T>>& tasks;
    TaskGroup<T>& group;
    Executor& executor;

    bool await_ready() noexcept { return false; }
    template<typename Promise>
    bool await_suspend(std::coroutine_handle<Promise> awaiting)
    {
        group.parent = awaiting;
        group.parentExecutor = contextOf(awaiting).executor;
        for (std::size_t index = 0; index < tasks.size(); ++index)
            runGroupChild(std::move(tasks[index]), group, index)
                .start(TaskContext { &executor, group.stopSource.get_token() });
        return group.arrive(true);
    }
    void await_resume() noexcept { }
};

template<typename T>
using WhenAllResult = std::conditional_t<std::is_void_v<T>, void, std::vector<T>>;

}

/// Runs every task at once as a child of the awaiting task, on `executor`, and waits until all have
/// ended. Gives their values in the order of `tasks`. When one fails, the others are cancelled (their stop
/// tokens report it), and the first failure in time is rethrown once every child has ended. Cancelling the
/// awaiting task cancels the children.
template<typename T>
Task<detail::WhenAllResult<T>> whenAll(std::vector<Task<T>> tasks, Executor& executor = ThreadPool::shared())
{
    if (tasks.empty())
        co_return detail::WhenAllResult<T>();
    TaskContext context = co_await currentContext();
    detail::TaskGroup<T> group(tasks.size());
    std::stop_callback forwardCancellation(context.stopToken, [&group] { group.stopSource.request_stop(); });
    co_await detail::GroupStarter<T> { tasks, group, executor };
    if (group.firstFailure)
        std::rethrow_exception(std::exchange(group.firstFailure, nullptr));
    if constexpr (!std::is_void_v<T>) {
        std::vector<T> values;
        values.reserve(group.results.size());
        for (auto& result : group.results)
            values.push_back(std::move(*result));
        co_return values;
    }
}

}
