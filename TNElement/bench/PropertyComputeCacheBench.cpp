// The result cache on the page of the computation benchmark (2 000 instances x 20 properties, three
// breakpoint names): cold, all hits, one edit and the cache switched off as anchor; hits and misses per
// kind; insertion into a large table; hashing costs; memory per 100 000 entries.

#include "BenchPage.h"

#include "TNElement/PropertyComputeCache.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace TNElementBench;
using namespace TNElement::PropertyCompute;

namespace {

// The values serve as the benchmark argument and as the index into labels in BM_CachedPage, so
// their order, DenseRange(0, 3) and the labels change together: argument 2 is oneEdit and prints
// "one edit".
enum Mode { cold, allHits, oneEdit, cacheOff };

// Each thread passes its index and the thread count to cachedRange as first and step, so thread 3
// of 8 passes 3 and 8. Only thread 0 empties or fills the cache and edits instances.
void BM_CachedPage(benchmark::State& state)
{
    const Page& shared = page();
    const auto mode = static_cast<Mode>(state.range(0));
    const std::size_t first = static_cast<std::size_t>(state.thread_index());
    const std::size_t step = static_cast<std::size_t>(state.threads());
    // The benchmark library lets no thread into its loop before all threads have reached theirs,
    // so this filling by thread 0 is finished when the timing starts.
    if (state.thread_index() == 0) {
        Cache::removeAll();
        if (mode == allHits || mode == oneEdit)
            shared.cachedRange(0, 1, CacheUse::on);
    }
    // Static, so the count goes on over repeated calls of this function and a text from an earlier
    // run does not come back.
    static std::atomic<std::int64_t> edits { 0 };
    for (auto _ : state) {
        if (mode == cold && state.thread_index() == 0) {
            state.PauseTiming();
            Cache::removeAll();
            state.ResumeTiming();
        }
        if (mode == oneEdit && state.thread_index() == 0) {
            // A new value each time, so the edited instance's properties miss like after a real edit.
            std::int64_t edit = edits.fetch_add(1);
            // The modulo walks through the instances in turn: with 2 000 of them, edit 2001 gives
            // instance 1 texts that begin with edit-2001-. The change is made with the timer
            // running, unlike the emptying above.
            shared.instances[edit % shared.instances.size()]->setValue<std::optional<ContextValue>>("align",
                perBreakpoint([&](int b) { return ContextValue::string("edit-" + std::to_string(edit) + "-" + std::to_string(b)); }));
        }
        benchmark::DoNotOptimize(shared.cachedRange(first, step, mode == cacheOff ? CacheUse::off : CacheUse::on));
    }
    const char* labels[] = { "cold", "all hits", "one edit", "cache off" };
    state.SetLabel(labels[mode]);
}
BENCHMARK(BM_CachedPage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(1)->Threads(8);

// Starts from an empty table, so the first iteration of a cacheable kind computes and stores, and
// later ones find that entry. The label marks kinds for which isCacheable is false; their times
// are not hit times.
void BM_CacheHitPerKind(benchmark::State& state)
{
    static const Page single(1);
    const auto& property = single.properties[static_cast<std::size_t>(state.range(0))];
    Cache::removeAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(property->cachedCompute(*single.instances[0], breakpoints, TNZelvoExtensions::TNExportMode::edit, single.valueFor, CacheUse::on));
    state.SetLabel(std::string(kindText(property->kind)) + (Cache::isCacheable(property->kind) ? "" : " (not cached)"));
}
BENCHMARK(BM_CacheHitPerKind)->DenseRange(0, 15);

void BM_CacheMissPerKind(benchmark::State& state)
{
    static const Page single(1);
    const auto& property = single.properties[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) {
        // Without this emptying the call below would find the entry stored by the previous
        // iteration; the pause keeps it out of the time.
        state.PauseTiming();
        Cache::removeAll();
        state.ResumeTiming();
        benchmark::DoNotOptimize(property->cachedCompute(*single.instances[0], breakpoints, TNZelvoExtensions::TNExportMode::edit, single.valueFor, CacheUse::on));
    }
    state.SetLabel(std::string(kindText(property->kind)));
}
BENCHMARK(BM_CacheMissPerKind)->DenseRange(0, 15);

std::shared_ptr<const ComputeResult> smallResult(std::uint64_t i)
{
    auto result = std::make_shared<ComputeResult>();
    result->result.emplace("align", ContextValue::string("text-left md:text-center " + std::to_string(i)));
    result->responsivePropertyName = "align";
    return result;
}

// Inserting new keys into a table that already holds `range(0)` entries.
void BM_CacheInsertion(benchmark::State& state)
{
    Cache::removeAll();
    const std::vector<std::string> names { "sm", "md", "lg" };
    const auto filled = static_cast<std::uint64_t>(state.range(0));
    for (std::uint64_t i = 0; i < filled; ++i)
        Cache::set(CacheKeyView { "select", &names, i, 1 }, smallResult(i));
    // Timed keys go on where the filling stopped, so with argument 1000 the first is 1000 and none
    // replaces an entry. The table grows while it is timed: the argument is only its starting
    // size.
    std::uint64_t next = filled;
    for (auto _ : state) {
        Cache::set(CacheKeyView { "select", &names, next, 1 }, smallResult(next));
        ++next;
    }
    Cache::removeAll();
}
BENCHMARK(BM_CacheInsertion)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_ContentHash(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += state.range(0) ? "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9e " : "Creme brulee ";
    const auto value = ContextValue::string(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(contextValueHash(value));
    state.SetLabel(state.range(0) ? "1.3 KB with accents (NFC)" : "1.3 KB ASCII");
}
BENCHMARK(BM_ContentHash)->Arg(0)->Arg(1);

// The raw hash of a property over a 100 KB text value, with and without the context's value hashes.
void BM_RawHashOfLargeValue(benchmark::State& state)
{
    auto multi = Platform::JSONDecoder().decode<std::shared_ptr<const Property>>(
        std::string_view(R"({"identifier":"M","responsive":false,"kind":"multi","multi":{"propertyName":"body","size":4}})"));
    std::string large;
    // Each turn adds 57 characters: 1 797 turns give 102 429 bytes, the first length not below 102
    // 400.
    while (large.size() < 100 * 1024)
        large += "Lorem ipsum dolor sit amet, consectetur adipiscing elit. ";
    auto context = Context::make(Context::Values { { "body", ContextValue::string(large) } });
    // Done once before the loop, so the time to make the hashes is not counted.
    if (state.range(0))
        fillValueHashes(*context);
    for (auto _ : state)
        benchmark::DoNotOptimize(rawValueHash(*multi, *context));
    state.SetLabel(state.range(0) ? "with value hashes" : "without value hashes");
}
BENCHMARK(BM_RawHashOfLargeValue)->Arg(0)->Arg(1);

// Bytes the allocator has handed out and not taken back: the resident size misses entries placed in memory
// that earlier benchmarks freed.
std::int64_t allocatedBytes()
{
    auto info = mallinfo2();
    // uordblks counts the bytes in use in the heap, hblkhd those in blocks mapped on their own,
    // which the first leaves out.
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

void BM_CacheMemoryPer100000Entries(benchmark::State& state)
{
    const std::vector<std::string> names { "sm", "md", "lg" };
    std::int64_t bytes = 0;
    for (auto _ : state) {
        Cache::removeAll();
        // Read after the emptying and again before the next one, so the difference is what 100 000
        // entries and their results hold.
        std::int64_t before = allocatedBytes();
        for (std::uint64_t i = 0; i < 100000; ++i)
            Cache::set(CacheKeyView { "select", &names, i, 1 }, smallResult(i));
        bytes = allocatedBytes() - before;
        Cache::removeAll();
    }
    state.counters["MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_CacheMemoryPer100000Entries)->Iterations(1)->Unit(benchmark::kMillisecond);

}
