/*
 * Checks how a group of buttons, checkboxes or switches behaves as one model built from a property
 * description. A fixture hands the property, a context, a page and one node to the model registry;
 * the tests then write through the sub-models and look at the requests the page recorded. A write
 * therefore shows up as a list of calls, and reaches the context when a test has connected the
 * page to it. Heights, titles, icon glyphs, the enable rule and global overrides are covered too.
 */
#include "support/ControlProperties.h"

#include <TNZelvoInspector/ButtonsContextModel.h>

#include <TNElement/PropertyKindProtocols.h>

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;

namespace {

struct ButtonsFixture {
    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    std::shared_ptr<TestNode> node = std::make_shared<TestNode>();
    ModelRegistry registry;

    ButtonsFixture() { registerBuiltins(registry); }

    // The cast gives null when the registry made another kind of model or none. The context is
    // read at the time of the call, so replacing it affects models built afterwards, and a null
    // withPage selects the fixture's page rather than no page.
    std::shared_ptr<ButtonsContextModel> model(std::shared_ptr<const TNElement::TNElementPropertyProtocol> property,
        std::shared_ptr<TNZelvoExtensions::TNInspectorPageProtocol> withPage = nullptr)
    {
        auto made = makeContextModel(environment.params(std::move(property), context, withPage ? withPage : page, { node }), registry);
        return std::dynamic_pointer_cast<ButtonsContextModel>(made);
    }
};

const char* const styles[] = { "button", "checkbox", "switch" };

std::vector<SubItem> three() { return { { "a" }, { "b" }, { "c" } }; }

}

// A write to one radio button sends that button first and then its siblings in list order. With a,
// b and c and a write to b, the calls are b, a, c, carrying true for b and false for the other
// two.
TEST(ButtonsContextModel, ARadioGroupResetsItsSiblingsThroughThePageInEveryStyle)
{
    for (const char* style : styles) {
        ButtonsFixture fixture;
        // The screen is md while the values are checked at base, so a write that went to the
        // screen's own prefix would fail below.
        fixture.environment.screenId.send("md");
        fixture.context->setValue<std::optional<ContextValue>>("a", responsive({ { "base", "x" } }));
        auto model = fixture.model(buttonsProperty(style, true, three()));
        ASSERT_TRUE(model) << style;
        ASSERT_EQ(model->buttonModels().size(), 3u);
        // Both written values must give the same calls, because a group of three may not be
        // switched off and false is turned into true before it is sent.
        for (bool written : { true, false }) {
            fixture.page->calls.clear();
            model->buttonModels()[1]->setValue(written);
            ASSERT_EQ(fixture.page->calls.size(), 3u) << style;
            EXPECT_EQ(fixture.page->calls[0].propertyName, "b");
            EXPECT_TRUE(fixture.page->calls[0].value->payload<ResponsiveContextValue>()->boolValue("base")) << "radio: false becomes true";
            for (std::size_t i : { 1u, 2u }) {
                const auto& call = fixture.page->calls[i];
                EXPECT_EQ(call.operation, "update") << style;
                EXPECT_EQ(call.propertyName, i == 1 ? "a" : "c") << style;
                EXPECT_EQ(call.title, "Style") << style;
                EXPECT_EQ(call.nodeCount, 1u);
                EXPECT_FALSE(call.dataCollectionId || call.dataCollectionItemId) << style;
                EXPECT_EQ(call.phase, EditPhase::committed);
                auto value = *call.value->payload<ResponsiveContextValue>();
                EXPECT_TRUE(value.hasValueFor("base")) << style << ": the current prefix";
                EXPECT_FALSE(value.boolValue("base")) << style;
            }
        }
        EXPECT_EQ(fixture.context->value<ResponsiveContextValue>("a").boolValue("base"), false) << style << ": the page stores, not the model";
    }
}

// Deselection is refused for a radio group with more than one button. With two radio buttons
// validatedValue(false) comes back as true, while a single radio button or a plain set gets false
// back. True passes unchanged in each row.
TEST(ButtonsContextModel, DeselectionRuleAndValidation)
{
    struct Row {
        const char* description;
        bool radio;
        std::size_t count;
        bool allowsDeselection;
    };
    const Row rows[] = {
        { "a radio group of one may be switched off", true, 1, true },
        { "a radio group of two may not", true, 2, false },
        { "a radio group of three may not", true, 3, false },
        { "a plain set of two may", false, 2, true },
    };
    for (const char* style : styles) {
        for (const auto& row : rows) {
            ButtonsFixture fixture;
            std::vector<SubItem> buttons;
            for (std::size_t i = 0; i < row.count; ++i)
                buttons.push_back({ "k" + std::to_string(i) });
            auto model = fixture.model(buttonsProperty(style, row.radio, buttons));
            for (const auto& sub : model->buttonModels()) {
                EXPECT_EQ(sub->allowsDeselection, row.allowsDeselection) << style << ": " << row.description;
                EXPECT_EQ(sub->validatedValue(false), !row.allowsDeselection) << style << ": " << row.description;
                EXPECT_TRUE(sub->validatedValue(true));
            }
        }
    }
}

// Siblings are told apart by property name, not by position. Resetting the second "same" would
// undo the value just written to that property, so it is skipped, and three buttons give two
// calls.
TEST(ButtonsContextModel, SubButtonsOfOneNameNeverResetEachOther)
{
    ButtonsFixture fixture;
    auto model = fixture.model(buttonsProperty("button", true, { { "same" }, { "same" }, { "other" } }));
    model->buttonModels()[0]->setValue(true);
    std::vector<std::string> names;
    for (const auto& call : fixture.page->calls)
        names.push_back(call.propertyName);
    EXPECT_EQ(names, (std::vector<std::string> { "same", "other" }));
}

TEST(ButtonsContextModel, NoContextResetsNoSibling)
{
    ButtonsFixture fixture;
    // This must come before model(), because the context is handed over when the model is built.
    fixture.context = nullptr;
    auto withoutContext = fixture.model(buttonsProperty("button", true, three()));
    withoutContext->buttonModels()[0]->setValue(true);
    ASSERT_EQ(fixture.page->calls.size(), 1u) << "the written button only: without a context no sibling is reset";
    EXPECT_EQ(fixture.page->calls[0].propertyName, "a");
}

// The toggle looks at each button's own state at the current screen prefix, not at one state for
// the group. At md, a has a value of its own and loses it, while b has a base value alone and
// gains one. Without a prefix, or for a property that is not responsive, nothing is sent.
TEST(ButtonsContextModel, ResponsiveToggleMovesEachSubButtonOnItsOwn)
{
    struct Row {
        const char* description;
        bool responsive;
        std::optional<std::string> screen;
        std::vector<std::string> sentKeys;
    };
    const Row rows[] = {
        { "not responsive", false, "md", {} },
        { "the base screen has no prefix", true, std::nullopt, {} },
        { "a mixed pair", true, "md", { "a", "b" } },
    };
    for (const auto& row : rows) {
        ButtonsFixture fixture;
        // The page needs the context as its store here, since the last checks read the outcome of
        // the toggle from the context.
        fixture.page->store = fixture.context;
        ResponsiveContextValue own;
        own.setBool("base", false);
        own.setBool("md", true);
        fixture.context->setValue<std::optional<ContextValue>>("a", ContextValue::responsive(own));
        fixture.context->setValue<std::optional<ContextValue>>("b", responsive({ { "base", "" } }));
        fixture.environment.screenId.send(row.screen);
        auto model = fixture.model(buttonsProperty("checkbox", false, { { "a" }, { "b" } }, row.responsive));
        model->toggleResponsiveOverride();
        std::vector<std::string> keys;
        for (const auto& call : fixture.page->calls)
            keys.push_back(call.propertyName);
        EXPECT_EQ(keys, row.sentKeys) << row.description;
        if (row.sentKeys.empty())
            continue;
        EXPECT_FALSE(fixture.context->value<ResponsiveContextValue>("a").hasValueFor("md")) << "the overridden one loses its value";
        EXPECT_TRUE(fixture.context->value<ResponsiveContextValue>("b").hasValueFor("md")) << "the other gains one";
    }
}

// A subtitle raises a button row from 20 to 32 and a switch row from 18 to 33, while checkboxes
// stay at 14. An empty subtitle counts as none, and one subtitle is enough to raise the whole row.
TEST(ButtonsContextModel, HeightsByStyleAndSubtitles)
{
    struct Row {
        const char* style;
        std::vector<SubItem> buttons;
        double height;
    };
    const Row rows[] = {
        { "button", { { "a" }, { "b" } }, 20 },
        { "button", { { "a" }, { "b", "Bold" } }, 32 },
        { "button", { { "a", "" } }, 20 },
        { "radio", { { "a", "x" } }, 32 },
        { "checkbox", { { "a" } }, 14 },
        { "checkbox", { { "a", "Italic" } }, 14 },
        { "switch", { { "a" } }, 18 },
        { "switch", { { "a", "On" } }, 33 },
        { "switch", { { "a", "" } }, 18 },
        { "button", {}, 20 },
    };
    for (const auto& row : rows) {
        ButtonsFixture fixture;
        auto model = fixture.model(buttonsProperty(row.style, false, row.buttons));
        EXPECT_EQ(model->height(300), row.height) << row.style << " with " << row.buttons.size() << " buttons";
    }
}

// The button style shows the icon glyph even when there is a subtitle. Checkboxes and switches
// prefer the subtitle and fall back to the glyph, so "bold" reads "Bold" there.
TEST(ButtonsContextModel, TitlesIconsAndToggleState)
{
    ButtonsFixture fixture;
    const std::vector<SubItem> buttons = { { "tnClearTextFormatting", std::nullopt, 0xF00C }, { "bold", "Bold", 0xF032 }, { "none", std::nullopt, 0 } };
    struct Row {
        const char* style;
        std::vector<std::string> titles;
    };
    // The titles are the UTF-8 bytes of the icons above: 0xF00C splits into the bit groups F, 00
    // and 0C and becomes EF 80 8C. Icon 0 gives one NUL byte, written with the length constructor
    // because a plain literal would yield an empty string.
    const Row rows[] = {
        { "button", { "\xEF\x80\x8C", "\xEF\x80\xB2", std::string(1, '\0') } },
        { "checkbox", { "\xEF\x80\x8C", "Bold", std::string(1, '\0') } },
        { "switch", { "\xEF\x80\x8C", "Bold", std::string(1, '\0') } },
    };
    for (const auto& row : rows) {
        auto model = fixture.model(buttonsProperty(row.style, false, buttons));
        std::vector<std::string> titles;
        for (const auto& sub : model->buttonModels())
            titles.push_back(sub->title());
        EXPECT_EQ(titles, row.titles) << row.style;
        EXPECT_EQ(model->buttonModels()[1]->subtitle(), "Bold");
        EXPECT_EQ(model->buttonModels()[0]->subtitle(), "");
    }
    auto plain = fixture.model(buttonsProperty("button", false, buttons));
    EXPECT_FALSE(plain->buttonModels()[0]->toggleable()) << "tnClearTextFormatting is momentary";
    EXPECT_TRUE(plain->buttonModels()[1]->toggleable());
}

// A code point becomes UTF-8 text, and a number that is not a valid one gives an empty string:
// negative, a surrogate such as 0xD800, or above 0x10FFFF. Zero is valid and gives one NUL byte,
// so it stays distinct from invalid input.
TEST(ButtonsContextModel, IconGlyphs)
{
    struct Row {
        std::int64_t codePoint;
        std::string text;
    };
    const Row rows[] = {
        { 0xF00C, "\xEF\x80\x8C" },
        { 0x41, "A" },
        { 0, std::string(1, '\0') },
        { 0x1F600, "\xF0\x9F\x98\x80" },
        { -1, "" },
        { 0xD800, "" },
        { 0x110000, "" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(iconGlyph(row.codePoint), row.text) << row.codePoint;
}

namespace {

/// A sub-button that switches a global override (no packaged property does).
class OverrideButton final : public TNElement::TNElementPropertyButtonProtocol {
public:
    bool controlsGlobalOverride() const override { return true; }
    std::string propertyName() const override { return "showHeader"; }
    std::int64_t fontAwesomeIcon() const override { return 0; }
    std::optional<std::string> subtitle() const override { return "Header"; }
    TNZelvoIL::TNElementValue falseValue() const override { return {}; }
    TNZelvoIL::TNElementValue trueValue() const override { return {}; }
};

}

// The kind of sub-model decides where the state lives. From the same params and button object, the
// switch reads and writes the node's global value, the checkbox reads the context, and the button
// sends an ordinary update.
TEST(ButtonContextModel, AGlobalOverrideSwitchFollowsTheFirstNode)
{
    ButtonsFixture fixture;
    // The context holds nothing for showHeader, so the value read tells which source was used:
    // true from the node, false from the context.
    fixture.node->globalValues["showHeader"] = true;
    auto params = fixture.environment.params(buttonsProperty("switch", false, { { "showHeader" } }), fixture.context, fixture.page, { fixture.node });
    auto button = std::make_shared<OverrideButton>();

    auto sw = ButtonContextModel::make(SubButtonKind::switch_, params, button, true, nullptr);
    EXPECT_FALSE(sw->overrideHandler) << "a switch of a global override has no override of its own";
    EXPECT_TRUE(sw->value()) << "the first node's state";
    sw->setValue(false);
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].operation, "globalValue");
    EXPECT_FALSE(fixture.page->calls[0].flag);

    auto checkbox = ButtonContextModel::make(SubButtonKind::checkbox, params, button, true, nullptr);
    EXPECT_FALSE(checkbox->overrideHandler);
    EXPECT_FALSE(checkbox->value()) << "a checkbox stores a responsive Bool";

    // The switch's globalValue call is still recorded and would make the next count two.
    fixture.page->calls.clear();
    auto plain = ButtonContextModel::make(SubButtonKind::button, params, button, true, nullptr);
    EXPECT_TRUE(plain->overrideHandler) << "a button keeps its override handler";
    plain->setValue(true);
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].operation, "update");
}

// The rule follows the mode key: "rich" enables and "plain" disables. It has to hold at
// construction as well as after a change, hence one model built in each state.
TEST(ButtonsContextModel, TheEnableRuleReachesEverySubModel)
{
    for (const char* style : styles) {
        ButtonsFixture fixture;
        fixture.context->setValue<std::string>("mode", "plain");
        auto late = fixture.model(buttonsProperty(style, false, three(), true, true));
        for (const auto& sub : late->buttonModels())
            EXPECT_FALSE(sub->enabled()) << style << ": built while the rule is false";

        fixture.context->setValue<std::string>("mode", "rich");
        auto model = fixture.model(buttonsProperty(style, false, three(), true, true));
        const auto& subs = model->buttonModels();
        for (const auto& sub : subs)
            EXPECT_TRUE(sub->enabled());
        int announced = 0;
        // Watching the last sub-model shows that the change travels through the whole group; one
        // change of mode must give one announcement.
        auto token = subs[2]->enabledDidChange.sink([&](bool) { ++announced; });
        fixture.context->setValue<std::string>("mode", "plain");
        for (const auto& sub : subs)
            EXPECT_FALSE(sub->enabled()) << style;
        EXPECT_EQ(announced, 1);
        for (const auto& sub : late->buttonModels())
            EXPECT_FALSE(sub->enabled());
    }
}

// A write made directly to the context must reach the sub-model's subscribers. The count is a
// lower bound, so several announcements for one write are accepted.
TEST(ButtonContextModel, AChangeInTheContextAnnouncesTheValue)
{
    ButtonsFixture fixture;
    auto model = fixture.model(buttonsProperty("checkbox", false, three()));
    auto& sub = *model->buttonModels()[0];
    int announced = 0;
    auto token = sub.valueDidChange.sink([&] { ++announced; });
    ResponsiveContextValue on;
    on.setBool("base", true);
    fixture.context->setValue<std::optional<ContextValue>>("a", ContextValue::responsive(on));
    EXPECT_GE(announced, 1);
    EXPECT_TRUE(sub.value());
}
