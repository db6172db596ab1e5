#include "TNZelvoExtensionsUI/JobRelay.h"

#include "TNZelvoUITesting/Harness.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace TNZelvoExtensionsUI;

namespace {

bool onGuiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

void runEventsUntil(const std::function<bool()>& done)
{
    for (int turns = 0; turns < 500 && !done(); ++turns)
        TNZelvoUITesting::processEventsFor(10);
}

}

// Senders keep posting while the GUI thread runs jobs, so pushes and pops meet on the lock.
TEST(JobRelay, JobsFromManyThreadsRunOnTheGuiThreadInEachSendersOrder)
{
    TNZelvoUITesting::application();
    struct Case {
        const char* name;
        std::function<void(JobRelay&, JobRelay::Job)> post;
    };
    const Case cases[] = {
        { "a relay", [](JobRelay& relay, JobRelay::Job job) { relay.post(std::move(job)); } },
        { "the application's relay", [](JobRelay&, JobRelay::Job job) { EXPECT_TRUE(postToApplicationThread(std::move(job))); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int senders = 6;
        constexpr int perSender = 300;
        JobRelay relay;
        std::map<int, std::vector<int>> received; // GUI thread only
        int offThread = 0;
        std::vector<std::thread> threads;
        for (int sender = 0; sender < senders; ++sender) {
            threads.emplace_back([&, sender] {
                for (int n = 0; n < perSender; ++n) {
                    c.post(relay, [&, sender, n] {
                        received[sender].push_back(n);
                        offThread += !onGuiThread();
                    });
                }
            });
        }
        auto count = [&] {
            std::size_t total = 0;
            for (const auto& [sender, values] : received)
                total += values.size();
            return total;
        };
        runEventsUntil([&] { return count() == senders * perSender; });
        for (auto& thread : threads)
            thread.join();
        TNZelvoUITesting::processEventsFor(10);

        EXPECT_EQ(count(), std::size_t(senders * perSender));
        EXPECT_EQ(offThread, 0);
        for (const auto& [sender, values] : received) {
            std::vector<int> expected(perSender);
            for (int n = 0; n < perSender; ++n)
                expected[n] = n;
            EXPECT_EQ(values, expected) << "sender " << sender;
        }
    }
}

// A job may post again: it runs later, after the jobs already queued, never inside the one running.
TEST(JobRelay, AJobPostingAnotherQueuesItBehindTheOthers)
{
    TNZelvoUITesting::application();
    JobRelay relay;
    std::vector<std::string> order;
    relay.post([&] {
        order.push_back("first");
        relay.post([&] { order.push_back("posted by first"); });
        order.push_back("first done");
    });
    relay.post([&] { order.push_back("second"); });
    EXPECT_TRUE(order.empty()) << "never inside post()";
    runEventsUntil([&] { return order.size() == 4; });
    EXPECT_EQ(order, (std::vector<std::string> { "first", "first done", "second", "posted by first" }));
}

// What the queued jobs hold is freed with the relay, on its thread, and none of them runs: a job using the
// relay's owner would otherwise run on a destroyed object.
TEST(JobRelay, JobsStillQueuedWhenTheRelayGoesNeverRunAndAreFreed)
{
    TNZelvoUITesting::application();
    struct Case {
        const char* name;
        bool deleteParent;
    };
    for (const Case& c : { Case { "relay deleted", false }, Case { "owner deleted with its child relay", true } }) {
        SCOPED_TRACE(c.name);
        auto owner = std::make_unique<QObject>();
        auto* relay = new JobRelay(owner.get());
        auto held = std::make_shared<int>(0);
        std::atomic<int> ran = 0;
        std::thread([&] {
            for (int n = 0; n < 50; ++n)
                relay->post([&ran, held] { ++ran; });
        }).join();
        EXPECT_EQ(held.use_count(), 51);
        if (c.deleteParent)
            owner.reset();
        else
            delete relay;
        EXPECT_EQ(held.use_count(), 1) << "the queued jobs are freed with the relay";
        TNZelvoUITesting::processEventsFor(20);
        EXPECT_EQ(ran, 0);
    }
}

// A job's captures may hand work to the GUI thread as they are freed (an object whose last owner was the job):
// dropping the queued jobs must not hold the relay's lock then, or that hand-off would wait on it for ever.
TEST(JobRelay, AJobFreedWithTheRelayMayPostAsItGoes)
{
    TNZelvoUITesting::application();
    struct PostsWhenFreed {
        JobRelay* relay;
        std::atomic<int>* freed;
        ~PostsWhenFreed()
        {
            ++*freed;
            relay->post([] { });
            postToApplicationThread([] { });
        }
    };
    std::atomic<int> freed = 0;
    auto* relay = new JobRelay;
    relay->post([capture = std::make_shared<PostsWhenFreed>(relay, &freed)] { });
    delete relay; // hung here when the jobs were freed under the relay's lock
    EXPECT_EQ(freed, 1);
    TNZelvoUITesting::processEventsFor(20);
}
