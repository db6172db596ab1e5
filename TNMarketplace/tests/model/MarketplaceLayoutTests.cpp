/*
 * Checks the grid's column calculation over ordinary and unusable widths, and the order in which
 * the loading dots take turns.
 */
#include <TNMarketplace/MarketplaceLayout.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace TNMarketplace;

TEST(MarketplaceColumns, CountAndWidthFollowTheWidth)
{
    struct Row {
        const char* description;
        double width;
        int count;
        double columnWidth;
    };
    // Expected widths are the total divided by the count, less twice the spacing of 16, and not
    // below zero: 460 / 2 - 32 = 198 and 1000 / 4 - 32 = 218. The count is never under two, even
    // for a negative width or NaN.
    const Row rows[] = {
        { "the minimum width", 460, 2, 198 },
        { "one more column per 236 points", 700, 3, 700.0 / 3 - 32 },
        { "four columns", 1000, 4, 218 },
        { "just under three columns", 691, 2, 313.5 },
        // One column would fit: the count is still two and the width is shared by both.
        { "room for one column", 300, 2, 118 },
        { "no column fits", 200, 2, 68 },
        { "zero", 0, 2, 0 },
        { "negative", -50, 2, 0 },
        { "not a number", std::numeric_limits<double>::quiet_NaN(), 2, 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        MarketplaceColumns columns = marketplaceColumns(row.width, 16);
        EXPECT_EQ(columns.count, row.count);
        EXPECT_NEAR(columns.width, row.columnWidth, 1e-9);
        EXPECT_TRUE(std::isfinite(columns.width));
    }
}

TEST(MarketplaceColumns, TwoColumnsNeverOverflowTheWidth)
{
    for (double width = 0; width < 1200; width += 7) {
        MarketplaceColumns columns = marketplaceColumns(width, 16);
        // Near zero the columns have no width but the gap between them remains, so the bound is at
        // least 16: at width 7 the sum is 0 + 16.
        EXPECT_LE(columns.count * columns.width + (columns.count - 1) * 16, std::max(width, 16.0)) << width;
    }
}

TEST(MarketplaceLoadingDots, RunsBackAndForth)
{
    MarketplaceLoadingDots dots;
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i) {
        dots.tick();
        seen.push_back(dots.activeDot);
    }
    // The first tick already moves on from dot 0. The turn at each end does not repeat the end
    // dot, so the pattern recurs after four ticks.
    EXPECT_EQ(seen, (std::vector<int> { 1, 2, 1, 0, 1, 2, 1, 0, 1 }));
    // After nine ticks dot 1 is active and measures 12; its neighbour, dot 2, has the small size
    // of 8.
    EXPECT_EQ(dots.size(dots.activeDot), 12);
    EXPECT_EQ(dots.size((dots.activeDot + 1) % 3), 8);
}
