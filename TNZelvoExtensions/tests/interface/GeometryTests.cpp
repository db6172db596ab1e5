/*
 * Checks how sizes are fitted into and scaled against rectangles, and how values are held within
 * bounds, using small tables and single expectations.
 */
#include "TNZelvoExtensions/Clamping.h"
#include "TNZelvoExtensions/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TNZelvoExtensions;

namespace {

// Places the rectangle at the origin, so only its extent matters in the rows.
Rect box(double width, double height) { return Size { width, height }.rect(); }

}

TEST(Geometry, AspectFitAndFill)
{
    struct Row {
        const char* description;
        Size size;
        Rect rect;
        Size fit;
        Size fill;
    } rows[] = {
        { "smaller than the box: fit never enlarges", { 100, 50 }, box(400, 400), { 100, 50 }, { 800, 400 } },
        { "larger than the box: fit shrinks to the width", { 800, 400 }, box(400, 400), { 400, 200 }, { 800, 400 } },
        { "fractions are rounded down", { 300, 200 }, box(100, 100), { 100, 66 }, { 150, 100 } },
        { "a rectangle of negative extent counts by its size", { 100, 50 }, { {}, { -400, -400 } }, { 100, 50 }, { 800, 400 } },
        { "empty size", { 0, 0 }, box(400, 400), { 0, 0 }, { 0, 0 } },
        { "size without width", { 0, 50 }, box(400, 400), { 0, 50 }, { 0, 0 } },
        { "empty rectangle", { 100, 50 }, box(0, 0), { 0, 0 }, { 0, 0 } },
        { "empty size in an empty rectangle", { 0, 0 }, box(0, 0), { 0, 0 }, { 0, 0 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(row.size.aspectFit(row.rect), row.fit);
        EXPECT_EQ(row.size.aspectFill(row.rect), row.fill);
    }
}

TEST(Geometry, ScalingMembers)
{
    Size size { 10.7, 3.3 };
    // scaledBy rounds down, so 10.7 * 2 = 21.4 becomes 21, whereas the "*" operator below keeps
    // the fractions.
    EXPECT_EQ(size.scaledBy(1), (Size { 10, 3 }));
    EXPECT_EQ(size.scaledBy(2), (Size { 21, 6 }));
    Size product = size * 1;
    EXPECT_DOUBLE_EQ(product.width, 10.7);
    EXPECT_DOUBLE_EQ(product.height, 3.3);

    Size source { 100, 50 };
    // The direction picks the ratio: 200 / 100 = 2 across, 150 / 50 = 3 down. A zero width divides
    // to infinity.
    EXPECT_DOUBLE_EQ(source.scaledTo({ 200, 150 }, Direction::horizontal), 2);
    EXPECT_DOUBLE_EQ(source.scaledTo({ 200, 150 }, Direction::vertical), 3);
    EXPECT_TRUE(std::isinf(Size { 0, 0 }.scaledTo({ 200, 150 }, Direction::horizontal)));
    EXPECT_DOUBLE_EQ(source.midWidth(), 50);
    EXPECT_DOUBLE_EQ(source.midHeight(), 25);
    EXPECT_EQ(source.rect(), (Rect { { 0, 0 }, { 100, 50 } }));
}

TEST(Clamping, BoundsAreNotMinimumAndMaximum)
{
    struct Row {
        int value;
        int clamped;
    } rows[] = { { 12, 10 }, { -3, 0 }, { 5, 5 }, { 0, 0 }, { 10, 10 } };
    for (const auto& row : rows)
        EXPECT_EQ(clamped(row.value, 0, 10), row.clamped) << row.value;

    // atLeast returns the larger value and atMost the smaller.
    EXPECT_EQ(atLeast(5, 7), 7);
    EXPECT_EQ(atLeast(9, 7), 9);
    EXPECT_EQ(atMost(5, 3), 3);
    EXPECT_EQ(atMost(1, 3), 1);
    EXPECT_DOUBLE_EQ(clamped(0.5, 0.0, 1.0), 0.5);
}
