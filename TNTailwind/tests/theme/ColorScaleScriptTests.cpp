// The shipped colour-scale script in the engine, on Tailwind 3's own palettes (the pinned npm package).

#include "support/TailwindDefaultTheme.h"

#include <TNTailwind/theme/ColorJS.h>
#include <TNTailwind/theme/ColorStrip.h>

#include <TNZelvoExtensions/ColorHelpers.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace TNTailwind;
using TNZelvoExtensions::Brightness;

namespace {

// Static, so Node is started once, on first use, and later calls share the parsed map.
const Platform::JSON& tailwindColors()
{
    static const Platform::JSON colors = TNTailwind::testing::tailwind3Colors();
    return colors;
}

// Relative luminance of a "#rrggbb" text.
double luminance(const std::string& hex)
{
    auto color = TNZelvoExtensions::colorFromCSSString(hex);
    // Undoes the sRGB transfer curve before the channels are weighted. The weights add up to 1, so
    // "#ffffff" gives 1 and "#000000" gives 0.
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color->red) + 0.7152 * linear(color->green) + 0.0722 * linear(color->blue);
}

bool isHexColor(const std::string& text)
{
    // Accepts lower-case digits only: "#0ea5e9" passes, while "#0EA5E9" and the short "#fff" do
    // not.
    return text.size() == 7 && text[0] == '#' && text.find_first_not_of("0123456789abcdef", 1) == std::string::npos;
}

}

TEST(ColorScaleScript, ScalesEveryTailwindPaletteFromItsShade500)
{
    const char* palettes[] = { "slate", "gray", "zinc", "neutral", "stone", "red", "orange", "amber", "yellow", "lime", "green",
        "emerald", "teal", "cyan", "sky", "blue", "indigo", "violet", "purple", "fuchsia", "pink", "rose" };
    // One engine serves all 22 palettes, so this also shows that a call leaves nothing behind that
    // disturbs the next.
    ColorJS engine;
    for (const char* palette : palettes) {
        std::string five = tailwindColors().at(palette).at("500").get<std::string>();
        auto colors = engine.scale(five, 5);
        // Ends the test on a short result, before colors[5] is read.
        ASSERT_EQ(colors.size(), 11u) << palette;
        // The shades run 50, 100, 200, 300, 400, 500, so shade 500 has index 5, the same index
        // that was passed to scale.
        EXPECT_EQ(colors[5], five) << palette << ": the input stands unchanged at its index";
        for (std::size_t i = 0; i < colors.size(); ++i) {
            EXPECT_TRUE(isHexColor(colors[i])) << palette << " " << colors[i];
            // Each shade must be strictly darker than the one before it; two equal neighbours fail
            // as well. The first shade has no neighbour to compare with.
            if (i > 0)
                EXPECT_LT(luminance(colors[i]), luminance(colors[i - 1])) << palette << " shade index " << i;
        }
    }
}

TEST(ColorScaleScript, TailwindColourMapReadsAsStrips)
{
    auto colors = Platform::JSONDecoder().decode<Colors>(tailwindColors());
    // Indexed by name, so the checks do not depend on the order of the strips. Two strips of one
    // name would collapse into one entry and show up in the count below.
    std::map<std::string, std::shared_ptr<ColorStrip>> byName;
    for (const auto& strip : colors.colorStrips)
        byName[strip->name.value()] = strip;
    // These three members of the map are CSS keywords without a fixed colour of their own, so no
    // strip can be built from them.
    EXPECT_FALSE(byName.contains("inherit"));
    EXPECT_FALSE(byName.contains("current"));
    EXPECT_FALSE(byName.contains("transparent"));
    EXPECT_EQ(byName.size(), 24u) << "black, white and the 22 palettes";

    const auto& sky = tailwindColors().at("sky");
    auto skySwatches = byName.at("sky")->swatches.value();
    ASSERT_EQ(skySwatches.size(), 11u);
    // Compares all shades with the source map, which shows that a palette given as shades is taken
    // over and not computed again from its 500.
    for (auto shade : Brightness::allCases)
        EXPECT_EQ(skySwatches.at(shade).hex, sky.at(Brightness(shade).stringValue()).get<std::string>()) << "kept as given";
    // The strip's main colour is taken from its shade 500.
    EXPECT_EQ(TNZelvoExtensions::rgbHexString(byName.at("sky")->color.value()), "#0ea5e9");

    auto black = byName.at("black")->swatches.value();
    // Tailwind gives black as a single colour, not as a map of shades, so its eleven swatches have
    // to come from the engine.
    ASSERT_EQ(black.size(), 11u) << "computed";
    EXPECT_EQ(black.at(Brightness::fiveHunred).hex, "#000000");
}
