// The theme controls' answer to the user: one drag step of the colour strip (the drag machine, the model's
// deliveries and a repaint into an offscreen image), and one keystroke in the colour chooser's search over a
// theme of 200 strips (filter, list refill, selection).

#include "BenchApplication.h"

#include <TNTailwindUI/InspectorColorView.h>
#include <TNTailwindUI/ThemeColorChooserVC.h>

#include <TNTailwind/ZelvoTheme.h>

#include <TNZelvoExtensionsUI/QtMainExecutor.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace TNTailwind;
using namespace TNTailwindUI;
using TNZelvoExtensions::Brightness;

namespace {

// Every strip has explicit shades, with two colours taking turns between neighbours. The list is
// filled first and assigned once, so the theme handles one write instead of 200.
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

// sendEvent delivers at once, without the event queue, so the handler has finished on return and
// the event can live on the stack. The buttons argument is the state after the event, which is why
// a release passes none.
void send(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void ColorStripDragStep(benchmark::State& state)
{
    bench::application();
    auto theme = themeWith200Strips();
    auto model = std::make_shared<InspectorColorModel>(theme->colorStrips.value()[7], Brightness::fiveHunred);
    int reports = 0;
    model->valueChanged = [&](Brightness, TNZelvoExtensions::EditPhase) { ++reports; };
    InspectorColorStripView view(model, nullptr);
    view.resize(242, 28);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    // The press, in the middle of the 242-wide view, opens the drag before the loop and the
    // release closes it afterwards, so each timed pass is one move within a running drag.
    send(view, QEvent::MouseButtonPress, { 121, 14 }, Qt::LeftButton);
    double x = 0;
    for (auto _ : state) {
        // After 105 the offset restarts at -100 and climbs by 7 again, so the pointer stays
        // between 21 and 226, inside the view.
        x = x > 100 ? -100 : x + 7;
        send(view, QEvent::MouseMove, { 121 + x, 14 }, Qt::LeftButton);
        // Paints into the image immediately, so the repaint is timed without waiting for the event
        // loop.
        view.render(&image);
    }
    send(view, QEvent::MouseButtonRelease, { 121, 14 }, Qt::NoButton);
    benchmark::DoNotOptimize(reports);
}
BENCHMARK(ColorStripDragStep)->Unit(benchmark::kMicrosecond);

void ChooserKeystroke(benchmark::State& state)
{
    bench::application();
    auto theme = themeWith200Strips();
    ThemeColorChooserVC chooser;
    chooser.setTheme(theme);
    chooser.reloadItems();
    chooser.show();
    QApplication::processEvents();
    // Typed before the timing starts, so that the first timed key already turns "Strip " into
    // "Strip 1".
    QTest::keyClicks(chooser.searchField(), "Strip ");
    // "Strip 1" matches strip 1, strips 10 to 19 and strips 100 to 199: 1 + 10 + 100 = 111.
    // Starting from false makes the first pass type the digit, and the Backspace of the next pass
    // has exactly that digit to remove.
    bool narrow = false;
    for (auto _ : state) {
        // Alternates "Strip 1" (111 rows) and "Strip " (200 rows): one keystroke each way.
        if ((narrow = !narrow))
            QTest::keyClick(chooser.searchField(), Qt::Key_1);
        else
            QTest::keyClick(chooser.searchField(), Qt::Key_Backspace);
    }
    benchmark::DoNotOptimize(chooser.model().items().size());
}
BENCHMARK(ChooserKeystroke)->Unit(benchmark::kMicrosecond);

}
