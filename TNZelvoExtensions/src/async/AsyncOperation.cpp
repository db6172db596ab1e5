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
    return m_lockQueue.read([&] { return m_isExecuting; });
}

bool AsyncOperation::isFinished() const
{
    return m_lockQueue.read([&] { return m_isFinished; });
}

void AsyncOperation::setExecuting(bool executing)
{
    willChangeValue(Key::isExecuting);
    m_lockQueue.write([&] { m_isExecuting = executing; });
    didChangeValue(Key::isExecuting);
}

void AsyncOperation::setFinished(bool finished)
{
    willChangeValue(Key::isFinished);
    m_lockQueue.write([&] { m_isFinished = finished; });
    didChangeValue(Key::isFinished);
}

}
