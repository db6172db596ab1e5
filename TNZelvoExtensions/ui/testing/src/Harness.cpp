/*
 * Gives widget tests a fixed stage and drives them from code: one shared application with set
 * style, font and palettes, an animation clock turned by hand or run to the end, synthetic mouse
 * events, and comparison of pictures with stored PNGs. application() must have run before a widget
 * is made; AnimationClock calls it itself, the other helpers rely on the caller. The mouse helpers
 * send their events directly, so the widget's handlers have finished when they return.
 * matchesSnapshot() renders and writes out the picture first, and only then rewrites the reference
 * or compares with it.
 */
#include "TNZelvoUITesting/Harness.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>

namespace TNZelvoUITesting {

QApplication& application()
{
    // The lambda runs at the first call only. Nothing it calls may call application() in turn,
    // because re-entering the initialisation of a static local is undefined behaviour.
    static QApplication* app = [] {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Qt reads these while the application is constructed, so they must come before it. They
        // overwrite what the environment holds, while the platform above is set only when absent.
        setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
        setenv("QT_SCALE_FACTOR", "1", 1);
        // The program's lifetime: argc and argv must outlive the application, which is never destroyed.
        static int argc = 1;
        static char name[] = "tests";
        static char* argv[] = { name, nullptr };
        auto* made = new QApplication(argc, argv);
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        setAppearance(Appearance::light);
        return made;
    }();
    return *app;
}

QPalette palette(Appearance appearance)
{
    // QPalette derives the remaining roles from the one button colour, so only roles that must
    // differ are set. setColor() without a group writes the active, inactive and disabled groups
    // alike.
    if (appearance == Appearance::light) {
        QPalette light(QColor(0xef, 0xef, 0xef));
        light.setColor(QPalette::Base, Qt::white);
        light.setColor(QPalette::Text, Qt::black);
        light.setColor(QPalette::WindowText, Qt::black);
        return light;
    }
    QPalette dark(QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    return dark;
}

void setAppearance(Appearance appearance)
{
    QApplication::setPalette(palette(appearance));
    QFont font("DejaVu Sans");
    font.setPointSize(10);
    font.setHintingPreference(QFont::PreferFullHinting);
    QApplication::setFont(font);
    QCoreApplication::sendPostedEvents(); // widgets hear of the new palette through posted events
}

class AnimationClock::Driver : public QAnimationDriver {
public:
    explicit Driver(Mode mode) : mode_(mode)
    {
        // Interval 0 fires at every turn of the event loop. One step is 3,600,000 ms, so an
        // animation shorter than an hour ends in a single step; one that loops for ever would keep
        // the ticker running.
        ticker_.setInterval(0);
        QObject::connect(&ticker_, &QTimer::timeout, this, [this] { step(60 * 60 * 1000); });
    }

    void step(int milliseconds)
    {
        // The time must move first, because advance() makes Qt read elapsed() while it updates the
        // animations.
        now_ += milliseconds;
        advance();
    }
    // Counted from the driver's start, as Qt's own driver does: the animation timer adds its own base.
    qint64 elapsed() const override { return now_ - startedAt_; }

protected:
    void start() override
    {
        // now_ is never reset, so each run takes its own base: started at 200 and stepped by 250,
        // elapsed() gives 450 - 200 = 250.
        startedAt_ = now_;
        QAnimationDriver::start();
        if (mode_ == Mode::instant)
            ticker_.start();
    }
    void stop() override
    {
        // Without this the ticker would keep waking the event loop with nothing left to animate.
        // In manual mode it is not running and the call does nothing.
        ticker_.stop();
        QAnimationDriver::stop();
    }

private:
    Mode mode_;
    qint64 now_ = 0;
    qint64 startedAt_ = 0;
    QTimer ticker_;
};

AnimationClock::AnimationClock(Mode mode) : driver_(std::make_unique<Driver>(mode))
{
    application();
    driver_->install();
}

AnimationClock::~AnimationClock()
{
    // Gives the animations back to Qt's default driver while this one still exists; driver_ is
    // freed only after this body.
    driver_->uninstall();
}

void AnimationClock::advance(int milliseconds)
{
    // Animations started since the last step reach the timer through queued calls, which queue more.
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::sendPostedEvents();
    // The step comes last: an animation still waiting in that queue would not take part in it.
    driver_->step(milliseconds);
}

void sendEnter(QWidget& widget, QPoint position)
{
    QEnterEvent enter(position, widget.mapTo(widget.window(), position), widget.mapToGlobal(position));
    QApplication::sendEvent(&widget, &enter);
}

void sendLeave(QWidget& widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
}

static void sendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    // By Qt's convention a move has no causing button, and `buttons` holds those still down after
    // the event: left during a drag, none on the release.
    QMouseEvent event(type, at, widget.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void sendClick(QWidget& widget, QPoint at)
{
    // Equal points leave out the move, so a click is a press and a release.
    sendDrag(widget, at, at);
}

void sendDrag(QWidget& widget, QPoint from, QPoint to)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    if (to != from)
        sendMouse(widget, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void processEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // processEvents() returns when nothing is pending, so this polls until the time is up. With 0
    // the body never runs and no event is handled.
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

static QImage picture(QWidget& widget)
{
    if (QGuiApplication::platformName() == "xcb") {
        widget.show();
        widget.raise();
        if (QTest::qWaitForWindowExposed(&widget)) {
            QTest::qWait(50); // the server's copy of the window catches up with the last paint
            return widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
        }
    }
    // Also used when the X server did not expose the window in time. Both ways end in the same
    // format, which lets the caller read a pixel as one QRgb.
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

::testing::AssertionResult matchesSnapshot(QWidget& widget, const std::string& name,
    const std::filesystem::path& referenceFolder, const std::filesystem::path& outputFolder, int tolerance)
{
    QImage actual = picture(widget);
    std::filesystem::create_directories(outputFolder);
    auto output = outputFolder / (name + ".png");
    actual.save(QString::fromStdString(output.string()), "PNG");

    auto reference = referenceFolder / (name + ".png");
    const char* update = std::getenv("ZELVO_UPDATE_SNAPSHOTS");
    // Only the exact value "1" rewrites; "0" or an empty value compares as usual.
    if (update && std::strcmp(update, "1") == 0) {
        std::filesystem::create_directories(referenceFolder);
        if (!actual.save(QString::fromStdString(reference.string()), "PNG"))
            return ::testing::AssertionFailure() << "cannot write " << reference;
        return ::testing::AssertionSuccess();
    }
    QImage expected(QString::fromStdString(reference.string()));
    if (expected.isNull())
        return ::testing::AssertionFailure() << "no reference " << reference << " (ZELVO_UPDATE_SNAPSHOTS=1 writes it)";
    expected = expected.convertToFormat(QImage::Format_ARGB32);
    // The loops below index both images by the size of the picture, so unequal sizes must leave
    // here.
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << name << ": " << actual.width() << "x" << actual.height() << ", reference "
                                             << expected.width() << "x" << expected.height() << " (" << output << ")";
    int differing = 0;
    int largest = 0;
    for (int y = 0; y < actual.height(); ++y) {
        auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            // A pixel counts by its worst channel: green 100 against 106 gives 6, over a tolerance
            // of 4, even if the other channels are equal. A difference of exactly 4 passes.
            int difference = std::max({ std::abs(qRed(a[x]) - qRed(e[x])), std::abs(qGreen(a[x]) - qGreen(e[x])),
                std::abs(qBlue(a[x]) - qBlue(e[x])), std::abs(qAlpha(a[x]) - qAlpha(e[x])) });
            largest = std::max(largest, difference);
            if (difference > tolerance)
                ++differing;
        }
    }
    if (differing)
        return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ by more than " << tolerance
                                             << " (largest " << largest << "); picture in " << output;
    return ::testing::AssertionSuccess();
}

}
