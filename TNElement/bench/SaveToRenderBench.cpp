// Save to re-render: the card template of the sample pack saved by rename, as editors save, timed until the
// host's answer to the element's templates event is done: the dev render of the element and the Tailwind CSS
// of its HTML (v4 engine, default theme). 200 saves, each with a new text and a new arbitrary class; p50, p95
// and max are counters. Beside it in the same run, Node with the same transpiler bundle and the same Tailwind
// bundle over the same file, saved the same way (TNElement/bench/savetorender_node_bench.mjs).

#include "TNElement/DevElement.h"
#include "TNElement/DevPack.h"
#include "TNElement/EditorContent.h"
#include "TNElement/RenderOperation.h"
#include "TNElement/RenderResult.h"

#include <TNTailwind/TNTailwind.h>
#include <TNTailwind/TailwindConfig.h>
#include <TNTailwind/TailwindResources.h>
#include <TNTailwind/ThemeProcessor.h>
#include <TNTailwind/ZelvoTheme.h>
#include <TNZelvoILTranspiler/TNZelvoJS.h>
#include <TNZelvoIL/Context.h>

#include <Platform/JSONCoding.h>
#include <Platform/TaskHandle.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <numeric>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int saves = 200;

std::string cardTemplate(int save)
{
    return "<div class=\"rounded-lg shadow p-4 {{ theme }}\">\n"
           "    {{#if title}}<h2 class=\"text-xl font-bold\">{{ title }}</h2>{{/if}}\n"
           "    <p class=\"text-sm mt-[" + std::to_string(save) + "px]\">save " + std::to_string(save) + "</p>\n"
           "    {{> include badge label=title }}\n"
           "</div>\n";
}

// Writes a sibling and renames it over the file.
void saveByRename(const fs::path& file, const std::string& text)
{
    const fs::path temporary = file.parent_path() / ("." + file.filename().string() + ".swp");
    std::ofstream(temporary, std::ios::binary) << text;
    fs::rename(temporary, file);
}

struct Figures {
    double p50 = 0, p95 = 0, max = 0;
};

Figures figures(std::vector<double> milliseconds)
{
    std::sort(milliseconds.begin(), milliseconds.end());
    auto at = [&](double fraction) { return milliseconds[static_cast<size_t>(fraction * (milliseconds.size() - 1) + 0.5)]; };
    return { at(0.5), at(0.95), milliseconds.back() };
}

void report(benchmark::State& state, const Figures& figures)
{
    state.counters["p50_ms"] = figures.p50;
    state.counters["p95_ms"] = figures.p95;
    state.counters["max_ms"] = figures.max;
    state.counters["saves"] = saves;
}

// A copy of the sample pack, removed at exit.
struct PackCopy {
    fs::path root = fs::temp_directory_path() / ("zelvo-savetorender-bench-" + std::to_string(getpid()));
    PackCopy() { fs::copy(fs::path(ZELVO_SOURCE_DIR) / "examples/sample-pack", root, fs::copy_options::recursive); }
    ~PackCopy()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path cardTemplateFile() const { return root / "components/card/templates/index.html"; }
};

std::shared_ptr<TNTailwind::ZelvoTheme> defaultTheme()
{
    auto theme = TNTailwind::ZelvoTheme::make();
    theme->baseTailwindVersion = TNTailwind::TailwindVersion::v4;
    return theme;
}

void BM_SaveToRender(benchmark::State& state)
{
    PackCopy copy;
    auto pack = TNElement::Dev::Pack::open(Platform::URL::fileURL(copy.root));
    auto element = std::dynamic_pointer_cast<const TNElement::Dev::Element>(pack->components().at("card"));
    if (!element) {
        state.SkipWithError("the sample card is not a source element");
        return;
    }
    auto theme = defaultTheme();
    auto processor = theme->processor();

    // The host's subscription: the event only wakes the host, which renders on its own thread.
    std::mutex mutex;
    std::condition_variable changed;
    int events = 0;
    auto subscription = element->templatesChanged().sink([&] {
        std::lock_guard lock(mutex);
        ++events;
        changed.notify_all();
    });
    auto render = [&] {
        auto context = element->defaultValues()->mergedWith({});
        auto result = element->makeRenderOperation(context)->render();
        return result.editorContent ? result.editorContent->html : std::string();
    };
    // Warm: the script engines and Tailwind's compiler are made before timing, as in a running editor.
    Platform::syncWait(processor->process(theme, render()));

    std::vector<double> milliseconds;
    for (auto _ : state) {
        for (int save = 1; save <= saves; ++save) {
            const std::string marker = "save " + std::to_string(save) + "<";
            int seen;
            {
                std::lock_guard lock(mutex);
                seen = events;
            }
            const auto start = Clock::now();
            saveByRename(copy.cardTemplateFile(), cardTemplate(save));
            std::string html;
            // A save can come as more than one event; the answer counts once the render shows this save.
            while (html.find(marker) == std::string::npos) {
                std::unique_lock lock(mutex);
                if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return events > seen; })) {
                    state.SkipWithError("no templates event within 30 s");
                    return;
                }
                seen = events;
                lock.unlock();
                html = render();
            }
            auto css = Platform::syncWait(processor->process(theme, html));
            const auto end = Clock::now();
            if (!css || !css->output || css->output->find("margin-top: " + std::to_string(save) + "px") == std::string::npos) {
                state.SkipWithError("the CSS misses the saved class");
                return;
            }
            milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        state.SetIterationTime(std::accumulate(milliseconds.begin(), milliseconds.end(), 0.0) / 1000 / saves);
    }
    report(state, figures(milliseconds));
}

// Node's own per-save times for the same file: the script saves by rename, reads the file back, compiles it
// with the transpiler bundle and runs the Tailwind bundle on it with the same request the engine sends.
void BM_NodeSaveToRender(benchmark::State& state)
{
    PackCopy copy;
    TNZelvoILTranspiler::TNZelvoJS host;
    if (!host.jsSource()) {
        state.SkipWithError("the transpiler bundle is not built");
        return;
    }
    const fs::path bundle = copy.root / ".transpiler.js";
    std::ofstream(bundle, std::ios::binary) << *host.jsSource();

    auto theme = defaultTheme();
    const std::string config = Platform::JSONEncoder { Platform::OutputFormatting::escapedSlashes }.encodeToString(TNTailwind::Tailwind::Config::from(*theme));
    const TNTailwind::PreparedConfig prepared = TNTailwind::prepare(config, TNTailwind::TailwindVersion::v4);
    const fs::path request = copy.root / ".request.json";
    std::ofstream(request, std::ios::binary) << Platform::serializeJSON(Platform::JSON { { "config", prepared.config },
        { "configHash", prepared.configHash }, { "tailwindCSS", prepared.tailwindCSS }, { "screens", Platform::JSON::object() } });

    const std::string command = "node '" + (fs::path(ZELVO_SOURCE_DIR) / "TNElement/bench/savetorender_node_bench.mjs").string() + "' '"
        + bundle.string() + "' '" + (TNTailwind::resourceFolder() / "tailwind-processor-v4.js").string() + "' '" + request.string() + "' '"
        + copy.cardTemplateFile().string() + "' " + std::to_string(saves);
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            state.SkipWithError("node could not be started");
            return;
        }
        char line[4096] = {};
        const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
        pclose(pipe);
        std::vector<double> milliseconds;
        try {
            milliseconds = Platform::parseJSON(read ? line : "").get<std::vector<double>>();
        } catch (...) {
        }
        if (milliseconds.size() != static_cast<size_t>(saves)) {
            state.SkipWithError("node gave no figures");
            return;
        }
        state.SetIterationTime(std::accumulate(milliseconds.begin(), milliseconds.end(), 0.0) / 1000 / saves);
        report(state, figures(milliseconds));
    }
}

}

BENCHMARK(BM_SaveToRender)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeSaveToRender)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
