#pragma once

#include "Platform/Cancellable.h"
#include "Platform/Executor.h"
#include "Platform/Task.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace Platform {

/// A source of time for work that waits: the time now, timers that post jobs to executors, and a sleep for
/// tasks. Models take one so that tests can drive time themselves (ManualClock) instead of waiting.
///
/// The executor handed to a timer must outlive the timer. A timer's token cancels it (also when destroyed): no
/// job of it is posted afterwards, and a posted one that has not started yet is dropped.
class Clock {
public:
    using Duration = std::chrono::nanoseconds;
    /// Time on a clock that only moves forward; its origin is the clock's own.
    using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

    virtual ~Clock() = default;

    virtual TimePoint now() const = 0;

    /// Runs `job` once on `executor`, `delay` from now (as soon as possible for a delay of zero or less).
    virtual AnyCancellable schedule(Duration delay, Executor& executor, Executor::Job job) = 0;

    /// Runs `job` on `executor` every `interval` (at least one nanosecond), first one interval from now, on a
    /// fixed schedule: a late run does not move the following ones, and runs missed altogether are skipped.
    virtual AnyCancellable scheduleRepeating(Duration interval, Executor& executor, Executor::Job job) = 0;

    /// Ends `duration` from now, resuming the awaiting task on its executor. Throws CancellationError when the
    /// task is cancelled before (or while) it sleeps; the timer is then dropped at once. The clock must outlive
    /// the sleep.
    Task<void> sleep(Duration duration);

    /// The process-wide clock over the system's monotonic time.
    static std::shared_ptr<Clock> system();
};

/// The system's clock: one thread that sleeps until the next due timer and posts its job to the timer's
/// executor. Without timers the thread waits without waking.
class SystemClock final : public Clock {
public:
    SystemClock();
    /// Drops the pending timers and joins the thread.
    ~SystemClock() override;
    SystemClock(const SystemClock&) = delete;
    SystemClock& operator=(const SystemClock&) = delete;

    TimePoint now() const override;
    AnyCancellable schedule(Duration delay, Executor& executor, Executor::Job job) override;
    AnyCancellable scheduleRepeating(Duration interval, Executor& executor, Executor::Job job) override;

    /// How often the timer thread has woken up so far (for tests of its idleness).
    std::uint64_t wakeCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

/// A clock for tests: time stands still until `advance` moves it. Advancing runs every job that falls due,
/// in due order (jobs of equal time in the order they were scheduled), on the advancing thread, which stands
/// in for the timers' executors; during each job `now()` reads that job's due time. Jobs may schedule others,
/// which run within the same advance when they fall due inside it.
class ManualClock final : public Clock {
public:
    ManualClock();
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    TimePoint now() const override;
    AnyCancellable schedule(Duration delay, Executor& executor, Executor::Job job) override;
    AnyCancellable scheduleRepeating(Duration interval, Executor& executor, Executor::Job job) override;

    /// Moves time forward by `duration` (not at all for zero or less), running the jobs due on the way.
    void advance(Duration duration);
    /// Runs the jobs due now (for example a timer scheduled with a delay of zero).
    void runDue() { advance(Duration::zero()); }
    /// The timers not yet run or cancelled (a repeating timer counts once).
    std::size_t pendingCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}
