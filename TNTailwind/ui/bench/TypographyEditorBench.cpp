// The typography page: selecting another typography while a text style pane shows (the pane follows the
// selection, its colour manager is rebound and its rows and font pickers are brought to the theme; a family is
// renamed each round so the pickers are refilled from 30 families and 50 font styles), and the list's answer to
// typographiesChanged with 100 typographies (one moved from the front to the end).

#include "BenchApplication.h"

#include <TNTailwindUI/ThemeItemListView.h>
#include <TNTailwindUI/TypographyEditorView.h>

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/TailwindEditorUIModel.h>

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace TNTailwindUI;

namespace {

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Builds 15 custom and 15 base families, 25 custom and 25 base font styles, and the requested
// number of typographies. The callers index or move within that number: 20 for the selection
// benchmark, 100 for the list benchmark.
std::shared_ptr<TNTailwind::ZelvoTheme> typographyTheme(int typographies)
{
    auto theme = TNTailwind::ZelvoTheme::make();
    for (int i = 0; i < 100 && !theme->themeIsLoaded; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    TNTailwind::ZelvoTheme::List<TNTailwind::FontFamily> families, baseFamilies;
    TNTailwind::ZelvoTheme::List<TNTailwind::FontStyle> styles, baseStyles;
    for (int i = 0; i < 15; ++i) {
        families.push_back(std::make_shared<TNTailwind::FontFamily>("family-" + std::to_string(i), "Arial, sans-serif"));
        baseFamilies.push_back(std::make_shared<TNTailwind::FontFamily>("base-family-" + std::to_string(i), "Georgia, serif"));
    }
    for (int i = 0; i < 25; ++i) {
        styles.push_back(std::make_shared<TNTailwind::FontStyle>("style-" + std::to_string(i), 1 + i % 9));
        baseStyles.push_back(std::make_shared<TNTailwind::FontStyle>("base-style-" + std::to_string(i), 1 + i % 7));
    }
    theme->fontFamilies = families;
    theme->baseFontFamilies = baseFamilies;
    theme->fontStyles = styles;
    theme->baseFontStyles = baseStyles;
    TNTailwind::ZelvoTheme::List<TNTailwind::Typography> list;
    for (int i = 0; i < typographies; ++i)
        list.push_back(TNTailwind::Typography::make("typography-" + std::to_string(i)));
    theme->typographies = list;
    // Lets queued reactions to the new lists run before the caller builds its page.
    settle();
    return theme;
}

void BM_SelectTypographyWithStylePane(benchmark::State& state)
{
    bench::application();
    auto theme = typographyTheme(20);
    auto model = TNTailwind::TailwindEditorUIModel::make();
    // Both selections are made before the page is built, so that it can open on a text style. The
    // loop below uses the style pane without checking for null and depends on one being shown.
    model->selectedTypography = theme->typographies.value()[0];
    model->selectedTypographyStyle = TNTailwind::TailwindEditorUIModel::TypographyStyle::h2;
    TypographyEditorView view(theme, model);
    view.resize(1000, 740);
    view.show();
    settle();
    int round = 0;
    for (auto _ : state) {
        ++round;
        theme->fontFamilies.value()[0]->name = "family-" + std::to_string(round);
        // The first typography is selected already, so the rounds begin with index 1 and come back
        // to index 0 at round 20. With 20 entries, a round's selection differs from the one
        // before.
        model->selectedTypography = theme->typographies.value()[std::size_t(round % 20)];
        // Refreshed from the outside in: the page first, then the pane it holds, then the style
        // pane within that. The pointers are fetched anew for each call, so a pane replaced by an
        // earlier refresh is not used.
        view.refresh();
        view.pane()->refresh();
        view.pane()->stylePane()->refresh();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Compares the style object held by the colour manager with the h2 of the typography just
        // selected. A pane still bound to the previous typography turns the run into an error
        // instead of a misleadingly short time.
        if (view.pane()->stylePane()->colorManager().style() != theme->typographies.value()[std::size_t(round % 20)]->h2)
            state.SkipWithError("not rebound");
    }
}
BENCHMARK(BM_SelectTypographyWithStylePane)->Unit(benchmark::kMillisecond);

void BM_TypographyListReactsToTypographiesChanged(benchmark::State& state)
{
    bench::application();
    auto theme = typographyTheme(100);
    auto model = TNTailwind::TailwindEditorUIModel::make();
    TypographyEditorView view(theme, model);
    view.resize(1000, 740);
    view.show();
    settle();
    for (auto _ : state) {
        // Offset 100 is the end of the 100 entries, so the front one goes last and the others move
        // up by one; after 100 rounds the order is the original again. The list keeps its length
        // throughout.
        theme->moveTypography({ 0 }, 100);
        // Only the move and the list's refresh are timed: there is no repaint and no turn of the
        // event loop in this loop.
        view.list()->refresh();
    }
}
BENCHMARK(BM_TypographyListReactsToTypographiesChanged)->Unit(benchmark::kMillisecond);

}
