#pragma once

#include "Platform/Executor.h"
#include "Platform/QualityOfService.h"

#include <memory>
#include <vector>

namespace Platform {

class Operation;

/// Runs operations on the shared worker threads, starting them in the order added, at most
/// maxConcurrentOperationCount at a time. An operation holds its slot from start() until it has finished,
/// also when it finishes later on another thread. Threads are taken only while there is work.
///
/// An operation that is never ready, or never finishes, keeps its slot and every waiter blocked. Destroying
/// the queue does not stop its operations: those added run and finish as if it were still there.
///
/// A queue is also an Executor: a job given to execute() waits in line with the operations and takes one
/// slot while it runs, so a task resumed on the queue (`co_await Platform::resumeOn(queue)`) counts against
/// the same limit as its operations. A suspended queue starts no job either. The queue must outlive the
/// tasks that resume on it.
class OperationQueue final : public Executor {
public:
    /// No limit of its own: as many operations run at once as are added.
    static constexpr int defaultMaxConcurrentOperationCount = -1;

    enum class WaitUntilFinished { no, yes };

    OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;
    ~OperationQueue() override;

    /// Throws std::invalid_argument for an operation that is already in a queue, executing or finished.
    void addOperation(std::shared_ptr<Operation> operation);
    /// Adds the operations in order; with WaitUntilFinished::yes returns once all of them have finished.
    void addOperations(const std::vector<std::shared_ptr<Operation>>& operations, WaitUntilFinished wait);
    /// Blocks until every operation added so far has finished.
    void waitUntilAllOperationsAreFinished();

    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);
    QualityOfService qualityOfService() const;
    void setQualityOfService(QualityOfService qos);
    /// A suspended queue starts no further operation; those running go on.
    bool isSuspended() const;
    void setSuspended(bool suspended);
    /// Operations added and not yet finished (jobs are not counted).
    int operationCount() const;
    /// True while the calling thread runs the start() of one of this queue's operations or one of its jobs:
    /// work that would block there waiting for another of this queue's operations may never be started.
    bool isCurrent() const;

    /// Queues a job behind the operations and jobs added before it; it holds one slot while it runs.
    void execute(Job job) override;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}
