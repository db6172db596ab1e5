/*
 * Checks how a theme's items turn into token names: the light and dark names of a colour value,
 * the mappings from item ids to tokens, and the hash over those names. The tests start from a
 * theme that has finished loading, replace whole lists in it and read the results straight back.
 * Custom and base lists are filled side by side, because the three results treat base items
 * differently: colour names can come from them, the mappings leave them out, and the hash counts
 * them unless a custom strip hides them.
 */
#include "support/ThemeTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/theme/ColorTokens.h>

#include <Platform/TextCase.h>

#include <gtest/gtest.h>

using namespace TNTailwind;
using TNTailwind::testing::ThemeEnvironment;
using TNZelvoExtensions::Brightness;
using TNZelvoExtensions::TNThemeColorValue;

namespace {

// Each strip gets the same colour, so differences between results can come only from names and
// ids.
std::shared_ptr<ColorStrip> strip(std::string name)
{
    return ColorStrip::fromConfiguration(std::move(name), "#336699", std::nullopt);
}

// Member order matters: the environment is built before the theme and destroyed after it. The
// constructor's wait then ends the load, so that it cannot run in the middle of a test.
struct LoadedTheme {
    ThemeEnvironment environment;
    std::shared_ptr<ZelvoTheme> theme = ZelvoTheme::make();
    LoadedTheme() { environment.waitUntilLoaded(theme); }
};

}

TEST(ColorTokens, TailwindColorNames)
{
    LoadedTheme fixture;
    auto& theme = *fixture.theme;
    auto sea = strip("Sea Blue");
    theme.colorStrips = ZelvoTheme::List<ColorStrip> { strip("primary"), sea };

    // Leaving out the last two arguments gives a value without a dark side.
    auto value = [](std::string id, Brightness shade, std::optional<std::string> darkId = std::nullopt, std::optional<Brightness> darkShade = std::nullopt) {
        return TNThemeColorValue { std::move(id), shade, std::move(darkId), darkShade };
    };
    struct Row {
        std::string description;
        std::optional<TNThemeColorValue> value;
        TailwindColorNames expected;
    };
    // Each side is resolved alone and needs both a known id and a shade: "none" empties its own
    // side and leaves the other standing. In the last row the strip "Sea Blue" at 700 gives
    // "sea-blue-700", and its dark side finds the same strip although the id is passed in lower
    // case.
    const Row rows[] = {
        { "no value", std::nullopt, {} },
        { "standard name", value("primary", Brightness::fiveHunred), { "primary-500", std::nullopt } },
        { "with its dark side", value("primary", Brightness::fiveHunred, "primary", Brightness::nineHunredFifty), { "primary-500", "primary-950" } },
        { "none", value("none", Brightness::fiveHunred, "primary", Brightness::fifty), { std::nullopt, "primary-50" } },
        { "dark none", value("primary", Brightness::oneHunred, "none", Brightness::fifty), { "primary-100", std::nullopt } },
        { "dark without a shade", value("primary", Brightness::oneHunred, "primary", std::nullopt), { "primary-100", std::nullopt } },
        { "unknown id", value("NO-SUCH-ID", Brightness::fiveHunred, "NO-SUCH-ID", Brightness::fifty), {} },
        { "standard name the theme lacks", value("rose", Brightness::fiveHunred), {} },
        { "custom strip by id", value(sea->id, Brightness::sevenHunred, Platform::lowercased(sea->id), Brightness::twoHunred), { "sea-blue-700", "sea-blue-200" } },
    };
    for (const auto& row : rows)
        EXPECT_EQ(tailwindColorNames(row.value, theme), row.expected) << row.description;

    // A base strip's token counts while the strip is visible in the combined list.
    theme.baseColorStrips = ZelvoTheme::List<ColorStrip> { strip("rose") };
    // The same value gave no name in the table above, when neither list held a "rose" strip.
    EXPECT_EQ(tailwindColorNames(value("rose", Brightness::fiveHunred), theme).light, "rose-500");
}

TEST(ZelvoThemeTokens, ValueMappings)
{
    LoadedTheme fixture;
    auto& theme = *fixture.theme;
    auto brandRed = strip("Brand Red");
    auto primary = strip("primary");
    // The mixed-case id shows a difference between the mappings: fontMapping keeps it exactly,
    // while colorMapping puts its keys in lower case.
    auto family = std::make_shared<FontFamily>("AbC-Id", "Heading", "Inter");
    auto lead = std::make_shared<FontStyle>("Default", 1.0);
    theme.colorStrips = ZelvoTheme::List<ColorStrip> { brandRed, primary };
    theme.fontFamilies = ZelvoTheme::List<FontFamily> { family };
    theme.fontStyles = ZelvoTheme::List<FontStyle> { lead };
    // One base item of each kind is added so that its absence from the expected mappings shows
    // that they cover custom items only.
    theme.baseColorStrips = ZelvoTheme::List<ColorStrip> { strip("base") };
    theme.baseFontFamilies = ZelvoTheme::List<FontFamily> { std::make_shared<FontFamily>("base", "Georgia") };
    theme.baseFontStyles = ZelvoTheme::List<FontStyle> { std::make_shared<FontStyle>("base", 2.0) };

    using Mapping = ZelvoTheme::Mapping;
    // Tokens are derived from names: "Brand Red" becomes "brand-red", "Heading" becomes "heading",
    // and "Default" becomes the upper-case "DEFAULT".
    EXPECT_EQ(theme.colorMapping(), (Mapping { { Platform::lowercased(brandRed->id), "brand-red" }, { Platform::lowercased(primary->id), "primary" } }));
    EXPECT_EQ(theme.fontMapping(), (Mapping { { "AbC-Id", "heading" } }));
    EXPECT_EQ(theme.textSizeMapping(), (Mapping { { lead->id, "DEFAULT" } }));

    theme.colorStrips = ZelvoTheme::List<ColorStrip> {};
    // Empty although the base strip is still in the theme.
    EXPECT_TRUE(theme.colorMapping().empty());
}

TEST(ZelvoThemeTokens, TokenNameMapHash)
{
    LoadedTheme fixture;
    auto& theme = *fixture.theme;
    auto sea = strip("Sea");
    theme.colorStrips = ZelvoTheme::List<ColorStrip> { sea };
    // Compared only with other hashes of this run, never with a literal number.
    auto before = theme.tokenNameMapHash();
    EXPECT_EQ(theme.tokenNameMapHash(), before) << "stable within a run";

    sea->color = Platform::Color { 1, 0, 0, 1 };
    EXPECT_EQ(theme.tokenNameMapHash(), before) << "a colour is no token";
    sea->name = "Ocean";
    EXPECT_NE(theme.tokenNameMapHash(), before) << "a rename is";
    // Going back to the old name must give the old hash, so the hash follows the content and does
    // not count changes.
    sea->name = "Sea";
    EXPECT_EQ(theme.tokenNameMapHash(), before);

    // A base strip hidden by a custom strip of its key leaves the hash alone until the custom one goes.
    auto customBrand = strip("brand");
    theme.colorStrips = ZelvoTheme::List<ColorStrip> { sea, customBrand };
    // Taken anew because adding the strip changes the hash; the base strip and the reordering
    // below are measured against this value.
    auto withBrand = theme.tokenNameMapHash();
    auto baseBrand = strip("brand");
    baseBrand->name = "brand";
    theme.baseColorStrips = ZelvoTheme::List<ColorStrip> { baseBrand };
    EXPECT_EQ(theme.tokenNameMapHash(), withBrand);

    // Order does not count.
    theme.colorStrips = ZelvoTheme::List<ColorStrip> { customBrand, sea };
    EXPECT_EQ(theme.tokenNameMapHash(), withBrand);

    // A custom and a base "md" do not cancel: the theme hashes unlike one with neither, and unlike one with one.
    auto neither = theme.tokenNameMapHash();
    // Both widths have the same name and differ only in value, so their entries may look alike to
    // the hash. Under an order-free combination such as XOR two equal entries would cancel, and
    // "both" would equal "neither"; the three comparisons below rule that out.
    theme.borderWidths = ZelvoTheme::List<BorderWidth> { std::make_shared<BorderWidth>("md", 0.1) };
    auto one = theme.tokenNameMapHash();
    theme.baseBorderWidths = ZelvoTheme::List<BorderWidth> { std::make_shared<BorderWidth>("md", 0.2) };
    auto both = theme.tokenNameMapHash();
    EXPECT_NE(both, neither);
    EXPECT_NE(both, one);
    EXPECT_NE(one, neither);

    // Kinds are told apart: the same key and token under another kind hashes differently.
    theme.borderWidths = ZelvoTheme::List<BorderWidth> {};
    theme.baseBorderWidths = ZelvoTheme::List<BorderWidth> {};
    // "one" was taken with a single custom width "md". Now a single custom radius "md" stands in
    // its place, so only the kind differs.
    theme.borderRadii = ZelvoTheme::List<BorderRadius> { std::make_shared<BorderRadius>("md", 0.1) };
    EXPECT_NE(theme.tokenNameMapHash(), one);
}
