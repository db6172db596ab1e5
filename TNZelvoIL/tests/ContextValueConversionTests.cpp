/*
 * Checks how loosely typed values become context values, in plain mode and in responsive mode, and
 * what is refused on the way. The tests go mostly through one helper that runs a conversion while
 * capturing printed output, so each case can check the result together with the number or the text
 * of the diagnostic lines. Tables of rows drive most of the cases. A refusal has a different reach
 * by place: a single value gives nothing, a list comes back empty, and a dictionary or breakpoint
 * map loses just the failing entry. The throwing entry point is called directly where its error,
 * or a conversion straight from JSON, is wanted.
 */
#include "TNZelvoIL/ContextValue.h"
#include "TNZelvoIL/ScriptBooleans.h"

#include <Platform/JSONCoding.h>
#include <TNZelvoExtensions/TNLinkInfo.h>
#include <TNZelvoExtensions/TNThemeBorderRadiusValue.h>
#include <TNZelvoExtensions/TNThemeBorderWidthValue.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>

#include <cmath>
#include <TestSupport/Diagnostics.h>
#include <gtest/gtest.h>

using namespace TNZelvoIL;
using namespace TNZelvoExtensions;
using Platform::AnyValue;
using Number = AnyValue::Number;
using Conversion = ContextValue::Conversion;

namespace {

// Stands for an object type that the conversion has no test for. Its qualified name, anonymous
// namespace included, is part of the error lines compared below, so renaming or moving it changes
// the expected text.
struct Unconvertible {
    bool operator==(const Unconvertible&) const = default;
};

// The converted value (or nothing) and the diagnostic lines printed on the way.
std::pair<std::optional<ContextValue>, std::vector<std::string>> convert(const AnyValue& value, Conversion conversion = Conversion::plain,
    std::string_view key = {})
{
    // The capture has to exist before the conversion runs, because the diagnostics are printed
    // during the call and not returned with the result.
    TestSupport::CapturedLines captured;
    auto result = ContextValue::converted(value, conversion, key);
    std::string output = captured.take();
    std::vector<std::string> lines;
    // Splits the output at newlines without adding an empty line after the last one. For
    // "ab\ncd\n" the first newline is at 2 and start becomes 3; the second is at 5 and start
    // becomes 6, the size, which ends the loop. If the text ends without a newline, end is npos,
    // substr cuts the oversized count down to the rest, and start jumps to the size.
    for (std::size_t start = 0; start < output.size();) {
        std::size_t end = output.find('\n', start);
        lines.push_back(output.substr(start, end - start));
        start = end == std::string::npos ? output.size() : end + 1;
    }
    return { result, lines };
}

// Dereferencing the parsed URL needs the parse to succeed, which holds for this fixed, well-formed
// text. Both sides of the link row call this function, so they compare two separately built links.
TNLinkInfo sampleLink() { return { TNLinkInfo::LinkType::url(*Platform::URL::parse("https://example.com")), true, {} }; }

}

TEST(ContextValueConversion, PlainValuesInOrderOfTheirTests)
{
    // Spacing, width and radius get a field set, so their rows show that the contents come through
    // the conversion and not just the type.
    TNThemeSpacingValue spacing;
    spacing.useCustomSpacing = true;
    TNThemeBorderWidthValue width;
    width.top = 2;
    TNThemeBorderRadiusValue radius;
    radius.topLeft = 3;
    TNThemeShadowValue shadow;
    ResponsiveContextValue responsive({ { { "base", ContextValue::string("x") } } });

    struct Row {
        const char* description;
        AnyValue value;
        std::optional<ContextValue> expected;
    };
    // Generic numbers are tried as integers first: 3.0 becomes integer 3, 2.5 has a fraction and
    // becomes a float, and 1e19 is whole but above the 64-bit limit of about 9.2e18, so it becomes
    // a float too. A real boolean stays a boolean, while a generic number made from true becomes
    // integer 1. Keep the two apart when changing the order of the type tests.
    const Row rows[] {
        { "the script bridge's true marker", AnyValue::object(TrueValue {}), ContextValue::bool_(true) },
        { "the false marker", AnyValue::object(FalseValue {}), ContextValue::bool_(false) },
        { "null is integer 0", nullptr, ContextValue::integer(0) },
        { "integer", 42, ContextValue::integer(42) },
        { "integral generic number", Number::floating(3.0), ContextValue::integer(3) },
        { "generic true is integer 1", Number::boolean(true), ContextValue::integer(1) },
        { "generic false is integer 0", Number::boolean(false), ContextValue::integer(0) },
        { "non-integral generic number is a float", Number::floating(2.5), ContextValue::float_(2.5f) },
        { "generic number beyond 64 bits is a float", Number::floating(1e19), ContextValue::float_(1e19f) },
        { "float", 0.25f, ContextValue::float_(0.25f) },
        { "double narrows to float", 3.5, ContextValue::float_(3.5f) },
        { "double 0.1 narrows to float 0.1", 0.1, ContextValue::float_(0.1f) },
        { "string", "text", ContextValue::string("text") },
        { "date", Platform::Date { 10 }, ContextValue::date(Platform::Date { 10 }) },
        { "colour", Platform::Color { 1, 0, 0, 1 }, ContextValue::color({ 1, 0, 0, 1 }) },
        { "boolean stays a boolean", true, ContextValue::bool_(true) },
        { "link", AnyValue::object(sampleLink()), ContextValue::link(sampleLink()) },
        { "theme colour", AnyValue::object(TNThemeColorValue {}), ContextValue::themeColor({}) },
        { "theme spacing", AnyValue::object(spacing), ContextValue::themeSpacing(spacing) },
        { "theme shadow", AnyValue::object(shadow), ContextValue::themeShadow(shadow) },
        { "theme border width", AnyValue::object(width), ContextValue::themeBorderWidth(width) },
        { "theme border radius", AnyValue::object(radius), ContextValue::themeBorderRadius(radius) },
        { "list, every element converted", AnyValue::Array { 1, "a", Number::boolean(true) },
            ContextValue::array({ ContextValue::integer(1), ContextValue::string("a"), ContextValue::integer(1) }) },
        { "dictionary; context values inside pass unchanged",
            AnyValue::Dictionary { { "a", 1.5 }, { "b", AnyValue::object(ContextValue::double_(2)) } },
            ContextValue::dict({ { "a", ContextValue::float_(1.5f) }, { "b", ContextValue::double_(2) } }) },
        { "responsive value", AnyValue::object(responsive), ContextValue::responsive(responsive) },
        { "a context value by itself matches no test", AnyValue::object(ContextValue::integer(1)), std::nullopt },
        { "an object of another type", AnyValue::object(Unconvertible {}), std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto [result, lines] = convert(row.value);
        EXPECT_EQ(result, row.expected);
        // A refused value prints exactly one line and a converted value prints none, so a stray
        // diagnostic on a successful conversion fails the row as well.
        EXPECT_EQ(lines.size(), row.expected ? 0u : 1u);
    }
}

TEST(ContextValueConversion, FailuresInsideListsAndDictionaries)
{
    AnyValue bad = AnyValue::object(Unconvertible {});

    // A bad element costs the whole list, including the "a" that would have converted. The result
    // is still an empty list and not nothing, and two bad elements give one line, not two.
    auto [list, listLines] = convert(AnyValue::Array { "a", bad, bad });
    EXPECT_EQ(list, ContextValue::array({}));
    EXPECT_EQ(listLines.size(), 1u);

    auto [dict, dictLines] = convert(AnyValue::Dictionary { { "keep", "x" }, { "drop", bad } });
    EXPECT_EQ(dict, ContextValue::dict({ { "keep", ContextValue::string("x") } }));
    ASSERT_EQ(dictLines.size(), 1u);
    // The dictionary key of the failing entry shows up as "at drop". Without a key that part is
    // left out, as in the message compared at the end of this test.
    EXPECT_EQ(dictLines[0], "ERROR ENCODING (anonymous namespace)::Unconvertible VALUE INTO CONTEXT! invalidValue at drop: Unknown value type");

    // A list of context values is a list of things that are no plain values.
    auto [contextList, contextListLines] = convert(AnyValue::object(ContextValue::Array { ContextValue::integer(1) }));
    EXPECT_EQ(contextList, ContextValue::array({}));
    EXPECT_EQ(contextListLines.size(), 1u);

    // The throwing form prints the same diagnostic as well as raising the error, so the capture
    // must begin before the try block.
    TestSupport::CapturedLines captured;
    try {
        ContextValue::from(bad);
        // Reached just when nothing was thrown. ADD_FAILURE records the failure without leaving
        // the test, so the printed text is still checked afterwards.
        ADD_FAILURE() << "converted";
    } catch (const ContextValue::DataTypeError& error) {
        EXPECT_EQ(error, ContextValue::DataTypeError {});
    }
    EXPECT_EQ(captured.take(),
        "ERROR ENCODING (anonymous namespace)::Unconvertible VALUE INTO CONTEXT! invalidValue: Unknown value type\n");
}

// A number that is not finite has no JSON form: stored, it would make the whole project unsavable.
TEST(ContextValueConversion, NonFiniteNumbersAreRefused)
{
    struct Row {
        const char* description;
        AnyValue value;
    };
    // 1e300 is a finite double, but doubles are stored as floats, whose largest value is about
    // 3.4e38. Narrowing would turn it into infinity, so it is refused like the others.
    const Row rows[] {
        { "NaN", NAN },
        { "infinity", INFINITY },
        { "float NaN", std::nanf("") },
        { "generic NaN", Number::floating(NAN) },
        { "double too large for a float", 1e300 },
        { "date at NaN", Platform::Date { NAN } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto [result, lines] = convert(row.value, Conversion::plain, "width");
        EXPECT_EQ(result, std::nullopt);
        ASSERT_EQ(lines.size(), 1u);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. The type name that follows differs from row to row and is left out of the
        // comparison.
        EXPECT_EQ(lines[0].rfind("ERROR ENCODING ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("at width:"), std::string::npos) << lines[0];
    }

    // Inside a dictionary only the entry goes; the rest is kept and stays writable.
    auto [dict, lines] = convert(AnyValue::Dictionary { { "w", NAN }, { "h", 2 } }, Conversion::plain, "size");
    EXPECT_EQ(dict, ContextValue::dict({ { "h", ContextValue::integer(2) } }));
    ASSERT_EQ(lines.size(), 1u);
    // Keys are joined with dots from the outside in: the key "size" passed by the caller and the
    // entry "w" give "size.w".
    EXPECT_NE(lines[0].find("at size.w:"), std::string::npos) << lines[0];
    EXPECT_NO_THROW(Platform::JSONEncoder().encodeToString(*dict));
}

// Responsive mode gives a value even when nothing could be converted: the failure shows in an
// empty map and a printed line. Plain mode returns nothing for the same input.
TEST(ContextValueConversion, ResponsiveMode)
{
    struct Row {
        const char* description;
        AnyValue value;
        std::map<std::string, ContextValue> expected;
        std::size_t lines;
    };
    // A dictionary is read as breakpoints and not as one dictionary value, so { "md": "x" }
    // becomes a map with "md", while a bare "red" is filed under "base". With NaN under "md" and 2
    // under "lg", only "lg" remains and one line is printed.
    const Row rows[] {
        { "a dictionary is the breakpoint map", AnyValue::Dictionary { { "md", "x" } }, { { "md", ContextValue::string("x") } }, 0 },
        { "anything else is the base value", "red", { { "base", ContextValue::string("red") } }, 0 },
        { "context values in the map pass unchanged", AnyValue::Dictionary { { "sm", AnyValue::object(ContextValue::double_(1)) } },
            { { "sm", ContextValue::double_(1) } }, 0 },
        { "an unconvertible value gives an empty map", AnyValue::object(Unconvertible {}), {}, 1 },
        { "failing entries are left out", AnyValue::Dictionary { { "md", NAN }, { "lg", 2 } }, { { "lg", ContextValue::integer(2) } }, 1 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto [result, lines] = convert(row.value, Conversion::responsive);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result, ContextValue::responsive(ResponsiveContextValue(row.expected)));
        EXPECT_EQ(lines.size(), row.lines);
    }
}

TEST(ContextValueConversion, GenericNumbersFromJSON)
{
    // What a JSON reader hands over: true is a number, so it becomes integer 1, not a boolean.
    auto value = ContextValue::from(AnyValue::fromJSON(Platform::parseJSON(R"({"on": true, "n": 2, "x": 2.5, "none": null})")));
    // The null entry is kept as integer 0 and not dropped, so the result has as many keys as the
    // JSON object.
    EXPECT_EQ(value, ContextValue::dict({ { "on", ContextValue::integer(1) }, { "n", ContextValue::integer(2) },
                         { "x", ContextValue::float_(2.5f) }, { "none", ContextValue::integer(0) } }));
}
