// Under an X server (Xvfb): the real player with the committed video, window moves, and pictures compared
// with references.
#include "views/IntroVideoHost.h"
#include "views/IntroView.h"
#include "views/QtIntroPlayer.h"

#include <TNLaunchWindow/IntroModel.h>
#include <TNLaunchWindow/TNLaunchModel.h>

#include <Platform/Clock.h>
#include <Platform/MainExecutor.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QMediaPlayer>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

#include <sys/resource.h>

using namespace TNLaunchWindow;

namespace {

// Compared pictures are read from the source tree; results are written to the build tree.
const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNLaunchWindow/tests/snapshots";
const std::filesystem::path output = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/TNLaunchWindow";

// Counts timer events delivered to any object while it lives.
struct TimerCount : QObject {
    int count = 0;
    TimerCount() { QApplication::instance()->installEventFilter(this); }
    ~TimerCount() override { QApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Takes the timers of every object in, whatever its name, so a count of 0 means that the
        // whole interface is at rest.
        count += event->type() == QEvent::Timer;
        return false;
    }
};

// Handles events until `done` holds or the time is up. The condition is asked once more at the
// end, so one that came true during the last round still counts.
bool waitFor(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Grabs the window from the screen instead of rendering the widget, so the picture holds what is
// really visible there, and another window on top would be in it. The wait gives the window system
// time to paint after the exposure.
QImage screenPicture(QWidget& widget)
{
    QTest::qWaitForWindowExposed(&widget);
    QTest::qWait(100);
    return widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

bool isBlack(QRgb pixel)
{
    // Leaves room for small colour errors: (7, 7, 7) is black, (8, 0, 0) is not.
    return qRed(pixel) < 8 && qGreen(pixel) < 8 && qBlue(pixel) < 8;
}

// Gives each test a new player with the real video, shared by the hosts that the test makes.
class RealPlayer : public testing::Test {
protected:
    RealPlayer()
    {
        TNZelvoUITesting::application();
        player = QtIntroPlayer::introVideo(); // after the application: the player starts timers
    }
    std::shared_ptr<QtIntroPlayer> player;
};

}

TEST_F(RealPlayer, FramesAreAspectFittedOnBlackAndTheLastOneStays)
{
    // Two hosts of different shapes show the same player at once, so a single playback covers both
    // the fit without bars and the one with them.
    IntroVideoHost wide(player);
    wide.resize(760, 480);
    IntroVideoHost square(player);
    square.resize(400, 400);
    wide.show();
    square.show();
    player->play();
    // Both hosts must have shown more than ten frames, which proves that playback runs and feeds
    // each of them.
    ASSERT_TRUE(waitFor([&] { return wide.framesShown() > 10 && square.framesShown() > 10; }, 20000));

    // One window at a time on the screen: they overlap there.
    square.hide();
    QImage widePicture = screenPicture(wide);
    square.show();
    wide.hide();
    EXPECT_FALSE(isBlack(widePicture.pixel(5, 5))) << "the video's shape: no bars";
    // The opposite corner, as far in as the first: 760 - 1 - 5 = 754 and 480 - 1 - 5 = 474.
    EXPECT_FALSE(isBlack(widePicture.pixel(754, 474)));
    QImage squarePicture = screenPicture(square);
    wide.show();
    square.hide();
    // 760 x 480 in 400 x 400: 400 x 252.6, bars of 73.7 above and below.
    EXPECT_TRUE(isBlack(squarePicture.pixel(200, 5)));
    EXPECT_TRUE(isBlack(squarePicture.pixel(200, 394)));
    // Just inside the picture, which reaches from about 73.7 to 326.3: row 80 lies below the upper
    // bar and row 320 above the lower one.
    EXPECT_FALSE(isBlack(squarePicture.pixel(5, 80)));
    EXPECT_FALSE(isBlack(squarePicture.pixel(394, 320)));
    // The host keeps the frame already scaled to its fitted size, with the height of 252.6 rounded
    // to 253.
    EXPECT_EQ(square.shownFrame().size(), QSize(400, 253));

    {
        // Two seconds of playback in a blocking loop (waitFor polls, and would be all the process's CPU).
        const double before = cpuSeconds();
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        const double cpu = cpuSeconds() - before;
        // Divided by the two seconds of the loop: 0.5 s of CPU time would be 25 %.
        RecordProperty("playback_cpu_percent", std::to_string(int(100 * cpu / 2)));
        std::cout << "CPU during playback (two hosts): " << 100 * cpu / 2 << " % of a core\n";
    }
    ASSERT_TRUE(waitFor([&] { return player->mediaPlayer().mediaStatus() == QMediaPlayer::EndOfMedia; }, 30000));
    TNZelvoUITesting::processEventsFor(300);
    // The square host is hidden by now and counts all the same.
    EXPECT_EQ(player->pauseCount(), 2u) << "each host pauses the player at the end";
    // Image and frame count are taken after the end, to be compared once a further second has
    // passed.
    const QImage last = wide.shownFrame();
    const auto frames = wide.framesShown();
    {
        TimerCount timers;
        TNZelvoUITesting::processEventsFor(1000);
        EXPECT_EQ(timers.count, 0);
    }
    EXPECT_EQ(wide.framesShown(), frames) << "no frame after the end";
    EXPECT_EQ(wide.shownFrame(), last) << "the last frame stays";
    EXPECT_FALSE(isBlack(screenPicture(wide).pixel(380, 240)));
}

TEST_F(RealPlayer, DroppedHostsLeaveNoObserverBehind)
{
    IntroVideoHost kept(player);
    kept.resize(200, 120);
    kept.show();
    for (int index = 0; index < 100; ++index) {
        // The host is destroyed at the end of each round, while the player lives on.
        auto host = std::make_unique<IntroVideoHost>(player);
    }
    player->play();
    ASSERT_TRUE(waitFor([&] { return player->mediaPlayer().mediaStatus() == QMediaPlayer::EndOfMedia; }, 30000));
    TNZelvoUITesting::processEventsFor(300);
    // Only `kept` is left to pause the player at the end; each observer left behind by a dropped
    // host would raise the count.
    EXPECT_EQ(player->pauseCount(), 1u);
}

TEST(IntroVideoHostWindow, SkipAndWindowMovesUnderAWindowSystem)
{
    TNZelvoUITesting::application();
    QWidget window;
    window.resize(760, 480);
    // Made without a player: Skip and moving the window must work without one. The window is its
    // parent.
    auto* host = new IntroVideoHost(nullptr, &window);
    host->resize(760, 480);
    int skips = 0;
    host->onSkip = [&] { ++skips; };
    window.move(50, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint before = window.pos();
    QTest::mousePress(host, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(host, QPoint(340, 225));
    QTest::mouseRelease(host, Qt::LeftButton, {}, QPoint(340, 225));
    // The window system carries out the move in its own time, so the new position has to be waited
    // for.
    ASSERT_TRUE(waitFor([&] { return window.pos() != before; }, 2000));
    // The window follows the pointer's way from (300, 200) to (340, 225), which is (40, 25).
    EXPECT_EQ(window.pos(), before + QPoint(40, 25));

    QPushButton* skip = host->skipButton();
    QTest::mouseClick(skip, Qt::LeftButton, {}, skip->rect().center());
    EXPECT_EQ(skips, 1);

    // Out of its window and back: still one Skip.
    host->setParent(nullptr);
    host->setParent(&window);
    // Changing the parent hides a widget in Qt, so it has to be shown again.
    host->show();
    EXPECT_EQ(host->findChildren<QPushButton*>().size(), 1);
    // Deleting a child takes it off its parent's list, so the window does not delete it a second
    // time.
    delete host;
}

namespace {

// A player that is present but does nothing, so the steps run without a real video.
struct StillPlayer : IntroPlayer {
    void play() override { }
    void pause() override { }
};

// Pictures of the onboarding at chosen moments. `loop` is declared before `scope`, which takes it,
// and is destroyed after it; the manual clock and the instant animations keep real time out of the
// pictures.
class Snapshots : public testing::Test {
protected:
    Snapshots() { TNZelvoUITesting::application(); }
    std::shared_ptr<Platform::MainLoopExecutor> loop = std::make_shared<Platform::MainLoopExecutor>();
    Platform::ScopedMainExecutor scope { loop };
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    TNZelvoUITesting::AnimationClock animations { TNZelvoUITesting::AnimationClock::Mode::instant };

    // Compares the view as it is `at` seconds after the onboarding began. The model starts step 0
    // when it is made, and each test has a clock of its own, so moving that clock by `at` gives
    // the time since the start.
    void expectStep(double at, const std::string& name)
    {
        auto model = IntroModel::make({ clock, std::make_shared<StillPlayer>() });
        IntroView view(std::make_shared<TNLaunchModel>(), model);
        view.setFixedSize(760, 460);
        // A still in place of the video, so that the picture is the same on every run.
        QImage still(760, 480, QImage::Format_RGB32);
        QPainter painter(&still);
        QLinearGradient gradient(0, 0, 760, 480);
        gradient.setColorAt(0, QColor(0x1b, 0x2a, 0x6b));
        gradient.setColorAt(1, QColor(0x27, 0xc4, 0xa8));
        painter.fillRect(still.rect(), gradient);
        painter.end();
        view.show();
        // The still is handed over while the model is at the video step, before the clock moves
        // on.
        view.videoHost()->showFrame(still);
        clock->advance(std::chrono::duration_cast<Platform::Clock::Duration>(std::chrono::duration<double>(at)));
        TNZelvoUITesting::processEventsFor(50);
        EXPECT_TRUE(TNZelvoUITesting::matchesSnapshot(view, name, references, output));
    }
};

}

TEST_F(Snapshots, TheVideoStep)
{
    // No time has passed, so the first step is still on.
    expectStep(0, "step-video");
}

TEST_F(Snapshots, TheBlankStep)
{
    // The moment the blank step begins: 8.5 s of video and the pause of 0.2 s.
    expectStep(8.7, "step-blank");
}

TEST_F(Snapshots, TheRaisedLogo)
{
    // 8.7 s, then 0.25 s of the blank step and another pause of 0.2 s.
    expectStep(9.15, "step-logo");
}

TEST_F(Snapshots, TheWelcome)
{
    // 9.15 s, then 0.5 s of the raised logo and the last pause. The welcome step has no delay of
    // its own, so the model stays there.
    expectStep(9.85, "step-welcome");
}
