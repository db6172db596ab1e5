// Reading a resource's picture size from its header against decoding the whole picture, on 50-megapixel
// files made by the vips command-line tool (a gradient with a little noise, so both encoders have work).
#include "TNZelvoExtensions/FileWrapperHelpers.h"
#include "TNZelvoExtensions/TNResource.h"

#include <Platform/Image.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

using namespace TNZelvoExtensions;

namespace {

// The fixture's file name does not carry these numbers, so after changing them delete the folder;
// otherwise the old picture is reused and the size checks below fail.
constexpr int width = 8660, height = 5774; // 50.0 megapixels

// Made once per run in the temporary folder; "" when vips is missing.
const Platform::Data& picture(const std::string& extension)
{
    // The map serves repeated calls within a run, the file on disk serves later runs. Callers keep
    // references to the entries, which stay valid because inserting into a std::map does not move
    // its other elements.
    static std::map<std::string, Platform::Data> made;
    auto found = made.find(extension);
    // An empty entry counts as found too, so a failed attempt is not repeated within the run.
    if (found != made.end())
        return found->second;
    auto folder = std::filesystem::temp_directory_path() / "zelvo-image-size-bench";
    std::filesystem::create_directories(folder);
    auto file = folder / ("picture." + extension);
    if (!std::filesystem::exists(file)) {
        auto raw = (folder / "gradient.v").string();
        // The x and y coordinates become two 8-bit bands and a constant 128 the third. The factors
        // keep both gradients in range: 0.02 * 8659 and 0.03 * 5773 are each about 173, below 255.
        // The paths are not quoted, so the temporary folder's path must hold no spaces.
        std::string command = "vips xyz " + (folder / "xyz.v").string() + " " + std::to_string(width) + " " + std::to_string(height)
            + " && vips linear " + (folder / "xyz.v").string() + " " + raw + " \"0.02 0.03\" \"0 0\" --uchar"
            + " && vips bandjoin_const " + raw + " " + (folder / "rgb.v").string() + " 128"
            + " && vips copy " + (folder / "rgb.v").string() + " " + file.string() + (extension == "jpg" ? "[Q=90]" : "[compression=6]");
        int status = std::system(command.c_str());
        // The intermediate images are hundreds of megabytes.
        for (auto name : { "xyz.v", "gradient.v", "rgb.v" })
            std::filesystem::remove(folder / name);
        if (status != 0)
            return made[extension];
    }
    std::ifstream in(file, std::ios::binary);
    return made[extension] = Platform::Data(std::istreambuf_iterator<char>(in), {});
}

std::shared_ptr<TNResource> resourceHolding(const Platform::Data& bytes, const std::string& name)
{
    auto resource = TNResource::make();
    resource->kind = SiteResourceKind::internalResource;
    resource->setName(name);
    resource->setWrapper(regularFileWrapper(bytes, name));
    return resource;
}

void BM_EnsureImageSizeLoaded(benchmark::State& state, std::string extension)
{
    const auto& bytes = picture(extension);
    if (bytes.empty()) {
        state.SkipWithError("vips is not installed");
        return;
    }
    for (auto _ : state) {
        // Each iteration gets a new resource, so a size loaded by an earlier one cannot be reused;
        // building it is not timed.
        state.PauseTiming();
        auto resource = resourceHolding(bytes, "picture." + extension);
        state.ResumeTiming();
        resource->ensureImageSizeLoaded();
        // Guards the figure: a header read that failed early would otherwise look fast.
        if (resource->cgImageSize() != Platform::Size { width, height })
            state.SkipWithError("wrong size");
    }
}

void BM_FullDecode(benchmark::State& state, std::string extension)
{
    const auto& bytes = picture(extension);
    if (bytes.empty()) {
        state.SkipWithError("vips is not installed");
        return;
    }
    for (auto _ : state) {
        auto image = Platform::Image::fromData(bytes);
        // Checks that the decoder really produced the large picture before its time is counted.
        if (!image || image->pixelWidth() != width)
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(image);
    }
}

}

BENCHMARK_CAPTURE(BM_EnsureImageSizeLoaded, jpeg, std::string("jpg"))->Unit(benchmark::kMillisecond);
// The iteration count is fixed at three because each one decodes all 50 megapixels.
BENCHMARK_CAPTURE(BM_FullDecode, jpeg, std::string("jpg"))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_EnsureImageSizeLoaded, png, std::string("png"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullDecode, png, std::string("png"))->Unit(benchmark::kMillisecond)->Iterations(3);
