/*
 * Checks how templates are read from IL JSON and written back. Text is decoded into a Segment or a
 * whole TNTemplate, encoded again and compared without regard to key order, and the written form
 * must decode to an equal value, so reader and writer have to agree. Malformed input must raise a
 * DecodingError of a given kind, in some cases with a given description or a path into the
 * document. Table rows run under SCOPED_TRACE, so a failure names the row it came from.
 */
#include "TNZelvoIL/TNTemplate.h"
#include "TNZelvoIL/TNTemplateError.h"

#include <Platform/JSONCoding.h>
#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

using namespace TNZelvoIL;
using Platform::DecodingError;
using Platform::JSON;

using TestSupport::readFile;

namespace {

// Key order carries no meaning in IL JSON, so documents are compared as unordered JSON.
nlohmann::json unordered(const JSON& json) { return nlohmann::json(json); }

// Lets a DecodingError escape to the caller, which the test for malformed segments relies on.
Segment readSegment(std::string_view text) { return Platform::JSONDecoder().decode<Segment>(text); }

JSON written(const Segment& segment) { return Platform::JSONEncoder().encodeToJSON(segment); }

}

// Each row reads one segment object and writes it back; `expected` is what the writer produces
// (the input itself when empty).
TEST(TNTemplateJSON, ReadsEveryKindKeyAndWritesItBack)
{
    struct Row {
        const char* description;
        const char* input;
        // Position of the active alternative in the segment's value, from 0 for text to 13 for
        // portal. Reordering the alternatives changes these numbers.
        std::size_t caseIndex;
        const char* expected = "";
    };
    // When an object has more than one kind key, the one probed first decides and the others are
    // not even decoded: {"arg": 5, "text": "t"} reads as text although 5 would be no valid name.
    // The writer normalizes: a lone calc operand becomes an array of one, absent names become
    // empty strings, and a false inverse is left out.
    const Row rows[] {
        { "empty text", R"({"text": ""})", 0 },
        { "arg with its name only: no index, attributes, inverse or position written", R"({"arg": "title"})", 1 },
        { "arg with every key", R"({"arg": "t", "index": 1, "attrs": [{"name": "maxSize", "value": "9", "append": false}], "inverse": true, "s": {"o": 1, "l": 2}})", 1 },
        { "inverse false is never written", R"({"arg": "t", "inverse": false})", 1, R"({"arg": "t"})" },
        { "argRef keeps its inner segment", R"({"argRef": {"text": "name"}, "index": 3, "inverse": true})", 2 },
        { "mode", R"({"mode": "edit"})", 3 },
        { "calc with a single segment and an array as operands: both written as arrays",
            R"({"calc": [{"arg": "a"}, "+", [{"text": "1"}, {"arg": "b"}]]})", 4,
            R"({"calc": [[{"arg": "a"}], "+", [{"text": "1"}, {"arg": "b"}]]})" },
        { "each without name or in: both written as empty strings", R"({"each": {"block": []}})", 5,
            R"({"each": {"name": "", "in": "", "block": []}})" },
        { "repeats without count or arg: written with 0 and the empty string", R"({"repeats": {"block": []}})", 6,
            R"({"repeats": {"count": 0, "arg": "", "block": []}})" },
        { "format with an unknown operator name reads as fullDate", R"({"format": [{"arg": "d"}, ["date"]]})", 7,
            R"({"format": [{"arg": "d"}, ["fullDate"]]})" },
        { "format with a custom pattern; later items ignored", R"({"format": [{"arg": "d"}, ["custom", "yyyy", "x"]]})", 7,
            R"({"format": [{"arg": "d"}, ["custom", "yyyy"]]})" },
        { "conditions with else block and positions",
            R"({"conditions": [{"statement": {"arg": "a"}, "thenBlock": []}], "elseBlock": [{"text": "x"}], "s": [{"o": 0, "l": 1}]})", 8 },
        { "component", R"({"component": "richtext", "identifier": "body", "args": {}, "s": {"o": 5, "l": 6}})", 9 },
        { "resource", R"({"resource": "image", "args": {"w": 1}})", 10 },
        { "include", R"({"include": {"args": {"template": "x"}}})", 11 },
        { "template without a name", R"({"template": {"block": []}})", 12, R"({"template": {"name": "", "block": []}})" },
        { "portal", R"({"portal": {"name": "p", "args": {}, "block": [{"text": "x"}]}})", 13 },
        { "text wins over arg, whose value is not looked at", R"({"arg": 5, "text": "t"})", 0, R"({"text": "t"})" },
        { "mode is probed before calc", R"({"calc": 1, "mode": "m"})", 3, R"({"mode": "m"})" },
        { "include is probed before resource", R"({"resource": 1, "include": {"args": {}}})", 11, R"({"include": {"args": {}}})" },
        { "keys that are no segment keys are ignored", R"({"text": "t", "comment": "x"})", 0, R"({"text": "t"})" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        Segment segment = readSegment(row.input);
        EXPECT_EQ(segment.value.index(), row.caseIndex);
        // Looks at the first character only, which is the terminator for an empty string, so
        // expected must never be null.
        JSON expected = Platform::parseJSON(*row.expected ? row.expected : row.input);
        EXPECT_EQ(unordered(written(segment)), unordered(expected));
        // Reads the normalized form once more. A lone operand {"arg": "a"} and the written
        // [{"arg": "a"}] must give equal segments, otherwise saving a template would change its
        // meaning.
        EXPECT_EQ(Platform::JSONDecoder().decode<Segment>(written(segment)), segment);
    }
}

TEST(TNTemplateJSON, ArgumentValuesKeepTheirJSONType)
{
    struct Row {
        const char* description;
        const char* value;
        // nullopt means that the argument exists but carries no value; it does not mean that the
        // key is dropped.
        std::optional<Platform::AnyValue> expected;
        const char* writtenAs;
    };
    // 9223372036854775807 is the largest value of std::int64_t. One more does not fit, and the
    // argument then has no value instead of a wrapped or rounded number. Arguments without a value
    // are written as an empty object.
    const Row rows[] {
        { "integer", "3", Platform::AnyValue(3), "3" },
        { "true stays a boolean, never 1", "true", Platform::AnyValue(true), "true" },
        { "string", "\"a\"", Platform::AnyValue("a"), "\"a\"" },
        { "largest signed 64-bit integer", "9223372036854775807", Platform::AnyValue(INT64_MAX), "9223372036854775807" },
        { "beyond the signed range: no value", "9223372036854775808", std::nullopt, "{}" },
        { "fraction: no value", "1.5", std::nullopt, "{}" },
        { "array: no value", "[1]", std::nullopt, "{}" },
        { "object: no value", "{}", std::nullopt, "{}" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // The value is pasted in as raw JSON, so a string row has to bring its own quotes.
        auto segment = readSegment(std::string(R"({"resource": "r", "args": {"k": )") + row.value + "}}");
        // at() throws for a missing key, so rows without a value also prove that the argument name
        // was kept.
        const ComponentArg& arg = segment.as<Segment::Resource>()->args.at("k");
        EXPECT_EQ(arg.value, row.expected);
        EXPECT_EQ(written(segment)["args"]["k"], Platform::parseJSON(row.writtenAs));
    }
}

TEST(TNTemplateJSON, RejectsMalformedSegments)
{
    struct Row {
        const char* description;
        const char* input;
        DecodingError::Kind kind;
        // An empty message means that the description is not compared, only the kind.
        const char* message = "";
    };
    // The kinds tell the failures apart: an array that ends too early and a null both give
    // valueNotFound, a missing object key gives keyNotFound, a value of the wrong JSON type gives
    // typeMismatch, and an unknown operator, component or segment kind gives dataCorrupted. In the
    // first row the description lists html and s but leaves out "other".
    const Row rows[] {
        { "no kind key", R"({"html": "x", "s": {"o": 0, "l": 0}, "other": 1})", DecodingError::Kind::dataCorrupted, "Unknown container: [html, s]" },
        { "empty object", "{}", DecodingError::Kind::dataCorrupted, "Unknown container: []" },
        { "unknown calculation operator", R"({"calc": [{"text": "1"}, "%", {"text": "2"}]})", DecodingError::Kind::dataCorrupted },
        { "calc with two items", R"({"calc": [{"text": "1"}, "+"]})", DecodingError::Kind::valueNotFound },
        { "calc operand without a kind key is reported at once", R"({"calc": [{}, "+", []]})", DecodingError::Kind::dataCorrupted, "Unknown container: []" },
        { "calc operand of the wrong type", R"({"calc": ["x", "+", []]})", DecodingError::Kind::typeMismatch },
        { "unknown component kind", R"({"component": "video", "identifier": "v", "args": {}})", DecodingError::Kind::dataCorrupted },
        { "component without identifier", R"({"component": "text", "args": {}})", DecodingError::Kind::keyNotFound },
        { "null argument value", R"({"include": {"args": {"template": null}}})", DecodingError::Kind::valueNotFound },
        { "format with one item", R"({"format": [{"text": "x"}]})", DecodingError::Kind::valueNotFound },
        { "empty format operator", R"({"format": [{"text": "x"}, []]})", DecodingError::Kind::valueNotFound },
        { "custom format without pattern", R"({"format": [{"text": "x"}, ["custom"]]})", DecodingError::Kind::valueNotFound },
        { "each without block", R"({"each": {"name": "x"}})", DecodingError::Kind::keyNotFound },
        { "inverse of the wrong type", R"({"mode": "m", "inverse": "yes"})", DecodingError::Kind::typeMismatch },
        { "position without length", R"({"arg": "a", "s": {"o": 1}})", DecodingError::Kind::keyNotFound },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        try {
            readSegment(row.input);
            // Reached only if reading succeeded. ADD_FAILURE records the failure without leaving
            // the test, so the remaining rows still run, where FAIL would return.
            ADD_FAILURE() << "read without error";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), row.kind) << error.what();
            if (*row.message) {
                EXPECT_EQ(error.debugDescription(), row.message);
            }
        }
    }
}

TEST(TNTemplateJSON, ErrorsNameThePathInsideTheTemplate)
{
    // The unknown component "video" sits in the second segment, inside the first entry of its each
    // block. Positions count from 0, which gives segments[1], then each.block[0], then the key
    // holding the bad value.
    const char* text = R"({"converter": {"version": "1"}, "segments": [{"text": "a"}, {"each": {"block": [{"component": "video", "identifier": "x", "args": {}}]}}]})";
    try {
        Platform::JSONDecoder().decode<TNTemplate>(text);
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_EQ(Platform::describe(error.codingPath()), "segments[1].each.block[0].component");
    }
}

TEST(TNTemplateJSON, RootNeedsConverterVersionAndSegments)
{
    // Each text lacks exactly one required part: the converter, its version, or the segments.
    for (const char* text : { R"({"segments": []})", R"({"converter": {}, "segments": []})", R"({"converter": {"version": "1"}})" }) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Platform::JSONDecoder().decode<TNTemplate>(text), DecodingError);
    }
}

TEST(TNTemplateJSON, TemplateWithEverySegmentKindRoundTrips)
{
    // The macro has to expand to a string literal, because it is joined to the path by literal
    // concatenation.
    std::string text = readFile(ZELVO_SOURCE_DIR "/TNZelvoIL/tests/fixtures/every-segment.tnil");
    auto parsed = Platform::parseJSON(text);
    auto tnTemplate = Platform::JSONDecoder().decode<TNTemplate>(parsed);
    EXPECT_EQ(tnTemplate.converter().version, "3.2");
    // ASSERT stops here on a wrong count, since the comparisons after it would only repeat the
    // same problem at length.
    ASSERT_EQ(tnTemplate.segments().size(), 16u);

    JSON out = Platform::JSONEncoder().encodeToJSON(tnTemplate);
    EXPECT_EQ(unordered(out), unordered(parsed));
    // The unordered comparison above cannot see key order, so the place of "converter" at the
    // front is checked on its own.
    EXPECT_EQ(out.begin().key(), "converter");
    EXPECT_EQ(Platform::JSONDecoder().decode<TNTemplate>(out), tnTemplate);
}

TEST(TNTemplateJSON, DecodeErrorCarriesTheReadersFailureAndTheText)
{
    std::string text = R"({"converter": {"version": "1"}, "segments": [{}]})";
    try {
        try {
            Platform::JSONDecoder().decode<TNTemplate>(text);
        } catch (DecodingError& error) {
            // Thrown from inside a handler, the new exception leaves the inner try block and is
            // caught by the outer one. The decoding error is moved into it, so from here on it is
            // read through error() of the new exception.
            throw TNTemplateError::decodeError(std::move(error), text);
        }
        FAIL();
    } catch (const TNTemplateError& error) {
        // The full input text travels with the error, so whoever catches it can show the template
        // that failed.
        EXPECT_EQ(error.zelvoIL(), text);
        EXPECT_EQ(error.error().debugDescription(), "Unknown container: []");
        // Both exceptions must give the same message; EXPECT_STREQ compares the characters, not
        // the pointers.
        EXPECT_STREQ(error.what(), error.error().what());
    }
}
