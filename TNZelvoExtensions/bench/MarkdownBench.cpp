// Markdown to HTML against cmark-gfm parsing the same text and rendering it with its own HTML renderer,
// and the link rewriter against cmark-gfm's parse of the same texts, on one, two and all cores.
#include "TNZelvoExtensions/MarkdownLinkRewriter.h"
#include "TNZelvoExtensions/MarkdownParser.h"

#include "markdown/MarkdownDocument.h"

#include <Platform/ThreadPool.h>

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>

#include <algorithm>
#include <thread>

using namespace TNZelvoExtensions;

namespace {

// About `size` bytes of README-like Markdown: headings, prose with links and emphasis, lists, code, tables.
std::string readmeLike(std::size_t size)
{
    std::string text;
    // Whole sections are appended until the size is reached, so the text overshoots by less than
    // one section, and size 0 gives an empty string. The section number goes into links, code and
    // table cells, so sections differ from one another.
    for (int section = 0; text.size() < size; ++section) {
        std::string n = std::to_string(section);
        text += "## Section " + n + "\n\nThe *engine* renders [pages](/blog/page-" + n + ") and **images** like ![shot](/blog/img/" + n
            + ".png \"Shot\"). It's \"quoted\" -- and `inline code` too... See <https://example.com/docs/" + n + ">.\n\n"
            + "- first item with a [link](/docs/a/" + n + ")\n- second item\n  - nested item\n- [x] done task\n\n"
            + "```js\nconst x = a < b && c; // " + n + "\n```\n\n"
            + "| Name | Value |\n|:-----|------:|\n| a | " + n + " |\n| b | <span>x</span> |\n\n"
            + "<div class=\"note\" data-src=\"/blog/x\">Raw HTML block</div>\n\n> A quote with ~~struck~~ text.\n\n";
    }
    return text;
}

// Row 7 reads "| 7 | row *7* | [x](/blog/7) |": each row has emphasis and a link, so inline
// parsing is exercised along with the table structure.
std::string bigTable(int rows)
{
    std::string text = "| id | name | link |\n|---|:---|---:|\n";
    for (int i = 0; i < rows; ++i)
        text += "| " + std::to_string(i) + " | row *" + std::to_string(i) + "* | [x](/blog/" + std::to_string(i) + ") |\n";
    return text;
}

std::string cmarkHTML(const std::string& text)
{
    auto document = Markdown::parse(text);
    // The renderer returns a C string that the caller owns, hence the copy and the free() below.
    // Parsing, rendering, the copy and releasing the tree all fall within the measured time.
    char* html = cmark_render_html(document.get(), CMARK_OPT_SMART, nullptr);
    std::string result(html);
    free(html);
    return result;
}

void BM_ExportHTML_Readme1MB(benchmark::State& state)
{
    // Built before the loop, so that generating the text is not timed.
    std::string text = readmeLike(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownParser::exportHTML(text));
    // Uses the real length rather than 1 << 20, because readmeLike() overshoots the requested
    // size.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ExportHTML_Readme1MB)->Unit(benchmark::kMillisecond);

// Same input as BM_ExportHTML_Readme1MB, so the two throughputs compare directly.
void BM_CmarkGfmHTML_Readme1MB(benchmark::State& state)
{
    std::string text = readmeLike(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(cmarkHTML(text));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_CmarkGfmHTML_Readme1MB)->Unit(benchmark::kMillisecond);

void BM_ExportHTML_Table10000(benchmark::State& state)
{
    std::string text = bigTable(10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownParser::exportHTML(text));
}
BENCHMARK(BM_ExportHTML_Table10000)->Unit(benchmark::kMillisecond);

void BM_CmarkGfmHTML_Table10000(benchmark::State& state)
{
    std::string text = bigTable(10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(cmarkHTML(text));
}
BENCHMARK(BM_CmarkGfmHTML_Table10000)->Unit(benchmark::kMillisecond);

const std::vector<MarkdownLinkRewriter::PathMapping>& mappings()
{
    static const std::vector<MarkdownLinkRewriter::PathMapping> value { { "/blog", "/news" }, { "/docs/a", "/handbook" } };
    return value;
}

void BM_Rewrite1MB(benchmark::State& state)
{
    std::string text = readmeLike(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownLinkRewriter::rewrite(text, mappings(), std::nullopt));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_Rewrite1MB)->Unit(benchmark::kMillisecond);

// Parses without rendering, as the yardstick for BM_Rewrite1MB on the same text.
void BM_CmarkGfmParse1MB(benchmark::State& state)
{
    std::string text = readmeLike(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(Markdown::parse(text));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_CmarkGfmParse1MB)->Unit(benchmark::kMillisecond);

const std::vector<std::string>& texts()
{
    // Built once and shared by the benchmarks below: 10,000 texts of a little over 5 KB, more than
    // 50 MB in all, which stay in memory until exit.
    static const std::vector<std::string> value = [] {
        std::vector<std::string> result;
        std::string base = readmeLike(5 << 10);
        for (int i = 0; i < 10000; ++i)
            result.push_back(base + "[own](/blog/" + std::to_string(i) + ")\n");
        return result;
    }();
    return value;
}

// Argument: worker threads (0: one per processor).
void BM_RewriteAll10000x5KB(benchmark::State& state)
{
    // hardware_concurrency() may return 0 when the count is unknown, so max() keeps the pool at
    // one thread or more.
    int threads = state.range(0) ? int(state.range(0)) : int(std::max(1u, std::thread::hardware_concurrency()));
    // Created outside the loop, so that starting the threads is not timed.
    Platform::ThreadPool pool(threads);
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownLinkRewriter::rewriteAll(texts(), mappings(), std::nullopt, pool));
    // Reports the resolved number, since the run for all processors is registered with argument 0.
    state.counters["threads"] = threads;
}
// Real time, because the calling thread's CPU time would miss the work done on the pool's threads.
BENCHMARK(BM_RewriteAll10000x5KB)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Parses all the texts in turn on the calling thread, so the one-thread run of
// BM_RewriteAll10000x5KB is its closest counterpart.
void BM_CmarkGfmParse10000x5KB(benchmark::State& state)
{
    for (auto _ : state)
        for (const auto& text : texts())
            benchmark::DoNotOptimize(Markdown::parse(text));
}
BENCHMARK(BM_CmarkGfmParse10000x5KB)->Unit(benchmark::kMillisecond);

}
