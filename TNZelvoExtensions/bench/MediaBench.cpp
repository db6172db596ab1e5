// Pictures of resources against the command-line tools that do the same work, in the same run:
// thumbnails of 24-megapixel JPEGs against vipsthumbnail, the first frame of a 4K clip against ffmpeg, SVG
// pictures against rsvg-convert, the generator pool's throughput against one thread, and an export batch
// against vipsthumbnail making the same sizes (with peak memory). Each anchor is one process over all the
// files (rsvg-convert takes one file per process: one shell runs it for each), and every figure is per file,
// in wall time (the tools' work is done in other processes).
// The fixtures are made once in the temporary folder by the vips tool and ffmpeg.
#include "TNZelvoExtensions/FileWrapperHelpers.h"
#include "TNZelvoExtensions/TNExporterResources.h"
#include "TNZelvoExtensions/TNResourceImages.h"

#include <Platform/FileWrapper.h>
#include <Platform/TaskHandle.h>
#include <Platform/VideoFrame.h>
#include <Platform/WhenAll.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>

using namespace TNZelvoExtensions;
namespace fs = std::filesystem;

namespace {

// The folder has a fixed name and outlives the process, so fixtures made by one run are found and
// reused by the next. The static initialiser creates it on the first call, before any path inside
// it is handed out.
const fs::path& benchFolder()
{
    static const fs::path folder = [] {
        auto made = fs::temp_directory_path() / "zelvo-media-bench";
        fs::create_directories(made);
        return made;
    }();
    return folder;
}

// True only when the shell reports exit status 0, so a tool that is not installed counts as a
// failure too. The redirection is appended to the text, so in a chain joined by && it silences
// just the last command, while after a loop's "done" it covers the whole loop.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Single quotes keep spaces and dollar signs from the shell; the path itself must hold no single
// quote.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A gradient with noise, so the encoder and decoder have real work.
fs::path jpeg(int index, int width, int height)
{
    // The name carries size and index, so the benchmarks' different sizes never share a file. An
    // existing file is taken as it is: after changing the recipe below, delete the folder.
    auto file = benchFolder() / ("photo-" + std::to_string(width) + "x" + std::to_string(height) + "-" + std::to_string(index) + ".jpg");
    if (fs::exists(file))
        return file;
    // These names are the same for each photo, so photos must be made one after another.
    const auto xyz = benchFolder() / "xyz.v", noise = benchFolder() / "noise.v", mixed = benchFolder() / "mixed.v";
    const std::string size = std::to_string(width) + " " + std::to_string(height);
    // xyz gives two bands holding each pixel's x and y, linear scales them, and the noise becomes
    // the third band. For index 3 at 6000x4000 the x band runs from 30 to about 150 (0.02 * 5999 +
    // 30), the y band from 0 to about 120, and the noise has sigma 35. The final cast brings the
    // bands to 8 bits and writes the JPEG.
    const bool made = run("vips xyz " + quoted(xyz) + " " + size) && run("vips gaussnoise " + quoted(noise) + " " + size + " --sigma " + std::to_string(20 + index * 5))
        && run("vips linear " + quoted(xyz) + " " + quoted(mixed) + " \"0.02 0.03\" \"" + std::to_string(index * 10) + " 0\"")
        && run("vips bandjoin \"" + mixed.string() + " " + noise.string() + "\" " + quoted(benchFolder() / "rgb.v"))
        && run("vips cast " + quoted(benchFolder() / "rgb.v") + " " + quoted(file) + "[Q=90] uchar");
    // Runs after a failure as well; removing a file that a skipped step never wrote is no error.
    for (const auto& temporary : { xyz, noise, mixed, benchFolder() / "rgb.v" })
        fs::remove(temporary);
    return made ? file : fs::path();
}

// Photos that could not be made are left out, so callers must compare the size of the result with
// the count they asked for.
std::vector<fs::path> photos(int count, int width, int height)
{
    std::vector<fs::path> files;
    for (int i = 0; i < count; ++i)
        if (auto file = jpeg(i, width, height); !file.empty())
            files.push_back(file);
    return files;
}

fs::path clip4K(int index)
{
    // Fifteen frames at 30 per second make half a second of video. The -nostdin option keeps
    // ffmpeg from reading the benchmark's terminal.
    auto file = benchFolder() / ("clip-4k-" + std::to_string(index) + ".mp4");
    if (fs::exists(file) || run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=3840x2160:rate=30 -frames:v 15 -c:v libx264 -preset veryfast -pix_fmt yuv420p "
                                    + quoted(file)))
        return file;
    return {};
}

fs::path svg(int index)
{
    auto file = benchFolder() / ("drawing-" + std::to_string(index) + ".svg");
    if (fs::exists(file))
        return file;
    std::ofstream out(file);
    out << R"(<svg xmlns="http://www.w3.org/2000/svg" width="800" height="600" viewBox="0 0 800 600">)";
    // A linear congruential generator seeded from the index, so a drawing comes out the same on
    // every machine. Unsigned overflow wraps by definition, and the shift drops the low bits,
    // which repeat soonest. For index 0 the first value is 6171493, so the first path starts at x
    // = 293.
    unsigned seed = 17 + index;
    auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 8; };
    // The order of the next() calls within one statement is fixed, since C++17 evaluates chained
    // << from left to right. std::dec has to follow the colour, because std::hex stays set on the
    // stream and would turn later coordinates into hexadecimal.
    for (int i = 0; i < 400; ++i)
        out << "<path d=\"M" << next() % 800 << " " << next() % 600 << " Q" << next() % 800 << " " << next() % 600 << " " << next() % 800 << " "
            << next() % 600 << " T" << next() % 800 << " " << next() % 600 << "\" fill=\"#" << std::hex << (next() % 0xffffff) << std::dec
            << "\" fill-opacity=\"0.5\" stroke=\"black\" stroke-width=\"" << 1 + next() % 4 << "\"/>";
    out << "</svg>";
    return file;
}

// Fills in by hand the fields the picture code is given here. The type identifier comes from the
// caller and must fit the file, while the SVG flag follows from the extension.
std::shared_ptr<TNResource> resourceOf(const fs::path& file, const char* typeIdentifier)
{
    auto resource = TNResource::make();
    resource->kind = SiteResourceKind::internalResource;
    resource->setName(file.filename().string());
    resource->typeIdentifier = typeIdentifier;
    resource->setIsSVG(file.extension() == ".svg");
    resource->setWrapper(named(Platform::FileWrapper::read(file), file.filename().string()));
    return resource;
}

// The library multiplies the value by the iterations, divides by the elapsed time and inverts the
// result, giving seconds per file. With 4 files, 10 iterations and 2 seconds: 4 * 10 / 2 = 20
// files per second, shown as 0.05 s. The time is wall time because the benchmarks here use
// UseRealTime.
void perFile(benchmark::State& state, std::size_t files)
{
    state.counters["per_file"] = benchmark::Counter(double(files), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Peak resident memory since the last reset, in MiB (Linux: clear_refs 5 resets the peak).
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double peakMemoryMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The kernel gives the figure in kB: stod skips the blanks after the six-character label and
    // stops at the unit, so "VmHWM: 524288 kB" becomes 512. Without such a line the result is 0.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

void BM_Thumbnail(benchmark::State& state)
{
    const auto files = photos(4, 6000, 4000);
    if (files.size() != 4)
        return state.SkipWithError("the vips tool made no photos");
    // The resources are built before the loop, so this setup stays out of the time.
    std::vector<std::shared_ptr<TNResource>> resources;
    for (const auto& file : files)
        resources.push_back(resourceOf(file, "public.jpeg"));
    const int size = int(state.range(0));
    for (auto _ : state)
        for (const auto& resource : resources) {
            auto result = resource->generateCachedImage(size);
            if (!result.imageRef)
                return state.SkipWithError("no thumbnail");
            benchmark::DoNotOptimize(result);
        }
    perFile(state, resources.size());
}
BENCHMARK(BM_Thumbnail)->Arg(80)->Arg(360)->Arg(1200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThumbnailAnchorVipsthumbnail(benchmark::State& state)
{
    const auto files = photos(4, 6000, 4000);
    if (files.size() != 4)
        return state.SkipWithError("the vips tool made no photos");
    // vipsthumbnail replaces %s with the input's base name, so the four outputs do not overwrite
    // each other within a run; each iteration writes over those of the one before.
    std::string command = "vipsthumbnail --size=" + std::to_string(state.range(0)) + " -o " + quoted(benchFolder() / "anchor-%s.jpg");
    for (const auto& file : files)
        command += " " + quoted(file);
    for (auto _ : state)
        if (!run(command))
            return state.SkipWithError("vipsthumbnail failed");
    perFile(state, files.size());
}
BENCHMARK(BM_ThumbnailAnchorVipsthumbnail)->Arg(80)->Arg(360)->Arg(1200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstFrame4K(benchmark::State& state)
{
    const auto clip = clip4K(0);
    if (clip.empty())
        return state.SkipWithError("ffmpeg made no clip");
    for (auto _ : state) {
        // Each iteration starts again from the file's URL, as each ffmpeg process of the anchor
        // starts from its path.
        auto frame = Platform::VideoFrame::firstFrame(Platform::URL::fileURL(clip));
        benchmark::DoNotOptimize(frame);
    }
    perFile(state, 1);
}
BENCHMARK(BM_FirstFrame4K)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same work: decode the first frame and convert it to RGBA, written nowhere.
void BM_FirstFrame4KAnchorFFmpeg(benchmark::State& state)
{
    const auto clip = clip4K(0);
    if (clip.empty())
        return state.SkipWithError("ffmpeg made no clip");
    // The rawvideo codec with rgba forces the colour conversion, and the null muxer then discards
    // the result, so no disk writing is timed.
    const std::string command = "ffmpeg -nostdin -v error -i " + quoted(clip) + " -frames:v 1 -c:v rawvideo -pix_fmt rgba -f null -";
    for (auto _ : state)
        if (!run(command))
            return state.SkipWithError("ffmpeg failed");
    perFile(state, 1);
}
BENCHMARK(BM_FirstFrame4KAnchorFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SVG360(benchmark::State& state)
{
    std::vector<std::shared_ptr<TNResource>> resources;
    for (int i = 0; i < 4; ++i)
        resources.push_back(resourceOf(svg(i), "public.svg-image"));
    for (auto _ : state)
        for (const auto& resource : resources) {
            auto result = resource->generateCachedImage(360);
            if (!result.imageRef)
                return state.SkipWithError("no picture");
            benchmark::DoNotOptimize(result);
        }
    perFile(state, resources.size());
}
BENCHMARK(BM_SVG360)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SVG360AnchorRsvgConvert(benchmark::State& state)
{
    // The loop body ends in "|| exit 1" because a shell loop otherwise returns the status of its
    // last command, which would hide a failure on an earlier file. An 800x600 drawing comes out at
    // 360x270, and all four go to the same output file.
    std::string command = "for f";
    command += " in";
    for (int i = 0; i < 4; ++i)
        command += " " + quoted(svg(i));
    command += "; do rsvg-convert -w 360 -h 360 --keep-aspect-ratio \"$f\" -o " + quoted(benchFolder() / "anchor.png") + " || exit 1; done";
    for (auto _ : state)
        if (!run(command))
            return state.SkipWithError("rsvg-convert failed");
    perFile(state, 4);
}
BENCHMARK(BM_SVG360AnchorRsvgConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

// 200 pictures of 3 megapixels through the shared generator pool (argument 0) or one after another on this
// thread (argument 1).
void BM_PoolThroughput200(benchmark::State& state)
{
    const auto files = photos(4, 2000, 1500);
    if (files.size() != 4)
        return state.SkipWithError("the vips tool made no photos");
    // The files are read into memory once, so neither mode has disk reads in its time.
    std::vector<Platform::Data> bytes;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const bool sequential = state.range(0) == 1;
    for (auto _ : state) {
        // Resources and cache are built anew for each iteration with the clock stopped, so no
        // picture from an earlier iteration can be served again.
        state.PauseTiming();
        std::vector<std::shared_ptr<TNResource>> resources;
        for (int i = 0; i < 200; ++i) {
            auto resource = TNResource::make();
            resource->kind = SiteResourceKind::internalResource;
            resource->setName("photo.jpg");
            resource->typeIdentifier = "public.jpeg";
            // The 200 resources are separate objects over four pictures, so each picture's bytes
            // are used 50 times.
            resource->setWrapper(regularFileWrapper(bytes[i % bytes.size()], "photo.jpg"));
            resources.push_back(resource);
        }
        auto cache = TNResource::ImageCache::make(360);
        state.ResumeTiming();
        if (sequential) {
            for (const auto& resource : resources)
                benchmark::DoNotOptimize(resource->generateCachedImage(360));
        } else {
            // All requests are collected first and waited for together; this thread blocks until
            // the last one is done, so the time is that of the whole batch.
            std::vector<Platform::Task<TNResource::CachedImage>> requests;
            for (const auto& resource : resources)
                requests.push_back(cache->image(resource));
            benchmark::DoNotOptimize(Platform::syncWait(Platform::whenAll(std::move(requests))));
        }
    }
    // This gives pictures per second, and perFile the inverse: 200 pictures in 2 seconds show as
    // 100 per second and 10 ms per file.
    state.SetItemsProcessed(state.iterations() * 200);
    perFile(state, 200);
}
BENCHMARK(BM_PoolThroughput200)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 200 requests of 12-megapixel pictures at 512 pixels, as a publish does, with the peak memory of the batch.
void BM_ExportBatch200(benchmark::State& state)
{
    const auto files = photos(4, 4000, 3000);
    if (files.size() != 4)
        return state.SkipWithError("the vips tool made no photos");
    // A request names its resource by identifier only, so this map must hold an entry for each
    // identifier requested.
    std::map<std::string, std::shared_ptr<TNResource>> resources;
    std::vector<TNExportResource> requests;
    for (int i = 0; i < 200; ++i) {
        auto resource = resourceOf(files[i % files.size()], "public.jpeg");
        requests.push_back({ resource->identifier, 512 });
        resources.emplace(resource->identifier, resource);
    }
    const auto out = benchFolder() / "export";
    double peak = 0;
    for (auto _ : state) {
        // The output folder is emptied with the clock stopped, so each iteration exports into an
        // empty one. The peak is reset last, just before the export, to leave the folder work out
        // of it.
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        resetPeakMemory();
        state.ResumeTiming();
        TNExporterResources::shared()->exportResources(requests, resources, Platform::URL::fileURL(out));
        // The highest of the iterations is kept. It is the resident memory of the whole process,
        // including what was already loaded before the export.
        peak = std::max(peak, peakMemoryMiB());
    }
    state.counters["peak_MiB"] = peak;
    perFile(state, 200);
}
BENCHMARK(BM_ExportBatch200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ExportBatch200AnchorVipsthumbnail(benchmark::State& state)
{
    const auto files = photos(4, 4000, 3000);
    if (files.size() != 4)
        return state.SkipWithError("the vips tool made no photos");
    const auto in = benchFolder() / "anchor-in";
    fs::create_directories(in);
    std::string command = "vipsthumbnail --size=512 -o " + quoted(benchFolder() / "anchor-out" / "%s@512.jpg[Q=70]");
    for (int i = 0; i < 200; ++i) {
        const auto link = in / ("photo-" + std::to_string(i) + ".jpg");
        if (!fs::exists(link))
            fs::create_symlink(files[i % files.size()], link);
        command += " " + quoted(link);
    }
    fs::create_directories(benchFolder() / "anchor-out");
    for (auto _ : state)
        if (!run(command))
            return state.SkipWithError("vipsthumbnail failed");
    // For children, ru_maxrss is the largest resident size of any single process waited for so
    // far, in KiB on Linux. It also covers tools run by earlier benchmarks or for the fixtures, so
    // run this benchmark alone, with the photos already made, to get the figure for vipsthumbnail.
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    state.counters["peak_MiB_any_child"] = double(usage.ru_maxrss) / 1024;
    perFile(state, 200);
}
BENCHMARK(BM_ExportBatch200AnchorVipsthumbnail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}
