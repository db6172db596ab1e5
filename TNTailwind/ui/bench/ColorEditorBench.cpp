// The colour palette's reaction to one theme change on a theme of 200 strips: a strip added, renamed or
// recoloured. The row model alone (the two groups read anew), and the whole update of a shown palette: the
// queued rebuild and row refreshes and the repaint of what they marked, as the window's backing store does it. The change itself (for a recolour
// the colour-scale engine) is the theme's work and is not timed; fixed iteration counts keep that untimed work
// from multiplying.

#include "BenchApplication.h"

#include <TNTailwindUI/ColorEditorView.h>

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/ColorEditorModel.h>

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace TNTailwind;
using namespace TNTailwindUI;
using TNZelvoExtensions::Brightness;

namespace {

enum Change { added, renamed, recoloured, unchanged };

std::shared_ptr<ZelvoTheme> themeWith200Strips()
{
    auto theme = ZelvoTheme::make();
    ZelvoTheme::List<ColorStrip> strips;
    for (int i = 0; i < 200; ++i) {
        std::map<std::string, std::string> shades;
        for (auto shade : Brightness::allCases)
            shades[Brightness(shade).stringValue()] = i % 2 ? "#336699" : "#aa6633";
        strips.push_back(ColorStrip::fromConfiguration("Strip " + std::to_string(i), std::nullopt, shades));
    }
    theme->colorStrips = strips;
    return theme;
}

// One change of the given kind; `flip` alternates so the theme keeps its size and no write repeats the last.
void change(ZelvoTheme& theme, Change kind, bool flip)
{
    // A strip in view, so its row is repainted.
    auto strip = theme.colorStrips.value()[3];
    switch (kind) {
    case added:
        if (flip)
            theme.addColor();
        else
            theme.removeColorStrip(*theme.colorStrips.value().back());
        break;
    case renamed:
        strip->name = flip ? "Renamed" : "Strip 3";
        break;
    case recoloured:
        strip->color = flip ? Platform::Color { 0.8, 0.2, 0.1, 1 } : Platform::Color { 0.2, 0.4, 0.6, 1 };
        break;
    case unchanged:
        break;
    }
}

void PaletteRowModel(benchmark::State& state)
{
    bench::application();
    auto theme = themeWith200Strips();
    ColorPaletteModel palette(theme);
    const auto kind = Change(state.range(0));
    bool flip = false;
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        change(*theme, kind, flip = !flip);
        state.ResumeTiming();
        for (const auto& group : palette.groups())
            rows += group.rows.size();
    }
    benchmark::DoNotOptimize(rows);
}
BENCHMARK(PaletteRowModel)->ArgName("added_renamed_recoloured")->DenseRange(0, 2)->Iterations(200)->Unit(benchmark::kMicrosecond);

void PaletteWholeUpdate(benchmark::State& state)
{
    bench::application();
    auto theme = themeWith200Strips();
    auto model = std::make_shared<ColorEditorModel>();
    ColorEditorView view(theme, model);
    view.resize(760, 700);
    view.show();
    // The first paint of the whole view is not part of an update.
    QApplication::processEvents();
    QApplication::processEvents();
    // Counts the widgets painted, to show that the update is drawn.
    struct PaintCounter : QObject {
        std::int64_t count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Paint;
            return false;
        }
    } painted;
    view.installEventFilter(&painted);
    for (auto* child : view.findChildren<QWidget*>())
        child->installEventFilter(&painted);
    const auto kind = Change(state.range(0));
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        change(*theme, kind, flip = !flip);
        state.ResumeTiming();
        // The rebuild runs first; the repaint it asks for is the next posted event.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    state.counters["paints"] = benchmark::Counter(double(painted.count), benchmark::Counter::kAvgIterations);
    benchmark::DoNotOptimize(view.rows(ColorStripGroup::Kind::custom).size());
}
// The fourth form changes nothing: the event loop's own cost, as the baseline of the others.
BENCHMARK(PaletteWholeUpdate)->ArgName("added_renamed_recoloured_unchanged")->DenseRange(0, 3)->Iterations(100)->Unit(benchmark::kMillisecond);

}
