// The host's start and publish paths on built packs:
// - 50 packs the size of the sample pack loaded by the pack loader in one call (in parallel on the
//   pack-loader queue), beside the same 50 loads one call after another; both free the packs outside the
//   timing, as the host keeps the packs it loads;
// - the publish operations of a page of 50 packaged elements, beside processing the same page-level
//   templates once each with TNTemplate::process in the same context.

#include "TNElement/Element.h"
#include "TNElement/Pack.h"
#include "TNElement/PackLoader.h"
#include "TNElement/PublishOperation.h"
#include "TNElement/TNDevConverter.h"
#include "TNElement/TNDevError.h"
#include "TNElement/TNDevPack.h"
#include "TNElement/TNElementTemplateProtocol.h"

#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/PageContextData.h>
#include <TNZelvoIL/TNTemplate.h>
#include <TNZelvoIL/TNTemplateFeedback.h>

#include <Platform/AnyValue.h>
#include <Platform/FileWrapper.h>
#include <Platform/URL.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// build() exports with this key and the pack locations hand it to the loader, so both must keep
// using the same one.
const TNZelvoExtensions::EncryptionKey key { "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "0a0b0c0d0e0f101112131415" };

Platform::URL folderURL(const fs::path& path)
{
    return Platform::URL::fileURL(path, Platform::URL::DirectoryHint::isDirectory);
}

// The process id keeps runs at the same time apart, and name keeps the folders within one run
// apart. What an earlier process with the same id left behind is removed first, so the folder
// starts empty.
fs::path scratchFolder(const std::string& name)
{
    auto folder = fs::temp_directory_path() / ("zelvo-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A file stream does not create folders, so the parents come first. The stream is a temporary that
// closes at the end of the statement, so the file is complete when build() reads it.
void write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

/// Exports the source pack at `source` and writes it to `output`.
std::shared_ptr<TNElement::Pack> build(const fs::path& source, const fs::path& output)
{
    auto result = TNElement::TNDev::Converter().exportPack(TNElement::TNDev::Pack::make(folderURL(source)), 7, key);
    // Without a pack there is nothing to write or measure, so stop with the converter's reason
    // instead of going on with a null pointer.
    if (!result.pack)
        throw std::runtime_error("export failed: " + TNElement::elementErrorDescription(result.error));
    result.pack->makeFileWrapper(TNElement::Sealing::sealed)->write(output);
    return result.pack;
}

struct SamplePacks {
    fs::path folder = scratchFolder("loader-bench");
    std::vector<TNElement::PackLoader::PackLocation> locations;

    SamplePacks()
    {
        fs::copy(fs::path(ZELVO_SOURCE_DIR) / "examples/sample-pack", folder / "sample-pack", fs::copy_options::recursive);
        // Only p0 is exported; the other 49 packs are copies of it. The loader thus reads 50 paths
        // with the same contents, and the setup pays for one export.
        build(folder / "sample-pack", folder / "p0.zelvopack");
        for (int index = 0; index < 50; ++index) {
            auto path = folder / ("p" + std::to_string(index) + ".zelvopack");
            // p0 is already in its place, and copying it onto itself would throw.
            if (index > 0)
                fs::copy(folder / "p0.zelvopack", path, fs::copy_options::recursive);
            locations.push_back({ folderURL(path), key });
        }
    }
    ~SamplePacks() { fs::remove_all(folder); }
};

// Built on the first call and shared by both loading benchmarks, which call this before their
// loop, so the export and the copying are not timed.
SamplePacks& samplePacks()
{
    static SamplePacks packs;
    return packs;
}

void BM_LoadSamplePacksInOneCall(benchmark::State& state)
{
    auto& packs = samplePacks();
    for (auto _ : state) {
        auto loaded = TNElement::PackLoader().loadPacksFrom(packs.locations);
        // A missing pack would mean less work and a better-looking time, so the run is reported as
        // an error instead.
        if (loaded.size() != packs.locations.size())
            state.SkipWithError("a pack did not load");
        benchmark::DoNotOptimize(loaded);
        // The host keeps the packs it loads: freeing them is not part of loading.
        state.PauseTiming();
        loaded.clear();
        state.ResumeTiming();
    }
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}
// The loading runs on the threads of a queue, so elapsed time is what counts, and the CPU time is
// taken for the whole process rather than for the calling thread alone.
BENCHMARK(BM_LoadSamplePacksInOneCall)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_LoadSamplePacksOneByOne(benchmark::State& state)
{
    auto& packs = samplePacks();
    for (auto _ : state) {
        std::vector<std::shared_ptr<TNElement::Pack>> loaded;
        // One location per call, so no call has two packs to load side by side. The packs are
        // gathered so that all 50 stay alive until the paused clear(), as in the benchmark above.
        for (const auto& location : packs.locations) {
            for (auto& pack : TNElement::PackLoader().loadPacksFrom({ location }))
                loaded.push_back(std::move(pack));
        }
        if (loaded.size() != packs.locations.size())
            state.SkipWithError("a pack did not load");
        state.PauseTiming();
        loaded.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadSamplePacksOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

/// A built pack of 50 elements whose page-level templates are of every kind a page publishes (head and
/// body insertions, page CSS and script), about 1.5 KB of template text per element, and a context per
/// element in publish mode (as a host holds them while it publishes a site) and one in edit mode.
struct PublishingPage {
    fs::path folder = scratchFolder("publish-bench");
    // The elements and both context lists run in parallel: the constructor adds one entry to each
    // per element, and publishPage() and the last benchmark pair them by index.
    std::vector<std::shared_ptr<const TNElement::TNElementProtocol>> elements;
    std::vector<std::shared_ptr<TNZelvoIL::Context>> contexts;
    /// The same values in edit mode, as the editor holds them: publishing renders these on a copy.
    std::vector<std::shared_ptr<TNZelvoIL::Context>> editingContexts;

    PublishingPage()
    {
        write(folder / "src/info.json", R"({"identifier": "com.example.bench"})");
        for (int index = 0; index < 50; ++index) {
            auto element = folder / ("src/components/e" + std::to_string(index));
            write(element / "info.json", R"({"identifier": "com.example.e)" + std::to_string(index) + R"(", "title": "E", "group": "G"})");
            write(element / "templates/index.html", "<div>{{ title }}</div>");
            write(element / "templates/headEnd/meta.html",
                R"(<meta name="e{{ title }}" content="{{ description }}">{{#if title}}<link rel="preload" href="/assets/{{ title }}.css" as="style">{{/if}})");
            // A line is 117 characters and a line break, so eight make 944 bytes, the largest part
            // of an element's templates.
            std::string body;
            for (int line = 0; line < 8; ++line)
                body += R"(<div class="px-4 py-2 text-sm">{{#if title}}<span class="font-bold">{{ title }}</span>{{/if}} {{ description }}</div>)" "\n";
            write(element / "templates/bodyEnd/panel.html", body);
            // The index in the selector gives each element its own CSS and script: element 7
            // writes .e7 and .e7:hover.
            write(element / "templates/page/style.css", ".e" + std::to_string(index) + " { color: {{ colour }}; padding: 1rem; }\n.e" + std::to_string(index) + ":hover { opacity: 0.8; }");
            write(element / "templates/page/app.js", "document.querySelectorAll('.e" + std::to_string(index) + "').forEach((node) => node.dataset.title = '{{ title }}');");
        }
        auto pack = build(folder / "src", folder / "Bench.zelvopack");
        // The elements are taken from the pack as loaded from disk, not from the exported object,
        // so the benchmarks render what the loader delivers.
        auto loaded = TNElement::PackLoader().loadPacksFrom({ { folderURL(folder / "Bench.zelvopack"), key } });
        if (loaded.size() != 1)
            throw std::runtime_error("the bench pack did not load");
        for (const auto& [identifier, element] : loaded[0]->elements()) {
            elements.push_back(element);
            auto context = element->defaultValues()->mergedWith({
                { "title", Platform::AnyValue(std::string("Title")) },
                { "description", Platform::AnyValue(std::string("A short description")) },
                { "colour", Platform::AnyValue(std::string("#336699")) },
            });
            // A second context with the same values, made before the page data is set, so that the
            // mode given to each below is what sets the two apart.
            auto editing = context->mergedWith({});
            TNZelvoIL::PageContextData page;
            page.project["mode"] = Platform::AnyValue(std::string("edit"));
            editing->setPageContextData(page);
            editingContexts.push_back(editing);
            page.project["mode"] = Platform::AnyValue(std::string("publish"));
            context->setPageContextData(page);
            contexts.push_back(context);
        }
    }
    ~PublishingPage() { fs::remove_all(folder); }
};

PublishingPage& publishingPage()
{
    static PublishingPage page;
    return page;
}

// Each iteration makes a new operation per element, runs it with start() and only then reads its
// error and its four outputs. Their sizes are summed so that each output is asked for. contexts is
// indexed like page.elements and must be at least as long.
void publishPage(benchmark::State& state, const std::vector<std::shared_ptr<TNZelvoIL::Context>>& contexts)
{
    auto& page = publishingPage();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (std::size_t index = 0; index < page.elements.size(); ++index) {
            auto operation = TNElement::makePublishOperation(page.elements[index], contexts[index]);
            operation->start();
            if (operation->error())
                state.SkipWithError("a publish operation failed");
            bytes += operation->pageCSS().size() + operation->pageJS().size() + operation->headEnd().size() + operation->bodyEnd().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}

// Renders in contexts already in publish mode, so set against the next benchmark it shows what
// starting from edit mode costs.
void BM_PublishPageOf50Elements(benchmark::State& state)
{
    publishPage(state, publishingPage().contexts);
}
BENCHMARK(BM_PublishPageOf50Elements)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PublishPageOf50ElementsFromEditingContexts(benchmark::State& state)
{
    publishPage(state, publishingPage().editingContexts);
}
BENCHMARK(BM_PublishPageOf50ElementsFromEditingContexts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessTheSameTemplatesOnce(benchmark::State& state)
{
    auto& page = publishingPage();
    // Fetched before the loop, so only process() and its two helper objects are timed. One inner
    // list per element keeps the index that finds the element's context.
    std::vector<std::vector<std::shared_ptr<const TNZelvoIL::TNTemplate>>> compiled;
    for (const auto& element : page.elements) {
        compiled.emplace_back();
        for (const auto& entry : element->pageTemplates())
            compiled.back().push_back(entry->compiledTemplate());
    }
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (std::size_t index = 0; index < compiled.size(); ++index) {
            for (const auto& entry : compiled[index]) {
                // New for each template, so nothing one template leaves in them reaches the next.
                TNZelvoIL::TNTemplate::Includes includes;
                auto feedback = TNZelvoIL::TNTemplateFeedback::create();
                bytes += entry->process(*page.contexts[index], &includes, *feedback).size();
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ProcessTheSameTemplatesOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

}
