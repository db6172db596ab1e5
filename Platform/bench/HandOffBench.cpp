// The cost of handing short work to another thread and getting the answer back: what a caller pays each
// time it runs something on a pool and waits.
#include "Platform/DispatchQueue.h"
#include "Platform/TaskHandle.h"

#include <benchmark/benchmark.h>

#include <future>

using namespace Platform;

namespace {

Task<int> answer(int value)
{
    co_return value + 1;
}

// A task on the shared pool, waited for from outside the pool.
void TaskRoundTrip(benchmark::State& state)
{
    int value = 0;
    for (auto _ : state)
        value = syncWait(answer(value));
    benchmark::DoNotOptimize(value);
}
BENCHMARK(TaskRoundTrip)->UseRealTime();

// Work sent to a serial dispatch queue, its answer waited for with a promise.
void SerialQueueRoundTrip(benchmark::State& state)
{
    DispatchQueue queue("bench.handoff");
    int value = 0;
    for (auto _ : state) {
        std::promise<int> done;
        queue.async([&] { done.set_value(value + 1); });
        value = done.get_future().get();
    }
    benchmark::DoNotOptimize(value);
}
BENCHMARK(SerialQueueRoundTrip)->UseRealTime();

}
