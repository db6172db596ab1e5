#pragma once

#include <Platform/Executor.h>

#include <deque>
#include <mutex>

namespace TestSupport {

/// An executor that runs its jobs only when the test says so, on the test's thread: it makes the order in
/// which suspended tasks resume visible and deterministic. Header-only; needs Platform.
class ManualExecutor final : public Platform::Executor {
public:
    void execute(Job job) override
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }

    /// Runs queued jobs, and the jobs they queue, until none is left; gives how many ran.
    int runAll()
    {
        int count = 0;
        for (;;) {
            Job job;
            {
                std::lock_guard lock(mutex_);
                if (jobs_.empty())
                    return count;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
            ++count;
        }
    }

private:
    std::mutex mutex_;
    std::deque<Job> jobs_;
};

}
