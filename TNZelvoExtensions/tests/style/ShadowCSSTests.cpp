/*
 * Checks the CSS text that three shadow functions write from an offset, a radius and a colour. A
 * table of calls fixes the normal output, separators and cutting of fractions, and a second test
 * feeds infinities, NaN and colours outside the usual range. The calls share no state, so rows can
 * be added or reordered freely.
 */
#include "TNZelvoExtensions/ShadowCSS.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace TNZelvoExtensions;
using Platform::Color;

TEST(ShadowCSS, WorkedExamples)
{
    const Color black { 0, 0, 0, 1 };
    struct Row {
        const char* call;
        std::string text;
        const char* expected;
    };
    // Outer offsets are doubled and inner ones are not: x 1 gives 2px outside but 1px inset, and
    // -0.7 becomes -1.4, cut to -1px. The expected blur fits a factor of 1.8, as 15 gives 27 and
    // 2.5 gives 4.5, cut to 4px.
    const Row rows[] = {
        { "box", boxShadowCSS(" ", false, 1, 2, 3, black), "2px 4px 5px 0px rgba(0,0,0,1.00)" },
        { "box inner _", boxShadowCSS("_", true, 1, 2, 3, black), "inset_1px_2px_5px_0px_rgba(0,0,0,1.00)" },
        { "drop", dropShadowCSS(" ", 1, 2, 3, black, false), "drop-shadow(2px 4px 5px rgba(0,0,0,1.00))" },
        { "drop config", dropShadowCSS(" ", 1, 2, 3, black, true), "2px 4px 5px rgba(0,0,0,1.00)" },
        { "text _", textShadowCSS("_", 1, 2, 3, black), "2px_4px_5px_rgba(0,0,0,1.00)" },
        { "text grey", textShadowCSS(" ", 0, 0, 15, Color { 0.5, 0.5, 0.5, 0.25 }), "0px 0px 27px rgba(127,127,127,0.25)" },
        { "empty separator", boxShadowCSS("", false, 1, 2, 3, black), "2px4px5px0pxrgba(0,0,0,1.00)" },
        // Cut toward zero, never rounded.
        { "radius 2.5", textShadowCSS(" ", 0, 0, 2.5, black), "0px 0px 4px rgba(0,0,0,1.00)" },
        { "outer -0.7", boxShadowCSS(" ", false, -0.7, 0, 0.5, black), "-1px 0px 0px 0px rgba(0,0,0,1.00)" },
        { "inner -0.3", boxShadowCSS(" ", true, -0.3, 0, 1, black), "inset 0px 0px 1px 0px rgba(0,0,0,1.00)" },
        { "radius 10", textShadowCSS(" ", 0, 0, 10, black), "0px 0px 18px rgba(0,0,0,1.00)" },
        { "components", textShadowCSS(" ", 0, 0, 0, Color { 1, 0.999, 0, 0.5 }), "0px 0px 0px rgba(255,254,0,0.50)" },
        { "alpha 0", textShadowCSS(" ", 0, 0, 0, Color { 0, 0, 0, 0 }), "0px 0px 0px rgba(0,0,0,0.00)" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.text, row.expected) << row.call;
}

TEST(ShadowCSS, OutOfRangeNumbersNeverCrash)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Color black { 0, 0, 0, 1 };
    // Offsets too large for a 64-bit integer stop at its limits, and NaN becomes 0.
    EXPECT_EQ(textShadowCSS(" ", inf, -inf, nan, black),
        "9223372036854775807px -9223372036854775808px 0px rgba(0,0,0,1.00)");
    EXPECT_EQ(boxShadowCSS(" ", true, 1e300, 0, 0, black), "inset 9223372036854775807px 0px 0px 0px rgba(0,0,0,1.00)");
    // Components outside 0...1 are clamped; a non-finite component has no sRGB form.
    EXPECT_EQ(textShadowCSS(" ", 0, 0, 0, Color { 300.0 / 255, -1, 0.5, 2 }), "0px 0px 0px rgba(255,0,127,1.00)");
    // The whole text is empty here, not just the colour part.
    EXPECT_EQ(boxShadowCSS(" ", false, 0, 0, 0, Color { nan, 0, 0, 1 }), "");
    EXPECT_EQ(dropShadowCSS(" ", 0, 0, 0, Color { 0, 0, 0, inf }, false), "");
}
