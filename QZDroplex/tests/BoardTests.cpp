/*
 * Checks blocks and row arithmetic directly, with no model or clock involved. Rectangles are in
 * cells with y growing downwards, and a block covers the rows from y up to, but not including, y +
 * height. Board::removeRow() changes the blocks through their shared pointers, so the tests read
 * the outcome from the pieces they kept.
 */
#include <QZDroplex/GComponent.h>
#include <QZDroplex/RandomSource.h>

#include <gtest/gtest.h>

#include <set>

using namespace QZDroplex;
using Platform::Rect;

namespace {

Rect cells(double x, double y, double width, double height)
{
    return { { x, y }, { width, height } };
}

std::shared_ptr<GComponent> block(Rect rect, bool landed = true)
{
    auto piece = std::make_shared<GComponent>(rect);
    piece->landed = landed;
    return piece;
}

}

TEST(GComponent, RandomBlocksStandAboveTheBoardWithinTheColumns)
{
    // The fixed seed repeats the same draws, and 10000 of them are enough for the sets below to be
    // compared with the full ranges.
    RandomSource random(2026);
    std::set<int> columns, widths, heights;
    for (int index = 0; index < 10000; ++index) {
        auto piece = GComponent::random(18, random);
        Rect rect = piece->rect.value();
        columns.insert(int(rect.origin.x));
        widths.insert(piece->cellWidth());
        heights.insert(piece->cellHeight());
        // A block 4 high starts at -5 and covers rows -5 to -2, so row -1 stays free between it
        // and the board.
        ASSERT_EQ(rect.origin.y + rect.size.height, -1) << "last row -2";
        ASSERT_EQ(piece->bottom(), -1);
        ASSERT_FALSE(piece->landed.value());
    }
    // Even a block 4 wide starting at column 14 ends in column 17, the last of the 18.
    EXPECT_EQ(columns, (std::set<int> { 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 }));
    EXPECT_EQ(widths, (std::set<int> { 1, 2, 3, 4 }));
    EXPECT_EQ(heights, (std::set<int> { 1, 2, 3, 4 }));
    // Too narrow a board has no column range: it is taken as 8 wide instead of drawing from an empty range.
    for (int width : { 7, 0, -3 })
        EXPECT_EQ(GComponent::random(width, random)->rect.value().origin.x, 4) << width;
    // Equal rectangles still get different ids.
    EXPECT_NE(GComponent(cells(0, 0, 1, 1)).id, GComponent(cells(0, 0, 1, 1)).id);
}

TEST(GComponent, ColourComesFromTheShapeAtTheFirstRead)
{
    struct Row {
        double width, height;
        Platform::Color expected;
    };
    // A shape and its quarter turn share a colour, as 2 x 3 and 3 x 2 do; 10 x 2 and the empty 3 x
    // 0 come out grey.
    const Row rows[] = {
        { 1, 1, BlockColors::red }, { 1, 4, BlockColors::indigo }, { 4, 1, BlockColors::indigo }, { 3, 3, BlockColors::cyan },
        { 2, 3, BlockColors::purple }, { 3, 2, BlockColors::purple }, { 2, 4, BlockColors::mint }, { 4, 4, BlockColors::pink },
        { 10, 2, BlockColors::grey }, { 3, 0, BlockColors::grey },
    };
    for (const auto& row : rows) {
        GComponent piece(cells(0, 0, row.width, row.height));
        EXPECT_EQ(piece.color(), row.expected) << row.width << " x " << row.height;
    }

    auto piece = block(cells(0, 9, 3, 2));
    // This read has to come before removeRow(): it settles the colour while the block is 3 x 2,
    // and the later read sees a block of 3 x 1.
    EXPECT_EQ(piece->color(), BlockColors::purple);
    Board::removeRow({ piece }, 10);
    EXPECT_EQ(piece->rect.value(), cells(0, 10, 3, 1));
    EXPECT_EQ(piece->color(), BlockColors::purple) << "kept from the first read";
}

TEST(GComponent, RectangleRules)
{
    struct Turn {
        Rect from, to;
    };
    // The long bar shifts a column as it turns, from x 5 to 4 and back, while 2 x 3 at (6, 2)
    // keeps its origin and only swaps its sides.
    for (const auto& turn : { Turn { cells(5, 0, 1, 4), cells(4, 0, 4, 1) }, Turn { cells(4, 0, 4, 1), cells(5, 0, 1, 4) },
             Turn { cells(6, 2, 2, 3), cells(6, 2, 3, 2) }, Turn { cells(3, 3, 2, 2), cells(3, 3, 2, 2) } })
        EXPECT_EQ(rotated(turn.from), turn.to) << turn.from.origin.x << "," << turn.from.origin.y;

    struct Span {
        Rect rect;
        int row;
        bool spans;
    };
    // Height 2 from row 9 spans 9 and 10 but not 11; from -3 it ends before row -1. Height 0 spans
    // nothing, not even its own row.
    for (const auto& row : { Span { cells(0, 9, 3, 2), 9, true }, Span { cells(0, 9, 3, 2), 10, true }, Span { cells(0, 9, 3, 2), 11, false },
             Span { cells(0, 9, 3, 2), 8, false }, Span { cells(0, -3, 1, 2), -1, false }, Span { cells(0, -2, 1, 2), -1, true },
             Span { cells(0, 5, 1, 0), 5, false } })
        EXPECT_EQ(spans(row.rect, row.row), row.spans) << row.rect.origin.y << "+" << row.rect.size.height << " row " << row.row;

    Pieces pair { block(cells(0, 10, 2, 2)), block(cells(2, 10, 2, 2)) };
    EXPECT_FALSE(intersects(pair[0]->rect.value(), pair[1]->rect.value())) << "touching edges";
    EXPECT_TRUE(intersects(cells(1, 10, 2, 2), pair[0]->rect.value()));
    EXPECT_TRUE(intersects(cells(1, 10, 2, 2), pair[1]->rect.value()));
    // Rows 8 and 9 end where the pair begins, so a block resting on top does not overlap.
    EXPECT_FALSE(Board::overlaps(pair, cells(0, 8, 4, 2)));
    EXPECT_TRUE(Board::overlaps(pair, cells(3, 11, 1, 1)));
}

TEST(Board, RemovingARowShrinksCoveringBlocksAndLowersThoseAbove)
{
    auto tall = block(cells(0, 9, 3, 2));
    auto small = block(cells(5, 10, 1, 1));
    auto below = block(cells(8, 11, 2, 1));
    auto above = block(cells(10, 4, 1, 1), false);
    Pieces pieces { tall, small, below, above };
    // Row 10 holds 3 cells of tall and 1 of small; below starts a row lower, and above has not
    // landed.
    EXPECT_EQ(Board::coveredCells(Board::covering(Board::landed(pieces), 10)), 4);
    Board::removeRow(pieces, 10);
    // The bottom edge stays at 11 while the top moves down a row, which costs one row of height.
    EXPECT_EQ(tall->rect.value(), cells(0, 10, 3, 1));
    EXPECT_EQ(small->rect.value(), cells(5, 11, 1, 0));
    EXPECT_EQ(below->rect.value(), cells(8, 11, 2, 1)) << "below the row: untouched";
    EXPECT_EQ(above->rect.value(), cells(10, 5, 1, 1)) << "every block reaching the row moves, falling ones too";
    EXPECT_EQ(Board::nonEmpty(pieces).size(), 3u);
    // Only tall and below are left: landed() drops the emptied block although its flag is still
    // set.
    EXPECT_EQ(Board::landed(pieces).size(), 2u);
    EXPECT_EQ(Board::covering(pieces, 11), (Pieces { below })) << "the emptied block no longer counts";
    EXPECT_FALSE(Board::overlaps(Board::nonEmpty(pieces), cells(5, 11, 1, 1)));
}
