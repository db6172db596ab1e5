// The four-side spacing row: a theme change with 100 custom steps and negation on (the editor's 202 entries and
// its four pop-ups rebuilt), and one drag step of a number field from the mouse move to the page's store over a
// real context (editor model, row, item model, responsive handler, recording page that stores). Offscreen.

#include "support/InspectorFixture.h"

#include <TNZelvoInspector/SpacingModel.h>
#include <TNZelvoInspector/ThemeSpacingContextModel.h>
#include <TNZelvoInspector/view/SpacingNumberField.h>
#include <TNZelvoInspector/view/SpacingView.h>
#include <TNZelvoInspector/view/ThemeSpacingVC.h>

#include <TNTailwind/theme/Spacing.h>

#include "BenchApplication.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

using namespace TNZelvoInspector;
using namespace TNZelvoInspectorTests;

namespace {

// Sets up a spacing row over a real context and times two ways of changing it. The fixture stores
// a value, makes the item model through the registry and then feeds the row from that model, so
// the value is already in the context when the model is made. One benchmark hands the row two
// themes in turn; the other drags the top number field with mouse events. Setup is outside the
// timed loops.
QApplication& spacingApplication() { return TNZelvoInspectorBench::application(); }

std::shared_ptr<const TNElement::TNElementPropertyProtocol> translateProperty()
{
    return property(R"({"identifier":"S","title":"Offset","responsive":true,"kind":"themeSpacing","themeSpacing":{"propertyName":"pad","mode":"translate","allowNegative":false}})");
}

struct Row {
    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    ModelRegistry models;
    std::unique_ptr<ThemeSpacingVC> row;
    std::shared_ptr<ThemeSpacingContextModel> model;

    explicit Row(bool custom)
    {
        spacingApplication();
        registerBuiltins(models);
        page->store = context;
        page->recording = false;
        TNZelvoExtensions::TNThemeSpacingValue value;
        value.useCustomSpacing = custom;
        ResponsiveContextValue stored;
        stored.setSpacing("base", value);
        // The key has to equal the propertyName in translateProperty(), "pad", for the model to be
        // bound to this value.
        context->setValue<std::optional<ContextValue>>("pad", ContextValue::responsive(stored));
        // The model is looked up through the registry, so the builtins are registered before this.
        // The property's kind has to lead to a ThemeSpacingContextModel, as the lines below use
        // the result at once.
        model = std::dynamic_pointer_cast<ThemeSpacingContextModel>(makeItemModel(environment.params(translateProperty(), context, page), models));
        row = std::make_unique<ThemeSpacingVC>();
        row->model = model;
        // The row is fed directly from the model, first the theme and then the current value, with
        // no inspector list around it.
        row->themeDidChange(model->theme);
        row->updateSpacingModel(model->currentSpacingValue());
        row->resize(320, 95);
        row->show();
        QApplication::processEvents();
    }
};

std::shared_ptr<TNTailwind::ZelvoTheme> themeOfSteps(int count, const std::string& prefix)
{
    auto theme = TNTailwind::ZelvoTheme::make();
    // With the base list emptied, the theme holds just the steps made here. For count 100 and
    // prefix "a" they run from "a0" with 0 to "a99" with 24.75.
    theme->baseSpacings.set({});
    std::vector<std::shared_ptr<TNTailwind::Spacing>> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back(std::make_shared<TNTailwind::Spacing>(prefix + std::to_string(i), 0.25 * i));
    theme->spacings.set(steps);
    return theme;
}

void BM_SpacingThemeChange100Steps(benchmark::State& state)
{
    Row fixture(false);
    // The prefixes differ so that no step name occurs in both themes; each change therefore
    // replaces all the names.
    const std::shared_ptr<TNTailwind::ZelvoTheme> themes[] = { themeOfSteps(100, "a"), themeOfSteps(100, "b") };
    int turn = 0;
    for (auto _ : state) {
        fixture.row->themeDidChange(themes[turn++ % 2]);
        benchmark::DoNotOptimize(fixture.row->spacingModel()->items().size());
    }
}
BENCHMARK(BM_SpacingThemeChange100Steps)->Unit(benchmark::kMillisecond);

void BM_SpacingDragStep(benchmark::State& state)
{
    Row fixture(true);
    auto* field = fixture.row->spacingView()->numberField(SpacingModel::Side::top);
    auto send = [&](QEvent::Type type, QPointF at) {
        // A move names no button as its cause but reports the left one as held; a release names
        // the left button and reports none as held.
        QMouseEvent event(type, at, field->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &event);
    };
    send(QEvent::MouseButtonPress, { 35, 9 });
    // The position is never wrapped, so each move goes on in the same direction: after 100 moves x
    // is 1035. The release then happens at the last position reached.
    double x = 35;
    for (auto _ : state) {
        x += 10; // t moves 5 past the last step: exactly one step per move
        send(QEvent::MouseMove, { x, 9 });
    }
    send(QEvent::MouseButtonRelease, { x, 9 });
    // The end value depends on how many iterations ran; it shows that the moves reached the editor
    // model.
    state.counters["value"] = double(fixture.row->spacingModel()->top());
}
BENCHMARK(BM_SpacingDragStep)->Unit(benchmark::kMicrosecond);

}
