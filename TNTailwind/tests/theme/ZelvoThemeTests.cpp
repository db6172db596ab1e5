/*
 * Checks the theme object as a whole: what a fresh one holds, how its lookup indexes settle
 * clashes between custom and base items, when its base settings count as dirty, how item changes
 * travel up to the theme's senders, and how catalogue fonts reach decoded families. Lists are
 * replaced by assignment, which rebuilds the matching index at once, so the assertions can read it
 * on the next line. The web-font step is different: it ends later on the environment's main loop
 * and also starts the following of items, so tests that depend on it wait for the theme to load
 * first.
 */
#include "support/ItemTestSupport.h"
#include "support/ThemeTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>

#include <Platform/TextCase.h>

#include <gtest/gtest.h>

#include <atomic>

#include <set>

using namespace TNTailwind;
using TNTailwind::testing::SendLog;
using TNTailwind::testing::ThemeEnvironment;
using TNTailwind::testing::catalogueFont;

namespace {

// Keeps the list's order, so comparing the result with a literal checks the order as well as the
// content.
std::vector<std::string> names(const auto& list)
{
    std::vector<std::string> result;
    for (const auto& item : list)
        result.push_back(item->name.value());
    return result;
}

}

TEST(ZelvoTheme, NewThemeDefaults)
{
    // Declared before the themes so that it is destroyed after them; a theme's pending work ends
    // on this environment's loop.
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    auto screens = theme->screens.value();
    // The positions used below rest on this order: 0 is "2xl", 2 is "lg", 3 is "md" and 5 is
    // "mobile".
    EXPECT_EQ(names(screens), (std::vector<std::string> { "2xl", "xl", "lg", "md", "sm", "mobile" }));
    EXPECT_FALSE(screens[0]->enabled.value());
    EXPECT_FALSE(screens[1]->enabled.value());
    EXPECT_TRUE(screens[2]->enabled.value());
    EXPECT_EQ(screens[5]->classPrefix.value(), "");
    EXPECT_EQ(screens[5]->pixels.value(), 0);
    EXPECT_TRUE(screens[3]->description.value().starts_with("This breakpoint is for tablets"));
    EXPECT_EQ(theme->baseSpacings.value().size(), 35u);
    EXPECT_TRUE(theme->baseScreens.value().empty());
    EXPECT_TRUE(theme->allowDarkMode);
    EXPECT_FALSE(theme->legacyV3HoverOnTouch);
    EXPECT_EQ(theme->resolvedTailwindVersion(), TailwindVersion::v3);
    EXPECT_FALSE(theme->isValid());
    EXPECT_TRUE(theme->indexedSpacings.empty()) << "no rebuild during construction";
    EXPECT_TRUE(theme->indexedColorStrips.empty());

    // Writing the list back unchanged still counts as a write, and the write is what fills the
    // index that construction left empty.
    theme->baseSpacings = theme->baseSpacings.value();
    ASSERT_TRUE(theme->indexedSpacings.contains("4"));
    EXPECT_EQ(theme->indexedSpacings.at("4")->remValue.value(), 1.0);
    EXPECT_EQ(theme->indexedSpacings.at("auto")->remValue.value(), 1.0);
    // Holding this pointer keeps the old step alive, so the new one cannot reuse its address and
    // the inequality below is meaningful.
    auto autoStep = theme->indexedSpacings.at("auto");
    theme->baseSpacings = theme->baseSpacings.value();
    EXPECT_NE(theme->indexedSpacings.at("auto"), autoStep) << "a fresh auto step at every rebuild";
    // The 35 base steps plus the one "auto" step that the rebuild adds; after two rebuilds the
    // count is still 36, so the old "auto" is replaced rather than kept.
    EXPECT_EQ(theme->indexedSpacings.size(), 36u);

    auto other = ZelvoTheme::make("base-theme");
    EXPECT_EQ(other->baseThemeIdentifier, "base-theme");
    // Compares addresses, not content: both themes hold an "lg" screen, but it must be a separate
    // object in each. Otherwise switching off screen 2 of one theme would switch it off in the
    // other as well.
    std::set<Screen*> objects;
    for (const auto& screen : theme->screens.value())
        objects.insert(screen.get());
    for (const auto& screen : other->screens.value())
        EXPECT_FALSE(objects.contains(screen.get()));
    other->screens.value()[2]->enabled = false;
    EXPECT_TRUE(theme->screens.value()[2]->enabled.value());
    environment.waitUntilLoaded(theme);
    environment.waitUntilLoaded(other);
}

TEST(ZelvoTheme, IndexRules)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    environment.waitUntilLoaded(theme);

    // Custom and base "4": the base step stands.
    auto customFour = std::make_shared<Spacing>("4", 9);
    // The custom step carries 9 and the base step 1.0, so the value read back tells which of them
    // the index kept.
    theme->spacings = ZelvoTheme::List<Spacing> { customFour };
    EXPECT_EQ(theme->indexedSpacings.at("4")->remValue.value(), 1.0);

    // Custom and base "brand" strips: the custom strip stands.
    auto customBrand = ColorStrip::fromConfiguration("brand", std::nullopt, std::nullopt);
    // Both strips are built from the same arguments, so only the pointer comparison can tell them
    // apart. Precedence here is the reverse of the spacing steps', where base wins.
    auto baseBrand = ColorStrip::fromConfiguration("brand", std::nullopt, std::nullopt);
    theme->baseColorStrips = ZelvoTheme::List<ColorStrip> { baseBrand };
    theme->colorStrips = ZelvoTheme::List<ColorStrip> { customBrand };
    EXPECT_EQ(theme->indexedColorStrips.at("brand"), customBrand);

    // A font family is keyed by its exact id; a strip with the same id by its id in lower case.
    auto heading = std::make_shared<FontFamily>("AbC-Id", "Heading", "Inter");
    auto strip = ColorStrip::fromConfiguration("Sea", std::nullopt, std::nullopt);
    // Set before the list is written, so that the rebuild started by the write already sees this
    // id.
    strip->id = "AbC-Id";
    theme->fontFamilies = ZelvoTheme::List<FontFamily> { heading };
    theme->colorStrips = ZelvoTheme::List<ColorStrip> { strip };
    EXPECT_EQ(theme->indexedFontFamilies.at("AbC-Id"), heading);
    EXPECT_EQ(theme->indexedColorStrips.at("abc-id"), strip);

    // "LG" and "lg" radii share a key; the later stands.
    auto upper = std::make_shared<BorderRadius>("LG", 1);
    auto lower = std::make_shared<BorderRadius>("lg", 2);
    theme->borderRadii = ZelvoTheme::List<BorderRadius> { upper, lower };
    EXPECT_EQ(theme->indexedBorderRadii.at("lg"), lower);

    // A custom step is found by its lower-cased id, also after a rename, which does not reindex.
    auto gap = std::make_shared<Spacing>("Gap", 0.5);
    // A negated step is indexed under its source's key with a leading "-", so both can stand in
    // one index without a clash.
    theme->spacings = ZelvoTheme::List<Spacing> { gap, Spacing::negating(*gap) };
    std::string key = Platform::lowercased(gap->id);
    EXPECT_EQ(theme->indexedSpacings.at(key), gap);
    EXPECT_TRUE(theme->indexedSpacings.at("-" + key)->negated);
    // "4" is also the name of a base step. If the rename moved the step to a key made from its
    // name, the two would meet there; the lookups below show that each stays where it was.
    gap->name = "4";
    EXPECT_EQ(theme->indexedSpacings.at(key), gap);
    EXPECT_NE(theme->indexedSpacings.at("4"), gap);
}

TEST(ZelvoTheme, DirtyCheck)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    environment.waitUntilLoaded(theme);
    // Raised by hand so that the check has something to lower: for a theme that is not a
    // developer's, the check ends with a clean flag whatever it was before.
    theme->baseSettingsDirty = true;
    theme->checkBaseSettingsDirty();
    EXPECT_FALSE(theme->baseSettingsDirty.value()) << "not a developer's theme";

    theme->isDevTheme = true;
    theme->checkBaseSettingsDirty();
    EXPECT_TRUE(theme->baseSettingsDirty.value()) << "no snapshot stored";
    // Besides lowering the flag, this stores the snapshot that later base writes are compared
    // with. The writes below run that comparison themselves, with no call to the check.
    theme->clearBaseSettingsDirtyState();
    EXPECT_FALSE(theme->baseSettingsDirty.value());
    auto shadow = Shadow::fromCSS("soft", "0 1px 2px rgb(0 0 0 / 0.1)");
    theme->baseShadows = ZelvoTheme::List<Shadow> { shadow };
    EXPECT_TRUE(theme->baseSettingsDirty.value());
    theme->baseShadows = ZelvoTheme::List<Shadow> {};
    EXPECT_FALSE(theme->baseSettingsDirty.value()) << "back to the snapshot's content";
    theme->baseSpacings = ZelvoTheme::List<Spacing> {};
    EXPECT_FALSE(theme->baseSettingsDirty.value()) << "base spacing steps take no part in the snapshot";

    SendLog log;
    log.watch(theme->themeChanged, "themeChanged");
    // The log starts watching only after the writes above, so the single send counted comes from
    // this assignment.
    theme->overrideCustomSettings = false;
    EXPECT_EQ(log.sends.size(), 1u) << "its own value still sends";
}

TEST(ZelvoTheme, PropagationFollowsTheCustomItemsAfterTheFirstWebFontStep)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    auto step = std::make_shared<Spacing>("Gap", 1);
    auto textShadow = Shadow::fromCSS("glow", "0 0 4px rgb(255 0 0 / 0.5)");
    theme->spacings = ZelvoTheme::List<Spacing> { step };
    theme->textShadows = ZelvoTheme::List<Shadow> { textShadow };

    SendLog log;
    // The log keeps the order of arrival across all watched senders, so the expected lists below
    // also fix who sends first: the item, then the theme.
    log.watch(step->spacingChanged, "spacingChanged");
    log.watch(theme->themeChanged, "themeChanged");
    log.watch(theme->spacingsChanged, "spacingsChanged");
    log.watch(theme->shadowsChanged, "shadowsChanged");
    log.watch(theme->objectWillChange, "will-change");
    step->remValue = 2;
    EXPECT_EQ(log.sends, (std::vector<std::string> { "spacingChanged" })) << "not followed before the first step";

    environment.waitUntilLoaded(theme);
    // Runs what the load may have left queued, so that none of it slips into the log after the
    // clear.
    environment.loop().runPending();
    log.sends.clear();
    step->remValue = 3;
    EXPECT_EQ(log.sends, (std::vector<std::string> { "spacingChanged", "themeChanged", "spacingsChanged", "will-change" }));

    log.sends.clear();
    // A page change reaches the general sender only; it has no list sender of its own here and
    // raises no will-change.
    theme->page.value()->setBackgroundColor(std::nullopt);
    EXPECT_EQ(log.sends, (std::vector<std::string> { "themeChanged" }));
    log.sends.clear();
    // Text shadows sit in their own list but report through the same shadowsChanged sender, and
    // unlike a spacing step they raise no will-change.
    textShadow->name = "glow2";
    EXPECT_EQ(log.sends, (std::vector<std::string> { "themeChanged", "shadowsChanged" }));

    // A strip appended by a list write is followed after the next resubscription only.
    auto strip = ColorStrip::fromConfiguration("sea", std::nullopt, std::nullopt);
    theme->colorStrips = ZelvoTheme::List<ColorStrip> { strip };
    // Cleared after the list write, so that sends caused by the write itself are not mistaken for
    // sends caused by the rename.
    log.sends.clear();
    strip->name = "ocean";
    EXPECT_TRUE(log.sends.empty());
    theme->subscribeToItems();
    strip->name = "sea";
    EXPECT_EQ(log.sends, (std::vector<std::string> { "themeChanged" }));

    // A released theme sends nothing.
    std::weak_ptr<ZelvoTheme> weak = theme;
    log.tokens.clear();
    // The test still holds the step, which the theme was following. That the weak pointer expires
    // shows that those subscriptions do not keep the theme alive.
    theme.reset();
    EXPECT_TRUE(weak.expired());
    step->remValue = 4;
}

TEST(ZelvoTheme, WebFontStepAttachesCatalogueFonts)
{
    auto roboto = catalogueFont("Roboto");
    // The loader hands out the very object held in roboto, so the test can check by pointer that
    // the catalogue's own font was attached.
    ThemeEnvironment environment([roboto] { return GoogleFontList { catalogueFont("Lato"), roboto }; });
    auto theme = Platform::JSONDecoder().decode<std::shared_ptr<ZelvoTheme>>(R"({"fontFamily":[
        {"id":"A","name":"body","kind":"google","fontNames":"Roboto"},
        {"id":"B","name":"code","kind":"names","fontNames":"Roboto"},
        {"id":"C","name":"quote","kind":"google","fontNames":"Unknown Sans"}]})");
    // Decoding returns before the web-font step has ended, so the fonts can be checked only after
    // the wait.
    EXPECT_FALSE(theme->themeIsLoaded);
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    auto families = theme->fontFamilies.value();
    EXPECT_EQ(families[0]->googleFont.value(), roboto);
    EXPECT_EQ(families[0]->fontNames(), "Roboto");
    EXPECT_EQ(families[1]->googleFont.value(), nullptr) << "other kinds are never touched";
    EXPECT_EQ(families[2]->googleFont.value(), nullptr);
    // A family whose font the catalogue lacks keeps its stored name and simply has no font object.
    EXPECT_EQ(families[2]->fontNames(), "Unknown Sans");
}

TEST(ZelvoTheme, WebFontStepWithoutACatalogue)
{
    // No loader is given, yet the wait below must still succeed: a theme has to finish loading,
    // with its stored font names, even when no catalogue can be had.
    ThemeEnvironment environment;
    auto theme = Platform::JSONDecoder().decode<std::shared_ptr<ZelvoTheme>>(
        R"({"fontFamily":[{"id":"A","name":"body","kind":"google","fontNames":"Roboto"}]})");
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    EXPECT_EQ(theme->fontFamilies.value()[0]->googleFont.value(), nullptr);
    EXPECT_EQ(theme->fontFamilies.value()[0]->fontNames(), "Roboto");
}

TEST(ZelvoTheme, SeveralWebFontStepsInFlight)
{
    // Atomic because the loader may run on another thread than the final read, and declared before
    // the environment because the loader refers to it.
    std::atomic<int> loads { 0 };
    ThemeEnvironment environment([&] {
        ++loads;
        return GoogleFontList { catalogueFont("Roboto") };
    });
    auto theme = Platform::JSONDecoder().decode<std::shared_ptr<ZelvoTheme>>(
        R"({"fontFamily":[{"id":"A","name":"body","kind":"google","fontNames":"Roboto"}]})");
    // Eight more steps on top of the one that decoding started, asking in turn for no
    // resubscription (i = 0) and for one (i = 1).
    for (int i = 0; i < 8; ++i)
        theme->startWebFontRefresh(i % 2 ? Resubscribe::yes : Resubscribe::no);
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    // Let every step finish: each ends on the main loop.
    environment.loop().runUntil([] { return false; }, std::chrono::milliseconds(300));
    // The condition waited on above never holds, so the loop runs for its full 300 ms and a late
    // second load would still be counted here.
    EXPECT_EQ(loads.load(), 1) << "one catalogue load for every step";
    EXPECT_NE(theme->fontFamilies.value()[0]->googleFont.value(), nullptr);
}
