/*
 * Runs jobs at set times, on a real clock served by one thread or on a manual clock that moves
 * only when told, and builds a cancellable coroutine sleep on top. Both clocks keep their entries
 * in a TimerQueue, ordered by due time and guarded by its mutex; scheduling adds an entry and
 * returns a token that can remove it. The system thread hands due jobs to their executors, while
 * advance runs them itself. Either way the mutex is released first, since a job may schedule or
 * cancel timers.
 */
#include "Platform/Clock.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace Platform {

namespace {

using TimePoint = Clock::TimePoint;
using Duration = Clock::Duration;

struct TimerEntry {
    TimePoint due; // guarded by the queue's mutex
    Duration interval; // zero for a one-shot timer
    // Not owned: the executor must outlive the timer.
    Executor* executor;
    Executor::Job job;
    // Breaks ties between equal due times, and stays the same when a repeating timer is queued
    // again.
    std::uint64_t sequence;
    // Covers a job that has already left the queue: it is checked again just before the job would
    // run.
    std::atomic<bool> cancelled { false };
};

struct DueRun {
    std::shared_ptr<TimerEntry> entry;
    // The time this run was due. For a repeating timer, entry->due has already moved on to the
    // next one.
    TimePoint due;
};

// Timers by due time; equal times keep the order they were made in.
struct TimerQueue {
    std::mutex mutex;
    // Each key must equal its entry's due and sequence, because remove looks the entry up by them.
    std::map<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<TimerEntry>> timers;
    std::uint64_t nextSequence = 0;

    // Under the lock. Gives the new timer; `first` tells whether it is now the first one due.
    std::shared_ptr<TimerEntry> add(TimePoint due, Duration interval, Executor& executor, Executor::Job job, bool& first)
    {
        auto entry = std::make_shared<TimerEntry>();
        entry->due = due;
        entry->interval = interval;
        entry->executor = &executor;
        entry->job = std::move(job);
        entry->sequence = nextSequence++;
        auto position = timers.emplace(std::make_pair(due, entry->sequence), entry).first;
        first = position == timers.begin();
        return entry;
    }

    // Under the lock: takes the first timer due at or before `limit`. A repeating one goes back in at its
    // next time after `now` on its fixed schedule.
    std::optional<DueRun> takeDue(TimePoint limit, TimePoint now)
    {
        if (timers.empty() || timers.begin()->first.first > limit)
            return std::nullopt;
        std::shared_ptr<TimerEntry> entry = std::move(timers.begin()->second);
        timers.erase(timers.begin());
        DueRun run { entry, entry->due };
        if (entry->interval > Duration::zero()) {
            TimePoint next = entry->due + entry->interval;
            // Missed times are skipped, not made up. Due at 100 with interval 30 and now at 175:
            // 130 has passed, so next is 100 + (75 / 30 + 1) * 30 = 190.
            if (next <= now)
                next = entry->due + ((now - entry->due) / entry->interval + 1) * entry->interval;
            entry->due = next;
            timers.emplace(std::make_pair(next, entry->sequence), entry);
        }
        return run;
    }

    // Under the lock.
    void remove(const std::shared_ptr<TimerEntry>& entry)
    {
        // A one-shot timer that was already taken is no longer in the map, so removing it does
        // nothing.
        auto found = timers.find(std::make_pair(entry->due, entry->sequence));
        if (found != timers.end() && found->second == entry)
            timers.erase(found);
    }
};

class TimerToken final : public Cancellable {
public:
    TimerToken(std::weak_ptr<TimerQueue> queue, std::shared_ptr<TimerEntry> entry)
        : queue_(std::move(queue))
        , entry_(std::move(entry))
    {
    }

    void cancel() override
    {
        // Set before the lock is taken, so that a job already on its way to an executor can still
        // be stopped.
        entry_->cancelled = true;
        if (auto queue = queue_.lock()) {
            std::shared_ptr<TimerEntry> removed;
            {
                std::lock_guard lock(queue->mutex);
                queue->remove(entry_);
            }
        }
    }

private:
    // Weak, so a token may outlive its clock; cancelling then only sets the flag.
    std::weak_ptr<TimerQueue> queue_;
    std::shared_ptr<TimerEntry> entry_;
};

// The wait of one sleep: ended once, by its timer or by the task's cancellation, whichever comes first; the
// sleeping task resumes only once its suspension is complete too.
struct SleepState {
    // Decides the winner: whichever of timer and cancellation sets it first ends the wait, and the
    // other does nothing.
    std::atomic<bool> claimed { false };
    // Set by both the winner and await_suspend. Whichever comes second finds it true and knows
    // that the other side is done, so the task continues exactly once.
    std::atomic<bool> suspended { false };
    bool cancelled = false;
    std::coroutine_handle<> handle;
    AnyCancellable timer;

    // True when the caller may resume the task itself.
    bool end(bool byCancellation)
    {
        if (claimed.exchange(true, std::memory_order_acq_rel))
            return false;
        // Written before the exchange below, whose release ordering makes it visible to the
        // resumed task.
        cancelled = byCancellation;
        return suspended.exchange(true, std::memory_order_acq_rel);
    }
};

struct SleepAwaiter {
    Clock& clock;
    Duration duration;
    TaskContext context;
    std::shared_ptr<SleepState> state;
    std::optional<std::stop_callback<std::function<void()>>> onCancel;

    bool await_ready() noexcept { return false; }
    template<typename Promise>
    bool await_suspend(std::coroutine_handle<Promise> awaiting)
    {
        // Stored before the timer is scheduled, since the timer may fire on another thread at
        // once.
        state->handle = awaiting;
        Executor* executor = context.executor;
        state->timer = clock.schedule(duration, *executor, [state = state] {
            if (state->end(false))
                state->handle.resume();
        });
        // If stop was already requested, this callback runs inside emplace. It then finds
        // suspended still false and does not resume; the return below sees true and the task
        // continues without suspending.
        onCancel.emplace(context.stopToken, std::function<void()>([state = state, executor] {
            state->timer.cancel();
            // Resumes through the executor, so the task does not continue on the thread that
            // requested the stop.
            if (state->end(true))
                executor->resume(state->handle);
        }));
        // Whoever ended the wait before this point left the resumption to us: go straight on.
        return !state->suspended.exchange(true, std::memory_order_acq_rel);
    }
    void await_resume() { }
};

}

Task<void> Clock::sleep(Duration duration)
{
    TaskContext context = co_await currentContext();
    // A task that is already cancelled throws here without creating a timer.
    if (context.stopToken.stop_requested())
        throw CancellationError();
    auto state = std::make_shared<SleepState>();
    {
        // The inner scope destroys the stop callback before the state is used below. Its
        // destructor waits for a callback running on another thread, so the two do not touch the
        // timer at once.
        SleepAwaiter wait { *this, duration, context, state, std::nullopt };
        co_await wait;
    }
    state->timer.cancel();
    if (state->cancelled)
        throw CancellationError();
}

std::shared_ptr<Clock> Clock::system()
{
    // Never destroyed: timers of other static objects may still be cancelled at exit.
    static auto* clock = new std::shared_ptr<Clock>(std::make_shared<SystemClock>());
    return *clock;
}

struct SystemClock::State : TimerQueue {
    std::condition_variable changed;
    bool stopping = false;
    std::atomic<std::uint64_t> wakes { 0 };
    std::thread thread;

    static TimePoint steadyNow() { return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now()); }

    void run()
    {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (timers.empty())
                changed.wait(lock);
            else {
                // A copy: the timer may be cancelled, and its node freed, while the thread waits.
                const TimePoint deadline = timers.begin()->first.first;
                // Returns at the deadline, on a notification or for no reason at all; takeDue
                // checks the times again, so an early return does no harm.
                changed.wait_until(lock, deadline);
            }
            wakes.fetch_add(1, std::memory_order_relaxed);
            std::vector<DueRun> runs;
            TimePoint now = steadyNow();
            // The same now serves the whole batch. A repeating timer goes back in later than now,
            // so it is taken once per batch and the loop ends.
            while (auto run = takeDue(now, now))
                runs.push_back(std::move(*run));
            lock.unlock();
            for (auto& run : runs)
                run.entry->executor->execute([entry = run.entry] {
                    if (!entry->cancelled.load(std::memory_order_acquire))
                        entry->job();
                });
            lock.lock();
        }
    }
};

SystemClock::SystemClock()
    : state_(std::make_shared<State>())
{
    // A raw pointer is enough, because the destructor joins the thread before state_ is released.
    state_->thread = std::thread([state = state_.get()] { state->run(); });
}

SystemClock::~SystemClock()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        // Timers still waiting are dropped without running; a batch already taken is still handed
        // to its executors before join returns.
        state_->timers.clear();
    }
    state_->changed.notify_all();
    state_->thread.join();
}

Clock::TimePoint SystemClock::now() const
{
    return State::steadyNow();
}

AnyCancellable SystemClock::schedule(Duration delay, Executor& executor, Executor::Job job)
{
    bool first = false;
    std::shared_ptr<TimerEntry> entry;
    {
        std::lock_guard lock(state_->mutex);
        // A negative delay counts as zero, so the job is due at once but still goes through the
        // timer thread.
        entry = state_->add(now() + std::max(delay, Duration::zero()), Duration::zero(), executor, std::move(job), first);
    }
    // Only an earlier first deadline needs the thread: it already waits for the others.
    if (first)
        state_->changed.notify_all();
    return AnyCancellable(std::make_shared<TimerToken>(std::weak_ptr<TimerQueue>(state_), std::move(entry)));
}

AnyCancellable SystemClock::scheduleRepeating(Duration interval, Executor& executor, Executor::Job job)
{
    // At least one tick: an interval of zero would mark the timer as one-shot.
    interval = std::max(interval, Duration(1));
    bool first = false;
    std::shared_ptr<TimerEntry> entry;
    {
        std::lock_guard lock(state_->mutex);
        entry = state_->add(now() + interval, interval, executor, std::move(job), first);
    }
    if (first)
        state_->changed.notify_all();
    return AnyCancellable(std::make_shared<TimerToken>(std::weak_ptr<TimerQueue>(state_), std::move(entry)));
}

std::uint64_t SystemClock::wakeCount() const
{
    return state_->wakes.load(std::memory_order_relaxed);
}

struct ManualClock::State : TimerQueue {
    TimePoint now {};
};

ManualClock::ManualClock()
    : state_(std::make_shared<State>())
{
}

ManualClock::~ManualClock() = default;

Clock::TimePoint ManualClock::now() const
{
    std::lock_guard lock(state_->mutex);
    return state_->now;
}

AnyCancellable ManualClock::schedule(Duration delay, Executor& executor, Executor::Job job)
{
    bool first = false;
    std::lock_guard lock(state_->mutex);
    // Reads state_->now directly, because now() would lock the same non-recursive mutex again.
    auto entry = state_->add(state_->now + std::max(delay, Duration::zero()), Duration::zero(), executor, std::move(job), first);
    return AnyCancellable(std::make_shared<TimerToken>(std::weak_ptr<TimerQueue>(state_), std::move(entry)));
}

AnyCancellable ManualClock::scheduleRepeating(Duration interval, Executor& executor, Executor::Job job)
{
    interval = std::max(interval, Duration(1));
    bool first = false;
    std::lock_guard lock(state_->mutex);
    auto entry = state_->add(state_->now + interval, interval, executor, std::move(job), first);
    return AnyCancellable(std::make_shared<TimerToken>(std::weak_ptr<TimerQueue>(state_), std::move(entry)));
}

// Steps through the due times in order. From 0 with timers at 10 and 25, advance(20) runs the
// first job with now() at 10 and ends at 20; the second stays queued.
void ManualClock::advance(Duration duration)
{
    std::unique_lock lock(state_->mutex);
    const TimePoint target = state_->now + std::max(duration, Duration::zero());
    // The queue is read afresh each turn, so a timer that a job adds within the target also runs
    // in this call. Time moves from one due time to the next, so an interval of 30 runs at 30, 60
    // and 90 in advance(100).
    while (auto run = state_->takeDue(target, state_->now)) {
        state_->now = run->due;
        lock.unlock();
        if (!run->entry->cancelled.load(std::memory_order_acquire))
            run->entry->job();
        lock.lock();
    }
    state_->now = target;
}

std::size_t ManualClock::pendingCount() const
{
    std::lock_guard lock(state_->mutex);
    // A repeating timer counts once, however many runs lie ahead.
    return state_->timers.size();
}

}
