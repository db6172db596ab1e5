/*
 * Checks a thread pool and a serial executor: jobs must all run before destruction ends, on the
 * right threads, and one at a time where that is promised. Counters and thread ids collected
 * inside the jobs are mostly examined after the executor's scope has closed, when no job can still
 * change them. Promises coordinate the cases in which a worker blocks.
 */
#include "Platform/ProcessInfo.h"
#include "Platform/SerialExecutor.h"
#include "Platform/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>
#include <vector>

using namespace Platform;

TEST(ThreadPool, RunsEveryQueuedJobOnItsOwnThreadsBeforeItIsDestroyed)
{
    std::atomic<int> ran = 0;
    std::mutex mutex;
    std::set<std::thread::id> threads;
    {
        ThreadPool pool(3);
        EXPECT_EQ(pool.threadCount(), 3);
        for (int i = 0; i < 2000; ++i)
            pool.execute([&] {
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
                ++ran;
            });
    }
    EXPECT_EQ(ran, 2000);
    // An upper bound, because a worker may never get a job when the others are quicker. The last
    // check makes sure that the submitting thread wasn't used as a worker.
    EXPECT_LE(threads.size(), 3u);
    EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
}

// A worker blocked in runBlocking lends its place: on a one-worker pool, the job that unblocks it still runs
// (without a stand-in this would never end), the blocked job goes on on its own thread, and afterwards the
// pool is one worker wide again, the same spare standing in each time.
TEST(ThreadPool, ABlockedWorkerLendsItsPlaceToASpareForTheBlockOnly)
{
    std::set<std::thread::id> threads;
    std::mutex mutex;
    auto note = [&] {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
    };
    {
        ThreadPool pool(1);
        for (int round = 0; round < 3; ++round) {
            std::promise<void> opened, finished;
            std::atomic<bool> sameThread = false;
            pool.execute([&] {
                note();
                auto before = std::this_thread::get_id();
                int value = pool.runBlocking([&] {
                    // Occupies the pool's one worker until the next job opens the promise, and
                    // that job needs a thread of its own to run.
                    opened.get_future().wait();
                    return 7;
                });
                // Checks that the result comes through, that the job continues on the thread it
                // started on, and that this thread still counts as part of the pool.
                sameThread = value == 7 && before == std::this_thread::get_id() && pool.isCurrent();
                finished.set_value();
            });
            pool.execute([&] {
                note();
                opened.set_value();
            });
            finished.get_future().wait();
            EXPECT_TRUE(sameThread) << "round " << round;
        }
        std::atomic<int> inside = 0, overlaps = 0;
        for (int i = 0; i < 2000; ++i)
            pool.execute([&] {
                if (inside.fetch_add(1) != 0)
                    ++overlaps;
                note();
                inside.fetch_sub(1);
            });
        EXPECT_EQ(overlaps.load(), 0);
        EXPECT_EQ(pool.threadCount(), 1);
    }
    // The original worker and one spare. A new spare for each of the three rounds would make this
    // four.
    EXPECT_EQ(threads.size(), 2u);
}

TEST(ThreadPool, RunBlockingOffThePoolOrNestedJustRuns)
{
    ThreadPool pool(1);
    // The test thread holds no place in the pool, so there is nothing to lend and the function
    // simply runs here.
    EXPECT_EQ(pool.runBlocking([] { return 3; }), 3);
    std::promise<int> result;
    // The inner call comes from a worker whose place is already lent. It must run through and
    // return its value without waiting for anything.
    pool.execute([&] { result.set_value(pool.runBlocking([&] { return pool.runBlocking([] { return 4; }); })); });
    EXPECT_EQ(result.get_future().get(), 4);
}

TEST(SerialExecutor, RunsJobsOneAtATimeInTheOrderTheyWereQueued)
{
    constexpr int producers = 4;
    constexpr int jobsEach = 2500;
    std::atomic<bool> inside = false;
    std::atomic<int> overlaps = 0;
    // Touched by the jobs without a lock: the executor must order them (ThreadSanitizer checks it).
    std::vector<int> lastSeen(producers, -1);
    int outOfOrder = 0;
    {
        SerialExecutor serial;
        std::vector<std::thread> threads;
        for (int producer = 0; producer < producers; ++producer)
            threads.emplace_back([&, producer] {
                for (int job = 0; job < jobsEach; ++job)
                    serial.execute([&, producer, job] {
                        // Finding the flag already set means that another job hasn't finished yet.
                        if (inside.exchange(true))
                            ++overlaps;
                        // Each producer's jobs must arrive in steps of one. The entries start at
                        // -1, so job 0 passes the same test as the later ones.
                        if (!serial.isCurrent() || lastSeen[producer] != job - 1)
                            ++outOfOrder;
                        lastSeen[producer] = job;
                        inside = false;
                    });
            });
        for (auto& thread : threads)
            thread.join();
    } // the destructor waits for the queued jobs
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(outOfOrder, 0);
    // The last job of each producer is number 2499, so this also shows that none of the 10000
    // queued jobs was dropped at destruction.
    EXPECT_EQ(lastSeen, std::vector<int>(producers, jobsEach - 1));
}

TEST(ThreadPool, SharedPoolHasOneWorkerPerActiveProcessor)
{
    EXPECT_EQ(ThreadPool::shared().threadCount(), activeProcessorCount());
    // The test's own thread must not pass for a pool worker, even after the shared pool has been
    // used.
    EXPECT_FALSE(ThreadPool::isWorkerThread());
}
