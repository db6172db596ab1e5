/*
 * Checks the text form of colours: writing and reading back must give the same doubles, and
 * malformed text must give no colour.
 */
#include "Platform/Color.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using Platform::Color;

TEST(Color, StringFormRoundTripsExactly)
{
    // The values cover fractions without an exact binary form, components outside 0 to 1, which
    // must not be clamped, and the smallest positive double.
    const Color colors[] = {
        { 1, 0.5, 0, 1 },
        { 128.0 / 255, 1.0 / 3, 0.1 + 0.2, 0.25 },
        { 300.0 / 255, -0.125, 1e-300, 0 },
        { 1, 1, 1, std::numeric_limits<double>::denorm_min() },
    };
    for (const auto& color : colors) {
        auto text = color.stringRepresentation();
        auto back = Color::fromString(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, color) << text;
    }
    EXPECT_EQ((Color { 1, 0.5, 0, 1 }).stringRepresentation(), "1 0.5 0 1");
}

TEST(Color, ReadsBracketedAndThreeComponentForms)
{
    struct Row {
        const char* text;
        std::optional<Color> expected;
    };
    // With three components alpha becomes 1. Brackets must be closed, and commas, hexadecimal
    // numbers and a wrong number of components are refused.
    const Row rows[] = {
        { "[0.25 0.5 0.75 1]", Color { 0.25, 0.5, 0.75, 1 } },
        { "  0.2\t0.4 0.6  ", Color { 0.2, 0.4, 0.6, 1 } },
        { "0 0 0 0.5", Color { 0, 0, 0, 0.5 } },
        { "", std::nullopt },
        { "1 2", std::nullopt },
        { "1 2 3 4 5", std::nullopt },
        { "red", std::nullopt },
        { "1 0x2 3", std::nullopt },
        { "[1 1 1", std::nullopt },
        { "1,1,1", std::nullopt },
    };
    for (const auto& row : rows)
        EXPECT_EQ(Color::fromString(row.text), row.expected) << '"' << row.text << '"';
}

TEST(Color, NonFiniteComponentsRoundTrip)
{
    Color color { std::numeric_limits<double>::infinity(), 0, 0, 1 };
    auto back = Color::fromString(color.stringRepresentation());
    ASSERT_TRUE(back);
    // Infinity must survive as well, so its written form has to be one that the reader accepts.
    EXPECT_TRUE(std::isinf(back->red));
}
