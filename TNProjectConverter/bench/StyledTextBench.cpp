// Unarchiving a large styled-text page and turning it into rich text, beside the parse of the same bytes alone
// (the anchor).

#include "TNProjectConverter/stacks/AttributedStringConverter.h"
#include "TNProjectConverter/stacks/StyledText.h"

#include "Platform/PropertyList.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

// 10 000 runs, a third of them link records, 50 pictures, made by the legacy fixture generator.
const Platform::Data& styledPage()
{
    // The initialiser runs once, on the first call from whichever benchmark gets there first;
    // later calls return the same bytes, so the generator is not started again. If it throws, the
    // static stays uninitialised and the next call tries again.
    static const Platform::Data bytes = [] {
        char pattern[] = "/tmp/styled-bench-XXXXXX";
        // mkdtemp overwrites the X's in place, so the pattern must be a writable array, and from
        // here on it holds the real folder's path.
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a scratch folder");
        std::string command = std::string("/usr/bin/python3 ") + ZELVO_SOURCE_DIR + "/TNProjectConverter/tests/fixtures/legacy_fixtures.py " + pattern + " bench_styled_page";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("the legacy fixture generator failed");
        std::ifstream file(std::string(pattern) + "/bench_styled_page.archive", std::ios::binary);
        Platform::Data data(std::istreambuf_iterator<char>(file), {});
        // The bytes are already in memory, so the folder can go. The error_code overload keeps a
        // failed removal from throwing away a good read.
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
        return data;
    }();
    return bytes;
}

void styledPageParseOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::PropertyList::read(styledPage()));
    // Counts the archive's input bytes, as the other two benchmarks do, so the three rates compare
    // directly.
    state.SetBytesProcessed(state.iterations() * styledPage().size());
}
BENCHMARK(styledPageParseOnly)->Unit(benchmark::kMillisecond);

void styledPageUnarchive(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TNProjectConverter::ZelvoTNStyledPlugin::unarchive(styledPage()));
    state.SetBytesProcessed(state.iterations() * styledPage().size());
}
BENCHMARK(styledPageUnarchive)->Unit(benchmark::kMillisecond);

void styledPageToRichText(benchmark::State& state)
{
    // Unarchiving is timed here too: the rich text's own cost is this row less
    // styledPageUnarchive.
    for (auto _ : state) {
        auto page = TNProjectConverter::ZelvoTNStyledPlugin::unarchive(styledPage());
        benchmark::DoNotOptimize(TNProjectConverter::TNAttributedStringConverter::richTextDocument(page->attributedText));
    }
    state.SetBytesProcessed(state.iterations() * styledPage().size());
}
BENCHMARK(styledPageToRichText)->Unit(benchmark::kMillisecond);

}
