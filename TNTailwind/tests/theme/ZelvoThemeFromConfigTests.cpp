#include "support/ItemTestSupport.h"
#include "support/ThemeTestSupport.h"

#include "theme/ConfigBuilders.h"

#include <TNTailwind/TailwindConfig.h>
#include <TNTailwind/ZelvoTheme.h>

#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace TNTailwind;
using TNTailwind::testing::SendLog;
using TNTailwind::testing::ThemeEnvironment;

namespace {

using Strings = std::vector<std::string>;

template <class List>
Strings names(const List& list)
{
    Strings result;
    for (const auto& item : list)
        result.push_back(item->name.value());
    return result;
}

Tailwind::Config config(std::string_view json)
{
    return Platform::JSONDecoder().decode<Tailwind::Config>(json);
}

}

TEST(ZelvoThemeFromConfig, LengthTextToRem)
{
    struct Row {
        std::string text;
        double rem;
    };
    const Row rows[] = {
        { "24px", 1.5 }, { "0.25rem", 0.25 }, { "2", 2 }, { "1px", 0.0625 }, { "0px", 0 }, { "auto", 1 }, { "100%", 1 }, { "1em", 1 },
        { "abcpx", 0 }, { "-4px", -0.25 }, { "0x10", 16 }, { "0x10px", 1 }, { " 2", 1 }, { " 2px", 0 }, { "1e999", 1 }, { "1e999px", 0 },
        { "", 1 }, { "1px2px", 0.75 }, { "2remrem", 2 },
    };
    for (const auto& row : rows)
        EXPECT_EQ(detail::remValue(row.text), row.rem) << '"' << row.text << '"';
}

TEST(ZelvoThemeFromConfig, SpacingOrder)
{
    struct Row {
        Strings names;
        Strings expected;
    };
    const Row rows[] = {
        { { "4", "px", "0", "0.5" }, { "0", "px", "0.5", "4" } },
        { { "4", "px", "0", "0.5", "full" }, { "0", "px", "full", "0.5", "4" } },
        { { "10", "9", "-1", "nan", "1.5" }, { "-1", "nan", "1.5", "9", "10" } },
        { { "b", "a", "px", "0" }, { "0", "px", "b", "a" } },
    };
    for (const auto& row : rows) {
        std::string json = R"({"theme":{"spacing":{)";
        for (std::size_t i = 0; i < row.names.size(); ++i)
            json += (i ? "," : "") + ("\"" + row.names[i] + "\":\"1rem\"");
        json += "}}}";
        ThemeEnvironment environment;
        auto theme = ZelvoTheme::make(config(json));
        EXPECT_EQ(names(theme->spacings.value()), row.expected) << json;
        environment.waitUntilLoaded(theme);
    }
    EXPECT_FALSE(detail::spacingOrderLess(Spacing("0", 0), Spacing("0", 0))) << "strict";
    EXPECT_FALSE(detail::spacingOrderLess(Spacing("px", 0), Spacing("px", 0)));
}

TEST(ZelvoThemeFromConfig, BuildsTheCustomLayer)
{
    ThemeEnvironment environment;
    auto source = config(R"json({
        "theme": {
            "colors": {"red": "#ff0000", "brand": "#336699", "Blue": "#0000ff", "inherit": "inherit", "current": "currentColor",
                       "transparent": "transparent", "accent": {"50": "#eff6ff", "500": "#3b82f6", "950": "#172554"}},
            "spacing": {"4": "1rem", "px": "1px", "0": "0px", "0.5": "0.125rem"},
            "fontSize": {"sm": ["0.875rem", {"lineHeight": "1.25rem"}], "base": "1rem"},
            "fontFamily": {"sans": ["Inter", "sans-serif"], "mono": "Menlo, monospace"},
            "boxShadow": {"soft": "0 1px 2px rgb(0 0 0 / 0.1)"},
            "borderWidth": {"thick": "4px"},
            "borderRadius": {"round": "9999px"},
            "extend": {"colors": {"extra": "#123456"}, "spacing": {"huge": "10rem"}}
        },
        "darkMode": "class"
    })json");
    SendLog log;
    auto theme = ZelvoTheme::make(source);

    EXPECT_EQ(names(theme->colorStrips.value()), (Strings { "Blue", "accent", "brand", "red" })) << "text order, keywords skipped";
    auto accent = theme->colorStrips.value()[1];
    EXPECT_EQ(accent->swatches.value().at(TNZelvoExtensions::Brightness::fifty).hex, "#eff6ff") << "configured shades are kept";
    EXPECT_EQ(accent->swatches.value().at(TNZelvoExtensions::Brightness::nineHunredFifty).hex, "#172554");
    EXPECT_EQ(theme->colorStrips.value()[2]->swatches.value().size(), 11u) << "computed from the colour";
    EXPECT_EQ(names(theme->spacings.value()), (Strings { "0", "px", "0.5", "4" }));
    std::vector<double> rems;
    for (const auto& step : theme->spacings.value())
        rems.push_back(step->remValue.value());
    EXPECT_EQ(rems, (std::vector<double> { 0, 0.0625, 0.125, 1 }));

    auto sm = theme->fontStyle("sm");
    ASSERT_NE(sm, nullptr);
    EXPECT_EQ(sm->fontSize.value(), 0.875);
    EXPECT_EQ(sm->lineHeight.value(), 1.25);
    Strings fonts;
    for (const auto& family : theme->fontFamilies.value())
        fonts.push_back(family->name.value() + ": " + family->fontNames());
    std::sort(fonts.begin(), fonts.end());
    EXPECT_EQ(fonts, (Strings { "mono: Menlo, monospace", "sans: Inter, sans-serif" }));
    EXPECT_EQ(theme->fontFamilies.value()[0]->kind.value(), FontFamily::FontKind::names);
    ASSERT_EQ(theme->shadows.value().size(), 1u);
    EXPECT_EQ(theme->shadow(theme->shadows.value()[0]->id), theme->shadows.value()[0]) << "indexed";

    // Borders, the extend section and dark mode are not read; the rest is a new theme's.
    EXPECT_TRUE(theme->borderWidths.value().empty());
    EXPECT_TRUE(theme->borderRadii.value().empty());
    EXPECT_EQ(theme->colorStrip("extra"), nullptr);
    EXPECT_EQ(theme->spacings.value().size(), 4u);
    EXPECT_TRUE(theme->allowDarkMode);
    EXPECT_EQ(theme->screens.value().size(), 6u);
    EXPECT_EQ(theme->baseSpacings.value().size(), 35u);
    EXPECT_FALSE(theme->baseTailwindConfig);
    EXPECT_FALSE(theme->themeIsLoaded);
    environment.waitUntilLoaded(theme);

    auto empty = ZelvoTheme::make(config(R"({"theme":{}})"));
    EXPECT_TRUE(empty->colorStrips.value().empty());
    EXPECT_EQ(empty->screens.value().size(), 6u);
    environment.waitUntilLoaded(empty);
}
