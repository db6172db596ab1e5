// The theme value rows over a large theme (200 colour strips, 30 font families, 20 typographies, 50 text
// styles): each row's reaction to one theme change of its kind (pop-up entries rebuilt with the selection kept,
// the colour row's strip looked up again) and one keystroke in the colour chooser's search field (filter, list
// rebuilt). Offscreen; each goal is per operation.

#include "BenchApplication.h"
#include "support/ThemeValueProperties.h"

#include <TNZelvoInspector/ThemePopupContextModels.h>
#include <TNZelvoInspector/view/RowEnvironment.h>
#include <TNZelvoInspector/view/RowRegistry.h>
#include <TNZelvoInspector/view/ThemePopupVCs.h>

#include <TNTailwindUI/ThemeColorChooserVC.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <benchmark/benchmark.h>

using namespace TNZelvoInspector;
using namespace TNZelvoInspectorTests;

namespace {

// Fills a theme with long lists and measures two views that depend on it. The row benchmark runs
// once per kind: it stores a value, makes the model and its row through their registries, and then
// sends the change that belongs to the kind. The chooser benchmark feeds a repeating series of
// search texts to the search field's signal. The theme is filled before models or views are made
// from it, and both loops repaint synchronously so that drawing is included.
void fillLargeTheme(TNTailwind::ZelvoTheme& theme)
{
    std::vector<std::shared_ptr<TNTailwind::ColorStrip>> strips;
    for (int i = 0; i < 200; ++i) {
        // Eight characters hold "#", six hex digits and the terminating null.
        char colour[8];
        // The factors spread the colours while keeping them repeatable: i = 1 gives #255b35. As 37
        // is odd, the first component alone differs for all 200 strips.
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", (i * 37) % 256, (i * 91) % 256, (i * 53) % 256);
        strips.push_back(strip("Colour " + std::to_string(i), colour));
    }
    theme.colorStrips = strips;
    // The base strips are emptied, which leaves the 200 made above as the theme's only ones.
    theme.baseColorStrips = {};
    std::vector<std::shared_ptr<TNTailwind::FontFamily>> families;
    for (int i = 0; i < 30; ++i)
        families.push_back(family("Family " + std::to_string(i)));
    theme.fontFamilies = families;
    theme.baseFontFamilies = { family("heading"), family("body"), family("quote"), family("code") };
    std::vector<std::shared_ptr<TNTailwind::Typography>> typographies;
    for (int i = 0; i < 20; ++i)
        typographies.push_back(TNTailwind::Typography::make("Typography " + std::to_string(i)));
    theme.typographies = typographies;
    theme.baseTypographies = { TNTailwind::Typography::make("article"), TNTailwind::Typography::make("content") };
    std::vector<std::shared_ptr<TNTailwind::FontStyle>> styles;
    for (int i = 0; i < 50; ++i)
        styles.push_back(textStyle("Style " + std::to_string(i)));
    theme.fontStyles = styles;
    theme.baseFontStyles = { textStyle("sm"), textStyle("md"), textStyle("lg") };
}

void BM_ThemeValueRowThemeChange(benchmark::State& state)
{
    TNZelvoInspectorBench::application();
    const char* kinds[] = { "themeFont", "themeTypography", "themeTextStyle", "themeColor" };
    // The benchmark argument is the index into kinds; DenseRange(0, 3) includes both ends, so each
    // of the four has its own run.
    const std::string kind = kinds[state.range(0)];
    InspectorEnvironment environment;
    fillLargeTheme(*environment.theme);
    ModelRegistry models;
    registerBuiltins(models);
    RowRegistry rows;
    registerBuiltinRows(rows);
    RowEnvironment rowEnvironment;
    auto context = Context::make();
    // A colour value refers to a strip by id and therefore needs the filled theme; it takes strip
    // 100 from the middle of the list. The other kinds store a name for the "base" prefix, and
    // "body" is one of the base font families.
    if (kind == "themeColor")
        context->setValue<std::optional<ContextValue>>("key",
            ContextValue::themeColor({ environment.theme->colorStrips.value()[100]->id, TNZelvoExtensions::Brightness::sevenHunred }));
    else
        context->setValue<std::optional<ContextValue>>("key", responsive({ { "base", "body" } }));
    auto page = std::make_shared<TestPage>();
    page->recording = false;
    auto model = makeItemModel(environment.params(themeProperty(kind, kind != "themeColor"), context, page), models);
    // The model's item identifier selects the row kind. The row is made without a parent, so the
    // unique_ptr is its owner.
    std::unique_ptr<QWidget> row(rows.kind(model->itemIdentifier())->make(nullptr));
    rows.configureItem(*row, model, rowEnvironment);
    row->resize(320, int(model->height(320)));
    row->show();
    QApplication::processEvents();
    auto theme = environment.theme;
    // The reference picks one of the theme's own subjects before timing starts, which keeps the
    // string comparisons out of the loop.
    const auto& subject = kind == "themeFont" ? theme->fontFamiliesChanged
        : kind == "themeTypography"           ? theme->typographiesChanged
        : kind == "themeColor"                ? theme->colorStripsChanged
                                              : theme->fontStylesChanged;
    for (auto _ : state) {
        subject.send(theme);
        row->repaint();
    }
    state.SetLabel(kind);
}
BENCHMARK(BM_ThemeValueRowThemeChange)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_ColourChooserKeystroke(benchmark::State& state)
{
    TNZelvoInspectorBench::application();
    InspectorEnvironment environment;
    fillLargeTheme(*environment.theme);
    TNTailwindUI::ThemeColorChooserVC chooser;
    chooser.setTheme(environment.theme);
    chooser.reloadItems();
    chooser.show();
    QApplication::processEvents();
    // The series imitates typing that narrows the search, then jumps to a longer text and clears
    // it; the index wraps so that the series repeats.
    const QString texts[] = { "c", "co", "col", "colo", "colour 1", "" };
    std::size_t index = 0;
    for (auto _ : state) {
        // QLineEdit emits textEdited for user edits but not for setText(), so the signal is
        // emitted directly. The field's own text stays unchanged; the listeners get the string as
        // the argument.
        emit chooser.searchField()->textEdited(texts[index]);
        chooser.repaint();
        index = (index + 1) % std::size(texts);
    }
}
BENCHMARK(BM_ColourChooserKeystroke)->Unit(benchmark::kMicrosecond);

}
