// Opening the "templates" folders of a synthetic source pack of 200 elements with 5 templates each (every
// file read, compiled and watched). Parallel: the folders opened from one thread per core, each folder
// compiling its files side by side; the first opening in the process (script engine cold: no transpiler
// host made, the script not yet read) is reported apart from later ones. Sequential: one folder after the
// other with one compile at a time. Beside them, in the same run, Node compiling the same 1000 files with
// the same transpiler bundle, each in a fresh vm context as the engine does, with one worker and with one
// worker per core (TNElement/bench/devtemplates_node_bench.js).

#include "TNElement/DevTemplatesFolder.h"

#include <TNZelvoExtensions/OperationQueueSettings.h>
#include <TNZelvoILTranspiler/TNZelvoJS.h>

#include <Platform/OperationQueue.h>
#include <Platform/ProcessInfo.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int elementCount = 200;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The synthetic pack, made once per process and removed at exit; templates taken from the transpiler's
// corpus of realistic elements, each file made distinct by its element number.
struct Tree {
    fs::path root;
    fs::path bundle;
    std::vector<fs::path> folders;

    Tree()
    {
        root = fs::temp_directory_path() / ("zelvo-devtemplates-bench-" + std::to_string(getpid()));
        const fs::path corpus = fs::path(ZELVO_SOURCE_DIR) / "TNZelvoILTranspiler/tests/corpus";
        const std::string pages[] = { readFile(corpus / "element-card/template.html"), readFile(corpus / "element-gallery/template.html"),
            readFile(corpus / "element-columns/template.html"), readFile(corpus / "element-navigation/template.html") };
        for (int i = 0; i < elementCount; ++i) {
            const auto templates = root / "components" / ("element" + std::to_string(i)) / "templates";
            const std::string mark = std::to_string(i);
            writeFile(templates / "index.html", "<!-- element " + mark + " -->\n" + pages[i % 4]);
            writeFile(templates / "style.css", ".e" + mark + " { padding: {{ padding }}px; color: {{ color }}; }\n");
            writeFile(templates / "page" / "script.js", "document.querySelectorAll('.e" + mark + "').forEach((e) => e.dataset.n = '{{ count }}');\n");
            writeFile(templates / "include" / "part.html", "<!-- part " + mark + " -->\n" + pages[(i + 1) % 4]);
            writeFile(templates / "headEnd" / "meta.html", "<meta name=\"e" + mark + "\" content=\"{{ title }}\">\n");
            folders.push_back(templates);
        }
        TNZelvoILTranspiler::TNZelvoJS host;
        if (host.jsSource()) {
            bundle = root / "zelvoLangTranspiler.js";
            writeFile(bundle, *host.jsSource());
        }
    }
    ~Tree()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

Tree& tree()
{
    static Tree tree;
    return tree;
}

using Folders = std::vector<std::shared_ptr<TNElement::Dev::TemplatesFolder>>;

Folders openParallel(const Tree& pack)
{
    Folders opened(pack.folders.size());
    std::atomic<std::size_t> next { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < Platform::activeProcessorCount(); ++t)
        threads.emplace_back([&] {
            for (std::size_t index = next++; index < pack.folders.size(); index = next++)
                opened[index] = TNElement::Dev::TemplatesFolder::make(Platform::URL::fileURL(pack.folders[index]));
        });
    for (auto& thread : threads)
        thread.join();
    return opened;
}

void countFiles(benchmark::State& state, const Folders& folders)
{
    std::size_t files = 0;
    for (const auto& folder : folders)
        files += folder->templates().size() + folder->includes().size();
    state.counters["files"] = static_cast<double>(files);
}

void BM_OpenTemplatesParallel(benchmark::State& state)
{
    const auto& pack = tree();
    Folders folders;
    for (auto _ : state) {
        folders = openParallel(pack);
        state.PauseTiming();
        countFiles(state, folders);
        folders.clear();
        state.ResumeTiming();
    }
    state.counters["threads"] = Platform::activeProcessorCount();
}

void BM_OpenTemplatesSequential(benchmark::State& state)
{
    const auto& pack = tree();
    auto& queue = TNZelvoExtensions::transpileQueue();
    const int limit = queue.maxConcurrentOperationCount();
    queue.setMaxConcurrentOperationCount(1);
    Folders folders;
    for (auto _ : state) {
        for (const auto& folder : pack.folders)
            folders.push_back(TNElement::Dev::TemplatesFolder::make(Platform::URL::fileURL(folder)));
        state.PauseTiming();
        countFiles(state, folders);
        folders.clear();
        state.ResumeTiming();
    }
    queue.setMaxConcurrentOperationCount(limit);
}

// Node's own time for the whole set, as the script measures it (process start and file listing excluded).
void BM_NodeTranspile(benchmark::State& state)
{
    const auto& pack = tree();
    if (pack.bundle.empty()) {
        state.SkipWithError("the transpiler bundle is not built");
        return;
    }
    const int workers = state.range(0) == 0 ? Platform::activeProcessorCount() : static_cast<int>(state.range(0));
    const std::string command = "node '" + (fs::path(ZELVO_SOURCE_DIR) / "TNElement/bench/devtemplates_node_bench.js").string() + "' '"
        + pack.bundle.string() + "' '" + (pack.root / "components").string() + "' " + std::to_string(workers);
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            state.SkipWithError("node could not be started");
            return;
        }
        char line[256] = {};
        const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
        pclose(pipe);
        double files = 0, milliseconds = 0;
        if (!read || std::sscanf(line, "{\"files\":%lf,\"milliseconds\":%lf}", &files, &milliseconds) != 2) {
            state.SkipWithError("node gave no figure");
            return;
        }
        state.SetIterationTime(milliseconds / 1000);
        state.counters["files"] = files;
    }
    state.counters["threads"] = workers;
}

}

// Registered in running order: the first opening meets a cold script engine.
BENCHMARK(BM_OpenTemplatesParallel)->Name("BM_OpenTemplatesParallel/cold")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenTemplatesParallel)->Name("BM_OpenTemplatesParallel/warm")->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenTemplatesSequential)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NodeTranspile)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
