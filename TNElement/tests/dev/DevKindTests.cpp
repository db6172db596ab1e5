/*
 * Pins how property kinds are read from schema JSON, turned into default values, packaged and
 * written back. The larger tests are tables: a row's JSON becomes a property, and the shared
 * helpers compare its persisted defaults and its packaged form as exact text. Single cases after
 * the tables look at what that text does not show, such as proxy answers, payloads per breakpoint,
 * renamed items and fresh ids. Two outcomes must be kept apart throughout: a kind that does not
 * read at all gives no defaults and packages as "none", while an unreadable default inside a
 * readable kind may simply be replaced by the fallback.
 */
#include "dev/DevSchemaFixture.h"

#include "TNElement/DevPropertyKindProxies.h"

#include <Platform/Diagnostics.h>
#include <TestSupport/Diagnostics.h>

#include <gtest/gtest.h>

using namespace TNElementTests;
using TNElement::Dev::Property;

namespace {

/// A property JSON in, its default values as persisted JSON and its packaged property (ids dropped) out.
/// An empty expectation is not checked; "none" as packaged means the kind object did not read.
struct Row {
    const char* description;
    const char* json;
    const char* defaults;
    const char* packagedJSON;
};

// Both comparisons use the whole JSON text, so the order of keys and the form of numbers (0
// against 0.0) count as well.
void check(const Row& row)
{
    SCOPED_TRACE(row.description);
    auto property = devProperty(row.json);
    // Looks at the first character only, so an empty string skips the comparison; "{}" is still
    // compared and means that no defaults are expected.
    if (*row.defaults)
        EXPECT_EQ(persisted(property.defaultValues()), row.defaults);
    if (*row.packagedJSON)
        EXPECT_EQ(packaged(property), row.packagedJSON);
}

/// Written then read again, every kind record answers the same: the written form of the re-read
/// property is the written form of the first, with or without the JSON it came from.
void checkRoundTrip(const char* json)
{
    SCOPED_TRACE(json);
    auto first = devProperty(json);
    auto fresh = first;
    // Without its source the copy can write only what was read into its fields, so a value that
    // the reader lost cannot slip through from the original JSON.
    fresh.source = nullptr;
    auto again = devProperty(fresh.written().dump());
    // Defaults and packaged form are compared besides the written text, because a value could be
    // written back alike and still be converted differently.
    EXPECT_EQ(persisted(again.defaultValues()), persisted(first.defaultValues()));
    EXPECT_EQ(packaged(again), packaged(first));
    auto againFresh = again;
    // The re-read property has a source of its own, which is dropped as well so that both sides
    // are written from their fields alone.
    againFresh.source = nullptr;
    EXPECT_EQ(againFresh.written(), fresh.written());
}

}

TEST(DevPropertyKinds, ThemeColour)
{
    // A default needs a name and a numeric shade: 50, 500 and 950 read, while 550, the text "500"
    // or a missing name make the whole kind unreadable. The dark strip is optional, and so is its
    // shade. The value is stored under the property's id, or under the kind's own propertyName
    // when there is no id; with neither, there is no key to store it under and the defaults stay
    // empty.
    const Row rows[] {
        { "strip and shade", R"({"id":"bg","themeColor":{"default":{"name":"primary","brightness":500}}})",
            R"({"bg":{"TWC":{"colorStripId":"primary","shade":500}}})", R"({"title":"","propertyName":"bg","responsive":false,"kind":"themeColor","themeColor":{"propertyName":"bg"}})" },
        { "dark strip and shade", R"({"id":"bg","themeColor":{"default":{"name":"a","brightness":50,"darkName":"b","darkBrightness":950}}})",
            R"({"bg":{"TWC":{"colorStripId":"a","shade":50,"darkColorStripId":"b","darkShade":950}}})", "" },
        { "dark strip alone", R"({"id":"bg","themeColor":{"default":{"name":"a","brightness":50,"darkName":"b"}}})",
            R"({"bg":{"TWC":{"colorStripId":"a","shade":50,"darkColorStripId":"b"}}})", "" },
        { "responsive true stays a plain value", R"({"id":"bg","responsive":true,"themeColor":{"default":{"name":"p","brightness":500}}})",
            R"({"bg":{"TWC":{"colorStripId":"p","shade":500}}})", "" },
        { "shade 550 is unreadable", R"({"id":"bg","themeColor":{"default":{"name":"p","brightness":550}}})", "{}", "none" },
        { "shade as text is unreadable", R"({"id":"bg","themeColor":{"default":{"name":"p","brightness":"500"}}})", "{}", "none" },
        { "no name is unreadable", R"({"id":"bg","themeColor":{"default":{"brightness":500}}})", "{}", "none" },
        { "no default contributes nothing", R"({"id":"bg","themeColor":{}})", "{}", "" },
        { "no name anywhere contributes nothing", R"({"themeColor":{"default":{"name":"p","brightness":500}}})", "{}", "" },
        { "its own name without a property name", R"({"themeColor":{"propertyName":"own","default":{"name":"p","brightness":500}}})",
            R"({"own":{"TWC":{"colorStripId":"p","shade":500}}})", "" },
    };
    for (const auto& row : rows)
        check(row);
    // A theme colour switches the property's responsive flag off even when the JSON sets it to
    // true, which is why the rows above show a bare TWC value without breakpoints.
    EXPECT_FALSE(devProperty(R"({"id":"bg","responsive":true,"themeColor":{}})").responsive);
    // The proxy answers an empty text for a missing name, so callers get no separate unset state.
    EXPECT_EQ(Property::Proxy(devProperty(R"({"themeColor":{}})")).themeColor()->propertyName(), "");
}

TEST(DevPropertyKinds, ThemeFontTextStyleAndTypography)
{
    // The default is tried in two forms, one object with a name or a map from breakpoint to such
    // objects. The empty object counts as a map without entries and so gives no breakpoint at all,
    // whereas a missing default, a bare text or a numeric name fits neither form and yields the
    // fallback: body for fonts, base for text styles and typography. Within a map, a breakpoint
    // without a name is skipped and the others stay.
    const Row rows[] {
        { "font fallback body", R"({"id":"font","themeFont":{}})", R"({"font":{"R":{"responsiveValues":{"base":{"S":"body"}}}}})",
            R"({"title":"","propertyName":"font","responsive":true,"kind":"themeFont","themeFont":{"propertyName":"font"}})" },
        { "text style fallback base", R"({"id":"s","themeTextStyle":{}})", R"({"s":{"R":{"responsiveValues":{"base":{"S":"base"}}}}})", "" },
        { "typography fallback base", R"({"id":"t","themeTypography":{}})", R"({"t":{"R":{"responsiveValues":{"base":{"S":"base"}}}}})", "" },
        { "one default", R"({"id":"style","themeTextStyle":{"default":{"name":"lead"}}})", R"({"style":{"R":{"responsiveValues":{"base":{"S":"lead"}}}}})", "" },
        { "per breakpoint", R"({"id":"t","themeTypography":{"default":{"base":{"name":"prose"},"lg":{"name":"lead"}}}})",
            R"({"t":{"R":{"responsiveValues":{"base":{"S":"prose"},"lg":{"S":"lead"}}}}})", "" },
        { "a breakpoint without a name is left out", R"({"id":"f","themeFont":{"default":{"base":{"name":"body"},"md":{}}}})",
            R"({"f":{"R":{"responsiveValues":{"base":{"S":"body"}}}}})", "" },
        { "an empty default object is an empty map", R"({"id":"f","themeFont":{"default":{}}})", R"({"f":{"R":{"responsiveValues":{}}}})", "" },
        { "a bare text reads neither form", R"({"id":"f","themeFont":{"default":"heading"}})", R"({"f":{"R":{"responsiveValues":{"base":{"S":"body"}}}}})", "" },
        { "a number as name reads neither form", R"({"id":"f","themeFont":{"default":{"name":3}}})", R"({"f":{"R":{"responsiveValues":{"base":{"S":"body"}}}}})", "" },
        { "no object", R"({"id":"f","themeFont":"x"})", "{}", "none" },
    };
    for (const auto& row : rows)
        check(row);
}

TEST(DevPropertyKinds, ThemeSpacing)
{
    const char* empty = R"({"useCustomSpacing":false,"linkVertical":false,"linkHorizontal":false})";
    // Kept in a named string because the rows hold only pointers: c_str() stays valid as long as
    // this variable lives unchanged, which covers the loop below.
    const std::string emptyDefault = std::string(R"({"pad":{"R":{"responsiveValues":{"base":{"TS":)") + empty + "}}}}}";
    // A theme step and custom numbers fill the same record. With "lg" only singleId changes, while
    // the side ids stay at md and the numbers at 0.0. With custom set, top 8 becomes 8.0 and a
    // side given as text becomes 0.0. A flag of the wrong type costs only the default, but a wrong
    // type for mode or allowNegative makes the whole kind unreadable.
    const Row rows[] {
        { "empty object", R"({"id":"pad","themeSpacing":{}})", emptyDefault.c_str(),
            R"({"title":"","propertyName":"pad","responsive":true,"kind":"themeSpacing","themeSpacing":{"propertyName":"pad","mode":"padding","allowNegative":false}})" },
        { "theme step", R"({"id":"pad","themeSpacing":{"default":{"value":"lg"}}})",
            R"({"pad":{"R":{"responsiveValues":{"base":{"TS":{"useCustomSpacing":false,"singleId":"lg","topSpacingId":"md","bottomSpacingId":"md","leftSpacingId":"md","rightSpacingId":"md","singleSpacingNegated":false,"topSpacingNegated":false,"leftSpacingNegated":false,"custom":"","top":0.0,"bottom":0.0,"left":0.0,"right":0.0,"linkVertical":false,"linkHorizontal":false}}}}}})",
            "" },
        { "custom numbers, a text side is 0", R"({"id":"pad","themeSpacing":{"default":{"custom":true,"value":"0px","top":8,"left":"x"}}})",
            R"({"pad":{"R":{"responsiveValues":{"base":{"TS":{"useCustomSpacing":true,"singleId":"md","topSpacingId":"md","bottomSpacingId":"md","leftSpacingId":"md","rightSpacingId":"md","singleSpacingNegated":false,"topSpacingNegated":false,"leftSpacingNegated":false,"custom":"0px","top":8.0,"bottom":0.0,"left":0.0,"right":0.0,"linkVertical":false,"linkHorizontal":false}}}}}})",
            "" },
        { "custom value missing is empty", R"({"id":"pad","themeSpacing":{"default":{"custom":true}}})", "", "" },
        { "a mistyped flag drops the default", R"({"id":"pad","themeSpacing":{"default":{"custom":"yes"}}})", emptyDefault.c_str(), "" },
        { "mode 1 is unreadable", R"({"id":"pad","themeSpacing":{"mode":1}})", "{}", "none" },
        { "allowNegative text is unreadable", R"({"id":"pad","themeSpacing":{"allowNegative":"true"}})", "{}", "none" },
    };
    for (const auto& row : rows)
        check(row);

    // The custom value has to be text: the number 12 is not taken over, and the single value
    // becomes "0px".
    auto custom = devProperty(R"({"id":"p","themeSpacing":{"default":{"custom":true,"value":12}}})");
    EXPECT_EQ(custom.themeSpacing->defaultValue->singleValue, "0px");
    auto breakpoints = devProperty(R"({"id":"p","themeSpacing":{"default":{"base":{"value":"sm"},"md":{"custom":true,"top":4}}}})");
    auto values = breakpoints.defaultValues().at("p").payload<TNZelvoIL::ResponsiveContextValue>()->responsiveValues;
    // Asserted before the lookups, because at() throws for a breakpoint that is not there.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values.at("base").payload<TNZelvoExtensions::TNThemeSpacingValue>()->singleId, "sm");
    // One map may mix both forms: base holds a theme step and md custom numbers, each read by its
    // own rules.
    EXPECT_EQ(values.at("md").payload<TNZelvoExtensions::TNThemeSpacingValue>()->top, 4.0f);

    // Uses values that differ from the packaged defaults seen in the first row, padding and false,
    // so the proxy cannot pass by answering those.
    auto proxy = Property::Proxy(devProperty(R"({"themeSpacing":{"mode":"gap","allowNegative":true}})")).themeSpacing();
    EXPECT_EQ(proxy->mode(), "gap");
    EXPECT_TRUE(proxy->allowNegative());
}

TEST(DevPropertyKinds, ThemeShadow)
{
    // The expected value for a missing or dropped default: the name md together with one layer.
    const char* named = R"({"sh":{"R":{"responsiveValues":{"base":{"TSH":{"themeShadowName":"md","shadows":[{"inner":false,"color":"0 0 0 0.5","radius":10.0,"x":0.0,"y":5.0}]}}}}}})";
    // A name alone replaces md but keeps the fallback layer, while a list of layers alone leaves
    // the name out. In a layer, blur becomes radius, missing numbers become 0.0 and an unreadable
    // colour becomes "0 0 0 0.5". The text "2" as x is a wrong type, which drops the whole default
    // and not just that layer. The raw string with the rgba colour needs the delimiter j, because
    // its )" would end a plain one.
    const Row rows[] {
        { "empty object: the named shadow md", R"({"id":"sh","themeShadow":{}})", named,
            R"({"title":"","propertyName":"sh","responsive":true,"kind":"themeShadow","themeShadow":{"propertyName":"sh","mode":"box"}})" },
        { "an unknown mode reads as box", R"({"id":"sh","themeShadow":{"mode":"inset"}})", "",
            R"({"title":"","propertyName":"sh","responsive":true,"kind":"themeShadow","themeShadow":{"propertyName":"sh","mode":"box"}})" },
        { "a numeric mode reads as box", R"({"id":"sh","themeShadow":{"mode":2}})", named, "" },
        { "drop", R"({"id":"sh","themeShadow":{"mode":"drop"}})", "",
            R"({"title":"","propertyName":"sh","responsive":true,"kind":"themeShadow","themeShadow":{"propertyName":"sh","mode":"drop"}})" },
        { "a name keeps the fallback layer", R"({"id":"sh","themeShadow":{"default":{"name":"lg"}}})",
            R"({"sh":{"R":{"responsiveValues":{"base":{"TSH":{"themeShadowName":"lg","shadows":[{"inner":false,"color":"0 0 0 0.5","radius":10.0,"x":0.0,"y":5.0}]}}}}}})", "" },
        { "one layer", R"j({"id":"sh","themeShadow":{"default":{"shadows":[{"x":2,"y":4,"blur":8,"color":"rgba(0,0,0,0.5)"}]}}})j",
            R"({"sh":{"R":{"responsiveValues":{"base":{"TSH":{"shadows":[{"inner":false,"color":"0 0 0 0.5","radius":8.0,"x":2.0,"y":4.0}]}}}}}})", "" },
        { "a layer with no colour text", R"({"id":"sh","themeShadow":{"default":{"shadows":[{"inner":true,"color":"nonsense"}]}}})",
            R"({"sh":{"R":{"responsiveValues":{"base":{"TSH":{"shadows":[{"inner":true,"color":"0 0 0 0.5","radius":0.0,"x":0.0,"y":0.0}]}}}}}})", "" },
        { "a mistyped layer drops the default", R"({"id":"sh","themeShadow":{"default":{"shadows":[{"x":"2"}]}}})", named, "" },
    };
    // Holds what is printed while the rows run; the lines are not compared in this test.
    TestSupport::CapturedLines lines;
    for (const auto& row : rows)
        check(row);

    // Here the default is a map by breakpoint, and lg must carry its own name rather than that of
    // base.
    auto breakpoints = devProperty(R"({"id":"sh","themeShadow":{"default":{"base":{"name":"sm"},"lg":{"name":"xl"}}}})").defaultValues();
    auto values = breakpoints.at("sh").payload<TNZelvoIL::ResponsiveContextValue>()->responsiveValues;
    EXPECT_EQ(values.at("lg").payload<TNZelvoExtensions::TNThemeShadowValue>()->themeShadowName, "xl");

    // One property is converted twice in the plain form, which gives the shadow value directly,
    // without a responsive wrapper. The layers have equal content but different ids, so an id
    // cannot be used to match layers across conversions.
    auto once = devProperty(R"({"id":"sh","themeShadow":{}})");
    auto first = once.themeShadow->defaultValues(TNZelvoIL::ContextValue::Conversion::plain).at("sh");
    auto second = once.themeShadow->defaultValues(TNZelvoIL::ContextValue::Conversion::plain).at("sh");
    EXPECT_NE(first.payload<TNZelvoExtensions::TNThemeShadowValue>()->shadows[0]->id, second.payload<TNZelvoExtensions::TNThemeShadowValue>()->shadows[0]->id);
}

TEST(DevPropertyKinds, ThemeBorderWidthAndRadius)
{
    // Width and radius differ in what they keep. A width record holds either side names or side
    // numbers, depending on custom, whereas a radius record always carries both sets here. Sides
    // left out become md or 0.0. A side given as the number 2 reads as md at the top but as "2" at
    // the bottom, and the two rows pin that difference. A custom flag that is no boolean drops the
    // default, leaving the record with its flag alone.
    const Row rows[] {
        { "empty width", R"({"id":"bw","themeBorderWidth":{}})", R"({"bw":{"R":{"responsiveValues":{"base":{"TBW":{"useCustomBorderWidth":false}}}}}})",
            R"({"title":"","propertyName":"bw","responsive":true,"kind":"themeBorderWidth","themeBorderWidth":{"propertyName":"bw"}})" },
        { "one side named", R"({"id":"bw","themeBorderWidth":{"default":{"top":"4"}}})",
            R"({"bw":{"R":{"responsiveValues":{"base":{"TBW":{"useCustomBorderWidth":false,"topBorderWidthId":"4","rightBorderWidthId":"md","bottomBorderWidthId":"md","leftBorderWidthId":"md"}}}}}})", "" },
        { "a bottom that is no text reads 2", R"({"id":"bw","themeBorderWidth":{"default":{"bottom":2}}})",
            R"({"bw":{"R":{"responsiveValues":{"base":{"TBW":{"useCustomBorderWidth":false,"topBorderWidthId":"md","rightBorderWidthId":"md","bottomBorderWidthId":"2","leftBorderWidthId":"md"}}}}}})", "" },
        { "a top that is no text reads md", R"({"id":"bw","themeBorderWidth":{"default":{"top":2}}})",
            R"({"bw":{"R":{"responsiveValues":{"base":{"TBW":{"useCustomBorderWidth":false,"topBorderWidthId":"md","rightBorderWidthId":"md","bottomBorderWidthId":"md","leftBorderWidthId":"md"}}}}}})", "" },
        { "custom width numbers only", R"({"id":"bw","themeBorderWidth":{"default":{"custom":true,"top":1,"left":"x"}}})",
            R"({"bw":{"R":{"responsiveValues":{"base":{"TBW":{"useCustomBorderWidth":true,"top":1.0,"right":0.0,"bottom":0.0,"left":0.0}}}}}})", "" },
        { "a mistyped custom drops the default", R"({"id":"bw","themeBorderWidth":{"default":{"custom":1}}})",
            R"({"bw":{"R":{"responsiveValues":{"base":{"TBW":{"useCustomBorderWidth":false}}}}}})", "" },
        { "radius custom keeps its names", R"({"id":"br","themeBorderRadius":{"default":{"custom":true,"topLeft":12}}})",
            R"({"br":{"R":{"responsiveValues":{"base":{"TBR":{"useCustomBorderRadius":true,"topLeftBorderRadiusId":"md","topRightBorderRadiusId":"md","bottomLeftBorderRadiusId":"md","bottomRightBorderRadiusId":"md","topLeft":12.0,"topRight":0.0,"bottomLeft":0.0,"bottomRight":0.0}}}}}})",
            R"({"title":"","propertyName":"br","responsive":true,"kind":"themeBorderRadius","themeBorderRadius":{"propertyName":"br"}})" },
        { "radius names keep their numbers", R"({"id":"br","themeBorderRadius":{"default":{"topLeft":"lg","topRight":2}}})",
            R"({"br":{"R":{"responsiveValues":{"base":{"TBR":{"useCustomBorderRadius":false,"topLeftBorderRadiusId":"lg","topRightBorderRadiusId":"md","bottomLeftBorderRadiusId":"md","bottomRightBorderRadiusId":"md","topLeft":0.0,"topRight":0.0,"bottomLeft":0.0,"bottomRight":0.0}}}}}})", "" },
        { "per breakpoint", R"({"id":"bw","themeBorderWidth":{"default":{"base":{"top":"2"},"md":{"top":"4"}}}})", "", "" },
    };
    for (const auto& row : rows)
        check(row);
    // Index 8 is the "per breakpoint" row, whose two expectations are empty and which is checked
    // only here. A row added or moved above it has to change this index.
    auto breakpoints = devProperty(rows[8].json).defaultValues().at("bw").payload<TNZelvoIL::ResponsiveContextValue>()->responsiveValues;
    EXPECT_EQ(breakpoints.at("md").payload<TNZelvoExtensions::TNThemeBorderWidthValue>()->topBorderWidthId, "4");
    // The mode of a border width is written back as it was read, and writing adds no empty name or
    // other default beside it.
    EXPECT_EQ(devProperty(R"({"themeBorderWidth":{"mode":"outline"}})").written().dump(), R"({"themeBorderWidth":{"mode":"outline"}})");
}

TEST(DevPropertyKinds, InputsAndDate)
{
    // An input default keeps its JSON type: "x" is stored under S and 3 under I, each inside a
    // responsive value. An item without a name gives no default and is left out of the package,
    // and for two items of one name the later default replaces the earlier. Items that are no
    // array, or a single item with a mistyped field, make the whole kind unreadable. A date gives
    // no default and switches the responsive flag off.
    const Row rows[] {
        { "empty inputs", R"({"inputs":{}})", "{}", R"({"title":"","propertyName":"","responsive":true,"kind":"inputs","inputs":{"propertyName":"","inputs":[]}})" },
        { "an input without default is the empty text", R"({"inputs":{"items":[{"propertyName":"a"}]}})", R"({"a":{"R":{"responsiveValues":{"base":{"S":""}}}}})", "" },
        { "unnamed input: no default, not packaged", R"({"inputs":{"items":[{"subtitle":"x"},{"propertyName":"b","default":3,"format":"w-{{value}}","property":"c"}]}})",
            R"({"b":{"R":{"responsiveValues":{"base":{"I":3}}}}})",
            R"({"title":"","propertyName":"","responsive":true,"kind":"inputs","inputs":{"propertyName":"","inputs":[{"propertyName":"b","property":"c","format":"w-{{value}}"}]}})" },
        { "a later item of the same name wins", R"({"inputs":{"items":[{"propertyName":"a","default":"x"},{"propertyName":"a","default":"y"}]}})",
            R"({"a":{"R":{"responsiveValues":{"base":{"S":"y"}}}}})", "" },
        { "a default per breakpoint", R"({"inputs":{"items":[{"propertyName":"a","default":{"base":"x","md":"y"}}]}})",
            R"({"a":{"R":{"responsiveValues":{"base":{"S":"x"},"md":{"S":"y"}}}}})", "" },
        { "items that are no array", R"({"inputs":{"items":"a"}})", "{}", "none" },
        { "a mistyped item fails the whole object", R"({"inputs":{"items":[{"propertyName":"a"},{"subtitle":1}]}})", "{}", "none" },
        { "date", R"({"responsive":true,"date":{"propertyName":"when"}})", "{}",
            R"({"title":"","propertyName":"","responsive":false,"kind":"date","date":{"propertyName":"when"}})" },
    };
    for (const auto& row : rows)
        check(row);
    // The proxy still lists the unnamed input that the packaged form drops, with an empty name and
    // its subtitle intact, so the two may differ in length.
    auto proxy = Property::Proxy(devProperty(R"({"inputs":{"items":[{"subtitle":"x"}]}})")).inputs();
    ASSERT_EQ(proxy->inputs().size(), 1u);
    EXPECT_EQ(proxy->inputs()[0]->propertyName(), "");
    EXPECT_EQ(proxy->inputs()[0]->subtitle(), "x");
    EXPECT_EQ(Property::Proxy(devProperty(R"({"date":{}})")).date()->propertyName(), "");
}

TEST(DevPropertyKinds, RenamingAfterTheProperty)
{
    struct Case {
        const char* json;
        std::vector<std::string> names;
        const char* recordName;
    };
    // With an id and several items, the items are named by position: three under "pad" become
    // pad[0], pad[1] and pad[2], and their own names are lost. A single item takes the id without
    // an index. An empty list still renames the record to "pad", whereas a missing list leaves it
    // as "own". Without an id nothing is renamed.
    const Case cases[] {
        { R"({"id":"pad","inputs":{"propertyName":"own","items":[{"propertyName":"a"},{},{}]}})", { "pad[0]", "pad[1]", "pad[2]" }, "pad" },
        { R"({"id":"pad","inputs":{"propertyName":"own","items":[{"propertyName":"a"}]}})", { "pad" }, "pad" },
        { R"({"id":"pad","inputs":{"propertyName":"own","items":[]}})", {}, "pad" },
        { R"({"id":"pad","inputs":{"propertyName":"own"}})", {}, "own" },
        { R"({"inputs":{"propertyName":"own","items":[{"propertyName":"a"}]}})", { "a" }, "own" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.json);
        auto inputs = *devProperty(row.json).inputs;
        EXPECT_EQ(inputs.propertyName, row.recordName);
        std::vector<std::string> names;
        // A record without an items list counts as having no items. value_or returns a vector by
        // value, which the range loop keeps alive until it ends.
        for (const auto& item : inputs.items.value_or(std::vector<TNElement::Dev::Input>()))
            names.push_back(item.propertyName.value_or(""));
        EXPECT_EQ(names, row.names);
    }
    // The same rule for colours, numbers and buttons.
    auto colors = *devProperty(R"({"id":"bg","colors":{"items":[{},{}]}})").colors;
    // Two items bring the index into play, and the second one has index 1.
    EXPECT_EQ(colors.items->at(1).propertyName, "bg[1]");
    auto numbers = *devProperty(R"({"id":"gap","numbers":{"items":[{}]}})").numbers;
    // A lone item takes the plain id, with no [0] after it.
    EXPECT_EQ(numbers.items->at(0).propertyName, "gap");
    auto buttons = *devProperty(R"({"id":"opt","buttons":{"propertyName":"x","items":[{"propertyName":"a"},{},{}]}})").buttons;
    EXPECT_EQ(buttons.propertyName, "opt");
    // The first button's own name "a" does not shift the numbering: the index is the position in
    // the list, not a count of unnamed items.
    EXPECT_EQ(buttons.items->at(2).propertyName, "opt[2]");
    auto unnamed = *devProperty(R"({"id":"opt","buttons":{"propertyName":"x"}})").buttons;
    // Without an items list the record keeps its own name despite the id, unlike the empty list of
    // colours below.
    EXPECT_EQ(unnamed.propertyName, "x");
    auto colorsEmpty = *devProperty(R"({"id":"bg","colors":{"items":[]}})").colors;
    EXPECT_EQ(colorsEmpty.propertyName, "bg");
}

TEST(DevPropertyKinds, SelectAndSegmented)
{
    // The name comes from the id, then from propertyName, and an id that is no text is passed over
    // instead of failing the kind. A named field without a default gets the empty text. A
    // breakpoint map must hold one type throughout: "x" beside 1 or true makes the kind
    // unreadable. Option values keep their type in the package, so 2 stays a number, and a missing
    // title, icon or value becomes an empty text. Setting responsive to false does not change how
    // a select default is converted.
    const Row rows[] {
        { "id over propertyName", R"({"select":{"id":"a","propertyName":"b","default":"x"}})", R"({"a":{"R":{"responsiveValues":{"base":{"S":"x"}}}}})", "" },
        { "a numeric id falls back", R"({"select":{"id":1,"propertyName":"b"}})", R"({"b":{"R":{"responsiveValues":{"base":{"S":""}}}}})", "" },
        { "only a numeric id: no default", R"({"select":{"id":1}})", "{}", "" },
        { "per breakpoint", R"({"select":{"id":"a","default":{"base":"x","md":"y"}}})", R"({"a":{"R":{"responsiveValues":{"base":{"S":"x"},"md":{"S":"y"}}}}})", "" },
        { "mixed default types are unreadable", R"({"select":{"id":"a","default":{"base":"x","md":1}}})", "{}", "none" },
        { "items keep their order, missing parts empty", R"({"select":{"id":"a","items":[{"title":"A","value":"a"},{"value":2},{"title":"C"}]}})", "",
            R"({"title":"","propertyName":"","responsive":true,"kind":"select","select":{"propertyName":"a","items":[{"title":"A","value":{"S":"a"}},{"title":"","value":{"I":2}},{"title":"C","value":{"S":""}}]}})" },
        { "segmented items", R"({"id":"al","segmented":{"items":[{"icon":"i","value":"l"},{}]}})", R"({"al":{"R":{"responsiveValues":{"base":{"S":""}}}}})",
            R"({"title":"","propertyName":"al","responsive":true,"kind":"segmented","segmented":{"propertyName":"al","items":[{"icon":"i","title":"","value":{"S":"l"}},{"icon":"","title":"","value":{"S":""}}]}})" },
        { "segmented mixed defaults", R"({"segmented":{"id":"a","default":{"base":"x","md":true}}})", "{}", "none" },
        { "select property responsive false still converts responsively", R"({"id":"s","responsive":false,"select":{"default":"x"}})",
            R"({"s":{"R":{"responsiveValues":{"base":{"S":"x"}}}}})", "" },
    };
    for (const auto& row : rows)
        check(row);

    auto select = Property::Proxy(devProperty(R"({"select":{"items":[{"value":2},{"title":"t"}]}})")).select();
    EXPECT_EQ(select->propertyName(), "");
    // The proxy hands out option values as text: the number 2 arrives as "2", although the package
    // keeps it as a number, and a missing value arrives as an empty text.
    EXPECT_EQ(select->items()[0]->value(), "2");
    EXPECT_EQ(select->items()[1]->value(), "");
    EXPECT_EQ(select->items()[1]->title(), "t");
    auto segmented = Property::Proxy(devProperty(R"({"segmented":{"items":[{"value":2}]}})")).segmented();
    EXPECT_EQ(segmented->items()[0]->value(), "2");
    EXPECT_EQ(segmented->items()[0]->icon(), "");
    // A name that came from propertyName is written under both keys, since the id is the key that
    // wins when the record is read again.
    EXPECT_EQ(devProperty(R"({"select":{"propertyName":"b"}})").select->written(), Platform::JSON::parse(R"({"propertyName":"b","id":"b"})"));
    // With neither an id nor a name no such key is written, and the breakpoint map comes back in
    // the form it was read.
    EXPECT_EQ(devProperty(R"({"segmented":{"default":{"base":"x","md":"y"}}})").segmented->written(),
        Platform::JSON::parse(R"({"default":{"base":"x","md":"y"}})"));
}

TEST(DevPropertyKinds, Colours)
{
    TestSupport::CapturedLines lines;
    // A readable colour is stored as red, green, blue and opacity between 0 and 1, so "#ff0000"
    // becomes "1 0 0 1". The text "nope" costs only that item's default and the item is still
    // packaged, whereas the number 1 as a default is a wrong type and fails the whole kind. The
    // unnamed item gives neither a default nor a packaged entry. Opacity is allowed unless the
    // JSON says otherwise.
    const Row rows[] {
        { "defaults of readable colours only", R"({"colors":{"items":[{"propertyName":"a","default":"#ff0000"},{"propertyName":"b","default":"nope"},{"default":"#00ff00"}]}})",
            R"({"a":{"R":{"responsiveValues":{"base":{"C":"1 0 0 1"}}}}})",
            R"({"title":"","propertyName":"","responsive":true,"kind":"colors","colors":{"propertyName":"","allowsOpacity":true,"prefix":{"S":""},"colors":[{"propertyName":"a"},{"propertyName":"b"}]}})" },
        { "allowsOpacity false and a prefix", R"({"colors":{"allowsOpacity":false,"prefix":"bg","items":[]}})", "{}",
            R"({"title":"","propertyName":"","responsive":true,"kind":"colors","colors":{"propertyName":"","allowsOpacity":false,"prefix":{"S":"bg"},"colors":[]}})" },
        { "a bad item fails the object", R"({"colors":{"items":[{"default":1}]}})", "{}", "none" },
    };
    for (const auto& row : rows)
        check(row);
    auto proxy = Property::Proxy(devProperty(R"({"colors":{"items":[{"default":"#fff","subtitle":"s"}]}})")).colors();
    // The unnamed colour is missing from the package but present here, so code using the proxy has
    // to expect empty names.
    EXPECT_EQ(proxy->colors()[0]->propertyName(), "");
    EXPECT_EQ(proxy->colors()[0]->subtitle(), "s");
}

TEST(DevPropertyKinds, Numbers)
{
    // Unset bounds become 0 and 100, rounding is on, and the default is 0. The custom property
    // comes from id before property, so "c" wins over "d". A null id counts as absent and lets "d"
    // through, while the number 7 is a wrong type and fails the whole kind. A default of 2.5 keeps
    // its fraction.
    const Row rows[] {
        { "bounds and rounding when unset", R"({"numbers":{"items":[{"propertyName":"a"}]}})", R"({"a":{"R":{"responsiveValues":{"base":{"I":0}}}}})",
            R"({"title":"","propertyName":"","responsive":true,"kind":"numbers","numbers":{"propertyName":"","numbers":[{"propertyName":"a","min":{"I":0},"max":{"I":100},"round":true}],"units":""}})" },
        { "round false, id over property", R"({"numbers":{"units":"px","items":[{"propertyName":"a","round":false,"id":"c","property":"d","default":2.5}]}})",
            R"({"a":{"R":{"responsiveValues":{"base":{"F":2.5}}}}})",
            R"({"title":"","propertyName":"","responsive":true,"kind":"numbers","numbers":{"propertyName":"","numbers":[{"propertyName":"a","min":{"I":0},"max":{"I":100},"round":false,"customProperty":"c"}],"units":"px"}})" },
        { "id null takes property", R"({"numbers":{"items":[{"propertyName":"a","id":null,"property":"d"}]}})", "",
            R"({"title":"","propertyName":"","responsive":true,"kind":"numbers","numbers":{"propertyName":"","numbers":[{"propertyName":"a","min":{"I":0},"max":{"I":100},"round":true,"customProperty":"d"}],"units":""}})" },
        { "id 7 is unreadable", R"({"numbers":{"items":[{"propertyName":"a","id":7,"property":"d"}]}})", "{}", "none" },
        { "unnamed number dropped", R"({"numbers":{"items":[{"min":1}]}})", "{}",
            R"({"title":"","propertyName":"","responsive":true,"kind":"numbers","numbers":{"propertyName":"","numbers":[],"units":""}})" },
    };
    for (const auto& row : rows)
        check(row);
    auto number = devProperty(R"({"numbers":{"items":[{"property":"x"}]}})").numbers->items->front();
    // The custom property is written under both keys, so the id, which is preferred on reading,
    // agrees with the property.
    EXPECT_EQ(number.written(), Platform::JSON::parse(R"({"property":"x","id":"x"})"));
    auto proxy = Property::Proxy(devProperty(R"({"numbers":{"items":[{}]}})")).numbers();
    // Rounding that is not set must read as true here too, in line with the package.
    EXPECT_TRUE(proxy->numbers()[0]->round());
    EXPECT_EQ(proxy->numbers()[0]->propertyName(), "");
}

TEST(DevPropertyKinds, LinkAndHeading)
{
    // The JSON asks for a responsive property, but a link switches the flag off, as the check
    // further down shows.
    auto link = Property::Proxy(devProperty(R"({"responsive":true,"link":{}})"));
    EXPECT_EQ(link.link()->propertyName(), "");
    // An unset absoluteURL stays empty instead of turning into false, so a caller can tell "not
    // given" from "no".
    EXPECT_EQ(link.link()->absoluteURL(), std::nullopt);
    EXPECT_FALSE(link.responsive());
    EXPECT_EQ(Property::Proxy(devProperty(R"({"link":{"absoluteURL":true}})")).link()->absoluteURL(), true);
    // A mistyped flag leaves the property without a link at all, not with a link that lacks the
    // flag.
    EXPECT_FALSE(devProperty(R"({"link":{"absoluteURL":"yes"}})").link);

    struct Marker {
        const char* json;
        bool present;
    };
    // Only presence counts for these two markers: true, an empty object and the number 1 read
    // alike, while null is the same as a missing key.
    const Marker markers[] {
        { R"({"heading":true,"divider":true})", true },
        { R"({"heading":{},"divider":{}})", true },
        { R"({"heading":1,"divider":1})", true },
        { R"({"heading":null,"divider":null})", false },
    };
    for (const auto& marker : markers) {
        SCOPED_TRACE(marker.json);
        auto property = devProperty(marker.json);
        EXPECT_EQ(property.heading.has_value(), marker.present);
        EXPECT_EQ(property.divider.has_value(), marker.present);
        // The optionals are dereferenced only where a marker is expected; the row with null has
        // nothing to look into.
        if (marker.present) {
            // The original value is not kept: a marker given as 1 or true is written as an empty
            // object.
            EXPECT_EQ(property.heading->written(), Platform::JSON::object());
            EXPECT_EQ(property.divider->written(), Platform::JSON::object());
            EXPECT_TRUE(property.defaultValues().empty());
        }
    }
}

TEST(DevPropertyKinds, Buttons)
{
    // Each button has a false and a true value, false and true when unset. A given value beats
    // trueValue, so 2 replaces 1 and also appears as value. The icon name fa-home becomes its Font
    // Awesome code point 61461, hex F015, and a button without an icon gets 0. An unknown style is
    // ignored on the set, which then packages as button, but on a single button it makes the whole
    // kind unreadable. Defaults keep their types, as "x" and 1.5 show.
    const Row rows[] {
        { "one named button, no radio and no style",
            R"({"buttons":{"items":[{"propertyName":"a"}]}})", R"({"a":{"R":{"responsiveValues":{"base":{"B":false}}}}})",
            R"({"title":"","propertyName":"","responsive":true,"kind":"buttons","buttons":{"propertyName":"","buttons":[{"propertyName":"a","falseValue":{"B":false},"trueValue":{"B":true},"fontAwesomeIcon":0}],"radio":false,"style":"button"}})" },
        { "value over trueValue, an icon, defaults typed",
            R"({"buttons":{"radio":true,"style":"checkbox","items":[{"propertyName":"a","value":2,"trueValue":1,"icon":"fa-home","default":"x"},{"propertyName":"b","default":1.5}]}})",
            R"({"a":{"R":{"responsiveValues":{"base":{"S":"x"}}}},"b":{"R":{"responsiveValues":{"base":{"F":1.5}}}}})",
            R"({"title":"","propertyName":"","responsive":true,"kind":"buttons","buttons":{"propertyName":"","buttons":[{"propertyName":"a","falseValue":{"B":false},"trueValue":{"I":2},"value":{"I":2},"fontAwesomeIcon":61461},{"propertyName":"b","falseValue":{"B":false},"trueValue":{"B":true},"fontAwesomeIcon":0}],"radio":true,"style":"checkbox"}})" },
        { "an unknown set style is ignored", R"({"buttons":{"style":"fancy","items":[{"propertyName":"a"}]}})", "",
            R"({"title":"","propertyName":"","responsive":true,"kind":"buttons","buttons":{"propertyName":"","buttons":[{"propertyName":"a","falseValue":{"B":false},"trueValue":{"B":true},"fontAwesomeIcon":0}],"radio":false,"style":"button"}})" },
        { "an unknown button style fails the set", R"({"buttons":{"items":[{"propertyName":"a","style":"fancy"}]}})", "{}", "none" },
        { "unnamed buttons are dropped", R"({"buttons":{"items":[{"subtitle":"s"}]}})", "{}",
            R"({"title":"","propertyName":"","responsive":true,"kind":"buttons","buttons":{"propertyName":"","buttons":[],"radio":false,"style":"button"}})" },
    };
    for (const auto& row : rows)
        check(row);

    auto proxy = Property::Proxy(devProperty(R"({"buttons":{"items":[{"propertyName":"a","icon":"no-such-icon"}]}})")).buttons();
    // With radio unset the proxy answers true, whereas the package in the first row carries false;
    // the two must not be taken for one another.
    EXPECT_TRUE(proxy->radio());
    EXPECT_EQ(proxy->style(), TNElement::TNElementPropertyButtonStyle::button);
    // An icon name that is not known ends up as 0, the same as having no icon.
    EXPECT_EQ(proxy->buttons()[0]->fontAwesomeIcon(), 0);
    // The stored value is dereferenced only if it really is a boolean. Otherwise the expression
    // gives true, so a value of another type fails the comparison instead of reading an empty
    // optional.
    EXPECT_EQ(proxy->buttons()[0]->falseValue().value->as<bool>() ? *proxy->buttons()[0]->falseValue().value->as<bool>() : true, false);
    EXPECT_FALSE(proxy->buttons()[0]->controlsGlobalOverride());

    // A button's id that is no text is passed over in favour of property, where the same in a
    // number makes its kind unreadable. The chosen name is then written as the id.
    auto custom = devProperty(R"({"buttons":{"items":[{"id":5,"property":"x"}]}})").buttons->items->front();
    EXPECT_EQ(custom.customProperty, "x");
    EXPECT_EQ(custom.written()["id"], "x");
    // An unset style is written out as button, while an unknown one is written back as it came,
    // although the package treats both as button.
    EXPECT_EQ(devProperty(R"({"buttons":{}})").buttons->written(), Platform::JSON::parse(R"({"style":"button"})"));
    EXPECT_EQ(devProperty(R"({"buttons":{"style":"fancy"}})").buttons->written(), Platform::JSON::parse(R"({"style":"fancy"})"));
}

TEST(DevPropertyKinds, Slider)
{
    // A slider without settings runs from 0 to 100 and defaults to 0. Ticks, rounding and snapping
    // are stored as false rather than left out, and the units as an empty text. The content list
    // appears only when the JSON has items, and each label needs a title: one without it makes the
    // whole kind unreadable.
    const Row rows[] {
        { "no bounds, no ticks", R"({"id":"w","slider":{}})", R"({"w":{"R":{"responsiveValues":{"base":{"I":0}}}}})",
            R"({"title":"","propertyName":"w","responsive":true,"kind":"slider","slider":{"propertyName":"w","min":{"I":0},"max":{"I":100},"round":{"B":false},"ticks":{"B":false},"units":{"S":""},"snap":{"B":false}}})" },
        { "labels", R"({"id":"w","slider":{"default":40,"items":[{"value":"a","title":"A"},{"value":"b","title":"B"}]}})",
            R"({"w":{"R":{"responsiveValues":{"base":{"I":40}}}}})",
            R"({"title":"","propertyName":"w","responsive":true,"kind":"slider","slider":{"propertyName":"w","min":{"I":0},"max":{"I":100},"round":{"B":false},"ticks":{"B":false},"units":{"S":""},"snap":{"B":false},"content":[{"value":"a","title":"A"},{"value":"b","title":"B"}]}})" },
        { "a label without title is unreadable", R"({"id":"w","slider":{"items":[{"value":"a"}]}})", "{}", "none" },
        { "per breakpoint", R"({"id":"w","slider":{"default":{"base":1,"md":2}}})", R"({"w":{"R":{"responsiveValues":{"base":{"I":1},"md":{"I":2}}}}})", "" },
    };
    for (const auto& row : rows)
        check(row);
    auto plain = Property::Proxy(devProperty(R"({"slider":{}})")).slider();
    EXPECT_EQ(plain->min(), 0);
    EXPECT_EQ(plain->max(), 100);
    // The proxy gives ticks as a number, so the false in the package corresponds to 0 here.
    EXPECT_EQ(plain->ticks(), 0);
    // Without items the titles are unset, whereas an empty items list gives an empty vector, as
    // checked further down for the values.
    EXPECT_FALSE(plain->contentTitles());
    // Index 1 is the row named "labels". The proxy splits its list into two vectors of the same
    // order, so position i in one belongs to position i in the other.
    auto labelled = Property::Proxy(devProperty(rows[1].json)).slider();
    EXPECT_EQ(labelled->contentTitles(), (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ(labelled->contentValues(), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(Property::Proxy(devProperty(R"({"slider":{"items":[]}})")).slider()->contentValues(), std::vector<std::string>());
    // As with a select, a name given only as propertyName is written as the id too.
    EXPECT_EQ(devProperty(R"({"slider":{"propertyName":"p"}})").slider->written()["id"], "p");
}

TEST(DevPropertyKinds, ResourceMultiCollectionAndMarkers)
{
    // Resource, collection and information fields come out as not responsive and without defaults,
    // while multi stays responsive and starts with an empty text and a size of 4. An empty accepts
    // is kept as an empty text and is not the same as a missing one, which the first row leaves
    // out of the package. Wrong types fail resource and multi, but a numeric collection identifier
    // is tolerated. The packaged collection and information are empty objects, so their content
    // needs the checks below the loop.
    const Row rows[] {
        { "empty resource", R"({"responsive":true,"resource":{}})", "{}",
            R"({"title":"","propertyName":"","responsive":false,"kind":"resource","resource":{"propertyName":"","types":[]}})" },
        { "accepts and excludes unchanged", R"({"resource":{"accepts":"","excludes":"!svg","types":["image"]}})", "",
            R"({"title":"","propertyName":"","responsive":false,"kind":"resource","resource":{"propertyName":"","types":["image"],"accepts":"","excludes":"!svg"}})" },
        { "types as text is unreadable", R"({"resource":{"types":"image"}})", "{}", "none" },
        { "empty multi", R"({"id":"m","multi":{}})", R"({"m":{"R":{"responsiveValues":{"base":{"S":""}}}}})",
            R"({"title":"","propertyName":"m","responsive":true,"kind":"multi","multi":{"propertyName":"m","size":4}})" },
        { "multi size as text is unreadable", R"({"id":"m","multi":{"size":"4"}})", "{}", "none" },
        { "multi per breakpoint", R"({"id":"m","multi":{"size":7,"default":{"base":"a","md":"b"}}})",
            R"({"m":{"R":{"responsiveValues":{"base":{"S":"a"},"md":{"S":"b"}}}}})",
            R"({"title":"","propertyName":"m","responsive":true,"kind":"multi","multi":{"propertyName":"m","size":7}})" },
        { "collection", R"({"collection":{"identifier":"team"}})", "{}",
            R"({"title":"","propertyName":"","responsive":false,"kind":"collection","collection":{}})" },
        { "collection identifier of another type", R"({"collection":{"identifier":3}})", "{}", "" },
        { "information carries no text", R"({"information":{"text":"hello"}})", "{}",
            R"({"title":"","propertyName":"","responsive":false,"kind":"info","information":{}})" },
    };
    for (const auto& row : rows)
        check(row);
    // Index 1 is the row with accepts and excludes. The exclamation mark in "!svg" must arrive
    // untouched.
    auto resource = Property::Proxy(devProperty(rows[1].json)).resource();
    EXPECT_EQ(resource->accepts(), "");
    EXPECT_EQ(resource->excludes(), "!svg");
    EXPECT_EQ(Property::Proxy(devProperty(R"({"multi":{"size":9}})")).multi()->size(), 9);
    EXPECT_EQ(Property::Proxy(devProperty(R"({"collection":{"identifier":"team"}})")).collection()->identifier(), "team");
    // The numeric identifier becomes an empty text and the collection itself stays readable.
    EXPECT_EQ(Property::Proxy(devProperty(R"({"collection":{"identifier":3}})")).collection()->identifier(), "");
    // The packaged JSON has no identifier, but the element property built from the same record
    // does carry it.
    EXPECT_EQ(devProperty(R"({"collection":{"identifier":"team"}})").elementProperty()->collection->identifier, "team");
}

TEST(DevPropertyKinds, WriteThenReadGivesEqualRecords)
{
    // The samples combine settings that are easy to lose when writing: dark shades, maps by
    // breakpoint, negative and fractional numbers, flags set to false and items without any field.
    // They need not equal their own written form, since a heading given as 1 is written as an
    // empty object; what must agree is the first and the second writing.
    const char* properties[] {
        R"({"id":"bg","themeColor":{"default":{"name":"a","brightness":50,"darkName":"b","darkBrightness":950}}})",
        R"({"id":"f","themeFont":{"default":{"base":{"name":"x"},"md":{}}}})",
        R"({"id":"f","themeTextStyle":{"default":{"name":"lead"}}})",
        R"({"id":"p","themeSpacing":{"mode":"margin","allowNegative":true,"default":{"base":{"value":"sm","negateTop":true},"md":{"custom":true,"value":"3px","top":4}}}})",
        R"({"id":"p","themeSpacing":{"default":{"custom":true,"left":9}}})",
        R"j({"id":"s","themeShadow":{"mode":"text","default":{"name":"n","shadows":[{"inner":true,"x":1.5,"y":-2,"blur":3,"color":"rgba(255,128,0,0.25)"}]}}})j",
        R"({"id":"s","themeShadow":{"default":{"base":{"name":"sm"},"lg":{"shadows":[{"x":1}]}}}})",
        R"({"id":"b","themeBorderWidth":{"mode":"m","default":{"base":{"top":"2"},"md":{"custom":true,"right":3}}}})",
        R"({"id":"r","themeBorderRadius":{"default":{"custom":true,"bottomRight":5}}})",
        R"({"id":"i","inputs":{"items":[{"default":{"base":"a","md":"b"},"subtitle":"s","property":"c","format":"f"},{"default":true}]}})",
        R"({"date":{"propertyName":"d"}})",
        R"({"select":{"id":"s","items":[{"title":"A","value":"a"},{"value":2.5}],"default":{"base":"a","md":"b"}}})",
        R"({"segmented":{"propertyName":"s","items":[{"icon":"i","value":false}],"default":"x"}})",
        R"({"id":"c","colors":{"allowsOpacity":false,"prefix":"bg","items":[{"default":"#fff","subtitle":"s","property":"x"},{}]}})",
        R"({"id":"n","numbers":{"units":"px","items":[{"min":1,"max":9.5,"round":false,"subtitle":"s","default":3,"property":"z","format":"f"}]}})",
        R"({"link":{"propertyName":"l","subtitle":"s","absoluteURL":false}})",
        R"({"heading":1,"divider":"yes"})",
        R"({"id":"b","buttons":{"radio":true,"style":"radio","items":[{"falseValue":"off","trueValue":"on","value":"v","icon":"fa-home","subtitle":"s","default":true,"id":"c","style":"checkbox"},{}]}})",
        R"({"id":"w","slider":{"min":1,"max":5,"round":true,"ticks":4,"units":"px","snap":true,"items":[{"value":"a","title":"A"}],"default":{"base":2,"md":3}}})",
        R"({"resource":{"propertyName":"r","types":["image"],"accepts":"image/*","excludes":"svg"}})",
        R"({"id":"m","multi":{"size":3,"default":"x"}})",
        R"({"collection":{"identifier":"c"},"information":{"text":"t"}})",
    };
    TestSupport::CapturedLines lines;
    for (const char* json : properties)
        checkRoundTrip(json);
}

TEST(DevPropertyKinds, AnUnknownKeyIsWrittenBackUnchanged)
{
    // Neither "note" nor "extra" is read into a field, so both can return only if the record and
    // its item keep the JSON they came from.
    auto property = devProperty(R"({"select":{"id":"a","note":{"x":[1,2]},"items":[{"value":"v","extra":true}]}})");
    // The name is changed in memory after reading, so the kept JSON still says "a" while the field
    // says "b".
    property.select->propertyName = "b";
    auto written = property.select->written();
    EXPECT_EQ(written["note"], Platform::JSON::parse(R"({"x":[1,2]})"));
    EXPECT_EQ(written["items"][0]["extra"], true);
    // Fields win over the kept JSON when both have a value; otherwise an edit would be undone by
    // the old id on the next read.
    EXPECT_EQ(written["id"], "b");
}

TEST(DevPropertyKinds, TwoConversionsGiveDifferentItemIds)
{
    // One property carries six kinds with one item each, so a single record serves all the
    // comparisons.
    const char* json = R"({"id":"p","buttons":{"items":[{"propertyName":"a"}]},"colors":{"items":[{}]},"inputs":{"items":[{}]},"numbers":{"items":[{}]},"select":{"items":[{}]},"segmented":{"items":[{}]}})";
    auto property = devProperty(json);
    // Both sides convert the same record, so only a fresh id per conversion can make them differ.
    // It is also why the packaged text in the tables is compared with its ids dropped.
    EXPECT_NE(property.buttons->makeElementButtons().buttons[0].id, property.buttons->makeElementButtons().buttons[0].id);
    EXPECT_NE(property.colors->makeElementColors().colors[0].id, property.colors->makeElementColors().colors[0].id);
    EXPECT_NE(property.inputs->makeElementInputs().inputs[0].id, property.inputs->makeElementInputs().inputs[0].id);
    EXPECT_NE(property.numbers->makeElementNumbers().numbers[0].id, property.numbers->makeElementNumbers().numbers[0].id);
    EXPECT_NE(property.select->makePackagedSelect().items[0].id, property.select->makePackagedSelect().items[0].id);
    EXPECT_NE(property.segmented->makePackagedSegmented().items[0].id, property.segmented->makePackagedSegmented().items[0].id);
    // The element property as a whole gets a new identifier per call too, so a caller that needs a
    // stable one has to hold on to a single result.
    EXPECT_NE(property.elementProperty()->identifier, property.elementProperty()->identifier);
}
