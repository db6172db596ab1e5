/*
 * Checks how the main executor is installed for a scope, and how MainLoopExecutor queues jobs from
 * other threads until its own thread pumps them with runPending or runUntil. The last tests send a
 * coroutine through the loop and check the pump's timeout.
 */
#include "Platform/MainExecutor.h"
#include "Platform/TaskHandle.h"
#include "Platform/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Platform;

TEST(MainExecutor, AbsentUntilInstalledAndRestoredByTheScope)
{
    ASSERT_EQ(installedMainExecutor(), nullptr);
    EXPECT_THROW(mainExecutor(), std::logic_error);
    auto loop = std::make_shared<MainLoopExecutor>();
    {
        ScopedMainExecutor scope(loop);
        EXPECT_EQ(&mainExecutor(), loop.get());
    }
    EXPECT_EQ(installedMainExecutor(), nullptr);
}

TEST(MainExecutor, JobsRunOnlyOnThePumpingThreadMarkedAsMain)
{
    auto loop = std::make_shared<MainLoopExecutor>();
    ScopedMainExecutor scope(loop);
    std::thread::id ranOn;
    bool sawMain = false;
    std::thread sender([&] { mainExecutor().execute([&] { ranOn = std::this_thread::get_id(); sawMain = isMainThread(); }); });
    sender.join();
    // A default-constructed id stands for no thread, so the job has been queued but has not run
    // yet.
    EXPECT_EQ(ranOn, std::thread::id());
    EXPECT_FALSE(isMainThread());
    EXPECT_EQ(loop->runPending(), 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(sawMain);
    EXPECT_FALSE(isMainThread());
}

TEST(MainExecutor, ATaskHopsToTheMainLoopAndBack)
{
    auto loop = std::make_shared<MainLoopExecutor>();
    ScopedMainExecutor scope(loop);
    std::atomic<bool> onMain = false;
    // The captures live in this lambda object and not in the coroutine frame, so body has to
    // outlive the task; waiting on the handle below ensures that.
    auto body = [&]() -> Task<int> {
        co_await resumeOn(mainExecutor());
        onMain = isMainThread();
        // Leaving the loop lets the task finish while this thread blocks in wait() and no longer
        // pumps.
        co_await resumeOn(ThreadPool::shared());
        co_return 7;
    };
    auto handle = spawn(body());
    EXPECT_TRUE(loop->runUntil([&] { return onMain.load(); }));
    EXPECT_EQ(handle.wait(), 7);
}

TEST(MainExecutor, RunUntilGivesUpAfterItsTimeout)
{
    MainLoopExecutor loop;
    EXPECT_FALSE(loop.runUntil([] { return false; }, std::chrono::milliseconds(20)));
}
