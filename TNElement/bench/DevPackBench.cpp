// Opening a synthetic source pack of 200 elements (info, schema, hook script, assets, a collection) with a
// shared folder (hooks, assets, packaging rules) and 10 themes, without templates: every file read and
// watched. The first opening in the process is reported apart. Beside it, in the same run, a plain
// recursive walk that reads the same files, the floor of any opening.

#include "TNElement/DevPack.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The pack's folder, removed when the program ends.
struct BenchFolder {
    fs::path root;
    fs::path pack;
    ~BenchFolder()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

const fs::path& packFolder()
{
    static const BenchFolder folder = [] {
        auto root = fs::temp_directory_path() / ("zelvo-devpack-bench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        auto pack = root / "Bench.pack";
        write(pack / "info.json", R"({"identifier": "com.example.bench", "name": "Bench", "features": ["tailwind"]})");
        write(pack / "components/shared/hooks/10-a.js", "function shared(){ return 1; }");
        write(pack / "components/shared/hooks/20-b.js", "function other(){ return 2; }");
        write(pack / "components/shared/assets/lib.js", "console.log(1);");
        write(pack / "components/shared/assets.json", R"([{"kind": "js", "files": [{"id": "lib", "path": "lib.js"}]}])");
        for (int i = 0; i < 200; ++i) {
            auto element = pack / "components" / ("element" + std::to_string(i));
            write(element / "info.json", R"({"identifier": "com.example.e)" + std::to_string(i) + R"(", "title": "E", "group": "G"})");
            write(element / "properties.json", R"({"groups": [{"title": "Main", "icon": "", "properties": [{"title": "Size", "id": "size", "slider": {"default": 1, "min": 0, "max": 10}}]}]})");
            write(element / "hooks.js", "function transformHook(tn) { tn.props.x = 1; }");
            write(element / "assets/page/a.js", "a()");
            write(element / "assets/site/b.css", "p{}");
            write(element / "collections/items/info.json", R"({"identifier": "items", "title": "Items"})");
        }
        for (int i = 0; i < 10; ++i) {
            auto theme = pack / "themes" / ("theme" + std::to_string(i));
            write(theme / "info.json", R"({"title": "Theme"})");
            write(theme / "theme.json", "{}");
        }
        fs::create_directories(pack / "projects");
        return BenchFolder{root, pack};
    }();
    return folder.pack;
}

void open(benchmark::State& state)
{
    const auto url = Platform::URL::fileURL(packFolder(), Platform::URL::DirectoryHint::isDirectory);
    for (auto _ : state) {
        auto pack = TNElement::Dev::Pack::open(url);
        benchmark::DoNotOptimize(pack->components().size());
        state.PauseTiming();
        pack.reset(); // closing (every watcher ended) is not part of the opening
        state.ResumeTiming();
    }
}

void BM_OpenDevPackCold(benchmark::State& state)
{
    open(state);
}
BENCHMARK(BM_OpenDevPackCold)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenDevPack(benchmark::State& state)
{
    open(state);
}
BENCHMARK(BM_OpenDevPack)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WalkAndReadSameFiles(benchmark::State& state)
{
    const auto& folder = packFolder();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            bytes += text.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_WalkAndReadSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}
