#include "Platform/Operation.h"

#include <stdexcept>

namespace Platform {

void Operation::start()
{
    if (isExecuting() || isFinished())
        throw std::logic_error("Operation: start() of an operation that is already executing or finished");
    if (!isCancelled()) {
        willChangeValue(OperationKey::isExecuting);
        m_executing = true;
        didChangeValue(OperationKey::isExecuting);
        main();
    }
    willChangeValue(OperationKey::isExecuting);
    willChangeValue(OperationKey::isFinished);
    m_executing = false;
    m_finished = true;
    didChangeValue(OperationKey::isFinished);
    didChangeValue(OperationKey::isExecuting);
}

void Operation::cancel()
{
    if (isCancelled())
        return;
    willChangeValue(OperationKey::isCancelled);
    m_cancelled = true;
    didChangeValue(OperationKey::isCancelled);
}

void Operation::waitUntilFinished()
{
    std::unique_lock lock(m_mutex);
    m_finishedCondition.wait(lock, [&] { return m_completed; });
}

void Operation::setCompletionBlock(std::function<void()> block)
{
    std::lock_guard lock(m_mutex);
    m_completionBlock = std::move(block);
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
            std::lock_guard lock(m_mutex);
            hook = m_queueHook;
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
        std::lock_guard lock(m_mutex);
        if (m_completing)
            return;
        m_completing = true;
        completionBlock = std::move(m_completionBlock);
        m_completionBlock = nullptr;
        hook = std::move(m_queueHook);
        m_queueHook = nullptr;
    }
    if (completionBlock)
        completionBlock();
    // The queue frees the slot before waiters wake, so they find the queue's count already updated.
    if (hook)
        hook(*this, QueueEvent::finished);
    {
        std::lock_guard lock(m_mutex);
        m_completed = true;
    }
    m_finishedCondition.notify_all();
}

bool Operation::attach(QueueHook hook)
{
    std::lock_guard lock(m_mutex);
    if (m_attached)
        return false;
    m_attached = true;
    m_queueHook = std::move(hook);
    return true;
}

}
