/*
 * Lays the playing field and the side panel out in one window, puts the game model into a chosen
 * state and compares the result with a stored reference picture. The fixture gives the model a
 * manual clock, a seeded random source and silent sounds, so that neither time nor chance changes
 * a picture. Apart from the title, a test fixes the animation clock, builds the window, fills the
 * board, sets the state it wants, lets events run and only then compares.
 */
#include <QZDroplex/Droplex.h>
#include <QZDroplex/DroplexInfo.h>
#include <QZDroplex/DroplexModel.h>
#include <QZDroplex/RandomSource.h>
#include <QZDroplex/Sounds.h>

#include <Platform/Clock.h>
#include <Platform/MainExecutor.h>
#include <Platform/UserDefaults.h>
#include <TNZelvoExtensionsUI/QtMainExecutor.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace QZDroplex;
using namespace TNZelvoUITesting;
using namespace std::chrono_literals;

namespace {

const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "QZDroplex/tests/snapshots";
const std::filesystem::path pictures = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/QZDroplex";

// Passed so that the model gets a non-null sounds object; with null, DroplexModel::make would fall
// back to Sounds::shared().
struct QuietSounds final : GameSounds {
    void playLandPiece() override { }
    void playCompleteRow() override { }
    void playRotatePiece() override { }
};

Platform::Rect cells(double x, double y, double width, double height)
{
    return { { x, y }, { width, height } };
}

class Snapshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        application();
        executor = TNZelvoExtensionsUI::QtMainExecutor::install();
    }
    void TearDown() override
    {
        model->stopGame();
        // Moves past the model's 0.2 s delayed jobs, so that they come due while a main executor
        // is still installed.
        clock->advance(1s);
        Platform::setMainExecutor(nullptr);
    }

    // The field and the panel side by side, as the launch window lays them out.
    std::unique_ptr<QWidget> window()
    {
        auto result = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(result.get());
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* field = new Droplex(model, std::make_shared<Sounds>(SoundPlayerFactory {}, defaults));
        auto* info = new DroplexInfo(model, defaults);
        field->setFixedSize(460, 460);
        info->setFixedSize(280, 460);
        info->setAutoFillBackground(true);
        QPalette dark = palette(Appearance::dark);
        info->setPalette(dark);
        row->addWidget(field);
        row->addWidget(info);
        result->show();
        processEventsFor(50);
        return result;
    }

    // A game under way: landed blocks, a falling one, the next one and an award.
    void playing()
    {
        // startGame resets score, level and flags, but also starts the timers; stopGame cancels
        // them and leaves the state at gameOver. Setting running by hand then gives a game that
        // looks live while no step moves its blocks.
        model->startGame();
        model->stopGame();
        model->state = GameState::running;
        Pieces pieces;
        // All five blocks end at row 18; the lowest row has 13 cells covered, with a gap at
        // columns 9 to 11.
        for (auto rect : { cells(0, 17, 4, 1), cells(4, 16, 2, 2), cells(6, 17, 3, 1), cells(12, 15, 3, 3), cells(15, 16, 1, 2) }) {
            auto piece = std::make_shared<GComponent>(rect);
            piece->landed = true;
            pieces.push_back(piece);
        }
        auto falling = std::make_shared<GComponent>(cells(8, 6, 1, 4));
        pieces.push_back(falling);
        model->pieces = pieces;
        model->currentPiece = falling;
        model->nextPiece = std::make_shared<GComponent>(cells(0, 0, 2, 3));
        // With the state running, setScore also ticks: the time goes from 0 to 1, still below 45,
        // so the level stays 1 and no timer restarts.
        model->setScore(1234);
        processEventsFor(50);
    }

    std::shared_ptr<TNZelvoExtensionsUI::QtMainExecutor> executor;
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<DroplexModel> model = DroplexModel::make({ clock, std::make_shared<RandomSource>(5), std::make_shared<QuietSounds>() });
    std::shared_ptr<Platform::UserDefaults> defaults = std::make_shared<Platform::UserDefaults>();
};

}

TEST_F(Snapshots, TitleAtRest)
{
    auto shown = window();
    EXPECT_TRUE(matchesSnapshot(*shown, "title", references, pictures));
}

TEST_F(Snapshots, RunningGameWithABadge)
{
    // Declared before the window, so it is in place when the widgets are built and is destroyed
    // after them.
    AnimationClock animations(AnimationClock::Mode::manual);
    auto shown = window();
    playing();
    // Has to follow playing(), whose stopGame empties the multipliers.
    model->multipliers = std::vector<Multiplier> { { "award", 2.0, true } };
    processEventsFor(50);
    animations.advance(400); // the board's fade done; the badge a little way up
    EXPECT_TRUE(matchesSnapshot(*shown, "running", references, pictures));
}

TEST_F(Snapshots, Paused)
{
    AnimationClock animations(AnimationClock::Mode::instant);
    auto shown = window();
    playing();
    model->pause();
    processEventsFor(50);
    EXPECT_TRUE(matchesSnapshot(*shown, "paused", references, pictures));
}

TEST_F(Snapshots, GameOverWithTheForm)
{
    AnimationClock animations(AnimationClock::Mode::instant);
    auto shown = window();
    playing();
    // Set directly, because stopGame would also drop the current and next blocks. The form's flag
    // is still true from startGame.
    model->state = GameState::gameOver;
    processEventsFor(50);
    EXPECT_TRUE(matchesSnapshot(*shown, "game-over-form", references, pictures));
}

TEST_F(Snapshots, HighScoreTable)
{
    AnimationClock animations(AnimationClock::Mode::instant);
    auto shown = window();
    playing();
    model->showSubmitScore = false;
    // Unsorted, with a tie at 420 and a name containing markup, so the picture records how the
    // panel treats each.
    model->scores = std::vector<Score> { { {}, "Ann", 420 }, { {}, "Bea", 1234 }, { {}, "<b>Cy</b>", 420 } };
    model->state = GameState::gameOver;
    processEventsFor(50);
    EXPECT_TRUE(matchesSnapshot(*shown, "high-scores", references, pictures));
}

TEST_F(Snapshots, ThankYou)
{
    AnimationClock animations(AnimationClock::Mode::instant);
    auto shown = window();
    playing();
    model->showSubmitScore = false;
    // The same flags that highScoreSubmissionFailed leaves behind.
    model->submittingScoreFailed = true;
    model->state = GameState::gameOver;
    processEventsFor(50);
    EXPECT_TRUE(matchesSnapshot(*shown, "thanks", references, pictures));
}
