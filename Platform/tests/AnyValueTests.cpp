/*
 * Pins down how AnyValue tells its kinds apart, compares, prints and converts to and from JSON.
 * Numbers read from JSON become the generic Number, whereas C++ values keep the kind of their
 * static type, and the two do not compare equal. Tables of rows drive the number and description
 * tests, with SCOPED_TRACE naming the failing row. Swatch and Opaque stand for wrapped objects
 * with and without an equality operator.
 */
#include "Platform/AnyValue.h"
#include "Platform/CodingError.h"
#include "Platform/JSONCoding.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Platform;
using Number = AnyValue::Number;

namespace {

struct Swatch {
    std::string name;
    bool operator==(const Swatch&) const = default;
};

struct Opaque {
    int id;
};

}

TEST(AnyValue, JSONNumbersAndBooleansAreGenericNumbers)
{
    struct Row {
        const char* json;
        Number::Kind kind;
        std::optional<std::int64_t> exact;
    };
    // The spelling decides the kind: 2.0 is floating although it has the exact integer 2.
    // 18446744073709551615 exceeds int64, so it becomes floating and has no exact integer.
    const Row rows[] {
        { "true", Number::Kind::boolean, 1 },
        { "false", Number::Kind::boolean, 0 },
        { "-3", Number::Kind::integer, -3 },
        { "2.0", Number::Kind::floating, 2 },
        { "2.5", Number::Kind::floating, std::nullopt },
        { "18446744073709551615", Number::Kind::floating, std::nullopt },
        { "1e300", Number::Kind::floating, std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        AnyValue value = AnyValue::fromJSON(parseJSON(row.json));
        // Must be an ASSERT: as gives null for another type, and the next lines dereference it.
        ASSERT_EQ(value.kind(), AnyValue::Kind::number);
        EXPECT_EQ(value.as<Number>()->kind(), row.kind);
        EXPECT_EQ(value.as<Number>()->exactInt64(), row.exact);
    }
    EXPECT_EQ(Number::floating(NAN).exactInt64(), std::nullopt);
    EXPECT_EQ(Number::floating(INFINITY).exactInt64(), std::nullopt);
    // -2^63 is exactly representable as a double and is the lowest int64, so this bound is still
    // inside the range.
    EXPECT_EQ(Number::floating(-9223372036854775808.0).exactInt64(), INT64_MIN);
}

TEST(AnyValue, JSONStructuresMapOneToOne)
{
    AnyValue value = AnyValue::fromJSON(parseJSON(R"({"a": [1, "x", null], "b": {}})"));
    // The 1 has to be a Number, since a plain integer 1 would not equal what JSON gives.
    AnyValue expected = AnyValue::Dictionary {
        { "a", AnyValue::Array { Number::integer(1), "x", nullptr } },
        { "b", AnyValue::Dictionary {} },
    };
    EXPECT_EQ(value, expected);
    EXPECT_EQ(value.toJSON(), parseJSON(R"({"a": [1, "x", null], "b": {}})"));
}

TEST(AnyValue, ValuesWithoutJSONFormFailToEncode)
{
    // The last value hides the infinity in an array, so the failure must also come out of nested
    // values.
    for (const AnyValue& value : { AnyValue(Date {}), AnyValue(Color {}), AnyValue::object(Swatch { "x" }), AnyValue(NAN),
             AnyValue(AnyValue::Array { AnyValue(INFINITY) }) }) {
        SCOPED_TRACE(value.description());
        EXPECT_THROW(value.toJSON(), EncodingError);
    }
    // Widened to double, 0.1f would print as 0.10000000149011612; the encoding has to keep the
    // short float form.
    EXPECT_EQ(AnyValue(0.1f).toJSON().dump(), "0.1");
}

TEST(AnyValue, TypedValuesKeepTheirKind)
{
    EXPECT_EQ(AnyValue(true).kind(), AnyValue::Kind::boolean);
    EXPECT_EQ(AnyValue(5).kind(), AnyValue::Kind::integer);
    EXPECT_EQ(AnyValue(5.0f).kind(), AnyValue::Kind::float32);
    EXPECT_EQ(AnyValue(5.0).kind(), AnyValue::Kind::float64);
    // A string literal converts to bool more readily than to a string class, so this guards
    // against it being taken as a boolean.
    EXPECT_EQ(AnyValue("text").kind(), AnyValue::Kind::string);
    // UINT64_MAX does not fit int64 and falls back to a double instead of wrapping to -1.
    EXPECT_EQ(AnyValue(std::uint64_t(UINT64_MAX)).kind(), AnyValue::Kind::float64);
    EXPECT_NE(AnyValue(1), AnyValue(true));
    EXPECT_NE(AnyValue(1), AnyValue(Number::integer(1)));
}

TEST(AnyValue, ObjectsAreFoundByTypeAndCompareByValue)
{
    AnyValue swatch = AnyValue::object(Swatch { "red" });
    ASSERT_NE(swatch.as<Swatch>(), nullptr);
    EXPECT_EQ(swatch.as<Swatch>()->name, "red");
    EXPECT_EQ(swatch.as<Opaque>(), nullptr);
    EXPECT_EQ(swatch.as<std::string>(), nullptr);
    EXPECT_EQ(swatch, AnyValue::object(Swatch { "red" }));
    EXPECT_NE(swatch, AnyValue::object(Swatch { "blue" }));

    // A type without equality is equal only to copies of the same object.
    AnyValue opaque = AnyValue::object(Opaque { 1 });
    AnyValue copy = opaque;
    EXPECT_EQ(opaque, copy);
    EXPECT_NE(opaque, AnyValue::object(Opaque { 1 }));
}

TEST(AnyValue, Description)
{
    struct Row {
        AnyValue value;
        const char* expected;
    };
    // Generic and typed booleans print differently, 1 and true. Strings are bare on their own but
    // quoted inside containers. Dates count seconds from the start of 2001 in UTC, so 86400 is one
    // day later.
    const Row rows[] {
        { nullptr, "<null>" },
        { Number::boolean(true), "1" },
        { Number::floating(2.5), "2.5" },
        { true, "true" },
        { -4, "-4" },
        { 0.5f, "0.5" },
        { "plain", "plain" },
        { Date { 86400 }, "2001-01-02 00:00:00 +0000" },
        { AnyValue::Array { "a", 1 }, "[\"a\", 1]" },
        { AnyValue::Dictionary {}, "[:]" },
        { AnyValue::Dictionary { { "k", "v" } }, "[\"k\": \"v\"]" },
        { AnyValue::object(Swatch {}), "(anonymous namespace)::Swatch" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(row.value.description(), row.expected);
    }
}
