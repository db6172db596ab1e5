/*
 * Builds themes in memory, turns them into Tailwind configurations and compares the JSON text that
 * comes out, as a whole or one section at a time. Each test starts from a loaded theme without
 * items and fills the lists it needs. Items of the base lists go to the main theme section and the
 * theme's own items to "extend"; screens and text shadows are the exceptions, since they mix both
 * layers in one section. Checks work on written text, so key order and number formatting count as
 * much as the values.
 */
#include "support/ThemeTestSupport.h"

#include <Platform/JSONCoding.h>
#include <TNTailwind/TailwindConfig.h>
#include <TNTailwind/ZelvoTheme.h>
#include <TNZelvoExtensions/ColorHelpers.h>

#include <gtest/gtest.h>

#include <functional>

using namespace TNTailwind;
using TNTailwind::testing::ThemeEnvironment;
using Brightness = TNZelvoExtensions::Brightness;

namespace {

// A theme with no item in either layer.
std::shared_ptr<ZelvoTheme> emptyTheme(ThemeEnvironment& environment)
{
    // The lists are emptied after the wait, so loading has no later chance to fill them again.
    // Clearing these two is enough: ThemeWithoutItems expects the other sections to come out empty
    // as well.
    auto theme = ZelvoTheme::make();
    environment.waitUntilLoaded(theme);
    theme->screens = {};
    theme->baseSpacings = {};
    return theme;
}

// A configuration that can't be encoded makes value() throw, which ends the test at once instead
// of comparing against a placeholder.
std::string text(const Tailwind::Config& config)
{
    return config.encodedText().value();
}

// One entry of the written theme section ("colors", "extend.spacing", ...), as compact text.
std::string section(const Tailwind::Config& config, std::string_view path)
{
    // Going through the written text, not the Config fields, means that the encoder's token order
    // and number texts are part of what is checked.
    Platform::JSON json = Platform::parseJSON(text(config))["theme"];
    // "extend." is seven characters long, so "extend.spacing" becomes "spacing" and is looked up
    // inside the extend object.
    if (path.starts_with("extend.")) {
        json = json["extend"];
        path.remove_prefix(7);
    }
    // Keeps a section that was not written apart from one written empty, which gives "{}".
    if (!json.contains(std::string(path)))
        return "(absent)";
    return Platform::serializeJSON(json[std::string(path)], Platform::OutputFormatting::escapedSlashes);
}

// Name and prefix are separate arguments because the two conversions key screens differently:
// from() by prefix, creatingBaseConfig() by name.
std::shared_ptr<Screen> screen(std::string name, std::string prefix, std::int64_t pixels, bool enabled)
{
    return std::make_shared<Screen>(std::move(name), std::move(prefix), "", Screen::Units::automatic, pixels, enabled, "", 0);
}

// A strip in custom mode holding exactly the given shades.
std::shared_ptr<ColorStrip> customStrip(std::string name, std::map<Brightness, std::string> shades)
{
    // The grey is the strip's own colour and must not show up in an expected text: in custom mode
    // DEFAULT is taken from shade 500.
    auto strip = std::make_shared<ColorStrip>(std::move(name), "#808080");
    // Without this flag the strip would give its computed shades, as "teal" does in ColourStrips.
    strip->useCustomSwatches = true;
    ColorStrip::SwatchMap swatches;
    for (const auto& [shade, hex] : shades)
        swatches.insert_or_assign(shade, ColorSwatch { hex, {} });
    strip->customSwatches = swatches;
    return strip;
}

// Expected in the main section of every row of ThemeWithoutItems, whatever the theme's settings.
// The adjacent literals join into one text without line breaks, as the compact output needs.
const std::string listStyles = R"({"none":"none","disc":"disc","decimal":"decimal","circle":"circle","square":"square",)"
                               R"("decimal-leading-zero":"decimal-leading-zero","lower-alpha":"lower-alpha","upper-alpha":"upper-alpha",)"
                               R"("lower-roman":"lower-roman","upper-roman":"upper-roman"})";

}

// Each row is checked through both Config::from and generateTailwindConfig, which have to give the
// same text for the same theme.
TEST(ConfigFromTheme, ThemeWithoutItems)
{
    // Empty sections are still written as {}, and typography keeps its DEFAULT entry. Screens and
    // listStyleType have no place here, as they belong to the main section.
    const std::string extendEmpty = R"("extend":{"colors":{},"fontFamily":{},"fontSize":{},"spacing":{},"boxShadow":{},"dropShadow":{},)"
                                    R"("textShadow":{},"borderWidth":{},"borderRadius":{},"typography":{"DEFAULT":""}})";
    // Leaves the theme object open and ends with a comma, so a row appends its extend part and the
    // closing braces. "}}" closes theme and root; the last row closes only theme first, because
    // its switches sit at the root.
    auto main = [&](bool spacing) {
        return std::string(R"({"theme":{"colors":{"transparent":"transparent"},"fontFamily":{},"fontSize":{},"screens":{},)")
            + (spacing ? R"("spacing":{"auto":"auto"},)" : "")
            + R"("boxShadow":{},"dropShadow":{},"textShadow":{},"borderWidth":{},"borderRadius":{},"typography":{"DEFAULT":""},)"
            + R"("listStyleType":)" + listStyles + ",";
    };
    struct Row {
        const char* description;
        std::optional<TailwindVersion> version;
        bool overrideCustomSettings;
        bool allowDarkMode;
        bool hover;
        std::string expected;
    };
    // Overriding custom settings empties extend completely, down to the section keys. The darkMode
    // entry appears when dark mode is not allowed, and is left out when it is.
    const Row rows[] = {
        { "no base version", std::nullopt, false, true, false, main(true) + extendEmpty + "}}" },
        { "base version v3", TailwindVersion::v3, false, true, false, main(true) + extendEmpty + "}}" },
        { "base version v4: no spacing", TailwindVersion::v4, false, true, false, main(false) + extendEmpty + "}}" },
        { "custom settings overridden", std::nullopt, true, true, false, main(true) + R"("extend":{}}})" },
        { "dark mode not allowed, hover flag", std::nullopt, false, false, true,
            main(true) + extendEmpty + R"(},"darkMode":"class","legacyV3HoverOnTouch":true})" },
    };
    // A new environment and theme for each row keep the flags of one row from leaking into the
    // next.
    for (const auto& row : rows) {
        ThemeEnvironment environment;
        auto theme = emptyTheme(environment);
        theme->baseTailwindVersion = row.version;
        theme->overrideCustomSettings = row.overrideCustomSettings;
        theme->allowDarkMode = row.allowDarkMode;
        theme->legacyV3HoverOnTouch = row.hover;
        EXPECT_EQ(text(Tailwind::Config::from(*theme)), row.expected) << row.description;
        EXPECT_EQ(text(theme->generateTailwindConfig()), row.expected) << row.description;
    }

    // Both switches are set to the values that made the last row write them, so their absence here
    // is due to the base conversion alone. That text also has no "transparent" colour and puts
    // font sizes and spacings under extend.
    ThemeEnvironment environment;
    auto theme = emptyTheme(environment);
    theme->allowDarkMode = false;
    theme->legacyV3HoverOnTouch = true;
    EXPECT_EQ(text(Tailwind::Config::creatingBaseConfig(*theme)), R"({"theme":{"colors":{},"fontFamily":{},"screens":{},"extend":{"fontSize":{},"spacing":{}}}})")
        << "the base configuration has neither switch";
}

TEST(ConfigFromTheme, Screens)
{
    ThemeEnvironment environment;
    auto theme = emptyTheme(environment);
    // "Tablet" shares the prefix "md" with a base screen. "Hidden" is disabled, which leaves
    // "Wide" as the one own screen that gets through.
    theme->screens = { screen("Tablet", "md", 700, true), screen("Hidden", "hid", 900, false), screen("Wide", "wide", 1400, true) };
    // One base screen is usable, one is disabled and one has width 0. In from(), md stays at 768
    // and the 700 of "Tablet" is dropped; "Off" and "Zero" are filtered out, and wide follows at
    // 1400.
    theme->baseScreens = { screen("md", "md", 768, true), screen("Off", "off", 1280, false), screen("Zero", "", 0, true) };
    EXPECT_EQ(section(Tailwind::Config::from(*theme), "screens"), R"({"md":"768px","wide":"1400px"})")
        << "enabled and wider than 0 only; the base screen of a shared prefix wins";
    // Own screens are merged into the main section, so extend gets no screens key at all, not even
    // an empty one.
    EXPECT_EQ(section(Tailwind::Config::from(*theme), "extend.screens"), "(absent)");
    EXPECT_EQ(section(Tailwind::Config::creatingBaseConfig(*theme), "screens"), R"({"md":"768px","Off":"1280px","Zero":"0px"})")
        << "every base screen, by name";
}

// Shows how item names become tokens: lower case, with spaces and dots turned into hyphens, so "My
// Brand.1" gives "my-brand-1". Case matters for one word: "Default" in any casing becomes
// "DEFAULT" for shadows and border widths, but a plain "default" for colours and font families.
TEST(ConfigFromTheme, Tokens)
{
    ThemeEnvironment environment;
    auto theme = emptyTheme(environment);
    theme->baseColorStrips = { customStrip("Default", { { Brightness::fiveHunred, "#000001" } }),
        customStrip("Brand", { { Brightness::fiveHunred, "#000002" } }), customStrip("My Brand.1", { { Brightness::fiveHunred, "#000003" } }),
        customStrip("primary", { { Brightness::fiveHunred, "#000004" } }) };
    theme->baseShadows = { Shadow::fromCSS("Default", "0 1px 2px #000000"), Shadow::fromCSS("Big Glow", "0 0 9px #ff0000") };
    theme->baseBorderWidths = { std::make_shared<BorderWidth>("DeFault", 0.125) };
    theme->baseBorderRadii = { std::make_shared<BorderRadius>("LG", 0.5) };
    theme->baseFontFamilies = { std::make_shared<FontFamily>("Default", "Arial"), std::make_shared<FontFamily>("sans", "Inter") };
    auto config = Tailwind::Config::from(*theme);

    EXPECT_EQ(section(config, "colors"),
        R"({"default":{"DEFAULT":"#000001","500":"#000001"},"brand":{"DEFAULT":"#000002","500":"#000002"},)"
        R"("my-brand-1":{"DEFAULT":"#000003","500":"#000003"},"primary":{"DEFAULT":"#000004","500":"#000004"},"transparent":"transparent"})");
    EXPECT_EQ(section(config, "borderWidth"), R"({"DEFAULT":"0.125rem"})");
    EXPECT_EQ(section(config, "borderRadius"), R"({"lg":"0.5rem"})") << "a standard name once lower-cased";
    EXPECT_EQ(section(config, "fontFamily"), R"({"default":["Arial"],"sans":["Inter"]})");
    // Reading keys by position relies on the parsed object keeping the order of the text. The size
    // is asserted first because std::next would otherwise step past the end of a shorter object.
    Platform::JSON shadows = Platform::parseJSON(section(config, "boxShadow"));
    ASSERT_EQ(shadows.size(), 2u);
    EXPECT_EQ(shadows.begin().key(), "DEFAULT");
    EXPECT_EQ(std::next(shadows.begin()).key(), "big-glow");
    EXPECT_EQ(Platform::parseJSON(section(config, "dropShadow")).begin().key(), "DEFAULT");

    // A later item of an equal token replaces the earlier one's value in place.
    theme->baseColorStrips = { customStrip("sky", { { Brightness::fiveHunred, "#000001" } }), customStrip("rose", { { Brightness::fiveHunred, "#000002" } }),
        customStrip("Sky", { { Brightness::fiveHunred, "#000003" } }) };
    // "Sky" lower-cases to the token "sky", so the third strip overwrites #000001 with #000003
    // while sky stays ahead of rose.
    EXPECT_EQ(section(Tailwind::Config::from(*theme), "colors"),
        R"({"sky":{"DEFAULT":"#000003","500":"#000003"},"rose":{"DEFAULT":"#000002","500":"#000002"},"transparent":"transparent"})");
}

// The main section writes lengths in rem as given, while extend multiplies them by 16 and writes
// whole pixels.
TEST(ConfigFromTheme, NumberTexts)
{
    ThemeEnvironment environment;
    auto theme = emptyTheme(environment);
    // The base spacing "auto" has a number on purpose: from() replaces it with the word auto,
    // while creatingBaseConfig() converts it like the others, 9 * 16 = 144px.
    theme->baseSpacings = { std::make_shared<Spacing>("1", 0.25), std::make_shared<Spacing>("big", 1e-7), std::make_shared<Spacing>("auto", 9) };
    // In pixels these are 4, 2.5, -4 and 0.5. The halves become 3 and 1, where rounding to even
    // would give 2 and 0.
    theme->spacings = { std::make_shared<Spacing>("a", 0.25), std::make_shared<Spacing>("b", 0.15625), std::make_shared<Spacing>("c", -0.25),
        std::make_shared<Spacing>("d", 0.03125) };
    theme->baseBorderWidths = { std::make_shared<BorderWidth>("thin", 1) };
    // 1e300 * 16 is far beyond a 64-bit integer, so the pixel count stops at the largest value
    // that type can hold.
    theme->borderRadii = { std::make_shared<BorderRadius>("pill", 1e300) };
    auto config = Tailwind::Config::from(*theme);
    EXPECT_EQ(section(config, "spacing"), R"({"1":"0.25rem","big":"1e-07rem","auto":"auto"})")
        << "shortest text with a decimal, exponent form for tiny values; auto replaced";
    EXPECT_EQ(section(config, "extend.spacing"), R"({"a":"4px","b":"3px","c":"-4px","d":"1px"})")
        << "whole pixels, halves away from zero";
    EXPECT_EQ(section(config, "borderWidth"), R"({"thin":"1.0rem"})");
    EXPECT_EQ(section(config, "extend.borderRadius"), R"({"pill":"9223372036854775807px"})") << "saturated";

    // 1e-7 * 16 is 0.0000016, which rounds to 0px; the entry is still written.
    EXPECT_EQ(section(Tailwind::Config::creatingBaseConfig(*theme), "extend.spacing"), R"({"1":"4px","big":"0px","auto":"144px"})")
        << "the base configuration names its spacings by safe file name";

    // Version v4 drops only the main spacing section. The four own spacings stay under extend.
    theme->baseTailwindVersion = TailwindVersion::v4;
    config = Tailwind::Config::from(*theme);
    EXPECT_EQ(section(config, "spacing"), "(absent)");
    EXPECT_EQ(Platform::parseJSON(section(config, "extend.spacing")).size(), 4u);
}

// Font sizes always carry two decimals here, unlike spacings. A size becomes a pair with options
// once the style has a letter spacing or a line height.
TEST(ConfigFromTheme, FontSizesAndFamilies)
{
    ThemeEnvironment environment;
    auto theme = emptyTheme(environment);
    auto plain = std::make_shared<FontStyle>("lg", 1.0);
    auto spaced = std::make_shared<FontStyle>("xl", 1.0);
    // The letter spacing itself is not written, but it brings in the options with a line height of
    // 1.20rem that the style never set.
    spaced->letterSpacing = 0.05;
    auto tall = std::make_shared<FontStyle>("2xl", 1.5);
    // Taken as a rem length and not as a factor of the size: 2.0 gives 2.00rem, where multiplying
    // by 1.5 would give 3.00rem.
    tall->lineHeight = 2.0;
    theme->baseFontStyles = { plain, spaced, tall };
    EXPECT_EQ(section(Tailwind::Config::from(*theme), "fontSize"),
        R"({"lg":"1.00rem","xl":["1.00rem",{"lineHeight":"1.20rem"}],"2xl":["1.50rem",{"lineHeight":"2.00rem"}]})");

    // With a resource attached, the names "Foo" and "Bar" are dropped and the family is written as
    // one name made from its id.
    auto uploaded = std::make_shared<FontFamily>("display", "Foo, Bar");
    uploaded->addResource("font-file-1");
    auto web = std::make_shared<FontFamily>("body", "Inter, sans-serif");
    web->googleFont = TNTailwind::testing::catalogueFont("Inter");
    web->setFontNames("Inter, sans-serif"); // attaching a web font set the names to its family
    // "Lora" is missing from the names and is added at the end. The family "body" already names
    // its web font "Inter", so it is not listed twice.
    auto other = std::make_shared<FontFamily>("serif", "Georgia, serif");
    other->googleFont = TNTailwind::testing::catalogueFont("Lora");
    // Has to follow the web font, or the names would not be the ones the expected text starts
    // with.
    other->setFontNames("Georgia, serif");
    theme->fontFamilies = { uploaded, web, other };
    EXPECT_EQ(section(Tailwind::Config::from(*theme), "extend.fontFamily"),
        "{\"display\":[\"font-" + uploaded->id + R"("],"body":["Inter","sans-serif"],"serif":["Georgia","serif","Lora"]})");
}

// Compares the two kinds of strip: custom ones write just the shades they hold, computed ones the
// full range.
TEST(ConfigFromTheme, ColourStrips)
{
    ThemeEnvironment environment;
    auto theme = emptyTheme(environment);
    // Shade 500 is listed first here but written after 50, since the shades go through an ordered
    // map.
    auto partial = customStrip("brand", { { Brightness::fiveHunred, "#112233" }, { Brightness::fifty, "#fafafa" } });
    auto noMiddle = customStrip("accent", { { Brightness::nineHunred, "#000009" } });
    auto computed = std::make_shared<ColorStrip>("teal", "#14b8a6");
    theme->colorStrips = { partial, noMiddle, computed };
    auto config = Tailwind::Config::from(*theme);
    Platform::JSON colors = Platform::parseJSON(section(config, "extend.colors"));
    EXPECT_EQ(Platform::serializeJSON(colors["brand"]), R"({"DEFAULT":"#112233","50":"#fafafa","500":"#112233"})");
    EXPECT_EQ(Platform::serializeJSON(colors["accent"]), R"({"900":"#000009"})") << "no DEFAULT without a custom shade 500";
    ASSERT_EQ(colors["teal"].size(), 12u) << "DEFAULT and the eleven computed shades";
    // For a computed strip DEFAULT is the strip's own colour, whereas a custom strip copies its
    // shade 500.
    EXPECT_EQ(colors["teal"]["DEFAULT"], TNZelvoExtensions::rgbHexString(computed->color.value()));
    // The expected value is read from the strip, so the test does not depend on how shades are
    // calculated.
    EXPECT_EQ(colors["teal"]["500"], computed->swatches.value().at(Brightness::fiveHunred).hex);
    EXPECT_FALSE(colors.contains("transparent")) << "the extend section has no transparent entry";
}

// Under extend, box and drop shadows hold the theme's own items only, while text shadows hold both
// layers.
TEST(ConfigFromTheme, ShadowsOfTheExtendSection)
{
    ThemeEnvironment environment;
    auto theme = emptyTheme(environment);
    theme->baseShadows = { Shadow::fromCSS("sm", "0 1px 2px #000000"), Shadow::fromCSS("lg", "0 4px 8px #000000") };
    theme->shadows = { Shadow::fromCSS("LG", "0 9px 9px #ff0000"), Shadow::fromCSS("glow", "0 0 3px #00ff00") };
    auto config = Tailwind::Config::from(*theme);
    // Returns the top-level keys in written order, so the comparisons below check order as well as
    // content.
    auto keys = [](const std::string& text) {
        std::vector<std::string> result;
        Platform::JSON json = Platform::parseJSON(text);
        for (const auto& [key, value] : json.items())
            result.push_back(key);
        return result;
    };
    using Keys = std::vector<std::string>;
    EXPECT_EQ(keys(section(config, "extend.boxShadow")), (Keys { "lg", "glow" }));
    EXPECT_EQ(keys(section(config, "extend.dropShadow")), (Keys { "lg", "glow" }));
    // Base gives sm and lg; the own "LG" has the token lg and takes over that place, then glow is
    // appended.
    EXPECT_EQ(keys(section(config, "extend.textShadow")), (Keys { "sm", "lg", "glow" })) << "base first, then custom";
    Platform::JSON text = Platform::parseJSON(section(config, "extend.textShadow"));
    EXPECT_EQ(text["lg"], theme->shadows.value()[0]->textShadowValue()) << "the custom shadow replaces the base one in place";
    EXPECT_EQ(text["sm"], theme->baseShadows.value()[0]->textShadowValue());
}
