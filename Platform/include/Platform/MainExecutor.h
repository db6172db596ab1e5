#pragma once

#include "Platform/Executor.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace Platform {

/// The process-wide main executor: the one thread (the host's event loop) that owns user-visible state.
/// The host installs it once at start-up; work that must run "on the main thread" resumes on it.

/// Installs `executor` as the main executor and gives back the one installed before (or null).
/// Passing null uninstalls it.
std::shared_ptr<Executor> setMainExecutor(std::shared_ptr<Executor> executor);

/// The installed main executor, or null when the host has installed none.
std::shared_ptr<Executor> installedMainExecutor();

/// The installed main executor. Throws std::logic_error when none is installed: running such work on some
/// other thread would silently break the one-thread rule it relies on.
Executor& mainExecutor();

/// True while the calling thread runs a job of the installed main executor (as reported by the executor
/// through MainLoopExecutor, or by a host executor that calls `markMainThread`).
bool isMainThread();

/// For host executors: marks the calling thread as the main thread (or not) for `isMainThread`.
void markMainThread(bool isMain);

/// A main loop that its owner pumps on one thread: jobs queue up and run only inside `runPending` or
/// `runUntil`, on the pumping thread. Tests and command-line hosts install one as the main executor.
class MainLoopExecutor final : public Executor {
public:
    MainLoopExecutor() = default;
    MainLoopExecutor(const MainLoopExecutor&) = delete;
    MainLoopExecutor& operator=(const MainLoopExecutor&) = delete;

    void execute(Job job) override;

    /// Runs the queued jobs, and those they queue, until none is left; gives how many ran.
    int runPending();

    /// Runs jobs as they arrive until `done()` answers true (checked at the start, after every job and every
    /// few milliseconds while idle) or `timeout` has passed; gives `done()`'s last answer.
    bool runUntil(const std::function<bool()>& done,
        std::chrono::steady_clock::duration timeout = std::chrono::seconds(20));

private:
    bool runOne(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Job> jobs_;
};

/// Installs a main executor for the life of the object and restores the previous one afterwards.
class ScopedMainExecutor {
public:
    explicit ScopedMainExecutor(std::shared_ptr<Executor> executor)
        : previous_(setMainExecutor(std::move(executor)))
    {
    }
    ~ScopedMainExecutor() { setMainExecutor(std::move(previous_)); }
    ScopedMainExecutor(const ScopedMainExecutor&) = delete;
    ScopedMainExecutor& operator=(const ScopedMainExecutor&) = delete;

private:
    std::shared_ptr<Executor> previous_;
};

}
