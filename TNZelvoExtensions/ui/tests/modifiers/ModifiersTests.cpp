/*
 * Checks view modifiers on real widgets: click ripples and their model, the background palette,
 * slide animations, the cursor, and the delivery of published values on the receiver's thread.
 * Tests send synthetic events or call the model, then read the modifier's state or the rendered
 * pixels. Tests that time ripples create an AnimationClock before the widget, so the ripples run
 * on its time; the removal delay is tested in real time.
 */
#include "TNZelvoExtensionsUI/PublishedObserver.h"
#include "TNZelvoExtensionsUI/ViewModifiers.h"

#include "TNZelvoUITesting/Harness.h"

#include "Platform/PassthroughSubject.h"

#include <QApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace TNZelvoExtensionsUI;
using namespace TNZelvoUITesting;
using TNZelvoExtensions::Point;

namespace {

class Modifiers : public ::testing::Test {
protected:
    // Runs before each test body, because Qt does not allow a widget to be made before the
    // application.
    void SetUp() override { application(); }
};

// Keeps the list's order, so that the tests can compare order and positions with one ==.
std::vector<Point> points(const std::vector<TNZelvoExtensions::PulseLocation>& pulses)
{
    std::vector<Point> result;
    for (const auto& pulse : pulses)
        result.push_back(pulse.point);
    return result;
}

/// A row that paints only a rounded rectangle, like a list row with rounded corners.
class RoundedRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Leaves the corners unpainted: the parent's background shows there, which the pixel test
    // relies on.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x30, 0x50, 0xa0));
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

}

TEST_F(Modifiers, ClicksListNewestFirstAndLeaveOldestFirst)
{
    QPushButton button("Row");
    button.resize(200, 40);
    int clicked = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicked; });
    ClickPulseModifier& modifier = clickPulseModifier(button);
    // Set before the first click. The clicks are sent directly and no event loop turn is asked for
    // before the first check, so all three are expected in the list there.
    modifier.setRemovalDelay(std::chrono::milliseconds(60));

    sendClick(button, { 10, 10 }); // A
    sendClick(button, { 20, 10 }); // B
    sendClick(button, { 30, 10 }); // C
    EXPECT_EQ(clicked, 3) << "the clicks reach the view";
    std::vector<Point> all { { 30, 10 }, { 20, 10 }, { 10, 10 } };
    EXPECT_EQ(points(modifier.pulses()), all);

    // Each removal takes the oldest entry: every list seen on the way is a front part of C, B, A.
    std::vector<std::size_t> sizes { 3 };
    QElapsedTimer timer;
    timer.start();
    // The 5 s limit turns a list that never empties into a failure instead of a hang.
    while (!modifier.pulses().empty() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents();
        auto now = points(modifier.pulses());
        // After one removal the list must be (30,10), (20,10). Dropping the newest instead would
        // give (20,10), (10,10) and fail here.
        EXPECT_EQ(now, std::vector<Point>(all.begin(), all.begin() + now.size()));
        // The list is read after the events have run, so the final size 0 is recorded before the
        // loop ends.
        if (now.size() != sizes.back())
            sizes.push_back(now.size());
    }
    EXPECT_EQ(sizes.back(), 0u);
}

TEST_F(Modifiers, DragRipplesWhereItBegan)
{
    QWidget row;
    row.resize(300, 40);
    ClickPulseModifier& modifier = clickPulseModifier(row);
    sendDrag(row, { 12, 8 }, { 250, 30 });
    ASSERT_EQ(modifier.pulses().size(), 1u);
    EXPECT_EQ(modifier.pulses()[0].point, (Point { 12, 8 }));
}

TEST_F(Modifiers, ModelForgetsRipplesOnceTheyHavePlayed)
{
    // Declared first and so destroyed last: the row goes while the clock is still installed.
    AnimationClock clock;
    QWidget row;
    row.resize(300, 40);
    auto model = std::make_shared<PulseModifier::Model>();
    pulseModifier(row, model);

    model->pulse({ 5, 5 });
    // The first ripple is at 200 of its 400 ms, so the second joins it in the list.
    clock.advance(200);
    model->pulse({ 50, 5 });
    EXPECT_EQ(model->pulses.value().size(), 2u);
    clock.advance(250); // the first ripple (400 ms) is over, the second is half-way
    ASSERT_EQ(model->pulses.value().size(), 1u);
    EXPECT_EQ(model->pulses.value()[0].point, (Point { 50, 5 }));
    // The second ripple has now had 250 + 200 = 450 ms, past its 400.
    clock.advance(200);
    EXPECT_TRUE(model->pulses.value().empty());
}

TEST_F(Modifiers, InstantAnimationsEmptyTheModel)
{
    AnimationClock clock(AnimationClock::Mode::instant);
    QWidget row;
    row.resize(100, 40);
    auto model = std::make_shared<PulseModifier::Model>();
    pulseModifier(row, model);
    for (int i = 0; i < 5; ++i)
        model->pulse({ double(i), 1 });
    // 20 ms of real time is enough for ripples of 400 ms, because each turn of the event loop
    // moves this clock on by an hour.
    processEventsFor(20);
    EXPECT_TRUE(model->pulses.value().empty());
}

TEST_F(Modifiers, RippleStaysInsideTheRoundedRow)
{
    AnimationClock clock;
    QWidget window;
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(QColor(0xee, 0xee, 0xee)));
    window.resize(240, 60);
    auto* row = new RoundedRow(&window);
    row->setGeometry(10, 10, 220, 40);
    auto model = std::make_shared<PulseModifier::Model>();
    pulseModifier(*row, model);
    window.show();

    model->pulse({ 4, 4 }); // in the corner, outside the rounded outline
    // Part of the way through the ripple's 400 ms, so there is something to see in the picture.
    clock.advance(150);
    QImage picture = window.grab().toImage();
    // The row starts at (10,10), so this is its own pixel (1,1). The corner's centre is at (14,14)
    // with radius 14, and the distance of about 18 puts the pixel outside the outline.
    EXPECT_EQ(picture.pixelColor(11, 11), QColor(0xee, 0xee, 0xee)) << "nothing painted outside the corner";
    // The row's own pixel (20,10), well inside the outline. Its plain colour is (0x30, 0x50,
    // 0xa0), so higher red and blue can only come from the ripple.
    QColor inside = picture.pixelColor(30, 20);
    EXPECT_GT(inside.blue(), 0xa0) << "the ripple lightens the row";
    EXPECT_GT(inside.red(), 0x30);
}

TEST_F(Modifiers, BackgroundStaysActive)
{
    QWidget view;
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Window, QColor(10, 20, 30));
    // Differs clearly from the active colour, so the checks can tell which group the view shows.
    palette.setColor(QPalette::Inactive, QPalette::Window, QColor(200, 200, 200));
    view.setPalette(palette);
    visualEffect(view);
    EXPECT_TRUE(view.autoFillBackground());
    EXPECT_EQ(view.palette().color(QPalette::Inactive, QPalette::Window), QColor(10, 20, 30));

    palette.setColor(QPalette::Active, QPalette::Window, QColor(1, 2, 3));
    // This palette still carries the grey inactive colour, so the check passes only if the effect
    // follows later palette changes and does not copy the colour just once.
    view.setPalette(palette);
    EXPECT_EQ(view.palette().color(QPalette::Inactive, QPalette::Window), QColor(1, 2, 3));
}

TEST_F(Modifiers, TrailingSlideFollowsTheLayoutDirection)
{
    // The edge is where the pane is just out of sight: x = 400 is the parent's width, x = -100 is
    // 0 less the pane's width of 100. The height stays at 10.
    struct Row {
        const char* description;
        Qt::LayoutDirection direction;
        QPoint edge;
    } rows[] = {
        { "left to right: the right edge", Qt::LeftToRight, { 400, 10 } },
        { "right to left: the left edge", Qt::RightToLeft, { -100, 10 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        QWidget parent;
        parent.setLayoutDirection(row.direction);
        parent.resize(400, 300);
        QWidget pane(&parent);
        pane.setGeometry(50, 10, 100, 200);
        // The test owns both animations, which are freed before the pane because they are declared
        // after it. They are never started; only their end points are read.
        std::unique_ptr<QPropertyAnimation> in(TrailingSlide::insertion(pane));
        std::unique_ptr<QPropertyAnimation> out(TrailingSlide::removal(pane));
        EXPECT_EQ(in->propertyName(), "pos");
        EXPECT_EQ(in->startValue().toPoint(), row.edge);
        EXPECT_EQ(in->endValue().toPoint(), QPoint(50, 10));
        EXPECT_EQ(out->startValue().toPoint(), QPoint(50, 10));
        EXPECT_EQ(out->endValue().toPoint(), row.edge);
    }
}

TEST_F(Modifiers, PointingHandWithoutOverrideCursor)
{
    QWidget swatch;
    swatch.resize(20, 20);
    Cursor {}.apply(swatch);
    swatch.show();
    // Repeated so that a cursor pushed on enter and not popped on leave would pile up and show in
    // the check after the loop.
    for (int round = 0; round < 10; ++round) {
        sendEnter(swatch);
        EXPECT_EQ(swatch.cursor().shape(), Qt::PointingHandCursor);
        sendLeave(swatch);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The shape belongs to the widget, so it stays set after the pointer has left.
    EXPECT_EQ(swatch.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(Modifiers, PublishedValuesArriveOnTheReceiversThread)
{
    Platform::PassthroughSubject<int> subject;
    std::vector<int> received;
    std::vector<bool> onGuiThread;
    auto receiver = std::make_unique<QObject>();
    observe(*receiver, subject.eraseToAnyPublisher(), [&](int value) {
        received.push_back(value);
        onGuiThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
    });

    subject.send(1);
    EXPECT_EQ(received, std::vector<int> { 1 }) << "on the receiver's thread: delivered at once";

    // join() proves that send() has returned, yet no event has been processed, so the value can
    // only be waiting in the queue.
    std::thread([&] { subject.send(2); }).join();
    EXPECT_EQ(received.size(), 1u) << "from a worker: queued";
    processEventsFor(10);
    EXPECT_EQ(received, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(onGuiThread, (std::vector<bool> { true, true }));

    // A value queued just before the receiver goes is dropped with it, and later values find no subscriber.
    std::thread([&] { subject.send(3); }).join();
    receiver.reset();
    std::thread([&] { subject.send(4); }).join();
    processEventsFor(10);
    EXPECT_EQ(received, (std::vector<int> { 1, 2 }));
}
