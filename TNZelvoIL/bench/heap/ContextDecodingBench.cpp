/*
 * Measures what it costs to decode ten thousand contexts from one JSON array, in full and with
 * their values deferred, and how long deferred contexts take to adopt the values of fully decoded
 * ones. The replaced global new and delete keep a running byte level and its peak, which
 * decodeProject samples around each decoding. The input document is built once, before the first
 * sample, so its own memory belongs to the base level and not to the results.
 */
#include "TNZelvoIL/Context.h"
#include "TNZelvoIL/DataCollection.h"

#include <Platform/JSONCoding.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

// Heap accounting for this program: bytes in use and the highest level reached since the last reset.
// Replacing the global operator new counts every allocation of the whole process, the libraries' too, with
// two shared atomic operations each: that is why this benchmark is a program of its own
// (TNZelvoIL_heap_bench) and no other benchmark may be linked into it.
namespace {

std::atomic<std::int64_t> heapInUse { 0 };
std::atomic<std::int64_t> heapPeak { 0 };

// Counts a block at its usable size, which can exceed the requested one. release can ask malloc
// for the same figure, so no size has to be stored beside the block.
void noteAllocation(void* pointer)
{
    // fetch_add returns the level before the addition, so the size is added once more: 1000 bytes
    // in use and a block of 24 give 1024.
    auto now = heapInUse.fetch_add(static_cast<std::int64_t>(malloc_usable_size(pointer)), std::memory_order_relaxed)
        + static_cast<std::int64_t>(malloc_usable_size(pointer));
    auto peak = heapPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak with the current value. The loop therefore ends either when
    // this level is stored or when another thread has recorded one at least as high.
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) { }
}

void* allocate(std::size_t size)
{
    // operator new must return a non-null pointer even for size 0, whereas malloc(0) may return
    // null, which the next check would take for exhausted memory.
    void* pointer = std::malloc(size ? size : 1);
    if (!pointer)
        throw std::bad_alloc();
    noteAllocation(pointer);
    return pointer;
}

void release(void* pointer) noexcept
{
    if (!pointer)
        return;
    // The size has to be read before the block is freed; afterwards the pointer may no longer be
    // used.
    heapInUse.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(pointer)), std::memory_order_relaxed);
    std::free(pointer);
}

}

// All these forms share one allocate and release pair, so every block from malloc goes back
// through free and is subtracted once. The sized deletes ignore their size argument because the
// usable size was counted, not the requested one.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }

namespace {

using namespace TNZelvoIL;

constexpr int contextCount = 10'000;

// A project's node contexts: 16 values of the common kinds each, attributes, an override, and on every
// tenth node a collection of three items with four values each.
const Platform::JSON& project()
{
    static const Platform::JSON document = [] {
        Platform::JSON contexts = Platform::JSON::array();
        for (int i = 0; i < contextCount; ++i) {
            Platform::JSON values = Platform::JSON::object();
            for (int k = 0; k < 8; ++k)
                values["text" + std::to_string(k)] = { { "S", "Some heading text for node " + std::to_string(i) } };
            // The numbers differ by node and key: node 12 gets 120 to 123.
            for (int k = 0; k < 4; ++k)
                values["number" + std::to_string(k)] = { { "I", i * 10 + k } };
            values["visible"] = { { "B", true } };
            values["opacity"] = { { "F", 0.5 } };
            values["accent"] = { { "TWC", { { "colorStripId", "brand" }, { "shade", 500 } } } };
            values["spacing"] = { { "TS", { { "useCustomSpacing", false }, { "linkVertical", true }, { "linkHorizontal", true } } } };
            Platform::JSON context = {
                { "values", values },
                { "attributes", { { "locked", false }, { "displayMode", "visible" }, { "hidden", false } } },
                { "globalPropertyOverrides", { "text0" } },
                { "globalContainerOverrides", Platform::JSON::array() },
                { "dataCollections", Platform::JSON::array() },
            };
            // Nodes 0, 10, 20 and so on get a collection: 1,000 nodes with 3 items each add 3,000
            // nested contexts and 12,000 values to the 160,000 of the nodes themselves.
            if (i % 10 == 0) {
                Platform::JSON children = Platform::JSON::array();
                for (int item = 0; item < 3; ++item) {
                    Platform::JSON itemValues = Platform::JSON::object();
                    for (int k = 0; k < 4; ++k)
                        itemValues["field" + std::to_string(k)] = { { "S", "Entry " + std::to_string(item) } };
                    children.push_back({ { "identifier", "item-" + std::to_string(i) + "-" + std::to_string(item) }, { "name", "Item" },
                        { "context", { { "values", itemValues } } } });
                }
                context["dataCollections"].push_back({ { "identifier", "gallery" }, { "children", children } });
            }
            contexts.push_back(std::move(context));
        }
        return contexts;
    }();
    return document;
}

using Contexts = std::vector<std::shared_ptr<Context>>;

// Runs the same decoding for both variants, which differ only in the user-info flag. The memory
// figures are overwritten in each iteration, so the counters report the last one.
void decodeProject(benchmark::State& state, bool deferred)
{
    const auto& document = project();
    Platform::JSONDecoder decoder;
    if (deferred)
        decoder.userInfo[std::string(Context::deferContextValues)] = true;
    std::int64_t peakAbove = 0, retained = 0;
    for (auto _ : state) {
        auto base = heapInUse.load();
        // Lowering the peak to the current level discards earlier highs, such as those from
        // building the document.
        heapPeak.store(base);
        auto contexts = decoder.decode<Contexts>(document);
        // Read while the contexts are still alive, so this is what they keep; the peak also
        // includes temporary memory that the decoding has already given back.
        retained = heapInUse.load() - base;
        peakAbove = heapPeak.load() - base;
        benchmark::DoNotOptimize(contexts.data());
        state.PauseTiming();
        // Destroying the contexts stays out of the measured time, and it must happen before the
        // next iteration samples its base.
        contexts.clear();
        state.ResumeTiming();
    }
    // Counts the top-level contexts only, not those nested in collection items.
    state.counters["contexts"] = contextCount;
    state.counters["peak_MiB"] = static_cast<double>(peakAbove) / (1024.0 * 1024.0);
    state.counters["retained_MiB"] = static_cast<double>(retained) / (1024.0 * 1024.0);
}

void BM_DecodeProjectFull(benchmark::State& state) { decodeProject(state, false); }
void BM_DecodeProjectDeferred(benchmark::State& state) { decodeProject(state, true); }

// The deferred document made complete: a full decoding of the same data handing over its values.
void BM_AdoptMaterializedValues(benchmark::State& state)
{
    const auto& document = project();
    Platform::JSONDecoder deferredDecoder;
    deferredDecoder.userInfo[std::string(Context::deferContextValues)] = true;
    for (auto _ : state) {
        // Adoption ends the deferral, so each iteration needs a freshly decoded pair, prepared
        // while the clock is stopped.
        state.PauseTiming();
        auto deferred = deferredDecoder.decode<Contexts>(document);
        auto full = Platform::JSONDecoder().decode<Contexts>(document);
        state.ResumeTiming();
        // Both lists come from the same array in the same order, so equal indices mean the same
        // node. Collection items are matched inside adoptMaterializedValues.
        for (std::size_t i = 0; i < deferred.size(); ++i)
            deferred[i]->adoptMaterializedValues(*full[i]);
        state.PauseTiming();
        deferred.clear();
        full.clear();
        state.ResumeTiming();
    }
    state.counters["contexts"] = contextCount;
}

}

BENCHMARK(BM_DecodeProjectFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeProjectDeferred)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdoptMaterializedValues)->Unit(benchmark::kMillisecond);
