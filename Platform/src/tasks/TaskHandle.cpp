#include "Platform/TaskHandle.h"

#include "Platform/detail/IdleSpin.h"

#include <stdexcept>
#include <string>

namespace Platform::detail {

void checkMayBlock(const char* operation)
{
    if (ThreadPool::isWorkerThread())
        throw std::logic_error(std::string(operation) + " would block a pool thread; await the task instead");
}

void SpawnStateBase::finish()
{
    std::coroutine_handle<> waiter;
    Executor* waiterExecutor = nullptr;
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        waiter = waiter_;
        waiterExecutor = waiterExecutor_;
        finishedCondition_.notify_all();
    }
    noteWorkPosted();
    if (waiter)
        waiterExecutor->resume(waiter);
}

void SpawnStateBase::blockUntilFinished()
{
    std::unique_lock lock(mutex_);
    auto finished = [this] { return finished_; };
    // A short task is often done within microseconds: watching for that is cheaper than a sleep and a wake.
    spinUntilReady(lock, finished);
    finishedCondition_.wait(lock, finished);
}

}
