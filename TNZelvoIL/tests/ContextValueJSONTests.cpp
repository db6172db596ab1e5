/*
 * Checks the JSON form of context values, in which an object with a type tag as its key wraps the
 * payload. Tables of JSON texts are decoded, compared by kind or value, and encoded again, and
 * further tables list the inputs and values that must fail. Two small helpers do the reading and
 * writing, so a case is mostly one line of JSON. Reading is strict: a fault in a nested value
 * fails the whole read, and the error carries the path to it.
 */
#include "TNZelvoIL/ContextValue.h"

#include <Platform/JSONCoding.h>
#include <TNZelvoExtensions/TNLinkInfo.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace TNZelvoIL;
using Kind = ContextValue::Kind;
using Platform::DecodingError;

namespace {

ContextValue read(std::string_view text) { return Platform::JSONDecoder().decode<ContextValue>(text); }
// Converting to plain nlohmann::json makes the comparison ignore the order of keys, since its
// objects are sorted. The test for rich text looks at the encoder's own result instead, because
// there the order matters.
nlohmann::json written(const ContextValue& value) { return nlohmann::json(Platform::JSONEncoder().encodeToJSON(value)); }

}

// Every type tag read and written back; `expected` is the written form when it differs from the input.
TEST(ContextValueJSON, TypeTags)
{
    struct Row {
        const char* input;
        Kind kind;
        const char* expected = "";
    };
    // Some inputs are brought into a standard form. A colour with three components gains an alpha
    // of 1, an unreadable colour becomes opaque black, and rich text is written again from its
    // parsed nodes, which puts "children" before "type". The float 0.1 must come back as 0.1 and
    // not as the longer digits it has when widened to a double.
    const Row rows[] {
        { R"({"B": false})", Kind::bool_ },
        { R"({"I": 5})", Kind::integer },
        { R"({"I": -9223372036854775808})", Kind::integer },
        { R"({"F": 0.5})", Kind::float_ },
        { R"({"F": 0.1})", Kind::float_ },
        { R"({"D": 5})", Kind::double_, R"({"D": 5.0})" },
        { R"({"D": 0.1})", Kind::double_ },
        { R"({"S": "caf\u00e9"})", Kind::string },
        { R"({"DT": 0})", Kind::date },
        { R"({"DT": 86400.25})", Kind::date },
        { R"({"C": "1 0.5 0 1"})", Kind::color },
        { R"({"C": "[0.25 0.5 0.75]"})", Kind::color, R"({"C": "0.25 0.5 0.75 1"})" },
        { R"({"C": "not a colour"})", Kind::color, R"({"C": "0 0 0 1"})" },
        { R"({"L": {"linkType": {"page": {"pageId": "p1", "anchor": "top"}}, "opensNewWindow": false, "attributes": {"rel": "me"}}})", Kind::link },
        { R"({"TWC": {"colorStripId": "brand", "shade": 500}})", Kind::themeColor },
        { R"({"TS": {"useCustomSpacing": true, "top": 4, "linkVertical": false, "linkHorizontal": true}})", Kind::themeSpacing },
        { R"({"TSH": {"themeShadowName": "md", "shadows": [{"inner": false, "color": "0 0 0 0.5", "radius": 10, "x": 0, "y": 5}]}})", Kind::themeShadow },
        { R"({"TBW": {"useCustomBorderWidth": false, "topBorderWidthId": "2"}})", Kind::themeBorderWidth },
        { R"({"TBR": {"useCustomBorderRadius": true, "topLeft": 3}})", Kind::themeBorderRadius },
        { R"({"ARRAY": []})", Kind::array },
        { R"({"DICT": {"a": {"S": "x"}, "b": {"B": false}}})", Kind::dict },
        { R"({"ST": {"value": "[]", "hash": "h"}})", Kind::slateText },
        { R"({"ST": {"value": "[{\"type\":\"p\",\"children\":[{\"text\":\"hi\"}]}]", "hash": ""}})", Kind::slateText,
            R"({"ST": {"value": "[{\"children\":[{\"text\":\"hi\"}],\"type\":\"p\"}]", "hash": ""}})" },
        { R"({"R": {"responsiveValues": {}}})", Kind::responsive },
        { R"({"R": {"responsiveValues": {"base": {"DICT": {"list": {"ARRAY": [{"I": 1}, {"F": 2.5}]}}}}}})", Kind::responsive },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        ContextValue value = read(row.input);
        EXPECT_EQ(value.kind(), row.kind);
        // An empty expected text means that the input itself must come back, so the test looks at
        // its first character.
        EXPECT_EQ(written(value), nlohmann::json::parse(*row.expected ? row.expected : row.input));
        // Shadow layers get new identities when read, so only their JSON is compared.
        if (row.kind != Kind::themeShadow) {
            EXPECT_EQ(read(Platform::JSONEncoder().encodeToString(value)), value);
        }
    }
}

TEST(ContextValueJSON, ReadValues)
{
    EXPECT_EQ(read(R"({"I": 5})"), ContextValue::integer(5));
    EXPECT_EQ(read(R"({"D": 5})"), ContextValue::double_(5.0));
    EXPECT_EQ(read(R"({"F": 0.5})"), ContextValue::float_(0.5f));
    // Date numbers count seconds from the start of 2001 in UTC: 0 in JSON is 978307200 seconds
    // after the start of 1970. A Date built from 86400 is written as 86400, so both use the same
    // starting point.
    EXPECT_EQ(read(R"({"DT": 0})").payload<Platform::Date>()->timeIntervalSince1970(), 978307200.0);
    EXPECT_EQ(*read(R"({"C": "1 0.5 0 1"})").payload<Platform::Color>(), (Platform::Color { 1, 0.5, 0, 1 }));
    EXPECT_EQ(written(ContextValue::date(Platform::Date { 86400 })), nlohmann::json::parse(R"({"DT": 86400})"));

    auto slate = read(R"({"ST": {"value": "[{\"type\":\"p\"}]", "hash": "h"}})");
    EXPECT_EQ(*slate.payload<TNSlate::SlateDocument>(), nlohmann::json::parse(R"([{"type": "p"}])"));
    EXPECT_EQ(*slate.slateHash(), "h");
}

// The order of the tags in the code decides, not the order in the text: { "I": 1, "B": true }
// reads as a boolean although "I" comes first. Unknown keys such as "x" are passed over.
TEST(ContextValueJSON, SeveralTagsReadTheFirstInDeclarationOrder)
{
    struct Row {
        const char* input;
        ContextValue expected;
    };
    const Row rows[] {
        { R"({"x": 1, "S": "a"})", ContextValue::string("a") },
        { R"({"I": 1, "B": true})", ContextValue::bool_(true) },
        { R"({"I": 1, "F": 2})", ContextValue::float_(2) },
        { R"({"R": {"responsiveValues": {}}, "ARRAY": []})", ContextValue::array({}) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(read(row.input), row.expected);
    }
}

TEST(ContextValueJSON, ReadFailures)
{
    struct Row {
        const char* input;
        DecodingError::Kind kind;
        const char* description = "";
    };
    // Tags are case-sensitive, so "b" counts as no tag at all. There is no loose conversion
    // between kinds: 1 is no boolean, 1.5 is no integer, and 1e39 is beyond the float range. An
    // empty object inside a list fails the whole list, unlike an empty list, which is valid.
    const Row rows[] {
        { "{}", DecodingError::Kind::dataCorrupted, "Unable to decode enum." },
        { R"({"b": true})", DecodingError::Kind::dataCorrupted, "Unable to decode enum." },
        { R"({"ARRAY": [{"S": "x"}, {}]})", DecodingError::Kind::dataCorrupted, "Unable to decode enum." },
        { R"({"R": {}})", DecodingError::Kind::keyNotFound },
        { R"({"ST": {"value": "[]"}})", DecodingError::Kind::keyNotFound },
        { R"({"ST": {"value": "x", "hash": "h"}})", DecodingError::Kind::dataCorrupted },
        { R"({"ST": {"value": "[1]", "hash": "h"}})", DecodingError::Kind::dataCorrupted, "Rich text is not an array of objects" },
        { R"({"ST": {"value": "{}", "hash": "h"}})", DecodingError::Kind::dataCorrupted, "Rich text is not an array of objects" },
        { R"({"I": 1.5})", DecodingError::Kind::typeMismatch },
        { R"({"B": 1})", DecodingError::Kind::typeMismatch },
        { R"({"F": 1e39})", DecodingError::Kind::dataCorrupted },
        { R"({"S": null})", DecodingError::Kind::valueNotFound },
        { R"({"TWC": {"shade": 500}})", DecodingError::Kind::keyNotFound },
        { "[]", DecodingError::Kind::typeMismatch },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        try {
            read(row.input);
            // Reached when the read gave a value. The loop goes on to the remaining rows, and an
            // exception of another type would leave the test and be reported by the framework.
            ADD_FAILURE() << "read without error";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), row.kind) << error.what();
            // Rows without a description check only the kind of error, which leaves the wording of
            // those messages free to change.
            if (*row.description) {
                EXPECT_EQ(error.debugDescription(), row.description);
            }
        }
    }
}

TEST(ContextValueJSON, ErrorsNameTheNestedPath)
{
    try {
        read(R"({"DICT": {"a": {"ARRAY": [{"S": "x"}, {"I": "1"}]}}})");
        FAIL();
    } catch (const DecodingError& error) {
        // Object keys are joined with dots and list positions stand in brackets, counted from 0,
        // so [1] is the second element. The path ends at the tag "I", whose payload is the text
        // "1" and not a number.
        EXPECT_EQ(Platform::describe(error.codingPath()), "DICT.a.ARRAY[1].I");
    }
}

// The nodes are stored as a string of JSON inside the JSON, so the sample contains quotes that
// must survive being escaped twice.
TEST(ContextValueJSON, SlateTextIsWrittenAsCompactText)
{
    auto nodes = nlohmann::json::parse(R"([{"type": "p", "children": [{"text": "a \"b\"", "bold": true}]}])");
    auto json = Platform::JSONEncoder().encodeToJSON(ContextValue::slateText(nodes, "h1"));
    // This is a reference into the encoded result and not a copy, so json has to stay alive and
    // unchanged while text is used.
    const std::string& text = json["ST"]["value"].get_ref<const std::string&>();
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Looking for a colon and a blank detects indented or spaced output. It works because no text
    // in the sample nodes contains that pair.
    EXPECT_EQ(text.find(": "), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(text), nodes);
    EXPECT_EQ(json["ST"]["hash"], "h1");
    // "value" comes before "hash" although sorting would reverse them, so the encoder's result
    // must keep the order of writing.
    EXPECT_EQ(json["ST"].begin().key(), "value");
}

TEST(ContextValueJSON, ValuesWithoutJSONFormFailToWrite)
{
    // One bad entry makes the whole dictionary fail to write, which is why the conversion has to
    // refuse such numbers beforehand. The rich text row holds the byte 0xFF, which never occurs in
    // valid UTF-8, and its failure must surface as an EncodingError too.
    const ContextValue rows[] {
        ContextValue::float_(NAN),
        ContextValue::double_(INFINITY),
        ContextValue::date(Platform::Date { NAN }),
        ContextValue::dict({ { "ok", ContextValue::integer(1) }, { "bad", ContextValue::double_(-INFINITY) } }),
        ContextValue::slateText(nlohmann::json::array({ { { "text", "\xff" } } }), "h"),
    };
    for (const auto& value : rows) {
        EXPECT_THROW(Platform::JSONEncoder().encodeToString(value), Platform::EncodingError);
    }
}
