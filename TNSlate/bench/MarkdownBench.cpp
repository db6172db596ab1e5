// Markdown reading and detection on single long lines built to defeat span searches: unclosed link brackets,
// link targets without a closing parenthesis, unclosed bold and code. The time per byte must stay flat as the
// line grows (a search that rescans the rest of the line for every opener is quadratic).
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

}

BENCHMARK(convertHostileLine)->ArgsProduct({ { 1 << 12, 1 << 15, 1 << 18 }, { 0, 1, 2, 3, 4 } })->Unit(benchmark::kMillisecond);
BENCHMARK(detectHostileLine)->ArgsProduct({ { 1 << 12, 1 << 15, 1 << 18 }, { 0, 1, 2, 3 } })->Unit(benchmark::kMicrosecond);
