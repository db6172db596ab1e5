/*
 * Checks the reading of CSS colour text, the writing of hex text, the inversion of luminance and a
 * few string range helpers. Parsing is tested by a table in which a row names the parser to call,
 * the colour expected or none, and the exact text it prints to standard output. Components are
 * doubles with 1 standing for a byte value of 255. The functional forms may yield values above 1,
 * and the hex writers bring them back into range.
 */
#include "TNZelvoExtensions/ColorHelpers.h"

#include <cmath>
#include <functional>
#include <TestSupport/Diagnostics.h>
#include <gtest/gtest.h>
#include <limits>

using namespace TNZelvoExtensions;
using Platform::Color;

namespace {

using Parser = std::optional<Color> (*)(std::string_view);

// The text is the one the parser was holding when it gave up, which can differ from its input:
// "#fg0" is reported as "fg0" and "#X Y" as "#xy". The newline lets two failures be joined, as for
// "red".
std::string failure(const std::string& text) { return "FAILED to parse color in string '" + text + "'\n"; }

// For the hex forms, which divide in double precision. It cannot stand in for fbyte: 128/255
// differs between the two precisions by far more than EXPECT_DOUBLE_EQ tolerates.
constexpr double byte(int v) { return v / 255.0; }
// The functional forms divide in single precision.
double fbyte(float v) { return v / 255.0f; }

// An empty expected value means that parsing fails, and an empty output that nothing is printed.
// The two are independent, since some parsers fail silently: five hex digits print a line from
// fromCSSHexString but none from the fast parser.
struct ParseRow {
    const char* name;
    Parser parser;
    const char* text;
    std::optional<Color> expected;
    std::string output; // lines written to standard output
};

}

TEST(ColorHelpers, ParsesCSSText)
{
    const Color red { 1, 0, 0, 1 };
    // Some results follow from how the text is read. In "12zzzz" the number stops at 0x12, which
    // lands in the lowest byte, so blue is 18/255. In "#abcd" each digit is doubled, giving aa,
    // bb, cc and dd. In "rgb(255,0,0.5)" the comma before alpha is optional, so the last number
    // splits into blue 0 and alpha .5.
    const ParseRow rows[] = {
        { "hex fast, #", fromCSSHexStringFast, "#FF0000", red, "" },
        { "hex fast, bare", fromCSSHexStringFast, "ff0000", red, "" },
        { "hex fast, semicolon", fromCSSHexStringFast, "#ff0000;", red, "" },
        { "hex fast, short", fromCSSHexStringFast, "#f00", red, "" },
        { "hex fast, alpha", fromCSSHexStringFast, "#ff000080", Color { 1, 0, 0, byte(128) }, "" },
        { "hex fast, short alpha", fromCSSHexStringFast, "#abcd", Color { byte(0xaa), byte(0xbb), byte(0xcc), byte(0xdd) }, "" },
        { "hex fast, short non-digit", fromCSSHexStringFast, "#fg0", std::nullopt, failure("fg0") },
        { "hex fast, six with no digit", fromCSSHexStringFast, "zzzzzz", std::nullopt, "" },
        { "hex fast, six read up to a non-digit", fromCSSHexStringFast, "12zzzz", Color { 0, 0, byte(0x12), 1 }, "" },
        { "hex fast, five", fromCSSHexStringFast, "#ff000", std::nullopt, "" },
        { "short hex", fromCSSShortHexString, "#abcd", Color { byte(0xaa), byte(0xbb), byte(0xcc), byte(0xdd) }, "" },
        { "short hex, found inside", fromCSSShortHexString, "color: F00", red, "" },
        { "short hex, no match", fromCSSShortHexString, "#X Y", std::nullopt, failure("#xy") },
        { "hex, five digits", fromCSSHexString, "#ff000", std::nullopt, failure("#ff000") },
        { "hex, blanks between digits", fromCSSHexString, "# f f 0 0 0 0", red, "" },
        { "hex, upper case", fromCSSHexString, "#FF0000", red, "" },
        { "hex, seventh digit ignored", fromCSSHexString, "ff00008", red, "" },
        { "hex, eight", fromCSSHexString, "#00ff0080", Color { 0, 1, 0, byte(0x80) }, "" },
        { "hex, short goes to short form", fromCSSHexString, "#0f0", Color { 0, 1, 0, 1 }, "" },
        { "comma, percent", fromCSSString, "rgb(100%,50%,0%)", Color { 1, 0.5, 0, 1 }, "" },
        { "comma, rgba", fromCSSString, "rgba(255,0,0,0.5)", Color { 1, 0, 0, 0.5 }, "" },
        { "comma, rgba with percent alpha", fromCSSString, "rgba(255,0,0,50%)", std::nullopt, "" },
        { "comma, optional comma before alpha", fromCSSString, "rgb(255,0,0.5)", Color { 1, 0, 0, 0.5 }, "" },
        { "comma, capitals go to the hex reading", fromCSSString, "RGB(255,0,0)", std::nullopt, "" },
        { "comma, not clamped", fromCSSString, "rgb(300,0,0)", Color { fbyte(300), 0, 0, 1 }, "" },
        { "comma, no match", fromCSSString, "rgb(255 0 0)", std::nullopt, "" },
        { "space, alpha", fromCSSStringLevel4, "rgb(255 0 0 / 0.5)", Color { 1, 0, 0, 0.5 }, "" },
        { "space, empty alpha", fromCSSStringLevel4, "rgb(255 0 0 /)", red, "" },
        { "space, capitals", fromCSSStringLevel4, "RGB(255 0 0 / 1)", red, "" },
        { "space, no slash", fromCSSStringLevel4, "rgb(255 0 0)", std::nullopt, "" },
        { "colour, comma", colorFromCSSString, "rgb(255, 128, 0)", Color { 1, fbyte(128), 0, 1 }, "" },
        { "colour, space", colorFromCSSString, "rgba(0 0 255 / .25)", Color { 0, 0, 1, 0.25 }, "" },
        { "colour, no slash", colorFromCSSString, "rgb(255 0 0)", std::nullopt, failure("rgb(255 0 0)") },
        { "colour, a name", colorFromCSSString, "red", std::nullopt, failure("red") + failure("red") },
        { "colour, a long name", colorFromCSSString, "transparent", std::nullopt, failure("transparent") },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Created before the parser runs and anew for each row, so a line cannot be charged to
        // another row.
        TestSupport::CapturedLines captured;
        auto color = row.parser(row.text);
        EXPECT_EQ(captured.take(), row.output);
        // Asserted because the checks below dereference the expected colour whenever a colour came
        // back.
        ASSERT_EQ(color.has_value(), row.expected.has_value());
        if (color) {
            EXPECT_DOUBLE_EQ(color->red, row.expected->red);
            EXPECT_DOUBLE_EQ(color->green, row.expected->green);
            EXPECT_DOUBLE_EQ(color->blue, row.expected->blue);
            EXPECT_DOUBLE_EQ(color->alpha, row.expected->alpha);
        }
    }
}

TEST(ColorHelpers, ComponentsAndHexText)
{
    Color orange { 1, 0.5, 0, 1 };
    EXPECT_EQ(rgba(orange), (std::array<double, 4> { 255, 127.5, 0, 255 }));
    EXPECT_EQ(rgb(orange), (std::array<double, 3> { 255, 127.5, 0 }));
    // 0.5 * 255 is 127.5, and the writer drops the fraction: 127 is 7f, where rounding would give
    // 80.
    EXPECT_EQ(rgbHexString(orange), "#ff7f00");
    EXPECT_EQ(rgbaHexString(orange), "#ff7f00ff");
    EXPECT_EQ(rgbHexString(gray(128)), "#808080");
    EXPECT_EQ(gray(255), (Color { 1, 1, 1, 1 }));
}

TEST(ColorHelpers, HexWritersStayValidCSSForAnyComponents)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        Color color;
        const char* rgbText;
        const char* rgbaText;
    };
    // Finite components are cut to the range 0 to 1: 300/255 is written as ff, -0.5 as 00 and 1.5
    // as ff. One infinite or NaN component turns the whole colour into opaque black, even in the
    // six-digit text when just the alpha is NaN.
    const Row rows[] = {
        { *fromCSSString("rgb(300,0,0)"), "#ff0000", "#ff0000ff" },
        { Color { -0.5, 2, 0.5, 1.5 }, "#00ff7f", "#00ff7fff" },
        { Color { inf, 0, 0, 1 }, "#000000", "#000000ff" },
        { Color { 1, 1, 1, nan }, "#000000", "#000000ff" },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(rgbHexString(row.color), row.rgbText);
        EXPECT_EQ(rgbaHexString(row.color), row.rgbaText);
    }
}

TEST(ColorHelpers, InvertsLuminance)
{
    struct Row {
        const char* name;
        Color color;
        Color expected;
    };
    // A grey has no saturation of its own and gains 0.1, so its green and blue are the new
    // brightness times 0.9: 0.8 * 0.9 = 0.72. White goes to brightness 0, where saturation no
    // longer shows.
    const Row rows[] = {
        // Black gains brightness 1 and saturation 0.1 at hue 0 (a faint red).
        { "black", Color { 0, 0, 0, 1 }, Color { 1, 0.9, 0.9, 1 } },
        { "white", Color { 1, 1, 1, 0.5 }, Color { 0, 0, 0, 0.5 } },
        // Brightness 0.55 is cut to the key 0.5, giving 0.8.
        { "grey 0.55", Color { 0.55, 0.55, 0.55, 1 }, Color { 0.8, 0.72, 0.72, 1 } },
        // A saturated blue keeps its hue and turns light.
        { "dark blue", Color { 0, 0, 0.3, 1 }, Color { 0, 0, 0.85, 1 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto inverted = invertLuminance(row.color);
        // The tolerance absorbs rounding in the colour arithmetic. Alpha is compared exactly
        // because it is passed through unchanged.
        EXPECT_NEAR(inverted.red, row.expected.red, 1e-12);
        EXPECT_NEAR(inverted.green, row.expected.green, 1e-12);
        EXPECT_NEAR(inverted.blue, row.expected.blue, 1e-12);
        EXPECT_EQ(inverted.alpha, row.expected.alpha);
    }
    auto nanColor = invertedLuminance(Color { std::numeric_limits<double>::quiet_NaN(), 0, 0, 1 });
    EXPECT_TRUE(std::isfinite(nanColor.red));
}

TEST(ColorHelpers, SegmentValueAndRanges)
{
    // A percentage is divided by 100 and a plain number by 255; text without a number counts as
    // full, 1.
    EXPECT_EQ(colorSegmentValue("50%"), 0.5);
    EXPECT_EQ(colorSegmentValue("255"), 1);
    EXPECT_EQ(colorSegmentValue("abc"), 1);

    EXPECT_EQ(nsRange("a\xf0\x9f\x98\x80"), (TextRange { 0, 3 })); // one UTF-16 unit, then a surrogate pair
    // A range is a start and a length, so { 1, 3 } covers units 1 to 3.
    EXPECT_EQ(substring("hello", TextRange { 1, 3 }), "ell");
    EXPECT_EQ(substring("hello", std::nullopt), std::nullopt);
    // 3 + 3 is past the length of 5, so there is no result. An empty range at the very end, { 5, 0
    // }, is still valid and gives empty text.
    EXPECT_EQ(substring("hello", TextRange { 3, 3 }), std::nullopt);
    EXPECT_EQ(substring("hello", TextRange { TextRange::notFound, 0 }), std::nullopt);
    EXPECT_EQ(substring("hello", TextRange { 5, 0 }), "");
}
