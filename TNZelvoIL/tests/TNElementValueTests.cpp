/*
 * Checks how an element value converts, compares, hashes and decodes. Nearly all of the work is
 * table driven: a test builds rows of inputs with expected results, loops over them and puts the
 * row's description or JSON text in a trace, so that a failure names its input. Plain conversions
 * are expected to fall back to a default such as an empty text or 0, while reading the first
 * integer of an array and decoding JSON are expected to throw, and those tests fail if no
 * exception comes.
 */
#include "TNZelvoIL/TNElementValue.h"

#include "TNZelvoIL/Segment.h"

#include <Platform/JSONCoding.h>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace TNZelvoIL;
using Platform::AnyValue;

namespace {

// The held kind follows from the C++ type of the argument: 3, 3.0 and 3.0f are told apart by
// isInt, isDouble and isFloat below, so changing the spelling of a literal in a table changes the
// case it tests.
TNElementValue of(AnyValue value) { return TNElementValue(std::move(value)); }

// Default constructed, so it holds no value at all, which differs from holding an empty string or
// an empty array. It is const because several tests share it.
const TNElementValue nothing;

// True when `date` was taken during `read`.
template <typename Read>
bool isNow(Read&& read)
{
    // The current time cannot be predicted exactly, so the date is bracketed between two clock
    // readings. A fixed date from the past fails the first comparison.
    Platform::Date before = Platform::Date::now();
    // The callback has to run after the first reading and before the second one; outside that
    // window a correct "now" would be rejected.
    Platform::Date date = read();
    return before <= date && date <= Platform::Date::now();
}

}

// The views are checked independently because they do not follow from one another: true has the
// integer view 0 but the double view 1, and the string "7.5" has the integer view 0 but the double
// view 7.5.
TEST(TNElementValue, ScalarConversionsByHeldKind)
{
    // The float has its own column because narrowing can change the result: 16777217 needs more
    // than 24 bits of mantissa and becomes 16777216, and the string "1e39" reads as 1e39 for a
    // double but as 0 for a float.
    struct Row {
        const char* description;
        TNElementValue value;
        std::string text;
        bool truth;
        std::int64_t integer;
        double doubleNumber;
        float floatNumber;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Conversion to an integer cuts toward zero, so -2.9 gives -2, and clamps at the ends of the
    // range, so 1e300 gives INT64_MAX. Truth is narrow: a positive integer, a true boolean and the
    // exact text "true" count, while 1.0 and "TRUE" do not.
    const Row rows[] {
        { "nothing", nothing, "", false, 0, 0, 0 },
        { "true", of(true), "true", true, 0, 1, 0 },
        { "false", of(false), "false", false, 0, 0, 0 },
        { "integer 5", of(5), "5", true, 5, 5, 5 },
        { "integer -1", of(-1), "-1", false, -1, -1, -1 },
        { "integer above 2^24", of(16777217), "16777217", true, 16777217, 16777217, 16777216 },
        { "float 2.5", of(2.5f), "2.5", false, 2, 2.5, 2.5f },
        { "double three", of(3.0), "3.0", false, 3, 3, 3 },
        { "double 1.0 is no truth", of(1.0), "1.0", false, 1, 1, 1 },
        { "double -2.9", of(-2.9), "-2.9", false, -2, -2.9, -2.9f },
        { "double 0.1", of(0.1), "0.1", false, 0, 0.1, 0.1f },
        { "double NaN", of(nan), "nan", false, 0, nan, float(nan) },
        { "double beyond the integers", of(1e300), "1e+300", false, INT64_MAX, 1e300, std::numeric_limits<float>::infinity() },
        { "float -infinity", of(-std::numeric_limits<float>::infinity()), "-inf", false, INT64_MIN, -HUGE_VAL, -HUGE_VALF },
        { "string true", of("true"), "true", true, 0, 0, 0 },
        { "string TRUE", of("TRUE"), "TRUE", false, 0, 0, 0 },
        { "string +7", of("+7"), "+7", false, 7, 7, 7 },
        { "string with a blank", of(" 7"), " 7", false, 0, 0, 0 },
        { "string 7.5", of("7.5"), "7.5", false, 0, 7.5, 7.5f },
        { "string 1e3", of("1e3"), "1e3", false, 0, 1000, 1000 },
        { "string out of the float range", of("1e39"), "1e39", false, 0, 1e39, 0 },
        { "string out of the double range", of("1e400"), "1e400", false, 0, 0, 0 },
        { "string inf", of("inf"), "inf", false, 0, HUGE_VAL, HUGE_VALF },
        { "empty string", of(""), "", false, 0, 0, 0 },
        { "colour", of(Platform::Color { 1, 0, 0, 1 }), "#ff0000ff", false, 0, 0, 0 },
        { "date", of(Platform::Date { 10 }), "", false, 0, 0, 0 },
        { "array", of(AnyValue::Array { AnyValue(1) }), "", false, 0, 0, 0 },
        { "generic integer", of(AnyValue::Number::integer(4)), "4", true, 4, 4, 4 },
        { "generic fraction", of(AnyValue::Number::floating(0.5)), "0.5", false, 0, 0.5, 0.5f },
        { "generic boolean", of(AnyValue::Number::boolean(true)), "true", true, 0, 1, 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(row.value.stringValue(), row.text);
        EXPECT_EQ(row.value.boolValue(), row.truth);
        EXPECT_EQ(row.value.intValue(), row.integer);
        // NaN is unequal to itself, so EXPECT_EQ would fail even on the right result.
        if (std::isnan(row.doubleNumber)) {
            EXPECT_TRUE(std::isnan(row.value.doubleValue()));
            EXPECT_TRUE(std::isnan(row.value.floatValue()));
        } else {
            // Exact equality is intended: the expected 0.1f is the very float that narrowing the
            // double 0.1 yields, so no tolerance is needed.
            EXPECT_EQ(row.value.doubleValue(), row.doubleNumber);
            EXPECT_EQ(row.value.floatValue(), row.floatNumber);
        }
    }
}

// Covers the kind tests, then the item count, the array, colour and date views and the template
// segment, including what each of these views gives for a value that does not fit it.
TEST(TNElementValue, KindTestsAndStructure)
{
    EXPECT_TRUE(of("a").isString());
    EXPECT_TRUE(of(AnyValue::Array { AnyValue("a"), AnyValue("b") }).isStringArray());
    // With no item to contradict it, an empty array counts as a string array; in the next case a
    // single integer among the items is enough to refuse it.
    EXPECT_TRUE(of(AnyValue::Array {}).isStringArray());
    EXPECT_FALSE(of(AnyValue::Array { AnyValue("a"), AnyValue(1) }).isStringArray());
    EXPECT_TRUE(of(AnyValue::Number::boolean(false)).isBool());
    EXPECT_TRUE(of(3).isInt());
    EXPECT_TRUE(of(3.0).isDouble());
    EXPECT_TRUE(of(3.0f).isFloat());
    EXPECT_TRUE(of(Platform::Date {}).isDate());
    for (bool test : { nothing.isString(), nothing.isBool(), nothing.isInt(), nothing.isDouble(), nothing.isFloat(), nothing.isDate(), nothing.isStringArray() })
        EXPECT_FALSE(test);

    // Nothing counts as 0, a scalar as 1 and an array as its number of items.
    EXPECT_EQ(nothing.count(), 0u);
    EXPECT_EQ(of("a").count(), 1u);
    EXPECT_EQ(of(AnyValue::Array { AnyValue(1), AnyValue(2) }).count(), 2u);
    EXPECT_EQ(of(AnyValue::Array { AnyValue(1), AnyValue("x") }).arrayValue().at(1).stringValue(), "x");
    // A scalar has a count of 1 yet an empty array view, so count() must not be used as the bound
    // for indexing arrayValue().
    EXPECT_TRUE(of(5).arrayValue().empty());

    // The fallback colour is opaque black: the last component is alpha and is 1, not 0.
    EXPECT_EQ(nothing.colorValue(), (Platform::Color { 0, 0, 0, 1 }));
    EXPECT_EQ(of(Platform::Date { 7 }).dateValue(), Platform::Date { 7 });
    // Date text is not parsed by this type. Even a complete date and time gives the current
    // moment, unlike TNSegmentValue, which reads the same text.
    EXPECT_TRUE(isNow([] { return of("2024-03-05 14:07:09").dateValue(); }));

    // A string becomes an Arg, whereas an integer and an empty value become a Text that carries
    // their string view.
    EXPECT_EQ(of("title").templateSegment(), Segment(Segment::Arg { "title" }));
    EXPECT_EQ(of(4).templateSegment(), Segment(Segment::Text { "4" }));
    EXPECT_EQ(nothing.templateSegment(), Segment(Segment::Text { "" }));
}

TEST(TNElementValue, FirstIntValue)
{
    using Case = TNElementValue::TNElementValueError::Case;
    // An empty expected means that the call must throw, and error then names the case. Rows with
    // an expected number leave error at its default, which is not looked at.
    struct Row {
        const char* description;
        TNElementValue value;
        std::optional<std::int64_t> expected;
        Case error = Case::notAnArray;
    };
    // Only the first item decides: [-4, "x"] gives -4 although "x" is no integer. A string item is
    // parsed as a whole, so "+9" gives 9 but "1.5" fails, and the float 1.0f is refused even
    // though it is whole.
    const Row rows[] {
        { "string then integer", of(AnyValue::Array { AnyValue("12"), AnyValue(3) }), 12 },
        { "integer first", of(AnyValue::Array { AnyValue(-4), AnyValue("x") }), -4 },
        { "signed string", of(AnyValue::Array { AnyValue("+9") }), 9 },
        { "generic integer", of(AnyValue::Array { AnyValue(AnyValue::Number::integer(8)) }), 8 },
        { "string that is no integer", of(AnyValue::Array { AnyValue("x") }), std::nullopt, Case::notAnInt },
        { "string with a fraction", of(AnyValue::Array { AnyValue("1.5") }), std::nullopt, Case::notAnInt },
        { "float first", of(AnyValue::Array { AnyValue(1.0f) }), std::nullopt, Case::notAnInt },
        { "empty array", of(AnyValue::Array {}), std::nullopt, Case::notEnoughItems },
        { "string, not an array", of("12"), std::nullopt, Case::notAnArray },
        { "nothing", nothing, std::nullopt, Case::notAnArray },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // Tests whether the optional is filled, not its number, so a row that expects 0 would also
        // be checked as a success.
        if (row.expected) {
            EXPECT_EQ(row.value.firstIntValue(), *row.expected);
            continue;
        }
        try {
            row.value.firstIntValue();
            // Reached only when the call returned normally; without it a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << "no error thrown";
        } catch (const TNElementValue::TNElementValueError& error) {
            EXPECT_EQ(error.errorCase(), row.error);
        }
    }
}

// An array is indexed and gives the default past its end, a scalar ignores the index and gives
// itself, and an empty value gives the default.
TEST(TNElementValue, ValueContainer)
{
    auto three = of(AnyValue::Array { AnyValue(1), AnyValue(2), AnyValue(3) });
    EXPECT_EQ(three.valueContainer(1, AnyValue(0)).intValue(), 2);
    // The kind is checked as well because a value holding nothing also has the integer view 0, so
    // the next check alone could not prove that the default was returned.
    EXPECT_TRUE(three.valueContainer(5, AnyValue(0)).isInt());
    EXPECT_EQ(three.valueContainer(5, AnyValue(0)).intValue(), 0);
    EXPECT_EQ(of("a").valueContainer(5, AnyValue(0)).stringValue(), "a");
    EXPECT_EQ(nothing.valueContainer(0, AnyValue("d")).stringValue(), "d");
}

// The left operand's kind picks the view in which both sides are compared, so swapping the
// operands can change the answer. For example, "10" < 9 compares the texts "10" and "9" and is
// true, while 10 < "9" compares the integers 10 and 9 and is false.
TEST(TNElementValue, ComparisonsAreDecidedByTheLeftKind)
{
    enum Op { eq, ne, lt, le, gt, ge };
    struct Row {
        const char* description;
        TNElementValue left;
        Op op;
        TNElementValue right;
        bool expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Nothing, a date, a colour or an array on the left equals no operand here, not even an
    // identical one, and != is then true. NaN makes both <= and >= false, so neither operator can
    // be written as the negation of its opposite. The two accented strings are the same letter,
    // once as e plus a combining accent and once as a single code point.
    const Row rows[] {
        { "string 1 equals integer 1", of("1"), eq, of(1), true },
        { "true equals 5 (5 is true)", of(true), eq, of(5), true },
        { "5 does not equal true (true's integer view is 0)", of(5), eq, of(true), false },
        { "two nothings are not equal", nothing, eq, nothing, false },
        { "two nothings are unequal", nothing, ne, nothing, true },
        { "nothing against a string", nothing, eq, of(""), false },
        { "a truth value is never less", of(false), lt, of(true), false },
        { "a truth value is never greater", of(true), gt, of(false), false },
        { "b > a", of("b"), gt, of("a"), true },
        { "a <= a", of("a"), le, of("a"), true },
        { "a >= a", of("a"), ge, of("a"), true },
        { "a < b", of("a"), lt, of("b"), true },
        { "strings under canonical equivalence", of("e\xCC\x81"), eq, of("\xC3\xA9"), true },
        { "canonically equal strings are not ordered", of("e\xCC\x81"), lt, of("\xC3\xA9"), false },
        { "string against integer compares texts", of("10"), lt, of(9), true },
        { "integer against string compares integers", of(10), lt, of("9"), false },
        { "integer against float: the float is cut", of(2), eq, of(2.9f), true },
        { "float against integer", of(2.5f), gt, of(2), true },
        { "double against string", of(1.5), le, of("1.5"), true },
        { "double NaN", of(nan), eq, of(nan), false },
        { "double NaN <=", of(nan), le, of(1.0), false },
        { "double NaN >=", of(nan), ge, of(1.0), false },
        { "NaN on the right", of(1.0), ge, of(nan), false },
        { "a date on the left", of(Platform::Date { 1 }), eq, of(Platform::Date { 1 }), false },
        { "a colour on the left", of(Platform::Color {}), eq, of(Platform::Color {}), false },
        { "an array on the left", of(AnyValue::Array {}), ne, of(AnyValue::Array {}), true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        bool result = false;
        // Applies the real operator for each row, since all six are under test; the switch covers
        // every Op, so the initial false is overwritten.
        switch (row.op) {
        case eq: result = row.left == row.right; break;
        case ne: result = row.left != row.right; break;
        case lt: result = row.left < row.right; break;
        case le: result = row.left <= row.right; break;
        case gt: result = row.left > row.right; break;
        case ge: result = row.left >= row.right; break;
        }
        EXPECT_EQ(result, row.expected);
    }
}

// Values that compare equal within a kind must hash alike, or a hashed container would miss them.
// This matters for 0.0 and -0.0, whose bits differ, and for canonically equal strings, whose bytes
// differ.
TEST(TNElementValue, HashingFollowsTheValue)
{
    std::hash<TNElementValue> hash;
    EXPECT_EQ(hash(of(0.0)), hash(of(-0.0)));
    EXPECT_EQ(hash(of(0.0f)), hash(of(-0.0f)));
    EXPECT_EQ(hash(of("e\xCC\x81")), hash(of("\xC3\xA9")));
    EXPECT_EQ(hash(of(7)), hash(of(AnyValue::Number::integer(7))));
    EXPECT_EQ(hash(nothing), hash(of(AnyValue::Array { AnyValue(1) }))); // neither feeds anything
    // A hash may collide in general, so these two checks concern just the given pairs and show
    // that the content does reach the hash.
    EXPECT_NE(hash(of("a")), hash(of("b")));
    EXPECT_NE(hash(of(Platform::Date { 1 })), hash(of(Platform::Date { 2 })));
}

// The order of the attempts decides the kind. For {"a": 1, "b": 2.5} the integer attempt fails on
// 2.5, so the double attempt takes the whole dictionary and 1 becomes 1.0.
TEST(TNElementValue, DecodingTakesTheFirstAttemptThatFits)
{
    using Array = AnyValue::Array;
    using Dictionary = AnyValue::Dictionary;
    // Expected numbers are written in the exact type that decoding should produce, because the
    // kind is compared as well as the content.
    struct Row {
        const char* json;
        AnyValue held;
    };
    const Row rows[] = {
        { R"({"I": 5})", AnyValue(std::int64_t(5)) }, // a persisted context value gives its payload
        { R"({"S": "x"})", AnyValue("x") },
        { R"({"a": true})", Dictionary { { "a", true } } },
        { R"({"a": 1, "b": 2})", Dictionary { { "a", std::int64_t(1) }, { "b", std::int64_t(2) } } },
        { R"({"a": 1, "b": 2.5})", Dictionary { { "a", 1.0 }, { "b", 2.5 } } }, // doubles come before floats
        { R"({"a": "x"})", Dictionary { { "a", "x" } } },
        { "true", AnyValue(true) },
        { "5", AnyValue(std::int64_t(5)) },
        { "2.5", AnyValue(2.5) },
        { R"("s")", AnyValue("s") },
        { "[true, false]", Array { true, false } },
        { "[1, 2]", Array { std::int64_t(1), std::int64_t(2) } },
        { "[1, 2.5]", Array { 1.0, 2.5 } },
        { R"(["a"])", Array { "a" } },
        { R"([1, "a", true])", Array { "1", "a", "true" } }, // a mixed list keeps its items' strings
        { "[]", Array {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        TNElementValue value = Platform::JSONDecoder().decode<TNElementValue>(std::string_view(row.json));
        // Must be an ASSERT: the lines below dereference the optional. A failure here leaves the
        // test, so later rows are not run.
        ASSERT_TRUE(value.value);
        EXPECT_EQ(value.value->kind(), row.held.kind());
        EXPECT_TRUE(*value.value == row.held) << value.value->description();
    }
}

TEST(TNElementValue, DecodingFailures)
{
    using Kind = Platform::DecodingError::Kind;
    struct Row {
        const char* json;
        Kind kind;
    };
    // A mixed dictionary has no fallback to strings, unlike the mixed list [1, "a", true] above.
    // Null is no mismatch that moves on to the next attempt; it ends decoding with its own error
    // kind.
    const Row rows[] = {
        { R"({"a": 1, "b": "x"})", Kind::typeMismatch }, // no attempt fits
        { "null", Kind::valueNotFound }, // ends decoding at the first attempt
        { "[1, null]", Kind::valueNotFound }, // ends decoding at the first list attempt
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        try {
            Platform::JSONDecoder().decode<TNElementValue>(std::string_view(row.json));
            ADD_FAILURE() << "decoded";
        } catch (const Platform::DecodingError& error) {
            EXPECT_EQ(error.kind(), row.kind);
            // The message is pinned only for the mismatch, and only its beginning, so the rest of
            // the description may vary.
            if (row.kind == Kind::typeMismatch) {
                EXPECT_TRUE(error.debugDescription().starts_with("Value type not recognised ")) << error.debugDescription();
            }
        }
    }
}
