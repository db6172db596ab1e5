/*
 * Checks serial and concurrent queues through blocks submitted with and without waiting, delayed
 * blocks, and coroutines that resume on a queue. Plain variables are often touched only from a
 * serial queue's blocks, so the tests rely on the very ordering they check. Events and counters
 * hold blocks back or report that they ran, which keeps most tests independent of timing.
 */
#include "Platform/DispatchQueue.h"
#include "Platform/TaskHandle.h"

#include <TestSupport/Waiting.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Platform;
using TestSupport::Counter;
using TestSupport::Event;

TEST(DispatchQueue, SerialQueueRunsInOrderOneAtATime)
{
    DispatchQueue queue("com.example.serial");
    EXPECT_EQ(queue.label(), "com.example.serial");
    std::vector<int> order; // touched only on the queue
    std::atomic<int> running = 0;
    std::atomic<bool> overlapped = false;
    Counter done;
    std::vector<std::thread> submitters;
    for (int t = 0; t < 2; ++t)
        submitters.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Packs submitter and position into one number: item 1042 is submitter 1, position
                // 42. Positions stay below 200, so the two parts never mix.
                int item = t * 1000 + i;
                auto body = [&, item] {
                    // A value other than zero means that another block was between its two counter
                    // steps at that moment.
                    if (running.fetch_add(1) != 0)
                        overlapped = true;
                    order.push_back(item);
                    running.fetch_sub(1);
                    done.add();
                };
                if (i % 10 == 0)
                    queue.sync(body); // sync calls take their turn among the async ones
                else
                    queue.async(body);
            }
        });
    for (auto& t : submitters)
        t.join();
    // Joining the submitters only shows that the blocks were queued; the counter shows that they
    // ran.
    ASSERT_TRUE(done.waitUntilAtLeast(400));
    EXPECT_FALSE(overlapped.load());
    // The copy is made on the queue, so it can't overlap with a block that is still finishing.
    auto items = queue.sync([&] { return order; });
    ASSERT_EQ(items.size(), 400u);
    // Each submitter's items keep their order.
    int last[2] = { -1, -1 };
    for (int item : items) {
        int t = item / 1000, i = item % 1000;
        // The two submitters may interleave freely, so order is checked for each one separately.
        EXPECT_GT(i, last[t]);
        last[t] = i;
    }
}

TEST(DispatchQueue, SyncReturnsAfterEarlierWorkAndPassesResultsAndErrors)
{
    DispatchQueue queue("com.example.sync");
    Event release;
    std::string log;
    queue.async([&] {
        release.wait();
        log += "async;";
    });
    // This thread is about to block in sync behind the waiting block, so the release has to come
    // from another thread.
    std::thread releaser([&] { release.set(); });
    EXPECT_EQ(queue.sync([&] { return log + "sync"; }), "async;sync");
    releaser.join();
    EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("boom"); }), std::runtime_error);
    EXPECT_EQ(queue.sync([] { return 7; }), 7); // the failed block released the queue
}

TEST(DispatchQueue, SyncOnTheSerialQueueRunningTheCallerThrows)
{
    DispatchQueue queue("com.example.reentrant");
    bool threw = queue.sync([&] {
        try {
            // The inner block could start only after the outer one returns, and the outer one
            // would be waiting for it. Throwing replaces that deadlock. A concurrent queue can run
            // both, so nesting works there.
            queue.sync([] { });
        } catch (const std::logic_error&) {
            return true;
        }
        return false;
    });
    EXPECT_TRUE(threw);
    DispatchQueue concurrent("com.example.concurrent.reentrant", DispatchQueue::Attributes::concurrent);
    EXPECT_EQ(concurrent.sync([&] { return concurrent.sync([] { return 1; }); }), 1);
}

TEST(DispatchQueue, ConcurrentQueueRunsBlocksSideBySide)
{
    DispatchQueue queue("com.example.concurrent", DispatchQueue::Attributes::concurrent);
    Counter arrived;
    Counter metOthers;
    for (int i = 0; i < 3; ++i)
        queue.async([&] {
            arrived.add();
            // Each block waits until three have arrived, so this succeeds only if all three are
            // running at the same time.
            if (arrived.waitUntilAtLeast(3))
                metOthers.add();
        });
    EXPECT_TRUE(metOthers.waitUntilAtLeast(3));
    EXPECT_EQ(DispatchQueue::global(QualityOfService::userInitiated), DispatchQueue::global(QualityOfService::userInitiated));
    EXPECT_EQ(DispatchQueue::global(QualityOfService::userInitiated).attributes(), DispatchQueue::Attributes::concurrent);
}

TEST(DispatchQueue, AsyncAfterRunsOnceTheDelayHasPassed)
{
    using namespace std::chrono;
    DispatchQueue queue("com.example.timer");
    Event warm;
    queue.asyncAfter(milliseconds(0), [&] { warm.set(); }); // the timer's thread starts on first use
    ASSERT_TRUE(warm.wait());

    Event early, late;
    // Taken before the delayed blocks are submitted, so the measured delay can't come out too
    // short. The longer delay is submitted first to show that blocks run by due time, not by
    // submission.
    auto submitted = steady_clock::now();
    steady_clock::time_point lateRan;
    bool lateRanFirst = false;
    queue.asyncAfter(milliseconds(300), [&] {
        lateRan = steady_clock::now();
        late.set();
    });
    queue.asyncAfter(milliseconds(0), [&] {
        lateRanFirst = late.isSet();
        early.set();
    });
    ASSERT_TRUE(early.wait());
    ASSERT_TRUE(late.wait());
    queue.sync([&] {
        EXPECT_FALSE(lateRanFirst);
        EXPECT_GE(lateRan - submitted, milliseconds(300));
    });
}

namespace {

// The queue is passed by value so that the coroutine's frame keeps its own handle. The log is a
// reference and must outlive the task.
Platform::Task<void> appendTwice(Platform::DispatchQueue queue, std::vector<int>& log, int id)
{
    co_await Platform::resumeOn(queue.executor());
    log.push_back(id);
    // Leaving for the pool makes the second append enter the queue anew, so blocks of other tasks
    // can come in between.
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    co_await Platform::resumeOn(queue.executor());
    log.push_back(id);
}

}

TEST(DispatchQueue, TasksResumedOnASerialQueueRunOneBlockAtATime)
{
    // The log is unguarded: only the serial queue's blocks touch it, so sanitizers see any overlap.
    Platform::DispatchQueue queue("tasks");
    std::vector<int> log;
    std::vector<Platform::TaskHandle<void>> tasks;
    for (int id = 0; id < 8; ++id)
        tasks.push_back(Platform::spawn(appendTwice(queue, log, id)));
    for (auto& task : tasks)
        task.wait();
    // Eight tasks append twice each, giving 16. Reading the log here is possible because each task
    // has been waited for.
    EXPECT_EQ(log.size(), 16u);
    EXPECT_EQ(queue.sync([&] { return log.size(); }), 16u);
}
