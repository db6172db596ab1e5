#pragma once

#include "Platform/Executor.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Platform {

/// A fixed number of worker threads taking jobs from one first-in, first-out queue. A worker that blocks in
/// `runBlocking` lends its place to a spare thread meanwhile, so the pool keeps its width.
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

    /// How many workers take jobs at once (spares standing in for blocked workers not counted).
    int threadCount() const { return width_; }
    /// True when the calling thread is one of this pool's workers.
    bool isCurrent() const;

    void execute(Job job) override;

    /// Runs `blocking` (a wait for the network or a disk, say) on the calling worker of this pool, which
    /// would otherwise sit out of the pool for that long: a spare thread (started on first need, parked
    /// afterwards) takes jobs in its place until `blocking` returns. Called off this pool's workers, it
    /// just runs `blocking`.
    template<typename Blocking>
    decltype(auto) runBlocking(Blocking&& blocking)
    {
        struct Section {
            ThreadPool& pool;
            const bool lent;
            ~Section()
            {
                if (lent)
                    pool.endBlocking();
            }
        } section { *this, isCurrent() && beginBlocking() };
        return std::forward<Blocking>(blocking)();
    }

private:
    void work();
    bool beginBlocking();
    void endBlocking();
    void callStandIn(); // with mutex_ held

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    int watching_ = 0; // idle workers watching for a job before they sleep
    const int width_;
    int taking_ = 0; // threads taking jobs, blocked ones excluded; above width_ after a block ends
    int parked_ = 0; // spare threads waiting to stand in for a blocked worker
    int called_ = 0; // parked threads asked to stand in, not yet up
    int owed_ = 0; // stand-ins for blocked workers not called yet: no job has come since the block began
    std::condition_variable unpark_;
    std::vector<std::thread> threads_;
};

}
