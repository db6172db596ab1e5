#include "Platform/SerialExecutor.h"

#include "Platform/ThreadPool.h"

#include <cassert>
#include <utility>

namespace Platform {

namespace {
thread_local const SerialExecutor* currentSerialExecutor = nullptr;
// Jobs run per turn before the executor hands its thread back to the target's other work.
constexpr int jobsPerTurn = 64;
}

SerialExecutor::SerialExecutor(Executor& target)
    : target_(target)
{
}

SerialExecutor::SerialExecutor()
    : SerialExecutor(ThreadPool::shared())
{
}

SerialExecutor::~SerialExecutor()
{
    assert(!isCurrent());
    std::unique_lock lock(mutex_);
    drained_.wait(lock, [this] { return !scheduled_; });
}

void SerialExecutor::execute(Job job)
{
    bool schedule = false;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        schedule = !std::exchange(scheduled_, true);
    }
    if (schedule)
        target_.execute([this] { drain(); });
}

bool SerialExecutor::isCurrent() const
{
    return currentSerialExecutor == this;
}

void SerialExecutor::drain()
{
    const SerialExecutor* outer = std::exchange(currentSerialExecutor, this);
    for (int turn = 0;; ++turn) {
        Job job;
        {
            std::lock_guard lock(mutex_);
            if (jobs_.empty()) {
                scheduled_ = false;
                drained_.notify_all();
                break; // from here on `this` may be destroyed
            }
            if (turn == jobsPerTurn) {
                // Still scheduled: queue the next turn behind the target's other work.
                target_.execute([this] { drain(); });
                break;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
    currentSerialExecutor = outer;
}

}
