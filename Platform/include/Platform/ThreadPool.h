#pragma once

#include "Platform/Executor.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform {

/// A fixed set of worker threads taking jobs from one first-in, first-out queue.
class ThreadPool final : public Executor {
public:
    /// Starts `threadCount` workers (at least one).
    explicit ThreadPool(int threadCount);
    /// Lets the workers finish every queued job, then joins them. Must not run on one of its own workers.
    ~ThreadPool() override;

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    /// The process-wide pool that tasks run on by default: one worker per active processor, made on first
    /// use and kept until the process ends.
    static ThreadPool& shared();

    /// True when the calling thread is a worker of any pool.
    static bool isWorkerThread();

    int threadCount() const { return static_cast<int>(threads_.size()); }
    /// True when the calling thread is one of this pool's workers.
    bool isCurrent() const;

    void execute(Job job) override;

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    int watching_ = 0; // idle workers watching for a job before they sleep
    std::vector<std::thread> threads_;
};

}
