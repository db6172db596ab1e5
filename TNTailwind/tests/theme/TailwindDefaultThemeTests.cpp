// Tailwind 3's own default theme, read by Node from the pinned package, as the peer of the canonical scale and
// of the shadow text reader.

#include "support/TailwindDefaultTheme.h"

#include <TNTailwind/theme/FontStyle.h>
#include <TNTailwind/theme/Shadow.h>
#include <TNTailwind/theme/Spacing.h>

#include <gtest/gtest.h>

using namespace TNTailwind;

namespace {

const Platform::JSON& defaultTheme()
{
    // The theme is loaded on first use and kept, so the tests in this process share one run of the
    // loader. If it throws, the static stays uninitialized and the next caller tries again.
    static const Platform::JSON theme = TNTailwind::testing::tailwind3DefaultTheme();
    return theme;
}

// "0.25rem" or "1px" as rem.
double rem(const std::string& text)
{
    if (text.ends_with("rem"))
        return std::stod(text.substr(0, text.size() - 3));
    // A rem counts as 16 pixels, so "1px" becomes 0.0625, the value of the canonical step px.
    if (text.ends_with("px"))
        return std::stod(text.substr(0, text.size() - 2)) / 16;
    // Text without one of the two units, even a plain "0", is refused rather than read as rem.
    throw std::invalid_argument(text);
}

}

TEST(TailwindDefaultTheme, SpacingEqualsTheCanonicalScale)
{
    const auto& spacing = defaultTheme().at("spacing");
    auto scale = Spacing::canonicalScale();
    // Equal sizes together with the lookup of each step's name make this a comparison in both
    // directions: an extra Tailwind step would show up in the count.
    ASSERT_EQ(spacing.size(), scale.size());
    for (const auto& step : scale) {
        ASSERT_TRUE(spacing.contains(step->name.value())) << step->name.value();
        EXPECT_EQ(rem(spacing.at(step->name.value()).get<std::string>()), step->remValue.value()) << step->name.value();
    }
}

TEST(TailwindDefaultTheme, FontSizeEntriesRead)
{
    const auto& xs = defaultTheme().at("fontSize").at("xs");
    FontStyle style("xs", xs.at(0).get<std::string>(), xs.at(1).at("lineHeight").get<std::string>());
    EXPECT_EQ(style.fontSize.value(), 0.75);
    EXPECT_EQ(style.lineHeight.value(), 1.0);
}

TEST(TailwindDefaultTheme, EveryBoxAndDropShadowParses)
{
    // Counts layers independently of the reader under test, taking one "rgb" as one layer; "none"
    // has no match and gives 0.
    auto countLayers = [](const std::string& css) {
        std::size_t layers = 0;
        for (std::size_t at = css.find("rgb"); at != std::string::npos; at = css.find("rgb", at + 1))
            ++layers;
        return layers;
    };
    for (const auto& [name, value] : defaultTheme().at("boxShadow").items()) {
        auto css = value.get<std::string>();
        auto shadow = Shadow::fromCSS(name, css);
        EXPECT_EQ(shadow->shadows.size(), countLayers(css)) << name;
        EXPECT_EQ(shadow->boxShadowValue().empty(), css == "none") << name;
    }
    for (const auto& [name, value] : defaultTheme().at("dropShadow").items()) {
        std::string css;
        // A drop shadow may be a list of texts. Joining them with a comma gives one layer list
        // that fromCSS can read, so "a" and "b" become "a, b".
        if (value.is_array()) {
            for (const auto& piece : value)
                css += (css.empty() ? "" : ", ") + piece.get<std::string>();
        } else {
            css = value.get<std::string>();
        }
        auto shadow = Shadow::fromCSS(name, css);
        EXPECT_EQ(shadow->shadows.size(), countLayers(css)) << name;
        EXPECT_EQ(shadow->dropShadowValues().size(), countLayers(css)) << name;
    }

    const auto& box = defaultTheme().at("boxShadow");
    auto standard = Shadow::fromCSS("DEFAULT", box.at("DEFAULT").get<std::string>());
    EXPECT_EQ(standard->shadows.size(), 2u);
    EXPECT_EQ(standard->boxShadowValue(), "0px 2px 3px 0px rgba(0,0,0,0.10), 0px 2px 5px 0px rgba(0,0,0,0.10)");
    auto inner = Shadow::fromCSS("inner", box.at("inner").get<std::string>());
    ASSERT_EQ(inner->shadows.size(), 1u);
    EXPECT_TRUE(inner->shadows[0]->inner.value());
    EXPECT_EQ(inner->shadows[0]->y.value(), 2);
    EXPECT_EQ(inner->shadows[0]->radius.value(), 4);
    EXPECT_TRUE(Shadow::fromCSS("none", box.at("none").get<std::string>())->shadows.empty());
}
