/*
 * Decodes small JSON objects into payload types, wraps them in their Proxy classes and checks what
 * the getters answer. Text goes through decoded<T>, the payload goes into T::Proxy, and the
 * expectations then run on the adapter instead of the JSON. Slider gets the closest look because
 * its settings accept numbers, booleans and text alike. The list kinds are checked for order and
 * for how entries are wrapped, and the last test builds a file acceptance rule from a payload. The
 * tests share no state, so they can run in any order.
 */
#include "TNElement/PropertyPayloadProxies.h"

#include <Platform/JSONCoding.h>
#include <TNZelvoExtensions/ResourceAcceptRule.h>

#include <gtest/gtest.h>

using namespace TNElement;
using namespace TNElement::Payload;

namespace {

// T appears only as the return type and cannot be deduced, so callers have to name it, as in
// decoded<Slider>(text).
template <typename T>
T decoded(std::string_view json)
{
    return Platform::JSONDecoder().decode<T>(json);
}

// Joins the pieces without checking them. settings must hold at least one member because a comma
// already stands before it, and content has to bring its own leading comma: "min":0 followed by
// ,"content":[] gives {"propertyName":"w","min":0,"content":[]}.
std::string sliderJSON(const std::string& settings, const std::string& content = "")
{
    return R"({"propertyName":"w",)" + settings + content + "}";
}

}

// Each row pairs raw settings with the values expected after conversion. Text that reads as a
// number counts as one ("5" gives 5, "1e2" gives 100), other text gives 0 ("five"), and false
// gives 0 ticks. For the flags, 1 and the text "true" are true while "yes" is false. units turns
// 12 into "12" and true into "true".
TEST(PropertyPayloadProxies, SliderReadsItsDynamicSettings)
{
    struct Row {
        const char* description;
        std::string settings;
        float min, max;
        bool round;
        float ticks;
        std::string units;
        bool snap;
    };
    const Row rows[] {
        { "numbers and booleans", R"("min":0,"max":100,"round":true,"ticks":4,"units":"px","snap":true)", 0, 100, true, 4, "px", true },
        { "min as the text 5", R"("min":"5","max":1.5,"round":1,"ticks":false,"units":12,"snap":"true")", 5, 1.5f, true, 0, "12", true },
        { "min as the text five", R"("min":"five","max":"1e2","round":"yes","ticks":"2","units":true,"snap":1)", 0, 100, false, 2, "true", true },
        { "round 0 and a negative int", R"("min":-3,"max":0,"round":0,"ticks":0.5,"units":"","snap":false)", -3, 0, false, 0.5f, "", false },
    };
    for (const auto& row : rows) {
        Slider::Proxy proxy(decoded<Slider>(sliderJSON(row.settings)));
        EXPECT_EQ(proxy.propertyName(), "w") << row.description;
        // Exact float comparison works here because the expected values are whole numbers, 1.5 or
        // 0.5, which binary floats hold without rounding.
        EXPECT_EQ(proxy.min(), row.min) << row.description;
        EXPECT_EQ(proxy.max(), row.max) << row.description;
        EXPECT_EQ(proxy.round(), row.round) << row.description;
        EXPECT_EQ(proxy.ticks(), row.ticks) << row.description;
        EXPECT_EQ(proxy.units(), row.units) << row.description;
        EXPECT_EQ(proxy.snap(), row.snap) << row.description;
    }
}

TEST(PropertyPayloadProxies, SliderStopsAbsentEmptyAndInOrder)
{
    // Holds the settings without a content key, so that the three sliders below differ only in
    // their stops.
    const std::string settings = R"("min":0,"max":1,"round":false,"ticks":0,"units":"","snap":false)";
    Slider::Proxy absent(decoded<Slider>(sliderJSON(settings)));
    EXPECT_FALSE(absent.contentTitles());
    EXPECT_FALSE(absent.contentValues());

    Slider::Proxy empty(decoded<Slider>(sliderJSON(settings, R"(,"content":[])")));
    // An empty array is a present but empty list, unlike the missing key above, which gives no
    // list. The fatal check guards the dereference on the next line.
    ASSERT_TRUE(empty.contentTitles());
    EXPECT_TRUE(empty.contentTitles()->empty());
    ASSERT_TRUE(empty.contentValues());
    EXPECT_TRUE(empty.contentValues()->empty());

    // Titles and values come back as two parallel lists: index 0 of both belongs to the stop
    // "One", index 1 to "Two".
    Slider::Proxy stops(decoded<Slider>(sliderJSON(settings, R"(,"content":[{"value":"1","title":"One"},{"value":"2","title":"Two"}])")));
    EXPECT_EQ(stops.contentTitles(), (std::vector<std::string> { "One", "Two" }));
    EXPECT_EQ(stops.contentValues(), (std::vector<std::string> { "1", "2" }));
}

TEST(PropertyPayloadProxies, ListGettersWrapEachEntryInOrderAndAnswerValuesAsText)
{
    Select::Proxy select(decoded<Select>(R"({"propertyName":"s","items":[{"title":"Two","value":2},{"title":"Yes","value":true},{"title":"Half","value":1.5}]})"));
    // Keeping this list alive matters for the pointer comparison below: its adapters still occupy
    // their addresses, so an adapter from a second call cannot reuse one by chance.
    auto items = select.items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->title(), "Two");
    EXPECT_EQ(items[0]->value(), "2");
    EXPECT_EQ(items[1]->value(), "true");
    EXPECT_EQ(items[2]->value(), "1.5");
    // A new adapter at every call.
    EXPECT_NE(select.items()[0].get(), items[0].get());

    Segmented::Proxy segmented(decoded<Segmented>(R"({"propertyName":"a","items":[{"icon":"l","title":"Left","value":"left"}]})"));
    ASSERT_EQ(segmented.items().size(), 1u);
    EXPECT_EQ(segmented.items()[0]->icon(), "l");
    EXPECT_EQ(segmented.items()[0]->value(), "left");

    // The first button fills the optional subtitle and the second leaves it out, which must answer
    // as absent. The first button's JSON says nothing about a global override, and that reads as
    // false. Its icon number and its text for the on state pass through unchanged.
    Buttons::Proxy buttons(decoded<Buttons>(
        R"({"propertyName":"b","radio":true,"style":"checkbox","buttons":[{"id":"1","propertyName":"x","falseValue":"off","trueValue":"on","fontAwesomeIcon":7,"subtitle":"X"},{"id":"2","propertyName":"y","falseValue":0,"trueValue":1,"fontAwesomeIcon":0}]})"));
    EXPECT_TRUE(buttons.radio());
    EXPECT_EQ(buttons.style(), TNElementPropertyButtonStyle::checkbox);
    auto list = buttons.buttons();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FALSE(list[0]->controlsGlobalOverride());
    EXPECT_EQ(list[0]->propertyName(), "x");
    EXPECT_EQ(list[0]->fontAwesomeIcon(), 7);
    EXPECT_EQ(list[0]->subtitle(), "X");
    EXPECT_EQ(list[0]->trueValue().stringValue(), "on");
    EXPECT_EQ(list[1]->propertyName(), "y");
    EXPECT_FALSE(list[1]->subtitle());

    // Empty arrays must decode and give empty lists; a style other than the checkbox above is used
    // here too.
    Buttons::Proxy none(decoded<Buttons>(R"({"propertyName":"b","radio":false,"style":"button","buttons":[]})"));
    EXPECT_TRUE(none.buttons().empty());

    Numbers::Proxy numbers(decoded<Numbers>(R"({"propertyName":"n","numbers":[{"id":"1","propertyName":"a","min":0,"max":1,"round":false,"subtitle":"A"}],"units":"px"})"));
    ASSERT_EQ(numbers.numbers().size(), 1u);
    EXPECT_FALSE(numbers.numbers()[0]->round());
    EXPECT_EQ(numbers.numbers()[0]->subtitle(), "A");

    Inputs::Proxy inputs(decoded<Inputs>(R"({"propertyName":"i","inputs":[{"id":"1","propertyName":"a"},{"id":"2","propertyName":"b"}]})"));
    EXPECT_EQ(inputs.propertyName(), "i");
    ASSERT_EQ(inputs.inputs().size(), 2u);
    EXPECT_EQ(inputs.inputs()[1]->propertyName(), "b");

    Colors::Proxy colors(decoded<Colors>(R"({"propertyName":"c","allowsOpacity":true,"prefix":"","colors":[]})"));
    EXPECT_TRUE(colors.colors().empty());
}

TEST(PropertyPayloadProxies, SingleValueKindsAnswerTheirFields)
{
    // Optional fields left out of the JSON, such as subtitle, absoluteURL and accepts, must answer
    // as absent or false and must not stop the decoding.
    Link::Proxy link(decoded<Link>(R"({"propertyName":"href"})"));
    EXPECT_EQ(link.propertyName(), "href");
    EXPECT_FALSE(link.subtitle());
    EXPECT_FALSE(link.absoluteURL());

    Resource::Proxy resource(decoded<Resource>(R"({"propertyName":"r","types":[]})"));
    EXPECT_TRUE(resource.types().empty());
    EXPECT_FALSE(resource.accepts());

    ThemeSpacing::Proxy spacing(decoded<ThemeSpacing>(R"({"propertyName":"s","mode":"inset","allowNegative":true})"));
    EXPECT_EQ(spacing.mode(), "inset");
    EXPECT_TRUE(spacing.allowNegative());

    ThemeShadow::Proxy shadow(decoded<ThemeShadow>(R"({"propertyName":"sh","mode":"text"})"));
    EXPECT_EQ(shadow.propertyName(), "sh");
    // The mode is read from the payload behind the adapter, through its property member. The
    // std::string makes this a comparison of characters even if rawValue returns a plain pointer.
    EXPECT_EQ(std::string(rawValue(shadow.property.mode)), "text");

    Multi::Proxy multi(decoded<Multi>(R"({"propertyName":"m","size":0})"));
    EXPECT_EQ(multi.size(), 0);
    Collection::Proxy collection(decoded<Collection>(R"({"identifier":"rows"})"));
    EXPECT_EQ(collection.identifier(), "rows");
}

TEST(PropertyPayloadProxies, ButtonStyleTextsMatchExactly)
{
    // The enumerator carries an underscore because switch is a C++ keyword, while the text in JSON
    // does not. Matching is case sensitive, and unknown text gives nullopt with no fallback style.
    EXPECT_EQ(buttonStyleFromRawValue("switch"), TNElementPropertyButtonStyle::switch_);
    EXPECT_EQ(buttonStyleFromRawValue("Switch"), std::nullopt);
    EXPECT_EQ(buttonStyleFromRawValue("toggle"), std::nullopt);
    EXPECT_STREQ(rawValue(TNElementPropertyButtonStyle::checkbox), "checkbox");
}

TEST(PropertyPayloadProxies, ResourceAcceptRuleIsBuiltFromAcceptsExcludesAndTypes)
{
    using File = TNZelvoExtensions::ResourceAcceptRule::FileDescriptor;
    const File png("png", "image/png");
    const File gif("gif", "image/gif");
    const File pdf("pdf", "application/pdf");
    struct Row {
        const char* json;
        bool acceptsAll;
        bool png, gif, pdf;
    };
    const Row rows[] = {
        { R"({"propertyName":"r","types":[]})", true, true, true, true },
        { R"({"propertyName":"r","types":[],"accepts":"image/*"})", false, true, true, false },
        { R"({"propertyName":"r","types":[],"accepts":"image/*","excludes":".gif"})", false, true, false, false },
        { R"({"propertyName":"r","types":[],"excludes":".gif"})", false, true, false, true },
        { R"({"propertyName":"r","types":["pdf"]})", false, false, false, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        const auto payload = decoded<Resource>(row.json);
        const Resource::Proxy proxy(payload);
        const auto rule = proxy.acceptRule();
        // The adapter's rule has to equal the payload's own, so the two ways of asking cannot
        // drift apart.
        EXPECT_EQ(rule, payload.acceptRule());
        EXPECT_EQ(rule.acceptsAll(), row.acceptsAll);
        EXPECT_EQ(rule.allows(png), row.png);
        EXPECT_EQ(rule.allows(gif), row.gif);
        EXPECT_EQ(rule.allows(pdf), row.pdf);
    }
}
