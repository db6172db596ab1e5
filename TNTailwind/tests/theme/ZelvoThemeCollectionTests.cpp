/*
 * Exercises how a ZelvoTheme's lists of colours, spacings, radii, shadows, typographies and font
 * families react to being added to, moved, duplicated, removed from, looked up and combined. The
 * tests work on a LoadedTheme, assign known lists to the theme, and attach a SendLog before the
 * edit, so that the order of the sends can be compared as a list of strings. Two layers run
 * through it all: the custom lists, and the base lists, whose edits depend on isDevTheme and show
 * up in baseSettingsDirty. Setup assignments have to come before the log is attached, or their
 * sends would be counted with the edit's.
 */
#include "support/ItemTestSupport.h"
#include "support/ThemeTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>

#include <Platform/TextCase.h>
#include <TNZelvoExtensions/ColorHelpers.h>

#include <gtest/gtest.h>

#include <functional>

using namespace TNTailwind;
using TNTailwind::testing::SendLog;
using TNTailwind::testing::ThemeEnvironment;

namespace {

using Strings = std::vector<std::string>;

// Reduces a list of item pointers to its names, keeping order and duplicates, so one comparison
// checks content and position together. It works for any item type whose name has a value(), and
// it dereferences without a null check.
template <class List>
Strings names(const List& list)
{
    Strings result;
    for (const auto& item : list)
        result.push_back(item->name.value());
    return result;
}

// All strips made here share one colour, so a test can tell them apart by name, id or pointer but
// not by their swatches.
std::shared_ptr<ColorStrip> strip(std::string name)
{
    return ColorStrip::fromConfiguration(std::move(name), "#336699", std::nullopt);
}

ZelvoTheme::List<ColorStrip> strips(const Strings& list)
{
    ZelvoTheme::List<ColorStrip> result;
    for (const auto& name : list)
        result.push_back(strip(name));
    return result;
}

// A loaded theme, its web-font step done, so later steps are the edits' own.
struct LoadedTheme {
    // Declared before theme, so the environment is built before the theme is made and destroyed
    // after it is released.
    ThemeEnvironment environment;
    std::shared_ptr<ZelvoTheme> theme = ZelvoTheme::make();
    LoadedTheme() { environment.waitUntilLoaded(theme); }
    // The destructor body runs while environment and theme are both still alive, so the loop is
    // drained before either goes away.
    ~LoadedTheme() { settle(); }
    // Lets every web-font step an edit started end on the main loop.
    void settle() { environment.loop().runUntil([] { return false; }, std::chrono::milliseconds(50)); }
};

}

// Follows one custom add from start to finish, then a rename of the added strip, a base add in and
// out of a developer's theme, and the adds of other item kinds.
TEST(ZelvoThemeCollections, AddColorClosingSequence)
{
    LoadedTheme fixture;
    auto& theme = fixture.theme;
    SendLog log;
    std::vector<std::string> seen;
    log.watch(theme->objectWillChange, "will-change");
    // A hand-written sink replaces log.watch here because the theme has to be inspected during the
    // send. Keeping the token in the log ties the subscription to the log's lifetime.
    log.tokens.push_back(theme->colorStripsChanged.sink([&](const auto&) {
        log.sends.push_back("colorStripsChanged");
        // A custom add appends, so the last item is the new strip. Finding it by id at this moment
        // shows the index is updated before subscribers hear of the change.
        auto added = theme->colorStrips.value().back();
        seen.push_back(theme->colorStrip(added->id) == added ? "indexed" : "not indexed");
    }));
    log.watch(theme->themeChanged, "themeChanged");
    theme->addColor();
    EXPECT_EQ(log.sends, (Strings { "will-change", "colorStripsChanged", "themeChanged" }));
    EXPECT_EQ(seen, (Strings { "indexed" }));
    auto added = theme->colorStrips.value().back();
    EXPECT_EQ(added->name.value(), "New Color");
    EXPECT_EQ(added->swatches.value().size(), 11u);
    EXPECT_EQ(added->color.value(), TNZelvoExtensions::colorFromCSSString("#FF5511"));

    // The edit's web-font step follows the new strip.
    fixture.settle();
    // Drops the add's entries, and any from the step just settled, so the next comparison holds
    // the rename alone.
    log.sends.clear();
    added->name = "Sea";
    // A change inside a strip reports in the opposite order to a list edit, themeChanged first,
    // and sends no will-change.
    EXPECT_EQ(log.sends, (Strings { "themeChanged", "colorStripsChanged" }));

    // A base edit runs the dirty check before anything is sent.
    theme->isDevTheme = true;
    theme->baseColorStrips = strips({ "A", "B" });
    // Taken after the base list is assigned, so the flag can only be raised by the add that
    // follows.
    theme->clearBaseSettingsDirtyState();
    std::vector<bool> dirtyWhenSent;
    // Stores the flag as it stands during the send; reading it after the call would not show which
    // came first.
    auto token = theme->colorStripsChanged.sink([&](const auto&) { dirtyWhenSent.push_back(theme->baseSettingsDirty.value()); });
    theme->addBaseColor();
    // A base add goes to the front, unlike the custom add above, which goes to the back.
    EXPECT_EQ(names(theme->baseColorStrips.value()), (Strings { "New Color", "A", "B" }));
    EXPECT_EQ(dirtyWhenSent, (std::vector<bool> { true }));
    theme->isDevTheme = false;
    theme->addBaseColor();
    // The flag was true after the previous base add, so it must have dropped again by now,
    // although the base list differs from its cleared state.
    EXPECT_FALSE(theme->baseSettingsDirty.value()) << "not a developer's theme";

    // Fixed names: two adds give two items of one name.
    theme->addSpacing();
    theme->addSpacing();
    auto steps = theme->spacings.value();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(names(steps), (Strings { "new", "new" }));
    // Names may repeat, so the id is what keeps the two steps apart.
    EXPECT_NE(steps[0]->id, steps[1]->id);
    EXPECT_EQ(theme->addFontFamily()->fontNames(), "Arial, sans-serif");
    auto shadow = theme->addTextShadow();
    ASSERT_EQ(shadow->shadows.size(), 1u);
    EXPECT_EQ(shadow->shadows[0]->y.value(), 5);
    EXPECT_EQ(theme->textShadows.value().back(), shadow);
}

// Checks that a move takes positions and a destination counted in the list as it was before
// anything is lifted out, and that a move out of range is refused whole.
TEST(ZelvoThemeCollections, Moves)
{
    LoadedTheme fixture;
    auto& theme = fixture.theme;
    struct Row {
        ZelvoTheme::Positions from;
        // A gap in the original list, from 0 to its size. With A B C D, moving position 0 to gap 2
        // puts A before C, giving B A C D.
        std::size_t to;
        Strings expected;
        bool sends;
    };
    // Moving 0 and 2 to gap 4 sends A and C to the end in their old order: B D A C. Position 1 to
    // gap 1 or 2 changes nothing, as both gaps touch B, yet it still sends. Source 4 and gap 5 are
    // past the ends of a four-item list, so the order stays and nothing is sent.
    const Row rows[] = {
        { { 0 }, 2, { "B", "A", "C", "D" }, true },
        { { 3 }, 0, { "D", "A", "B", "C" }, true },
        { { 0, 2 }, 4, { "B", "D", "A", "C" }, true },
        { { 1 }, 1, { "A", "B", "C", "D" }, true },
        { { 1 }, 2, { "A", "B", "C", "D" }, true },
        { { 1, 3 }, 0, { "B", "D", "A", "C" }, true },
        { { 4 }, 0, { "A", "B", "C", "D" }, false },
        { { 1 }, 5, { "A", "B", "C", "D" }, false },
    };
    for (const auto& row : rows) {
        ZelvoTheme::List<Shadow> list;
        for (const auto& name : { "A", "B", "C", "D" })
            list.push_back(Shadow::fromCSS(name, "0 1px 2px #000"));
        // The theme is shared by all rows, so the list is reset for each one, before the log
        // exists to record it.
        theme->shadows = list;
        SendLog log;
        log.watch(theme->shadowsChanged, "shadowsChanged");
        log.watch(theme->themeChanged, "themeChanged");
        theme->moveShadow(row.from, row.to);
        EXPECT_EQ(names(theme->shadows.value()), row.expected) << row.to;
        EXPECT_EQ(log.sends, (row.sends ? Strings { "shadowsChanged", "themeChanged" } : Strings {})) << row.to;
    }

    // A base reorder acts only in a developer's theme.
    theme->baseTypographies = ZelvoTheme::List<Typography> { Typography::make("A"), Typography::make("B") };
    SendLog log;
    log.watch(theme->themeChanged, "themeChanged");
    // isDevTheme has not been set yet, so this move must leave the list alone and stay silent.
    theme->moveBaseTypography({ 0 }, 2);
    EXPECT_EQ(names(theme->baseTypographies.value()), (Strings { "A", "B" }));
    EXPECT_TRUE(log.sends.empty());
    theme->isDevTheme = true;
    theme->moveBaseTypography({ 0 }, 2);
    EXPECT_EQ(names(theme->baseTypographies.value()), (Strings { "B", "A" }));
    // The log has been attached since before the refused move, so a single entry also shows that
    // neither that move nor setting isDevTheme sent themeChanged.
    EXPECT_EQ(log.sends.size(), 1u);
}

// The place and name of a copy depend on the source's layer and on isDevTheme; the sends and the
// indexing are the same in all three cases.
TEST(ZelvoThemeCollections, DuplicateColorStrip)
{
    struct Row {
        std::string description;
        bool devTheme;
        std::string source; // "custom B" or "base brand"
        // Names expected in the custom list afterwards; base below holds the same for the base
        // list, so a copy landing in the wrong layer fails both.
        Strings custom;
        Strings base;
    };
    const Row rows[] = {
        { "a custom strip gets its copy right after it", false, "custom B", { "A", "B", "B Copy", "C" }, { "brand" } },
        { "a developer's base strip likewise, in the base list", true, "base brand", { "A", "B", "C" }, { "brand", "brand Copy" } },
        { "a base strip of any other theme is appended under its name", false, "base brand", { "A", "B", "C", "brand" }, { "brand" } },
    };
    for (const auto& row : rows) {
        LoadedTheme fixture;
        auto& theme = fixture.theme;
        theme->isDevTheme = row.devTheme;
        theme->colorStrips = strips({ "A", "B", "C" });
        theme->baseColorStrips = strips({ "brand" });
        auto source = row.source == "custom B" ? theme->colorStrips.value()[1] : theme->baseColorStrips.value()[0];
        SendLog log;
        log.watch(theme->colorStripsChanged, "colorStripsChanged");
        log.watch(theme->themeChanged, "themeChanged");
        theme->duplicateColorStrip(*source);
        EXPECT_EQ(names(theme->colorStrips.value()), row.custom) << row.description;
        EXPECT_EQ(names(theme->baseColorStrips.value()), row.base) << row.description;
        EXPECT_EQ(log.sends, (Strings { "colorStripsChanged", "themeChanged" })) << row.description;
        // The copy is indexed by the time the subjects fire, under its key (a standard name, else its id).
        std::shared_ptr<ColorStrip> copy;
        // Finds the copy by its suffix in whichever list received it. This covers the first two
        // rows; the id test keeps the source itself out.
        for (const auto& list : { theme->colorStrips.value(), theme->baseColorStrips.value() }) {
            for (const auto& item : list) {
                if (item->id != source->id && item->name.value().ends_with("Copy"))
                    copy = item;
            }
        }
        // In the third row the copy keeps the name brand, so it is found by position instead. The
        // first row also ends with four custom strips, but its last one is C.
        if (row.custom.size() == 4 && row.custom.back() == "brand")
            copy = theme->colorStrips.value().back();
        // Stops the test here on a null copy, since the next lines dereference it.
        ASSERT_NE(copy, nullptr) << row.description;
        EXPECT_NE(copy->id, source->id);
        EXPECT_EQ(theme->colorStrip(copy->standardizedColorName()), copy) << row.description;
    }

    // The custom "brand" takes the base one's place in the combined list.
    LoadedTheme fixture;
    auto& theme = fixture.theme;
    theme->baseColorStrips = strips({ "brand", "sea" });
    theme->duplicateColorStrip(*theme->baseColorStrips.value()[0]);
    auto all = theme->allColorStrips();
    // Three strips are stored, but the base brand is hidden by the custom one, which leaves two.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], theme->colorStrips.value()[0]);
    EXPECT_EQ(names(all), (Strings { "brand", "sea" }));
    EXPECT_EQ(theme->colorStrip("brand"), theme->colorStrips.value()[0]);
}

// Runs the same removal steps over four kinds of item through small functions, since the member
// names differ by kind, first on the base item and then on the custom one.
TEST(ZelvoThemeCollections, Removal)
{
    struct Row {
        std::string kind;
        // True where the remove method also reaches the base list of a developer's theme; false
        // where it acts on the custom list alone.
        bool bothLayers;
        std::function<void(ZelvoTheme&)> fill;
        std::function<void(ZelvoTheme&, bool base)> remove;
        // Sizes of the custom list first and the base list second.
        std::function<std::pair<std::size_t, std::size_t>(const ZelvoTheme&)> sizes;
    };
    const Row rows[] = {
        { "colour strips", true,
            [](ZelvoTheme& t) { t.colorStrips = strips({ "a" }); t.baseColorStrips = strips({ "b" }); },
            [](ZelvoTheme& t, bool base) { t.removeColorStrip(*(base ? t.baseColorStrips : t.colorStrips).value()[0]); },
            [](const ZelvoTheme& t) { return std::pair { t.colorStrips.value().size(), t.baseColorStrips.value().size() }; } },
        { "typographies", true,
            [](ZelvoTheme& t) { t.typographies = ZelvoTheme::List<Typography> { Typography::make("a") }; t.baseTypographies = ZelvoTheme::List<Typography> { Typography::make("b") }; },
            [](ZelvoTheme& t, bool base) { t.removeTypography(*(base ? t.baseTypographies : t.typographies).value()[0]); },
            [](const ZelvoTheme& t) { return std::pair { t.typographies.value().size(), t.baseTypographies.value().size() }; } },
        { "border radii", false,
            [](ZelvoTheme& t) { t.borderRadii = ZelvoTheme::List<BorderRadius> { std::make_shared<BorderRadius>("a", 1) }; t.baseBorderRadii = ZelvoTheme::List<BorderRadius> { std::make_shared<BorderRadius>("b", 1) }; },
            [](ZelvoTheme& t, bool base) { t.removeBorderRadius(*(base ? t.baseBorderRadii : t.borderRadii).value()[0]); },
            [](const ZelvoTheme& t) { return std::pair { t.borderRadii.value().size(), t.baseBorderRadii.value().size() }; } },
        { "text shadows", false,
            [](ZelvoTheme& t) { t.textShadows = ZelvoTheme::List<Shadow> { Shadow::fromCSS("a", "0 0 1px #000") }; t.baseTextShadows = ZelvoTheme::List<Shadow> { Shadow::fromCSS("b", "0 0 1px #000") }; },
            [](ZelvoTheme& t, bool base) { t.removeTextShadow(*(base ? t.baseTextShadows : t.textShadows).value()[0]); },
            [](const ZelvoTheme& t) { return std::pair { t.textShadows.value().size(), t.baseTextShadows.value().size() }; } },
    };
    for (const auto& row : rows) {
        for (bool devTheme : { false, true }) {
            LoadedTheme fixture;
            auto& theme = *fixture.theme;
            theme.isDevTheme = devTheme;
            row.fill(theme);
            // Filling assigns the base list, so the dirty state is cleared afterwards and the flag
            // then reflects the removal alone.
            theme.clearBaseSettingsDirtyState();
            SendLog log;
            log.watch(theme.themeChanged, "themeChanged");

            row.remove(theme, true);
            // Both conditions are needed. Colour strips in a developer's theme end at sizes 1 and
            // 0 with one send and a dirty flag; border radii in the same theme stay at 1 and 1,
            // silent and not dirty.
            bool baseRemoved = row.bothLayers && devTheme;
            EXPECT_EQ(row.sizes(theme), (std::pair<std::size_t, std::size_t> { 1, baseRemoved ? 0 : 1 })) << row.kind << devTheme;
            EXPECT_EQ(log.sends.size(), baseRemoved ? 1u : 0u) << row.kind << devTheme;
            EXPECT_EQ(theme.baseSettingsDirty.value(), baseRemoved) << row.kind << devTheme;

            // Removing the custom item has to work for all kinds, whatever isDevTheme says.
            row.remove(theme, false);
            EXPECT_EQ(row.sizes(theme).first, 0u) << row.kind << devTheme;
        }
    }

    // Only the first item of an id leaves.
    LoadedTheme fixture;
    auto& theme = fixture.theme;
    auto step = std::make_shared<Spacing>("gap", 1);
    theme->addSpacing(step);
    // Adding the same object again is accepted, which gives two entries with one id; the removal
    // below must leave one of them.
    theme->addSpacing(step);
    theme->removeSpacing(*step);
    EXPECT_EQ(theme->spacings.value(), (ZelvoTheme::List<Spacing> { step }));
}

// Separates three ways of naming an item: by id, by key, and by the token that the name functions
// return. The item names mix case and spaces so that a token differs visibly from the name it
// comes from.
TEST(ZelvoThemeCollections, LookupsAndTokens)
{
    LoadedTheme fixture;
    auto& theme = fixture.theme;
    auto gap = std::make_shared<Spacing>("Gap", 0.5);
    auto family = std::make_shared<FontFamily>("brand", "Inter");
    auto sea = strip("Sea Blue");
    theme->spacings = ZelvoTheme::List<Spacing> { gap };
    theme->fontFamilies = ZelvoTheme::List<FontFamily> { family };
    theme->colorStrips = ZelvoTheme::List<ColorStrip> { sea };
    theme->borderRadii = ZelvoTheme::List<BorderRadius> { std::make_shared<BorderRadius>("Default", 1),
        std::make_shared<BorderRadius>("Large Radius", 2), std::make_shared<BorderRadius>("LG", 3) };
    theme->borderWidths = ZelvoTheme::List<BorderWidth> { std::make_shared<BorderWidth>("Hair Line", 0.1) };
    theme->shadows = ZelvoTheme::List<Shadow> { Shadow::fromCSS("Soft Glow", "0 0 1px #000"), Shadow::fromCSS("XL", "0 0 1px #000") };
    // Same name as a box shadow but a separate object with its own id, so a lookup that searched
    // the wrong list would show.
    theme->textShadows = ZelvoTheme::List<Shadow> { Shadow::fromCSS("Soft Glow", "0 0 1px #000") };

    // Ids are looked up in either case, but for font families.
    EXPECT_EQ(theme->spacing(Platform::lowercased(gap->id)), gap);
    EXPECT_EQ(theme->spacing(gap->id), gap) << "ids are upper-case";
    EXPECT_EQ(theme->colorStrip(Platform::lowercased(sea->id)), sea);
    EXPECT_EQ(theme->fontFamily(family->id), family);
    EXPECT_EQ(theme->fontFamily(Platform::lowercased(family->id)), nullptr);
    EXPECT_EQ(theme->textShadow(theme->shadows.value()[0]->id), nullptr) << "a box shadow's id";

    // The key none yields a strip even though no list holds one, and its id is the key itself.
    auto none = theme->colorStrip("none");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->id, "none");
    EXPECT_NE(theme->colorStrip("none"), none) << "a new object each time";

    struct Row {
        std::string description;
        // Optional on both sides, so having no name is told apart from an empty one.
        std::optional<std::string> actual;
        std::optional<std::string> expected;
    };
    // The two references are used to the end of the test; the assignments further down touch only
    // base lists.
    const auto& radii = theme->borderRadii.value();
    const auto& shadows = theme->shadows.value();
    // The lookups run while this table is being built, before the base lists are assigned below.
    // Some rows pass an id and others a key such as lg or xl. Names become lower case with
    // hyphens, as Sea Blue gives sea-blue, but Default gives DEFAULT and a text shadow's name is
    // returned unchanged.
    const Row rows[] = {
        { "none strip", theme->colorStripName("none"), std::nullopt },
        { "standard colour without a strip", theme->colorStripName("rose"), "rose" },
        { "custom strip", theme->colorStripName(sea->id), "sea-blue" },
        { "unknown strip", theme->colorStripName("nothing"), std::nullopt },
        { "spacing", theme->spacingName(gap->id), "gap" },
        { "font family", theme->fontName(family->id), "brand" },
        { "radius Default, keyed default", theme->borderRadiusName("Default"), "DEFAULT" },
        { "radius Large Radius", theme->borderRadiusName(radii[1]->id), "large-radius" },
        { "radius LG", theme->borderRadiusName("lg"), "lg" },
        { "width Hair Line", theme->borderWidthName(theme->borderWidths.value()[0]->id), "hair-line" },
        { "shadow Soft Glow", theme->shadowName(shadows[0]->id), "soft-glow" },
        { "shadow XL", theme->shadowName("xl"), "xl" },
        { "shadow without an id", theme->shadowName(std::nullopt), std::nullopt },
        { "text shadow keeps its name", theme->textShadowName(theme->textShadows.value()[0]->id), "Soft Glow" },
        { "text shadow without an id", theme->textShadowName(std::nullopt), std::nullopt },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.description;

    // Membership: exact names in the custom list; tokens in the combined list.
    theme->baseColorStrips = ZelvoTheme::List<ColorStrip> { strip("brand") };
    // This strip is in the base list alone, so the check covers the combined list; it compares
    // tokens, which is why the plain name Sea Blue fails two lines down.
    EXPECT_TRUE(theme->colorStripNameExists("brand"));
    EXPECT_TRUE(theme->colorStripNameExists("sea-blue"));
    EXPECT_FALSE(theme->colorStripNameExists("Sea Blue"));
    auto twin = std::make_shared<Spacing>("Gap", 2);
    auto baseStep = std::make_shared<Spacing>("base-only", 2);
    theme->baseSpacings = ZelvoTheme::List<Spacing> { baseStep };
    EXPECT_TRUE(theme->spacingNameExists(*gap));
    // The twin was never added to the theme. It counts as existing because its name matches, not
    // its id or its pointer.
    EXPECT_TRUE(theme->spacingNameExists(*twin));
    EXPECT_FALSE(theme->spacingNameExists(*std::make_shared<Spacing>("gap", 2))) << "letter case counts";
    // Unlike the colour check above, a step held only in the base list does not count.
    EXPECT_FALSE(theme->spacingNameExists(*baseStep));
    EXPECT_TRUE(theme->borderRadiusNameExists(*radii[2]));
    // The XL entry is used because Soft Glow is a name in both shadow lists and could not tell the
    // two checks apart.
    EXPECT_TRUE(theme->isCustomShadow(*shadows[1]));
    EXPECT_FALSE(theme->isCustomTextShadow(*shadows[1]));
}

// Compares the sorted lists, which group and order items, with the plain combined ones, which keep
// custom items before base items in list order.
TEST(ZelvoThemeCollections, SortedAndCombinedLists)
{
    LoadedTheme fixture;
    auto& theme = fixture.theme;
    auto customSm = std::make_shared<Spacing>("sm", 0.3);
    auto baseSm = std::make_shared<Spacing>("sm", 0.4);
    auto gap = std::make_shared<Spacing>("Gap", 2);
    auto tight = std::make_shared<Spacing>("Tight", 0.5);
    auto wide = std::make_shared<Spacing>("Wide", 2);
    theme->spacings = ZelvoTheme::List<Spacing> { gap, customSm, tight, wide };
    theme->baseSpacings = ZelvoTheme::List<Spacing> { std::make_shared<Spacing>("Base", 0.1), baseSm, std::make_shared<Spacing>("4", 1) };

    auto sorted = theme->sortedAllSpacings();
    // First auto, then the standard names sm and 4, then the other custom steps by size: Tight
    // 0.5, Gap 2, Wide 2, the tie keeping list order. Base comes last despite being the smallest
    // at 0.1, so size does not carry across the layers.
    EXPECT_EQ(names(sorted), (Strings { "auto", "sm", "4", "Tight", "Gap", "Wide", "Base" }));
    EXPECT_EQ(sorted[0]->remValue.value(), 1.0);
    EXPECT_NE(theme->sortedAllSpacings()[0], sorted[0]) << "a fresh auto step each read";
    EXPECT_EQ(sorted[1], customSm) << "the custom sm hides the base one";

    auto own = std::make_shared<Spacing>("auto", 3);
    theme->spacings = ZelvoTheme::List<Spacing> { own };
    // A custom step named auto is used in place of the generated one.
    EXPECT_EQ(theme->sortedAllSpacings()[0], own);
    auto all = theme->allSpacings();
    // The plain list still appends the generated auto, so the name appears twice, with the custom
    // step in front. The base sm is visible again because the custom one is gone from the list.
    EXPECT_EQ(names(all), (Strings { "auto", "Base", "sm", "4", "auto" }));
    EXPECT_EQ(all.front(), own);
    EXPECT_EQ(all.back()->remValue.value(), 1.0);

    theme->borderRadii = ZelvoTheme::List<BorderRadius> { std::make_shared<BorderRadius>("big", 3), std::make_shared<BorderRadius>("lg", 1),
        std::make_shared<BorderRadius>("small one", 0.2), std::make_shared<BorderRadius>("tie", 0.2) };
    theme->baseBorderRadii = ZelvoTheme::List<BorderRadius> { std::make_shared<BorderRadius>("sm", 0.1), std::make_shared<BorderRadius>("lg", 0.9) };
    // The standard names sm and lg lead, although lg at 1 is larger than small one and tie at 0.2.
    // Those two are equal and keep their list order, and big at 3 ends the list.
    EXPECT_EQ(names(theme->sortedAllBorderRadii()), (Strings { "sm", "lg", "small one", "tie", "big" }));
    EXPECT_EQ(theme->sortedAllBorderRadii()[1]->remValue.value(), 1) << "the custom lg";

    theme->colorStrips = strips({ "brand", "Sea" });
    theme->baseColorStrips = strips({ "accent", "brand", "accent" });
    // The base brand is dropped because a custom strip has that name, while both accent strips
    // stay.
    EXPECT_EQ(names(theme->allColorStrips()), (Strings { "brand", "Sea", "accent", "accent" })) << "base strips are not compared with each other";
}
