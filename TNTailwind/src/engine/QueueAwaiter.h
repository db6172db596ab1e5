#pragma once

#include <Platform/DispatchQueue.h>
#include <Platform/Task.h>

#include <functional>

namespace TNTailwind::detail {

/// `co_await onQueue(queue, work)` runs `work` on `queue` and then resumes the awaiting task on its own
/// executor. `work` must not throw.
struct OnQueue {
    Platform::DispatchQueue queue;
    std::function<void()> work;

    bool await_ready() noexcept { return false; }
    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> awaiting)
    {
        Platform::Executor* executor = Platform::contextOf(awaiting).executor;
        // The awaiting task may resume, and free this awaiter, before async() returns.
        Platform::DispatchQueue target = queue;
        target.async([work = std::move(work), awaiting, executor] {
            work();
            executor->resume(awaiting);
        });
    }
    void await_resume() noexcept { }
};

inline OnQueue onQueue(Platform::DispatchQueue queue, std::function<void()> work)
{
    return OnQueue { std::move(queue), std::move(work) };
}

}
