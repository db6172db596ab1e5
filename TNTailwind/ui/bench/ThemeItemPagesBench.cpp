// The font family, font style and shadow pages with 200 custom and 200 theme items: the list's answer to one
// theme change (a custom item renamed, the rows updated by id and repainted), and a click's selection until the
// new detail is built and laid out.

#include "BenchApplication.h"

#include <TNTailwindUI/FontFamilyEditorView.h>
#include <TNTailwindUI/FontStyleEditorView.h>
#include <TNTailwindUI/ShadowEditorView.h>
#include <TNTailwindUI/ThemeItemListView.h>

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/TailwindEditorUIModel.h>

#include <TNZelvoExtensionsUI/QtMainExecutor.h>

#include <QApplication>

#include <functional>

#include <benchmark/benchmark.h>

using namespace TNTailwind;
using namespace TNTailwindUI;

namespace {

// Delivers the events already posted, then runs the event loop once, so that work queued by those
// deliveries gets its turn too. Called before timing starts, it keeps set-up work out of the
// measured loop.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

std::shared_ptr<ZelvoTheme> themeWith200And200()
{
    auto theme = ZelvoTheme::make();
    // Waits for the theme to load by turning the event loop, up to 100 times and for at most about
    // 5 ms a turn. If the theme is still not loaded after that, the set-up goes on without an
    // error. The lists are assigned only after this wait.
    for (int i = 0; i < 100 && !theme->themeIsLoaded; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ZelvoTheme::List<FontFamily> families, baseFamilies;
    ZelvoTheme::List<FontStyle> styles, baseStyles;
    ZelvoTheme::List<Shadow> shadows, baseShadows;
    for (int i = 0; i < 200; ++i) {
        const auto n = std::to_string(i);
        families.push_back(std::make_shared<FontFamily>("family-" + n, "Arial, sans-serif"));
        baseFamilies.push_back(std::make_shared<FontFamily>("base-family-" + n, "Georgia, serif"));
        // The second argument cycles so that neighbours differ: 1 to 9 here (i = 8 gives 9, i = 9
        // gives 1 again) and 1 to 7 for the base styles.
        styles.push_back(std::make_shared<FontStyle>("style-" + n, 1 + i % 9));
        baseStyles.push_back(std::make_shared<FontStyle>("base-style-" + n, 1 + i % 7));
        shadows.push_back(Shadow::fromCSS("shadow-" + n, "0 4px 6px -1px rgb(0 0 0 / 0.1), 0 2px 4px -2px rgb(0 0 0 / 0.1)"));
        baseShadows.push_back(Shadow::fromCSS("base-shadow-" + n, "0 10px 15px -3px rgb(0 0 0 / 0.1)"));
    }
    theme->fontFamilies = families;
    theme->baseFontFamilies = baseFamilies;
    theme->fontStyles = styles;
    theme->baseFontStyles = baseStyles;
    theme->shadows = shadows;
    theme->baseShadows = baseShadows;
    // Reactions queued by the six assignments run here, before a view exists.
    settle();
    return theme;
}

template <class View>
void listReactsToOneThemeChange(benchmark::State& state, const std::function<void(ZelvoTheme&, int)>& rename)
{
    // Has to come before the view, because Qt needs its application object before a widget is
    // constructed.
    bench::application();
    auto theme = themeWith200And200();
    auto model = TailwindEditorUIModel::make();
    View view(theme, model);
    view.resize(900, 700);
    view.show();
    settle();
    int round = 0;
    for (auto _ : state) {
        // The counter is raised before use, so the first round is 1. The event loop is not turned
        // inside this loop; the time covers the change, the direct refresh and the paint.
        rename(*theme, ++round);
        view.list()->refresh();
        // repaint() paints at once, whereas update() would only queue a paint that this loop does
        // not wait for.
        view.list()->viewport()->repaint();
    }
}

void BM_FontFamilyListReactsToOneChange(benchmark::State& state)
{
    listReactsToOneThemeChange<FontFamilyEditorView>(state, [](ZelvoTheme& theme, int round) {
        // Walks through the first ten custom families: round 1 renames index 1, round 10 index 0,
        // round 11 index 1 again. The round in the name makes it differ from the one given ten
        // rounds earlier.
        theme.fontFamilies.value()[std::size_t(round % 10)]->name = "renamed-" + std::to_string(round);
    });
}
BENCHMARK(BM_FontFamilyListReactsToOneChange)->Unit(benchmark::kMillisecond);

void BM_FontStyleListReactsToOneChange(benchmark::State& state)
{
    listReactsToOneThemeChange<FontStyleEditorView>(state, [](ZelvoTheme& theme, int round) {
        theme.fontStyles.value()[std::size_t(round % 10)]->name = "renamed-" + std::to_string(round);
    });
}
BENCHMARK(BM_FontStyleListReactsToOneChange)->Unit(benchmark::kMillisecond);

void BM_ShadowListReactsToOneChange(benchmark::State& state)
{
    // A move: every row from the first to the last changes place.
    listReactsToOneThemeChange<ShadowEditorView>(state, [](ZelvoTheme& theme, int) { theme.moveShadow({ 0 }, 200); });
}
BENCHMARK(BM_ShadowListReactsToOneChange)->Unit(benchmark::kMillisecond);

template <class View>
void selectingARow(benchmark::State& state)
{
    bench::application();
    auto theme = themeWith200And200();
    auto model = TailwindEditorUIModel::make();
    View view(theme, model);
    view.resize(900, 700);
    view.show();
    settle();
    auto& rows = view.list()->itemModel();
    // Looked up once, outside the timing. The loop changes the selection and not the rows, which
    // is what lets the index be reused.
    const auto custom = rows.sectionIndex(ThemeSection::Kind::custom);
    int round = 0;
    for (auto _ : state) {
        // What a click does: the list's selection, the model's, then the page's refresh and the layout.
        view.list()->setCurrentIndex(rows.index(round++ % 2, 0, custom));
        // Called directly so that the new detail is built within this round instead of on a later
        // turn of the event loop.
        view.refresh();
        // Sends just the pending layout requests, for whichever widget they wait; other posted
        // events, such as paints, stay out of the time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!view.detail())
            state.SkipWithError("no detail");
    }
}

void BM_SelectFontFamilyUntilLaidOut(benchmark::State& state) { selectingARow<FontFamilyEditorView>(state); }
BENCHMARK(BM_SelectFontFamilyUntilLaidOut)->Unit(benchmark::kMillisecond);
void BM_SelectFontStyleUntilLaidOut(benchmark::State& state) { selectingARow<FontStyleEditorView>(state); }
BENCHMARK(BM_SelectFontStyleUntilLaidOut)->Unit(benchmark::kMillisecond);
void BM_SelectShadowUntilLaidOut(benchmark::State& state) { selectingARow<ShadowEditorView>(state); }
BENCHMARK(BM_SelectShadowUntilLaidOut)->Unit(benchmark::kMillisecond);

}
