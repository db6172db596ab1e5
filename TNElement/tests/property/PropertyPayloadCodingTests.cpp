/*
 * Tests the JSON form of the payloads a property can carry, both the accepted shapes and the
 * rejected ones. Two tables of rows drive the main tests: each row picks a payload type through
 * its codingOutcome instantiation, passes in JSON and compares the returned string, which is
 * re-encoded JSON on success and an error kind with its path on failure. The last two tests decode
 * objects directly to examine what the text cannot show, namely generated ids and equality field
 * by field. The sample button at the top is used by both tables and by the equality test.
 */
#include "TNElement/PropertyPayloadProxies.h"
#include "TNElement/PropertyPayloads.h"

#include "CodingOutcome.h"

#include <gtest/gtest.h>

using namespace TNElement;
using namespace TNElement::Payload;
using TNElementTests::codingOutcome;
using TNElementTests::CodingOutcome;

namespace {

// Shared by the accepting and the rejecting table, so the expected field holds either written JSON
// or an error text such as "keyNotFound at buttons[1].id". Both input and expected are std::string
// and own their text, which lets a row be built from a temporary string.
struct Row {
    const char* description;
    CodingOutcome outcome;
    std::string input;
    std::string expected;
};

// Contains just the keys a button requires, with its two values as bare scalars. The equality test
// relies on the optional keys being missing here, because it sets two of them to create a
// difference.
const char* const button = R"({"id":"B1","propertyName":"bold","falseValue":false,"trueValue":"yes","fontAwesomeIcon":61442})";
// The same button as the encoder writes it: false turns into {"B":false} and "yes" into
// {"S":"yes"}, while the icon number stays plain. It has to be kept in step with the input above.
const char* const buttonWritten = R"({"id":"B1","propertyName":"bold","falseValue":{"B":false},"trueValue":{"S":"yes"},"fontAwesomeIcon":61442})";

}

// Many inputs list their keys in a different order from the expected text, so these rows fail if
// the encoder merely echoes the input order. The order is part of the format being checked, since
// the comparison is on exact text.
TEST(PropertyPayloadCoding, DecodesRequiredAndOptionalKeysAndWritesThemBackInTableOrder)
{
    // Optional keys that are absent stay absent, and unknown keys are dropped, so a divider with
    // stray keys is written as {}. Similar types differ in ways that are easy to mix up: a number
    // keeps its custom property under "customProperty", but an input uses "property" and ignores
    // the other name. A slider's round is a tagged value, so 1 becomes {"I":1}, while a number's
    // round is a plain flag. Spacing accepts a mode it does not know, such as "inset", and writes
    // it back unchanged. Empty lists are valid and are written as [].
    const Row rows[] {
        // Choice kinds.
        { "buttons, empty list", codingOutcome<Buttons>, R"({"style":"radio","radio":true,"buttons":[],"propertyName":"p"})",
            R"({"propertyName":"p","buttons":[],"radio":true,"style":"radio"})" },
        { "button without optionals keeps them absent", codingOutcome<Button>, button, buttonWritten },
        { "button with every key, customProperty last", codingOutcome<Button>,
            R"({"customProperty":"c","subtitle":"Bold","value":1,"id":"B1","propertyName":"bold","falseValue":false,"trueValue":"yes","fontAwesomeIcon":0})",
            R"({"id":"B1","propertyName":"bold","falseValue":{"B":false},"trueValue":{"S":"yes"},"value":{"I":1},"fontAwesomeIcon":0,"subtitle":"Bold","customProperty":"c"})" },
        { "buttons style switch", codingOutcome<Buttons>, R"({"propertyName":"p","buttons":[],"radio":false,"style":"switch"})",
            R"({"propertyName":"p","buttons":[],"radio":false,"style":"switch"})" },
        { "segment writes icon before title and no id", codingOutcome<SegmentedItem>, R"({"id":"X","title":"Left","value":"l","icon":"align-left"})",
            R"({"icon":"align-left","title":"Left","value":{"S":"l"}})" },
        { "segmented, empty items", codingOutcome<Segmented>, R"({"propertyName":"align","items":[]})", R"({"propertyName":"align","items":[]})" },
        { "select entry ignores id", codingOutcome<SelectItem>, R"({"id":"X","title":"Two","value":2})", R"({"title":"Two","value":{"I":2}})" },
        // Colour, link, slider.
        { "colours, empty list", codingOutcome<Colors>, R"({"propertyName":"c","allowsOpacity":false,"prefix":"bg","colors":[]})",
            R"({"propertyName":"c","allowsOpacity":false,"prefix":{"S":"bg"},"colors":[]})" },
        { "colour with subtitle", codingOutcome<Color>, R"({"id":"C","propertyName":"fill","subtitle":"Fill"})",
            R"({"id":"C","propertyName":"fill","subtitle":"Fill"})" },
        { "link with only its name", codingOutcome<Link>, R"({"propertyName":"href"})", R"({"propertyName":"href"})" },
        { "link with every key", codingOutcome<Link>, R"({"absoluteURL":false,"subtitle":"To","propertyName":"href"})",
            R"({"propertyName":"href","subtitle":"To","absoluteURL":false})" },
        { "slider settings of mixed types, no stops", codingOutcome<Slider>,
            R"({"propertyName":"w","min":"5","max":1.5,"round":1,"ticks":false,"units":12,"snap":true})",
            R"({"propertyName":"w","min":{"S":"5"},"max":{"F":1.5},"round":{"I":1},"ticks":{"B":false},"units":{"I":12},"snap":{"B":true}})" },
        { "slider stops write value before title", codingOutcome<Slider>,
            R"({"propertyName":"w","min":0,"max":1,"round":true,"ticks":0,"units":"","snap":false,"content":[{"title":"One","value":"1"}]})",
            R"({"propertyName":"w","min":{"I":0},"max":{"I":1},"round":{"B":true},"ticks":{"I":0},"units":{"S":""},"snap":{"B":false},"content":[{"value":"1","title":"One"}]})" },
        // Number, text and layout kinds.
        { "numbers, empty", codingOutcome<Numbers>, R"({"propertyName":"n","numbers":[],"units":""})", R"({"propertyName":"n","numbers":[],"units":""})" },
        { "number with custom property under customProperty", codingOutcome<Number>,
            R"({"id":"N","propertyName":"gap","min":10,"max":"20","round":false,"customProperty":"--gap","format":"gap-{{value}}"})",
            R"({"id":"N","propertyName":"gap","min":{"I":10},"max":{"S":"20"},"round":false,"customProperty":"--gap","format":"gap-{{value}}"})" },
        { "input with custom property under property", codingOutcome<Input>, R"({"id":"I","propertyName":"t","property":"--t"})",
            R"({"id":"I","propertyName":"t","property":"--t"})" },
        { "input ignores customProperty", codingOutcome<Input>, R"({"id":"I","propertyName":"t","customProperty":"--t"})",
            R"({"id":"I","propertyName":"t"})" },
        { "inputs, empty", codingOutcome<Inputs>, R"({"propertyName":"i","inputs":[]})", R"({"propertyName":"i","inputs":[]})" },
        { "multi", codingOutcome<Multi>, R"({"propertyName":"m","size":-3})", R"({"propertyName":"m","size":-3})" },
        { "resource without accepts", codingOutcome<Resource>, R"({"propertyName":"r","types":[]})", R"({"propertyName":"r","types":[]})" },
        { "resource with every key", codingOutcome<Resource>, R"({"excludes":"svg","accepts":"image/*","types":["image"],"propertyName":"r"})",
            R"({"propertyName":"r","types":["image"],"accepts":"image/*","excludes":"svg"})" },
        { "date", codingOutcome<Payload::Date>, R"({"propertyName":"d","x":1})", R"({"propertyName":"d"})" },
        { "detail", codingOutcome<Detail>, R"({"propertyName":"d"})", R"({"propertyName":"d"})" },
        { "collection naming no known collection", codingOutcome<Collection>, R"({"identifier":"nowhere"})", R"({"identifier":"nowhere"})" },
        { "divider with stray keys", codingOutcome<Divider>, R"({"title":"x","n":[1]})", "{}" },
        { "heading", codingOutcome<Heading>, "{}", "{}" },
        { "information", codingOutcome<Information>, R"({"a":null})", "{}" },
        // Theme kinds.
        { "theme colour", codingOutcome<ThemeColor>, R"({"propertyName":"tc"})", R"({"propertyName":"tc"})" },
        { "theme font", codingOutcome<ThemeFont>, R"({"propertyName":"f"})", R"({"propertyName":"f"})" },
        { "theme text style", codingOutcome<ThemeTextStyle>, R"({"propertyName":"s"})", R"({"propertyName":"s"})" },
        { "theme typography", codingOutcome<ThemeTypography>, R"({"propertyName":"t"})", R"({"propertyName":"t"})" },
        { "theme border width", codingOutcome<ThemeBorderWidth>, R"({"propertyName":"bw"})", R"({"propertyName":"bw"})" },
        { "theme border radius", codingOutcome<ThemeBorderRadius>, R"({"propertyName":"br"})", R"({"propertyName":"br"})" },
        { "spacing mode outside the table kept", codingOutcome<ThemeSpacing>, R"({"allowNegative":true,"mode":"inset","propertyName":"sp"})",
            R"({"propertyName":"sp","mode":"inset","allowNegative":true})" },
        { "shadow mode drop", codingOutcome<ThemeShadow>, R"({"propertyName":"sh","mode":"drop"})", R"({"propertyName":"sh","mode":"drop"})" },
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing row by its
    // description.
    for (const auto& row : rows)
        EXPECT_EQ(row.outcome(row.input), row.expected) << row.description;
}

// The path is compared along with the error kind, because in a nested payload the kind alone would
// not say which item was at fault.
TEST(PropertyPayloadCoding, RejectsMissingNullAndMistypedKeysNamingThePath)
{
    // Four error kinds are told apart: a missing required key is keyNotFound, null in a required
    // key is valueNotFound, a wrong JSON type is typeMismatch, and text outside a fixed set is
    // dataCorrupted. List positions count from zero, so a fault in the second button reads
    // buttons[1].id. When the top-level value itself is wrong the path is empty, which leaves
    // "typeMismatch at " with its trailing space. Numbers and text are not converted: size rejects
    // both 4.5 and "4". Fixed sets are case-sensitive, so "Radio" fails, and shadow rejects the
    // "inset" that spacing accepts.
    const Row rows[] {
        { "buttons without radio", codingOutcome<Buttons>, R"({"propertyName":"p","buttons":[],"style":"radio"})", "keyNotFound at radio" },
        { "buttons without style", codingOutcome<Buttons>, R"({"propertyName":"p","buttons":[],"radio":true})", "keyNotFound at style" },
        { "buttons style toggle", codingOutcome<Buttons>, R"({"propertyName":"p","buttons":[],"radio":true,"style":"toggle"})",
            "dataCorrupted at style" },
        { "buttons style in capitals", codingOutcome<Buttons>, R"({"propertyName":"p","buttons":[],"radio":true,"style":"Radio"})",
            "dataCorrupted at style" },
        { "buttons radio as number", codingOutcome<Buttons>, R"({"propertyName":"p","buttons":[],"radio":1,"style":"radio"})",
            "typeMismatch at radio" },
        { "buttons name null", codingOutcome<Buttons>, R"({"propertyName":null,"buttons":[],"radio":true,"style":"radio"})",
            "valueNotFound at propertyName" },
        { "second button without id", codingOutcome<Buttons>,
            (std::string(R"({"propertyName":"p","radio":true,"style":"radio","buttons":[)") + button
                + R"(,{"propertyName":"x","falseValue":0,"trueValue":1,"fontAwesomeIcon":0}]})")
                .c_str(),
            "keyNotFound at buttons[1].id" },
        { "button icon with a fraction", codingOutcome<Button>,
            R"({"id":"B","propertyName":"b","falseValue":0,"trueValue":1,"fontAwesomeIcon":1.5})", "typeMismatch at fontAwesomeIcon" },
        { "button false value null", codingOutcome<Button>,
            R"({"id":"B","propertyName":"b","falseValue":null,"trueValue":1,"fontAwesomeIcon":1})", "valueNotFound at falseValue" },
        { "button subtitle as number", codingOutcome<Button>,
            R"({"id":"B","propertyName":"b","falseValue":0,"trueValue":1,"fontAwesomeIcon":1,"subtitle":2})", "typeMismatch at subtitle" },
        { "segment without icon", codingOutcome<SegmentedItem>, R"({"title":"t","value":1})", "keyNotFound at icon" },
        { "segment items not a list", codingOutcome<Segmented>, R"({"propertyName":"p","items":{}})", "typeMismatch at items" },
        { "select entry without value", codingOutcome<Select>, R"({"propertyName":"p","items":[{"title":"t"}]})", "keyNotFound at items[0].value" },
        { "colours without prefix", codingOutcome<Colors>, R"({"propertyName":"c","allowsOpacity":true,"colors":[]})", "keyNotFound at prefix" },
        { "colour without id", codingOutcome<Colors>, R"({"propertyName":"c","allowsOpacity":true,"prefix":"","colors":[{"propertyName":"x"}]})",
            "keyNotFound at colors[0].id" },
        { "link absoluteURL as text", codingOutcome<Link>, R"({"propertyName":"l","absoluteURL":"yes"})", "typeMismatch at absoluteURL" },
        { "slider without snap", codingOutcome<Slider>, R"({"propertyName":"w","min":0,"max":1,"round":true,"ticks":0,"units":""})",
            "keyNotFound at snap" },
        { "stop without value", codingOutcome<Slider>,
            R"({"propertyName":"w","min":0,"max":1,"round":true,"ticks":0,"units":"","snap":false,"content":[{"title":"One"}]})",
            "keyNotFound at content[0].value" },
        { "numbers without units", codingOutcome<Numbers>, R"({"propertyName":"n","numbers":[]})", "keyNotFound at units" },
        { "number without round", codingOutcome<Number>, R"({"id":"N","propertyName":"g","min":0,"max":1})", "keyNotFound at round" },
        { "input without id", codingOutcome<Inputs>, R"({"propertyName":"i","inputs":[{"propertyName":"t"}]})", "keyNotFound at inputs[0].id" },
        { "multi size with a fraction", codingOutcome<Multi>, R"({"propertyName":"m","size":4.5})", "typeMismatch at size" },
        { "multi size as text", codingOutcome<Multi>, R"({"propertyName":"m","size":"4"})", "typeMismatch at size" },
        { "resource without types", codingOutcome<Resource>, R"({"propertyName":"r"})", "keyNotFound at types" },
        { "resource type not text", codingOutcome<Resource>, R"({"propertyName":"r","types":[1]})", "typeMismatch at types[0]" },
        { "collection without identifier", codingOutcome<Collection>, R"({"propertyName":"c"})", "keyNotFound at identifier" },
        { "divider that is no object", codingOutcome<Divider>, "[]", "typeMismatch at " },
        { "theme colour empty object", codingOutcome<ThemeColor>, "{}", "keyNotFound at propertyName" },
        { "theme font name null", codingOutcome<ThemeFont>, R"({"propertyName":null})", "valueNotFound at propertyName" },
        { "spacing without allowNegative", codingOutcome<ThemeSpacing>, R"({"propertyName":"s","mode":"padding"})", "keyNotFound at allowNegative" },
        { "shadow mode Box", codingOutcome<ThemeShadow>, R"({"propertyName":"s","mode":"Box"})", "dataCorrupted at mode" },
        { "shadow mode inset", codingOutcome<ThemeShadow>, R"({"propertyName":"s","mode":"inset"})", "dataCorrupted at mode" },
    };
    // An input that decodes by mistake yields its re-encoded JSON here, so the failure message
    // shows what was accepted in place of the expected error.
    for (const auto& row : rows)
        EXPECT_EQ(row.outcome(row.input), row.expected) << row.description;
}

TEST(PropertyPayloadCoding, SegmentsAndSelectEntriesGetANewIdAtEveryDecode)
{
    // Carries an explicit id to prove that it is ignored. Without it, the test could not tell
    // "always generates" from "generates only when missing".
    const char* segmentJSON = R"({"id":"FIXED","icon":"i","title":"t","value":"v"})";
    // The same text is decoded twice, so any difference between the two objects comes from
    // decoding and not from the input.
    auto first = Platform::JSONDecoder().decode<SegmentedItem>(segmentJSON);
    auto second = Platform::JSONDecoder().decode<SegmentedItem>(segmentJSON);
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first.id, "FIXED");
    // The length of a UUID in text form: 32 hexadecimal digits plus 4 hyphens.
    EXPECT_EQ(first.id.size(), 36u);
    // Restricts the id to hyphens, digits and capital letters, so a generator that switched to
    // lowercase hexadecimal would fail here. The casts keep a negative char away from the
    // character functions, where it would be undefined behaviour.
    for (char c : first.id)
        EXPECT_TRUE(c == '-' || std::isdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) << first.id;

    // Has no id at all, unlike the segment above, so for select entries this covers the plain case
    // of a missing id. That an id in the input is dropped on output is covered by the first table.
    const char* selectJSON = R"({"title":"t","value":"v"})";
    EXPECT_NE(Platform::JSONDecoder().decode<SelectItem>(selectJSON).id, Platform::JSONDecoder().decode<SelectItem>(selectJSON).id);
}

TEST(PropertyPayloadCoding, ButtonsDifferingInOneFieldAreUnequal)
{
    // Decoded from the sample without value or subtitle, so both optionals start out empty.
    auto base = Platform::JSONDecoder().decode<Button>(button);
    EXPECT_EQ(base, base);
    // Each variant is a fresh copy of the base with one field changed. Reusing an earlier variant
    // would leave two differences and hide an equality operator that skips one of the fields.
    auto otherId = base;
    // The id takes part in equality, so two buttons with otherwise equal settings still count as
    // different.
    otherId.id = "B2";
    EXPECT_NE(base, otherId);
    auto withValue = base;
    // Goes from an absent value to a present one, which checks that equality separates an empty
    // optional from a set one and does not only compare the contents when both are set.
    withValue.value = TNZelvoIL::TNElementValue::string("on");
    EXPECT_NE(base, withValue);
    auto otherSubtitle = base;
    // The same step from absent to present, this time for a plain text field rather than a tagged
    // value.
    otherSubtitle.subtitle = "Bold";
    EXPECT_NE(base, otherSubtitle);
}
