#include "views/IntroView.h"
#include "views/LaunchView.h"
#include "views/LaunchWindow.h"
#include "views/Links.h"
#include "views/PageCatcher.h"

#include <TNLaunchWindow/IntroModel.h>
#include <TNLaunchWindow/LaunchRules.h>
#include <TNLaunchWindow/TNLaunchWindowController.h>

#include <Platform/Clock.h>
#include <Platform/MainExecutor.h>
#include <Platform/UserDefaults.h>
#include <QZDroplex/BouncyView.h>
#include <QZDroplex/DroplexInfo.h>
#include <QZDroplex/RandomSource.h>
#include <QZDroplex/Sounds.h>
#include <TNZelvoExtensions/WebLinks.h>
#include <TNZelvoExtensionsUI/QtMainExecutor.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace TNLaunchWindow;
using QZDroplex::GameState;
using namespace std::chrono_literals;

namespace {

struct QuietSounds final : QZDroplex::GameSounds {
    void playLandPiece() override { }
    void playCompleteRow() override { }
    void playRotatePiece() override { }
};

// Playback does nothing, so the onboarding test gets its welcome button by advancing the manual
// clock and not by a player's progress.
struct StillPlayer final : IntroPlayer {
    void play() override { }
    void pause() override { }
};

// Member order matters here: C++ initialises in declaration order, and the controller's
// initialiser uses the clock and the defaults, with the main executor already installed.
struct LaunchWindowTest : testing::Test {
    QApplication& app = TNZelvoUITesting::application();
    std::shared_ptr<TNZelvoExtensionsUI::QtMainExecutor> executor = TNZelvoExtensionsUI::QtMainExecutor::install();
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<Platform::UserDefaults> defaults = std::make_shared<Platform::UserDefaults>();
    // The window, the game and the sounds share the fixture's clock and defaults, so a test can
    // steer them from outside. The two texts come back in the version label as "Version 2.1
    // (2104)". The last argument is a factory that makes a new player per call.
    std::shared_ptr<TNLaunchWindowController> controller = TNLaunchWindowController::make({ "2.1", "2104", clock, defaults,
        { clock, std::make_shared<QZDroplex::RandomSource>(3), std::make_shared<QuietSounds>() },
        std::make_shared<QZDroplex::Sounds>(QZDroplex::SoundPlayerFactory {}, defaults),
        [] { return std::make_shared<StillPlayer>(); } });
    int closes = 0;

    // The order matters: the game is stopped and a second of manual time passes while the
    // controller still exists, then the controller goes, then queued events run, and the main
    // executor is taken away last. The controller must not be null here, so a test that resets it
    // has to make another.
    ~LaunchWindowTest() override
    {
        controller->droplexModel()->stopGame();
        clock->advance(1s);
        controller.reset();
        TNZelvoUITesting::processEventsFor(0);
        Platform::setMainExecutor(nullptr);
    }

    std::shared_ptr<QZDroplex::DroplexModel> game() { return controller->droplexModel(); }
    RootView& root() { return *controller->window().rootView(); }

    void showLaunchView()
    {
        // Must come before showWindow(), because a new model starts with the onboarding.
        controller->model->showOnboarding = false;
        controller->showWindow();
        // Qt matches window shortcuts against the active window, so key presses could go unnoticed
        // without this.
        QApplication::setActiveWindow(&controller->window());
        settle();
    }
    // Runs Qt events but leaves the manual clock alone; a test that waits for a game or intro
    // timer has to advance the clock itself. Being static, it can also be called from lambdas that
    // capture nothing.
    static void settle() { TNZelvoUITesting::processEventsFor(30); }
    void press(QKeySequence keys)
    {
        QTest::keySequence(&controller->window(), keys);
        settle();
    }
};

}

// Three ways of closing go through one sequence. With a game running, the first press ends it, the
// second hides the finished game, and the third reaches the host. A paused game does not take the
// press: the host is asked and the game stays paused. The count of closes thus runs 1, 1, 1, 2, 3.
TEST_F(LaunchWindowTest, ControlWEscapeAndTheCloseButtonGoThroughTheGamesExit)
{
    showLaunchView();
    using Press = std::function<void(LaunchWindowTest&)>;
    const std::vector<std::pair<const char*, Press>> presses {
        { "Ctrl+W", [](LaunchWindowTest& test) { test.press(QKeySequence(Qt::CTRL | Qt::Key_W)); } },
        { "Escape", [](LaunchWindowTest& test) { test.press(QKeySequence(Qt::Key_Escape)); TNZelvoUITesting::processEventsFor(200); } },
        { "close button", [](LaunchWindowTest& test) {
             // The click bypasses press(), which settles for the keys, so this entry settles
             // itself.
             TNZelvoUITesting::sendClick(*test.root().closeButton(), QPoint(18, 18));
             settle();
         } },
    };
    for (const auto& [name, pressIt] : presses) {
        SCOPED_TRACE(name);
        // The previous pass left its handler installed, so it is cleared to test the unset case
        // again.
        controller->model->closeWindow = nullptr;
        pressIt(*this);
        EXPECT_TRUE(controller->window().isVisible()) << "unset closeWindow: nothing";
        controller->model->closeWindow = [this] { ++closes; };
        closes = 0;
        pressIt(*this);
        EXPECT_EQ(closes, 1) << "no game: the host is asked";

        game()->startGame();
        settle();
        // The button is dimmed to 0.25 during a game and is back at 0.8 once the game is hidden.
        EXPECT_DOUBLE_EQ(root().closeButton()->shownOpacity(), 0.25);
        pressIt(*this);
        EXPECT_EQ(game()->state.value(), GameState::gameOver);
        pressIt(*this);
        EXPECT_EQ(game()->state.value(), GameState::hidden);
        EXPECT_EQ(closes, 1);
        pressIt(*this);
        EXPECT_EQ(closes, 2);
        EXPECT_DOUBLE_EQ(root().closeButton()->shownOpacity(), 0.8);

        game()->startGame();
        game()->pause();
        settle();
        pressIt(*this);
        EXPECT_EQ(closes, 3) << "paused: the host is asked";
        EXPECT_EQ(game()->state.value(), GameState::paused);
        // Leaves the paused state, so the next way of closing starts without a game.
        game()->exitGame();
        settle();
    }
    // The handler from the last pass is still installed, so a count of 0 shows that these keys did
    // not reach it.
    closes = 0;
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    press(QKeySequence(Qt::Key_W));
    EXPECT_EQ(closes, 0) << "Ctrl+Shift+W and W pass on";
}

TEST_F(LaunchWindowTest, ClosingEndsTheGameAndShowingAgainShowsTheLaunchView)
{
    showLaunchView();
    game()->startGame();
    settle();
    EXPECT_TRUE(game()->hasTimers());
    controller->close();
    settle();
    EXPECT_FALSE(controller->window().isVisible());
    EXPECT_EQ(game()->state.value(), GameState::hidden);
    EXPECT_FALSE(game()->hasTimers());
    controller->showWindow();
    settle();
    ASSERT_TRUE(root().launchView());
    EXPECT_TRUE(root().launchView()->isVisible());
    EXPECT_TRUE(root().launchView()->recentsPanel());
}

TEST_F(LaunchWindowTest, TheExitActionHoldsTheControllerWeaklyAndUsesItsCurrentModel)
{
    auto replacement = std::make_shared<TNLaunchModel>();
    replacement->closeWindow = [this] { closes += 10; };
    // The model is swapped after the controller was built; the exit must reach the new model's
    // handler, which adds 10 so that it cannot be mistaken for the usual single step.
    controller->model = replacement;
    game()->exit();
    EXPECT_EQ(closes, 10);
    // Keeps the game alive past the controller's reset. If the game's exit action held the
    // controller strongly, the weak pointer below would not expire.
    auto model = game();
    std::weak_ptr<TNLaunchWindowController> weak = controller;
    controller.reset();
    EXPECT_TRUE(weak.expired()) << "the game does not keep the controller";
    // The fixture's destructor needs a controller. This one gets the same defaults object, so the
    // value stored below is seen by showAtLaunch(), which is true until then.
    controller = TNLaunchWindowController::make({ {}, {}, clock, defaults, { clock, nullptr, std::make_shared<QuietSounds>() },
        std::make_shared<QZDroplex::Sounds>(QZDroplex::SoundPlayerFactory {}, defaults), [] { return std::make_shared<StillPlayer>(); } });
    EXPECT_FALSE(controller->showAtLaunch() == false);
    defaults->set("showProjectsWindowAtLaunch", false);
    EXPECT_FALSE(controller->showAtLaunch());
}

TEST_F(LaunchWindowTest, AFreshModelShowsTheOnboardingUntilItHasEnded)
{
    controller->showWindow();
    settle();
    EXPECT_TRUE(root().showsOnboarding());
    ASSERT_TRUE(root().introView());
    EXPECT_FALSE(root().launchView());
    // The grabbed image's alpha shows the window's shape: clear at the corner, opaque at (380,
    // 230), the middle of a 760 by 460 window whose last pixel is (759, 459).
    const QImage onboarding = root().grab().toImage();
    EXPECT_EQ(qAlpha(onboarding.pixel(0, 0)), 0) << "outside the rounded corner";
    EXPECT_EQ(qAlpha(onboarding.pixel(2, 3)), 0);
    EXPECT_EQ(qAlpha(onboarding.pixel(380, 230)), 255);

    // Manual time brings the welcome step to the point where its button exists; settling alone
    // would not.
    clock->advance(std::chrono::milliseconds(9850));
    settle();
    IntroStepView* welcome = root().introView()->stepView();
    ASSERT_TRUE(welcome->button());
    TNZelvoUITesting::sendClick(*welcome->button(), welcome->button()->rect().center());
    TNZelvoUITesting::processEventsFor(700);
    EXPECT_FALSE(root().showsOnboarding());
    EXPECT_FALSE(root().introView());
    ASSERT_TRUE(root().launchView());
    controller->model->showOnboarding = true;
    settle();
    EXPECT_FALSE(root().showsOnboarding()) << "never again in this process";
    const QImage launch = root().grab().toImage();
    EXPECT_EQ(qAlpha(launch.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(launch.pixel(759, 459)), 0);
    EXPECT_EQ(qAlpha(launch.pixel(380, 230)), 255);
}

TEST_F(LaunchWindowTest, OnboardingSwitchedOffBeforeShowingShowsTheLaunchViewDirectly)
{
    showLaunchView();
    EXPECT_FALSE(root().introView());
    EXPECT_TRUE(root().launchView());
}

TEST_F(LaunchWindowTest, TheRightPaneFollowsTheGame)
{
    showLaunchView();
    // The reference is used across the start of the game: the launch view stays and its panes
    // change their content, the right one narrowing from 300 to 280.
    LaunchView& view = *root().launchView();
    EXPECT_EQ(view.rightPane()->width(), 300);
    ASSERT_TRUE(view.recentsTitle());
    EXPECT_EQ(view.recentsTitle()->text(), QStringLiteral("Recent Projects"));
    EXPECT_TRUE(view.linksContainer()->content());
    EXPECT_TRUE(view.versionContainer()->content());
    game()->startGame();
    settle();
    EXPECT_EQ(view.rightPane()->width(), 280);
    EXPECT_FALSE(view.recentsPanel());
    ASSERT_TRUE(view.info());
    EXPECT_EQ(view.info()->content(), QZDroplex::DroplexInfo::Content::game);
    EXPECT_FALSE(view.linksContainer()->content()) << "links gone during a game";
    EXPECT_FALSE(view.versionContainer()->content());
}

TEST_F(LaunchWindowTest, RecentProjects)
{
    showLaunchView();
    LaunchView& view = *root().launchView();
    // Asks for the list at each call, so the check sees the current state. A list never set and an
    // empty one must look the same.
    auto emptyShown = [&] {
        RecentProjectsList* list = view.recentsList();
        return list->emptyLabel() && list->emptyLabel()->text() == QStringLiteral("No recent documents") && !list->scrollArea();
    };
    EXPECT_TRUE(emptyShown()) << "absent";
    controller->model->setRecentDocuments({});
    EXPECT_TRUE(emptyShown()) << "empty";
    EXPECT_EQ(view.recentsList()->emptyLabel()->alignment(), Qt::AlignCenter);

    // The outer optional tells whether the handler was called, the inner one holds the URL it got.
    // New Project passes no URL, which still fills the outer optional.
    std::optional<std::optional<Platform::URL>> loaded;
    int opened = 0;
    // The folder name of 200 letters makes the path too long for its row, which forces the cut.
    const auto longPath = "/home/ann/" + std::string(200, 'd') + "/Long.zelvo";
    controller->model->setRecentDocuments({ Platform::URL::fileURL("/home/ann/<b>x<i>.zelvo"), Platform::URL::fileURL(longPath) });
    settle();
    auto rows = view.recentsList()->rows();
    ASSERT_EQ(rows.size(), 2u) << "replaced at once";
    EXPECT_EQ(rows[0]->nameLabel()->text(), QStringLiteral("<b>x<i>")) << "plain text";
    EXPECT_EQ(rows[0]->nameLabel()->textFormat(), Qt::PlainText);
    ElidedLabel* path = rows[1]->pathLabel();
    EXPECT_TRUE(path->shownText().endsWith(QChar(0x2026))) << "a long path is cut at its end";
    QAbstractButton* reveal = rows[1]->revealButton();
    // The button's right edge in the row's coordinates; it may equal the row's width or fall one
    // pixel short.
    const int trailing = reveal->mapTo(rows[1], QPoint(reveal->width(), 0)).x();
    EXPECT_GE(trailing, rows[1]->width() - 1) << "the arrow stays at the trailing edge";
    EXPECT_LE(trailing, rows[1]->width());

    QTest::mouseDClick(rows[0], Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_FALSE(loaded) << "unset: only the ripple";
    controller->model->loadProjectAtURL = [&](std::optional<Platform::URL> url) { loaded = url; };
    controller->model->openOtherProject = [&] { ++opened; };
    QTest::mouseDClick(rows[1], Qt::LeftButton, {}, QPoint(60, 10));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, Platform::URL::fileURL(longPath));
    // Emptied so that the next assertion proves a new call and not the double click's.
    loaded.reset();
    TNZelvoUITesting::sendClick(*view.newProjectButton(), QPoint(5, 5));
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->has_value()) << "New Project: no URL";
    EXPECT_EQ(opened, 0);
    TNZelvoUITesting::sendClick(*view.openButton(), QPoint(5, 5));
    EXPECT_EQ(opened, 1);
}


TEST_F(LaunchWindowTest, LinksAndTheVersionLabel)
{
    using TNZelvoExtensions::WebLink;
    TNZelvoExtensions::setWebLink(WebLink::manual, *Platform::URL::parse("https://example.test/zelvo/manual"));
    TNZelvoExtensions::setWebLink(WebLink::forum, *Platform::URL::parse("https://example.test/zelvo/forum"));
    TNZelvoExtensions::setWebLink(WebLink::youtube, *Platform::URL::parse("https://example.test/zelvo/youtube"));
    showLaunchView();
    LaunchView& view = *root().launchView();
    Links* links = view.links();
    ASSERT_TRUE(links);
    EXPECT_EQ(links->offset(), 125);
    EXPECT_EQ(view.linksContainer()->scale(), 1.0);
    game()->hit();
    EXPECT_EQ(links->offset(), 140);
    {
        // The block limits the instant animation clock to this check, where the spring must
        // already stand at its end value.
        TNZelvoUITesting::AnimationClock instant(TNZelvoUITesting::AnimationClock::Mode::instant);
        settle();
        EXPECT_NEAR(view.linksContainer()->scale(), 1.1, 1e-9) << "the spring's end";
    }
    clock->advance(1s);
    EXPECT_EQ(game()->hits.value(), 1);

    PageCatcher pages;
    // Sends https pages to the catcher's slot instead of a browser. Link 1 is left out of the loop
    // because it calls the model's showMarketPlace.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &pages, "open");
    for (int index : { 0, 2, 3 })
        TNZelvoUITesting::sendClick(*links->link(index), links->link(index)->rect().center());
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(pages.opened, (std::vector<QUrl> { QUrl(QStringLiteral("https://example.test/zelvo/manual")),
                                QUrl(QStringLiteral("https://example.test/zelvo/forum")),
                                QUrl(QStringLiteral("https://example.test/zelvo/youtube")) }));

    EXPECT_EQ(links->link(1)->text(), QStringLiteral("Zelvo Store"));
    EXPECT_TRUE(links->link(1)->isPulsing());
    EXPECT_FALSE(links->link(0)->isPulsing());
    TNZelvoUITesting::sendClick(*links->link(1), links->link(1)->rect().center()); // unset showMarketPlace
    EXPECT_TRUE(links->link(1)->isPulsing()) << "the trail still runs";
    int stores = 0;
    controller->model->showMarketPlace = [&] { ++stores; };
    TNZelvoUITesting::sendClick(*links->link(1), links->link(1)->rect().center());
    EXPECT_EQ(stores, 1);

    // A known text beforehand, so the check below cannot pass on what the clipboard already held.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    auto* version = static_cast<AppVersion*>(view.versionContainer()->content());
    ASSERT_TRUE(version);
    EXPECT_EQ(version->label()->text(), QStringLiteral("Version 2.1 (2104)"));
    TNZelvoUITesting::sendClick(*version->label(), QPoint(3, 3));
    const QMimeData* data = QApplication::clipboard()->mimeData();
    EXPECT_EQ(data->formats(), QStringList { QStringLiteral("text/plain") });
    EXPECT_EQ(data->text(), QStringLiteral("Version 2.1 (2104)"));
    TNZelvoUITesting::processEventsFor(400);
    EXPECT_TRUE(version->copiedLabel()->isVisible());
    EXPECT_EQ(version->copiedLabel()->text(), QStringLiteral("copied"));
    // The second click comes at 0.5 s and the clock then reaches 1.0 s. The label hides although
    // that click is only 0.5 s old, so a repeated click does not prolong it.
    clock->advance(500ms);
    TNZelvoUITesting::sendClick(*version->label(), QPoint(3, 3));
    clock->advance(500ms);
    TNZelvoUITesting::processEventsFor(400);
    EXPECT_FALSE(version->copiedLabel()->isVisible()) << "the first click's reset at 1.0 s";

    game()->startGame();
    settle();
    EXPECT_FALSE(view.links()) << "no links, no trail during a game";
}
