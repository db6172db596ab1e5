/*
 * Tests how theme values are picked apart for editing. For colours, the current appearance decides
 * whether the light or the dark half of the stored value is read and changed, and each edit must
 * leave the other half as it was. For popups, entries are built from the theme's custom and base
 * layers, and the chosen text is read and written at the current prefix. Edits leave through a
 * TestPage that logs them and stores them in the context the models read, so both the call and its
 * effect can be checked.
 */
#include "support/NewKindModels.h"
#include "support/ThemeValueProperties.h"

#include <TNZelvoInspector/ThemeColorContextModel.h>
#include <TNZelvoInspector/ThemePopupContextModels.h>

#include <TNZelvoIL/DataCollection.h>

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;
using TNZelvoExtensions::Brightness;
using TNZelvoExtensions::TNThemeColorValue;

namespace {

// Holds one page, context and registry per test. The environment is the first member so that it is
// destroyed after everything built on it.
struct ThemeFixture {
    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    ModelRegistry registry;

    ThemeFixture()
    {
        // Both registrations must be done before model() runs, because makeItemModel finds its
        // creators in this registry.
        registerBuiltins(registry);
        registerNewKinds(registry);
        page->store = context;
    }

    // The adjust callback sees the finished parameters just before the model is made, so a test
    // can remove the page or context or add a collection. A wrong class is reported without
    // stopping the test, and the result is then null.
    template <class Model>
    std::shared_ptr<Model> model(std::shared_ptr<const TNElement::TNElementPropertyProtocol> property, std::function<void(VCModelParams&)> adjust = nullptr)
    {
        auto params = environment.params(std::move(property), context, page, { std::make_shared<TestNode>() });
        if (adjust)
            adjust(params);
        auto made = std::dynamic_pointer_cast<Model>(makeItemModel(params, registry));
        EXPECT_TRUE(made);
        return made;
    }
};

// The dark half stays absent unless given. A dark strip with no dark shade is a separate case,
// used in the table below.
TNThemeColorValue colour(std::string strip, Brightness shade, std::optional<std::string> darkStrip = std::nullopt,
    std::optional<Brightness> darkShade = std::nullopt)
{
    return TNThemeColorValue { std::move(strip), shade, std::move(darkStrip), darkShade };
}

}

TEST(ThemeColorModel, ReadsAndWritesTheSideOfTheAppearance)
{
    // An absent stored value leaves the key unset, while written is dereferenced for each row and
    // so must be filled in.
    struct Row {
        const char* description;
        std::optional<TNThemeColorValue> stored;
        bool dark;
        std::function<void(ThemeColorContextModel&)> edit;
        std::optional<TNThemeColorValue> written;
    };
    // The rows show how gaps are filled. With nothing stored, picking 700 in light also writes the
    // default strip "brand". In dark with no dark strip, the light strip "blue" is copied to the
    // dark half beside the new 700. With a dark strip "red" but no dark shade, choosing "green"
    // takes the light shade 300 along. Where a half is complete, only the picked part changes, and
    // in the last row the dark "red" at 800 stays.
    const Row rows[] = {
        { "light, pick 700", std::nullopt, false, [](auto& m) { m.setBrightness(Brightness::sevenHunred); },
            colour("brand", Brightness::sevenHunred) },
        { "dark without a dark strip, pick 700", colour("blue", Brightness::threeHunred), true,
            [](auto& m) { m.setBrightness(Brightness::sevenHunred); }, colour("blue", Brightness::threeHunred, "blue", Brightness::sevenHunred) },
        { "dark with a dark strip, pick 700", colour("blue", Brightness::threeHunred, "red", Brightness::twoHunred), true,
            [](auto& m) { m.setBrightness(Brightness::sevenHunred); }, colour("blue", Brightness::threeHunred, "red", Brightness::sevenHunred) },
        { "dark, a dark strip without shade, choose a strip", colour("blue", Brightness::threeHunred, "red", std::nullopt), true,
            [](auto& m) { m.setStripId("green"); }, colour("blue", Brightness::threeHunred, "green", Brightness::threeHunred) },
        { "light, choose a strip", colour("blue", Brightness::threeHunred, "red", Brightness::eightHunred), false,
            [](auto& m) { m.setStripId("green"); }, colour("green", Brightness::threeHunred, "red", Brightness::eightHunred) },
    };
    for (const auto& row : rows) {
        ThemeFixture fixture;
        if (row.stored)
            fixture.context->setValue<std::optional<ContextValue>>("key", ContextValue::themeColor(*row.stored));
        // The appearance is set before the model is created, so the model has to pick up the
        // current state and not wait for a change.
        fixture.environment.darkMode.send(row.dark);
        auto model = fixture.model<ThemeColorContextModel>(themeProperty("themeColor", false));
        EXPECT_EQ(model->darkMode, row.dark) << row.description;
        row.edit(*model);
        // Stops before calls[0] is read if nothing was sent, and also rules out a second write for
        // one edit.
        ASSERT_EQ(fixture.page->calls.size(), 1u) << row.description;
        EXPECT_EQ(fixture.page->calls[0].value, ContextValue::themeColor(*row.written)) << row.description;
        EXPECT_EQ(fixture.page->calls[0].propertyName, "key");
        EXPECT_EQ(fixture.page->calls[0].title, "Tint");
    }
}

TEST(ThemeColorModel, DefaultsAppearanceSwitchesAndSilentCases)
{
    ThemeFixture fixture;
    auto model = fixture.model<ThemeColorContextModel>(themeProperty("themeColor", false));
    EXPECT_EQ(model->itemIdentifier(), "ThemeColorVC");
    EXPECT_EQ(model->height(100), 28);
    std::vector<std::optional<ContextValue>> announced;
    auto sub = model->valueChangedPublisher.sink([&](const std::optional<ContextValue>& value) { announced.push_back(value); });
    for (bool dark : { false, true }) {
        fixture.environment.darkMode.send(dark);
        EXPECT_EQ(model->stripId(), "brand") << "nothing stored, dark " << dark;
        EXPECT_EQ(model->brightness(), Brightness::fiveHunred);
    }

    fixture.context->setValue<std::optional<ContextValue>>("key",
        ContextValue::themeColor(colour("blue", Brightness::threeHunred, "navy", Brightness::nineHunred)));
    // Storing the colour may itself be announced; clearing the list leaves just the appearance
    // switches to count.
    announced.clear();
    // The loop above ended with dark mode on, so this send repeats the current state. It must
    // still be announced, which together with the switch back to light gives 2.
    fixture.environment.darkMode.send(true);
    EXPECT_EQ(model->stripId(), "navy");
    EXPECT_EQ(model->brightness(), Brightness::nineHunred);
    fixture.environment.darkMode.send(false);
    EXPECT_EQ(model->stripId(), "blue");
    EXPECT_EQ(model->brightness(), Brightness::threeHunred);
    EXPECT_EQ(announced.size(), 2u) << "each switch announces the stored value";
    EXPECT_TRUE(fixture.page->calls.empty()) << "switching the appearance writes nothing";

    announced.clear();
    // TestPage only logs an override switch until it has an overrideStore. Setting one applies the
    // switch to the context the model watches.
    fixture.page->overrideStore = fixture.context;
    model->overrideHandler->toggleGlobalOverride();
    ASSERT_FALSE(announced.empty());
    EXPECT_FALSE(announced.back()) << "an override switch announces an absent value";

    auto noPage = fixture.model<ThemeColorContextModel>(themeProperty("themeColor", false), [](VCModelParams& params) { params.page = nullptr; });
    auto noContext = fixture.model<ThemeColorContextModel>(themeProperty("themeColor", false), [](VCModelParams& params) { params.context = nullptr; });
    // Taken here and not assumed to be 0, because the page logs override switches in the same
    // list.
    const auto before = fixture.page->calls.size();
    noPage->setBrightness(Brightness::fifty);
    noContext->setStripId("red");
    // No context reads as an empty strip, unlike a context with nothing stored, which reads
    // "brand". The shade falls back to 500 either way.
    EXPECT_EQ(noContext->stripId(), "");
    EXPECT_EQ(noContext->brightness(), Brightness::fiveHunred);
    EXPECT_EQ(fixture.page->calls.size(), before) << "no page, no context: nothing sent";
}

TEST(ThemeColorModel, FollowsTheCollectionsCurrentItem)
{
    ThemeFixture fixture;
    // With a collection in the parameters, the model reads from the context of the current item
    // and not from the fixture's own context.
    auto collection = fixture.context->dataCollection("cards");
    auto model = fixture.model<ThemeColorContextModel>(themeProperty("themeColor", false),
        [&](VCModelParams& params) { params.dataCollection = collection; });
    EXPECT_EQ(model->stripId(), "") << "no current item";
    EXPECT_FALSE(model->dataCollectionItemId);
    std::vector<std::optional<ContextValue>> announced;
    auto sub = model->valueChangedPublisher.sink([&](const std::optional<ContextValue>& value) { announced.push_back(value); });

    // There is no setCurrentItem call after this: the checks below expect the added item to become
    // the current one.
    collection->addItem();
    auto first = collection->children()[0];
    first->context->setValue<std::optional<ContextValue>>("key", ContextValue::themeColor(colour("teal", Brightness::twoHunred)));
    EXPECT_EQ(model->stripId(), "teal");
    EXPECT_EQ(model->dataCollectionItemId, first->identifier);
    ASSERT_FALSE(announced.empty());
    EXPECT_EQ(announced.back(), ContextValue::themeColor(colour("teal", Brightness::twoHunred))) << "the item's own changes are heard";

    // The call must name both the collection and the item, since TestPage needs the pair to store
    // the value in the item's context and not in the page's.
    model->setBrightness(Brightness::fourHunred);
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].dataCollectionId, "cards");
    EXPECT_EQ(fixture.page->calls[0].dataCollectionItemId, first->identifier);

    collection->setCurrentItem(nullptr);
    EXPECT_FALSE(model->dataCollectionItemId) << "no item, no id";
}

TEST(ThemePopups, EntriesFromTheThemesLayers)
{
    ThemeFixture fixture;
    auto& theme = *fixture.environment.theme;
    // "body" is in both layers on purpose. The custom part drops names that the base layer has, so
    // the list is "Display", a separator, "heading" and "body", 4 entries and not 5.
    theme.fontFamilies = { family("body"), family("Display") };
    theme.baseFontFamilies = { family("heading"), family("body") };
    auto fonts = fontPopupEntries(theme);
    ASSERT_EQ(fonts.size(), 4u);
    EXPECT_EQ(fonts[0].title, "Display");
    // Index 1 is "Display" in the theme's own list, where "body" still comes first. A custom
    // family is stored under its standardized name, while the base entries below use the plain
    // name.
    EXPECT_EQ(fonts[0].value, theme.fontFamilies.value()[1]->standardizedFontName());
    EXPECT_TRUE(fonts[1].separator);
    EXPECT_EQ(fonts[2].value, "heading");
    EXPECT_EQ(fonts[3].value, "body") << "a custom \"body\" shows only through the base layer";

    theme.fontFamilies = {};
    EXPECT_TRUE(fontPopupEntries(theme).front().separator) << "no custom families: the separator comes first";

    // Kept in a variable because the entry for a custom style carries its id as the value, whereas
    // base styles such as "sm" use the name for both.
    auto custom = textStyle("Huge");
    theme.fontStyles = { textStyle("md"), custom };
    theme.baseFontStyles = { textStyle("sm"), textStyle("md") };
    const std::vector<ThemePopupEntry> styles = textStylePopupEntries(theme);
    const std::vector<ThemePopupEntry> expected = { { "Huge", custom->id }, { "", "", true }, { "sm", "sm" }, { "md", "md" } };
    EXPECT_EQ(styles, expected);

    // Typographies add a leading "None", with a separator after it and another before the base
    // layer. With no custom ones the two separators meet: 1 + 1 + 0 + 1 + 1 = 4 entries.
    theme.typographies = {};
    theme.baseTypographies = { TNTailwind::Typography::make("article") };
    auto typographies = typographyPopupEntries(theme);
    ASSERT_EQ(typographies.size(), 4u);
    EXPECT_EQ(typographies[0], (ThemePopupEntry { "None", "None" }));
    EXPECT_TRUE(typographies[1].separator && typographies[2].separator);
    EXPECT_EQ(typographies[3].value, "article");
}

TEST(ThemePopups, ValuesAtThePrefixAndHoverReports)
{
    ThemeFixture fixture;
    fixture.context->setValue<std::optional<ContextValue>>("key", responsive({ { "base", "body" } }));
    std::vector<std::pair<std::string, bool>> hovers;
    // The three kinds share one base class and must behave alike here, each adding one hover
    // report, so three are expected after the loop.
    for (const char* kind : { "themeFont", "themeTypography", "themeTextStyle" }) {
        auto model = fixture.model<ThemePopupContextModel>(themeProperty(kind));
        EXPECT_EQ(model->height(300), 22);
        EXPECT_EQ(model->value(), "body") << kind;
        model->updateHoverState = [&](const std::string& name, bool hovering) { hovers.emplace_back(name, hovering); };
        model->responsiveHandler->updateHoverState(true);
        // "None" is written as ordinary text under "base"; choosing it does not remove the value.
        model->setValue("None");
        EXPECT_EQ(fixture.page->calls.back().value, responsive({ { "base", "None" } })) << kind;
        // The page has just stored "None" in the shared context, so "body" is put back for the
        // next kind to read.
        fixture.context->setValue<std::optional<ContextValue>>("key", responsive({ { "base", "body" } }));
    }
    EXPECT_EQ(hovers, (std::vector<std::pair<std::string, bool>> { { "key", true }, { "key", true }, { "key", true } }));

    auto font = fixture.model<ThemeFontContextModel>(themeProperty("themeFont"));
    // The theme is changed after the model was made, so items() has to read the layers when it is
    // called. It returns 2 options, one from each layer, without the separator that
    // fontPopupEntries puts between them.
    fixture.environment.theme->fontFamilies = { family("Display") };
    fixture.environment.theme->baseFontFamilies = { family("body") };
    ASSERT_EQ(font->items().size(), 2u);
    EXPECT_EQ(font->items()[1], (SelectOption { "body", "body" }));
}
