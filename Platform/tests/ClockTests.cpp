/*
 * Tests timers and coroutine sleeps on two clocks. The manual clock moves only when a test
 * advances it, so its scenarios are exact: each one works on a fresh scene, whose log of labels
 * and times is then compared with a table. The system clock runs in real time and hands its jobs
 * to a loop that the test thread drives, so those tests check lower bounds and quiet periods
 * instead of exact times.
 */
#include "Platform/Clock.h"
#include "Platform/MainExecutor.h"
#include "Platform/TaskHandle.h"

#include <TestSupport/ManualExecutor.h>
#include <TestSupport/Waiting.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

struct Fired {
    long long milliseconds;
    std::string label;
    bool operator==(const Fired&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Fired& fired)
{
    return out << fired.label << "@" << fired.milliseconds;
}

// What a scenario can touch: the clock, a log of jobs with the clock's time when each ran, and tokens.
struct Scene {
    ManualClock clock;
    TestSupport::ManualExecutor executor; // never run: the manual clock runs jobs on the advancing thread
    std::vector<Fired> log;
    // Destroying a token cancels its timer, so the scene has to keep them. Declared last, they are
    // destroyed first, while the clock still exists.
    std::vector<AnyCancellable> tokens;

    // Reads the clock when the job runs, not when it is made. The returned function holds a
    // pointer to the scene, so the scene must stay in place and outlive it.
    std::function<void()> note(std::string label)
    {
        return [this, label] { log.push_back({ std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count(), label }); };
    }
    void at(Clock::Duration delay, std::string label) { tokens.push_back(clock.schedule(delay, executor, note(label))); }
    void every(Clock::Duration interval, std::string label) { tokens.push_back(clock.scheduleRepeating(interval, executor, note(label))); }
};

}

TEST(ManualClock, RunsDueJobsInDueOrderAtTheirTimes)
{
    struct Row {
        const char* description;
        std::function<void(Scene&)> scenario;
        std::vector<Fired> expected;
        std::size_t pendingAfter;
    };
    // The logged time is the job's due time, not the end of the advance: a timer at 30 ms logs 30
    // although the second advance goes from 20 to 40. For the repeating row, the timer is made at
    // 5 with an interval of 10, so it is due at 15, 25 and 35. The first advance stops at 12 and
    // runs nothing, the second reaches 42 and runs all three, and the firing due at 45 leaves one
    // timer pending.
    const std::vector<Row> rows = {
        { "a one-shot timer runs once, at its time, not before",
            [](Scene& s) { s.at(30ms, "a"); s.clock.advance(20ms); EXPECT_TRUE(s.log.empty()); s.clock.advance(20ms); s.clock.advance(100ms); },
            { { 30, "a" } }, 0 },
        { "a repeating timer starts one interval after it is made and keeps its schedule",
            [](Scene& s) { s.clock.advance(5ms); s.every(10ms, "r"); s.clock.advance(7ms); s.clock.advance(30ms); },
            { { 15, "r" }, { 25, "r" }, { 35, "r" } }, 1 },
        { "a timer cancelled before it is due never runs",
            [](Scene& s) { s.at(10ms, "a"); s.at(20ms, "b"); s.tokens[0].cancel(); s.clock.advance(50ms); },
            { { 20, "b" } }, 0 },
        { "a job may schedule another, which runs within the same advance",
            [](Scene& s) {
                // The inner delays count from the job's own time, 10: "b" falls due at 15, inside
                // the advance to 20, while "late" is due at 60 and stays pending.
                s.tokens.push_back(s.clock.schedule(10ms, s.executor, [&s] { s.note("a")(); s.at(5ms, "b"); s.at(50ms, "late"); }));
                s.clock.advance(20ms);
            },
            { { 10, "a" }, { 15, "b" } }, 1 },
        { "timers due together run in the order they were made; a zero delay runs at the next advance",
            [](Scene& s) { s.at(10ms, "x"); s.at(0ms, "now"); s.at(10ms, "y"); s.clock.runDue(); s.clock.advance(10ms); },
            { { 0, "now" }, { 10, "x" }, { 10, "y" } }, 0 },
        { "a repeating timer cancelled from its own job stops",
            [](Scene& s) {
                int runs = 0;
                // The count lives in the lambda's own copy, so it adds up only if the clock calls
                // the same stored job each time. Token 0 is this very timer, which is cancelled
                // while its job is still running.
                s.tokens.push_back(s.clock.scheduleRepeating(10ms, s.executor, [&s, runs]() mutable { s.note("r")(); if (++runs == 2) s.tokens[0].cancel(); }));
                s.clock.advance(100ms);
            },
            { { 10, "r" }, { 20, "r" } }, 0 },
    };
    for (const auto& row : rows) {
        Scene scene;
        row.scenario(scene);
        EXPECT_EQ(scene.log, row.expected) << row.description;
        EXPECT_EQ(scene.clock.pendingCount(), row.pendingAfter) << row.description;
        // Zero here shows that the clock ran the jobs itself and queued nothing on the executor it
        // was given.
        EXPECT_EQ(scene.executor.runAll(), 0) << row.description;
    }
}

TEST(ManualClock, DestroyingATokenCancelsItsTimer)
{
    Scene scene;
    scene.at(10ms, "a");
    scene.tokens.clear();
    scene.clock.advance(20ms);
    EXPECT_TRUE(scene.log.empty());
    EXPECT_EQ(scene.clock.pendingCount(), 0u);
}

namespace {

// Turns cancellation into an ordinary result, so a test can tell from the returned text how the
// sleep ended.
Task<std::string> sleeper(Clock& clock, Clock::Duration duration)
{
    try {
        co_await clock.sleep(duration);
        co_return "woke";
    } catch (const CancellationError&) {
        co_return "cancelled";
    }
}

}

TEST(ManualClock, SleepEndsWhenTheClockReachesItsEndOrAtOnceWhenCancelled)
{
    auto loop = std::make_shared<MainLoopExecutor>();
    ManualClock clock;

    auto woken = spawn(sleeper(clock, 100ms), *loop);
    // The task has to run up to its sleep before the clock moves, otherwise the 100 ms would be
    // counted from a later time.
    loop->runPending();
    // One millisecond short of the end must not wake the task; the next advance of 1 ms lands
    // exactly on it.
    clock.advance(99ms);
    loop->runPending();
    EXPECT_FALSE(woken.isFinished());
    clock.advance(1ms);
    // Advancing makes the sleep due, but the task itself continues on the loop, which has to be
    // run again.
    loop->runPending();
    ASSERT_TRUE(woken.isFinished());
    EXPECT_EQ(woken.wait(), "woke");

    auto cancelled = spawn(sleeper(clock, 100ms), *loop);
    loop->runPending();
    // One pending timer proves that the task is already suspended in its sleep, so the cancel
    // below interrupts a sleep in progress.
    EXPECT_EQ(clock.pendingCount(), 1u);
    cancelled.cancel();
    loop->runPending();
    ASSERT_TRUE(cancelled.isFinished());
    EXPECT_EQ(cancelled.wait(), "cancelled");
    EXPECT_EQ(clock.pendingCount(), 0u) << "the cancelled sleep's timer is dropped";

    // Here the cancel comes before the loop has run the task at all. The sleep must still report
    // the cancellation and leave no timer behind.
    auto early = spawn(sleeper(clock, 100ms), *loop);
    early.cancel(); // before it even started
    loop->runPending();
    EXPECT_EQ(early.wait(), "cancelled");
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(SystemClock, FiresATimerOnceOnItsExecutor)
{
    auto loop = std::make_shared<MainLoopExecutor>();
    ScopedMainExecutor scope(loop);
    SystemClock clock;
    int fired = 0;
    bool onMain = false;
    // Taken before the timer is made, so the measured time can't come out shorter than the delay.
    auto start = std::chrono::steady_clock::now();
    auto token = clock.schedule(50ms, *loop, [&] { ++fired; onMain = isMainThread(); });
    ASSERT_TRUE(loop->runUntil([&] { return fired > 0; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    EXPECT_TRUE(onMain);
    // The condition is never true, so the loop keeps running for the whole 150 ms, three times the
    // delay, and a second firing would be counted.
    loop->runUntil([] { return false; }, 150ms);
    EXPECT_EQ(fired, 1);
}

TEST(SystemClock, ItsThreadSleepsWhileNoTimerIsDue)
{
    auto loop = std::make_shared<MainLoopExecutor>();
    SystemClock clock;
    // A full second without timers: a clock thread that polled would raise the wake count.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(clock.wakeCount(), 0u);

    int fired = 0;
    auto token = clock.schedule(20ms, *loop, [&] { ++fired; });
    ASSERT_TRUE(loop->runUntil([&] { return fired == 1; }));
    // The number of wakes for one timer isn't fixed, so the test takes what it finds, at least
    // one, as the baseline for the second idle period.
    auto afterTimer = clock.wakeCount();
    EXPECT_GE(afterTimer, 1u);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(clock.wakeCount(), afterTimer);
}

TEST(SystemClock, RepeatsAndStopsWhenCancelled)
{
    auto loop = std::make_shared<MainLoopExecutor>();
    SystemClock clock;
    int fired = 0;
    auto token = clock.scheduleRepeating(10ms, *loop, [&] { ++fired; });
    ASSERT_TRUE(loop->runUntil([&] { return fired >= 3; }));
    token.cancel();
    int stopped = fired;
    // The loop goes on for ten more intervals, so a firing already queued on it when the token was
    // cancelled would show up too.
    loop->runUntil([] { return false; }, 100ms);
    EXPECT_EQ(fired, stopped);
}

TEST(SystemClock, SleepResumesTheTaskOnItsExecutor)
{
    auto loop = std::make_shared<MainLoopExecutor>();
    ScopedMainExecutor scope(loop);
    // The clock comes in as a parameter because a coroutine keeps its parameters in its frame,
    // whereas captures would stay in the lambda object. The thread is checked after the sleep,
    // which is where a resume on the wrong thread would show.
    auto task = [](Clock& clock) -> Task<bool> {
        co_await clock.sleep(20ms);
        co_return isMainThread();
    };
    auto handle = spawn(task(*Clock::system()), *loop);
    ASSERT_TRUE(loop->runUntil([&] { return handle.isFinished(); }));
    EXPECT_TRUE(handle.wait());
}
