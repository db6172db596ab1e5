// A theme from Tailwind 3's default theme (read by Node from the pinned package, its 22 palettes included) against
// the same number of colour-strip regenerations alone: the strips' shade scales are most of the cost.

#include "../tests/support/TailwindDefaultTheme.h"

#include <TNTailwind/TailwindConfig.h>
#include <TNTailwind/ZelvoTheme.h>

#include <Platform/MainExecutor.h>

#include <benchmark/benchmark.h>

using namespace TNTailwind;

namespace {

// Times building a whole theme from one cached configuration, then times regenerating a single
// strip's swatches as many times as that theme has strips, so the two results compare directly.
// The configuration, the strip count and the main-loop setup are function-local statics, each
// built on first use and kept. The executor and the throwing font catalogue must be in place
// before a theme is made, so both paths that make one run the setup first.
void quietMain()
{
    static auto loop = [] {
        auto made = std::make_shared<Platform::MainLoopExecutor>();
        Platform::setMainExecutor(made);
        replaceSharedWebFontCatalogue(std::make_shared<GoogleFonts>([]() -> GoogleFontList { throw GoogleFontsError("none"); }));
        return made;
    }();
}

const Tailwind::Config& defaultConfig()
{
    static const Tailwind::Config config = [] {
        Platform::JSON theme = testing::tailwind3DefaultTheme();
        theme["colors"] = testing::tailwind3Colors();
        return Platform::JSONDecoder().decode<Tailwind::Config>(Platform::JSON { { "theme", theme } });
    }();
    return config;
}

std::size_t stripCount()
{
    static const std::size_t count = [] {
        quietMain();
        return ZelvoTheme::make(defaultConfig())->colorStrips.value().size();
    }();
    return count;
}

void ThemeFromDefaultConfig(benchmark::State& state)
{
    quietMain();
    // Fetched before the loop so that reading and decoding the default theme stays out of the
    // timing.
    const Tailwind::Config& config = defaultConfig();
    for (auto _ : state)
        benchmark::DoNotOptimize(ZelvoTheme::make(config));
    state.SetLabel(std::to_string(stripCount()) + " strips");
}
BENCHMARK(ThemeFromDefaultConfig)->Unit(benchmark::kMillisecond);

void ColorRegenerationsAlone(benchmark::State& state)
{
    auto strip = std::make_shared<ColorStrip>("sky", "#0ea5e9");
    // Read before the loop because the first call may have to build a whole theme, which must not
    // count as regeneration time.
    const std::size_t count = stripCount();
    for (auto _ : state)
        for (std::size_t i = 0; i < count; ++i)
            strip->regenerateSwatches();
    state.SetLabel(std::to_string(count) + " regenerations");
}
BENCHMARK(ColorRegenerationsAlone)->Unit(benchmark::kMillisecond);

}
