#pragma once

#include <coroutine>
#include <functional>

namespace Platform {

/// Somewhere to run work: a thread pool, or a serial executor on top of one.
class Executor {
public:
    /// A unit of work. It must not throw: an escaping exception ends the program.
    using Job = std::function<void()>;

    virtual ~Executor() = default;

    /// Queues the job; it runs later on one of the executor's threads, never inside this call.
    virtual void execute(Job job) = 0;

    /// Queues the resumption of a suspended coroutine.
    void resume(std::coroutine_handle<> handle)
    {
        execute([handle] { handle.resume(); });
    }
};

}
