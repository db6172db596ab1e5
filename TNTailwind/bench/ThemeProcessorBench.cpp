// The content slimmer on a 1 MB page against one case-insensitive search for "class=" over the same text, and a
// page through the theme's processor (configuration from a realistic theme, encoding, slimming, engine) against
// the engine call with the configuration text and the content prepared beforehand, for both Tailwind versions.

#include <TNTailwind/TNTailwind.h>
#include <TNTailwind/TailwindConfig.h>
#include <TNTailwind/TailwindContentSlimmer.h>
#include <TNTailwind/ThemeProcessor.h>

#include <Platform/MainExecutor.h>
#include <Platform/TaskHandle.h>

#include <benchmark/benchmark.h>

using namespace TNTailwind;

namespace {

// Times two pairs over generated HTML: slimming against a plain scan on a page of about 1 MiB, and
// the theme's processor against a direct engine call on a page of about 40 KiB. Both page texts
// are statics first built outside the timed loops. The theme builder installs the main executor
// and a font catalogue that throws before it makes anything. Both engine benchmarks take the
// Tailwind version from their argument and make one untimed call first.
struct Quiet {
    Quiet()
    {
        Platform::setMainExecutor(loop);
        replaceSharedWebFontCatalogue(std::make_shared<GoogleFonts>([]() -> GoogleFontList { throw GoogleFontsError("none"); }));
    }
    // Members are initialised before the constructor body runs, so the loop already exists when
    // the constructor installs it, although it is declared below.
    std::shared_ptr<Platform::MainLoopExecutor> loop = std::make_shared<Platform::MainLoopExecutor>();
};

void quiet()
{
    // The static makes the installation happen once, however many themes are built, and keeps the
    // loop alive until the program ends.
    static Quiet instance;
}

// A page of sections, each with headings, paragraphs of text, links, a few repeated and a few unique class lists,
// and now and then an inline script.
std::string page(std::size_t bytes)
{
    std::string html = "<!DOCTYPE html><html><head><title>Page</title></head><body class=\"bg-white text-gray-900\">";
    // The size is tested only before a section is added, so the result overshoots the requested
    // size by up to one section plus the closing tags.
    for (int i = 0; html.size() < bytes; ++i) {
        std::string n = std::to_string(i);
        // The shade cycles through nine values: section 0 gives 100, section 8 gives 900 and
        // section 9 starts again at 100. These class names therefore repeat, while the id is
        // unique.
        html += "<section class=\"py-12 md:py-24 bg-brand-" + std::to_string(100 * (1 + i % 9)) + "\" id=\"s" + n + "\">";
        html += "<div class=\"container mx-auto px-4\"><h2 class=\"text-3xl font-bold tracking-tight\">Section " + n + "</h2>";
        html += "<p class=\"mt-4 text-lg leading-8 text-gray-600\">Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do "
                "eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation "
                "ullamco laboris nisi ut aliquip ex ea commodo consequat.</p>";
        // The section number is part of the hover class, so each section adds one class name found
        // nowhere else and the set of names grows with the page.
        html += "<a href=\"/page-" + n + ".html\" class=\"inline-flex items-center rounded-md px-3 py-2 hover:bg-brand-" + n
            + " text-sm\" data-id=\"" + n + "\">Read more</a>";
        html += "<ul class=\"mt-6 space-y-2\"><li class=\"flex gap-x-3\">One</li><li class=\"flex gap-x-3\">Two</li></ul></div>";
        // Sections 0, 25, 50 and so on get a script whose class names, such as w-25, stand in
        // quoted strings outside any class attribute.
        if (i % 25 == 0)
            html += "<script>document.getElementById('s" + n + "').classList.add('is-ready', 'w-" + n + "');</script>";
        html += "</section>";
    }
    return html + "</body></html>";
}

const std::string& megabytePage()
{
    static const std::string text = page(1 << 20);
    return text;
}

// The anchor: every "class=" found by one forward, ASCII case-insensitive search.
std::size_t countClassAttributes(std::string_view text)
{
    static constexpr std::string_view pattern = "class=";
    std::size_t count = 0;
    // Adding the pattern's length to i, rather than subtracting it from the text's size, avoids
    // unsigned wrap-around on texts under six bytes and keeps text[i + k] in range.
    for (std::size_t i = 0; i + pattern.size() <= text.size(); ++i) {
        std::size_t k = 0;
        // Setting bit 0x20 folds an ASCII capital to lower case: 'C' is 0x43 and becomes 0x63. The
        // equals sign is compared as it stands, because 0x3D already has that bit and the control
        // byte 0x1D would otherwise match it.
        while (k < pattern.size() && (static_cast<unsigned char>(text[i + k]) | (pattern[k] == '=' ? 0 : 0x20)) == static_cast<unsigned char>(pattern[k]))
            ++k;
        if (k == pattern.size()) {
            ++count;
            // Skips the match together with the loop's own increment: a match at 10 moves i to 15
            // and the next test starts at 16.
            i += pattern.size() - 1;
        }
    }
    return count;
}

void SlimMegabytePage(benchmark::State& state)
{
    const std::string& html = megabytePage();
    for (auto _ : state)
        benchmark::DoNotOptimize(TailwindContentSlimmer::slim(html));
    state.SetBytesProcessed(state.iterations() * html.size());
}
BENCHMARK(SlimMegabytePage)->Unit(benchmark::kMillisecond);

void FindClassAttributesAnchor(benchmark::State& state)
{
    const std::string& html = megabytePage();
    for (auto _ : state)
        benchmark::DoNotOptimize(countClassAttributes(html));
    state.SetBytesProcessed(state.iterations() * html.size());
}
BENCHMARK(FindClassAttributesAnchor)->Unit(benchmark::kMillisecond);

// A site's theme: its default screens, twelve strips, spacing, font styles and families, shadows, three
// typographies.
std::shared_ptr<ZelvoTheme> realisticTheme(TailwindVersion version)
{
    // Has to precede making the theme, so that it meets the quiet catalogue and the installed
    // executor.
    quiet();
    auto theme = ZelvoTheme::make();
    theme->baseTailwindVersion = version;
    ZelvoTheme::List<ColorStrip> strips;
    const char* colors[] = { "#1d4ed8", "#0f766e", "#b91c1c", "#a16207", "#6d28d9", "#be185d", "#334155", "#15803d", "#c2410c", "#0369a1",
        "#4d7c0f", "#7e22ce" };
    int index = 0;
    for (const char* color : colors)
        strips.push_back(std::make_shared<ColorStrip>(index++ == 0 ? "brand" : "Colour " + std::to_string(index), color));
    theme->colorStrips = strips;
    theme->spacings = { std::make_shared<Spacing>("gutter", 1.5), std::make_shared<Spacing>("section", 6) };
    theme->fontStyles = { std::make_shared<FontStyle>("display", 3.75), std::make_shared<FontStyle>("lead", 1.25) };
    theme->fontFamilies = { std::make_shared<FontFamily>("sans", "Inter, sans-serif"), std::make_shared<FontFamily>("serif", "Lora, serif") };
    theme->shadows = { Shadow::fromCSS("card", "0 1px 3px 0 rgb(0 0 0 / 0.1), 0 1px 2px -1px rgb(0 0 0 / 0.1)") };
    theme->typographies = { Typography::make("article"), Typography::make("Blog Post"), Typography::make("footer") };
    return theme;
}

const std::string& sitePage()
{
    static const std::string text = page(40 << 10);
    return text;
}

void ProcessorPage(benchmark::State& state)
{
    // The arguments 0 and 1 registered below are cast straight to the enum, so they must stay
    // valid values of it.
    auto version = static_cast<TailwindVersion>(state.range(0));
    auto theme = realisticTheme(version);
    auto processor = theme->processor();
    Platform::syncWait(processor->process(theme, sitePage())); // contexts made and warmed before timing
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::syncWait(processor->process(theme, sitePage())));
    state.SetLabel(std::string(rawValue(version)));
}
// Wall-clock time is used because syncWait blocks this thread, and work done on another thread
// would be missing from its CPU time.
BENCHMARK(ProcessorPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void EnginePreparedPage(benchmark::State& state)
{
    auto version = static_cast<TailwindVersion>(state.range(0));
    auto theme = realisticTheme(version);
    // The configuration text, the screens and the slimmed content are all computed once here, so
    // the timed call receives finished inputs.
    std::string config = theme->generateTailwindConfig().encodedText().value();
    TailwindScreens screens = theme->getScreens();
    std::string content = TailwindContentSlimmer::slim(sitePage());
    // Matches the warm-up in ProcessorPage, so that neither side of the comparison carries
    // first-call costs.
    Platform::syncWait(TNTailwind::process(config, screens, content, version));
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::syncWait(TNTailwind::process(config, screens, content, version)));
    state.SetLabel(std::string(rawValue(version)));
}
BENCHMARK(EnginePreparedPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}
