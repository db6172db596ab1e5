// A stacks page archive decoded, prepared and mapped to its page file, beside the parse of the same bytes
// (the anchor); the attribute steps on the pool and inline.

#include "TNProjectConverter/project/PageData.h"
#include "TNProjectConverter/project/SiteResources.h"
#include "TNProjectConverter/stacks/StackConverter.h"

#include "Platform/Diagnostics.h"
#include "Platform/JSONCoding.h"
#include "Platform/PropertyList.h"
#include "Platform/TaskHandle.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

using namespace TNProjectConverter;

namespace {

// 500 stacks (about 8 000 archived objects) and 5 000 (about 83 000), made by the legacy fixture generator.
const Platform::Data& stacksPage(int which)
{
    static const std::map<int, Platform::Data> pages = [] {
        char pattern[] = "/tmp/stacks-bench-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a scratch folder");
        std::string command = std::string("/usr/bin/python3 ") + ZELVO_SOURCE_DIR + "/TNProjectConverter/tests/fixtures/legacy_fixtures.py " + pattern
            + " bench_stacks_page_small bench_stacks_page_large";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("the legacy fixture generator failed");
        std::map<int, Platform::Data> read;
        for (auto [key, name] : { std::pair { 0, "small" }, std::pair { 1, "large" } }) {
            std::ifstream file(std::string(pattern) + "/bench_stacks_page_" + name + ".archive", std::ios::binary);
            read[key] = Platform::Data(std::istreambuf_iterator<char>(file), {});
        }
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
        return read;
    }();
    return pages.at(which);
}

std::vector<std::shared_ptr<ZelvoYHNode>> allNodes(const std::shared_ptr<ZelvoYHTopNode>& top)
{
    std::vector<std::shared_ptr<ZelvoYHNode>> nodes { top };
    for (auto& node : top->allDescendants())
        nodes.push_back(node);
    return nodes;
}

void stacksPageParseOnly(benchmark::State& state)
{
    const auto& bytes = stacksPage(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::PropertyList::read(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(stacksPageParseOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void stacksPageDecode(benchmark::State& state)
{
    const auto& bytes = stacksPage(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(StackConverter::readTopNode(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(stacksPageDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Decode, every attribute step (pooled when arg 1 is 1), element contexts and the node tree, written as JSON.
void stacksPageConversion(benchmark::State& state)
{
    Platform::ScopedDiagnosticsSink quiet([](std::string_view) { });
    const auto& bytes = stacksPage(static_cast<int>(state.range(0)));
    bool pooled = state.range(1) == 1;
    for (auto _ : state) {
        auto top = StackConverter::readTopNode(bytes);
        auto nodes = allNodes(top);
        if (pooled)
            Platform::syncWait(StackConverter::buildSettingsContexts(nodes, 0));
        else
            StackConverter::buildSettingsContextsInline(nodes);
        TNZProject::SiteResources site;
        auto folder = TNZProject::Resource::folder("Page");
        site.store(folder);
        site.root = folder->identifier;
        UntitledSVGCounter counter;
        auto tree = StackConverter::convertNodeTree(*top, &site, *folder, {}, counter);
        TNZProject::PageData page { "tnPAGE", tree.rootNodeIdentifier, std::move(tree.nodes) };
        benchmark::DoNotOptimize(Platform::JSONEncoder {}.encodeToString(page));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(stacksPageConversion)->Args({ 0, 0 })->Args({ 0, 1 })->Args({ 1, 0 })->Args({ 1, 1 })->Unit(benchmark::kMillisecond)->UseRealTime();

// The attribute steps alone, by node count: where the pool starts to pay.
void settingsSteps(benchmark::State& state)
{
    std::vector<std::shared_ptr<ZelvoYHNode>> nodes;
    for (std::int64_t index = 0; index < state.range(0); ++index) {
        auto node = std::make_shared<ZelvoYHNode>();
        node->userTitle = "n";
        node->custom = Platform::AnyValue::Dictionary { { "gap", Platform::AnyValue(index) }, { "ratio", Platform::AnyValue(0.5) } };
        nodes.push_back(node);
    }
    bool pooled = state.range(1) == 1;
    for (auto _ : state) {
        for (auto& node : nodes)
            node->context.reset();
        if (pooled)
            Platform::syncWait(StackConverter::buildSettingsContexts(nodes, 0));
        else
            StackConverter::buildSettingsContextsInline(nodes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(settingsSteps)->ArgsProduct({ { 64, 256, 1024, 8192 }, { 0, 1 } })->Unit(benchmark::kMicrosecond)->UseRealTime();

}
