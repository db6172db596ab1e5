#pragma once

#include <Platform/OperationQueue.h>

namespace TNZelvoExtensions {

// Settings that change the queue they are given and return it, so they chain on a new queue:
// maxOperations(qos(queue, QualityOfService::utility), 4).

Platform::OperationQueue& qos(Platform::OperationQueue& queue, Platform::QualityOfService qos);
/// One operation at a time.
Platform::OperationQueue& serial(Platform::OperationQueue& queue);
Platform::OperationQueue& maxOperations(Platform::OperationQueue& queue, int count);
/// As many operations at a time as the process has active processors.
Platform::OperationQueue& maxOperationsForMachine(Platform::OperationQueue& queue);

// The shared queues of all background work, each created on first use with the default quality of
// service and as many concurrent operations as there are active processors at that moment, and kept
// for the rest of the process. Each is also an Executor: tasks resumed on one share its limit with its
// operations.

/// Offered to the host application for its editor rendering.
Platform::OperationQueue& editorRenderer();
/// Rich-text renders, template transpiling, CSS processing, the theme's base-configuration update.
Platform::OperationQueue& transpileQueue();
/// Loading packs, one operation per pack.
Platform::OperationQueue& packLoaderQueue();

}
