#pragma once

#include "Platform/Executor.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace Platform {

/// Runs its jobs one at a time, in the order they were queued, on a target executor (by default the
/// shared thread pool). Holds no thread of its own: while it has no jobs it costs nothing.
class SerialExecutor final : public Executor {
public:
    explicit SerialExecutor(Executor& target);
    SerialExecutor();
    /// Waits until the queued jobs have run. Must not be called from one of its own jobs.
    ~SerialExecutor() override;

    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    void execute(Job job) override;

    /// True while the calling thread runs one of this executor's jobs.
    bool isCurrent() const;

private:
    void drain();

    Executor& target_;
    std::mutex mutex_;
    std::condition_variable drained_;
    std::deque<Job> jobs_;
    bool scheduled_ = false;
};

}
