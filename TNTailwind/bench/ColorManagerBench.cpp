// The typography colour manager on a theme of 200 strips: binding a style with four colours and a margin, and
// one user change (a shade pick) carried into the style and on through the theme's themeChanged to 10
// observers.

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/ColorManager.h>

#include <Platform/MainExecutor.h>

#include <benchmark/benchmark.h>

using namespace TNTailwind;
using TNZelvoExtensions::Brightness;
using TNZelvoExtensions::TNThemeColorValue;

namespace {

// Builds the theme and typography that both benchmarks share. The order matters: the executor is
// installed first, the theme is loaded by running the loop, and the subscription comes after the
// strips and the typography have been added.
struct Setup {
    std::shared_ptr<Platform::MainLoopExecutor> loop = std::make_shared<Platform::MainLoopExecutor>();
    std::shared_ptr<ZelvoTheme> theme;
    std::shared_ptr<Typography> typography;

    Setup()
    {
        Platform::setMainExecutor(loop);
        // The loader throws at once, so the setup does not depend on a font list.
        replaceSharedWebFontCatalogue(std::make_shared<GoogleFonts>([]() -> GoogleFontList { throw GoogleFontsError("none"); }));
        theme = ZelvoTheme::make();
        ZelvoTheme::List<ColorStrip> strips;
        for (int i = 0; i < 200; ++i) {
            std::map<std::string, std::string> shades;
            // Even strips get #3366aa and odd ones #336699, the same value for every shade of a
            // strip.
            for (auto shade : Brightness::allCases)
                shades[Brightness(shade).stringValue()] = "#3366" + std::string(i % 2 ? "99" : "aa");
            strips.push_back(ColorStrip::fromConfiguration("Strip " + std::to_string(i), std::nullopt, shades));
        }
        theme->colorStrips = strips;
        loop->runUntil([&] { return theme->themeIsLoaded; });
        // Runs what is still queued after loading, so that it does not fall into a timed loop.
        loop->runPending();

        typography = Typography::make("article");
        // Looks a strip up by position; the indexes used below stay under the 200 strips created
        // above.
        auto id = [&](int i) { return strips[i]->standardizedColorName(); };
        auto& style = *typography->body;
        style.color = TNThemeColorValue { id(10), Brightness::sixHunred, id(190), Brightness::threeHunred };
        style.linkColor = TNThemeColorValue { id(20), Brightness::fiveHunred, id(180), Brightness::fourHunred };
        style.linkColorHover = TNThemeColorValue { id(30), Brightness::sevenHunred, std::nullopt, std::nullopt };
        style.linkColorVisited = TNThemeColorValue { id(40), Brightness::twoHunred, id(160), Brightness::nineHunred };
        TNZelvoExtensions::TNThemeSpacingValue margin;
        margin.top = 4;
        margin.bottom = 8;
        margin.topSpacingId = "4";
        style.margin = margin;
        theme->addTypography(typography);
        theme->subscribeToItems();
    }
};

Setup& setup()
{
    // Built on the first call and kept, so repeated benchmark runs reuse one theme and its cost
    // stays outside the timed loops.
    static Setup instance;
    return instance;
}

void ColorManagerBind(benchmark::State& state)
{
    auto& s = setup();
    // One manager serves all iterations, so those after the first measure binding again over an
    // existing binding.
    ColorManager manager;
    for (auto _ : state)
        manager.bind(s.theme, s.typography->body);
}
BENCHMARK(ColorManagerBind)->Unit(benchmark::kMicrosecond);

void ColorManagerUserChange(benchmark::State& state)
{
    auto& s = setup();
    ColorManager manager;
    manager.bind(s.theme, s.typography->body);
    // The subscriptions last only as long as these handles, so they must stay in scope during the
    // loop.
    std::vector<Platform::AnyCancellable> observers;
    int received = 0;
    for (int i = 0; i < 10; ++i)
        observers.push_back(s.theme->themeChanged.sink([&](const auto&) { ++received; }));
    bool dark = false;
    for (auto _ : state) {
        // Alternating the shade makes each pick differ from the previous one. The first pick is
        // sevenHunred, while the setup starts at sixHunred.
        manager.colorModel->pickBrightness((dark = !dark) ? Brightness::sevenHunred : Brightness::sixHunred);
    }
    // Counts observer calls, not notifications: one themeChanged per pick reaches 10 observers and
    // shows as 10.
    state.counters["themeChangedPerChange"] = benchmark::Counter(double(received) / double(state.iterations()));
}
BENCHMARK(ColorManagerUserChange)->Unit(benchmark::kMicrosecond);

}
