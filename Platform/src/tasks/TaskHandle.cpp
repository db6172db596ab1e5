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
    bool blocked;
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        waiter = waiter_;
        waiterExecutor = waiterExecutor_;
        blocked = blocked_;
        if (blocked)
            finishedCondition_.notify_all();
    }
    // Only for a thread watching for it in blockUntilFinished: the count is written by every thread that
    // posts work, and a task finished before anyone waits (most of those started on their caller) would
    // pass its memory between processors for nothing.
    if (blocked)
        noteWorkPosted();
    if (waiter)
        waiterExecutor->resume(waiter);
}

void SpawnStateBase::blockUntilFinished()
{
    std::unique_lock lock(mutex_);
    auto finished = [this] { return finished_; };
    if (finished_)
        return;
    blocked_ = true;
    // A short task is often done within microseconds: watching for that is cheaper than a sleep and a wake.
    spinUntilReady(lock, finished);
    finishedCondition_.wait(lock, finished);
}

}
