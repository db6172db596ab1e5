/*
 * Checks a counting semaphore for coroutines: the order in which waiters are served, what
 * cancellation does before, during and after a wait, and that units are neither lost nor gained
 * under load. Most control comes from a ManualExecutor, on which spawned tasks advance when the
 * test calls runAll(), so a cancellation can be placed between two exact steps. A negative value()
 * is the number of queued waiters, and signal() tells whether it resumed one. The load test spawns
 * without that executor and relies on totals instead of order.
 */
#include "TNZelvoExtensions/AsyncSemaphore.h"
#include <TestSupport/ManualExecutor.h>

#include <Platform/TaskHandle.h>
#include <Platform/WhenAll.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using TestSupport::ManualExecutor;

using namespace TNZelvoExtensions;
using Platform::CancellationError;
using Platform::Task;
using Platform::TaskHandle;

namespace {

// The two differ in cancellation: waitUnlessCancelled() throws CancellationError, while wait()
// carries on as if nothing had happened.
enum class WaitKind { wait, waitUnlessCancelled };

// Waits, then appends its name to `log`. Gives "ok" or "cancelled".
Task<std::string> waiter(AsyncSemaphore& semaphore, WaitKind kind, std::vector<std::string>& log, std::string name)
{
    // The name is taken by value because the coroutine outlives the call that created it. The
    // semaphore and the log are references, so they must outlast the task.
    try {
        if (kind == WaitKind::wait)
            co_await semaphore.wait();
        else
            co_await semaphore.waitUnlessCancelled();
    } catch (const CancellationError&) {
        log.push_back(name + " cancelled");
        co_return "cancelled";
    }
    log.push_back(name);
    co_return "ok";
}

}

TEST(AsyncSemaphore, WaitersAreServedFirstInFirstOut)
{
    struct Row {
        const char* description;
        WaitKind a, b, c;
    };
    const Row rows[] = {
        { "all wait()", WaitKind::wait, WaitKind::wait, WaitKind::wait },
        { "all waitUnlessCancelled()", WaitKind::waitUnlessCancelled, WaitKind::waitUnlessCancelled,
            WaitKind::waitUnlessCancelled },
        { "mixed", WaitKind::waitUnlessCancelled, WaitKind::wait, WaitKind::waitUnlessCancelled },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        ManualExecutor executor;
        AsyncSemaphore semaphore(0);
        std::vector<std::string> log;
        std::vector<TaskHandle<std::string>> handles;
        handles.push_back(spawn(waiter(semaphore, row.a, log, "A"), executor));
        handles.push_back(spawn(waiter(semaphore, row.b, log, "B"), executor));
        handles.push_back(spawn(waiter(semaphore, row.c, log, "C"), executor));
        // Lets all three reach their wait in spawn order. Nothing has been signalled, so the value
        // goes from 0 to -3 and the log stays empty.
        executor.runAll();
        EXPECT_EQ(semaphore.value(), -3);
        EXPECT_TRUE(log.empty());
        for (const char* expected : { "A", "B", "C" }) {
            // Each signal wakes one waiter and raises the value by one: -3, -2, -1, 0. The name is
            // logged only when the executor runs the resumed task.
            EXPECT_TRUE(semaphore.signal());
            executor.runAll();
            EXPECT_EQ(log.back(), expected);
        }
        EXPECT_EQ(log, (std::vector<std::string> { "A", "B", "C" }));
        EXPECT_EQ(semaphore.value(), 0);
    }
}

TEST(AsyncSemaphore, ZeroValueSuspendsUntilASignalAndASignalWithoutWaiterIsKept)
{
    ManualExecutor executor;
    AsyncSemaphore semaphore(0);
    std::vector<std::string> log;
    auto first = spawn(waiter(semaphore, WaitKind::wait, log, "first"), executor);
    executor.runAll();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(semaphore.signal());
    executor.runAll();
    EXPECT_EQ(log, std::vector<std::string> { "first" });

    // With nobody queued, signal() returns false and the unit is stored, so the value becomes 1
    // and the next wait takes it back to 0.
    EXPECT_FALSE(semaphore.signal());
    EXPECT_EQ(semaphore.value(), 1);
    auto second = spawn(waiter(semaphore, WaitKind::wait, log, "second"), executor);
    executor.runAll(); // returns at once: no signal needed
    EXPECT_EQ(log.back(), "second");
    EXPECT_EQ(semaphore.value(), 0);
}

TEST(AsyncSemaphore, CancellationPaths)
{
    // Where cancel() falls: before the task has run at all, while it is suspended in the queue, or
    // between the signal and its resumption.
    enum class Cancel { beforeWaiting, whileQueued, afterSignalTookIt };
    struct Row {
        const char* description;
        std::int64_t initialValue;
        WaitKind kind;
        Cancel when;
        // Read before the test's own signal in the first two cases and after it in the third.
        std::int64_t valueAfterCancellation;
        bool signalResumes; // what the test's one signal() gives
        const char* outcome;
    };
    // Example, the third row: queuing takes the value from 0 to -1, cancelling brings it back to
    // 0, and the later signal finds no waiter and gives false. In the fifth row wait() ignores the
    // cancellation, so the value stays -1 and the signal resumes it.
    const Row rows[] = {
        { "already cancelled, a unit free: fails and gives the unit back", 1, WaitKind::waitUnlessCancelled,
            Cancel::beforeWaiting, 1, false, "cancelled" },
        { "already cancelled, no unit: fails without suspending", 0, WaitKind::waitUnlessCancelled,
            Cancel::beforeWaiting, 0, false, "cancelled" },
        { "cancelled while queued: leaves the queue, the count rises by one", 0, WaitKind::waitUnlessCancelled,
            Cancel::whileQueued, 0, false, "cancelled" },
        { "cancelled after signal() took it off the queue: proceeds as signalled", 0,
            WaitKind::waitUnlessCancelled, Cancel::afterSignalTookIt, 0, true, "ok" },
        { "wait() cancelled while queued: stays queued, returns at the next signal", 0, WaitKind::wait,
            Cancel::whileQueued, -1, true, "ok" },
        { "wait() already cancelled, a unit free: proceeds", 1, WaitKind::wait, Cancel::beforeWaiting, 0, false,
            "ok" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        ManualExecutor executor;
        AsyncSemaphore semaphore(row.initialValue);
        std::vector<std::string> log;
        auto handle = spawn(waiter(semaphore, row.kind, log, "W"), executor);
        bool signalResumed = false;
        switch (row.when) {
        case Cancel::beforeWaiting:
            // The task has not started yet, so it reaches its wait already cancelled.
            handle.cancel();
            executor.runAll();
            EXPECT_EQ(semaphore.value(), row.valueAfterCancellation);
            signalResumed = semaphore.signal();
            break;
        case Cancel::whileQueued:
            executor.runAll();
            // Proves that the task is really queued, since otherwise the cancellation would test a
            // different path.
            ASSERT_EQ(semaphore.value(), row.initialValue - 1);
            handle.cancel();
            executor.runAll();
            EXPECT_EQ(semaphore.value(), row.valueAfterCancellation);
            signalResumed = semaphore.signal();
            break;
        case Cancel::afterSignalTookIt:
            executor.runAll();
            signalResumed = semaphore.signal(); // the resumption is queued, not yet run
            handle.cancel();
            // The signal has already raised the value from -1 to 0, and cancelling now must not
            // change it a second time.
            EXPECT_EQ(semaphore.value(), row.valueAfterCancellation);
            break;
        }
        executor.runAll();
        // Stops here if the task is unfinished, because handle.wait() would then block the very
        // thread that has to run the executor.
        ASSERT_TRUE(handle.isFinished());
        EXPECT_EQ(handle.wait(), row.outcome);
        EXPECT_EQ(signalResumed, row.signalResumes);
    }
}

TEST(AsyncSemaphore, ManyTasksNeverExceedTheCountAndCancelledOnesGiveTheirUnitBack)
{
    constexpr int units = 3;
    AsyncSemaphore semaphore(units);
    std::atomic<int> inside = 0;
    std::atomic<int> mostInside = 0;
    std::atomic<int> cancelled = 0;
    // The captures live in the lambda object and not in the coroutine, so job must outlive its
    // tasks. The waits at the end ensure that.
    auto job = [&](int index) -> Task<void> {
        try {
            if (index % 2)
                co_await semaphore.waitUnlessCancelled();
            else
                co_await semaphore.wait();
        } catch (const CancellationError&) {
            // A cancelled wait holds no unit, so this path must not signal. Doing so would push
            // the final value above 3.
            ++cancelled;
            co_return;
        }
        int now = ++inside;
        int most = mostInside.load();
        while (now > most && !mostInside.compare_exchange_weak(most, now)) { }
        // Leaves the count before giving up the unit. In the other order the next task could enter
        // first and mostInside could read 4.
        --inside;
        semaphore.signal();
    };
    std::vector<TaskHandle<void>> handles;
    for (int i = 0; i < 2000; ++i) {
        handles.push_back(spawn(job(i)));
        // Multiples of 7 are cancelled, but the even ones use wait() and go on regardless. Those
        // that can throw are odd, such as 7 and 21, and how many do so depends on timing.
        if (i % 7 == 0)
            handles.back().cancel();
    }
    for (auto& handle : handles)
        handle.wait();
    EXPECT_LE(mostInside, units);
    EXPECT_GT(cancelled, 0);
    // Back at the starting count, so each unit taken was returned exactly once.
    EXPECT_EQ(semaphore.value(), units);
}

TEST(AsyncSemaphoreDeathTest, NegativeValueStopsTheProgram)
{
    // This style runs the death test in a freshly executed process instead of a bare fork, which
    // matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(AsyncSemaphore(-1), "negative value");
}
