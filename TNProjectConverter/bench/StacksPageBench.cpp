// A stacks page archive decoded, prepared and mapped to its page file, beside the parse of the same bytes
// (the anchor); the attribute steps on the pool and inline.

#include "TNProjectConverter/project/PageData.h"
#include "TNProjectConverter/project/SiteResources.h"
#include "TNProjectConverter/stacks/StackConverter.h"

#include "TNZelvoIL/Context.h"

#include "Platform/Diagnostics.h"
#include "Platform/JSONCoding.h"
#include "Platform/PropertyList.h"
#include "Platform/TaskHandle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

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

// The element tree of a decoded page whose attribute steps have run, as the page's data.
TNZProject::PageData pageData(ZelvoYHTopNode& top)
{
    TNZProject::SiteResources site;
    auto folder = TNZProject::Resource::folder("Page");
    site.store(folder);
    site.root = folder->identifier;
    UntitledSVGCounter counter;
    auto tree = StackConverter::convertNodeTree(top, &site, *folder, {}, counter);
    return TNZProject::PageData { "tnPAGE", tree.rootNodeIdentifier, std::move(tree.nodes) };
}

enum class Steps { inline_, pooled, asImported };

// Decode, every attribute step, element contexts and the node tree, written as JSON.
void convertOnce(const Platform::Data& bytes, Steps steps)
{
    auto top = StackConverter::readTopNode(bytes);
    auto nodes = allNodes(top);
    // The import awaits the steps from the task that decoded the page, so they start on that thread (and a page
    // below the threshold never leaves it); a plain syncWait would hand even those to a worker and back.
    if (steps == Steps::inline_)
        StackConverter::buildSettingsContextsInline(nodes);
    else
        Platform::syncWaitStartingHere(StackConverter::buildSettingsContexts(nodes, steps == Steps::pooled ? 0 : StackConverter::inlineSettingsThreshold));
    auto page = pageData(*top);
    benchmark::DoNotOptimize(TNZProject::encodedPageData(page, Platform::OutputFormatting::compact));
}

// The conversion, its attribute steps pooled when arg 1 is 1.
void stacksPageConversion(benchmark::State& state)
{
    Platform::ScopedDiagnosticsSink quiet([](std::string_view) { });
    const auto& bytes = stacksPage(static_cast<int>(state.range(0)));
    const Steps steps = state.range(1) == 1 ? Steps::pooled : Steps::inline_;
    for (auto _ : state)
        convertOnce(bytes, steps);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(stacksPageConversion)->Args({ 0, 0 })->Args({ 0, 1 })->Args({ 1, 0 })->Args({ 1, 1 })->Unit(benchmark::kMillisecond)->UseRealTime();

// The parse and the conversion of one page taken in turn, each timed: both meet the machine in the same
// state, so its drift from one minute to the next (which moves the two rows above apart) cancels in the
// ratio of each pair. Counters: the medians of the pairs' ratios and of each side's time. The attribute
// steps run as the import runs them for a page of that size.
void stacksPageConversionOverParse(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Platform::ScopedDiagnosticsSink quiet([](std::string_view) { });
    const auto& bytes = stacksPage(static_cast<int>(state.range(0)));
    std::vector<double> ratios, parses, conversions;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(Platform::PropertyList::read(bytes));
        auto parsed = Clock::now();
        convertOnce(bytes, Steps::asImported);
        auto converted = Clock::now();
        std::chrono::duration<double, std::milli> parse = parsed - start, conversion = converted - parsed;
        parses.push_back(parse.count());
        conversions.push_back(conversion.count());
        ratios.push_back(conversion / parse);
    }
    auto median = [](std::vector<double>& values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    state.counters["ratio"] = median(ratios);
    state.counters["parse_ms"] = median(parses);
    state.counters["conversion_ms"] = median(conversions);
}
BENCHMARK(stacksPageConversionOverParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The attribute steps alone, by node count: where the pool starts to pay.
void settingsSteps(benchmark::State& state)
{
    std::vector<std::shared_ptr<ZelvoYHNode>> nodes;
    for (std::int64_t index = 0; index < state.range(0); ++index) {
        auto node = std::make_shared<ZelvoYHNode>();
        node->userTitle.emplace(1, 'n'); // not = "n": a false -Wrestrict of GCC 12 on optional<string> assignment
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
BENCHMARK(settingsSteps)->ArgsProduct({ { 64, 256, 512, 1024, 2048, 4096, 8192 }, { 0, 1 } })->Unit(benchmark::kMicrosecond)->UseRealTime();

// The 5 000-stack page converted once, for the page-file writers below.
const TNZProject::PageContent& largePageContent()
{
    static const TNZProject::PageContent content = [] {
        Platform::ScopedDiagnosticsSink quiet([](std::string_view) { });
        auto top = StackConverter::readTopNode(stacksPage(1));
        StackConverter::buildSettingsContextsInline(allNodes(top));
        return TNZProject::PageContent { pageData(*top) };
    }();
    return content;
}

// The page file as the import writes it: PageContent through the coding layer, pretty-printed.
void pageFileEncode(benchmark::State& state)
{
    const auto& content = largePageContent();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto data = Platform::JSONEncoder { Platform::OutputFormatting::prettyPrinted }.encode(content);
        bytes = data.size();
        benchmark::DoNotOptimize(data);
    }
    state.counters["nodes"] = static_cast<double>(content.page.nodes.size());
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(pageFileEncode)->Unit(benchmark::kMillisecond);

// The same file from the page writer, as the import now writes it.
void pageFileWrite(benchmark::State& state)
{
    const auto& content = largePageContent();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto data = TNZProject::encodedPageFile(content, Platform::OutputFormatting::prettyPrinted);
        bytes = data.size();
        benchmark::DoNotOptimize(data);
    }
    state.counters["nodes"] = static_cast<double>(content.page.nodes.size());
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(pageFileWrite)->Unit(benchmark::kMillisecond);

// The anchor: the same nodes built as an ordered_json tree by hand and dumped directly. Each context's JSON is
// made once beforehand and copied into the tree, so the anchor pays the copy but not the context's coding.
void pageFileDirectDump(benchmark::State& state)
{
    const auto& content = largePageContent();
    std::vector<std::pair<const TNElementNode*, Platform::JSON>> nodes;
    for (const auto& [key, node] : content.page.nodes) {
        Platform::JSON context;
        Platform::Encoder encoder(context);
        node.context->encode(encoder);
        nodes.emplace_back(&node, std::move(context));
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        Platform::JSON map = Platform::JSON::object();
        // Room for every node up front: growing would copy each finished item (the map's keys are const).
        map.get_ref<Platform::JSON::object_t&>().reserve(nodes.size());
        for (const auto& [node, context] : nodes) {
            Platform::JSON item = Platform::JSON::object();
            item["identifier"] = node->identifier;
            if (node->parentIdentifier)
                item["parentIdentifier"] = *node->parentIdentifier;
            if (node->elementId)
                item["elementId"] = *node->elementId;
            if (node->nodeRef)
                item["nodeRef"] = *node->nodeRef;
            item["context"] = context;
            Platform::JSON containers = Platform::JSON::object();
            for (const auto& [name, container] : node->containers) {
                Platform::JSON entry = { { "references", container.references } };
                if (container.layoutViewExpanded)
                    entry["layoutViewExpanded"] = *container.layoutViewExpanded;
                containers[name] = std::move(entry);
            }
            item["containers"] = std::move(containers);
            // Identifiers are unique: appended without the ordered map's linear key search.
            map.get_ref<Platform::JSON::object_t&>().emplace_back(node->identifier, std::move(item));
        }
        Platform::JSON root = { { "page", { { "identifier", content.page.identifier }, { "rootNodeIdentifier", content.page.rootNodeIdentifier }, { "nodes", std::move(map) } } } };
        std::string text = root.dump(2);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(pageFileDirectDump)->Unit(benchmark::kMillisecond);

}
