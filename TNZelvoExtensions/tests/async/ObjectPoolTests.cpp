/*
 * Checks two object pools, one awaited by coroutines and one that blocks threads, and the helper
 * that counts open file descriptors. The table test drives the coroutine pool through scripted
 * acquires and releases, with a ManualExecutor fixing the order in which they arrive. A load test
 * then looks for two tasks holding the same object. The pools differ in order: the coroutine pool
 * gives out its last free object first, the blocking one its first.
 */
#include "TNZelvoExtensions/AsyncObjectPool.h"
#include "TNZelvoExtensions/FileSystemInfo.h"
#include "TNZelvoExtensions/ObjectPool.h"
#include <TestSupport/ManualExecutor.h>

#include <Platform/TaskHandle.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <fcntl.h>
#include <latch>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using TestSupport::ManualExecutor;

using namespace TNZelvoExtensions;
using Platform::Task;
using Platform::TaskHandle;

namespace {

Task<std::string> take(AsyncObjectPool<std::string>& pool)
{
    co_return co_await pool.acquire();
}

Task<std::string> takePreferring(AsyncObjectPool<std::string>& pool, std::string preferred)
{
    // The predicate keeps its own copy of the name. A preference is no condition: if no free
    // object matches, the acquire takes another one or waits like any other.
    auto acquiring = pool.acquire([preferred](const std::string& item) { return item == preferred; });
    co_return co_await acquiring;
}

}

TEST(AsyncObjectPool, HandsOutTheLatestReleasedObjectAndServesWaitersFirstInFirstOut)
{
    // Each step acquires ("+", or "+name" preferring that object) or releases ("-name"); a finished
    // acquire logs what it got.
    struct Row {
        const char* description;
        std::vector<std::string> initial;
        std::vector<std::string> steps;
        // An acquire that is still waiting appears as an empty string.
        std::vector<std::string> acquired; // by the acquires that have finished, in step order
        // Free objects from the oldest to the latest release, so the next plain acquire takes from
        // the end.
        std::vector<std::string> availableAfter;
        std::size_t waitingAfter;
    };
    // Example, the preference row: from a, b, c the step "+a" takes a out of turn, the plain "+"
    // then takes c from the end, and b is left.
    const Row rows[] = {
        { "objects come last in, first out", { "a", "b" }, { "+", "+" }, { "b", "a" }, {}, 0 },
        { "a third acquire waits; a release goes to it, not to the free list", { "a", "b" },
            { "+", "+", "+", "-x" }, { "b", "a", "x" }, {}, 0 },
        { "released with nobody waiting: the last released comes first", {}, { "-a", "-b", "+" }, { "b" }, { "a" },
            0 },
        { "waiters served in the order they came", {}, { "+", "+", "+", "-p", "-q" }, { "p", "q", "" }, {}, 1 },
        { "once the waiter is served, the next release is kept free", {},
            { "+", "-p", "-q", "+" }, { "p", "q" }, {}, 0 },
        { "a preferred free object comes before the last released", { "a", "b", "c" }, { "+a", "+" }, { "a", "c" },
            { "b" }, 0 },
        { "a preference for no free object takes the last released", { "a", "b" }, { "+z" }, { "b" }, { "a" }, 0 },
        { "a waiting preference still gets the first release, in arrival order", {}, { "+", "+q", "-p", "-r" },
            { "p", "r" }, {}, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        ManualExecutor executor;
        AsyncObjectPool<std::string> pool(row.initial);
        std::vector<TaskHandle<std::string>> acquires;
        for (const std::string& step : row.steps) {
            // The bare "+" has to be tested first, because the next branch would match it too and
            // ask for an object with an empty name.
            if (step == "+")
                acquires.push_back(spawn(take(pool), executor));
            else if (step[0] == '+')
                acquires.push_back(spawn(takePreferring(pool, step.substr(1)), executor));
            else
                pool.release(step.substr(1));
            // Running after each step lets an acquire finish or join the queue before the next
            // step, which is what makes arrival order equal step order.
            executor.runAll();
        }
        std::vector<std::string> acquired;
        // Unfinished acquires are not waited on, since nothing would ever complete them here.
        for (auto& handle : acquires)
            acquired.push_back(handle.isFinished() ? handle.wait() : "");
        EXPECT_EQ(acquired, row.acquired);
        EXPECT_EQ(pool.availableItems(), row.availableAfter);
        EXPECT_EQ(pool.waitingTaskCount(), row.waitingAfter);
        for (std::size_t i = 0; i < pool.waitingTaskCount(); ++i) {
            pool.release("end");
            executor.runAll();
        }
    }
}

TEST(AsyncObjectPool, EachObjectIsUsedByOneTaskAtATime)
{
    AsyncObjectPool<int> pool({ 0, 1, 2 });
    std::array<std::atomic<int>, 3> users {};
    std::atomic<int> clashes = 0;
    auto job = [&]() -> Task<void> {
        int object = co_await pool.acquire();
        // The post-increment gives the number of users before this one, so anything but 0 means
        // that another task holds the same object.
        if (users[object]++ != 0)
            ++clashes;
        // Lowered before the release. Otherwise the next holder could still see a count of 1 and
        // report a false clash.
        --users[object];
        pool.release(object);
    };
    std::vector<TaskHandle<void>> handles;
    for (int i = 0; i < 3000; ++i)
        handles.push_back(spawn(job()));
    for (auto& handle : handles)
        handle.wait();
    EXPECT_EQ(clashes, 0);
    auto items = pool.availableItems();
    // The order of the free objects depends on scheduling, so only the set is compared: none lost,
    // none returned twice.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<int> { 0, 1, 2 }));
}

TEST(ObjectPool, HandsOutInOrderAndBlocksUntilAnObjectIsReleased)
{
    ObjectPool<std::string> pool({ "a", "b" });
    EXPECT_EQ(pool.acquire(), "a");
    EXPECT_EQ(pool.acquire(), "b");

    // The latch shows that the thread has started, not that it is already blocked. The check on
    // returned holds either way, as the pool stays empty until "c" is released.
    std::latch started(1);
    std::atomic<bool> returned = false;
    std::string got;
    std::thread blocked([&] {
        started.count_down();
        got = pool.acquire();
        returned = true;
    });
    started.wait();
    EXPECT_FALSE(returned);
    pool.release("c");
    // The join also orders the write to got before the read below, so got needs no lock.
    blocked.join();
    EXPECT_EQ(got, "c");
    EXPECT_TRUE(pool.items().empty());
}

TEST(FileSystemInfo, ReportsOpenDescriptorsAndTheLimit)
{
    rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The soft limit, which is the one that open() runs into.
    EXPECT_EQ(FileSystemInfo::maximumAllowedOpenFiles(), limit.rlim_cur);

    // The comparison is relative, since the test process already has an unknown number of
    // descriptors open.
    int before = FileSystemInfo::currentlyOpenFiles();
    int descriptor = open("/dev/null", O_RDONLY);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(FileSystemInfo::currentlyOpenFiles(), before + 1);
    close(descriptor);

    std::string description = FileSystemInfo::openFilesDescription();
    EXPECT_EQ(description,
        "Open files: " + std::to_string(FileSystemInfo::currentlyOpenFiles()) + ", limit: "
            + std::to_string(limit.rlim_cur));
}
