/*
 * Checks how a spacing value turns into a string of class names and how it survives JSON. The
 * class tests pass a mode, a prefix and four names and compare the whole string, so the order of
 * the classes is fixed too. With custom spacing on, pixel numbers in brackets replace the names.
 * The JSON tests compare values after a round trip, then check the kind and path of decoding
 * errors.
 */
#include "TNZelvoExtensions/TNThemeSpacingValue.h"

#include "JSONTesting.h"

#include <limits>

using namespace TNZelvoExtensions;
using Platform::DecodingError;

namespace {

// Switches custom spacing on, so the classes come from these numbers and not from the names passed
// in; std::nullopt leaves a side absent, which prints as 0px.
TNThemeSpacingValue customSpacing(std::optional<float> top, std::optional<float> bottom, std::optional<float> left, std::optional<float> right)
{
    TNThemeSpacingValue value;
    value.useCustomSpacing = true;
    value.top = top;
    value.bottom = bottom;
    value.left = left;
    value.right = right;
    return value;
}

}

TEST(TNThemeSpacingValue, Classes)
{
    TNThemeSpacingValue theme;
    TNThemeSpacingValue negatedLeft;
    negatedLeft.leftSpacingNegated = true;
    // Has numbers and flags on both top and left, to show that custom numbers get no extra minus:
    // left -4 gives translate-x-[-4px].
    TNThemeSpacingValue bothNegatedCustom = customSpacing(10, std::nullopt, -4, std::nullopt);
    bothNegatedCustom.leftSpacingNegated = true;
    bothNegatedCustom.topSpacingNegated = true;
    TNThemeSpacingValue topFalse;
    topFalse.topSpacingNegated = false;

    struct Row {
        const char* name;
        TNThemeSpacingValue value;
        const char* mode;
        const char* prefix;
        const char *top, *bottom, *left, *right;
        const char* expected;
    };
    // Gap and translate read only top and left: x comes from left and y from top, so the 99s in
    // the custom gap row must not appear. Fractions are cut, not rounded: 12.7 gives 12 and -3.5
    // gives -3. A mode that matches no known one exactly falls back to padding.
    const Row rows[] = {
        { "padding", theme, "padding", "", "md", "md", "sm", "sm", "pt-md pb-md pl-sm pr-sm" },
        { "margin, prefixed", theme, "margin", "lg:", "md", "md", "sm", "sm", "lg:mt-md lg:mb-md lg:ml-sm lg:mr-sm" },
        { "custom padding", customSpacing(12.7f, std::nullopt, -3.5f, 8), "padding", "", "", "", "", "",
            "pt-[12px] pb-[0px] pl-[-3px] pr-[8px]" },
        { "gap", theme, "gap", "", "md", "x", "sm", "y", "gap-x-sm gap-y-md" },
        { "custom gap", customSpacing(16, 99, 8, 99), "gap", "", "", "", "", "", "gap-x-[8px] gap-y-[16px]" },
        { "translate, left negated", negatedLeft, "translate", "", "sm", "", "md", "", "-translate-x-md translate-y-sm" },
        { "custom translate ignores flags", bothNegatedCustom, "translate", "", "", "", "", "", "translate-x-[-4px] translate-y-[10px]" },
        { "translate, false and absent flags", topFalse, "translate", "", "a", "", "b", "", "translate-x-b translate-y-a" },
        { "unknown mode", theme, "inset", "", "a", "b", "c", "d", "pt-a pb-b pl-c pr-d" },
        { "mode case matters", theme, "Margin", "", "a", "b", "c", "d", "pt-a pb-b pl-c pr-d" },
        { "empty names", theme, "padding", "", "", "", "", "", "pt- pb- pl- pr-" },
        { "absent numbers", customSpacing(std::nullopt, std::nullopt, std::nullopt, std::nullopt), "margin", "", "", "", "", "",
            "mt-[0px] mb-[0px] ml-[0px] mr-[0px]" },
        { "cut toward zero", customSpacing(0.9f, -0.9f, 0, 0), "padding", "", "", "", "", "", "pt-[0px] pb-[0px] pl-[0px] pr-[0px]" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.value.classesForMode(row.mode, row.prefix, row.top, row.bottom, row.left, row.right), row.expected) << row.name;
}

TEST(TNThemeSpacingValue, HugeAndNonFiniteNumbersClamp)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Numbers beyond the signed 64-bit range stop at its ends, the finite 3e38 included, and NaN
    // becomes 0; a plain cast of these to an integer would be undefined behaviour.
    auto value = customSpacing(inf, -inf, std::numeric_limits<float>::quiet_NaN(), 3e38f);
    EXPECT_EQ(value.classesForMode("padding", "", "", "", "", ""),
        "pt-[9223372036854775807px] pb-[-9223372036854775808px] pl-[0px] pr-[9223372036854775807px]");
}

TEST(TNThemeSpacingValue, JSONRoundTrips)
{
    TNThemeSpacingValue fresh;
    EXPECT_EQ(encodeJSON(fresh), R"({"linkHorizontal":false,"linkVertical":false,"useCustomSpacing":false})");
    EXPECT_EQ(decodeJSON<TNThemeSpacingValue>(encodeJSON(fresh)), fresh);

    // Missing optional keys read as absent, not as the defaults of a fresh value.
    auto bare = decodeJSON<TNThemeSpacingValue>(R"({"useCustomSpacing":true,"linkVertical":null,"ignored":[1]})");
    // Checks presence, not the value: an optional holding false would convert to true here and
    // fail.
    EXPECT_FALSE(bare.linkVertical);
    EXPECT_FALSE(bare.linkHorizontal);
    EXPECT_EQ(encodeJSON(bare), R"({"useCustomSpacing":true})");

    // 0.1f has no exact binary form, so the JSON text must carry enough digits to read back the
    // same float.
    TNThemeSpacingValue full = customSpacing(0.1f, 2.5f, -3, 1e10f);
    full.singleId = "s";
    full.topSpacingId = "t";
    full.bottomSpacingId = "b";
    full.leftSpacingId = "l";
    full.rightSpacingId = "r";
    full.singleSpacingNegated = false;
    full.topSpacingNegated = true;
    full.leftSpacingNegated = true;
    full.custom = "free text";
    full.linkVertical = true;
    EXPECT_EQ(decodeJSON<TNThemeSpacingValue>(encodeJSON(full)), full);
}

TEST(TNThemeSpacingValue, JSONRejections)
{
    struct Row {
        const char* json;
        DecodingError::Kind kind;
        const char* path;
    };
    // Values are not converted to fit: 1 is no boolean and "4" is no number.
    const Row rows[] = {
        { R"({})", DecodingError::Kind::keyNotFound, "useCustomSpacing" },
        { R"({"useCustomSpacing":1})", DecodingError::Kind::typeMismatch, "useCustomSpacing" },
        { R"({"useCustomSpacing":false,"top":"4"})", DecodingError::Kind::typeMismatch, "top" },
        { R"({"useCustomSpacing":false,"topSpacingNegated":"yes"})", DecodingError::Kind::typeMismatch, "topSpacingNegated" },
    };
    for (const auto& row : rows) {
        auto error = decodingError<TNThemeSpacingValue>(row.json);
        // Ends the test if decoding succeeds, since the next lines dereference the error.
        ASSERT_TRUE(error) << row.json;
        EXPECT_EQ(error->kind(), row.kind) << row.json;
        EXPECT_EQ(Platform::describe(error->codingPath()), row.path) << row.json;
    }
}
