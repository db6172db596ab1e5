// One keystroke in the web-font browser's search field over a catalogue of 1 700 families: the filter off the main
// thread, the answer on the main loop, the list updated; beside it, a bare case-folded search over the same names.

#include <TNTailwindUI/GoogleFontView.h>

#include <TNTailwind/theme/FontFamily.h>

#include <TNZelvoExtensionsUI/QtMainExecutor.h>

#include <Platform/JSONCoding.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>

#include <unicode/unistr.h>

#include <benchmark/benchmark.h>

#include <string>

using namespace TNTailwind;
using namespace TNTailwindUI;

namespace {

// Qt allows one application object per process, so the function returns early when one exists. The
// object is never deleted and lasts until the process ends.
void fontApplication()
{
    // Static because QApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "GoogleFontViewBench";
    static char* argv[] = { name, nullptr };
    if (QCoreApplication::instance())
        return;
    // Must come before the constructor below, which reads it to pick the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    TNZelvoExtensionsUI::QtMainExecutor::install();
}

// The catalogue in the service's shape: 1 700 families with one to eighteen files each, in four categories.
GoogleFontList catalogue()
{
    // Built and decoded on the first call only; later calls return the finished list, so the JSON
    // work stays out of the timed loops.
    static const GoogleFontList fonts = [] {
        const char* styles[] = { "100", "100italic", "200", "200italic", "300", "300italic", "regular", "italic", "500",
            "500italic", "600", "600italic", "700", "700italic", "800", "800italic", "900", "900italic" };
        const char* categories[] = { "sans-serif", "serif", "display", "handwriting" };
        std::string json = R"({"kind":"webfonts#webfontList","items":[)";
        for (int i = 0; i < 1700; ++i) {
            json += i ? "," : "";
            json += R"({"family":"Family )" + std::to_string(i) + R"(","version":"v1","files":{)";
            // Gives 1, 8, 15 and 4 files for the first four families. As 7 and 18 share no factor,
            // each count from 1 to 18 occurs, and none runs past the 18 styles.
            int count = 1 + (i * 7) % 18;
            for (int s = 0; s < count; ++s) {
                json += s ? "," : "";
                json += "\"" + std::string(styles[s]) + "\":\"https://fonts.example.test/s/family" + std::to_string(i) + "/" + std::to_string(s) + ".ttf\"";
            }
            json += R"(},"category":")" + std::string(categories[i % 4]) + R"("})";
        }
        return Platform::JSONDecoder().decode<GoogleResponse>(json + "]}").items;
    }();
    return fonts;
}

void BM_SearchKeystrokeInTheBrowser(benchmark::State& state)
{
    fontApplication();
    auto family = std::make_shared<FontFamily>("body", std::shared_ptr<const GoogleFont>());
    GoogleFontView view(std::make_shared<GoogleFonts>([] { return catalogue(); }), family);
    view.resize(760, 700);
    view.show();
    auto* rows = view.list()->model();
    // Waits until the catalogue has been loaded and listed, so the first fill is not part of the
    // timing.
    while (rows->rowCount() != 1700)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The two texts must match different numbers of families: the timed loop knows the answer has
    // arrived only by the row count changing to the expected one.
    const std::string texts[] = { "famILY 1", "family 12" };
    std::size_t expected[2];
    for (int i = 0; i < 2; ++i)
        expected[i] = WebFontBrowserModel::filter(catalogue(), WebFontBrowserModel::allFonts, texts[i]).size();
    int which = 0;
    for (auto _ : state) {
        // Starts with index 1 and then alternates, so each pass sets a text that differs from the
        // one before.
        which = 1 - which;
        view.model().setSearchText(texts[which]);
        while (std::size_t(rows->rowCount()) != expected[which])
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        // One more round within the timed part, for events the list update may have left queued.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}
BENCHMARK(BM_SearchKeystrokeInTheBrowser)->Unit(benchmark::kMillisecond);

void BM_BareCaseFoldedSearch(benchmark::State& state)
{
    auto fonts = catalogue();
    int which = 0;
    for (auto _ : state) {
        which = 1 - which;
        // Folded inside the loop because a real keystroke would bring a new needle each time.
        icu::UnicodeString needle = icu::UnicodeString::fromUTF8(which ? "family 12" : "famILY 1");
        needle.foldCase();
        std::size_t found = 0;
        for (const auto& font : fonts) {
            icu::UnicodeString name = icu::UnicodeString::fromUTF8(font->family);
            // foldCase changes the name in place and returns it, and the comparison adds 0 or 1.
            // "family 1" matches 1, 10 to 19, 100 to 199 and 1000 to 1699, which is 811 names;
            // "family 12" matches 1 + 10 + 100 = 111.
            found += name.foldCase().indexOf(needle) >= 0;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BareCaseFoldedSearch)->Unit(benchmark::kMillisecond);

// The browser's filter alone (the work of the task, without the thread hop and the list update).
void BM_BrowserFilterAlone(benchmark::State& state)
{
    // Fetched before the loop, so that building the catalogue is not timed.
    auto fonts = catalogue();
    int which = 0;
    for (auto _ : state) {
        which = 1 - which;
        benchmark::DoNotOptimize(WebFontBrowserModel::filter(fonts, WebFontBrowserModel::allFonts, which ? "family 12" : "famILY 1"));
    }
}
BENCHMARK(BM_BrowserFilterAlone)->Unit(benchmark::kMillisecond);

}
