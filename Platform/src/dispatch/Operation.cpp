/*
 * Takes an operation from start to finish and announces each state change as a will/did pair on
 * keyValueChanges. didChangeValue() also drives control: a finished announcement leads to
 * completed(), which runs the completion block, then the queue's hook, then wakes waiters, while a
 * readiness announcement calls the hook alone. mutex_ guards the block, the hook and the
 * completion flags, and these callbacks run with it released.
 */
#include "Platform/Operation.h"

#include <stdexcept>

namespace Platform {

void Operation::start()
{
    if (isExecuting() || isFinished())
        throw std::logic_error("Operation: start() of an operation that is already executing or finished");
    if (!isCancelled()) {
        willChangeValue(OperationKey::isExecuting);
        executing_ = true;
        didChangeValue(OperationKey::isExecuting);
        main();
    }
    // A cancelled operation skips main() but still finishes, so its queue slot frees and its
    // waiters wake.
    willChangeValue(OperationKey::isExecuting);
    willChangeValue(OperationKey::isFinished);
    executing_ = false;
    finished_ = true;
    // completed() runs inside this call, before the isExecuting change is announced; both flags
    // are already set by then.
    didChangeValue(OperationKey::isFinished);
    didChangeValue(OperationKey::isExecuting);
}

void Operation::cancel()
{
    if (isCancelled())
        return;
    willChangeValue(OperationKey::isCancelled);
    cancelled_ = true;
    didChangeValue(OperationKey::isCancelled);
}

void Operation::waitUntilFinished()
{
    std::unique_lock lock(mutex_);
    finishedCondition_.wait(lock, [&] { return completed_; });
}

void Operation::setCompletionBlock(std::function<void()> block)
{
    std::lock_guard lock(mutex_);
    completionBlock_ = std::move(block);
}

void Operation::willChangeValue(std::string_view key)
{
    keyValueChanges.send(KeyValueChange { std::string(key), KeyValueChange::Phase::willChange });
}

void Operation::didChangeValue(std::string_view key)
{
    keyValueChanges.send(KeyValueChange { std::string(key), KeyValueChange::Phase::didChange });
    if (key == OperationKey::isFinished) {
        if (isFinished())
            completed();
    } else if (key == OperationKey::isReady) {
        QueueHook hook;
        {
            std::lock_guard lock(mutex_);
            hook = queueHook_;
        }
        if (hook)
            hook(*this, QueueEvent::readinessChanged);
    }
}

void Operation::completed()
{
    // The queue may hold the last reference; keep the operation alive until this returns.
    auto self = weak_from_this().lock();
    std::function<void()> completionBlock;
    QueueHook hook;
    {
        std::lock_guard lock(mutex_);
        if (completing_)
            return;
        // A repeated isFinished announcement stops at this flag, so the block and the hook run at
        // most once.
        completing_ = true;
        completionBlock = std::move(completionBlock_);
        completionBlock_ = nullptr;
        hook = std::move(queueHook_);
        queueHook_ = nullptr;
    }
    if (completionBlock)
        completionBlock();
    // The queue frees the slot before waiters wake, so they find the queue's count already updated.
    if (hook)
        hook(*this, QueueEvent::finished);
    {
        std::lock_guard lock(mutex_);
        completed_ = true;
    }
    finishedCondition_.notify_all();
}

bool Operation::attach(QueueHook hook)
{
    std::lock_guard lock(mutex_);
    if (attached_)
        return false;
    // completed() drops the hook but leaves this set, so a finished operation cannot be attached
    // again.
    attached_ = true;
    queueHook_ = std::move(hook);
    return true;
}

}
