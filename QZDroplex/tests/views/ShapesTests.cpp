/*
 * Checks the geometry, texts and styles behind the game's views through their functions and
 * widgets, without showing a window. Grid, side bars, board and blocks are compared with sizes
 * worked out from a cell of 25. Further tests cover the rules for player names and the order of
 * the score list. Tests that need translations or fonts start the Qt application first.
 */
#include "views/BoardLayer.h"
#include "views/GameBlock.h"
#include "views/GameOver.h"
#include "views/HUD.h"
#include "views/ScoreViews.h"
#include "views/Shapes.h"
#include "views/TextStyles.h"

#include <QZDroplex/DroplexModel.h>
#include <QZDroplex/PlayerName.h>

#include <TNZelvoUITesting/Harness.h>

#include <QApplication>

#include <gtest/gtest.h>

using namespace QZDroplex;

namespace {

// The x of every vertical line of a path, sorted.
std::vector<double> verticals(const QPainterPath& path)
{
    std::vector<double> result;
    for (int index = 0; index + 1 < path.elementCount(); ++index) {
        auto from = path.elementAt(index);
        auto to = path.elementAt(index + 1);
        // A vertical line is a move followed by a line to the same x. Horizontal lines change x
        // and are skipped.
        if (from.isMoveTo() && to.isLineTo() && from.x == to.x)
            result.push_back(from.x);
    }
    std::sort(result.begin(), result.end());
    return result;
}

}

TEST(GridLines, CentredOnTheMiddleAndNeverOnTheEdges)
{
    struct Row {
        double width;
        std::vector<double> lines;
    };
    // Lines go out from the middle in steps of one cell. For a width of 100 that is 50, then 25
    // and 75; 0 and 100 are edges and left out. For 110 the middle is 55, and 5 and 105 still lie
    // inside.
    for (const Row& row : std::initializer_list<Row> { { 100, { 25, 50, 75 } }, { 110, { 5, 30, 55, 80, 105 } } }) {
        SCOPED_TRACE(row.width);
        EXPECT_EQ(verticals(gridLines(QRectF(0, 0, row.width, 60), 25)), row.lines);
    }
    // A cell or a width of 0 gives an empty path.
    EXPECT_TRUE(gridLines(QRectF(0, 0, 100, 100), 0).isEmpty());
    EXPECT_TRUE(gridLines(QRectF(0, 0, 0, 100), 25).isEmpty());
}

TEST(SideBars, TheLeftoverWidthTimesThreeAndAHalf)
{
    // 460 holds 18 cells of 25 and leaves 10, and 10 x 3.5 = 35 is the width of each bar. The
    // right bar therefore starts at 460 - 35 = 425.
    auto bars = sideBars(QRectF(0, 0, 460, 300), 25);
    ASSERT_EQ(bars.elementCount(), 10); // two closed rectangles
    EXPECT_EQ(bars.elementAt(0).x, 0);
    EXPECT_EQ(bars.elementAt(1).x, 35);
    // A closed rectangle takes five elements, so the second one starts at index 5.
    EXPECT_EQ(bars.elementAt(5).x, 425);
    EXPECT_EQ(sideBars(QRectF(0, 0, 450, 300), 25).boundingRect().width(), 450); // two bars of width 0 at the edges
    EXPECT_EQ(sideBars(QRectF(0, 0, 450, 300), 25).elementAt(1).x, 0);
    EXPECT_TRUE(sideBars(QRectF(0, 0, 460, 300), -1).isEmpty());
}

TEST(BoardLayer, FitsTheLargestEvenBoard)
{
    struct Row {
        double width, height, cell;
        BoardSize size;
    };
    // Whole cells are counted and rounded down to an even number: 330 / 25 gives 13 and so 12
    // rows, 470 / 25 gives 18 columns. A cell of 0, a width of 0 or an infinite width falls back
    // to 18 x 12.
    for (const Row& row : std::initializer_list<Row> { { 460, 300, 25, { 18, 12 } }, { 460, 460, 25, { 18, 18 } },
             { 470, 330, 25, { 18, 12 } }, { 460, 300, 0, { 18, 12 } }, { 0, 300, 25, { 18, 12 } },
             { std::numeric_limits<double>::infinity(), 300, 25, { 18, 12 } } }) {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.height << " cell " << row.cell);
        EXPECT_EQ(fittedBoard(row.width, row.height, row.cell), row.size);
    }
}

TEST(GameBlock, DrawnAtItsCellsOrAtTheOrigin)
{
    Platform::Rect rect { { 3, 4 }, { 2, 1 } };
    // Cell positions and sizes are multiplied by 25: (3, 4) becomes (75, 100), and 2 x 1 becomes
    // 50 x 25. With the flag set, the position is dropped and only the size remains.
    EXPECT_EQ(gameBlockFrame(rect, 25, false), QRectF(75, 100, 50, 25));
    EXPECT_EQ(gameBlockFrame(rect, 25, true), QRectF(0, 0, 50, 25));
}

TEST(HUD, TextsAndTips)
{
    TNZelvoUITesting::application();
    // The number is put in without a thousands separator.
    EXPECT_EQ(trNumber("Score %lld", 1234), QStringLiteral("Score 1234"));
    EXPECT_EQ(trNumber("Level %lld", 12), QStringLiteral("Level 12"));
    EXPECT_EQ(hudTip(HUDTipText::none), QString());
    EXPECT_EQ(hudTip(HUDTipText::moveLeft), QString::fromUtf8("Move Left (\u2B05)"));
    EXPECT_EQ(hudTip(HUDTipText::moveRight), QString::fromUtf8("Move Right (\u27A1)"));
    EXPECT_EQ(hudTip(HUDTipText::moveDown), QString::fromUtf8("Move Down (\u2B07)"));
    EXPECT_EQ(hudTip(HUDTipText::rotate), QString::fromUtf8("Rotate (\u2B06)"));
}

TEST(MultiplierBadge, SuperAwardsHeavyAndYellow)
{
    TNZelvoUITesting::application();
    MultiplierBadge super(Multiplier { "a", 2.0, true }, nullptr);
    EXPECT_EQ(super.text(), QStringLiteral("2.0 x"));
    EXPECT_EQ(super.textFont().pixelSize(), 30);
    EXPECT_EQ(super.textFont().weight(), QFont::Black);
    EXPECT_EQ(super.textColor(), QColor(255, 204, 0));
    // One decimal is shown, so the rounding error of 1.4000000000000001 disappears, while 2.0
    // above keeps its zero.
    MultiplierBadge plain(Multiplier { "b", 1.4000000000000001, false }, nullptr);
    EXPECT_EQ(plain.text(), QStringLiteral("1.4 x"));
    EXPECT_EQ(plain.textFont().pixelSize(), styleFont(TextStyle::title).pixelSize());
    EXPECT_EQ(plain.textColor(), QColor(Qt::white));
}

TEST(PlayerName, CountsUserPerceivedCharacters)
{
    struct Row {
        const char* description;
        std::string name;
        std::size_t length;
        bool canSubmit;
    };
    // Three characters are needed to submit, and spaces count. An e with a combining accent is one
    // character though it is two code points, and a flag is a pair of code points, so six of them
    // make three characters.
    for (const Row& row : std::initializer_list<Row> { { "empty", "", 0, false }, { "two", "Al", 2, false },
             { "three spaces", "   ", 3, true }, { "accents", "e\u0301e\u0301", 2, false },
             { "flags are one character each", "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F1EE\U0001F1F9", 3, true } }) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(PlayerName::length(row.name), row.length);
        EXPECT_EQ(PlayerName::canSubmit(row.name), row.canSubmit);
    }
    std::string twentyOne;
    for (int index = 0; index < 21; ++index)
        twentyOne += "e\u0301";
    EXPECT_EQ(PlayerName::length(PlayerName::limited(twentyOne)), 20u);
    // Each accented letter has three bytes, so the 63 bytes are cut to 63 / 21 * 20 = 60. The cut
    // falls between characters and never parts a letter from its accent.
    EXPECT_EQ(PlayerName::limited(twentyOne), twentyOne.substr(0, twentyOne.size() / 21 * 20));
    EXPECT_EQ(PlayerName::limited("Ann"), "Ann");
}

TEST(ScoresList, SortedByScoreStably)
{
    // The two scores of 50 must keep their given order behind the 70, which a sort that is not
    // stable would not promise.
    std::vector<Score> scores { { {}, "first", 50 }, { {}, "best", 70 }, { {}, "second", 50 } };
    auto sorted = sortedScores(scores);
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].name, "best");
    EXPECT_EQ(sorted[1].name, "first");
    EXPECT_EQ(sorted[2].name, "second");
}
