// The border rows: one theme change with 40 border widths and 40 border radii reaching each editor (its entries
// and its four pop-ups rebuilt; two themes alternate, so every change rebuilds). Offscreen.

#include "support/InspectorFixture.h"

#include <TNZelvoInspector/BorderEditorModels.h>
#include <TNZelvoInspector/ThemeBorderContextModels.h>
#include <TNZelvoInspector/view/BorderEditorViews.h>
#include <TNZelvoInspector/view/RowEnvironment.h>
#include <TNZelvoInspector/view/SpacingPopup.h>
#include <TNZelvoInspector/view/ThemeBorderVCs.h>
#include <TNZelvoInspector/view/ZelvoNSPopup.h>

#include <TNTailwind/theme/BorderStep.h>

#include "BenchApplication.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace TNZelvoInspector;
using namespace TNZelvoInspectorTests;

namespace {

QApplication& borderApplication() { return TNZelvoInspectorBench::application(); }

std::shared_ptr<const TNElement::TNElementPropertyProtocol> borderProperty(const std::string& kind)
{
    // The kind is used twice, as the value of "kind" and as the key of its settings object:
    // "themeBorderWidth" gives "kind":"themeBorderWidth" and
    // "themeBorderWidth":{"propertyName":"edge"}.
    return property(R"({"identifier":"B","title":"Border","responsive":true,"kind":")" + kind + R"(",")" + kind + R"(":{"propertyName":"edge"}})");
}

/// A theme of 40 custom border widths and 40 custom border radii (no base steps), named after `prefix`.
std::shared_ptr<TNTailwind::ZelvoTheme> themeOfSteps(const std::string& prefix)
{
    auto theme = TNTailwind::ZelvoTheme::make();
    // Both base lists are emptied first, so the theme's steps are just the 40 custom ones set
    // below.
    theme->baseBorderWidths.set({});
    theme->baseBorderRadii.set({});
    std::vector<std::shared_ptr<TNTailwind::BorderWidth>> widths;
    std::vector<std::shared_ptr<TNTailwind::BorderRadius>> radii;
    for (int i = 0; i < 40; ++i) {
        // With prefix "a" the steps run from a0 to a39, the widths from 0 to 39 * 0.0625 = 2.4375
        // and the radii from 0 to 39 * 0.125 = 4.875.
        widths.push_back(std::make_shared<TNTailwind::BorderWidth>(prefix + std::to_string(i), 0.0625 * i));
        radii.push_back(std::make_shared<TNTailwind::BorderRadius>(prefix + std::to_string(i), 0.125 * i));
    }
    theme->borderWidths.set(widths);
    theme->borderRadii.set(radii);
    return theme;
}

// Row is the widget and Model the context model it is configured with. The kind has to be one for
// which the registry makes a Model, since the cast gives null for another type and the height is
// read from the result.
template <class Row, class Model>
void themeChange(benchmark::State& state, const std::string& kind)
{
    // A QApplication has to exist before the first widget, here the Row below, is constructed.
    borderApplication();
    InspectorEnvironment environment;
    ModelRegistry models;
    registerBuiltins(models);
    RowEnvironment rows;
    auto page = std::make_shared<TestPage>();
    page->recording = false;
    auto model = std::dynamic_pointer_cast<Model>(makeItemModel(environment.params(borderProperty(kind), Context::make(), page), models));
    // Declared after the environment, registry and page, so it is destroyed before them.
    Row row;
    row.configure(model, rows);
    row.resize(320, int(model->height(320)));
    row.show();
    QApplication::processEvents();
    // Both themes are built ahead of the loop, which leaves their construction out of the timing.
    // Their step names differ, a0 against b0.
    const std::shared_ptr<TNTailwind::ZelvoTheme> themes[] = { themeOfSteps("a"), themeOfSteps("b") };
    int turn = 0;
    for (auto _ : state) {
        row.themeDidChange(themes[turn++ % 2]);
        benchmark::DoNotOptimize(row.editorView()->popup(0)->popup()->count());
    }
    // Reports the size of the first pop-up after the last change, so a run with unexpectedly few
    // entries can be told from a fast one.
    state.counters["entries"] = double(row.editorView()->popup(0)->popup()->count());
}

void BM_BorderWidthThemeChange40Steps(benchmark::State& state)
{
    themeChange<ThemeBorderWidthVC, ThemeBorderWidthContextModel>(state, "themeBorderWidth");
}
BENCHMARK(BM_BorderWidthThemeChange40Steps)->Unit(benchmark::kMillisecond);

void BM_BorderRadiusThemeChange40Steps(benchmark::State& state)
{
    themeChange<ThemeBorderRadiusVC, ThemeBorderRadiusContextModel>(state, "themeBorderRadius");
}
BENCHMARK(BM_BorderRadiusThemeChange40Steps)->Unit(benchmark::kMillisecond);

}
