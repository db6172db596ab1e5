// 10 000 tasks contend for AsyncSemaphore(value: cores) on the shared pool. Reports the OS threads the
// tasks ran on (it must stay at the pool size: waiting never takes a thread) and the hand-over latency,
// from a signal() that resumes a waiter to the moment that waiter runs.

#include "TNZelvoExtensions/AsyncSemaphore.h"

#include <Platform/ProcessInfo.h>
#include <Platform/TaskHandle.h>
#include <Platform/ThreadPool.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace TNZelvoExtensions;
using Clock = std::chrono::steady_clock;

namespace {

// Contenders per iteration, and so also the queue depth awaited before the first hand-over.
constexpr int taskCount = 10'000;

// Gives -1 when the file or its thread line is missing; the caller's maximum starts at 0, so that
// never shows in the counter.
int processThreadCount()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    }
    return -1;
}

// Pairs each signal() that resumed a waiter with the next waiter to run: the hand-over of one unit.
struct HandOvers {
    std::mutex mutex;
    std::deque<Clock::time_point> signalled;

    void signal(AsyncSemaphore& semaphore)
    {
        // The lock spans both the signal and the push, so a waiter that runs at once blocks in
        // resumed() until its time is queued; without that, front() could meet an empty deque. The
        // mutex is not recursive, so signal() must not run the waiter inline.
        std::lock_guard lock(mutex);
        auto now = Clock::now();
        if (semaphore.signal())
            signalled.push_back(now);
    }

    double resumed()
    {
        // Read before locking, so that waiting for the mutex does not count as latency. Times pair
        // up by order, not by waiter: signals at 0 and 4 µs, popped by waiters that read 6 and 9,
        // give 6 and 5.
        auto now = Clock::now();
        std::lock_guard lock(mutex);
        auto latency = std::chrono::duration<double, std::micro>(now - signalled.front()).count();
        signalled.pop_front();
        return latency;
    }
};

// Finishes only if the semaphore has that many units free, since nobody signals while it runs.
Platform::Task<void> holdAll(AsyncSemaphore& semaphore, int units)
{
    for (int i = 0; i < units; ++i)
        co_await semaphore.wait();
}

Platform::Task<void> contender(AsyncSemaphore& semaphore, HandOvers& handOvers, double& latency, std::thread::id& thread)
{
    // This wait has to be one that a HandOvers::signal() ends, because resumed() pops a queued
    // time without checking for one.
    co_await semaphore.wait();
    latency = handOvers.resumed();
    thread = std::this_thread::get_id();
    handOvers.signal(semaphore);
}

// Takes a copy because nth_element reorders it. The index is truncated: 0.99 over 200,000 values
// picks index 197,999. An empty vector is not allowed, as size() - 1 would wrap.
double percentile(std::vector<double> values, double fraction)
{
    auto position = values.begin() + static_cast<std::ptrdiff_t>(fraction * double(values.size() - 1));
    std::nth_element(values.begin(), position, values.end());
    return *position;
}

void AsyncSemaphoreContention(benchmark::State& state)
{
    const int cores = Platform::activeProcessorCount();
    Platform::ThreadPool& pool = Platform::ThreadPool::shared();
    std::vector<double> allLatencies;
    std::set<std::thread::id> taskThreads;
    int mostProcessThreads = 0;

    for (auto _ : state) {
        state.PauseTiming();
        AsyncSemaphore semaphore(cores);
        HandOvers handOvers;
        std::vector<double> latencies(taskCount);
        std::vector<std::thread::id> threads(taskCount);
        // Take every unit first, so that all contenders queue before the first hand-over.
        Platform::syncWait(holdAll(semaphore, cores));
        std::vector<Platform::TaskHandle<void>> handles;
        handles.reserve(taskCount);
        for (int i = 0; i < taskCount; ++i)
            handles.push_back(Platform::spawn(contender(semaphore, handOvers, latencies[i], threads[i])));
        // With every unit taken the value starts at 0 and falls by one per waiter, so -10000 means
        // that all contenders are queued.
        while (semaphore.value() != -taskCount)
            std::this_thread::yield();
        mostProcessThreads = std::max(mostProcessThreads, processThreadCount());
        state.ResumeTiming();

        // Each unit starts a chain in which every finishing contender resumes the next, so at most
        // `cores` contenders hold a unit at once.
        for (int i = 0; i < cores; ++i)
            handOvers.signal(semaphore);
        // The tasks hold references to this iteration's locals, so all must end before the results
        // are read and the locals go away.
        for (auto& handle : handles)
            handle.wait();

        state.PauseTiming();
        mostProcessThreads = std::max(mostProcessThreads, processThreadCount());
        allLatencies.insert(allLatencies.end(), latencies.begin(), latencies.end());
        taskThreads.insert(threads.begin(), threads.end());
        state.ResumeTiming();
    }

    state.counters["cores"] = cores;
    state.counters["pool_threads"] = pool.threadCount();
    state.counters["task_threads"] = double(taskThreads.size());
    state.counters["process_threads"] = mostProcessThreads;
    state.counters["handover_median_us"] = percentile(allLatencies, 0.5);
    state.counters["handover_p99_us"] = percentile(allLatencies, 0.99);
    state.SetItemsProcessed(state.iterations() * taskCount);
}

}

// Real time, because the work runs on pool threads while this one mostly blocks.
BENCHMARK(AsyncSemaphoreContention)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
