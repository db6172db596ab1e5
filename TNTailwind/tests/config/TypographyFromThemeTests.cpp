/*
 * Checks how a theme's typographies are resolved into written blocks: names of families, font
 * styles, colour strips and spacings are looked up in the theme and become classes. The fixture
 * supplies a loaded theme with a few known items; a test adds typographies, calls blocks() and
 * compares single rules. Names that can't be found give no class, whereas spacings that can't be
 * found fall back to fixed steps.
 */
#include "support/ThemeTestSupport.h"

#include <Platform/JSONCoding.h>
#include <TNTailwind/TailwindConfig.h>
#include <TNTailwind/ZelvoTheme.h>

#include <gtest/gtest.h>

using namespace TNTailwind;
using TNTailwind::testing::ThemeEnvironment;
using Brightness = TNZelvoExtensions::Brightness;
using ColorValue = TNZelvoExtensions::TNThemeColorValue;
using SpacingValue = TNZelvoExtensions::TNThemeSpacingValue;

namespace {

// Holds the items that the tests refer to by name: strips "primary" and "secondary", family "body"
// and font style "lg". Renaming one turns its references into unknown names, which drop their
// class without an error.
struct Fixture {
    ThemeEnvironment environment;
    std::shared_ptr<ZelvoTheme> theme = ZelvoTheme::make();
    Fixture()
    {
        environment.waitUntilLoaded(theme);
        theme->baseSpacings = Spacing::canonicalScale(); // written, so indexed
        theme->colorStrips = { std::make_shared<ColorStrip>("primary", "#1d4ed8"), std::make_shared<ColorStrip>("secondary", "#0f766e") };
        theme->fontFamilies = { std::make_shared<FontFamily>("body", "Inter") };
        theme->fontStyles = { std::make_shared<FontStyle>("lg", 1.125) };
    }

    // The written blocks of the theme's own typographies.
    Platform::JSON blocks() const
    {
        // Resolved anew on each call, so a test can change the theme and call blocks() again to
        // see the effect.
        Tailwind::Typography typography { Tailwind::Typography::typographyStyles(*theme) };
        return Platform::parseJSON(Platform::JSONEncoder().encodeToString(typography));
    }
};

// Returns a fixed text for a missing selector, so a test can tell a rule that was not written from
// one with other content.
std::string rule(const Platform::JSON& block, const char* selector)
{
    return block["css"].contains(selector) ? Platform::serializeJSON(block["css"][selector]) : "(absent)";
}

}

TEST(TypographyFromTheme, ResolvesAStyleAgainstTheTheme)
{
    Fixture fixture;
    auto typography = Typography::make("My Style");
    auto& body = *typography->body;
    body.fontFamily = std::string("body");
    body.fontSize = std::string("lg");
    // The first pair is the light colour and the second the dark one, giving text-primary-500 and
    // dark:text-secondary-300.
    body.color = ColorValue { "primary", Brightness::fiveHunred, "secondary", Brightness::threeHunred };
    body.lineHeight = 1.5;
    body.letterSpacing = 0.05;
    body.fontWeight = 600.0;
    SpacingValue margin;
    margin.useCustomSpacing = true;
    // Only the top side is set. The other three are still written, as 0.0px, because a custom
    // margin gives classes for all four sides.
    margin.top = 16.0f;
    body.margin = margin;
    body.linkUnderline = true;
    // Without a dark pair the link gets no dark class, just text-primary-700.
    body.linkColor = ColorValue { "primary", Brightness::sevenHunred, std::nullopt, std::nullopt };
    // Neither name exists in the fixture, which covers lookups that find nothing.
    typography->h1->fontFamily = std::string("no such family");
    typography->h1->fontSize = std::string("no such style");
    fixture.theme->typographies = { typography };

    Platform::JSON blocks = fixture.blocks();
    ASSERT_TRUE(blocks.contains("my-style")) << blocks.dump();
    const Platform::JSON& block = blocks["my-style"];
    EXPECT_EQ(rule(block, ":not(blockquote) > p"),
        R"({"@apply font-body text-lg leading-[1.5] tracking-[0.05rem] text-primary-500 dark:text-secondary-300 font-[600.0] )"
        R"(mt-[16.0px] mb-[0.0px] ml-[0.0px] mr-[0.0px]":{},"a":{"@apply underline text-primary-700":{},)"
        R"("&:hover":{"@apply no-underline":{}},"&:visited":{"@apply no-underline":{}}}})");
    EXPECT_EQ(rule(block, "h1"), R"({"@apply leading-[1.0] mt-0 mb-0 ml-0 mr-0":{},"a":{"@apply no-underline":{},)"
                                 R"("&:hover":{"@apply no-underline":{}},"&:visited":{"@apply no-underline":{}}}})")
        << "unknown family and style give no class; a new style's margin is spacing 0";
    // The list repeats the body's classes in an order of its own, with the weight ahead of the
    // line height, and ends with the indent. The body's margin is not repeated.
    EXPECT_EQ(rule(block, "ul"),
        R"({"@apply list-disc list-outside font-body text-lg font-[600.0] leading-[1.5] tracking-[0.05rem] text-primary-500 )"
        R"(dark:text-secondary-300 pl-6":{}})");

    // Same typography as above, now with dark mode off; the search covers the whole output, so a
    // dark class left in any tag or list would be found.
    fixture.theme->allowDarkMode = false;
    EXPECT_EQ(fixture.blocks().dump().find("dark:text-"), std::string::npos) << "no dark class anywhere, lists included";
}

TEST(TypographyFromTheme, TheNoColourStripGivesNoColourClass)
{
    Fixture fixture;
    auto typography = Typography::make("none");
    // Both the light and the dark colour point to the strip that stands for no colour, so neither
    // may leave a class behind.
    typography->body->color = ColorValue { ColorStrip::noneId(), Brightness::fiveHunred, ColorStrip::noneId(), Brightness::threeHunred };
    fixture.theme->typographies = { typography };

    const Platform::JSON blocks = fixture.blocks();
    ASSERT_TRUE(blocks.contains("none")) << blocks.dump();
    const Platform::JSON& block = blocks["none"];
    EXPECT_EQ(rule(block, ":not(blockquote) > p"), R"({"@apply leading-[1.0] mt-0 mb-0 ml-0 mr-0":{},"a":{"@apply no-underline":{},)"
                                                   R"("&:hover":{"@apply no-underline":{}},"&:visited":{"@apply no-underline":{}}}})");
    // A search for "text-" is enough here, since this typography sets no font size, which would
    // give a class with the same start.
    EXPECT_EQ(rule(block, "ul").find("text-"), std::string::npos) << rule(block, "ul");
}

TEST(TypographyFromTheme, BlocksTagsAndFallbacks)
{
    Fixture fixture;
    fixture.theme->baseSpacings = {}; // no step of the fallback ids
    auto article = Typography::make("article");
    // A spacing value that is present but finds no step uses the fallbacks: 4 for margins, 6 for
    // the indent and 2 for item spacing.
    article->body->margin = SpacingValue {};
    article->list->indent = SpacingValue {};
    article->list->itemSpacing = SpacingValue {};
    auto plain = Typography::make("Plain");
    // Absent is not the same as empty: no value means no li rule, while the empty value of
    // "article" gives mt-2 mb-2.
    plain->list->itemSpacing = std::nullopt;
    fixture.theme->typographies = { article, plain };
    // Belongs to the base layer and must stay out of blocks(), which covers the theme's own
    // typographies; it is picked up by baseTypographyStyles at the end.
    fixture.theme->baseTypographies = { Typography::make("footer") };

    Platform::JSON blocks = fixture.blocks();
    std::vector<std::string> keys;
    for (const auto& [key, value] : blocks.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "DEFAULT", "article", "plain" }));

    std::vector<std::string> selectors;
    for (const auto& [key, value] : blocks["article"]["css"].items())
        selectors.push_back(key);
    EXPECT_EQ(selectors, (std::vector<std::string> { ":not(blockquote) > p", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote, blockquote p",
                             "code", "ul", "ol", "li" }));
    EXPECT_NE(rule(blocks["article"], ":not(blockquote) > p").find("mt-4 mb-4 ml-4 mr-4"), std::string::npos);
    // The leading space and the closing quote make sure that pl-6 is a complete class and the last
    // one in the list.
    EXPECT_NE(rule(blocks["article"], "ul").find(" pl-6\""), std::string::npos);
    EXPECT_EQ(rule(blocks["article"], "li"), R"({"@apply mt-2 mb-2":{}})");
    EXPECT_EQ(rule(blocks["plain"], "li"), "(absent)") << "no item spacing, no li rule";
    EXPECT_NE(rule(blocks["plain"], "ol"), "(absent)");

    Tailwind::Typography base { Tailwind::Typography::baseTypographyStyles(*fixture.theme) };
    ASSERT_EQ(base.styles.size(), 1u);
    EXPECT_EQ(base.styles[0].name, "footer");
}
