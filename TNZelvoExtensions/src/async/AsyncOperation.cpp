/*
 * Runs an operation whose work may outlast start(), with executing and finished flags kept behind
 * a lock queue. start() leads through main() to execute() unless the operation is cancelled.
 * Without a later call of finish(), the operation stays executing. Observers are notified outside
 * the lock, before and after each change.
 */
#include "TNZelvoExtensions/AsyncOperation.h"

namespace TNZelvoExtensions {

namespace Key = Platform::OperationKey;

void AsyncOperation::start()
{
    setFinished(false);
    setExecuting(true);
    if (isCancelled()) {
        setExecuting(false);
        setFinished(true);
        return;
    }
    main();
}

void AsyncOperation::main()
{
    // Catches a cancellation that arrives after the check in start().
    if (isCancelled()) {
        setExecuting(false);
        setFinished(true);
        return;
    }
    execute();
}

void AsyncOperation::finish()
{
    setExecuting(false);
    setFinished(true);
}

bool AsyncOperation::isExecuting() const
{
    return lockQueue_.read([&] { return isExecuting_; });
}

bool AsyncOperation::isFinished() const
{
    return lockQueue_.read([&] { return isFinished_; });
}

void AsyncOperation::setExecuting(bool executing)
{
    willChangeValue(Key::isExecuting);
    lockQueue_.write([&] { isExecuting_ = executing; });
    didChangeValue(Key::isExecuting);
}

void AsyncOperation::setFinished(bool finished)
{
    willChangeValue(Key::isFinished);
    lockQueue_.write([&] { isFinished_ = finished; });
    didChangeValue(Key::isFinished);
}

}
