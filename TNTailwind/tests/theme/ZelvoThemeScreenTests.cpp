/*
 * Checks how a theme answers questions about its screens: which prefixes apply, which screen fits
 * a width, which is widest, and how a screen is found by id. The tests start from a loaded default
 * theme, where the two largest screens are disabled, and then replace the custom and base lists
 * with hand-made screens. Lookups run over both layers, custom before base, and that order settles
 * ties between equal widths. Some questions count disabled screens and others skip them, so both
 * cases are tried.
 */
#include "support/ThemeTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>

#include <gtest/gtest.h>

using namespace TNTailwind;
using TNTailwind::testing::ThemeEnvironment;

namespace {

using Strings = std::vector<std::string>;

// Returns the first match in allScreens order, so a custom screen is found before a base one of
// the same name. The callers dereference the result at once and must therefore ask for names that
// exist.
std::shared_ptr<Screen> named(const ZelvoTheme& theme, std::string_view name)
{
    for (const auto& screen : theme.allScreens()) {
        if (screen->name.value() == name)
            return screen;
    }
    return nullptr;
}

// Turns a missing screen into printable text, so that a row can expect "no screen" like any other
// name.
std::string nameOf(const std::shared_ptr<Screen>& screen)
{
    return screen ? screen->name.value() : "<none>";
}

std::shared_ptr<Screen> custom(std::string name, std::string prefix, std::int64_t pixels, bool enabled = true)
{
    return std::make_shared<Screen>(std::move(name), std::move(prefix), "", Screen::Units::automatic, pixels, enabled, "", 0);
}

}

TEST(ZelvoThemeScreens, ResponsivePrefixesCountDisabledScreens)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    environment.waitUntilLoaded(theme);
    EXPECT_EQ(theme->responsivePrefixes(*named(*theme, "md")), (Strings { "md", "sm", "" }));
    // "xl" and "2xl" are disabled in a new theme but still appear. The prefixes run from the
    // widest screen down to the empty prefix of "mobile".
    EXPECT_EQ(theme->responsivePrefixes(*named(*theme, "2xl")), (Strings { "2xl", "xl", "lg", "md", "sm", "" }));
    EXPECT_EQ(theme->responsivePrefixes(*named(*theme, "mobile")), (Strings { "" }));
    // A screen of no theme still finds the narrower ones.
    EXPECT_EQ(theme->responsivePrefixes(*custom("probe", "probe", 700)), (Strings { "sm", "" }));

    // Equal widths keep their allScreens order: the custom screen before the base one.
    theme->screens = ZelvoTheme::List<Screen> { custom("tablet", "tab", 768), custom("phone", "", 0) };
    theme->baseScreens = ZelvoTheme::List<Screen> { custom("base-tablet", "btab", 768), custom("wide", "w", 2000, false) };
    EXPECT_EQ(theme->responsivePrefixes(*named(*theme, "base-tablet")), (Strings { "tab", "btab", "" }));
    // The screen is itself disabled, and its prefix "w" still comes first.
    EXPECT_EQ(theme->responsivePrefixes(*named(*theme, "wide")), (Strings { "w", "tab", "btab", "" }));
}

TEST(ZelvoThemeScreens, ScreenForSize)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    environment.waitUntilLoaded(theme);
    struct Row {
        std::int64_t size;
        std::string expected;
    };
    // The widest enabled screen not above the size is chosen: 1023 is one short of "lg" and gives
    // "md". 5000 stops at "lg" because the larger ones are disabled, and -1 lies below even
    // "mobile" at 0.
    const Row rows[] = {
        { 800, "md" }, { 1023, "md" }, { 1024, "lg" }, { 5000, "lg" }, { 0, "mobile" }, { -1, "<none>" }, { 640, "sm" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(nameOf(theme->screen(row.size)), row.expected) << row.size;
}

TEST(ZelvoThemeScreens, WidestScreens)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    environment.waitUntilLoaded(theme);
    EXPECT_EQ(nameOf(theme->maxScreen()), "lg");
    // "lg" is the widest enabled screen but does not count as a fill screen; "xl" does once it is
    // enabled.
    EXPECT_EQ(nameOf(theme->maxFillScreen()), "<none>");
    // The screen is changed in place, and the next calls already see it, with no new assignment to
    // the list.
    named(*theme, "xl")->enabled = true;
    EXPECT_EQ(nameOf(theme->maxScreen()), "xl");
    EXPECT_EQ(nameOf(theme->maxFillScreen()), "xl");
    named(*theme, "2xl")->enabled = true;
    EXPECT_EQ(nameOf(theme->maxScreen()), "2xl");
    EXPECT_EQ(nameOf(theme->maxFillScreen()), "2xl");
    EXPECT_EQ(nameOf(theme->screen(5000)), "2xl");

    // Of equally wide enabled screens the last in allScreens order.
    theme->baseScreens = ZelvoTheme::List<Screen> { custom("twin", "twin", 1536) };
    // "twin" ties with "2xl" at 1536 and wins by standing later, in the base layer. The fill
    // screen stays "2xl", so being widest is not enough for that role.
    EXPECT_EQ(nameOf(theme->maxScreen()), "twin");
    EXPECT_EQ(nameOf(theme->maxFillScreen()), "2xl");

    // Both layers are replaced, which leaves one disabled screen and so no result for any of the
    // three questions.
    theme->screens = ZelvoTheme::List<Screen> { custom("off", "off", 10, false) };
    theme->baseScreens = ZelvoTheme::List<Screen> {};
    EXPECT_EQ(theme->maxScreen(), nullptr);
    EXPECT_EQ(theme->screen(100), nullptr);
    EXPECT_TRUE(theme->getScreens().empty());
}

TEST(ZelvoThemeScreens, ScreenTable)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    environment.waitUntilLoaded(theme);
    using Entry = std::map<std::string, std::string>;
    // The disabled "xl" and "2xl" have no entry. A width of 0 gives a container of "100%" instead
    // of "0px".
    EXPECT_EQ(theme->getScreens(), (ZelvoTheme::ScreenTable {
                                       { "lg", Entry { { "screenMinWidth", "1024" }, { "containerMaxWidth", "1024px" } } },
                                       { "md", Entry { { "screenMinWidth", "768" }, { "containerMaxWidth", "768px" } } },
                                       { "sm", Entry { { "screenMinWidth", "640" }, { "containerMaxWidth", "640px" } } },
                                       { "mobile", Entry { { "screenMinWidth", "0" }, { "containerMaxWidth", "100%" } } },
                                   }));

    // A base screen replaces an enabled custom screen of the same name; negative widths keep their sign.
    auto customLarge = custom("Large", "lg", 1100);
    auto baseLarge = custom("Large", "lg", 1200);
    baseLarge->units = Screen::Units::px;
    theme->screens = ZelvoTheme::List<Screen> { customLarge, custom("Below", "b", -5) };
    theme->baseScreens = ZelvoTheme::List<Screen> { baseLarge };
    auto table = theme->getScreens();
    // Three screens give two entries, because both "Large" screens share one key and the base one,
    // 1200 wide, is kept.
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at("Large"), (Entry { { "screenMinWidth", "1200" }, { "containerMaxWidth", "1200px" } }));
    EXPECT_EQ(table.at("Below").at("screenMinWidth"), "-5");
}

TEST(ZelvoThemeScreens, ScreenForId)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    environment.waitUntilLoaded(theme);
    auto md = named(*theme, "md");
    EXPECT_EQ(theme->screen("md"), md);
    EXPECT_EQ(theme->screen(md->id), nullptr) << "a standard screen is found by its name only";
    EXPECT_EQ(theme->screen("MD"), nullptr);
    EXPECT_EQ(theme->screenName("md"), "md");

    // The two tablets agree in everything but their ids, so each lookup below must return the
    // exact object asked for.
    auto tablet = custom("Tablet", "tab", 900);
    auto baseTablet = custom("Tablet", "tab", 900);
    theme->screens = ZelvoTheme::List<Screen> { tablet };
    theme->baseScreens = ZelvoTheme::List<Screen> { baseTablet, custom("lg", "lg", 1000) };
    EXPECT_EQ(theme->screen(tablet->id), tablet);
    EXPECT_EQ(theme->screen(baseTablet->id), baseTablet);
    EXPECT_EQ(theme->screen("Tablet"), nullptr) << "a custom name is no key";
    EXPECT_EQ(theme->screenName("lg"), "lg");
    // An unknown id gives an empty optional here, where screen gives a null pointer.
    EXPECT_EQ(theme->screenName("nothing"), std::nullopt);
}
