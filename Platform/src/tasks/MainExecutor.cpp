#include "Platform/MainExecutor.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Platform {

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<Executor> executor;
};

// Never destroyed: pool threads still running while the process exits may ask for the executor after
// the static destructors have begun, and must not find it freed.
Installed& installed()
{
    static Installed* state = new Installed;
    return *state;
}

thread_local bool onMainThread = false;

}

std::shared_ptr<Executor> setMainExecutor(std::shared_ptr<Executor> executor)
{
    Installed& state = installed();
    std::lock_guard lock(state.mutex);
    return std::exchange(state.executor, std::move(executor));
}

std::shared_ptr<Executor> installedMainExecutor()
{
    Installed& state = installed();
    std::lock_guard lock(state.mutex);
    return state.executor;
}

Executor& mainExecutor()
{
    Installed& state = installed();
    std::lock_guard lock(state.mutex);
    if (!state.executor)
        throw std::logic_error("no main executor is installed: the host installs one with setMainExecutor");
    // The host keeps its executor installed for the life of the process; a test restores its own only
    // after its work has ended.
    return *state.executor;
}

bool isMainThread()
{
    return onMainThread;
}

void markMainThread(bool isMain)
{
    onMainThread = isMain;
}

void MainLoopExecutor::execute(Job job)
{
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    queued_.notify_all();
}

bool MainLoopExecutor::runOne(std::unique_lock<std::mutex>& lock)
{
    if (jobs_.empty())
        return false;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    const bool outer = std::exchange(onMainThread, true);
    job();
    onMainThread = outer;
    lock.lock();
    return true;
}

int MainLoopExecutor::runPending()
{
    int ran = 0;
    std::unique_lock lock(mutex_);
    while (runOne(lock))
        ++ran;
    return ran;
}

bool MainLoopExecutor::runUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    for (;;) {
        lock.unlock();
        if (done())
            return true;
        lock.lock();
        if (runOne(lock))
            continue;
        // Other threads may make done() true without queuing anything: look again every few milliseconds.
        auto wake = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
        queued_.wait_until(lock, wake);
        if (jobs_.empty() && std::chrono::steady_clock::now() >= deadline) {
            lock.unlock();
            return done();
        }
    }
}

}
