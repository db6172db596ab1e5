/*
 * Tests the item records that sit inside property payloads: their JSON form, the ids they
 * generate, their equality and the default a button works out. One table covers many record types
 * by storing a codingOutcome instantiation in each row, so a single loop can decode, re-encode and
 * compare them all. The later tests build or decode records directly, because generated ids and
 * computed defaults do not show up in a fixed expected string.
 */
#include "TNElement/PropertyItemRecords.h"

#include "CodingOutcome.h"

#include <gtest/gtest.h>

using namespace TNElement;
using TNElementTests::codingOutcome;
using TNElementTests::CodingOutcome;
using TNZelvoIL::TNElementValue;

TEST(PropertyItemRecords, CodingTable)
{
    // The outcome member selects the record type under test, since each codingOutcome
    // instantiation decodes a different type while being called in the same way. A new type
    // therefore needs only a row, not another loop.
    struct Row {
        const char* description;
        CodingOutcome outcome;
        std::string input;
        std::string expected;
    };
    // Value fields accept bare scalars but are written back with a type tag: true becomes
    // {"B":true}, 1 becomes {"I":1}, 1.5 becomes {"F":1.5} and "off" becomes {"S":"off"}. Plain
    // fields such as round, mode and fontAwesomeIcon stay untagged. A null subtitle counts as
    // absent and is left out, while a null propertyName is an error. The segment's flag is read
    // and written as "default", so "isDefault" does not satisfy it.
    const Row rows[] {
        { "button without subtitle", codingOutcome<TNElementButton>,
            R"({"id":"B","propertyName":"b","defaultValue":true,"falseValue":"off","trueValue":"on","value":"v","fontAwesomeIcon":3})",
            R"({"id":"B","propertyName":"b","defaultValue":{"B":true},"falseValue":{"S":"off"},"trueValue":{"S":"on"},"value":{"S":"v"},"fontAwesomeIcon":3})" },
        { "button without value", codingOutcome<TNElementButton>,
            R"({"id":"B","propertyName":"b","defaultValue":true,"falseValue":"off","trueValue":"on","fontAwesomeIcon":3})", "keyNotFound at value" },
        { "button subtitle null", codingOutcome<TNElementButton>,
            R"({"subtitle":null,"id":"B","propertyName":"b","defaultValue":1,"falseValue":0,"trueValue":1,"value":1,"fontAwesomeIcon":3})",
            R"({"id":"B","propertyName":"b","defaultValue":{"I":1},"falseValue":{"I":0},"trueValue":{"I":1},"value":{"I":1},"fontAwesomeIcon":3})" },
        { "colour", codingOutcome<TNElementColor>, R"({"subtitle":"S","defaultValue":"#fff","propertyName":"c","id":"C"})",
            R"({"id":"C","propertyName":"c","defaultValue":{"S":"#fff"},"subtitle":"S"})" },
        { "colour without id", codingOutcome<TNElementColor>, R"({"propertyName":"c","defaultValue":""})", "keyNotFound at id" },
        { "input", codingOutcome<TNElementInput>, R"({"format":"f","id":"I","propertyName":"t","defaultValue":"x"})",
            R"({"id":"I","propertyName":"t","defaultValue":{"S":"x"},"format":"f"})" },
        { "number", codingOutcome<TNElementNumber>,
            R"({"id":"N","propertyName":"n","min":0,"max":"9","round":true,"defaultValue":1.5,"subtitle":null})",
            R"({"id":"N","propertyName":"n","min":{"I":0},"max":{"S":"9"},"round":true,"defaultValue":{"F":1.5}})" },
        { "number without round", codingOutcome<TNElementNumber>, R"({"id":"N","propertyName":"n","min":0,"max":9,"defaultValue":1})",
            "keyNotFound at round" },
        { "segment writes icon first, default, no id", codingOutcome<TNElementSegmentedItem>,
            R"({"id":"X","default":true,"value":"l","title":"Left","icon":"i"})", R"({"icon":"i","title":"Left","value":{"S":"l"},"default":true})" },
        { "segment with isDefault", codingOutcome<TNElementSegmentedItem>, R"({"icon":"i","title":"Left","value":"l","isDefault":true})",
            "keyNotFound at default" },
        { "select entry", codingOutcome<TNElementSelectItem>, R"({"id":"X","title":"T","value":2})", R"({"title":"T","value":{"I":2}})" },
        { "theme colour", codingOutcome<TNElementThemeColor>, R"({"propertyName":"c"})", R"({"propertyName":"c"})" },
        { "theme font", codingOutcome<TNElementThemeFont>, R"({"propertyName":"f"})", R"({"propertyName":"f"})" },
        { "theme text style", codingOutcome<TNElementThemeTextStyle>, R"({"propertyName":"s"})", R"({"propertyName":"s"})" },
        { "theme shadow", codingOutcome<TNElementThemeShadow>, R"({"propertyName":"s"})", R"({"propertyName":"s"})" },
        { "theme border width", codingOutcome<TNElementThemeBorderWidth>, R"({"propertyName":"w"})", R"({"propertyName":"w"})" },
        { "theme border radius", codingOutcome<TNElementThemeBorderRadius>, R"({"propertyName":"r"})", R"({"propertyName":"r"})" },
        { "theme border radius null", codingOutcome<TNElementThemeBorderRadius>, R"({"propertyName":null})", "valueNotFound at propertyName" },
        { "theme spacing", codingOutcome<TNElementThemeSpacing>, R"({"mode":"gap","propertyName":"s"})", R"({"propertyName":"s","mode":"gap"})" },
        { "theme spacing without mode", codingOutcome<TNElementThemeSpacing>, R"({"propertyName":"s"})", "keyNotFound at mode" },
    };
    // The description is streamed into the failure message because all rows share this one
    // assertion, and the line number alone would not tell them apart.
    for (const auto& row : rows)
        EXPECT_EQ(row.outcome(row.input), row.expected) << row.description;
}

// The ids of these two records are not part of their JSON: the table above shows an incoming "id"
// being dropped on output. Code must not rely on such an id surviving a save and reload.
TEST(PropertyItemRecords, SegmentsAndSelectEntriesGetANewIdAtEveryDecode)
{
    const char* segment = R"({"icon":"i","title":"t","value":"v","default":false})";
    // Both sides decode the same text, so only a freshly generated id can make them differ.
    EXPECT_NE(Platform::JSONDecoder().decode<TNElementSegmentedItem>(segment).id, Platform::JSONDecoder().decode<TNElementSegmentedItem>(segment).id);
    const char* entry = R"({"title":"t","value":"v"})";
    EXPECT_NE(Platform::JSONDecoder().decode<TNElementSelectItem>(entry).id, Platform::JSONDecoder().decode<TNElementSelectItem>(entry).id);
}

TEST(PropertyItemRecords, ButtonDefaultFollowsTheDefaultValue)
{
    struct Row {
        const char* description;
        TNElementValue defaultValue;
        TNElementValue trueValue;
        Platform::AnyValue expected;
    };
    // A true default selects the true value, giving "on", and the text "no" selects the false
    // value, giving "off". When the selected true value wraps nothing, the result is a plain false
    // and not the false value "off", which is why the third row expects AnyValue(false).
    const Row rows[] {
        { "on", TNElementValue::true_(), TNElementValue::string("on"), Platform::AnyValue("on") },
        { "off", TNElementValue::string("no"), TNElementValue::string("on"), Platform::AnyValue("off") },
        { "true value wrapping nothing", TNElementValue::true_(), TNElementValue(), Platform::AnyValue(false) },
    };
    for (const auto& row : rows) {
        // The false value comes before the true value in the constructor, matching the JSON key
        // order. Both have the same type, so swapping them would compile and quietly invert the
        // button.
        TNElementButton button("B", "b", row.defaultValue, TNElementValue::string("off"), row.trueValue, TNElementValue(), 0);
        EXPECT_EQ(button.buttonDefault(), row.expected) << row.description;
    }
}

TEST(PropertyItemRecords, ButtonsDifferingOnlyInIdAreUnequal)
{
    TNElementButton a("A", "b", TNElementValue::true_(), TNElementValue::false_(), TNElementValue::true_(), TNElementValue::string("v"), 1, "S");
    TNElementButton b = a;
    // Confirms that the copy starts out equal, so the inequality below can come only from the
    // changed id.
    EXPECT_EQ(a, b);
    b.id = "B";
    EXPECT_NE(a, b);
}

TEST(PropertyItemRecords, InputFromAPropertyName)
{
    // The single argument is the property name, not the id; the id is generated, as the next two
    // checks show.
    TNElementInput input("title");
    EXPECT_EQ(input.id.size(), 36u);
    EXPECT_NE(input.id, TNElementInput("title").id);
    // The generated id has to be spliced into the expected text because it differs on each run.
    // The default value is written as an empty string, {"S":""}, while the unset optional keys are
    // omitted.
    EXPECT_EQ(Platform::JSONEncoder().encodeToString(input), R"({"id":")" + input.id + R"(","propertyName":"title","defaultValue":{"S":""}})");
    // A default-constructed colour also gets a generated id of UUID length instead of an empty
    // one.
    EXPECT_EQ(TNElementColor {}.id.size(), 36u);
}
