// The uncached value computation: one property of each computing kind, and a page of 2 000 element
// instances with 20 properties each, on one thread and on eight.

#include "BenchPage.h"

#include <benchmark/benchmark.h>

using namespace TNElementBench;

namespace {

void BM_ComputePerKind(benchmark::State& state)
{
    static const Page single(1);
    const auto& property = single.properties[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(kindText(property->kind)) + " " + property->identifier);
    for (auto _ : state) {
        auto result = property->computeValues(*single.instances[0], breakpoints, TNZelvoExtensions::TNExportMode::edit, single.valueFor);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ComputePerKind)->DenseRange(0, 19);

// One page: 2 000 instances x 20 properties; with several threads each computes its share.
void BM_ComputePage(benchmark::State& state)
{
    const Page& shared = page();
    for (auto _ : state)
        benchmark::DoNotOptimize(shared.computeRange(static_cast<std::size_t>(state.thread_index()), static_cast<std::size_t>(state.threads())));
    state.counters["properties"] = benchmark::Counter(static_cast<double>(shared.instances.size() * shared.properties.size()), benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_ComputePage)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(1)->Threads(8);

}
