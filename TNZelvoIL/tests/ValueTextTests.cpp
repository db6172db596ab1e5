/*
 * Pins the conversions between numbers and text: strict parsing of integers and floats, the
 * standard text of floating point values, and the cut from double to a 64-bit integer. Parsing
 * answers nullopt for text it rejects, whereas the cut always yields an integer by clamping.
 */
#include "TNZelvoIL/ValueText.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace TNZelvoIL;

TEST(ValueText, DecimalIntegers)
{
    struct Row {
        const char* text;
        std::optional<std::int64_t> expected;
    };
    // The whole text must be one number with at most one sign; spaces, exponents and hex are
    // rejected. INT64_MIN has a magnitude one above INT64_MAX, so parsing the digits as a positive
    // value and negating it afterwards would overflow.
    const Row rows[] {
        { "12", 12 }, { "+12", 12 }, { "-12", -12 }, { "007", 7 },
        { "9223372036854775807", INT64_MAX }, { "-9223372036854775808", INT64_MIN },
        { "9223372036854775808", std::nullopt }, { "", std::nullopt }, { "-", std::nullopt }, { "+", std::nullopt },
        { " 12", std::nullopt }, { "12 ", std::nullopt }, { "+-1", std::nullopt }, { "1e3", std::nullopt }, { "0x10", std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseDecimalInt64(row.text), row.expected);
    }
}

TEST(ValueText, FloatingPointTexts)
{
    struct Row {
        const char* text;
        std::optional<float> expected;
    };
    // Hex floats are accepted: 0x1p3 is 1 times 2 to the power 3, so 8. Leading whitespace is
    // refused, though strtof would skip it.
    const Row rows[] {
        { "1e3", 1000.0f }, { "0.5", 0.5f }, { "-2", -2.0f }, { "0x1p3", 8.0f }, { "inf", INFINITY }, { "-infinity", -INFINITY },
        { "1,5", std::nullopt }, { "", std::nullopt }, { " 1", std::nullopt }, { "\t1", std::nullopt }, { "1 ", std::nullopt },
        { "abc", std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseFloat(row.text), row.expected);
    }
    // NaN is unequal to itself, so it cannot be a table row compared with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(*parseFloat("nan")));
    // The explicit length keeps the NUL inside the view; built from the bare literal, the view
    // would end before it and read as a valid "1".
    EXPECT_EQ(parseFloat(std::string_view("1\0", 2)), std::nullopt);
}

TEST(ValueText, StandardTextOfNumbers)
{
    struct Row {
        float value;
        const char* expected;
    };
    // Whole values keep ".0" and negative zero keeps its sign. For float, the exponent form starts
    // at 16777216, which is 2 to the power 24; on the small side 0.0001 is still plain and 1e-5 is
    // not.
    const Row floats[] {
        { 3.0f, "3.0" }, { 0.5f, "0.5" }, { 0.1f, "0.1" }, { -2.25f, "-2.25" }, { -0.0f, "-0.0" }, { 16777215.0f, "16777215.0" },
        { 16777216.0f, "1.6777216e+07" }, { 1e-5f, "1e-05" }, { 0.0001f, "0.0001" }, { INFINITY, "inf" }, { -INFINITY, "-inf" },
        { NAN, "nan" },
    };
    for (const auto& row : floats) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(standardText(row.value), row.expected);
    }
    // Doubles switch to the exponent form later than floats: 123456789.0 stays plain here although
    // it lies above the float limit.
    EXPECT_EQ(standardText(0.1), "0.1");
    EXPECT_EQ(standardText(1e16), "1e+16");
    EXPECT_EQ(standardText(123456789.0), "123456789.0");
}

TEST(ValueText, SaturatingIntegerCut)
{
    struct Row {
        double value;
        std::int64_t expected;
    };
    // Fractions are cut toward zero and NaN becomes 0. 9223372036854775808.0 is one above
    // INT64_MAX, which a double cannot hold exactly, so the upper bound check has to catch this
    // value before a cast that would be undefined.
    const Row rows[] {
        { 2.9, 2 }, { -2.9, -2 }, { NAN, 0 }, { INFINITY, INT64_MAX }, { -INFINITY, INT64_MIN }, { 1e300, INT64_MAX }, { -1e300, INT64_MIN },
        { 9223372036854775808.0, INT64_MAX }, { -9223372036854775808.0, INT64_MIN },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(saturatingInt64(row.value), row.expected);
    }
}
