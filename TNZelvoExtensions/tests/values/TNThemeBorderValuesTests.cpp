/*
 * Checks how border widths and corner radii become CSS class strings and how both records are
 * stored as JSON. A flag in the record picks the source: the names passed to classes() when it is
 * false, the record's own numbers as pixel values when it is true. One class per side or corner is
 * built, passed through the optional format, prefixed, and joined with spaces. The width tests
 * cover the formatting rules, and the radius tests cover extreme numbers.
 */
#include "TNZelvoExtensions/TNThemeBorderRadiusValue.h"
#include "TNZelvoExtensions/TNThemeBorderWidthValue.h"

#include "JSONTesting.h"

#include <limits>

using namespace TNZelvoExtensions;
using Platform::DecodingError;

namespace {

// Takes the sides clockwise from the top, which is also the output order but not the argument
// order of classes(); there bottom and left come before right.
TNThemeBorderWidthValue customWidth(std::optional<float> top, std::optional<float> right, std::optional<float> bottom, std::optional<float> left)
{
    TNThemeBorderWidthValue value;
    value.useCustomBorderWidth = true;
    value.top = top;
    value.right = right;
    value.bottom = bottom;
    value.left = left;
    return value;
}

}

TEST(TNThemeBorderValues, WidthClasses)
{
    TNThemeBorderWidthValue theme;
    struct Row {
        const char* name;
        TNThemeBorderWidthValue value;
        const char* prefix;
        std::optional<std::string> format;
        const char *top, *bottom, *left, *right;
        const char* expected;
    };
    // An empty name yields the bare class, such as border-l. Custom numbers lose their fraction
    // towards zero, so 1.9 gives 1px and -2.5 gives -2px, and absent ones count as 0. The format
    // replaces each {{value}} with the class, and the prefix goes once in front of the result.
    // With format and prefix both empty, the four empty parts still leave three separating spaces.
    const Row rows[] = {
        { "theme", theme, "", std::nullopt, "2", "2", "", "0", "border-t-2 border-r-0 border-b-2 border-l" },
        { "prefix and format", theme, "md:", "hover:{{value}}", "2", "2", "", "0",
            "md:hover:border-t-2 md:hover:border-r-0 md:hover:border-b-2 md:hover:border-l" },
        { "custom", customWidth(1.9f, std::nullopt, 3, -2.5f), "", std::nullopt, "", "", "", "",
            "border-t-[1px] border-r-[0px] border-b-[3px] border-l-[-2px]" },
        { "absent numbers", customWidth(std::nullopt, std::nullopt, 0.9f, std::nullopt), "", std::nullopt, "", "", "", "",
            "border-t-[0px] border-r-[0px] border-b-[0px] border-l-[0px]" },
        { "argument order differs from output order", theme, "", std::nullopt, "t", "b", "l", "r",
            "border-t-t border-r-r border-b-b border-l-l" },
        { "placeholder twice", theme, "", "{{value}}/{{value}}", "", "", "", "", "border-t/border-t border-r/border-r border-b/border-b border-l/border-l" },
        { "no placeholder", theme, "x:", "fixed", "1", "1", "1", "1", "x:fixed x:fixed x:fixed x:fixed" },
        { "empty format", theme, "md:", "", "1", "1", "1", "1", "md: md: md: md:" },
        { "empty format and prefix", theme, "", "", "1", "1", "1", "1", "   " },
        { "placeholder case matters", theme, "", "{{Value}}", "1", "1", "1", "1", "{{Value}} {{Value}} {{Value}} {{Value}}" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.value.classes(row.prefix, row.format, row.top, row.bottom, row.left, row.right), row.expected) << row.name;
}

TEST(TNThemeBorderValues, RadiusClasses)
{
    TNThemeBorderRadiusValue theme;
    TNThemeBorderRadiusValue custom;
    custom.useCustomBorderRadius = true;
    custom.topLeft = 8;
    custom.topRight = 8;
    custom.bottomLeft = 0;
    custom.bottomRight = 4.6f;
    EXPECT_EQ(theme.classes("", std::nullopt, "lg", "lg", "", "none"), "rounded-tl-lg rounded-tr-lg rounded-bl rounded-br-none");
    EXPECT_EQ(custom.classes("", std::nullopt, "", "", "", ""), "rounded-tl-[8px] rounded-tr-[8px] rounded-bl-[0px] rounded-br-[4px]");

    // Values beyond the 64-bit integer range must be clamped before conversion, since a plain cast
    // would be undefined in C++: infinity gives the largest integer, -3e38 the smallest, and NaN
    // gives 0. The bottom right corner keeps 4.6 from above and still prints 4px.
    custom.topLeft = std::numeric_limits<float>::infinity();
    custom.topRight = std::numeric_limits<float>::quiet_NaN();
    custom.bottomLeft = -3e38f;
    EXPECT_EQ(custom.classes("", std::nullopt, "", "", "", ""),
        "rounded-tl-[9223372036854775807px] rounded-tr-[0px] rounded-bl-[-9223372036854775808px] rounded-br-[4px]");
}

TEST(TNThemeBorderValues, JSONRoundTrips)
{
    // With nothing set, the flag is the one key written; absent numbers and ids are left out, not
    // written as null.
    EXPECT_EQ(encodeJSON(TNThemeBorderWidthValue {}), R"({"useCustomBorderWidth":false})");
    EXPECT_EQ(encodeJSON(TNThemeBorderRadiusValue {}), R"({"useCustomBorderRadius":false})");
    EXPECT_EQ(decodeJSON<TNThemeBorderWidthValue>(R"({"useCustomBorderWidth":false})"), TNThemeBorderWidthValue {});
    EXPECT_EQ(decodeJSON<TNThemeBorderRadiusValue>(R"({"useCustomBorderRadius":false,"x":1})"), TNThemeBorderRadiusValue {});

    // The value 0.1f has no exact binary form, so it tests that floats are written in short form,
    // as 0.1, and read back to the same float.
    auto width = customWidth(1.5f, 0.1f, std::nullopt, -2.5f);
    width.topBorderWidthId = "a";
    width.leftBorderWidthId = "d";
    EXPECT_EQ(decodeJSON<TNThemeBorderWidthValue>(encodeJSON(width)), width);
    EXPECT_EQ(encodeJSON(width), R"({"left":-2.5,"leftBorderWidthId":"d","right":0.1,"top":1.5,"topBorderWidthId":"a","useCustomBorderWidth":true})");

    // The custom flag stays false here, yet the number is still stored and restored: the flag
    // steers the class output, not what is saved.
    TNThemeBorderRadiusValue radius;
    radius.bottomRightBorderRadiusId = "full";
    radius.topLeft = 12;
    EXPECT_EQ(decodeJSON<TNThemeBorderRadiusValue>(encodeJSON(radius)), radius);
    EXPECT_EQ(decodeJSON<TNThemeBorderRadiusValue>(R"({"useCustomBorderRadius":true,"topLeft":null})").topLeft, std::nullopt);
}

TEST(TNThemeBorderValues, JSONRejections)
{
    struct Row {
        const char* json;
        DecodingError::Kind kind;
        const char* path;
    };
    // The flag has no default, so a record with just a number is refused. The numbers and ids may
    // be missing, but once present they must have the right type.
    const Row widthRows[] = {
        { R"({"top":1})", DecodingError::Kind::keyNotFound, "useCustomBorderWidth" },
        { R"({"useCustomBorderWidth":true,"top":"1"})", DecodingError::Kind::typeMismatch, "top" },
        { R"({"useCustomBorderWidth":true,"leftBorderWidthId":2})", DecodingError::Kind::typeMismatch, "leftBorderWidthId" },
    };
    for (const auto& row : widthRows) {
        auto error = decodingError<TNThemeBorderWidthValue>(row.json);
        ASSERT_TRUE(error) << row.json;
        EXPECT_EQ(error->kind(), row.kind) << row.json;
        EXPECT_EQ(Platform::describe(error->codingPath()), row.path) << row.json;
    }
    // The width flag is an unknown key to the radius record and is ignored, so the error is about
    // the missing radius flag.
    auto error = decodingError<TNThemeBorderRadiusValue>(R"({"useCustomBorderWidth":true})");
    ASSERT_TRUE(error);
    EXPECT_EQ(Platform::describe(error->codingPath()), "useCustomBorderRadius");
}
