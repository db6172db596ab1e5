// The colour tokens of every colour of 20 typographies (nine styles, five colour fields each, light and dark
// sides) in themes with 20 and with 200 strips; each token looks through the combined strip list.

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/theme/ColorTokens.h>

#include <Platform/MainExecutor.h>

#include <benchmark/benchmark.h>

using namespace TNTailwind;
using TNZelvoExtensions::Brightness;
using TNZelvoExtensions::TNThemeColorValue;

namespace {

// Process-wide setup that has to be in place before a theme is made. The font catalogue's loader
// throws instead of returning a list, so no font list comes from it.
struct Quiet {
    Quiet()
    {
        Platform::setMainExecutor(loop);
        replaceSharedWebFontCatalogue(std::make_shared<GoogleFonts>([]() -> GoogleFontList { throw GoogleFontsError("none"); }));
    }
    // Initialised before the constructor's body runs, although declared below it, so the executor
    // installed there is never null.
    std::shared_ptr<Platform::MainLoopExecutor> loop = std::make_shared<Platform::MainLoopExecutor>();
};

std::shared_ptr<ZelvoTheme> themeWithStrips(int count)
{
    // Static, so the setup runs on the first call only and its loop lives until the program ends.
    static Quiet quiet;
    auto theme = ZelvoTheme::make();
    ZelvoTheme::List<ColorStrip> custom;
    ZelvoTheme::List<ColorStrip> base;
    for (int i = 0; i < count; ++i) {
        // Even numbers go to the custom strips and odd ones to the base strips: 20 strips make ten
        // of each.
        auto strip = ColorStrip::fromConfiguration("Strip " + std::to_string(i), "#336699", std::nullopt);
        (i % 2 ? base : custom).push_back(strip);
    }
    theme->colorStrips = custom;
    theme->baseColorStrips = base;

    // Every colour field of every style refers to a strip of the theme, a standard name or "none" in turn.
    auto all = theme->allColorStrips();
    ZelvoTheme::List<Typography> typographies;
    int n = 0;
    auto next = [&] {
        ++n;
        // Seven is tested before five, so n = 35 gives "none", n = 5 "primary" and n = 8 a strip's
        // id. The remainder needs a list that is not empty.
        std::string id = n % 7 == 0 ? "none" : n % 5 == 0 ? "primary" : all[static_cast<std::size_t>(n) % all.size()]->id;
        // The dark side is a strip's id even where the light side is "none"; its stride of three
        // mostly picks another strip than the light side's.
        return TNThemeColorValue { id, Brightness::fiveHunred, all[static_cast<std::size_t>(n * 3) % all.size()]->id, Brightness::nineHunred };
    };
    for (int i = 0; i < 20; ++i) {
        auto typography = Typography::make("Typography " + std::to_string(i));
        for (const auto& style : typography->styles()) {
            style->color = next();
            style->backgroundColor = next();
            style->linkColor = next();
            style->linkColorHover = next();
            style->linkColorVisited = next();
        }
        typographies.push_back(typography);
    }
    theme->typographies = typographies;
    return theme;
}

// The theme is built before the loop and stays untimed; an iteration is one pass over all the
// typographies, not one token.
void TailwindColorNamesOfTwentyTypographies(benchmark::State& state)
{
    auto theme = themeWithStrips(static_cast<int>(state.range(0)));
    std::size_t tokens = 0;
    for (auto _ : state) {
        for (const auto& typography : theme->typographies.value()) {
            for (const auto& style : typography->styles()) {
                // The braced list holds copies of the five values, so copying them is timed too.
                for (const auto& value : { style->color.value(), style->backgroundColor.value(), style->linkColor.value(),
                         style->linkColorHover.value(), style->linkColorVisited.value() }) {
                    auto names = tailwindColorNames(value, *theme);
                    tokens += names.light.has_value() + names.dark.has_value();
                }
            }
        }
    }
    // Using the sum keeps the compiler from dropping the lookups as dead code.
    benchmark::DoNotOptimize(tokens);
}
BENCHMARK(TailwindColorNamesOfTwentyTypographies)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}
