// Rendering throughput: 10 000 rich-text documents of 1-5 KB of HTML each, on one thread and in parallel.
#include "TNSlate/SlateHTML.h"

#include <Platform/ProcessInfo.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <random>

namespace {

using json = nlohmann::json;
using TNSlate::SlateHTML;

// Number of accepted documents, not of attempts; also reported as a counter.
constexpr int documentCount = 10000;

// Twenty entries; the pick(20) calls below depend on that count.
const char* const words[] = { "site", "page", "theme", "colour", "layout", "grid", "text", "image", "button", "section",
    "responsive", "typography", "spacing", "border", "shadow", "publish", "element", "container", "header", "footer" };

// Documents shaped like edited text: paragraphs and headings with formatted runs, links, colours and lists.
class DocumentFactory {
public:
    // Adds blocks until the running estimate reaches the target, so the last block may overshoot
    // it. A target of 0 gives an empty array. Of ten equally likely kinds, 0 to 5 give a
    // paragraph, 6 a heading, 7 a quotation, 8 and 9 a list.
    json make(std::size_t targetBytes)
    {
        json document = json::array();
        std::size_t estimate = 0;
        while (estimate < targetBytes) {
            int kind = pick(10);
            if (kind < 6)
                document.push_back(block("paragraph", estimate));
            else if (kind == 6)
                document.push_back(block("heading-two", estimate));
            else if (kind == 7)
                document.push_back(block("block-quote", estimate));
            else
                document.push_back(list(estimate));
        }
        return document;
    }

private:
    // The distribution includes both ends, hence n - 1: pick(10) gives 0 to 9. n must be at least
    // 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::string sentence()
    {
        std::string text;
        int count = 3 + pick(12);
        for (int i = 0; i < count; ++i) {
            if (i)
                text += ' ';
            text += words[pick(20)];
        }
        // One sentence in eight contains an ampersand, a character with special meaning in HTML.
        if (pick(8) == 0)
            text += " & more";
        return text;
    }

    json leaf(std::size_t& estimate)
    {
        json node = { { "text", sentence() } };
        estimate += node["text"].get_ref<const std::string&>().size();
        // At most one mark per leaf: five of the eight outcomes add one, the other three leave
        // plain text. Each mark also raises the estimate, since markup makes the HTML longer than
        // the text.
        switch (pick(8)) {
        case 0: node["bold"] = true; estimate += 17; break;
        case 1: node["italic"] = true; estimate += 9; break;
        case 2: node["link"] = { { "url", "https://example.com/" + std::string(words[pick(20)]) }, { "openInNewWindow", pick(2) == 0 }, { "attributes", json::object() } }; estimate += 60; break;
        // Gives s0 to s3 with shades 100 to 900; the strip ids are the keys that Corpus puts in
        // the theme.
        case 3: node["color"] = { { "stripId", "s" + std::to_string(pick(4)) }, { "shade", std::to_string(100 * (1 + pick(9))) } }; estimate += 35; break;
        // Page ids p0 to p4, again matching the theme's page paths.
        case 4: node["link"] = { { "pageId", "p" + std::to_string(pick(5)) }, { "openInNewWindow", false }, { "attributes", json::object() } }; estimate += 30; break;
        default: break;
        }
        return node;
    }

    json block(const char* type, std::size_t& estimate)
    {
        json children = json::array();
        int count = 1 + pick(4);
        for (int i = 0; i < count; ++i)
            children.push_back(leaf(estimate));
        estimate += 10;
        json node = { { "type", type }, { "children", std::move(children) } };
        if (pick(6) == 0)
            node["align"] = "center";
        return node;
    }

    // Two to five items, each built as an ordinary block, so items carry the same marks and may be
    // centred.
    json list(std::size_t& estimate)
    {
        json items = json::array();
        int count = 2 + pick(4);
        for (int i = 0; i < count; ++i)
            items.push_back(block("list-item", estimate));
        estimate += 10;
        return { { "type", pick(2) ? "bulleted-list" : "numbered-list" }, { "children", std::move(items) } };
    }

    // The fixed seed repeats the same sequence on every run, keeping timings comparable. Adding,
    // removing or reordering a pick call changes the documents made after it.
    std::mt19937 random_ { 20261216 };
};

struct Corpus {
    std::vector<json> documents;
    SlateHTML::Theme theme;
    std::size_t htmlBytes = 0;
    // Starts at the largest value so that the first accepted size replaces it.
    std::size_t smallest = SIZE_MAX;
    std::size_t largest = 0;

    Corpus()
    {
        for (int i = 0; i < 4; ++i)
            theme.color["s" + std::to_string(i)] = "brand" + std::to_string(i);
        for (int i = 0; i < 5; ++i)
            theme.pagePaths["p" + std::to_string(i)] = "/page-" + std::to_string(i) + ".html";
        DocumentFactory factory;
        std::mt19937 sizes(7);
        // Documents arrive as JSON text and are parsed, as the template layer hands them over; sizes are those
        // of the HTML they give, kept within 1-5 KB.
        std::string text;
        while (documents.size() < documentCount) {
            // The target is only an estimate, so the real size is measured by rendering once. A
            // document of 6000 bytes is dropped and the next one is drawn from the advanced
            // generators; 1024 and 5120 themselves are accepted.
            json document = factory.make(std::uniform_int_distribution<std::size_t>(900, 4200)(sizes));
            std::size_t size = SlateHTML::process(document, theme).html.size();
            if (size < 1024 || size > 5120)
                continue;
            text = document.dump();
            documents.push_back(json::parse(text));
            htmlBytes += size;
            smallest = std::min(smallest, size);
            largest = std::max(largest, size);
        }
    }

    // Built on the first call and then shared by the benchmarks. They call it before their timed
    // loop, so building is not measured.
    static const Corpus& shared()
    {
        static const Corpus corpus;
        return corpus;
    }
};

// One iteration renders the whole corpus, so the byte total is iterations times the corpus's HTML
// size; throughput is thus in bytes of output, not of JSON.
void report(benchmark::State& state, const Corpus& corpus)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.htmlBytes));
    state.counters["documents"] = documentCount;
    state.counters["smallestKB"] = corpus.smallest / 1024.0;
    state.counters["largestKB"] = corpus.largest / 1024.0;
    state.counters["cores"] = Platform::activeProcessorCount();
}

void SlateHTMLProcessOneThread(benchmark::State& state)
{
    const auto& corpus = Corpus::shared();
    for (auto _ : state) {
        // One call per document, as a baseline for the two batch calls below, which receive the
        // whole vector at once.
        for (const json& document : corpus.documents)
            benchmark::DoNotOptimize(SlateHTML::process(document, corpus.theme));
    }
    report(state, corpus);
}
BENCHMARK(SlateHTMLProcessOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void SlateHTMLProcessAllOneThread(benchmark::State& state)
{
    const auto& corpus = Corpus::shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(SlateHTML::processAll(corpus.documents, corpus.theme));
    report(state, corpus);
}
BENCHMARK(SlateHTMLProcessAllOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void SlateHTMLProcessAllConcurrent(benchmark::State& state)
{
    const auto& corpus = Corpus::shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(SlateHTML::processAllConcurrent(corpus.documents, corpus.theme));
    report(state, corpus);
}
// Wall time sets the rate, while CPU time is taken for the whole process; the calling thread's CPU
// time alone would leave out work done on other threads.
BENCHMARK(SlateHTMLProcessAllConcurrent)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}
