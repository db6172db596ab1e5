/*
 * Configures operation queues and holds three shared ones. The setters return the queue they are
 * given, so calls can be nested. Each shared queue is a function-local static, made once on first
 * use even when threads race, with default quality of service and as many concurrent operations as
 * there are active processors.
 */
#include "TNZelvoExtensions/OperationQueueSettings.h"

#include <Platform/ProcessInfo.h>

namespace TNZelvoExtensions {

Platform::OperationQueue& qos(Platform::OperationQueue& queue, Platform::QualityOfService qos)
{
    queue.setQualityOfService(qos);
    return queue;
}

Platform::OperationQueue& serial(Platform::OperationQueue& queue)
{
    return maxOperations(queue, 1);
}

Platform::OperationQueue& maxOperations(Platform::OperationQueue& queue, int count)
{
    queue.setMaxConcurrentOperationCount(count);
    return queue;
}

Platform::OperationQueue& maxOperationsForMachine(Platform::OperationQueue& queue)
{
    // The processor count is read at this call; the queue's limit does not follow later changes.
    return maxOperations(queue, Platform::activeProcessorCount());
}

namespace {

// Never destroyed: operations may still run on them while the process exits.
Platform::OperationQueue* makeSharedQueue()
{
    auto* queue = new Platform::OperationQueue;
    return &maxOperationsForMachine(qos(*queue, Platform::QualityOfService::defaultClass));
}

}

Platform::OperationQueue& editorRenderer()
{
    static Platform::OperationQueue* queue = makeSharedQueue();
    return *queue;
}

Platform::OperationQueue& transpileQueue()
{
    static Platform::OperationQueue* queue = makeSharedQueue();
    return *queue;
}

Platform::OperationQueue& packLoaderQueue()
{
    static Platform::OperationQueue* queue = makeSharedQueue();
    return *queue;
}

}
