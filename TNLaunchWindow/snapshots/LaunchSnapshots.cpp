// The launch window under an X server: pictures compared with references, and the wake-ups of its timers.
#include "views/LaunchView.h"
#include "views/LaunchWindow.h"
#include "views/Links.h"

#include <TNLaunchWindow/TNLaunchWindowController.h>

#include <Platform/Clock.h>
#include <Platform/MainExecutor.h>
#include <Platform/UserDefaults.h>
#include <QZDroplex/RandomSource.h>
#include <QZDroplex/Sounds.h>
#include <TNZelvoExtensionsUI/QtMainExecutor.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

#include <sys/resource.h>

using namespace TNLaunchWindow;
using namespace std::chrono_literals;

namespace {

// References are kept with the sources, while what a run produces goes to the build tree.
const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNLaunchWindow/tests/snapshots";
const std::filesystem::path output = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/TNLaunchWindow";

// Stands in for the game's sounds, so that a running game plays nothing.
struct QuietSounds final : QZDroplex::GameSounds {
    void playLandPiece() override { }
    void playCompleteRow() override { }
    void playRotatePiece() override { }
};

struct StillPlayer final : IntroPlayer {
    void play() override { }
    void pause() override { }
};

// Counts the wake-ups of the border trail's timers while it lives.
struct TimerCount : QObject {
    int count = 0;
    TimerCount() { QApplication::instance()->installEventFilter(this); }
    ~TimerCount() override { QApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt hands an application-wide filter the events of the other objects too, hence the check
        // of the name. The Boolean adds 0 or 1, and returning false lets the event go on to its
        // receiver, so that counting does not stop the trail.
        count += event->type() == QEvent::Timer && watched->objectName() == QLatin1String("borderPulse");
        return false;
    }
};

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // User plus system time of the whole process: 1.2 s and 0.3 s give 1 + 0 + (200000 + 300000) /
    // 1e6 = 1.5.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The members are initialised in the order they are declared, and that order matters: the
// application comes first, then the executor, the clock and the defaults, which the controller
// needs when it is made.
struct LaunchWindowShots : testing::Test {
    QApplication& app = TNZelvoUITesting::application();
    std::shared_ptr<TNZelvoExtensionsUI::QtMainExecutor> executor = TNZelvoExtensionsUI::QtMainExecutor::install();
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<Platform::UserDefaults> defaults = std::make_shared<Platform::UserDefaults>();
    // The options are filled by position: version, build number, clock, defaults, the game's
    // dependencies, sounds, player factory. The window and the game share one manual clock, and
    // the random source has a fixed seed, so that the pieces fall alike on every run.
    std::shared_ptr<TNLaunchWindowController> controller = TNLaunchWindowController::make({ "2.1", "2104", clock, defaults,
        { clock, std::make_shared<QZDroplex::RandomSource>(3), std::make_shared<QuietSounds>() },
        std::make_shared<QZDroplex::Sounds>(QZDroplex::SoundPlayerFactory {}, defaults),
        [] { return std::make_shared<StillPlayer>(); } });

    // Takes things down while the members still live: the game is stopped and the clock moved on
    // for what is still due, then the controller goes and its remaining events are handled. The
    // main executor is removed last, because the steps before it may still use it.
    ~LaunchWindowShots() override
    {
        controller->droplexModel()->stopGame();
        clock->advance(1s);
        controller.reset();
        TNZelvoUITesting::processEventsFor(0);
        Platform::setMainExecutor(nullptr);
    }

    // The onboarding flag is set before the window shows, so that the first thing painted is
    // already the wanted view.
    void show(bool onboarding = false)
    {
        controller->model->showOnboarding = onboarding;
        controller->showWindow();
        QTest::qWaitForWindowExposed(&controller->window());
        TNZelvoUITesting::processEventsFor(100);
    }
    // Needs a window that holds a launch view; the onboarding test therefore compares its picture
    // without matches().
    LaunchView& launch() { return *controller->window().rootView()->launchView(); }
    ::testing::AssertionResult matches(const std::string& name)
    {
        // The trail moves with the time: stop it for the picture.
        if (Links* links = launch().links())
            for (int index = 0; index < 4; ++index)
                links->link(index)->setTimeSource([] { return 1.5; });
        // Gives the links time to repaint with the fixed time before the picture is taken.
        TNZelvoUITesting::processEventsFor(50);
        return TNZelvoUITesting::matchesSnapshot(controller->window(), name, references, output);
    }
};

}

TEST_F(LaunchWindowShots, WithRecentProjects)
{
    // The files need not exist: the model takes the URLs as they are.
    controller->model->setRecentDocuments({ Platform::URL::fileURL("/home/ann/Sites/Bakery.zelvo"),
        Platform::URL::fileURL("/home/ann/Sites/Portfolio 2026.zelvo"),
        Platform::URL::fileURL("/home/ann/Documents/clients/a-very-long-folder-name-for-a-client/Landing page.zelvo") });
    show();
    EXPECT_TRUE(matches("launch-recents"));
}

TEST_F(LaunchWindowShots, WithoutRecentProjects)
{
    show();
    EXPECT_TRUE(matches("launch-empty"));
}

TEST_F(LaunchWindowShots, ARunningGame)
{
    show();
    controller->droplexModel()->startGame();
    // 30 steps of 300 ms are 9 s of game time, without any real waiting.
    for (int step = 0; step < 30; ++step)
        clock->advance(300ms);
    // Real time, unlike the steps above: Qt's own timers do not follow the manual clock.
    TNZelvoUITesting::processEventsFor(600);
    EXPECT_TRUE(matches("launch-running"));
}

TEST_F(LaunchWindowShots, GameOver)
{
    show();
    controller->droplexModel()->startGame();
    clock->advance(900ms);
    controller->droplexModel()->stopGame();
    TNZelvoUITesting::processEventsFor(600);
    EXPECT_TRUE(matches("launch-game-over"));
}

TEST_F(LaunchWindowShots, TheOnboardingWithTheCloseButton)
{
    show(true);
    // The welcome step begins exactly here: 8.5 + 0.2 s for the video, 0.25 + 0.2 s for the blank
    // step and 0.5 + 0.2 s for the raised logo make 9.85 s.
    clock->advance(9850ms);
    TNZelvoUITesting::processEventsFor(700);
    EXPECT_TRUE(TNZelvoUITesting::matchesSnapshot(controller->window(), "onboarding-welcome", references, output));
}

TEST_F(LaunchWindowShots, TheTrailWakesOnlyWhileTheStoreLinkShows)
{
    show(true);
    {
        TimerCount timers;
        TNZelvoUITesting::processEventsFor(1000);
        EXPECT_EQ(timers.count, 0) << "the onboarding waits";
    }
    controller->model->showOnboarding = false; // (the onboarding never ended: the host switched it off)
    // Lets the change of views settle before the count starts.
    TNZelvoUITesting::processEventsFor(800);
    {
        TimerCount timers;
        const double before = cpuSeconds();
        // A blocking loop: processEventsFor polls, and would be all the process's CPU.
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double cpu = cpuSeconds() - before;
        // A loose lower bound, so that a busy machine that drops wake-ups still passes.
        EXPECT_GT(timers.count, 30);
        EXPECT_LE(timers.count, 61) << "at most 60 a second (one more where the second cuts a frame)";
        std::cout << "idle launch view: " << timers.count << " timer wake-ups, " << cpu * 100 << " % of a core\n";
        // The loop ran for one second, so CPU seconds times 100 are already the percentage of a
        // core.
        RecordProperty("idle_cpu_percent", std::to_string(int(cpu * 100)));
    }
    controller->droplexModel()->startGame();
    TNZelvoUITesting::processEventsFor(500);
    {
        TimerCount timers;
        TNZelvoUITesting::processEventsFor(1000);
        EXPECT_EQ(timers.count, 0) << "a game is on (its clock is manual here)";
    }
    // The game ends before the window hides, so that the hidden window alone accounts for the
    // missing wake-ups.
    controller->droplexModel()->exitGame();
    TNZelvoUITesting::processEventsFor(500);
    controller->window().hide();
    TNZelvoUITesting::processEventsFor(100);
    {
        TimerCount timers;
        TNZelvoUITesting::processEventsFor(1000);
        EXPECT_EQ(timers.count, 0) << "the window is hidden";
    }
}
