// Rendering an element template: a card with a title, rich text, a resized image, a condition, a loop of
// ten items and a calculation, against a filled context in publish mode. One thread, then all cores (one
// context per thread, as renders of different elements run). Last, the same card rendered by Handlebars in
// Node on the same data (card.hbs, handlebars-card.mjs), which must give the same HTML; its time per render
// and the ratio to ours are reported as counters.

#include "TNZelvoIL/Context.h"
#include "TNZelvoIL/PageContextData.h"
#include "TNZelvoIL/TNTemplate.h"
#include "TNZelvoIL/TNTemplateFeedback.h"

#include <Platform/AnyValue.h>
#include <Platform/JSONCoding.h>
#include <Platform/ProcessInfo.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using namespace TNZelvoIL;

const std::filesystem::path benchDirectory = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNZelvoIL/bench";

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

const TNTemplate& card()
{
    static const TNTemplate compiled = Platform::JSONDecoder().decode<TNTemplate>(readFile(benchDirectory / "card.tnil"));
    return compiled;
}

// The context an element renderer would hand over: the data as property values, page data in publish
// mode, node data, and the rich text already rendered by the caller.
std::shared_ptr<Context> makeContext()
{
    Platform::AnyValue data = Platform::AnyValue::fromJSON(Platform::parseJSON(readFile(benchDirectory / "card-data.json")));
    const auto& entries = *data.as<Platform::AnyValue::Dictionary>();
    auto context = Context::fromDict(entries);
    PageContextData page;
    page.project["mode"] = Platform::AnyValue("publish");
    context->setPageContextData(page);
    NodeContextData node;
    node.node.id = "node-1";
    node.component.id = "com.example.card";
    context->setNodeContextData(node);
    context->renderState.slateResults = std::map<std::string, TNSlate::TNSlateResult> {
        { "body", { *entries.at("bodyHtml").as<std::string>(), std::vector<std::string> {}, std::nullopt } },
    };
    return context;
}

// 200 cards that differ in every value and in their number of items, as the elements of one page.
std::vector<std::shared_ptr<Context>> makePage()
{
    std::vector<std::shared_ptr<Context>> page;
    for (int card = 0; card < 200; ++card) {
        auto context = makeContext();
        context->setValue<std::string>("id", "card-" + std::to_string(card));
        context->setValue<std::string>("title", "Card <" + std::to_string(card) + ">");
        context->setValue<std::string>("imageAlt", "Picture " + std::to_string(card));
        context->setValue<bool>("onSale", card % 3 == 0);
        context->setValue<float>("price", 1.25f * static_cast<float>(card % 17));
        context->setValue<std::int64_t>("quantity", card % 5);
        ContextValue::Array items;
        for (int item = 0; item < card % 12; ++item)
            items.push_back(ContextValue::dict({ { "label", ContextValue::string("Item " + std::to_string(card) + "." + std::to_string(item)) },
                { "price", ContextValue::float_(0.5f * static_cast<float>(item + card)) } }));
        context->updateValue(ContextValue::array(std::move(items)), "items");
        page.push_back(std::move(context));
    }
    return page;
}

std::atomic<double> singleThreadNanoseconds { 0 };
std::string engineHTML;

// Each thread renders its own element: one context must not be rendered by two threads at once.
void BM_RenderCard(benchmark::State& state)
{
    auto context = makeContext();
    const TNTemplate& compiled = card();
    for (auto _ : state) {
        TNTemplateFeedback feedback;
        std::string html = compiled.process(*context, nullptr, feedback);
        benchmark::DoNotOptimize(html.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// One thread; its wall time per render is kept for the comparison with Handlebars.
void BM_RenderCardSingle(benchmark::State& state)
{
    auto context = makeContext();
    const TNTemplate& compiled = card();
    std::string html;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        TNTemplateFeedback feedback;
        html = compiled.process(*context, nullptr, feedback);
        benchmark::DoNotOptimize(html.data());
    }
    auto elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    singleThreadNanoseconds = elapsed / static_cast<double>(state.iterations());
    engineHTML = html;
    state.SetItemsProcessed(state.iterations());
    state.counters["ns_per_render"] = singleThreadNanoseconds.load();
}

// A page publish: every card of the page rendered once, in sequence, on one thread.
void BM_RenderPageOf200Cards(benchmark::State& state)
{
    auto page = makePage();
    const TNTemplate& compiled = card();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (auto& context : page) {
            TNTemplateFeedback feedback;
            std::string html = compiled.process(*context, nullptr, feedback);
            bytes += html.size();
            benchmark::DoNotOptimize(html.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_HandlebarsCard(benchmark::State& state)
{
    // The ratio is to BM_RenderCardSingle's time, and the HTML is checked against what that row rendered.
    if (engineHTML.empty()) {
        state.SkipWithError("run with BM_RenderCardSingle: this row compares with its time and HTML");
        return;
    }
    std::string command = "node " + (benchDirectory / "handlebars-card.mjs").string() + " " + (benchDirectory / "card.hbs").string() + " "
        + (benchDirectory / "card-data.json").string() + " 200000";
    std::string output;
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            state.SkipWithError("cannot start node");
            return;
        }
        char buffer[4096];
        while (auto count = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, count);
        if (pclose(pipe) != 0 || output.empty()) {
            state.SkipWithError("node or node_modules missing: run scripts/setup");
            return;
        }
    }
    auto result = Platform::parseJSON(output);
    if (result["html"].get<std::string>() != engineHTML) {
        state.SkipWithError("Handlebars and the engine rendered different HTML");
        return;
    }
    double handlebars = result["nsPerRender"].get<double>();
    state.counters["handlebars_ns_per_render"] = handlebars;
    state.counters["engine_ns_per_render"] = singleThreadNanoseconds.load();
    state.counters["handlebars_over_engine"] = handlebars / singleThreadNanoseconds.load();
}

}

BENCHMARK(BM_RenderCardSingle)->MinTime(1.0);
BENCHMARK(BM_RenderCard)->Threads(1)->Threads(static_cast<int>(Platform::activeProcessorCount()))->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_RenderPageOf200Cards)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_HandlebarsCard)->Iterations(1)->Unit(benchmark::kMillisecond);
