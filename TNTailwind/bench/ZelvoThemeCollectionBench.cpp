// The base update of a developer's theme from a large base theme (30 strips, 10 typographies, 40 shadows, 20
// families, 20 border widths and 20 radii) against one snapshot of the same base layer; the combined strip list
// and the token test with 20 and with 200 strips.

#include <TNTailwind/ZelvoTheme.h>

#include <Platform/MainExecutor.h>

#include <benchmark/benchmark.h>

using namespace TNTailwind;

namespace {

// Measures how a theme takes over and combines base settings. One pair updates a developer's theme
// from a generated base and compares that with a single snapshot of such a base layer; the other
// two benchmarks query a theme whose strips are split between its custom and base lists. The
// builders install the main loop before they make a theme, and the benchmarks pump that loop until
// loading is finished before they return.
struct Quiet {
    Quiet()
    {
        Platform::setMainExecutor(loop);
        replaceSharedWebFontCatalogue(std::make_shared<GoogleFonts>([]() -> GoogleFontList { throw GoogleFontsError("none"); }));
    }
    std::shared_ptr<Platform::MainLoopExecutor> loop = std::make_shared<Platform::MainLoopExecutor>();
};

Quiet& quiet()
{
    // Kept for the whole run, so every theme here works with one loop and one catalogue that
    // throws.
    static Quiet instance;
    return instance;
}

ZelvoTheme::List<ColorStrip> strips(int count)
{
    ZelvoTheme::List<ColorStrip> list;
    for (int i = 0; i < count; ++i) {
        std::map<std::string, std::string> shades;
        // All brightness values are filled in. The colour alternates between two, so neighbouring
        // strips differ in their shades as well as their names.
        for (auto shade : TNZelvoExtensions::Brightness::allCases)
            shades[TNZelvoExtensions::Brightness(shade).stringValue()] = i % 2 ? "#336699" : "#3366aa";
        list.push_back(ColorStrip::fromConfiguration("Strip " + std::to_string(i), std::nullopt, shades));
    }
    return list;
}

std::shared_ptr<ZelvoTheme> largeBase()
{
    // Callers rely on this: UpdateFromBaseThemeOnADevelopersTheme makes its own theme straight
    // after this function, with no setup of its own.
    quiet();
    auto base = ZelvoTheme::make();
    base->colorStrips = strips(30);
    ZelvoTheme::List<Typography> typographies;
    for (int i = 0; i < 10; ++i)
        typographies.push_back(Typography::make("Typography " + std::to_string(i)));
    base->typographies = typographies;
    ZelvoTheme::List<Shadow> shadows;
    for (int i = 0; i < 40; ++i)
        shadows.push_back(Shadow::fromCSS("Shadow " + std::to_string(i), "0 1px 3px 0 rgb(0 0 0 / 0.1), 0 1px 2px -1px rgb(0 0 0 / 0.1)"));
    base->shadows = shadows;
    ZelvoTheme::List<FontFamily> families;
    // Every fourth family, starting with 0, is plain "Inter", which gives five of the twenty; the
    // other fifteen are a Georgia stack.
    for (int i = 0; i < 20; ++i)
        families.push_back(std::make_shared<FontFamily>("Family " + std::to_string(i), i % 4 ? "Georgia, serif" : "Inter"));
    base->fontFamilies = families;
    ZelvoTheme::List<BorderWidth> widths;
    ZelvoTheme::List<BorderRadius> radii;
    // Widths run from 0 to 1.1875 and radii from 0 to 2.375, so both lists contain a zero step.
    for (int i = 0; i < 20; ++i) {
        widths.push_back(std::make_shared<BorderWidth>("Width " + std::to_string(i), i * 0.0625));
        radii.push_back(std::make_shared<BorderRadius>("Radius " + std::to_string(i), i * 0.125));
    }
    base->borderWidths = widths;
    base->borderRadii = radii;
    return base;
}

void UpdateFromBaseThemeOnADevelopersTheme(benchmark::State& state)
{
    auto base = largeBase();
    auto theme = ZelvoTheme::make();
    // Set before the loop so that the first update, like all later ones, runs on a developer's
    // theme.
    theme->isDevTheme = true;
    for (auto _ : state) {
        theme->updateFromBaseTheme(base, {});
        // The loop is drained on every pass so that queued work cannot pile up, and the pause
        // keeps that work out of the result.
        state.PauseTiming();
        quiet().loop->runPending();
        state.ResumeTiming();
    }
    // Lets loading finish while the theme is still alive, since the condition reads it by
    // reference.
    quiet().loop->runUntil([&] { return theme->themeIsLoaded; });
}
BENCHMARK(UpdateFromBaseThemeOnADevelopersTheme)->Unit(benchmark::kMillisecond);

void OneBaseSnapshot(benchmark::State& state)
{
    auto theme = ZelvoTheme::make();
    // A single update before the timing fills the base layer; the loop then only takes snapshots
    // of it.
    theme->updateFromBaseTheme(largeBase(), {});
    for (auto _ : state)
        benchmark::DoNotOptimize(theme->baseSettingsSnapshot());
    quiet().loop->runUntil([&] { return theme->themeIsLoaded; });
}
BENCHMARK(OneBaseSnapshot)->Unit(benchmark::kMillisecond);

// Half the strips custom, half base, one base strip hidden by a custom one of the same standard name.
std::shared_ptr<ZelvoTheme> themeWithStrips(int count)
{
    quiet();
    auto theme = ZelvoTheme::make();
    auto list = strips(count);
    // With 20 strips, 0 to 9 become custom and 10 to 19 base. The count must be at least 2, or the
    // custom half is empty and custom[0] does not exist.
    ZelvoTheme::List<ColorStrip> custom(list.begin(), list.begin() + count / 2);
    ZelvoTheme::List<ColorStrip> base(list.begin() + count / 2, list.end());
    // Both strips are renamed before the lists go into the theme, so the theme receives them with
    // the clash already present.
    custom[0]->name = "brand";
    base[0]->name = "brand";
    theme->colorStrips = custom;
    theme->baseColorStrips = base;
    return theme;
}

void AllColorStrips(benchmark::State& state)
{
    // The argument is the total strip count, 20 or 200, so the two runs show how the cost grows
    // with the list.
    auto theme = themeWithStrips(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(theme->allColorStrips());
    quiet().loop->runUntil([&] { return theme->themeIsLoaded; });
}
BENCHMARK(AllColorStrips)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void ColorStripNameExists(benchmark::State& state)
{
    auto theme = themeWithStrips(static_cast<int>(state.range(0)));
    // A token no strip has, so every call walks the whole combined list.
    for (auto _ : state)
        benchmark::DoNotOptimize(theme->colorStripNameExists("missing-token"));
    quiet().loop->runUntil([&] { return theme->themeIsLoaded; });
}
BENCHMARK(ColorStripNameExists)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

}
