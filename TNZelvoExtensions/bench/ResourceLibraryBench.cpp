// Decoding and encoding a 10 000-resource library five folders deep, and appending a folder holding 10 000
// descendants to a library, with Node's JSON.parse and JSON.stringify of the same text timed in the same
// run as the yardstick (reported as the counter node_ms, per parse plus stringify).
#include "TNZelvoExtensions/TNResource.h"
#include "TNZelvoExtensions/TNResources.h"

#include <Platform/JSONCoding.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace TNZelvoExtensions;

namespace {

// Five levels of folders, four folders per level below the root's first, files spread over all of them.
std::shared_ptr<TNResource> filledFolder(int resources)
{
    auto top = TNResource::folder("Top");
    std::vector<std::shared_ptr<TNResource>> folders { top };
    auto parent = top;
    for (int depth = 1; depth < 5; ++depth) {
        for (int i = 0; i < 4; ++i) {
            auto folder = TNResource::folder("Level " + std::to_string(depth) + "." + std::to_string(i));
            parent->append(folder);
            folders.push_back(folder);
        }
        parent = folders.back();
    }
    for (int i = static_cast<int>(folders.size()); i < resources; ++i) {
        auto file = TNResource::make();
        file->kind = SiteResourceKind::internalResource;
        file->setName("Photo " + std::to_string(i) + ".jpg");
        file->typeIdentifier = "public.jpeg";
        file->timeStamp = Platform::Date { 700000000.0 + i };
        file->checksumData = Platform::Data(16, static_cast<std::uint8_t>(i));
        folders[static_cast<std::size_t>(i) % folders.size()]->append(file);
    }
    return top;
}

// What a save writes.
std::string encodedLibrary(const TNResources& library)
{
    return library.encodedText();
}

// Milliseconds per JSON.parse plus JSON.stringify in Node, or -1 without node.
double nodeMilliseconds(const std::string& text)
{
    auto folder = std::filesystem::temp_directory_path() / "zelvo-library-bench";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "library.json") << text;
    std::ofstream(folder / "measure.js") << R"(
const text = require('fs').readFileSync(process.argv[2], 'utf8');
for (let i = 0; i < 5; ++i) JSON.stringify(JSON.parse(text));
const rounds = 30, start = process.hrtime.bigint();
for (let i = 0; i < rounds; ++i) JSON.stringify(JSON.parse(text));
console.log(Number(process.hrtime.bigint() - start) / 1e6 / rounds);
)";
    std::string command = "node " + (folder / "measure.js").string() + " " + (folder / "library.json").string() + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[64] = {};
    std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    ::pclose(pipe);
    std::filesystem::remove_all(folder);
    return n ? std::atof(buffer) : -1;
}

void BM_LibraryDecodeAndEncode(benchmark::State& state)
{
    TNResources source;
    source.rootResource()->append(filledFolder(9999));
    const std::string text = encodedLibrary(source);
    state.counters["resources"] = double(source.resourceIndex().size());
    state.counters["bytes"] = double(text.size());
    state.counters["node_ms"] = nodeMilliseconds(text);
    for (auto _ : state) {
        auto library = Platform::JSONDecoder {}.decode<std::shared_ptr<TNResources>>(text);
        auto again = encodedLibrary(*library);
        benchmark::DoNotOptimize(again.data());
    }
}
BENCHMARK(BM_LibraryDecodeAndEncode)->Unit(benchmark::kMillisecond)->MinTime(2);

// The parts of the above: the JSON text parsed alone, the library decoded from parsed JSON, and encoded.
void BM_LibraryParts(benchmark::State& state)
{
    TNResources source;
    source.rootResource()->append(filledFolder(9999));
    const std::string text = encodedLibrary(source);
    const auto json = Platform::parseJSON(text);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(Platform::parseJSON(text));
            break;
        case 1:
            benchmark::DoNotOptimize(Platform::JSONDecoder {}.decode<std::shared_ptr<TNResources>>(json));
            break;
        default:
            benchmark::DoNotOptimize(encodedLibrary(source));
        }
    }
}
BENCHMARK(BM_LibraryParts)->ArgName("parse_decode_encode")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_AppendFolderWith10000Descendants(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TNResources library;
        auto folder = filledFolder(10001);
        state.ResumeTiming();
        library.rootResource()->append(folder);
        if (library.resourceIndex().size() != 10002)
            state.SkipWithError("the index missed resources");
        state.PauseTiming();
        library.rootResource()->remove(folder); // torn down outside the timing
        folder.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppendFolderWith10000Descendants)->Unit(benchmark::kMillisecond);

}
