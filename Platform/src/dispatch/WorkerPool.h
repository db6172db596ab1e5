#pragma once

#include <functional>
#include <string_view>

namespace Platform::detail {

/// The threads behind dispatch and operation queues. A thread is started whenever work arrives and no
/// idle thread is free to take it, so work that blocks waiting on other queued work cannot starve it;
/// idle threads sleep on a condition and end after a while without work. Limits on parallelism belong to
/// the queues, not to the pool.
class WorkerPool {
public:
    static WorkerPool& shared();

    void submit(std::function<void()> work);

    /// Number of threads currently alive, idle or busy.
    int threadCount() const;
};

/// Runs queued work that must not throw: an escaping exception is a programming error, reported with
/// the queue's label before the program stops.
void runQueuedWork(const std::function<void()>& work, std::string_view queueLabel);

}
