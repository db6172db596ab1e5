/*
 * Checks when a property counts as modified and which context keys it controls. For the first
 * question a value and a default are stored under the same key in two contexts, and the property's
 * JSON decides how they are compared: rounded or exact, by theme id or by custom values. A
 * separate test calls the value comparison directly for NaN, infinity and huge numbers. The last
 * test covers the key names, which come from different places depending on the kind of property.
 */
#include "support/InspectorFixture.h"

#include <Platform/Color.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace TNZelvoInspectorTests;
using TNZelvoInspector::isPropertyModified;
using TNZelvoInspector::propertyNames;

namespace {

// The round flag is true here, so values are compared after rounding; the numbers property below
// has it set to false and is compared exactly.
const std::string slider = R"({"identifier":"G","responsive":false,"kind":"slider","slider":{"propertyName":"v","min":{"I":0},"max":{"I":10},)"
                           R"("round":{"B":true},"ticks":{"I":0},"units":{"S":"px"},"snap":{"B":false}}})";
// The outer name is n but the single number inside is named v. The rows store their values under
// v, so the comparison has to use the names of the inner numbers.
const std::string numbers = R"({"identifier":"N","responsive":false,"kind":"numbers","numbers":{"propertyName":"n","units":"",)"
                            R"("numbers":[{"id":"1","propertyName":"v","min":{"I":0},"max":{"I":10},"round":false}]}})";
const std::string text = R"({"identifier":"T","responsive":true,"kind":"segmented","segmented":{"propertyName":"v","items":[]}})";
const std::string spacing = R"({"identifier":"S","responsive":true,"kind":"themeSpacing","themeSpacing":{"propertyName":"v","mode":"padding","allowNegative":false}})";
const std::string shadow = R"({"identifier":"H","responsive":true,"kind":"themeShadow","themeShadow":{"propertyName":"v","mode":"box"}})";

// Without an id the value leaves singleId empty, which is the case that must count as md. With
// custom set to true the ids are still stored but must not influence the comparison.
TNZelvoExtensions::TNThemeSpacingValue themeSpacing(std::optional<std::string> singleId, bool custom = false)
{
    TNZelvoExtensions::TNThemeSpacingValue value;
    value.useCustomSpacing = custom;
    value.singleId = std::move(singleId);
    return value;
}

TNZelvoExtensions::TNThemeShadowValue oneLayerShadow()
{
    using Layer = TNZelvoExtensions::TNThemeShadowValue::Shadow;
    // Each call creates a new layer object, so two results agree in colour and measures without
    // being the same layer. The shadow row in the table depends on this.
    return { "lg", { std::make_shared<Layer>(false, Platform::Color(0, 0, 0, 0.5), std::nullopt, 10, 0, 5) } };
}

}

TEST(ModificationTest, ComparesWhatThePropertyControls)
{
    struct Row {
        const char* description;
        std::string property;
        std::optional<ContextValue> value;
        std::optional<ContextValue> defaultValue;
        bool modified;
    };
    // Rounding takes halves away from zero: 2.4 becomes 2 and equals the default, 2.6 becomes 3
    // and differs, and -2.5 becomes -3, where rounding to even would give -2. Number types do not
    // matter, so integer 2 equals double 2.0. A responsive map with just a base entry equals the
    // plain value, but a further md entry makes it modified.
    const Row rows[] = {
        { "slider with round: 2.4 against 2", slider, ContextValue::float_(2.4f), ContextValue::integer(2), false },
        { "slider with round: 2.6 against 2", slider, ContextValue::float_(2.6f), ContextValue::integer(2), true },
        { "slider with round: -2.5 against -3", slider, ContextValue::float_(-2.5f), ContextValue::double_(-3), false },
        { "numbers without round: 2.4 against 2", numbers, ContextValue::float_(2.4f), ContextValue::integer(2), true },
        { "numbers without round: 2 against 2.0", numbers, ContextValue::integer(2), ContextValue::double_(2.0), false },
        { "responsive base entry against the plain value", text, responsive({ { "base", "x" } }), ContextValue::string("x"), false },
        { "a second prefix", text, responsive({ { "base", "x" }, { "md", "y" } }), ContextValue::string("x"), true },
        { "both absent", text, std::nullopt, std::nullopt, false },
        { "only the value present", text, ContextValue::string("x"), std::nullopt, true },
        { "only the default present", text, std::nullopt, ContextValue::string("x"), true },
        { "spacing theme mode: no singleId counts as md", spacing, ContextValue::themeSpacing(themeSpacing(std::nullopt)),
            ContextValue::themeSpacing(themeSpacing("md")), false },
        { "spacing theme mode: another id", spacing, ContextValue::themeSpacing(themeSpacing("lg")), ContextValue::themeSpacing(themeSpacing("md")),
            true },
        { "spacing custom mode ignores the ids", spacing, ContextValue::themeSpacing(themeSpacing("lg", true)),
            ContextValue::themeSpacing(themeSpacing("md", true)), false },
        { "shadows differing in layer ids only", shadow, ContextValue::themeShadow(oneLayerShadow()), ContextValue::themeShadow(oneLayerShadow()),
            false },
    };
    for (const auto& row : rows) {
        // The two contexts are not linked, so a value missing from one cannot be filled in from
        // the other.
        auto context = Context::make();
        auto defaults = Context::make();
        // An absent value is left unset, which gives the rows where one side or both have nothing.
        // Nothing on both sides is unmodified; nothing on one side is modified.
        if (row.value)
            context->setValue<std::optional<ContextValue>>("v", row.value);
        if (row.defaultValue)
            defaults->setValue<std::optional<ContextValue>>("v", row.defaultValue);
        EXPECT_EQ(isPropertyModified(*context, *defaults, *property(row.property)), row.modified) << row.description;
    }
}

TEST(ModificationTest, NumbersThatAreNoNumbersNeverEqual)
{
    using TNZelvoInspector::Rounding;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // NaN is unequal to itself, and neither rounding mode may change that, for instance by
    // comparing bits or converting to an integer first.
    EXPECT_FALSE(TNZelvoInspector::contextValuesEqual(ContextValue::float_(nan), ContextValue::float_(nan), Rounding::exact));
    EXPECT_FALSE(TNZelvoInspector::contextValuesEqual(ContextValue::float_(nan), ContextValue::float_(nan), Rounding::rounded));
    // Infinity survives rounding and the change from float to double, so it still equals itself.
    EXPECT_TRUE(TNZelvoInspector::contextValuesEqual(ContextValue::float_(infinity), ContextValue::double_(infinity), Rounding::rounded));
    // The largest 64-bit integer is about 9.2e18, far below 1e30. Converting the float to that
    // integer type would be out of range, and a result clamped to the maximum would wrongly look
    // equal.
    EXPECT_FALSE(TNZelvoInspector::contextValuesEqual(ContextValue::float_(1e30f), ContextValue::integer(std::numeric_limits<std::int64_t>::max()),
        Rounding::rounded))
        << "rounded as floats, never through an integer";
    // A string is not parsed for the comparison, so the text 2 and the number 2 differ.
    EXPECT_FALSE(TNZelvoInspector::contextValuesEqual(ContextValue::string("2"), ContextValue::integer(2), Rounding::exact));
}

TEST(PropertyNames, KeysThePropertyControls)
{
    struct Row {
        const char* description;
        std::string json;
        std::vector<std::string> names;
    };
    // Buttons give the names of the single buttons and not the outer name x, so an empty button
    // list gives no names. Inputs do the opposite and give their outer name t, not title. When a
    // colours block stands beside the buttons, the kind decides and fill is left out. A date and a
    // detail give nothing, although both carry a propertyName.
    const Row rows[] = {
        { "buttons in order",
            R"({"identifier":"B","responsive":false,"kind":"buttons","buttons":{"propertyName":"x","radio":false,"style":"button","buttons":[)"
            R"({"id":"1","propertyName":"a","fontAwesomeIcon":0,"falseValue":{"B":false},"trueValue":{"B":true}},{"id":"2","propertyName":"b","fontAwesomeIcon":0,"falseValue":{"B":false},"trueValue":{"B":true}},)"
            R"({"id":"3","propertyName":"c","fontAwesomeIcon":0,"falseValue":{"B":false},"trueValue":{"B":true}}]}})",
            { "a", "b", "c" } },
        { "buttons beside colours give the buttons'",
            R"({"identifier":"B","responsive":false,"kind":"buttons","buttons":{"propertyName":"x","radio":false,"style":"button","buttons":[)"
            R"({"id":"1","propertyName":"a","fontAwesomeIcon":0,"falseValue":{"B":false},"trueValue":{"B":true}}]},)"
            R"("colors":{"propertyName":"y","allowsOpacity":true,"prefix":{"S":""},"colors":[{"id":"1","propertyName":"fill"}]}})",
            { "a" } },
        { "no buttons", R"({"identifier":"B","responsive":false,"kind":"buttons","buttons":{"propertyName":"x","radio":false,"style":"button","buttons":[]}})",
            {} },
        { "inputs give the inputs property's own name",
            R"({"identifier":"I","responsive":false,"kind":"inputs","inputs":{"propertyName":"t","inputs":[{"id":"1","propertyName":"title"}]}})", { "t" } },
        { "a single-value kind", slider, { "v" } },
        { "a date", R"({"identifier":"D","responsive":false,"kind":"date","date":{"propertyName":"when"}})", {} },
        { "a detail", R"({"identifier":"D","responsive":false,"kind":"detail","detail":{"propertyName":"more"}})", {} },
    };
    for (const auto& row : rows)
        EXPECT_EQ(propertyNames(*property(row.json)), row.names) << row.description;
}
