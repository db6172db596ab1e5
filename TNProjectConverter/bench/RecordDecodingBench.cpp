// Decoding legacy records beside the parse of the same bytes alone (the anchor): the decoder's own cost is
// the difference. Inputs come from the legacy fixture generator, run once into a scratch folder.

#include "TNProjectConverter/records/DocumentRecords.h"
#include "TNProjectConverter/records/FileReferences.h"
#include "TNProjectConverter/records/PageAttributes.h"

#include "Platform/PropertyListCoding.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

const std::string& folder()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/legacy-bench-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a scratch folder");
        std::string command = std::string("/usr/bin/python3 ") + ZELVO_SOURCE_DIR + "/TNProjectConverter/tests/fixtures/legacy_fixtures.py "
            + pattern + " bench_page_attributes bench_file_references bench_site_root";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("the legacy fixture generator failed");
        static std::string made = pattern;
        std::atexit([] { std::error_code ignored; std::filesystem::remove_all(made, ignored); });
        return made;
    }();
    return path;
}

Platform::Data input(const std::string& name)
{
    std::ifstream file(folder() + "/" + name, std::ios::binary);
    return Platform::Data(std::istreambuf_iterator<char>(file), {});
}

const char* const files[] {
    "bench_page_attributes.xml.plist",
    "bench_page_attributes.binary.plist",
    "bench_file_references.xml.plist",
    "bench_file_references.binary.plist",
    // A large site's root envelope: 1 MB each of global CSS and JavaScript, 2 000 file references, 20
    // destinations, a privacy message and an icon package.
    "bench_site_root.xml.plist",
    "bench_site_root.binary.plist",
};

void Parse(benchmark::State& state)
{
    auto bytes = input(files[state.range(0)]);
    state.SetLabel(files[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::PropertyList::read(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void Decode(benchmark::State& state)
{
    auto bytes = input(files[state.range(0)]);
    state.SetLabel(files[state.range(0)]);
    Platform::PropertyListDecoder decoder;
    for (auto _ : state) {
        if (state.range(0) < 2)
            benchmark::DoNotOptimize(decoder.decode<TNProjectConverter::Sandwich::PageAttributesDict>(bytes));
        else if (state.range(0) < 4)
            benchmark::DoNotOptimize(decoder.decode<TNProjectConverter::TNFileReferences>(bytes));
        else
            benchmark::DoNotOptimize(decoder.decode<TNProjectConverter::Sandwich>(bytes));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

}

BENCHMARK(Parse)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(Decode)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
