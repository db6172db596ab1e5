/*
 * Checks how a Tailwind configuration becomes a theme's custom layer through make, and its base
 * layer through updateFromBaseConfig. The first tests pin the conversion of length text to rem and
 * the order of spacing steps, on which the later expectations rest. The base-layer tests pass in a
 * resolver with a fixed answer, then look at the lists built, the signals sent and what stays in
 * place when the answer is missing or unreadable. Loading goes on after make and after a
 * successful update, so the tests wait for it before they end or depend on a loaded theme.
 */
#include "support/ItemTestSupport.h"
#include "support/ThemeTestSupport.h"

#include "theme/ConfigBuilders.h"

#include <TNTailwind/TailwindConfig.h>
#include <TNTailwind/ZelvoTheme.h>

#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace TNTailwind;
using TNTailwind::testing::SendLog;
using TNTailwind::testing::ThemeEnvironment;

namespace {

using Strings = std::vector<std::string>;

template <class List>
Strings names(const List& list)
{
    // The list's own order is kept, so a comparison with the result also checks order. Null items
    // are not allowed, as each one is dereferenced.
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
    // Pixels are divided by 16, so "24px" gives 1.5. Text that is no number falls back to 1, but
    // to 0 when it ends in px: "auto" gives 1 and "abcpx" gives 0. "1px2px" gives 0.75, which is
    // 12 / 16: each px is dropped and the remaining digits are read together. Hexadecimal counts
    // as a number, so "0x10" is 16 and "0x10px" is 1.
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
    // "0" and "px" lead, and the other names follow by number. A name without a numeric value
    // sorts as zero would: "full" comes before 0.5, and "nan" falls between -1 and 1.5. "b" and
    // "a" therefore tie and stay as written.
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
        // The load is still running when make returns, so it is awaited while this row's
        // environment exists.
        environment.waitUntilLoaded(theme);
    }
    // An item must not be less than itself, because std::sort requires a strict weak ordering. The
    // two special names are the cases to watch, since a rule like "0 comes first" would easily
    // answer true for a pair of them.
    EXPECT_FALSE(detail::spacingOrderLess(Spacing("0", 0), Spacing("0", 0))) << "strict";
    EXPECT_FALSE(detail::spacingOrderLess(Spacing("px", 0), Spacing("px", 0)));
}

TEST(ZelvoThemeFromConfig, BuildsTheCustomLayer)
{
    ThemeEnvironment environment;
    // Names are written out of order and in mixed case so that sorting shows. The colours include
    // both single values and a table of shades, which take different paths to their swatches.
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

    // The comparison is by character code, which puts the capital in "Blue" before every lowercase
    // name.
    EXPECT_EQ(names(theme->colorStrips.value()), (Strings { "Blue", "accent", "brand", "red" })) << "text order, keywords skipped";
    auto accent = theme->colorStrips.value()[1];
    EXPECT_EQ(accent->swatches.value().at(TNZelvoExtensions::Brightness::fifty).hex, "#eff6ff") << "configured shades are kept";
    EXPECT_EQ(accent->swatches.value().at(TNZelvoExtensions::Brightness::nineHunredFifty).hex, "#172554");
    EXPECT_EQ(theme->colorStrips.value()[2]->swatches.value().size(), 11u) << "computed from the colour";
    EXPECT_EQ(names(theme->spacings.value()), (Strings { "0", "px", "0.5", "4" }));
    std::vector<double> rems;
    for (const auto& step : theme->spacings.value())
        rems.push_back(step->remValue.value());
    // The values follow the sorted names, not the written order: "px" is 1 / 16 = 0.0625 and "0.5"
    // is 0.125rem.
    EXPECT_EQ(rems, (std::vector<double> { 0, 0.0625, 0.125, 1 }));

    auto sm = theme->fontStyle("sm");
    ASSERT_NE(sm, nullptr);
    EXPECT_EQ(sm->fontSize.value(), 0.875);
    EXPECT_EQ(sm->lineHeight.value(), 1.25);
    Strings fonts;
    for (const auto& family : theme->fontFamilies.value())
        fonts.push_back(family->name.value() + ": " + family->fontNames());
    // Sorted here so that the check does not depend on the order in which the families were built.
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

    // An empty theme section leaves the custom colours empty, while the screens still come from
    // the defaults.
    auto empty = ZelvoTheme::make(config(R"({"theme":{}})"));
    EXPECT_TRUE(empty->colorStrips.value().empty());
    EXPECT_EQ(empty->screens.value().size(), 6u);
    environment.waitUntilLoaded(empty);
}

namespace {

// Stands in for the processor's full-configuration run: answers the given text (or nothing) and counts calls.
struct FakeResolver : FullConfigResolver {
    // An empty optional stands for a run that failed or printed nothing; any text, readable or
    // not, is handed on as the run's output.
    std::optional<std::string> answer;
    int calls = 0;
    std::optional<std::string> resolvedConfig(const Tailwind::Config&) override
    {
        ++calls;
        return answer;
    }
};

// "brand" has one value in colors and another in extend, so the resulting colour shows which one
// wins. The border width "thick" occurs in extend alone, and the spacing keys are unsorted.
const char* resolvedJSON = R"({"theme":{
    "colors": {"brand": "#ff0000", "inherit": "inherit", "current": "currentColor", "transparent": "transparent"},
    "spacing": {"px": "1px", "2": "0.5rem", "10": "2.5rem", "1": "0.25rem", "0.5": "0.125rem", "0": "0px"},
    "fontFamily": {"sans": ["Inter"], "serif": ["Georgia", "serif"]},
    "fontSize": {"sm": "0.875rem"},
    "borderRadius": {"lg": "0.5rem"},
    "extend": {"colors": {"brand": "#00ff00", "accent": "#0000ff"}, "borderWidth": {"thick": "4px"}}
}})";

}

TEST(ZelvoThemeBaseConfig, BuildsTheBaseLayerFromTheResolvedConfiguration)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    theme->isDevTheme = true;
    // This takes the snapshot that later dirty checks compare with. It has to come before the
    // update, so that the rebuilt base layer differs from it and the flag is raised.
    theme->clearBaseSettingsDirtyState();
    theme->screens = ZelvoTheme::defaultScreens(); // followed by no custom wiring
    FakeResolver resolver;
    resolver.answer = resolvedJSON;
    SendLog log;
    // Watching starts after the setup, so the sends counted below belong to the update alone.
    log.watch(theme->themeChanged, "themeChanged");
    // The list names the fonts to mark as Google fonts. Inter is in it, so "sans" changes kind
    // below.
    theme->updateFromBaseConfig(config(R"({"theme":{}})"), { "Inter" }, resolver);

    EXPECT_EQ(resolver.calls, 1);
    ASSERT_TRUE(theme->baseTailwindConfig);
    // The marked family's three sends reach the theme through the new base wiring, then the update's own.
    EXPECT_EQ(log.sends, (Strings(4, "themeChanged")));
    EXPECT_FALSE(theme->themeIsLoaded);
    EXPECT_EQ(names(theme->baseColorStrips.value()), (Strings { "accent", "brand" })) << "extend merged, keywords skipped";
    // Green is the extend value #00ff00; the plain colors section would have given red.
    EXPECT_EQ(theme->baseColorStrips.value()[1]->color.value(), (Platform::Color { 0, 1, 0, 1 })) << "the extend value";
    // Base steps are not put in the numeric order of the custom layer: as text, "10" comes before
    // "2" and "px" comes last.
    EXPECT_EQ(names(theme->baseSpacings.value()), (Strings { "0", "0.5", "1", "10", "2", "px" })) << "text order";
    EXPECT_EQ(names(theme->baseBorderWidths.value()), (Strings { "thick" }));
    // 4px / 16 = 0.25rem.
    EXPECT_EQ(theme->baseBorderWidths.value()[0]->remValue.value(), 0.25);
    EXPECT_EQ(theme->borderRadius("lg")->remValue.value(), 0.5);
    auto sans = theme->baseFontFamilies.value()[0];
    EXPECT_EQ(sans->kind.value(), FontFamily::FontKind::google) << "marked";
    EXPECT_EQ(sans->fontNames(), "Inter");
    EXPECT_TRUE(theme->baseSettingsDirty.value()) << "no new snapshot: the checks measured against the former one";

    // What the configuration wiring forwards: strips (no dirty check), families and screens (theme only).
    struct Row {
        std::string kind;
        std::function<void()> change;
        Strings sends;
    };
    const Row rows[] = {
        { "strip", [&] { theme->baseColorStrips.value()[0]->name = "accent2"; }, { "themeChanged", "colorStripsChanged" } },
        { "family", [&] { theme->baseFontFamilies.value()[1]->name = "serif2"; }, { "themeChanged" } },
        { "screen", [&] { theme->screens.value()[0]->name = "wide"; }, { "themeChanged" } },
        { "spacing step", [&] { theme->baseSpacings.value()[0]->remValue = 3; }, {} },
        { "shadow-free font style", [&] { theme->baseFontStyles.value()[0]->fontSize = 3; }, {} },
    };
    for (const auto& row : rows) {
        SendLog rowLog;
        rowLog.watch(theme->themeChanged, "themeChanged");
        rowLog.watch(theme->colorStripsChanged, "colorStripsChanged");
        rowLog.watch(theme->fontFamiliesChanged, "fontFamiliesChanged");
        theme->isDevTheme = false;
        // The flag is raised by hand before the change. That it still stands afterwards is what
        // the last check takes as a sign that no dirty check ran.
        theme->baseSettingsDirty = true;
        row.change();
        EXPECT_EQ(rowLog.sends, row.sends) << row.kind;
        EXPECT_TRUE(theme->baseSettingsDirty.value()) << row.kind << ": no dirty check";
    }

    // Two runs give new objects.
    auto before = theme->baseColorStrips.value()[0]->id;
    theme->updateFromBaseConfig(config(R"({"theme":{}})"), {}, resolver);
    // The answer is the same as before, yet the ids differ, so pointers or ids taken from the base
    // lists before an update no longer match the new lists.
    EXPECT_NE(theme->baseColorStrips.value()[0]->id, before);
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
}

TEST(ZelvoThemeBaseConfig, AFailedRunChangesNothingButTheStoredConfiguration)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    FakeResolver resolver;
    resolver.answer = resolvedJSON;
    theme->updateFromBaseConfig(config(R"({"theme":{}})"), {}, resolver);
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    // This copies the shared pointers, so the later comparisons ask whether the theme still holds
    // the very same strips. Renaming one of them does not upset that.
    auto strips = theme->baseColorStrips.value();

    struct Row {
        std::string description;
        std::optional<std::string> answer;
        std::size_t lines;
    };
    // A missing answer is passed over silently, while text that cannot be decoded leaves one
    // diagnostic line.
    const Row rows[] = {
        { "an error or no output", std::nullopt, 0 },
        { "output that does not read", std::string("{\"theme\": [1, 2]}"), 1 },
        { "output that is no JSON", std::string("not json"), 1 },
    };
    for (const auto& row : rows) {
        std::vector<std::string> lines;
        // The sink writes into lines by reference; being declared after it, the sink is destroyed
        // first.
        Platform::ScopedDiagnosticsSink sink([&](std::string_view line) { lines.emplace_back(line); });
        resolver.answer = row.answer;
        SendLog log;
        log.watch(theme->themeChanged, "themeChanged");
        auto other = config(R"({"theme":{"colors":{"x":"#000000"}}})");
        theme->updateFromBaseConfig(other, {}, resolver);
        EXPECT_EQ(*theme->baseTailwindConfig, other) << row.description;
        EXPECT_EQ(theme->baseColorStrips.value(), strips) << row.description;
        // Still loaded, so a failed run starts no new load and there is nothing to wait for here.
        EXPECT_TRUE(theme->themeIsLoaded) << row.description;
        strips[0]->name = "changed";
        // The log has been watching since before the update, so this also shows that the failed
        // run itself sent nothing.
        EXPECT_TRUE(log.sends.empty()) << row.description << ": the former strips are no longer followed";
        EXPECT_EQ(lines.size(), row.lines) << row.description;
    }

    int calls = resolver.calls;
    // Without a configuration the resolver is not called: the stored configuration is cleared and
    // the strips already built remain.
    theme->updateFromBaseConfig(std::nullopt, {}, resolver);
    EXPECT_EQ(resolver.calls, calls);
    EXPECT_FALSE(theme->baseTailwindConfig);
    EXPECT_EQ(theme->baseColorStrips.value(), strips);
}
