// The theme document on a large theme (200 strips, 100 spacing steps, 50 font styles, 30 families, 20
// typographies, 60 shadows, 40 border steps): JSON load and data() against the bare parse and dump of the same
// bytes; one custom item write forwarded to 10 observers against the same sends on bare subjects; a custom list
// write (index rebuild) against a hash map of the same keys; a base list write on a developer's theme against
// one snapshot.

#include <TNTailwind/ZelvoTheme.h>

#include <Platform/JSONCoding.h>
#include <Platform/MainExecutor.h>

#include <benchmark/benchmark.h>

#include <unordered_map>

using namespace TNTailwind;

namespace {

// Builds one large theme, encodes it to JSON once and starts the theme benchmarks from that same
// text, so they measure equal content. Each theme operation is followed by an anchor that does the
// bare equivalent: a parse, a dump, subject sends, a hash map or a snapshot. Decoding and list
// preparation happen before the timed loops unless they are what is measured. All benchmarks that
// decode a theme share one main loop, which has to be installed first and which they pump outside
// the timing.
struct Quiet {
    Quiet()
    {
        Platform::setMainExecutor(loop);
        replaceSharedWebFontCatalogue(std::make_shared<GoogleFonts>([]() -> GoogleFontList { throw GoogleFontsError("none"); }));
    }
    // Initialised before the constructor body, which hands it to the platform, and kept here so
    // that benchmarks can pump the same loop.
    std::shared_ptr<Platform::MainLoopExecutor> loop = std::make_shared<Platform::MainLoopExecutor>();
};

Quiet& quiet()
{
    // One instance serves every benchmark in the process, so work left on its loop by one would be
    // met by the next.
    static Quiet instance;
    return instance;
}

const std::string& largeThemeJSON()
{
    static const std::string text = [] {
        // The executor and catalogue must be in place before the first theme is made. Benchmarks
        // that fetch this text therefore get the setup with it.
        quiet();
        auto theme = ZelvoTheme::make();
        ZelvoTheme::List<ColorStrip> strips;
        for (int i = 0; i < 200; ++i) {
            std::map<std::string, std::string> shades;
            // Every brightness gets a colour, so each strip is built from a full shade map. Even
            // strips use #3366aa and odd ones #336699.
            for (auto shade : TNZelvoExtensions::Brightness::allCases)
                shades[TNZelvoExtensions::Brightness(shade).stringValue()] = "#3366" + std::string(i % 2 ? "99" : "aa");
            strips.push_back(ColorStrip::fromConfiguration("Strip " + std::to_string(i), std::nullopt, shades));
        }
        theme->colorStrips = strips;
        ZelvoTheme::List<Spacing> steps;
        for (int i = 0; i < 100; ++i)
            steps.push_back(std::make_shared<Spacing>("Step " + std::to_string(i), i * 0.25));
        theme->spacings = steps;
        ZelvoTheme::List<FontStyle> styles;
        for (int i = 0; i < 50; ++i)
            styles.push_back(std::make_shared<FontStyle>("Style " + std::to_string(i), 1 + i * 0.1));
        theme->fontStyles = styles;
        ZelvoTheme::List<FontFamily> families;
        for (int i = 0; i < 30; ++i)
            families.push_back(std::make_shared<FontFamily>("Family " + std::to_string(i), "Inter, sans-serif"));
        theme->fontFamilies = families;
        ZelvoTheme::List<Typography> typographies;
        for (int i = 0; i < 20; ++i)
            typographies.push_back(Typography::make("Typography " + std::to_string(i)));
        theme->typographies = typographies;
        ZelvoTheme::List<Shadow> shadows;
        for (int i = 0; i < 60; ++i)
            shadows.push_back(Shadow::fromCSS("Shadow " + std::to_string(i), "0 1px 3px 0 rgb(0 0 0 / 0.1), 0 1px 2px -1px rgb(0 0 0 / 0.1)"));
        theme->shadows = shadows;
        ZelvoTheme::List<BorderWidth> widths;
        for (int i = 0; i < 40; ++i)
            widths.push_back(std::make_shared<BorderWidth>("Width " + std::to_string(i), i * 0.0625));
        theme->borderWidths = widths;
        return Platform::JSONEncoder().encodeToString(theme);
    }();
    return text;
}

void ThemeJSONLoad(benchmark::State& state)
{
    // The first call builds and encodes the whole theme, so it must stay ahead of the loop.
    const auto& text = largeThemeJSON();
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::JSONDecoder().decode<std::shared_ptr<ZelvoTheme>>(text));
    // Runs whatever is pending on the shared loop after the timing has ended, so it is not carried
    // into a later benchmark.
    quiet().loop->runPending();
}
BENCHMARK(ThemeJSONLoad)->Unit(benchmark::kMillisecond);

void BareParse(benchmark::State& state)
{
    // nlohmann's own parser: Platform::parseJSON takes a faster reader of ours first, which is no anchor.
    const auto& text = largeThemeJSON();
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::JSON::parse(text));
}
BENCHMARK(BareParse)->Unit(benchmark::kMillisecond);

void ThemeData(benchmark::State& state)
{
    // One theme is decoded up front and written out repeatedly, so only data() is timed.
    auto theme = Platform::JSONDecoder().decode<std::shared_ptr<ZelvoTheme>>(largeThemeJSON());
    for (auto _ : state)
        benchmark::DoNotOptimize(theme->data());
    quiet().loop->runPending();
}
BENCHMARK(ThemeData)->Unit(benchmark::kMillisecond);

void BarePrettyDump(benchmark::State& state)
{
    // Parsed once here, which leaves only the formatting in the loop.
    auto json = Platform::parseJSON(largeThemeJSON());
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::serializeJSON(json, Platform::OutputFormatting::prettyPrinted));
}
BENCHMARK(BarePrettyDump)->Unit(benchmark::kMillisecond);

void ItemWriteForwarded(benchmark::State& state)
{
    auto theme = Platform::JSONDecoder().decode<std::shared_ptr<ZelvoTheme>>(largeThemeJSON());
    // Loading has to finish before the observers are attached, or its own changes could reach them
    // and mix with the measured writes. The second call then drains what is still queued.
    quiet().loop->runUntil([&] { return theme->themeIsLoaded; });
    quiet().loop->runPending();
    std::vector<Platform::AnyCancellable> observers;
    int received = 0;
    for (int i = 0; i < 10; ++i) {
        // Observers 1, 4 and 7 listen to spacingsChanged and the other seven to themeChanged, so
        // both subjects have receivers.
        auto& subject = i % 3 == 0 ? theme->themeChanged : i % 3 == 1 ? theme->spacingsChanged : theme->themeChanged;
        observers.push_back(subject.sink([&](const auto&) { ++received; }));
    }
    auto step = theme->spacings.value()[3];
    double rem = 0;
    // The value grows by 0.25 each time, so no write repeats the one before it.
    for (auto _ : state)
        step->remValue = (rem += 0.25);
    benchmark::DoNotOptimize(received);
}
BENCHMARK(ItemWriteForwarded)->Unit(benchmark::kMicrosecond);

// The same sends on bare subjects: the item's own subject, then the two subjects the theme forwards to, with the
// same ten observers.
void BareSubjectSends(benchmark::State& state)
{
    // The subjects are declared before the observers, so they are destroyed after the
    // subscriptions whose callbacks refer to them.
    Platform::PassthroughSubject<int> item, themeChanged, spacingsChanged;
    Platform::PassthroughSubject<void> willChange;
    std::vector<Platform::AnyCancellable> observers;
    int received = 0;
    // The same split as in ItemWriteForwarded: three on spacingsChanged and seven on themeChanged.
    for (int i = 0; i < 10; ++i)
        observers.push_back((i % 3 == 1 ? spacingsChanged : themeChanged).sink([&](int) { ++received; }));
    // Plays the theme's part: one item send goes on to both subjects and reaches all ten
    // observers, with one more send to a subject that has none.
    observers.push_back(item.sink([&](int v) {
        themeChanged.send(v);
        spacingsChanged.send(v);
        willChange.send();
    }));
    // Stands for the item's stored value, so that the anchor pays for a published field write as
    // well as for the sends.
    Platform::Published<double> field(0.0);
    double rem = 0;
    for (auto _ : state) {
        field = (rem += 0.25);
        item.send(1);
    }
    benchmark::DoNotOptimize(received);
}
BENCHMARK(BareSubjectSends)->Unit(benchmark::kMicrosecond);

void CustomListWrite(benchmark::State& state)
{
    auto theme = Platform::JSONDecoder().decode<std::shared_ptr<ZelvoTheme>>(largeThemeJSON());
    // The same list is assigned on every pass, so the work per write stays constant.
    auto strips = theme->colorStrips.value();
    for (auto _ : state)
        theme->colorStrips = strips;
    quiet().loop->runPending();
}
BENCHMARK(CustomListWrite)->Unit(benchmark::kMicrosecond);

void HashMapOfTheSameKeys(benchmark::State& state)
{
    auto theme = Platform::JSONDecoder().decode<std::shared_ptr<ZelvoTheme>>(largeThemeJSON());
    auto strips = theme->colorStrips.value();
    // Keys are computed before the loop, so the anchor pays for hashing and inserting but not for
    // standardising names.
    std::vector<std::string> keys;
    for (const auto& strip : strips)
        keys.push_back(strip->standardizedColorName());
    for (auto _ : state) {
        // A new map each pass means its allocation and destruction are timed too. With
        // insert_or_assign, a repeated key would keep the last strip.
        std::unordered_map<std::string, std::shared_ptr<ColorStrip>> map;
        for (std::size_t i = 0; i < strips.size(); ++i)
            map.insert_or_assign(keys[i], strips[i]);
        benchmark::DoNotOptimize(map);
    }
    quiet().loop->runPending();
}
BENCHMARK(HashMapOfTheSameKeys)->Unit(benchmark::kMicrosecond);

void BaseListWriteOnADevelopersTheme(benchmark::State& state)
{
    auto theme = Platform::JSONDecoder().decode<std::shared_ptr<ZelvoTheme>>(largeThemeJSON());
    // The base lists are filled before the developer flag is set, so this preparation is not done
    // as writes on a developer's theme.
    theme->baseColorStrips = theme->colorStrips.value();
    theme->baseShadows = theme->shadows.value();
    theme->baseTypographies = theme->typographies.value();
    theme->isDevTheme = true;
    auto shadows = theme->shadows.value();
    for (auto _ : state)
        theme->baseShadows = shadows;
    quiet().loop->runPending();
}
BENCHMARK(BaseListWriteOnADevelopersTheme)->Unit(benchmark::kMillisecond);

void OneSnapshot(benchmark::State& state)
{
    auto theme = Platform::JSONDecoder().decode<std::shared_ptr<ZelvoTheme>>(largeThemeJSON());
    // Fills the same three base lists as the benchmark above, so the snapshot covers comparable
    // content, but leaves the developer flag alone.
    theme->baseColorStrips = theme->colorStrips.value();
    theme->baseShadows = theme->shadows.value();
    theme->baseTypographies = theme->typographies.value();
    for (auto _ : state)
        benchmark::DoNotOptimize(theme->baseSettingsSnapshot());
    quiet().loop->runPending();
}
BENCHMARK(OneSnapshot)->Unit(benchmark::kMillisecond);

}
