// A page's CSS with the real processor scripts: the engine cold (first request, pool warm-up included) and
// warm (the same page again, and a page not seen before), against Node running the same bundles through
// the test driver, and the official command-line tool run once per page as it is used.
#include <Platform/JSONCoding.h>
#include <Platform/TaskHandle.h>
#include <Platform/WhenAll.h>
#include <TNTailwind/TNTailwind.h>
#include <TNTailwind/TailwindPool.h>
#include <TNTailwind/TailwindResources.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using TNTailwind::TailwindVersion;

const std::string config = R"({"theme":{"screens":{"sm":"640px","md":"768px","lg":"1024px"},"extend":{"colors":{"brand":{"DEFAULT":"#445566","500":"#112233","600":"#0f1e2d"}}}}})";

// About 350 distinct classes, as a rendered page of a site carries them; `salt` makes a page never seen.
std::string realisticPage(int salt)
{
    static const char* colors[] = { "slate", "gray", "red", "blue", "green", "brand", "amber", "indigo" };
    static const char* shades[] = { "100", "300", "500", "700", "900" };
    std::string page = "<!doctype html><html><body>";
    int count = 0;
    for (const char* prefix : { "", "md:", "lg:" }) {
        for (int step : { 0, 1, 2, 3, 4, 6, 8, 10, 12, 16 }) {
            page += "<div class=\"" + std::string(prefix) + "p-" + std::to_string(step) + " " + prefix + "mt-" + std::to_string(step) + " "
                + prefix + "gap-" + std::to_string(step) + " " + prefix + "w-" + std::to_string(step) + "\">x</div>";
            count += 4;
        }
        for (const char* color : colors)
            for (const char* shade : shades) {
                page += "<span class=\"" + std::string(prefix) + "text-" + color + "-" + shade + " " + prefix + "bg-" + color + "-" + shade + "\">y</span>";
                count += 2;
            }
    }
    for (const char* other : { "flex", "grid", "items-center", "justify-between", "rounded-lg", "shadow-md", "font-bold", "text-xl", "prose", "hover:underline" })
        page += std::string("<p class=\"") + other + "\">z</p>";
    page += "<p class=\"p-[" + std::to_string(salt) + "px]\">salt</p></body></html>";
    return page;
}

const std::string smallPage = R"(<div class="p-4 md:p-8 bg-brand-500 text-white font-bold rounded">small</div>)";

std::shared_ptr<TNTailwind::TailwindPool> makePool()
{
    return TNTailwind::TailwindPool::make(TNTailwind::TailwindPool::Settings {});
}

std::string css(TNTailwind::TailwindPool& pool, const std::string& page, TailwindVersion version)
{
    auto result = Platform::syncWait(TNTailwind::process(config, {}, page, version, pool));
    return result && result->output ? *result->output : std::string();
}

void EngineCold(benchmark::State& state)
{
    auto version = static_cast<TailwindVersion>(state.range(0));
    for (auto _ : state) {
        auto pool = makePool();
        benchmark::DoNotOptimize(css(*pool, realisticPage(0), version));
    }
}
BENCHMARK(EngineCold)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

TNTailwind::TailwindPool& warmPool()
{
    static auto* pool = new std::shared_ptr<TNTailwind::TailwindPool>(makePool());
    return **pool;
}

void EngineWarmSamePage(benchmark::State& state)
{
    auto version = static_cast<TailwindVersion>(state.range(0));
    const std::string page = state.range(1) ? realisticPage(0) : smallPage;
    css(warmPool(), page, version);
    for (auto _ : state)
        benchmark::DoNotOptimize(css(warmPool(), page, version));
}
BENCHMARK(EngineWarmSamePage)->ArgsProduct({ { 0, 1 }, { 0, 1 } })->Unit(benchmark::kMillisecond)->UseRealTime();

void EngineWarmNewPage(benchmark::State& state)
{
    auto version = static_cast<TailwindVersion>(state.range(0));
    css(warmPool(), smallPage, version);
    int salt = 1000;
    for (auto _ : state)
        benchmark::DoNotOptimize(css(warmPool(), realisticPage(++salt), version));
}
BENCHMARK(EngineWarmNewPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Version 4, the same page under a configuration never seen (its hash changes each time): a compile per page,
// against EngineWarmSamePage/1/1, where the context's compiler for the hash is reused.
void EngineWarmChangedConfig(benchmark::State& state)
{
    const std::string page = realisticPage(0);
    css(warmPool(), page, TailwindVersion::v4);
    int salt = 0;
    for (auto _ : state) {
        const std::string changed = R"({"theme":{"extend":{"colors":{"brand":"#445566","c)" + std::to_string(++salt) + R"(":"#123456"}}}})";
        auto result = Platform::syncWait(TNTailwind::process(changed, {}, page, TailwindVersion::v4, warmPool()));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(EngineWarmChangedConfig)->Unit(benchmark::kMillisecond)->UseRealTime();

// Requests at once, as many as the pool has contexts and twice as many: pages per second.
void EngineThroughput(benchmark::State& state)
{
    auto version = static_cast<TailwindVersion>(state.range(0));
    const int callers = static_cast<int>(state.range(1)) * TNTailwind::TailwindPool::defaultContextCount();
    const std::string page = realisticPage(0);
    css(warmPool(), page, version);
    for (auto _ : state) {
        std::vector<Platform::Task<std::optional<TNTailwind::TailwindResult>>> calls;
        for (int index = 0; index < callers; ++index)
            calls.push_back(TNTailwind::process(config, {}, page, version, warmPool()));
        benchmark::DoNotOptimize(Platform::syncWait(Platform::whenAll(std::move(calls))));
    }
    state.SetItemsProcessed(state.iterations() * callers);
}
BENCHMARK(EngineThroughput)->ArgsProduct({ { 0, 1 }, { 1, 2 } })->Unit(benchmark::kMillisecond)->UseRealTime();

double residentMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

// One context's memory after n pages never seen, each with a new arbitrary value and 50 new words (which a
// version 3 context learns are no classes): the process's resident size, and its growth since the first page
// (also after 1 000 and 5 000 pages). The context is not recycled on the way.
void EngineMemoryPerContext(benchmark::State& state)
{
    auto version = static_cast<TailwindVersion>(state.range(0));
    const int pages = static_cast<int>(state.range(1));
    for (auto _ : state) {
        TNTailwind::TailwindPool::Settings settings;
        settings.contextCount = 1;
        settings.recycleThreshold = 2 * pages + 10;
        auto pool = TNTailwind::TailwindPool::make(settings);
        css(*pool, smallPage, version);
        const double before = residentMB();
        for (int index = 0; index < pages; ++index) {
            std::string page = "<div class=\"p-4 md:p-[" + std::to_string(index) + "px] text-red-500\">";
            for (int word = 0; word < 50; ++word)
                page += " w" + std::to_string(index) + "x" + std::to_string(word);
            benchmark::DoNotOptimize(css(*pool, page + "</div>", version));
            if (index + 1 == 1000 || index + 1 == 5000)
                state.counters["growth_" + std::to_string(index + 1) + "_MB"] = residentMB() - before;
        }
        state.counters["RSS_MB"] = residentMB();
        state.counters["growth_MB"] = residentMB() - before;
    }
}
BENCHMARK(EngineMemoryPerContext)->ArgsProduct({ { 0, 1 }, { 10000 } })->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The recycle hiccup: one context, replaced every 50 requests, serving the realistic page 150 times in turn. The
// slowest request waits for the replacement and makes its first Tailwind context (v3) or compiler (v4).
void EngineRecycleHiccup(benchmark::State& state)
{
    auto version = static_cast<TailwindVersion>(state.range(0));
    const std::string page = realisticPage(0);
    for (auto _ : state) {
        TNTailwind::TailwindPool::Settings settings;
        settings.contextCount = 1;
        settings.recycleThreshold = 50;
        auto pool = TNTailwind::TailwindPool::make(settings);
        css(*pool, page, version);
        std::vector<double> times;
        for (int index = 0; index < 150; ++index) {
            auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(css(*pool, page, version));
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["third_slowest_ms"] = times[times.size() - 3];
        state.counters["slowest_ms"] = times.back();
    }
}
BENCHMARK(EngineRecycleHiccup)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string run(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    std::array<char, 65536> buffer;
    while (std::size_t count = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        text.append(buffer.data(), count);
    return text;
}

std::filesystem::path requestFile(TailwindVersion version, const std::vector<std::string>& pages)
{
    std::filesystem::path file = std::filesystem::temp_directory_path() / ("tailwind-bench-" + std::string(TNTailwind::rawValue(version)) + ".jsonl");
    std::ofstream stream(file, std::ios::binary);
    for (const std::string& page : pages) {
        TNTailwind::PreparedConfig prepared = TNTailwind::prepare(config, version);
        Platform::JSON line = { { "config", prepared.config }, { "configHash", prepared.configHash }, { "content", page },
            { "tailwindCSS", prepared.tailwindCSS }, { "screens", Platform::JSON::object() } };
        stream << Platform::serializeJSON(line) << '\n';
    }
    return file;
}

// Node with the same bundle and the same page, warm: the median of 20 runs after the first.
void NodeWarmSamePage(benchmark::State& state)
{
    auto version = static_cast<TailwindVersion>(state.range(0));
    std::filesystem::path script = TNTailwind::resourceFolder() / (version == TailwindVersion::v4 ? "tailwind-processor-v4.js" : "tailwind-processor.js");
    std::filesystem::path requests = requestFile(version, { realisticPage(0) });
    for (auto _ : state) {
        std::string times = run("ZELVO_DRIVER_TIMES=1 node '" ZELVO_SOURCE_DIR "/TNTailwind/scripts/tailwind/test/driver.mjs' '"
            + script.string() + "' '" + requests.string() + "' 21 2>&1 >/dev/null | tail -1");
        std::vector<double> values = Platform::parseJSON(times).get<std::vector<double>>();
        values.erase(values.begin());
        std::sort(values.begin(), values.end());
        state.SetIterationTime(values[values.size() / 2] / 1000);
    }
}
BENCHMARK(NodeWarmSamePage)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The official tool, one process per page.
void ToolPerPage(benchmark::State& state)
{
    auto version = static_cast<TailwindVersion>(state.range(0));
    std::filesystem::path requests = requestFile(version, { realisticPage(0) });
    for (auto _ : state)
        benchmark::DoNotOptimize(run("node '" ZELVO_SOURCE_DIR "/TNTailwind/scripts/tailwind/test/cli.mjs' "
            + std::string(TNTailwind::rawValue(version)) + " '" + requests.string() + "'"));
}
BENCHMARK(ToolPerPage)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}
