/*
 * Drives the game's widgets inside a running QApplication and checks them against the model they
 * share. The fixture builds a model on a manual clock, and window() puts field and panel in one
 * active window. Tests then click, press keys or write straight to the model, let settle() run the
 * event loop, and read the widgets back. The later tests render blocks and side bars into images
 * and compare the pixels of the quick painting paths with those of plain drawing. Model changes
 * must be settled before the widgets of a window are read, and the fixture's destructor winds the
 * model down while its members are still alive.
 */
#include "views/AppTitle.h"
#include "views/BoardLayer.h"
#include "views/GameBlock.h"
#include "views/GameOver.h"
#include "views/HUD.h"
#include "views/ScoreViews.h"
#include "views/Shapes.h"

#include <QZDroplex/BouncyView.h>
#include <QZDroplex/Droplex.h>
#include <QZDroplex/DroplexInfo.h>
#include <QZDroplex/DroplexModel.h>
#include <QZDroplex/GameScene.h>
#include <QZDroplex/RandomSource.h>
#include <QZDroplex/Sounds.h>

#include <Platform/Clock.h>
#include <Platform/MainExecutor.h>
#include <Platform/UserDefaults.h>
#include <TNZelvoExtensionsUI/QtMainExecutor.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace QZDroplex;
using namespace std::chrono_literals;

namespace {

// The widget classes here carry no meta-object of their own, so findChild cannot tell them apart.
template<typename T>
T* find(QWidget* root)
{
    // Type matching goes through dynamic_cast, and hidden matches are skipped, so a null result
    // can mean that the widget exists but is not visible, for example because a parent is hidden.
    for (auto* child : root->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<T*>(child); found && found->isVisible())
            return found;
    return nullptr;
}

// One list shared by the players of a test, so names stand in the order of playing across
// different files. Players refer to it, so it has to outlive them.
struct NoteLog {
    std::vector<std::string> played;
};

class RecordingPlayer final : public SoundPlayer {
public:
    // The log is kept by reference and the name by value: the player owns its name but depends on
    // the fixture's log.
    RecordingPlayer(std::string name, NoteLog& log) : name_(std::move(name)), log_(log) { }
    void stop() override { }
    void setCurrentTime(double) override { }
    bool play() override
    {
        // The name is logged on play, not on construction, so a player that is made and never
        // played leaves no trace. The true result tells the caller that playing worked.
        log_.played.push_back(name_);
        return true;
    }

private:
    std::string name_;
    NoteLog& log_;
};

// Empty overrides keep the model's own effects silent and out of the note log, which therefore
// holds nothing but what Sounds played.
struct QuietSounds final : GameSounds {
    void playLandPiece() override { }
    void playCompleteRow() override { }
    void playRotatePiece() override { }
};

// Member order matters. The application comes first because widgets need it, the clock comes
// before the model that takes it, and notes is declared before sounds so that it is destroyed
// after it. Windows are locals of the test bodies, so they are gone before these members are.
struct ViewsTest : ::testing::Test {
    QApplication& app = TNZelvoUITesting::application();
    std::shared_ptr<TNZelvoExtensionsUI::QtMainExecutor> executor = TNZelvoExtensionsUI::QtMainExecutor::install();
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    // The model shares this fixture's clock, so its time stands still until a test or the
    // destructor advances it. The fixed argument to RandomSource gives each test the same starting
    // point.
    std::shared_ptr<DroplexModel> model = DroplexModel::make({ clock, std::make_shared<RandomSource>(3), std::make_shared<QuietSounds>() });
    NoteLog notes;
    std::shared_ptr<Platform::UserDefaults> defaults = std::make_shared<Platform::UserDefaults>();
    // The factory lambda captures this and hands each player a reference to notes, so sounds must
    // not be used after the fixture has gone.
    std::shared_ptr<Sounds> sounds = std::make_shared<Sounds>(
        [this](const std::string& file, double) { return std::make_unique<RecordingPlayer>(file, notes); }, defaults);

    ~ViewsTest() override
    {
        // The order counts: the game stops first, then one second on the manual clock lets work
        // that is still due run while model and executor exist, and last the global executor is
        // cleared before the fixture drops its own pointer.
        model->stopGame();
        clock->advance(1s);
        Platform::setMainExecutor(nullptr);
    }

    // The field and the panel side by side in one active window.
    struct Window {
        QWidget window;
        // Raw pointers, because adding the widgets to the layout makes them children of the
        // window, which deletes them. They are valid only as long as the Window lives.
        Droplex* field;
        DroplexInfo* info;
    };
    std::unique_ptr<Window> window()
    {
        auto result = std::make_unique<Window>();
        auto* row = new QHBoxLayout(&result->window);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        result->field = new Droplex(model, sounds);
        result->info = new DroplexInfo(model, defaults);
        // Fixed sizes without margins or spacing make the window's content 740 x 460, whatever the
        // size hints or the style say. Tests can then use fixed positions, such as the click point
        // in the title.
        result->field->setFixedSize(460, 460);
        result->info->setFixedSize(280, 460);
        row->addWidget(result->field);
        row->addWidget(result->info);
        result->window.show();
        // Keyboard focus needs an active window, and the score form test checks hasFocus().
        // Activation follows show(), and settle() lets the resulting events arrive before the test
        // goes on.
        QApplication::setActiveWindow(&result->window);
        settle();
        return result;
    }
    // Gives the event loop 20 ms to deliver queued work and repaints. Call it between a change to
    // the model and a look at a window's widgets, or the look may see the state before the change.
    static void settle() { TNZelvoUITesting::processEventsFor(20); }
    void key(QWidget& window, Qt::Key key)
    {
        // The key goes to the top-level window and not to a chosen child, so the tests do not
        // depend on which control holds the focus.
        QTest::keyClick(&window, key);
        settle();
    }
};

}

TEST_F(ViewsTest, FiveTitleClicksPlayFiveNotesAndStartAGame)
{
    auto shown = window();
    int bounces = 0;
    int last = model->hits.value();
    // Only a rise counts: hits going 1, 2, 3, 4 adds four, while a fall back to a lower value, or
    // a repeat of the current one, adds nothing. Starting last at the present value keeps an
    // immediate first call from counting.
    auto sub = model->hits.sink([&](int value) {
        bounces += value > last;
        last = value;
    });
    for (int click = 1; click <= 5; ++click) {
        // The title is asked for anew before each click and checked before it is dereferenced,
        // since the field gives null once a game has begun. No settle() runs between the clicks,
        // so the five must work in quick succession.
        ASSERT_TRUE(shown->field->title()) << click;
        TNZelvoUITesting::sendClick(*shown->field->title(), QPoint(200, 50));
    }
    settle();
    EXPECT_EQ(notes.played, (std::vector<std::string> { "Elastic_Note1.aifc", "Elastic_Note2.aifc", "Elastic_Note3.aifc",
                                 "Elastic_Note4.aifc", "Elastic_Note5.aifc" }));
    EXPECT_EQ(bounces, 4) << "four bounces, none for the fifth click";
    EXPECT_EQ(model->state.value(), GameState::running);
    EXPECT_FALSE(shown->field->title()) << "the title's container empties during a game";
    EXPECT_TRUE(shown->field->boardLayer());
}

TEST_F(ViewsTest, TheBoardExistsOnlyDuringAGame)
{
    auto shown = window();
    EXPECT_FALSE(shown->field->boardLayer());
    EXPECT_FALSE(shown->field->gameOverPanel());
    EXPECT_TRUE(shown->field->spriteArea());
    // With this attribute mouse events pass through to whatever lies beneath, so the sprite area
    // takes no clicks from the title.
    EXPECT_TRUE(shown->field->spriteArea()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(shown->info->content(), DroplexInfo::Content::none);

    model->startGame();
    settle();
    // An ASSERT and not an EXPECT: without a board the rest of the test would say nothing useful.
    ASSERT_TRUE(shown->field->boardLayer());
    EXPECT_FALSE(shown->field->spriteArea());
    EXPECT_EQ(model->gridWidth.value(), 18);
    EXPECT_EQ(model->gridHeight.value(), 18);

    model->exitGame();
    settle();
    EXPECT_FALSE(shown->field->boardLayer());
    EXPECT_EQ(model->gridHeight.value(), 12) << "leaving restores 18 x 12";
}

TEST_F(ViewsTest, HoveringTheTitleSpawnsThreeSquares)
{
    auto shown = window();
    TNZelvoUITesting::sendEnter(*shown->field->title());
    EXPECT_EQ(model->scene()->children().size(), 3u);
    TNZelvoUITesting::sendLeave(*shown->field->title());
    // Leaving neither adds squares nor takes them away at once. The manual clock has not moved
    // since the enter, so nothing timed by it can alter the count.
    EXPECT_EQ(model->scene()->children().size(), 3u);
}

TEST_F(ViewsTest, TheTitleBouncesWithHits)
{
    auto shown = window();
    // Set up before hits changes, so that the bounce starts under manual time. Advancing by 6000
    // carries it to its resting values, which can then be compared exactly instead of being caught
    // in mid-flight.
    TNZelvoUITesting::AnimationClock animations(TNZelvoUITesting::AnimationClock::Mode::manual);
    model->hits = 3;
    animations.advance(6000);
    auto* title = shown->field->title();
    ASSERT_TRUE(title);
    EXPECT_DOUBLE_EQ(shown->field->titleContainer()->scale(), 1.2);
    EXPECT_DOUBLE_EQ(title->iconFrame().y(), -45);
    // The subtraction turns a position into a shift: a frame at y = 83 lies 10 above 93 and gives
    // -10.
    EXPECT_DOUBLE_EQ(title->wordMarkFrame().y() - 93, -10);
    model->hits = 1;
    // Runs the second change to its end as well, while the manual animation clock is still in
    // place.
    animations.advance(6000);
}

TEST_F(ViewsTest, KeysPlayTheGameWhileTheControlsAreInvisible)
{
    auto shown = window();
    model->startGame();
    settle();
    model->showButtons = false;
    settle();
    ASSERT_EQ(shown->info->content(), DroplexInfo::Content::game);
    auto piece = model->currentPiece.value();
    ASSERT_TRUE(piece);
    // Read before the key press, so the checks measure movement and not a fixed column: left must
    // give exactly x - 1, and right must bring the same piece back to x.
    double x = piece->rect.value().origin.x;
    key(shown->window, Qt::Key_Left);
    EXPECT_EQ(piece->rect.value().origin.x, x - 1);
    key(shown->window, Qt::Key_Right);
    EXPECT_EQ(piece->rect.value().origin.x, x);

    key(shown->window, Qt::Key_Space);
    EXPECT_EQ(model->state.value(), GameState::paused);
    // find() passes over hidden widgets, so this also requires the pause control to count as
    // visible to Qt after showButtons was set to false.
    auto* pause = find<HUDPauseResume>(shown->info);
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->text(), QStringLiteral("Continue"));
    EXPECT_EQ(shown->info->content(), DroplexInfo::Content::game) << "paused shows what running shows";
    key(shown->window, Qt::Key_Space);
    EXPECT_EQ(model->state.value(), GameState::running);
    // The pointer found while paused is used again here, so the control must change its text in
    // place and not be replaced when the game resumes.
    EXPECT_EQ(pause->text(), QStringLiteral("Pause"));
}

TEST_F(ViewsTest, RestartWhilePausedStartsANewRunningGame)
{
    auto shown = window();
    model->startGame();
    settle();
    model->pause();
    settle();
    // Holding the old piece keeps it alive, so the new piece cannot be given the same address, and
    // the inequality below really means a different piece.
    auto before = model->currentPiece.value();
    auto buttons = shown->info->findChildren<QPushButton*>();
    // The button is found by its label, so a changed caption fails at the ASSERT below, before the
    // iterator is dereferenced.
    auto restart = std::find_if(buttons.begin(), buttons.end(), [](auto* b) { return b->text() == "Restart"; });
    ASSERT_NE(restart, buttons.end());
    (*restart)->click();
    settle();
    EXPECT_EQ(model->state.value(), GameState::running);
    EXPECT_NE(model->currentPiece.value(), before);
}

TEST_F(ViewsTest, GameOverTakesSpaceForPlayAgainAndExitReturnsToTheTitle)
{
    auto shown = window();
    model->startGame();
    settle();
    // The state is written directly instead of playing until the board is full. The panel must
    // therefore react to the state alone, however it came about.
    model->state = GameState::gameOver;
    settle();
    ASSERT_TRUE(shown->field->gameOverPanel());
    key(shown->window, Qt::Key_Space);
    EXPECT_EQ(model->state.value(), GameState::running);

    model->state = GameState::gameOver;
    settle();
    // Fetched again because a game ran in between; a pointer to the first panel must not be kept
    // across it.
    ASSERT_TRUE(shown->field->gameOverPanel());
    shown->field->gameOverPanel()->exitButton()->click();
    settle();
    EXPECT_EQ(model->state.value(), GameState::hidden);
    EXPECT_TRUE(shown->field->title());
}

TEST_F(ViewsTest, ThePanelFollowsTheSubmissionFlags)
{
    auto shown = window();
    struct Row {
        bool showSubmit, failed;
        DroplexInfo::Content content;
    };
    // The first row has both flags set and expects the form, so showSubmitScore outranks
    // submittingScoreFailed. With it off, failure gives the thanks and success the high scores.
    for (const Row& row : std::initializer_list<Row> { { true, true, DroplexInfo::Content::submitScore },
             { false, true, DroplexInfo::Content::thanks }, { false, false, DroplexInfo::Content::highScores } }) {
        model->showSubmitScore = row.showSubmit;
        model->submittingScoreFailed = row.failed;
        // After the first row this writes the value the state already has, so in the later rows
        // the flags alone have to switch the panel.
        model->state = GameState::gameOver;
        settle();
        EXPECT_EQ(shown->info->content(), row.content) << row.showSubmit << row.failed;
    }
}

TEST_F(ViewsTest, NoNextPieceNoBlock)
{
    auto shown = window();
    model->startGame();
    settle();
    // Looked up by object name. The same pointer is read after the piece is taken away, so the
    // block must be hidden and not deleted.
    auto* next = shown->info->findChild<QWidget*>("nextPiece");
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->isVisible());
    model->nextPiece = nullptr;
    settle();
    EXPECT_FALSE(next->isVisible());
}

TEST_F(ViewsTest, EveryLeaveClearsTheTip)
{
    auto shown = window();
    model->startGame();
    settle();
    auto* controls = find<HUDControls>(shown->info);
    ASSERT_TRUE(controls);
    // Enter and leave events are sent by hand, which fixes their order; a real pointer crossing
    // from one button to the next gives no such control.
    TNZelvoUITesting::sendEnter(*controls->button(0));
    EXPECT_EQ(shown->info->tipText(), QString::fromUtf8("Move Left (\u2B05)"));
    TNZelvoUITesting::sendEnter(*controls->button(1)); // the next control's enter before the first's leave
    TNZelvoUITesting::sendLeave(*controls->button(0));
    // The leave of button 0 wipes whatever tip is showing, so the text is empty although button 1
    // was entered last and has had no leave. The next enter must still be able to set a tip.
    EXPECT_EQ(shown->info->tipText(), QString());
    TNZelvoUITesting::sendEnter(*controls->button(2));
    EXPECT_EQ(shown->info->tipText(), QString::fromUtf8("Move Down (\u2B07)"));
}

TEST_F(ViewsTest, TheSoundSymbolFollowsTheSettingChangedElsewhere)
{
    auto shown = window();
    model->startGame();
    settle();
    auto* toggle = find<PlaySounds>(shown->info);
    ASSERT_TRUE(toggle);
    // The test has stored nothing yet, so this symbol shows that a missing setting counts as sound
    // on.
    EXPECT_EQ(toggle->property("symbol").toString(), QStringLiteral("speaker.wave.2.circle"));
    defaults->set("DroplexPlaySounds", false);
    settle();
    EXPECT_EQ(toggle->property("symbol").toString(), QStringLiteral("speaker.slash.circle"));
    toggle->click();
    // Read without settle(): the click must write to the defaults at once. The stored value was
    // false, so one click makes it true.
    EXPECT_EQ(defaults->object("DroplexPlaySounds"), nlohmann::ordered_json(true));
    // Stored values are JSON and need not be booleans, so the toggle has to cope with a string.
    defaults->set("DroplexPlaySounds", "yes");
    settle();
    EXPECT_TRUE(toggle->playSounds()) << "only a stored false is off";
}

TEST_F(ViewsTest, TheDebugBar)
{
    // The bar stands alone, with no window and no settle(), so its symbol has to follow the model
    // directly. Button 2 switches between play and pause, button 1 ends the game.
    DroplexDebug bar(model);
    EXPECT_EQ(bar.thirdSymbol(), QStringLiteral("play"));
    bar.button(2)->click(); // hidden: play does nothing
    EXPECT_EQ(model->state.value(), GameState::hidden);
    model->startGame();
    EXPECT_EQ(bar.thirdSymbol(), QStringLiteral("pause"));
    bar.button(2)->click();
    EXPECT_EQ(model->state.value(), GameState::paused);
    EXPECT_EQ(bar.thirdSymbol(), QStringLiteral("play"));
    bar.button(2)->click();
    EXPECT_EQ(model->state.value(), GameState::running);

    bar.button(0)->click();
    // Button 0 leaves three pieces on the board: the current one is last in the list, at column
    // 14, and the first has already landed.
    auto pieces = model->pieces.value();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[2], model->currentPiece.value());
    EXPECT_EQ(pieces[2]->rect.value().origin.x, 14);
    EXPECT_TRUE(pieces[0]->landed.value());
    bar.button(1)->click();
    EXPECT_EQ(model->state.value(), GameState::gameOver);
}

TEST_F(ViewsTest, TheScoreFormsNameRule)
{
    auto shown = window();
    model->setScore(42);
    model->state = GameState::gameOver;
    settle();
    // The cast is the check that the panel chose the submission form; it gives null for other
    // content, and the ASSERT stops the test there.
    auto* form = dynamic_cast<SubmitScore*>(shown->info->contentWidget());
    ASSERT_TRUE(form);
    auto* name = form->nameField();
    EXPECT_TRUE(name->hasFocus());
    EXPECT_FALSE(form->submitButton()->isEnabled());
    // Two characters are one short of a name, so the button stays disabled, and Return must not
    // get round that.
    QTest::keyClicks(name, "Al");
    QTest::keyClick(name, Qt::Key_Return);
    settle();
    EXPECT_TRUE(model->showSubmitScore.value()) << "two characters and Return do nothing";
    name->clear();
    // Types 21 letters, a to u; the field keeps the first 20 and drops the u.
    QTest::keyClicks(name, "abcdefghijklmnopqrstu");
    EXPECT_EQ(name->text(), QStringLiteral("abcdefghijklmnopqrst"));
    name->clear();
    // Spaces are counted as typed, with no trimming, so three of them reach the minimum length.
    QTest::keyClicks(name, "   ");
    EXPECT_TRUE(form->submitButton()->isEnabled()) << "three spaces are a name";
}

TEST_F(ViewsTest, AFailedSubmissionThanksForPlaying)
{
    // No high-score settings in tests: the service call fails before anything is sent.
    auto shown = window();
    model->state = GameState::gameOver;
    settle();
    auto* form = dynamic_cast<SubmitScore*>(shown->info->contentWidget());
    ASSERT_TRUE(form);
    QTest::keyClicks(form->nameField(), "   ");
    QTest::keyClick(form->nameField(), Qt::Key_Return);
    // The failure arrives through the event loop, so poll for it: up to 50 turns of 20 ms, about a
    // second, ending as soon as the panel changes. The check after the loop makes a timeout fail.
    for (int turn = 0; turn < 50 && shown->info->content() != DroplexInfo::Content::thanks; ++turn)
        settle();
    EXPECT_EQ(shown->info->content(), DroplexInfo::Content::thanks);
    // The content widget is asked for again, because the form has been replaced by the thanks.
    auto labels = shown->info->contentWidget()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Thanks for playing"));
    EXPECT_EQ(labels[1]->text(), QString::fromUtf8("\U0001F64C"));
}

TEST_F(ViewsTest, HighScoresAreSortedAndShownAsPlainText)
{
    auto shown = window();
    model->showSubmitScore = false;
    // Given as 50, 70, 50, so the list must sort from high to low and leave equal scores in their
    // given order: Bea, then the markup name, then Cy.
    model->scores = std::vector<Score> { { {}, "<img src=\"http://127.0.0.1:1/x.png\">", 50 }, { {}, "Bea", 70 }, { {}, "Cy", 50 } };
    model->state = GameState::gameOver;
    settle();
    auto* list = dynamic_cast<HighScoresView*>(shown->info->contentWidget());
    ASSERT_TRUE(list);
    auto rows = list->rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], std::make_pair(QStringLiteral("Bea"), QStringLiteral("70")));
    EXPECT_EQ(rows[1], std::make_pair(QStringLiteral("<img src=\"http://127.0.0.1:1/x.png\">"), QStringLiteral("50")));
    EXPECT_EQ(rows[2].first, QStringLiteral("Cy"));
    // A QLabel guesses its format by default and would render a name that looks like markup as
    // rich text, loading what it refers to. Plain text has to be set on the score labels
    // explicitly.
    for (auto* label : list->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);

    model->submittingScore = true;
    settle();
    // The list found earlier must show the progress itself, without being rebuilt.
    EXPECT_TRUE(list->showsProgress());
    model->submittingScore = false;
}

namespace {

// Counts timer events delivered to any object while it lives.
struct TimerCount : QObject {
    int count = 0;
    // A filter on the application object sees events before their receivers do, whichever widget
    // they are meant for.
    TimerCount() { QApplication::instance()->installEventFilter(this); }
    ~TimerCount() override { QApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Timer;
        // False lets the event go on to its receiver, so counting does not stop the animations
        // being measured.
        return false;
    }
};

}

TEST_F(ViewsTest, AnIdleFieldAndAFinishedBadgeWakeNoTimer)
{
    auto shown = window();
    // Lets the work of opening the window die down first, so that the count covers rest and not
    // start-up.
    TNZelvoUITesting::processEventsFor(200);
    {
        TimerCount timers;
        TNZelvoUITesting::processEventsFor(1000);
        EXPECT_EQ(timers.count, 0) << "the title at rest";
    }
    model->startGame();
    model->multipliers = std::vector<Multiplier> { { "award", 1.5, false } };
    // The badge rises and fades in 1 s: awaited to its end, which a sanitized run under load reaches later.
    const auto badgeFinished = [&] {
        return shown->field->badges().size() == 1 && !shown->field->badges().begin()->second->isAnimating();
    };
    // The condition would also hold for a badge that exists but has not begun to move, so the
    // nominal second passes first; after that the wait allows up to ten more.
    TNZelvoUITesting::processEventsFor(1000);
    ASSERT_TRUE(QTest::qWaitFor(badgeFinished, 10000));
    TimerCount timers; // the game's clock is manual here: only the views could wake
    TNZelvoUITesting::processEventsFor(1000);
    EXPECT_EQ(timers.count, 0) << "a finished badge";
}

namespace {

// The block layer at device pixel ratio 2 over an opaque backdrop, as a window shows it.
QImage pictureOf(BoardLayer& layer)
{
    // Holds 920 x 920 device pixels that the painter addresses as 460 x 460, so the layer must
    // have that size. The opaque fill gives translucent blocks a known colour to blend with.
    QImage image(QSize(460, 460) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(QColor(40, 60, 90));
    QPainter painter(&image);
    layer.render(&painter);
    return image;
}

int largestDifference(const QImage& a, const QImage& b)
{
    // Gives the widest gap found in a single channel: (40, 60, 90) against (43, 60, 88) is 3, not
    // a sum. Alpha is ignored, since both pictures have an opaque backdrop, and b must be at least
    // as large as a.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) });
        }
    return largest;
}

}

// The side bars are blitted from a kept shade where they lie on whole device pixels: the pixels must be the
// ones filling their path gives, whole or fractional, over a backdrop.
TEST_F(ViewsTest, SideBarsPaintWhatFillingTheirPathPaints)
{
    model->setGridSize(18, 18);
    for (qreal ratio : { 1.0, 2.0 })
        for (int width : { 460, 463, 470 }) {
            // A new layer for each size and ratio, so no shade kept from an earlier round can help
            // or harm.
            BoardLayer layer(model, nullptr);
            layer.resize(width, 460);
            auto backdrop = [&] {
                QImage image(QSize(width, 460) * ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(QColor(40, 60, 90));
                return image;
            };
            QImage painted = backdrop();
            {
                QPainter painter(&painted);
                // DrawChildren without DrawWindowBackground leaves the widget's own background
                // out, so the bars blend with the backdrop. The inner scope ends the painter
                // before the image is compared.
                layer.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
            }
            QImage filled = backdrop();
            // Black at alpha 71 keeps 184/255 of the backdrop, so (40, 60, 90) becomes about (29,
            // 43, 65). The temporary painter ends with the statement, which completes the image.
            QPainter(&filled).fillPath(sideBars(QRectF(0, 0, width, 460), model->cellSize.value()), QColor(0, 0, 0, 71));
            EXPECT_EQ(largestDifference(painted, filled), 0) << "ratio " << ratio << ", width " << width;
            // Two untouched images would also be equal, so this proves that the layer painted
            // something.
            EXPECT_NE(painted, backdrop());
        }
}

// The highlight comes baked into a block's kept picture: it must look as the plain block with the highlight
// filled over it at the block's opacity, at either device pixel ratio.
TEST(GameBlockPicture, AHighlightedBlockIsThePlainBlockWithTheHighlightOver)
{
    for (qreal ratio : { 1.0, 2.0 })
        for (const QRectF& frame : { QRectF(5, 5, 25, 25), QRectF(30, 55, 75, 50) }) {
            GComponent piece(Platform::Rect { { 0, 0 }, { 1, 1 } });
            auto picture = [&](bool highlighted, bool fillOver) {
                QImage image(QSize(120, 120) * ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(QColor(40, 60, 90));
                QPainter painter(&image);
                piece.highlight = highlighted;
                paintGameBlock(painter, piece, frame, true);
                if (fillOver) {
                    // At opacity 0.9 a tenth of the plain block shows through: a red value of 40
                    // under 255 becomes about 234. The baked picture rounds on its own path, hence
                    // the tolerance of 3 below.
                    painter.setOpacity(0.9);
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.fillRect(frame, QColor(255, 204, 0));
                }
                return image;
            };
            const QImage expected = picture(false, true);
            const QImage baked = picture(true, false);
            EXPECT_LE(largestDifference(baked, expected), 3) << "ratio " << ratio << ", width " << frame.width();
            // Guards against a flag that has no effect: the highlighted picture must differ from
            // the plain one.
            EXPECT_NE(baked, picture(false, false));
        }
}

// Blocks unchanged between paints come from a kept layer: every paint must look as drawing each block in
// turn does (a fresh layer's first paint), whichever blocks moved since the last one.
TEST_F(ViewsTest, TheKeptBlockLayerPaintsWhatDrawingEachBlockPaints)
{
    model->setGridSize(18, 18);
    RandomSource random(5);
    Pieces pieces;
    for (int index = 0; index < 60; ++index) {
        // Sides run from 1 to 4, and the origin is drawn so that the block stays on the grid:
        // width 4 leaves columns 0 to 14, and 14 + 4 = 18. Blocks may overlap, so the order of
        // drawing matters.
        double width = 1 + random.below(4), height = 1 + random.below(4);
        auto piece = std::make_shared<GComponent>(
            Platform::Rect { { double(random.below(18 - int(width) + 1)), double(random.below(18 - int(height) + 1)) }, { width, height } });
        piece->highlight = index % 7 == 0;
        pieces.push_back(piece);
    }
    model->pieces = pieces;
    // This one layer lives through the whole test, so what it keeps from one paint is put to use
    // in the next.
    BoardLayer kept(model, nullptr);
    kept.resize(460, 460);
    // A new layer has nothing kept, so its first paint serves as the reference for the model's
    // present state.
    auto direct = [&] {
        BoardLayer fresh(model, nullptr);
        fresh.resize(460, 460);
        return pictureOf(fresh);
    };
    auto move = [](GComponent& piece, double dy) {
        auto rect = piece.rect.value();
        // Wraps at the bottom edge: with height 4 the divisor is 15, so y = 14 moved by 1 becomes
        // 0, and the block never leaves the grid. The step must be positive, as fmod keeps a
        // negative sign.
        rect.origin.y = std::fmod(rect.origin.y + dy, 18 - rect.size.height + 1);
        piece.rect = rect;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The order is part of the test, because the layer carries state from paint to paint: three
    // unchanged paints come first, then changes at the end, middle and start of the list, then
    // rest again.
    const Step steps[] = {
        { "first paint", [] {} },
        { "unchanged, layer filled", [] {} },
        { "unchanged, layer blitted", [] {} },
        { "last block moved", [&] { move(*pieces.back(), 1); } },
        { "last block moved again", [&] { move(*pieces.back(), 1); } },
        { "a middle block highlighted", [&] { pieces[30]->highlight = !pieces[30]->highlight.value(); } },
        { "first block moved", [&] { move(*pieces.front(), 2); } },
        { "unchanged after all", [] {} },
    };
    // Eight-bit rounding: some ten translucent blocks blended into a clear layer first and over the backdrop
    // afterwards round apart from the same blocks blended over the backdrop one by one, by a few levels at most.
    for (const auto& step : steps) {
        // The change comes before both pictures, so they show the same model. The kept layer is
        // painted once for each step, which keeps its paints in line with the step names.
        step.change();
        EXPECT_LE(largestDifference(pictureOf(kept), direct()), 3) << step.what;
    }
}

// A board of many blocks drawn anew is composed on the cell grid (one colour per cell core, edges blended once
// and copied along): it must look as each block blitted in turn, at either ratio, with cell edges on whole or
// on rounded device pixels, highlights included.
TEST_F(ViewsTest, ABoardComposedOnTheGridPaintsWhatDrawingEachBlockPaints)
{
    model->setGridSize(18, 18);
    RandomSource random(11);
    Pieces pieces;
    // Averaging 2.5 x 2.5 cells, 150 blocks cover the 324 cells nearly three deep, so many cells
    // blend several blocks.
    for (int index = 0; index < 150; ++index) {
        double width = 1 + random.below(4), height = 1 + random.below(4);
        auto piece = std::make_shared<GComponent>(
            Platform::Rect { { double(random.below(18 - int(width) + 1)), double(random.below(18 - int(height) + 1)) }, { width, height } });
        piece->highlight = index % 9 == 0;
        pieces.push_back(piece);
    }
    for (double ratio : { 1.0, 2.0 })
        for (double cellSize : { 25.0, 23.7 }) {
            // A cell of 25 has whole edges at both ratios, while 23.7 gives 23.7 or 47.4 device
            // pixels and so forces rounding. It is set before the layers are made and the offsets
            // read.
            model->cellSize = cellSize;
            auto render = [&](auto paint) {
                QImage image(QSize(460, 460) * ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(QColor(40, 60, 90));
                QPainter painter(&image);
                paint(painter);
                return image;
            };
            // With no pieces the layer contributes only what lies behind the blocks. The blocks
            // are then painted by hand in list order, moved by the board's offset, to give the
            // reference.
            model->pieces = Pieces {};
            const QImage expected = render([&](QPainter& painter) {
                BoardLayer bars(model, nullptr);
                bars.resize(460, 460);
                bars.render(&painter);
                const QPointF offset(model->boardOffsetX({ 460, 460 }), model->boardOffsetY({ 460, 460 }));
                for (const auto& piece : pieces)
                    paintGameBlock(painter, *piece, gameBlockFrame(piece->rect.value(), cellSize, false).translated(offset), true);
            });
            // The same pieces go back into the model, so the layer now has to compose the whole
            // board itself.
            model->pieces = pieces;
            const QImage composed = render([&](QPainter& painter) {
                BoardLayer fresh(model, nullptr);
                fresh.resize(460, 460);
                fresh.render(&painter);
            });
            EXPECT_LE(largestDifference(composed, expected), 3) << "ratio " << ratio << ", cell " << cellSize;
        }
}
