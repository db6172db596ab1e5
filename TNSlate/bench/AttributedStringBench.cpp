// Styled text of many lines and runs to rich text: a pasted document of 20 000 lines, three runs each (plain,
// bold, linked). Time must grow with the number of runs, not with its square.
#include "TNSlate/AttributedStringToSlate.h"

#include <Platform/AttributedText.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

using Platform::AttributedText;

AttributedText pastedDocument(std::int64_t lines)
{
    AttributedText::Attributes bold { AttributedText::Font { "Sans", 12, AttributedText::boldTrait }, std::nullopt, std::nullopt };
    AttributedText::Attributes linked { std::nullopt, 1, AttributedText::Link(std::string("https://example.org/page")) };
    AttributedText text;
    for (std::int64_t i = 0; i < lines; ++i) {
        text.append("Some words of the line ", {});
        text.append("in bold", bold);
        text.append(" and a link\n", linked);
    }
    return text;
}

void convertPastedDocument(benchmark::State& state)
{
    const AttributedText text = pastedDocument(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TNSlate::AttributedStringToSlate::convert(text));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

}

BENCHMARK(convertPastedDocument)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
