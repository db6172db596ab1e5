/*
 * Checks how a theme keeps two layers of items, its own and those resolved from a base theme, and
 * how changes in either reach the theme's signals. updateFromBaseTheme takes over the base's item
 * objects themselves, follows them until the next update and finishes loading later, which is why
 * the tests call waitUntilLoaded. Changes to base items can also run the dirty check, which
 * compares the base layer with a stored snapshot. The two forwarding tests share one table of
 * changes and state per row which signals follow; the rest cover replacing, dropping, copying and
 * exporting a base.
 */
#include "support/ItemTestSupport.h"
#include "support/ThemeTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>

#include <Platform/TextCase.h>

#include <gtest/gtest.h>

#include <functional>

using namespace TNTailwind;
using TNTailwind::testing::SendLog;
using TNTailwind::testing::ThemeEnvironment;

namespace {

using Strings = std::vector<std::string>;

std::shared_ptr<ColorStrip> strip(std::string name)
{
    return ColorStrip::fromConfiguration(std::move(name), "#336699", std::nullopt);
}

// A base theme with one item of every kind, screens and a text shadow included.
std::shared_ptr<ZelvoTheme> makeBase()
{
    // The items go into the theme's own lists, one in each, so the changes below can use index 0.
    // A call makes new objects, so two bases from here have equal content but share no item.
    auto base = ZelvoTheme::make();
    base->colorStrips = ZelvoTheme::List<ColorStrip> { strip("sea") };
    base->spacings = ZelvoTheme::List<Spacing> { std::make_shared<Spacing>("gap", 0.5) };
    base->fontStyles = ZelvoTheme::List<FontStyle> { std::make_shared<FontStyle>("lead", 1.25) };
    base->fontFamilies = ZelvoTheme::List<FontFamily> { std::make_shared<FontFamily>("body", "Georgia, serif") };
    base->typographies = ZelvoTheme::List<Typography> { Typography::make("article") };
    base->shadows = ZelvoTheme::List<Shadow> { Shadow::fromCSS("soft", "0 1px 2px rgb(0 0 0 / 0.1)") };
    base->textShadows = ZelvoTheme::List<Shadow> { Shadow::fromCSS("glow", "0 0 4px rgb(255 0 0 / 0.5)") };
    base->borderWidths = ZelvoTheme::List<BorderWidth> { std::make_shared<BorderWidth>("hairline", 0.05) };
    base->borderRadii = ZelvoTheme::List<BorderRadius> { std::make_shared<BorderRadius>("pill", 9) };
    return base;
}

// The log keeps the order of arrival across signals, so the expected lists fix order as well as
// content. Text shadows have no signal of their own here; they report through shadowsChanged.
void watchTheme(SendLog& log, const ZelvoTheme& theme)
{
    log.watch(theme.themeChanged, "themeChanged");
    log.watch(theme.colorStripsChanged, "colorStripsChanged");
    log.watch(theme.spacingsChanged, "spacingsChanged");
    log.watch(theme.fontStylesChanged, "fontStylesChanged");
    log.watch(theme.fontFamiliesChanged, "fontFamiliesChanged");
    log.watch(theme.typographiesChanged, "typographiesChanged");
    log.watch(theme.shadowsChanged, "shadowsChanged");
    log.watch(theme.borderWidthsChanged, "borderWidthsChanged");
    log.watch(theme.borderRadiiChanged, "borderRadiiChanged");
    log.watch(theme.objectWillChange, "will-change");
}

// One change of an item of each kind, made through the lists the row names.
struct Change {
    std::string kind;
    std::function<void(ZelvoTheme&)> custom;
    std::function<void(ZelvoTheme&)> base;
};

const std::vector<Change>& changes()
{
    // The changes write constants, so running one a second time writes an equal value, and
    // expectForwarding relies on such a write being sent again. The lambdas take the theme as a
    // parameter, so one table serves both forwarding tests.
    static const std::vector<Change> rows {
        { "page", [](ZelvoTheme& t) { t.page.value()->setBackgroundColor(std::nullopt); },
            [](ZelvoTheme& t) { t.basePage.value()->setBackgroundColor(std::nullopt); } },
        // A base layer follows the document's own screens, never base screens.
        { "screens", [](ZelvoTheme& t) { t.screens.value()[0]->name = "wide"; },
            [](ZelvoTheme& t) { t.screens.value()[0]->name = "wide"; } },
        { "colour strips", [](ZelvoTheme& t) { t.colorStrips.value()[0]->name = "renamed"; },
            [](ZelvoTheme& t) { t.baseColorStrips.value()[0]->name = "renamed"; } },
        { "spacing steps", [](ZelvoTheme& t) { t.spacings.value()[0]->remValue = 3; },
            [](ZelvoTheme& t) { t.baseSpacings.value()[0]->remValue = 3; } },
        { "font styles", [](ZelvoTheme& t) { t.fontStyles.value()[0]->fontSize = 3; },
            [](ZelvoTheme& t) { t.baseFontStyles.value()[0]->fontSize = 3; } },
        { "font families", [](ZelvoTheme& t) { t.fontFamilies.value()[0]->name = "renamed"; },
            [](ZelvoTheme& t) { t.baseFontFamilies.value()[0]->name = "renamed"; } },
        { "typographies", [](ZelvoTheme& t) { t.typographies.value()[0]->name = "renamed"; },
            [](ZelvoTheme& t) { t.baseTypographies.value()[0]->name = "renamed"; } },
        { "shadows", [](ZelvoTheme& t) { t.shadows.value()[0]->name = "renamed"; },
            [](ZelvoTheme& t) { t.baseShadows.value()[0]->name = "renamed"; } },
        // The base theme's text shadows are not taken: its own list is the one changed.
        { "text shadows", [](ZelvoTheme& t) { t.textShadows.value()[0]->name = "renamed"; },
            [](ZelvoTheme& t) { t.baseZelvoTheme->textShadows.value()[0]->name = "renamed"; } },
        { "border widths", [](ZelvoTheme& t) { t.borderWidths.value()[0]->remValue = 3; },
            [](ZelvoTheme& t) { t.baseBorderWidths.value()[0]->remValue = 3; } },
        { "border radii", [](ZelvoTheme& t) { t.borderRadii.value()[0]->remValue = 3; },
            [](ZelvoTheme& t) { t.baseBorderRadii.value()[0]->remValue = 3; } },
    };
    return rows;
}

struct Expected {
    std::string kind;
    Strings sends;
    // True if the change must lead to a dirty check; the sends alone do not show that.
    bool dirtyCheck;
};

const Change& changeOf(const std::string& kind)
{
    for (const auto& row : changes()) {
        if (row.kind == kind)
            return row;
    }
    // A misspelt kind ends the test with an exception instead of skipping the row in silence.
    throw std::logic_error("no change for " + kind);
}

// Runs the change twice: once logging what is sent, once with a stale dirty flag on a theme that is not a
// developer's, which only a dirty check clears.
void expectForwarding(ZelvoTheme& theme, const Expected& row, const std::function<void(ZelvoTheme&)>& change)
{
    SendLog log;
    watchTheme(log, theme);
    change(theme);
    EXPECT_EQ(log.sends, row.sends) << row.kind;
    log.tokens.clear();
    theme.baseSettingsDirty = true;
    change(theme);
    // A cleared flag means that a check ran, a flag still set means that none did: for base
    // spacing steps it ends false and matches dirtyCheck true.
    EXPECT_EQ(!theme.baseSettingsDirty.value(), row.dirtyCheck) << row.kind;
    // Put back so the next row does not start with a stale flag.
    theme.baseSettingsDirty = false;
}

}

TEST(ZelvoThemeForwarding, CustomLayer)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    // Loading must be over before a row logs, or its sends could mix with the row's.
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    auto items = makeBase();
    theme->colorStrips = items->colorStrips.value();
    theme->spacings = items->spacings.value();
    theme->fontStyles = items->fontStyles.value();
    theme->fontFamilies = items->fontFamilies.value();
    theme->typographies = items->typographies.value();
    theme->shadows = items->shadows.value();
    theme->textShadows = items->textShadows.value();
    theme->borderWidths = items->borderWidths.value();
    theme->borderRadii = items->borderRadii.value();
    // Assigning a list does not make the theme follow its items, so this has to come after the
    // assignments; without it the writes to the new items would not be forwarded.
    theme->subscribeToItems();

    // The dirty check concerns the base layer, so no row expects one. Screens, spacing steps,
    // border widths and border radii also announce will-change, after the specific signal where
    // they have one.
    const Expected rows[] = {
        { "page", { "themeChanged" }, false },
        { "screens", { "themeChanged", "will-change" }, false },
        { "colour strips", { "themeChanged", "colorStripsChanged" }, false },
        { "spacing steps", { "themeChanged", "spacingsChanged", "will-change" }, false },
        { "font styles", { "themeChanged", "fontStylesChanged" }, false },
        { "font families", { "themeChanged", "fontFamiliesChanged" }, false },
        { "typographies", { "themeChanged", "typographiesChanged" }, false },
        { "shadows", { "themeChanged", "shadowsChanged" }, false },
        { "text shadows", { "themeChanged", "shadowsChanged" }, false },
        { "border widths", { "themeChanged", "borderWidthsChanged", "will-change" }, false },
        { "border radii", { "themeChanged", "borderRadiiChanged", "will-change" }, false },
    };
    for (const auto& row : rows)
        expectForwarding(*theme, row, changeOf(row.kind).custom);
}

TEST(ZelvoThemeForwarding, BaseLayerFromABaseTheme)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    // Screens the custom wiring does not follow, so only the base wiring speaks for them.
    theme->screens = ZelvoTheme::defaultScreens();
    // The second argument holds the names of web fonts to mark, none here.
    theme->updateFromBaseTheme(makeBase(), {});
    ASSERT_TRUE(environment.waitUntilLoaded(theme));

    // Compared with the custom layer, the will-change entries are gone and most kinds run the
    // dirty check. Screens do not, since they are the theme's own. A change to the base's text
    // shadows reaches nothing at all, hence the empty list.
    const Expected rows[] = {
        { "page", { "themeChanged" }, true },
        { "screens", { "themeChanged" }, false },
        { "colour strips", { "themeChanged", "colorStripsChanged" }, true },
        { "spacing steps", { "themeChanged", "spacingsChanged" }, true },
        { "font styles", { "themeChanged", "fontStylesChanged" }, true },
        { "font families", { "themeChanged", "fontFamiliesChanged" }, true },
        { "typographies", { "themeChanged", "typographiesChanged" }, true },
        { "shadows", { "themeChanged", "shadowsChanged" }, true },
        { "text shadows", {}, false },
        { "border widths", { "themeChanged", "borderWidthsChanged" }, true },
        { "border radii", { "themeChanged", "borderRadiiChanged" }, true },
    };
    for (const auto& row : rows)
        expectForwarding(*theme, row, changeOf(row.kind).base);
}

TEST(ZelvoThemeBase, UpdateTakesTheBaseItemsThemselves)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    auto base = makeBase();
    auto baseScreens = theme->baseScreens.value();
    auto baseTextShadows = theme->baseTextShadows.value();
    SendLog log;
    watchTheme(log, *theme);
    theme->updateFromBaseTheme(base, {});
    EXPECT_EQ(log.count("themeChanged"), 1u);
    EXPECT_EQ(log.sends.back(), "themeChanged") << "sent last";
    EXPECT_EQ(theme->baseZelvoTheme, base);
    // The update returns before loading is done: the lists below can be checked at once, while
    // themeIsLoaded has to be waited for.
    EXPECT_FALSE(theme->themeIsLoaded) << "until the web-font step has run";
    EXPECT_EQ(theme->basePage.value(), base->page.value());
    // These vectors hold shared pointers, so equality means the same objects, not copies with
    // equal content.
    EXPECT_EQ(theme->baseColorStrips.value(), base->colorStrips.value());
    EXPECT_EQ(theme->baseSpacings.value(), base->spacings.value());
    EXPECT_EQ(theme->baseTypographies.value(), base->typographies.value());
    EXPECT_EQ(theme->baseScreens.value(), baseScreens) << "the base's screens are not taken";
    EXPECT_EQ(theme->baseTextShadows.value(), baseTextShadows) << "nor its text shadows";
    // The index is keyed by the lowercased id and is already renewed when the update returns.
    EXPECT_EQ(theme->indexedColorStrips.at(Platform::lowercased(base->colorStrips.value()[0]->id)), base->colorStrips.value()[0]);
    ASSERT_TRUE(environment.waitUntilLoaded(theme));

    // A base without spacing steps gives the canonical scale.
    auto bare = makeBase();
    bare->spacings = ZelvoTheme::List<Spacing> {};
    theme->updateFromBaseTheme(bare, {});
    EXPECT_EQ(theme->baseSpacings.value().size(), 35u);
    EXPECT_EQ(theme->baseSpacings.value()[0]->name.value(), Spacing::canonicalScale()[0]->name.value());

    // No base: the former is forgotten and no longer followed; the lists, snapshot and flag stay.
    auto lists = theme->baseColorStrips.value();
    theme->isDevTheme = true;
    theme->baseSettingsDirty = true;
    log.sends.clear();
    theme->updateFromBaseTheme(nullptr, {});
    EXPECT_EQ(theme->baseZelvoTheme, nullptr);
    EXPECT_EQ(theme->baseColorStrips.value(), lists);
    EXPECT_TRUE(theme->baseSettingsDirty.value());
    EXPECT_TRUE(log.sends.empty());
    // The test still holds bare, so silence means that the subscriptions are gone, not that the
    // items are.
    bare->colorStrips.value()[0]->name = "other";
    bare->shadows.value()[0]->name = "other";
    EXPECT_TRUE(log.sends.empty()) << "the former base's items are no longer followed";
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
}

TEST(ZelvoThemeBase, DirtyTrackingOfADevelopersTheme)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    theme->isDevTheme = true;
    theme->updateFromBaseTheme(makeBase(), {});
    EXPECT_FALSE(theme->baseSettingsDirty.value());
    // Recomputes the flag right after the update: base layer and snapshot agree, so it must stay
    // false.
    theme->checkBaseSettingsDirty();
    EXPECT_FALSE(theme->baseSettingsDirty.value()) << "the stored snapshot is the base layer's";

    auto brand = theme->baseColorStrips.value()[0];
    SendLog log;
    log.watch(theme->themeChanged, "themeChanged");
    log.watch(theme->colorStripsChanged, "colorStripsChanged");
    // The write runs the check through the base wiring. "renamed" differs from the snapshot's
    // "sea" and sets the flag; writing "sea" again clears it, so the flag reflects a comparison
    // and not the mere fact of a write.
    brand->name = "renamed";
    EXPECT_EQ(log.sends, (Strings { "themeChanged", "colorStripsChanged" }));
    EXPECT_TRUE(theme->baseSettingsDirty.value());
    brand->name = "sea";
    EXPECT_FALSE(theme->baseSettingsDirty.value());

    // A spacing write does run the check, as the table for the base layer expects, but the steps
    // are not compared and it finds no difference.
    theme->baseSpacings.value()[0]->remValue = 7;
    EXPECT_FALSE(theme->baseSettingsDirty.value()) << "base spacing steps are not in the snapshot";
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
}

TEST(ZelvoThemeBase, BaseItemsStayFollowedUntilTheNextUpdate)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    theme->isDevTheme = true;
    auto first = makeBase();
    theme->updateFromBaseTheme(first, {});
    ASSERT_TRUE(environment.waitUntilLoaded(theme));

    // Renewing the custom subscriptions leaves the base ones alone.
    theme->subscribeToItems();
    SendLog log;
    log.watch(theme->themeChanged, "themeChanged");
    log.watch(theme->shadowsChanged, "shadowsChanged");
    log.watch(theme->colorStripsChanged, "colorStripsChanged");
    // One pair of entries shows one subscription: a second one added by subscribeToItems would
    // double them, a lost one would leave none.
    first->shadows.value()[0]->name = "sharp";
    EXPECT_EQ(log.sends, (Strings { "themeChanged", "shadowsChanged" }));
    EXPECT_TRUE(theme->baseSettingsDirty.value()) << "and the dirty check ran";
    first->shadows.value()[0]->name = "soft";
    EXPECT_FALSE(theme->baseSettingsDirty.value());

    // A second base theme: the first one's items reach nothing.
    auto second = makeBase();
    theme->updateFromBaseTheme(second, {});
    // The update itself sends, so its entries are dropped before the writes.
    log.sends.clear();
    // The first base is still held by the test and now differs from its former state. Neither the
    // log nor the flag may react, even though the theme is a developer's.
    first->shadows.value()[0]->name = "sharp";
    first->colorStrips.value()[0]->name = "other";
    first->page.value()->setBackgroundColor(std::nullopt);
    EXPECT_TRUE(log.sends.empty());
    EXPECT_FALSE(theme->baseSettingsDirty.value());
    // The same write on the second base does get through, so the silence above is not due to a
    // dead log.
    second->shadows.value()[0]->name = "sharp";
    EXPECT_EQ(log.sends, (Strings { "themeChanged", "shadowsChanged" }));
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
}

TEST(ZelvoThemeBase, MarkingWebFontFamilies)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    auto base = makeBase();
    // Three texts around one name: the exact name, the same in lower case, and a longer stack. Of
    // these the exact one is to be marked.
    auto inter = std::make_shared<FontFamily>("heading", "Inter");
    auto lower = std::make_shared<FontFamily>("body", "inter");
    auto stack = std::make_shared<FontFamily>("quote", "Inter, sans-serif");
    base->fontFamilies = ZelvoTheme::List<FontFamily> { inter, lower, stack };
    auto customInter = std::make_shared<FontFamily>("code", "Inter");
    // subscribeToItems is not called after this, so the theme does not forward what customInter
    // sends, and the count of 3 below belongs to inter alone.
    theme->fontFamilies = ZelvoTheme::List<FontFamily> { customInter };

    SendLog log;
    log.watch(theme->fontFamiliesChanged, "fontFamiliesChanged");
    // Names are matched whole and with case: "Inter" marks inter and customInter, one in each
    // layer, but not "inter" or "Inter, sans-serif". "Missing" fits no family and has no effect on
    // these four.
    theme->updateFromBaseTheme(base, { "Inter", "Missing" });
    EXPECT_EQ(log.count("fontFamiliesChanged"), 3u) << "the base family's three sends go through the base wiring";
    for (const auto& family : { inter, customInter }) {
        EXPECT_EQ(family->kind.value(), FontFamily::FontKind::google);
        EXPECT_EQ(family->fontNames(), "Inter");
        EXPECT_EQ(family->googleFont.value(), nullptr);
    }
    for (const auto& family : { lower, stack })
        EXPECT_EQ(family->kind.value(), FontFamily::FontKind::names) << family->fontNames();
    EXPECT_EQ(lower->fontNames(), "inter");
    EXPECT_EQ(stack->fontNames(), "Inter, sans-serif");
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
}

TEST(ZelvoThemeBase, CopyResolvedBaseSharesTheItems)
{
    ThemeEnvironment environment;
    auto source = ZelvoTheme::make();
    source->updateFromBaseTheme(makeBase(), {});
    source->baseTailwindVersion = TailwindVersion::v4;
    // updateFromBaseTheme leaves the base screens alone, but copyResolvedBase takes them over, so
    // a list with a single screen is put here for the copy to show.
    source->baseScreens = ZelvoTheme::List<Screen> { ZelvoTheme::defaultScreens()[2] };
    auto theme = ZelvoTheme::make();
    SendLog log;
    log.watch(theme->themeChanged, "themeChanged");
    theme->copyResolvedBase(*source);
    // The copy is silent, so a caller that needs listeners to know has to tell them itself.
    EXPECT_TRUE(log.sends.empty());
    EXPECT_EQ(theme->baseColorStrips.value(), source->baseColorStrips.value());
    EXPECT_EQ(theme->basePage.value(), source->basePage.value());
    EXPECT_EQ(theme->baseScreens.value(), source->baseScreens.value());
    EXPECT_EQ(theme->baseBorderRadii.value(), source->baseBorderRadii.value());
    EXPECT_EQ(theme->baseTailwindVersion, TailwindVersion::v4);
    // The resolved lists are taken without the theme they came from, so the copy has a base layer
    // but no base theme.
    EXPECT_EQ(theme->baseZelvoTheme, nullptr);
    // Both themes hold the same strip object, so a rename through one is seen through the other.
    source->baseColorStrips.value()[0]->name = "shared";
    EXPECT_EQ(theme->allColorStrips()[0]->name.value(), "shared");
    EXPECT_EQ(theme->colorStrip(source->baseColorStrips.value()[0]->id), source->baseColorStrips.value()[0]) << "reindexed";

    // Exporting turns the base layer into the new theme's own lists and shares the items. Spacing
    // steps are an exception: the own list is empty, and the new theme's base layer holds 35
    // steps.
    auto exported = source->createBaseTheme();
    EXPECT_EQ(exported->colorStrips.value(), source->baseColorStrips.value());
    EXPECT_EQ(exported->shadows.value(), source->baseShadows.value());
    EXPECT_TRUE(exported->spacings.value().empty());
    EXPECT_TRUE(exported->allowDarkMode);
    EXPECT_EQ(exported->baseSpacings.value().size(), 35u);
    EXPECT_FALSE(exported->themeIsLoaded);
    ASSERT_TRUE(environment.waitUntilLoaded(source));
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
}
