#pragma once

#include <Platform/Operation.h>
#include <Platform/ReaderWriterQueue.h>

namespace TNZelvoExtensions {

/// The base of background jobs: the queue starts the operation, which runs execute() and stays executing
/// after execute() returns until the subclass calls finish(), from whichever thread completes the work.
/// Subclasses keep their inputs, result and error in fields of their own, set them before finish(), and
/// call finish() exactly once: an operation never finished holds its queue slot and its waiters for ever.
///
/// Every write of isExecuting or isFinished, also of an unchanged value, sends the will-change notice,
/// stores the value under the lock queue's barrier and sends the did-change notice, on the writer's thread.
class AsyncOperation : public Platform::Operation {
public:
    AsyncOperation() = default;

    /// Marks the operation running; a cancelled operation then finishes at once, any other runs main().
    void start() override;
    /// Runs execute(), unless the operation was cancelled meanwhile: then it finishes without it.
    void main() override;

    /// The work. It runs on the thread that started the operation and may return before the work is done.
    virtual void execute() = 0;
    /// Marks the operation done: not executing, then finished. A second call repeats the notices.
    virtual void finish();

    bool isAsynchronous() const override { return true; }
    bool isExecuting() const override;
    bool isFinished() const override;
    virtual void setExecuting(bool executing);
    virtual void setFinished(bool finished);

private:
    Platform::ReaderWriterQueue lockQueue_ { "com.ostrand.tavrin.asyncoperation" };
    bool isExecuting_ = false;
    bool isFinished_ = false;
};

}
