/*
 * Drives the game model with a manual clock, a seeded random source and a sound recorder, so no
 * test waits for real time. Blocks are placed straight onto the board, then the tests either call
 * step(), tick() and the moves themselves or start a game and advance the clock. Setting the state
 * to running by hand creates no timers, which keeps single steps free of timed ones. The default
 * board is 18 columns wide, with row 11 as its lowest row.
 */
#include <QZDroplex/DroplexModel.h>
#include <QZDroplex/RandomSource.h>

#include <Platform/Clock.h>
#include <Platform/MainExecutor.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

using namespace QZDroplex;
using namespace std::chrono_literals;
using Platform::Rect;

namespace {

Rect cells(double x, double y, double width, double height)
{
    return { { x, y }, { width, height } };
}

// Keeps the sounds in the order played, so a test can compare the whole sequence and notice an
// extra one.
struct RecordingSounds final : GameSounds {
    std::vector<std::string> played;
    void playLandPiece() override { played.push_back("land"); }
    void playCompleteRow() override { played.push_back("row"); }
    void playRotatePiece() override { played.push_back("rotate"); }
};

// The order of the members matters: scope needs loop, and model is made from clock and sounds, so
// those must be initialised first.
struct DroplexModelTest : ::testing::Test {
    std::shared_ptr<Platform::MainLoopExecutor> loop = std::make_shared<Platform::MainLoopExecutor>();
    Platform::ScopedMainExecutor scope { loop };
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<RecordingSounds> sounds = std::make_shared<RecordingSounds>();
    std::shared_ptr<DroplexModel> model = DroplexModel::make({ clock, std::make_shared<RandomSource>(7), sounds });

    ~DroplexModelTest() override { clock->advance(1s); } // lets delayed completions run, so none keeps the model

    std::shared_ptr<GComponent> add(Rect rect, bool landed = true)
    {
        auto piece = std::make_shared<GComponent>(rect);
        piece->landed = landed;
        // The list is copied, extended and assigned back whole, so the model receives the change
        // as a new value of pieces.
        Pieces all = model->pieces.value();
        all.push_back(piece);
        model->pieces = all;
        return piece;
    }
    // A running game without timers, with `rect` as its falling block.
    std::shared_ptr<GComponent> fall(Rect rect)
    {
        model->state = GameState::running;
        auto piece = add(rect, false);
        // The same pointer goes into pieces and currentPiece, so a move of the falling block shows
        // in both.
        model->currentPiece = piece;
        return piece;
    }
    // Landed blocks of width 2 filling `row` of the 18-wide board, leaving out the columns from `gap` on.
    void fillRow(int row, int gap = 18)
    {
        // A gap of 18 gives nine blocks and a gap of 8 gives four, over columns 0 to 7. With an
        // odd gap the column just before it stays open too.
        for (int x = 0; x + 2 <= gap; x += 2)
            add(cells(x, row, 2, 1));
    }
};

}

TEST_F(DroplexModelTest, ALandingOnTheFloorScoresTheBlocksArea)
{
    // Rows 10 and 11 already touch the floor, so the first step lands the block and scores 3 x 2 =
    // 6.
    auto piece = fall(cells(0, 10, 3, 2));
    model->step();
    EXPECT_EQ(model->score.value(), 6);
    EXPECT_TRUE(piece->landed.value());
    EXPECT_FALSE(model->currentPiece.value());
    // No tick has run: the second comes from the change of score.
    EXPECT_EQ(model->time, 1);
    EXPECT_EQ(sounds->played, (std::vector<std::string> { "land" }));
    model->addPiece(); // a preview
    // The landing left no falling block, so this step has to bring one into play as the last entry
    // of pieces.
    model->step();
    EXPECT_EQ(model->currentPiece.value(), model->pieces.value().back());
}

TEST_F(DroplexModelTest, ClearingRowsScoresByTheMultiplier)
{
    struct Row {
        const char* description;
        int level;
        std::function<void(DroplexModelTest&)> board;
        double multiplier;
        std::int64_t points;
        bool super;
    };
    // The expected points are 250 for each row times the multiplier, cut to a whole number: 250 x
    // 1.4 = 350, and 250 x 2.3 = 575 when the board is emptied. Three rows at level 12 give 750 x
    // 3.0999999999999996, just under 2325, hence 2324.
    const std::vector<Row> rows = {
        { "one row, blocks left", 1, [](DroplexModelTest& t) { t.fillRow(11); t.add(cells(0, 10, 1, 1)); }, 1.4000000000000001, 350, false },
        { "one row emptying the board", 1, [](DroplexModelTest& t) { t.fillRow(11); }, 2.3, 575, true },
        { "two rows", 1, [](DroplexModelTest& t) { t.fillRow(11); t.fillRow(10); t.add(cells(0, 9, 1, 1)); }, 1.7000000000000002, 850, false },
        { "three rows at level 12", 12,
            [](DroplexModelTest& t) { t.fillRow(11); t.fillRow(10); t.fillRow(9); t.add(cells(0, 8, 1, 1)); }, 3.0999999999999996, 2324, false },
        { "two full rows around a partial one, in one scan", 1,
            [](DroplexModelTest& t) { t.fillRow(11); t.fillRow(10, 8); t.fillRow(9); }, 1.7000000000000002, 850, false },
    };
    for (const auto& row : rows) {
        // A new model for each case starts score, awards and time afresh, while the sound recorder
        // is shared. The model of the last case stays in place for the check after the loop.
        model = DroplexModel::make({ clock, std::make_shared<RandomSource>(7), sounds });
        model->state = GameState::running;
        model->level = row.level;
        row.board(*this);
        model->clearFullRows();
        EXPECT_EQ(model->score.value(), row.points) << row.description;
        ASSERT_EQ(model->multipliers.value().size(), 1u) << row.description;
        // Compared exactly, so the literals carry the rounding of the sum; adding its terms in
        // another order could fail this check.
        EXPECT_EQ(model->multipliers.value()[0].multiplier, row.multiplier) << row.description;
        EXPECT_EQ(model->multipliers.value()[0].superMultiplier, row.super) << row.description;
        // Several rows cleared together are one change of score, and so count one second.
        EXPECT_EQ(model->time, 1) << row.description;
    }
    // The partial row fell into place: 8 cells of it are left on row 11.
    EXPECT_EQ(Board::coveredCells(Board::covering(Board::landed(model->pieces.value()), 11)), 8);
    EXPECT_EQ(sounds->played.back(), "row");
}

TEST_F(DroplexModelTest, MoveDownDropsAtOnceAndScoresAfterATenthAndAHalf)
{
    auto piece = fall(cells(5, 4, 1, 1));
    model->moveDown();
    // The block drops seven rows at once, from 4 to 11; the 35 points checked below amount to 5
    // for each row.
    EXPECT_EQ(piece->rect.value(), cells(5, 11, 1, 1));
    EXPECT_EQ(model->score.value(), 0);
    EXPECT_TRUE(model->movingDown);
    model->step();
    EXPECT_FALSE(piece->landed.value()) << "steps wait for the completion";
    // The completion is due at 200 ms, so it is checked one millisecond before and then exactly on
    // time.
    clock->advance(199ms);
    EXPECT_EQ(model->score.value(), 0);
    clock->advance(1ms);
    EXPECT_EQ(model->score.value(), 35);
    EXPECT_FALSE(model->movingDown);
    model->step();
    EXPECT_TRUE(piece->landed.value());
    // The landing adds the block's area of 1 to the 35 points of the drop.
    EXPECT_EQ(model->score.value(), 36);

    // A block that cannot fall: no points, but the completion's score change still counts a second.
    auto stuck = fall(cells(5, 10, 1, 1));
    const auto time = model->time;
    // The block that landed on row 11 is directly underneath, so there is no row left to drop.
    model->moveDown();
    clock->advance(200ms);
    EXPECT_EQ(model->score.value(), 36);
    EXPECT_EQ(model->time, time + 1);
    EXPECT_EQ(stuck->rect.value(), cells(5, 10, 1, 1));
}

TEST_F(DroplexModelTest, MovesAndTurnsStopAtEdgesFloorAndBlocks)
{
    auto piece = fall(cells(0, 3, 2, 1));
    model->moveLeft();
    EXPECT_EQ(piece->rect.value(), cells(0, 3, 2, 1));
    // Columns 16 and 17 are the last two, so the right edge is already at 18.
    piece->rect = cells(16, 3, 2, 1);
    model->moveRight();
    EXPECT_EQ(piece->rect.value(), cells(16, 3, 2, 1));
    // Fills columns 14 and 15, directly to the left of the falling block.
    add(cells(14, 3, 2, 1));
    model->moveLeft();
    EXPECT_EQ(piece->rect.value(), cells(16, 3, 2, 1)) << "blocked by a landed block";

    piece->rect = cells(5, 0, 1, 4);
    model->rotate();
    EXPECT_EQ(piece->rect.value(), cells(4, 0, 4, 1));
    model->rotate();
    EXPECT_EQ(piece->rect.value(), cells(5, 0, 1, 4));
    EXPECT_EQ(sounds->played, (std::vector<std::string> { "rotate", "rotate" }));

    piece->rect = cells(4, 10, 4, 1);
    // Turned, the bar would stand at column 5 from row 10 to 13, two rows past the floor.
    model->rotate();
    EXPECT_EQ(piece->rect.value(), cells(4, 10, 4, 1)) << "would reach below the floor";
    piece->rect = cells(4, 5, 4, 1);
    // The turned bar would cover rows 5 to 8 of column 5 and so hit this block on row 7.
    add(cells(5, 7, 1, 1));
    model->rotate();
    EXPECT_EQ(piece->rect.value(), cells(4, 5, 4, 1)) << "would overlap a landed block";
    EXPECT_EQ(sounds->played.size(), 2u) << "refused turns make no sound";

    model->state = GameState::paused;
    // Column 8 of row 5 is free, so only the paused state can hold the block back.
    model->moveRight();
    EXPECT_EQ(piece->rect.value(), cells(4, 5, 4, 1));
}

TEST_F(DroplexModelTest, LevelsRiseWithTheGameClock)
{
    model->state = GameState::running;
    // Level 1 lasts through tick 45; tick 46 raises the level.
    for (int tick = 0; tick < 45; ++tick)
        model->tick();
    EXPECT_EQ(model->level.value(), 1);
    EXPECT_FALSE(model->hasTimers());
    model->tick();
    EXPECT_EQ(model->time, 46);
    EXPECT_EQ(model->level.value(), 2);
    // Written as a sum so that it rounds as the model's own addition does, since the comparison is
    // exact.
    EXPECT_EQ(model->speed, 0.3 + -0.015);
    EXPECT_TRUE(model->hasTimers()) << "a level-up makes the timers anew";
    while (model->level.value() < 12)
        model->tick();
    // Eleven level-ups take 11 x 0.015 off 0.3, leaving 0.135. The tolerance absorbs the rounding
    // of the repeated additions.
    EXPECT_NEAR(model->speed, 0.135, 1e-12);
    const double fastest = model->speed;
    while (model->level.value() < 14)
        model->tick();
    // Level 12 already has the shortest interval, so two more levels change nothing.
    EXPECT_EQ(model->speed, fastest);
}

TEST_F(DroplexModelTest, TheTimersDriveARunningGameAndStopWithIt)
{
    model->startGame();
    model->startGame();
    ASSERT_EQ(model->pieces.value().size(), 1u) << "a second start makes no second game";
    auto falling = model->currentPiece.value();
    ASSERT_TRUE(falling);
    ASSERT_TRUE(model->nextPiece.value());
    const double startY = falling->rect.value().origin.y;
    // The fourth step would be due at 1.2 s, so exactly three fall within this second, along with
    // one tick of the game clock.
    clock->advance(1s);
    EXPECT_EQ(model->time, 1);
    EXPECT_EQ(falling->rect.value().origin.y, startY + 3) << "steps at 0.3, 0.6 and 0.9 s";
    model->pause();
    // A whole second passes while paused, enough for a tick and three steps if the timers were
    // still running.
    clock->advance(1s);
    EXPECT_EQ(model->time, 1);
    EXPECT_EQ(falling->rect.value().origin.y, startY + 3);
    model->togglePause();
    model->stopGame();
    EXPECT_EQ(model->state.value(), GameState::gameOver);
    EXPECT_FALSE(model->hasTimers());
    // The timers must be gone from the clock itself, not merely ignored when they fire.
    EXPECT_EQ(clock->pendingCount(), 0u);
    // Pausing applies to a running game only; after the end it must not replace gameOver.
    model->pause();
    EXPECT_EQ(model->state.value(), GameState::gameOver);

    model->startGame();
    std::weak_ptr<DroplexModel> weak = model;
    // This releases the fixture's pointer while a game is running, so a timer that owned the model
    // would keep it alive. The clock is then advanced with the model gone.
    model.reset();
    EXPECT_TRUE(weak.expired()) << "timers hold the model weakly";
    clock->advance(5s);
}

TEST_F(DroplexModelTest, ExitEndsHidesThenCallsTheExitAction)
{
    int exits = 0;
    model->exitAction = [&] { ++exits; };
    model->startGame();
    // Each call goes one stage further: the first ends the game, the second hides it and empties
    // the board, and the third runs the exit action.
    model->exit();
    EXPECT_EQ(model->state.value(), GameState::gameOver);
    model->exit();
    EXPECT_EQ(model->state.value(), GameState::hidden);
    EXPECT_TRUE(model->pieces.value().empty());
    EXPECT_EQ(exits, 0);
    model->exit();
    EXPECT_EQ(exits, 1);

    model->startGame();
    model->pause();
    // From a paused game a single call reaches the exit action, and the state stays paused.
    model->exit();
    EXPECT_EQ(exits, 2);
    EXPECT_EQ(model->state.value(), GameState::paused);
}

TEST_F(DroplexModelTest, ALandingWithAClearCountsTwoSecondsAndTheAwardOutlivesOnlyExitGame)
{
    // Columns 0 to 15 are filled, so the falling block of width 2 completes the row as it lands.
    fillRow(11, 16);
    fall(cells(16, 11, 2, 1));
    model->step();
    // The landing and the cleared row each change the score, and each change counts a second.
    EXPECT_EQ(model->time, 2);
    // 2 points for the block's area, and 575 for one row that leaves the board empty at level 1.
    EXPECT_EQ(model->score.value(), 2 + 575);
    ASSERT_EQ(model->multipliers.value().size(), 1u);
    // exitGame() resets the score but leaves the award, and so does the new game after it;
    // stopGame() is what clears the list.
    model->exitGame();
    EXPECT_EQ(model->multipliers.value().size(), 1u);
    EXPECT_EQ(model->score.value(), 0);
    model->startGame();
    EXPECT_EQ(model->multipliers.value().size(), 1u) << "a new game does not clear the award";
    model->stopGame();
    EXPECT_TRUE(model->multipliers.value().empty());
}

TEST_F(DroplexModelTest, ALandingStickingOutAboveTheBoardEndsTheGame)
{
    add(cells(0, 0, 3, 1));
    // Row -1 lies above the board and the block on row 0 stops the fall, so the piece lands
    // outside. Its 3 points are still counted before the game ends.
    fall(cells(0, -1, 3, 1));
    model->step();
    EXPECT_EQ(model->state.value(), GameState::gameOver);
    EXPECT_EQ(model->score.value(), 3);
}

TEST_F(DroplexModelTest, HitsAddUpAndEachIsUndoneAfterATenthAndAHalf)
{
    model->hit();
    clock->advance(100ms);
    model->hit();
    EXPECT_EQ(model->hits.value(), 3);
    // The first hit is now 200 ms old and is taken back, while the second still counts for another
    // 100 ms.
    clock->advance(100ms);
    EXPECT_EQ(model->hits.value(), 2);
    clock->advance(100ms);
    EXPECT_EQ(model->hits.value(), 1);
}

TEST_F(DroplexModelTest, TheBoardNeverGetsNarrowerThanANewBlockNeeds)
{
    // The width is raised from 6 to 8, while the height is taken as given.
    model->setGridSize(6, 10);
    EXPECT_EQ(model->gridWidth.value(), 8);
    EXPECT_EQ(model->gridHeight.value(), 10);
    model->setGridSize(24, 16);
    EXPECT_EQ(model->gridWidth.value(), 24);
    // A cell is 25 units wide, so 24 columns take 600 of the 700 and the board starts at 50. The
    // 16 rows take 400 of 500, which also leaves 50.
    EXPECT_EQ(model->boardOffsetX({ 700, 500 }), (700 - 24 * 25.0) * 0.5);
    EXPECT_EQ(model->boardOffsetY({ 700, 500 }), (500 - 16 * 25.0) * 0.5);
    // 4 is accepted as a state, while 5 gives an empty result instead of an invalid state.
    EXPECT_EQ(gameStateFromRawValue(4), GameState::highScores);
    EXPECT_FALSE(gameStateFromRawValue(5));
}

TEST_F(DroplexModelTest, TheTestBoardClearsTwoRowsForThirteenHundred)
{
    model->state = GameState::running;
    // The falling block's columns 14 to 17 are the ones that left (10 wide) and right (4 wide)
    // leave open in rows 10 and 11.
    auto falling = std::make_shared<GComponent>(cells(14, 0, 4, 2));
    auto left = std::make_shared<GComponent>(cells(0, 10, 10, 2));
    auto right = std::make_shared<GComponent>(cells(10, 10, 4, 2));
    left->landed = true;
    right->landed = true;
    model->currentPiece = falling;
    model->pieces = Pieces { left, right, falling };
    int steps = 0;
    // The limit of 20 ends the loop even if the block never lands, so the test fails instead of
    // hanging.
    while (!falling->landed.value() && steps < 20) {
        model->step();
        ++steps;
    }
    EXPECT_EQ(steps, 11) << "ten rows down, then the landing";
    EXPECT_EQ(left->color(), BlockColors::grey) << "10 x 2 has no colour of its own";
    // 4 x 2 = 8 for the landing, then two rows at 250 each times 2.6 make 1300.
    EXPECT_EQ(model->score.value(), 8 + 1300);
    ASSERT_EQ(model->multipliers.value().size(), 1u);
    EXPECT_TRUE(model->multipliers.value()[0].superMultiplier);
    EXPECT_TRUE(Board::landed(model->pieces.value()).empty());
}
