/*
 * Runs submitted jobs on detached threads that come and go with the load. submit() appends to one
 * shared list and, comparing its length with the number of idle threads, either leaves the job to
 * one of them or starts another. workerLoop() takes jobs from the front and, with none left, may
 * watch for new ones, then sleeps, and finally ends its thread. The counts in PoolState change
 * under its mutex, which keeps that comparison reliable.
 */
#include "dispatch/WorkerPool.h"

#include "Platform/detail/IdleSpin.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

namespace Platform::detail {

namespace {

constexpr auto idleLifetime = std::chrono::seconds(10);

struct PoolState {
    std::mutex mutex;
    std::condition_variable workArrived;
    std::deque<std::function<void()>> jobs;
    int idle = 0; // watching or sleeping
    int watching = 0;
    int threads = 0;
};

// Never destroyed: detached workers may still wait on it while the process exits.
PoolState& state()
{
    static auto* pool = new PoolState;
    return *pool;
}

void workerLoop()
{
    auto& pool = state();
    std::unique_lock lock(pool.mutex);
    for (;;) {
        if (!pool.jobs.empty()) {
            auto job = std::move(pool.jobs.front());
            pool.jobs.pop_front();
            lock.unlock();
            // Runs unlocked, so a job may itself call submit().
            job();
            job = nullptr; // release what the job captured before sleeping
            lock.lock();
            continue;
        }
        ++pool.idle;
        auto hasJob = [&] { return !pool.jobs.empty(); };
        if (pool.watching < watchersPerPool) {
            ++pool.watching;
            spinUntilReady(lock, hasJob);
            --pool.watching;
        }
        // The predicate is checked first, so a job that came while watching is taken at once.
        // False means the list is still empty after 10 seconds, and the thread uncounts itself
        // before it gives up the lock.
        bool woke = pool.workArrived.wait_for(lock, idleLifetime, hasJob);
        --pool.idle;
        if (!woke) {
            --pool.threads;
            return;
        }
    }
}

}

WorkerPool& WorkerPool::shared()
{
    static WorkerPool pool;
    return pool;
}

void WorkerPool::submit(std::function<void()> work)
{
    auto& pool = state();
    std::unique_lock lock(pool.mutex);
    pool.jobs.push_back(std::move(work));
    // Each idle thread takes one job; start a thread for each job beyond them.
    if (pool.jobs.size() <= static_cast<std::size_t>(pool.idle)) {
        // A watching thread takes the job without being woken.
        bool wake = pool.jobs.size() > static_cast<std::size_t>(pool.watching);
        lock.unlock();
        if (wake)
            pool.workArrived.notify_one();
        noteWorkPosted();
        return;
    }
    // With 2 idle threads, a third queued job gets here, since 3 <= 2 fails.
    ++pool.threads;
    lock.unlock();
    try {
        std::thread(workerLoop).detach();
    } catch (...) {
        lock.lock();
        --pool.threads;
        if (pool.threads > 0)
            return; // a running thread will reach the job
        throw;
    }
}

int WorkerPool::threadCount() const
{
    auto& pool = state();
    std::lock_guard lock(pool.mutex);
    return pool.threads;
}

void runQueuedWork(const std::function<void()>& work, std::string_view queueLabel)
{
    try {
        work();
    } catch (const std::exception& error) {
        // A string_view need not end in a zero byte, hence the explicit length.
        std::fprintf(stderr, "Uncaught exception in work on queue '%.*s': %s\n", int(queueLabel.size()), queueLabel.data(), error.what());
        std::terminate();
    } catch (...) {
        std::fprintf(stderr, "Uncaught exception in work on queue '%.*s'\n", int(queueLabel.size()), queueLabel.data());
        std::terminate();
    }
}

}
