/*
 * Checks coroutine tasks from their start to their result: awaiting one another, blocking waits,
 * moves between executors, cancellation and spawned handles. A task does nothing until it is
 * awaited, waited for or spawned, and its value or exception goes to whoever waits. Tests that
 * depend on timing hold the task at a Gate, poll until it has arrived, and only then open the gate
 * or cancel. Locals captured by reference must therefore stay alive until the task has ended,
 * which waiting on the handle ensures.
 */
#include "Platform/SerialExecutor.h"
#include "Platform/Task.h"
#include "Platform/TaskHandle.h"
#include "Platform/ThreadPool.h"
#include "TaskTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

using namespace Platform;
using TaskTestSupport::eventually;
using TaskTestSupport::Gate;
using TaskTestSupport::untilCancelled;

namespace {

Task<int> answer() { co_return 42; }

Task<int> fails() 
{
    throw std::runtime_error("broken");
    // Never reached, but it makes the function a coroutine. Without it the exception would leave
    // the call itself, before there was a task to carry it.
    co_return 0;
}

Task<std::string> describe()
{
    int value = co_await answer();
    co_return "value " + std::to_string(value);
}

// Suspends and queues its own resumption on the task's executor.
struct Yield {
    bool await_ready() noexcept { return false; }
    // Returning void means the task always suspends, so it goes on only through the resumption
    // queued here.
    template<typename Promise>
    void await_suspend(std::coroutine_handle<Promise> awaiting) { contextOf(awaiting).executor->resume(awaiting); }
    void await_resume() noexcept { }
};

// Takes the flag by reference so that the caller can see whether the body ran; the flag must
// outlive the task.
Task<void> setFlag(bool& flag)
{
    flag = true;
    co_return;
}

}

TEST(Task, GivesValuesAndRethrowsFailuresToTheAwaiter)
{
    EXPECT_EQ(syncWait(answer()), 42);
    EXPECT_EQ(syncWait(describe()), "value 42");
    EXPECT_THROW(syncWait(fails()), std::runtime_error);

    auto catches = []() -> Task<std::string> {
        try {
            co_await fails();
        } catch (const std::runtime_error& error) {
            co_return error.what();
        }
        co_return "not thrown";
    };
    EXPECT_EQ(syncWait(catches()), "broken");
}

TEST(Task, StartsOnlyWhenAwaited)
{
    bool ran = false;
    {
        // Calling the coroutine only creates the task. Destroying it unawaited must free it
        // without running the body.
        Task<void> task = setFlag(ran);
        EXPECT_FALSE(ran);
    } // destroyed without running
    EXPECT_FALSE(ran);

    Task<void> task = setFlag(ran);
    syncWait(std::move(task));
    EXPECT_TRUE(ran);
}

TEST(Task, LongChainsOfTasksThatFinishAtOnceUseNoStack)
{
    // Each await hands control over by symmetric transfer; nested calls would overflow the stack.
    auto sum = []() -> Task<long> {
        long total = 0;
        for (int i = 0; i < 1'000'000; ++i)
            total += co_await answer();
        co_return total;
    };
    // A million awaits of 42 give 42,000,000.
    EXPECT_EQ(syncWait(sum()), 42'000'000);
}

TEST(Task, SyncWaitRunsOnTheExecutorAndRefusesToBlockAPoolThread)
{
    ThreadPool pool(1);
    auto onPool = [](ThreadPool& pool) -> Task<bool> { co_return pool.isCurrent(); };
    EXPECT_TRUE(syncWait(onPool(pool), pool));

    auto nested = []() -> Task<std::string> {
        try {
            // This body runs on a pool thread. Blocking it could leave no thread to run the inner
            // task, so the call must throw std::logic_error instead.
            syncWait(answer());
        } catch (const std::logic_error& error) {
            co_return error.what();
        }
        co_return "blocked";
    };
    EXPECT_NE(syncWait(nested()).find("would block a pool thread"), std::string::npos);
}

TEST(Task, SyncWaitStartingHereRunsHereUntilTheFirstWaitThenOnTheExecutor)
{
    ThreadPool pool(1);
    const std::thread::id caller = std::this_thread::get_id();
    auto task = [&]() -> Task<std::pair<bool, bool>> {
        // Worked out before the first suspension, while the task is still on the calling thread.
        // After Yield it is resumed through the executor, so the second value is expected to be
        // true for the pool.
        const bool startedHere = std::this_thread::get_id() == caller && !pool.isCurrent();
        co_await Yield {};
        co_return std::pair(startedHere, pool.isCurrent());
    };
    EXPECT_EQ(syncWaitStartingHere(task(), pool), std::pair(true, true));
    EXPECT_EQ(syncWaitStartingHere(describe()), "value 42");
    EXPECT_THROW(syncWaitStartingHere(fails()), std::runtime_error);

    auto nested = []() -> Task<bool> {
        try {
            syncWaitStartingHere(answer());
        } catch (const std::logic_error&) {
            co_return true;
        }
        co_return false;
    };
    EXPECT_TRUE(syncWait(nested()));
}

TEST(Task, ResumeOnMovesTheTaskAndAnAwaiterReturnsToItsOwnExecutor)
{
    SerialExecutor serial;
    auto hops = [](SerialExecutor& serial) -> Task<bool> {
        // The child moves only itself. Its parent keeps its own executor and must be brought back
        // there when the child ends.
        co_await resumeOn(serial);
        co_return serial.isCurrent();
    };
    auto parent = [&]() -> Task<void> {
        EXPECT_FALSE(serial.isCurrent());
        EXPECT_TRUE(co_await hops(serial));
        // The child ended on the serial executor; the parent continues on the pool.
        EXPECT_FALSE(serial.isCurrent());
        EXPECT_TRUE(ThreadPool::shared().isCurrent());
    };
    syncWait(parent());
}

TEST(Task, ATaskResumesOnItsExecutorAfterWaiting)
{
    SerialExecutor serial;
    Gate gate;
    auto waits = [&]() -> Task<bool> {
        // After this hop the gate records the serial executor for the task, so open() hands it
        // back there although another thread calls it.
        co_await resumeOn(serial);
        co_await gate.wait(); // opened from the test's thread
        co_return serial.isCurrent();
    };
    auto handle = spawn(waits());
    // Without this the gate could be open before the task got there; it would then never suspend,
    // and the resumption would go untested.
    ASSERT_TRUE(eventually([&] { return gate.waiting() == 1; }));
    gate.open();
    EXPECT_TRUE(handle.wait());
}

TEST(Task, CancellationReachesAwaitedTasksThroughTheirStopToken)
{
    auto inner = []() -> Task<bool> { co_return (co_await currentStopToken()).stop_requested(); };
    auto outer = [&]() -> Task<bool> {
        co_await untilCancelled(); // throws once cancelled
        co_return false;
    };
    auto handle = spawn(outer());
    // The cancel may come before or after the task starts to wait; untilCancelled() copes with
    // both orders.
    handle.cancel();
    EXPECT_THROW(handle.wait(), CancellationError);

    Gate gate;
    auto checks = [&]() -> Task<std::string> {
        // This wait ignores cancellation and ends only when the gate opens. As cancel() is called
        // before open(), the request is in place by the time the checks below run.
        co_await gate.wait();
        // The inner task was never given to the handle; it can know of the cancel only through the
        // task that awaits it.
        bool innerSees = co_await inner();
        try {
            co_await checkCancellation();
        } catch (const CancellationError&) {
            co_return innerSees ? "both" : "outer only";
        }
        co_return "none";
    };
    auto second = spawn(checks());
    second.cancel();
    gate.open();
    EXPECT_EQ(second.wait(), "both");
}

TEST(Task, CancellationHandlerRunsOnCancelOrAtOnceWhenAlreadyCancelled)
{
    struct Row {
        const char* description;
        // When true, the cancel comes while the task is still held at started, so the handler is
        // set up on a token that was stopped before.
        bool cancelBeforeStart;
    };
    for (Row row : { Row { "cancelled while waiting", false }, Row { "already cancelled", true } }) {
        SCOPED_TRACE(row.description);
        std::atomic<int> handlerRuns = 0;
        Gate started;
        Gate release;
        auto body = [&]() -> Task<int> {
            // The guarded task waits on release, which a cancel does not end, so the handler has
            // to run while that task is still suspended.
            co_await withCancellationHandler(
                [&]() -> Task<void> {
                    co_await release.wait();
                }(),
                [&] { ++handlerRuns; });
            co_return handlerRuns.load();
        };
        auto startsLate = [&]() -> Task<int> {
            co_await started.wait();
            co_return co_await body();
        };
        auto handle = spawn(startsLate());
        if (row.cancelBeforeStart)
            handle.cancel();
        started.open();
        if (!row.cancelBeforeStart) {
            // The guarded task has now reached its wait, so the cancel falls in the middle of it.
            ASSERT_TRUE(eventually([&] { return release.waiting() == 1; }));
            handle.cancel();
        }
        // The handler must have run before release opens; otherwise it might be running only
        // because the guarded task ended.
        ASSERT_TRUE(eventually([&] { return handlerRuns == 1; }));
        release.open();
        // Exactly one run: neither order of cancel and start may call the handler twice.
        EXPECT_EQ(handle.wait(), 1);
    }
}

TEST(TaskHandle, ADroppedHandleLetsTheTaskRunToItsEnd)
{
    Gate gate;
    // Shared with the coroutine, because no handle is left to wait on and the flag must last as
    // long as either side uses it.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    {
        // The lambda takes parameters instead of captures: those are kept in the coroutine frame,
        // while captures would go with the lambda object at the end of this statement, long before
        // the gate opens.
        auto handle = spawn([](Gate& gate, std::shared_ptr<std::atomic<bool>> finished) -> Task<void> {
            co_await gate.wait();
            *finished = true;
        }(gate, finished));
    }
    ASSERT_TRUE(eventually([&] { return gate.waiting() == 1; }));
    gate.open();
    EXPECT_TRUE(eventually([&] { return finished->load(); }));
}

TEST(TaskHandle, AwaitingGivesTheValueWhetherTheTaskEndedBeforeOrAfter)
{
    auto early = spawn(answer());
    ASSERT_TRUE(eventually([&] { return early.isFinished(); }));
    Gate gate;
    auto late = spawn([](Gate& gate) -> Task<int> {
        co_await gate.wait();
        co_return 7;
    }(gate));
    auto both = [&]() -> Task<int> {
        // This task has already ended, while late is held until the gate opens on the next line.
        // The sum is 42 + 7 = 49.
        int first = co_await std::move(early);
        gate.open();
        co_return first + co_await std::move(late);
    };
    EXPECT_EQ(syncWait(both()), 49);
}
