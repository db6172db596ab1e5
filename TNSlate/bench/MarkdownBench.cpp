// Markdown reading and detection on single long lines built to defeat span searches: unclosed link brackets,
// link targets without a closing parenthesis, unclosed bold and code. The time per byte must stay flat as the
// line grows (a search that rescans the rest of the line for every opener is quadratic).
#include "TNSlate/HTMLToMarkdown.h"
#include "TNSlate/MarkdownDetector.h"
#include "TNSlate/MarkdownToSlate.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

std::string repeated(const char* piece, std::int64_t length)
{
    std::string text;
    while (static_cast<std::int64_t>(text.size()) < length)
        text += piece;
    return text;
}

const char* const pieces[] = { "[", "[a](", "**a\\", "`a ", "*a_b " };

void convertHostileLine(benchmark::State& state)
{
    const std::string line = repeated(pieces[state.range(1)], state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TNSlate::MarkdownToSlate::convert(line));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.SetLabel(pieces[state.range(1)]);
}

void detectHostileLine(benchmark::State& state)
{
    const std::string line = repeated(pieces[state.range(1)], state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TNSlate::MarkdownDetector::looksLikeMarkdown(line));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.SetLabel(pieces[state.range(1)]);
}

// Quotations nested `depth` deep around a block of code: every output line carries one prefix per level, so
// the time per output byte must stay flat as the depth grows.
void convertNestedQuotations(benchmark::State& state)
{
    const auto depth = static_cast<std::size_t>(state.range(0));
    std::string html;
    for (std::size_t i = 0; i < depth; ++i)
        html += "<blockquote><p>level</p>";
    html += "<pre>" + repeated("code line\n", 2000) + "</pre>";
    for (std::size_t i = 0; i < depth; ++i)
        html += "</blockquote>";
    std::size_t outputBytes = 0;
    for (auto _ : state) {
        std::string markdown = TNSlate::HTMLToMarkdown::convert(html);
        outputBytes = markdown.size();
        benchmark::DoNotOptimize(markdown);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * outputBytes));
}

}

BENCHMARK(convertNestedQuotations)->RangeMultiplier(2)->Range(16, 512)->Unit(benchmark::kMillisecond);
BENCHMARK(convertHostileLine)->ArgsProduct({ { 1 << 12, 1 << 15, 1 << 18 }, { 0, 1, 2, 3, 4 } })->Unit(benchmark::kMillisecond);
BENCHMARK(detectHostileLine)->ArgsProduct({ { 1 << 12, 1 << 15, 1 << 18 }, { 0, 1, 2, 3 } })->Unit(benchmark::kMicrosecond);
