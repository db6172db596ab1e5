// A pane's answer to one change: the model's rows, the row widgets updated in place and the repaint, for a
// spacing pane of 35 base and 200 custom steps; and one keystroke in a name field to the end of its refresh.

#include "BenchApplication.h"

#include <TNTailwindUI/ThemeListEditorView.h>

#include <TNTailwind/ZelvoTheme.h>

#include <TNZelvoExtensionsUI/QtMainExecutor.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace TNTailwind;
using namespace TNTailwindUI;

namespace {

// Unlike the names, the sizes repeat: 0.25 * (i % 40 + 1) runs from 0.25 at i = 0 to 10 at i = 39
// and starts again at i = 40.
std::shared_ptr<ZelvoTheme> themeWith200CustomSteps()
{
    auto theme = ZelvoTheme::make();
    ZelvoTheme::List<Spacing> custom;
    for (int i = 0; i < 200; ++i)
        custom.push_back(std::make_shared<Spacing>("step-" + std::to_string(i), 0.25 * (i % 40 + 1)));
    theme->spacings = custom;
    theme->subscribeToItems();
    for (int i = 0; i < 100 && !theme->themeIsLoaded; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return theme;
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void BM_PaneReactsToOneThemeChange(benchmark::State& state)
{
    bench::application();
    auto theme = themeWith200CustomSteps();
    SpacingEditorView view(theme);
    view.resize(800, 900);
    view.show();
    settle();
    auto item = theme->spacings.value()[100];
    double value = 1.0;
    for (auto _ : state) {
        // Starting from 1.0, the first round writes 2.0 and the next 1.0, so a write differs from
        // the one before it and is a real change.
        value = value == 1.0 ? 2.0 : 1.0;
        item->remValue = value;
        // The pane is not refreshed by hand here: its own queued reaction to the item has to run
        // within this call to be timed.
        settle();
    }
    state.counters["refreshes"] = view.refreshCount();
}
BENCHMARK(BM_PaneReactsToOneThemeChange)->Unit(benchmark::kMillisecond);

void BM_KeystrokeInANameField(benchmark::State& state)
{
    bench::application();
    auto theme = themeWith200CustomSteps();
    SpacingEditorView view(theme);
    view.resize(800, 900);
    view.show();
    settle();
    // Looked up once by the step's id and then kept, so the row and its field have to survive the
    // refreshes that the keystrokes cause.
    auto* field = view.itemRow(theme->spacings.value()[0]->id)->nameField();
    field->setFocus();
    // Puts the caret at the end without selecting, so that A appends a letter and Backspace takes
    // that letter away again. The name alternates between two values and does not grow with the
    // number of rounds.
    field->end(false);
    bool add = true;
    for (auto _ : state) {
        if (add)
            QTest::keyClick(field, Qt::Key_A);
        else
            QTest::keyClick(field, Qt::Key_Backspace);
        add = !add;
        settle();
    }
}
BENCHMARK(BM_KeystrokeInANameField)->Unit(benchmark::kMillisecond);

}
