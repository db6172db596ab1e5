/*
 * Checks how a segment value reads as text, integer, float, truth value and date, and how it
 * compares with values of other kinds. The tests share the PinnedLocale fixture because the
 * expected date texts hold for one time zone only. Tables list a value with its expected views or
 * a pair with its expected equality, while NaN and dates that fall back to the current time have
 * their own tests, as they cannot be compared with a fixed result.
 */
#include "TNZelvoIL/TNSegmentValue.h"

#include "PinnedLocale.h"

#include <cmath>
#include "SegmentValuePrinter.h"

#include <gtest/gtest.h>
#include <limits>

using namespace TNZelvoIL;
using Platform::Date;

namespace {

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// 2024-03-05 14:07:09 in Zurich (UTC+1 in March).
const Date zurichTime = Date::fromUnixTime(1709644029);

// True when `date` was taken during `read`.
template <typename Read>
bool isNow(Read&& read)
{
    // Two clock readings bracket the call, since the exact moment it returns cannot be known
    // beforehand.
    Date before = Date::now();
    Date date = read();
    return before <= date && date <= Date::now();
}

}

using SegmentValueViews = PinnedLocale;

// Texts follow different rules in each view: the integer view is 1 for non-empty text, whatever
// its digits say, while the float view parses the whole text and gives 0 on a leading blank or
// trailing characters. So "3.5" reads as 1 and as 3.5.
TEST_F(SegmentValueViews, ByKind)
{
    struct Row {
        const char* description;
        TNSegmentValue value;
        std::string text;
        std::int64_t integer;
        float number;
        bool truth;
        // Has its own column because it is not simply the opposite of truth: for a colour and a
        // date both are false.
        bool inverted;
    };
    // Numbers are true when above zero, so 0.1 is true although its integer view is 0. Floats
    // beyond the 64-bit range clamp to its ends. In the colour, 0.5 * 255 = 127.5 is cut to 127,
    // which is written 7f.
    const Row rows[] {
        { "true", true, "true", 1, 1, true, false },
        { "false", false, "false", 0, 0, false, true },
        { "positive integer", 3, "3", 3, 3, true, false },
        { "zero", 0, "0", 0, 0, false, true },
        { "negative integer", -7, "-7", -7, -7, false, true },
        { "integer above 2^24", 16777217, "16777217", 16777217, 16777216, true, false },
        { "whole float", 2.0f, "2", 2, 2, true, false },
        { "fraction", 2.5f, "2.5", 2, 2.5f, true, false },
        { "negative fraction", -2.9f, "-2.9", -2, -2.9f, false, true },
        { "negative zero", -0.0f, "0", 0, 0, false, true },
        { "tenth", 0.1f, "0.1", 0, 0.1f, true, false },
        { "float beyond 2^63", 1e20f, "1e+20", INT64_MAX, 1e20f, true, false },
        { "infinity", infinity, "inf", INT64_MAX, infinity, true, false },
        { "negative infinity", -infinity, "-inf", INT64_MIN, -infinity, false, true },
        { "text 0", "0", "0", 1, 0, true, false },
        { "number text", "3.5", "3.5", 1, 3.5f, true, false },
        { "number text with a leading blank", " 3.5", " 3.5", 1, 0, true, false },
        { "number text with trailing characters", "3.5x", "3.5x", 1, 0, true, false },
        { "exponent text", "1e3", "1e3", 1, 1000, true, false },
        { "empty text", "", "", 0, 0, false, true },
        { "colour", Platform::Color { 1, 0, 0.5, 1 }, "#ff007fff", 0, 0, false, false },
        { "date", zurichTime, "2024-03-05 14:07:09", 0, 0, false, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(row.value.stringValue(), row.text);
        EXPECT_EQ(row.value.intValue(), row.integer);
        EXPECT_EQ(row.value.floatValue(), row.number);
        EXPECT_EQ(row.value.boolValue(), row.truth);
        EXPECT_EQ(row.value.inverted(), TNSegmentValue(row.inverted)); // always a truth value
    }
}

// Converting NaN to an integer is undefined in C++, so the expected 0 needs explicit handling. NaN
// is not above zero, which makes its truth false and its inverse true, and it does not equal even
// itself.
TEST_F(SegmentValueViews, NotANumberConvertsWithoutTrapping)
{
    TNSegmentValue value(notANumber);
    EXPECT_EQ(value.stringValue(), "nan");
    EXPECT_EQ(value.intValue(), 0);
    EXPECT_FALSE(value.boolValue());
    EXPECT_EQ(value.inverted(), TNSegmentValue(true));
    EXPECT_FALSE(value.isEqual(value));
}

TEST_F(SegmentValueViews, DateViewReadsOnlyTheFullPattern)
{
    EXPECT_EQ(TNSegmentValue(zurichTime).dateValue(), zurichTime);
    // The text is read as local time: 14:07:09 at UTC+1 is 13:07:09 UTC, the instant held by
    // zurichTime.
    EXPECT_EQ(TNSegmentValue("2024-03-05 14:07:09").dateValue(), zurichTime);
    // A date without a time, a bare year and the kinds that are no dates give the current moment
    // instead of an error.
    for (TNSegmentValue value : { TNSegmentValue("2024-03-05"), TNSegmentValue("2001"), TNSegmentValue(""), TNSegmentValue(5),
             TNSegmentValue(true), TNSegmentValue(1.5f), TNSegmentValue(Platform::Color {}) }) {
        SCOPED_TRACE(value.stringValue());
        EXPECT_TRUE(isNow([&] { return value.dateValue(); }));
    }
}

// The receiver's kind selects the view for both sides, so equality is not symmetric: 1 equals
// "abc" because the text's integer view is 1, but "abc" does not equal 1 because the texts "abc"
// and "1" differ.
TEST_F(SegmentValueViews, EqualityIsDecidedByTheReceiver)
{
    struct Row {
        const char* description;
        TNSegmentValue left;
        TNSegmentValue right;
        bool equal;
    };
    // True equals 5 by truth, yet 5 does not equal true, whose integer view is 1. The float
    // 16777216 equals the integer 16777217 because that integer rounds to the same float. Accented
    // texts compare by bytes here, whereas TNElementValue treats the two spellings as equal. A
    // date does not equal its own Unix time given as a number.
    const Row rows[] {
        { "integer against text: the text's integer view is 1", 1, "abc", true },
        { "text against integer: text comparison", "abc", 1, false },
        { "text against integer of the same digits", "1", 1, true },
        { "texts compare byte for byte", "e\xCC\x81", "\xC3\xA9", false },
        { "true against a positive integer", true, 5, true },
        { "integer against true", 5, true, false },
        { "float against integer", 3.0f, 3, true },
        { "float against rounded integer", 16777216.0f, 16777217, true },
        { "integer against text 1.5", 1, "1.5", true },
        { "float against text 1.5", 1.5f, "1.5", true },
        { "colour against its text", Platform::Color { 0, 0, 0, 1 }, "#000000ff", true },
        { "colour against equal colour", Platform::Color { 1, 1, 1, 1 }, Platform::Color { 1, 1, 1, 1 }, true },
        { "colour against other colour", Platform::Color { 1, 1, 1, 1 }, Platform::Color { 1, 1, 1, 0.5 }, false },
        { "date against its text", zurichTime, "2024-03-05 14:07:09", true },
        { "date against a number", zurichTime, 1709644029, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(row.left.isEqual(row.right), row.equal);
    }
}
