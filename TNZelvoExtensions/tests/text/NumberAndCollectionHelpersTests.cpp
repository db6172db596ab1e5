/*
 * Checks list and map helpers, a column printer, and the texts made from floating, integer and
 * byte-count values. Most tests compare calls with literal results. The float test also compares a
 * wide sweep of values with std::to_chars, because a table alone can't cover the short path. The
 * printer writes its lines out instead of returning them, so its test reads them from a capture
 * object.
 */
#include "TNZelvoExtensions/CollectionHelpers.h"
#include "TNZelvoExtensions/NumberHelpers.h"

#include <charconv>
#include <cmath>
#include <TestSupport/Diagnostics.h>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <unordered_map>

using namespace TNZelvoExtensions;

TEST(CollectionHelpers, Lists)
{
    // The first occurrence sets the position, so 3 stays ahead of 1.
    EXPECT_EQ(distinct(std::vector { 3, 1, 3, 2, 1 }), (std::vector { 3, 1, 2 }));
    EXPECT_EQ(reversed(std::vector { 1, 2, 3 }, true), (std::vector { 3, 2, 1 }));
    EXPECT_EQ(reversed(std::vector { 1, 2, 3 }, false), (std::vector { 1, 2, 3 }));
    // Only zero-length strings go; a single space counts as content.
    EXPECT_EQ(removingEmpty({ "a", "", " ", "" }), (std::vector<std::string> { "a", " " }));
}

TEST(CollectionHelpers, Maps)
{
    std::map<std::string, int> first { { "a", 1 }, { "b", 2 } };
    std::map<std::string, int> second { { "a", 9 }, { "c", 3 } };
    // The second map wins on a shared key: "a" becomes 9.
    EXPECT_EQ(mergedWith(first, second), (std::map<std::string, int> { { "a", 9 }, { "b", 2 }, { "c", 3 } }));

    auto target = second;
    // Here the source wins over the target, so "a" goes from 9 to 1, and the source itself stays
    // unchanged.
    mergeInto(first, target);
    EXPECT_EQ(target, (std::map<std::string, int> { { "a", 1 }, { "b", 2 }, { "c", 3 } }));
    EXPECT_EQ(first, (std::map<std::string, int> { { "a", 1 }, { "b", 2 } }));

    EXPECT_EQ(removingKeys(first, std::set<std::string> {}), first);
    // A key that isn't in the map, such as "zz", is ignored.
    EXPECT_EQ(removingKeys(first, std::set<std::string> { "a", "zz" }), (std::map<std::string, int> { { "b", 2 } }));
    EXPECT_EQ(key(first, 2), "b");
    EXPECT_EQ(key(std::unordered_map<std::string, int> {}, 1), std::nullopt);
    EXPECT_EQ(keyArray(first), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(valueArray(first), (std::vector { 1, 2 }));
}

TEST(CollectionHelpers, PrettyPrintPadsToTheWidestKeyAndValue)
{
    // Must exist before the first print; take() is read after each one, and the later results show
    // that it also empties the capture.
    TestSupport::CapturedLines captured;
    prettyPrint({ { { "k", "vv" } }, { { "key", "v" } } }, "> ");
    // The key column is 3 wide and the value column 2, so the last line ends in a padding space.
    EXPECT_EQ(captured.take(), "> k   | vv\n> key | v \n");

    // A separator row is drawn with dashes on both sides.
    prettyPrint({ { { "---", "---" }, { "name", "\xc3\xa9t\xc3\xa9 long" } } }, "");
    // Width counts characters, not bytes: the accented value takes 10 bytes but 8 columns, so its
    // separator has 8 dashes. The key's dashes grow from 3 to 4 to match "name".
    EXPECT_EQ(captured.take(), "---- | --------\nname | \xc3\xa9t\xc3\xa9 long\n");

    prettyPrint({}, "> ");
    EXPECT_EQ(captured.take(), "");
}

TEST(NumberHelpers, FloatingTexts)
{
    struct Row {
        double value;
        const char* one;
        const char* two;
        const char* three;
        const char* pad;
        const char* rem;
    };
    // The row for -0.04 keeps its minus sign even where one decimal leaves only zeros.
    const Row rows[] = {
        { 2.5, "2.5", "2.50", "2.500", "2.500000", "2.50rem" },
        { -0.04, "-0.0", "-0.04", "-0.040", "-0.040000", "-0.04rem" },
        { 0, "0.0", "0.00", "0.000", "0.000000", "0.00rem" },
        { 1, "1.0", "1.00", "1.000", "1.000000", "1.00rem" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(dp1(row.value), row.one);
        EXPECT_EQ(dp2(row.value), row.two);
        EXPECT_EQ(formatted(row.value), row.two);
        EXPECT_EQ(dp3(row.value), row.three);
        // For floating values the four pads agree and write six decimals; their widths matter only
        // for integers.
        for (auto pad : { pad1(row.value), pad2(row.value), pad3(row.value), pad4(row.value) })
            EXPECT_EQ(pad, row.pad);
        EXPECT_EQ(remValue(row.value), row.rem);
    }
    // 301 digits before the point, the point itself and two decimals make 304.
    EXPECT_EQ(dp2(1e300).size(), 304u); // longer than any fixed buffer, still whole
}

// Floats with few decimals take a short path; every float must still get the shortest text that reads
// back, ties between two shortest texts going to the even one, as the general formatting gives it.
TEST(NumberHelpers, FloatTextIsTheShortestRoundTrip)
{
    // The reference text: to_chars without a precision gives the shortest digits that read back,
    // and ".0" is added when there is no point. 64 characters are enough for the range swept
    // below.
    auto general = [](float value) {
        char buffer[64];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
        std::string text(buffer, end);
        return text.find('.') == std::string::npos ? text + ".0" : text;
    };
    struct Row {
        float value;
        const char* expected;
    };
    const Row rows[] {
        { 2.5f, "2.5" }, { -12.75f, "-12.75" }, { 0.05f, "0.05" }, { 0.0001f, "0.0001" }, { 123.45f, "123.45" },
        // Two six-decimal texts read back as this float: the even one.
        { 16.1015625f, "16.101562" },
        // Just above a power of two, where the gap below is half the gap above.
        { std::nextafter(1024.0f, 2048.0f), "1024.0001" }, { std::nextafter(0.125f, 1.0f), "0.12500001" },
        { 8388607.5f, "8388607.5" }, { 16777215.0f, "16777215.0" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(standardText(row.value), row.expected);
        std::string appended = "x";
        // Appending must leave the text already in the string alone, hence the "x" in front.
        appendStandardText(appended, row.value);
        EXPECT_EQ(appended, std::string("x") + row.expected);
    }
    int mismatches = 0;
    // Grows by about 0.01 percent a step, roughly 258,000 values up to 2^24. nextafter guarantees
    // progress even if the product rounds back to the same float. The mismatch limit keeps a
    // broken build from flooding the log.
    for (float value = 1e-4f; value < 16777216.0f && mismatches < 5; value = std::nextafter(value * 1.0001f, INFINITY)) {
        // The third sample is rounded to two decimals, which aims at the short path; the other two
        // mostly have many digits.
        for (float sample : { value, -value, std::round(value * 100) / 100 }) {
            if (standardText(sample) != general(sample)) {
                ADD_FAILURE() << general(sample) << " written as " << standardText(sample);
                ++mismatches;
            }
        }
    }
}

TEST(NumberHelpers, IntegerPadsKeepTheFullWidth)
{
    EXPECT_EQ(pad1(7), "7");
    EXPECT_EQ(pad2(7), "07");
    EXPECT_EQ(pad3(7), "007");
    EXPECT_EQ(pad4(7), "0007");
    // The width is a minimum, so longer numbers are not cut.
    EXPECT_EQ(pad4(12345), "12345");
    // The sign counts towards the width: -7 in three places is "-07".
    EXPECT_EQ(pad3(-7), "-07");
    EXPECT_EQ(pad2(std::int64_t { 5'000'000'000 }), "5000000000");
    // The smallest value has no positive counterpart in 64 bits, so code that negates before
    // writing digits would overflow here.
    EXPECT_EQ(pad2(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(pad4(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    // An 8-bit integer must be written as a number, though streams treat that type as a character.
    EXPECT_EQ(pad2(std::uint8_t { 9 }), "09");
}

TEST(NumberHelpers, Rounding)
{
    struct Row {
        double value, step, expected;
    };
    // Halves go away from zero: 7.5 / 5 is 1.5, which rounds to 2 and gives 10, and -7.5 gives
    // -10. 0.3 / 0.25 is 1.2, which gives one step, 0.25.
    const Row rows[] = {
        { 7.5, 5, 10 }, { -7.5, 5, -10 }, { 7.4, 5, 5 }, { 0.3, 0.25, 0.25 }, { 2.5, 1, 3 }, { -2.5, 1, -3 },
    };
    for (const auto& row : rows)
        EXPECT_EQ(rounded(row.value, row.step), row.expected) << row.value << " to " << row.step;
    // A step of 0 gives NaN, which equals nothing, itself included, so it can't be a table row.
    EXPECT_TRUE(std::isnan(rounded(1, 0)));
    EXPECT_EQ(radians(180), 3.141592653589793);
}

TEST(NumberHelpers, BinaryString)
{
    struct Row {
        std::int64_t count;
        const char* text;
    };
    // Units step by 1024, and 1023 is still written in bytes. 1572864 is 1.5 times 1024 squared.
    // The largest value is one short of 2^63 and rounds to 8 EB.
    const Row rows[] = {
        { 0, "Zero KB" }, { 1, "1 byte" }, { 1023, "1023 bytes" }, { 1024, "1 KB" }, { 1536, "1.5 KB" },
        { 1572864, "1.5 MB" }, { 1288490189, "1.2 GB" }, { -1536, "-1.5 KB" },
        { std::numeric_limits<std::int64_t>::max(), "8 EB" }, { std::numeric_limits<std::int64_t>::min(), "-8 EB" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(binaryString(row.count), row.text) << row.count;
}
