/*
 * Checks a value that holds one entry per prefix, such as "base", "sm" or "md". Reading goes
 * through a list of prefixes in order of preference and falls back to "base"; typed getters and
 * setters work on a single prefix. The tests follow these paths, including missing entries,
 * entries of another kind and values that cannot be converted, and end with the JSON form.
 */
#include "TNZelvoIL/ContextValue.h"

#include <Platform/JSONCoding.h>
#include <TNZelvoExtensions/TNThemeBorderWidthValue.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>

#include <cmath>
#include <TestSupport/Diagnostics.h>
#include <gtest/gtest.h>

using namespace TNZelvoIL;

namespace {

ResponsiveContextValue make(std::map<std::string, ContextValue> values) { return ResponsiveContextValue(std::move(values)); }

// A type with no conversion to a context value, used to make a set call fail.
struct Unconvertible { };

}

TEST(ResponsiveContextValue, ValueForPrefixes)
{
    auto withBase = make({ { "base", ContextValue::string("a") }, { "md", ContextValue::string("b") } });
    auto withoutBase = make({ { "md", ContextValue::string("b") } });
    auto numbers = make({ { "base", ContextValue::integer(1) }, { "sm", ContextValue::integer(2) } });
    struct Row {
        const char* description;
        // A reference, so the values above have to outlive the table.
        const ResponsiveContextValue& value;
        std::vector<std::string> prefixes;
        ContextValue expected;
    };
    // The order of the list decides, not the order in the map: "sm", "base" gives 2 and "base",
    // "sm" gives 1. "SM" does not match "sm" and falls back to the base value 1. Without a base
    // entry the answer is an empty string, not an error.
    const Row rows[] {
        { "first listed prefix with a value", withBase, { "lg", "md" }, ContextValue::string("b") },
        { "base when no listed prefix has one", withBase, { "lg" }, ContextValue::string("a") },
        { "base for no prefixes", withBase, {}, ContextValue::string("a") },
        { "empty string without base", withoutBase, { "sm" }, ContextValue::string("") },
        { "earliest listed wins", numbers, { "sm", "base" }, ContextValue::integer(2) },
        { "base listed first wins", numbers, { "base", "sm" }, ContextValue::integer(1) },
        { "prefixes compare exactly", numbers, { "SM" }, ContextValue::integer(1) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(row.value.valueForPrefixes(row.prefixes), row.expected);
    }
}

TEST(ResponsiveContextValue, Editing)
{
    auto value = make({ { "md", ContextValue::string("b") }, { "lg", ContextValue::string("c") } });
    value.copyValueFrom("md", "sm");
    EXPECT_EQ(value.responsiveValues.at("sm"), ContextValue::string("b"));
    // There is no entry for "xl", so copying from it removes the target instead of leaving the old
    // value in place.
    value.copyValueFrom("xl", "lg");
    EXPECT_FALSE(value.hasValueFor("lg"));

    // The double is stored as a float value.
    value.set("md", Platform::AnyValue(2.5));
    EXPECT_EQ(value.responsiveValues.at("md"), ContextValue::float_(2.5f));

    // Neither an unknown type nor a NaN can be stored. Each attempt writes one diagnostic line and
    // removes the entry that was there, so no outdated value stays behind; hence two lines for two
    // calls.
    TestSupport::CapturedLines captured;
    value.set("md", Platform::AnyValue::object(Unconvertible {}));
    value.setFloat("sm", NAN);
    std::string output = captured.take();
    EXPECT_FALSE(value.hasValueFor("md"));
    EXPECT_FALSE(value.hasValueFor("sm"));
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2);

    EXPECT_TRUE(ResponsiveContextValue().isEmpty());
    EXPECT_TRUE(ResponsiveContextValue(std::nullopt).isEmpty());
    auto single = make({ { "base", ContextValue::integer(1) } });
    // The second call finds nothing to remove and has no effect.
    single.clearValueFor("base");
    single.clearValueFor("base");
    EXPECT_TRUE(single.isEmpty());
}

TEST(ResponsiveContextValue, TypedAccessByPrefix)
{
    TNZelvoExtensions::TNThemeSpacingValue custom;
    custom.useCustomSpacing = true;
    // Three kinds of entry on purpose, so the getters below meet both matching and foreign kinds.
    auto value = make({ { "sm", ContextValue::string("true") }, { "md", ContextValue::string("x") }, { "lg", ContextValue::themeSpacing(custom) } });

    // The text "true" is read as a truth value, while a missing prefix gives false, zero or the
    // default of the type.
    EXPECT_TRUE(value.boolValue("sm"));
    EXPECT_FALSE(value.boolValue("none"));
    EXPECT_EQ(value.intValue("none"), 0);
    EXPECT_EQ(value.floatValue("none"), 0.0f);
    EXPECT_EQ(value.stringValue("md"), "x");
    EXPECT_EQ(value.spacingValue("md"), TNZelvoExtensions::TNThemeSpacingValue());
    EXPECT_EQ(value.spacingValue("lg"), custom);
    // The entry exists but holds a spacing, so asking for a border width gives the default border
    // width and not a conversion.
    EXPECT_EQ(value.borderWidthValue("lg"), TNZelvoExtensions::TNThemeBorderWidthValue());
    EXPECT_EQ(value.shadowValue("none").themeShadowName, "md");

    // A change in place reads the default of a missing entry and stores it.
    auto width = value.borderWidthValue("xl");
    width.top = 4;
    value.setBorderWidth("xl", width);
    EXPECT_EQ(value.borderWidthValue("xl").top, 4.0f);

    // A setter replaces the entry together with its kind: the text becomes an integer, then a
    // truth value.
    value.setInt("sm", 3);
    EXPECT_EQ(value.responsiveValues.at("sm"), ContextValue::integer(3));
    value.setBool("sm", true);
    EXPECT_EQ(value.responsiveValues.at("sm"), ContextValue::bool_(true));
}

TEST(ResponsiveContextValue, JSONForm)
{
    auto value = Platform::JSONDecoder().decode<ResponsiveContextValue>(std::string_view(R"({"responsiveValues": {"base": {"S": "x"}}})"));
    EXPECT_EQ(value, make({ { "base", ContextValue::string("x") } }));
    EXPECT_EQ(Platform::JSONEncoder().encodeToString(value), R"({"responsiveValues":{"base":{"S":"x"}}})");
    try {
        // The outer key is required, so an empty object is an error and not an empty value.
        Platform::JSONDecoder().decode<ResponsiveContextValue>(std::string_view("{}"));
        FAIL();
    } catch (const Platform::DecodingError& error) {
        EXPECT_EQ(error.kind(), Platform::DecodingError::Kind::keyNotFound);
    }
}
