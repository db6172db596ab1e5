/*
 * Tests the colour strip: how its swatches follow colour and brightness, when it announces a
 * change, and how it is read from configuration and JSON. A strip computes its scale while it is
 * being built and again on later writes, so most tests first create a FixtureEngine, whose script
 * returns known shades with the input at its index. Sends are counted through a SendLog attached
 * after construction, so only the writes under test are in the count. Several tests build on the
 * counts and maps left by earlier steps, so the order of their lines matters.
 */
#include "support/ItemTestSupport.h"
#include "support/ScopedEnvironment.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/theme/ColorStrip.h>

#include <Platform/Diagnostics.h>
#include <Platform/TextCase.h>
#include <TNZelvoExtensions/ColorHelpers.h>

#include <gtest/gtest.h>

using namespace TNTailwind;
using TNTailwind::testing::SendLog;
using TNTailwind::testing::ScopedEnvironment;
using TNTailwind::testing::colorScriptFixture;
using TNTailwind::testing::decodeItem;
using TNTailwind::testing::encodeItem;
using TNZelvoExtensions::Brightness;

namespace {

// The colour a swatch binding gives when it finds no swatch or its strip is gone.
const Platform::Color red { 1, 0, 0, 1 };

// Flattens a map to texts such as "500:#336699", in the map's shade order. With all eleven shades
// present, index 2 is shade 200 and index 5 is shade 500.
std::vector<std::string> hexes(const ColorStrip::SwatchMap& map)
{
    std::vector<std::string> result;
    for (const auto& [shade, swatch] : map)
        result.push_back(std::to_string(shade.rawValue()) + ":" + swatch.hex);
    return result;
}

// A strip whose engine is the fixture script that echoes the input at its index.
struct FixtureEngine {
    ScopedEnvironment resources { "ZELVO_RESOURCES_TNTAILWIND", colorScriptFixture("eleven") };
};

}

TEST(ColorStrip, NoneIsANewTransparentStripEachTime)
{
    auto a = ColorStrip::none();
    auto b = ColorStrip::none();
    // The pointers differ but the strips compare equal, so a caller can change one empty strip
    // without touching another.
    EXPECT_NE(a, b);
    EXPECT_TRUE(*a == *b);
    EXPECT_EQ(a->id, "none");
    EXPECT_EQ(a->name.value(), "none");
    auto map = a->swatches.value();
    ASSERT_EQ(map.size(), 11u);
    for (const auto& [shade, swatch] : map) {
        // A six-digit hex text has no room for alpha, so the transparent swatch reads as black and
        // only its colour value shows the transparency.
        EXPECT_EQ(swatch.hex, "#000000");
        EXPECT_EQ(swatch.color.alpha, 0);
    }
}

TEST(ColorStrip, TokensAndKeys)
{
    FixtureEngine engine;
    ColorStrip slate("slate", "#64748b");
    EXPECT_EQ(slate.tailwindName(), "slate");
    EXPECT_EQ(slate.standardizedColorName(), "slate");
    ColorStrip upper("Slate", "#64748b");
    EXPECT_EQ(upper.tailwindName(), "slate");
    // With a capital in the name the key is the strip's lower-cased id, whereas "slate" above,
    // already in token form, serves as its own key.
    EXPECT_EQ(upper.standardizedColorName(), Platform::lowercased(upper.id));
    ColorStrip sea("Sea Blue", "#0000ff");
    EXPECT_EQ(sea.tailwindName(), "sea-blue");
}

TEST(ColorStrip, WritesAndTheirSends)
{
    FixtureEngine engine;
    auto strip = std::make_shared<ColorStrip>("Brand", "#336699");
    // A new strip places its colour at shade 500.
    EXPECT_EQ(hexes(strip->swatches.value())[5], "500:#336699");
    SendLog log;
    log.watch(strip->colorChanged, "colorChanged");

    strip->brightness = Brightness::twoHunred; // regenerates: the colour now stands at 200
    EXPECT_EQ(log.sends.size(), 1u);
    EXPECT_EQ(hexes(strip->swatches.value())[2], "200:#336699");
    // A colour write also sends once, which brings the total to two.
    strip->color = Platform::Color { 1, 1, 1, 1 };
    EXPECT_EQ(log.sends.size(), 2u);
    strip->swatches = {};
    strip->customSwatches = {};
    EXPECT_EQ(log.sends.size(), 2u) << "the maps send nothing";

    // Custom mode: a brightness write sends once and changes nothing.
    strip->color = Platform::Color { 0.2, 0.4, 0.6, 1 };
    // The colour write above sent the third time and refilled the swatches emptied before it. This
    // copy is what the brightness write in custom mode must leave alone.
    auto before = strip->swatches.value();
    strip->useCustomSwatches = true;
    EXPECT_EQ(log.sends.size(), 3u) << "switching on sends nothing";
    strip->brightness = Brightness::nineHunred;
    EXPECT_EQ(log.sends.size(), 4u);
    // In computed mode this write would have moved the colour to shade 900; in custom mode the
    // computed scale stays as it was.
    EXPECT_EQ(hexes(strip->swatches.value()), hexes(before));
}

TEST(ColorStrip, SyncCustomSwatchesAndTheBinding)
{
    FixtureEngine engine;
    auto strip = std::make_shared<ColorStrip>("Brand", "#336699");
    // One custom shade is set beforehand, with upper-case text, to show that switching on fills
    // gaps without overwriting.
    strip->customSwatches = ColorStrip::SwatchMap { { Brightness::fiveHunred, { "#ABCDEF", Platform::Color { 0.67, 0.8, 0.94, 1 } } } };
    SendLog log;
    log.watch(strip->colorChanged, "colorChanged");
    strip->useCustomSwatches = true;
    EXPECT_TRUE(log.sends.empty());
    auto custom = strip->customSwatches.value();
    // The one shade set above plus ten copied from the computed scale.
    ASSERT_EQ(custom.size(), 11u);
    EXPECT_EQ(custom.at(Brightness::fiveHunred).hex, "#ABCDEF") << "kept";
    EXPECT_EQ(custom.at(Brightness::fifty).hex, strip->swatches.value().at(Brightness::fifty).hex);
    // In custom mode the strip is represented by its custom 500, not by the colour it was built
    // from.
    EXPECT_EQ(strip->representedColor(), (Platform::Color { 0.67, 0.8, 0.94, 1 }));

    // Custom mode stays on while its map is emptied, so there is no 500 to show, and the binding
    // below has to fall back to the computed swatch.
    strip->customSwatches = {};
    EXPECT_EQ(strip->representedColor().alpha, 0) << "no custom 500: transparent";

    // The binding: custom, else computed, else red; a write stores the hex text and sends once.
    auto binding = strip->customSwatchBinding(Brightness::threeHunred);
    EXPECT_EQ(binding.get(), strip->swatches.value().at(Brightness::threeHunred).color);
    binding.set(Platform::Color { 1, 0.5, 0, 1 });
    // The channel is cut, not rounded: 0.5 * 255 = 127.5 becomes 127, which is 7f; rounding up
    // would give 80.
    EXPECT_EQ(strip->customSwatches.value().at(Brightness::threeHunred).hex, "#ff7f00");
    // The swatch keeps the colour as it was set, so reading gives exactly 0.5 and not 127/255
    // taken back from the hex text.
    EXPECT_EQ(binding.get(), (Platform::Color { 1, 0.5, 0, 1 }));
    // The binding's write is the only send so far: switching to custom mode and emptying the
    // custom map sent nothing.
    EXPECT_EQ(log.sends.size(), 1u);
    // Shade 50 is now in neither map, since the binding above stored only shade 300, so the last
    // fallback applies.
    strip->swatches = {};
    EXPECT_EQ(strip->customSwatchBinding(Brightness::fifty).get(), red);

    // Drops the only owning pointer. The binding does not keep the strip alive, so reading it
    // afterwards gives the fallback.
    strip.reset();
    EXPECT_EQ(binding.get(), red) << "the strip is gone";
    // Writing without a strip must simply return; there is nothing left to check but that the test
    // gets past this line.
    binding.set(Platform::Color { 0, 0, 0, 1 });
}

TEST(ColorStrip, FromConfigurationInItsThreeForms)
{
    FixtureEngine engine;
    std::map<std::string, std::string> shades { { "50", "#F0F9FF" }, { "100", "#e0f2fe" }, { "200", "#bae6fd" },
        { "300", "#7dd3fc" }, { "400", "#38bdf8" }, { "500", "#0ea5e9" }, { "600", "#0284c7" }, { "700", "#0369a1" },
        { "800", "#075985" }, { "900", "#0c4a6e" }, { "950", "#082f49" }, { "DEFAULT", "#000000" } };

    auto onlyShades = ColorStrip::fromConfiguration("sky", std::nullopt, shades);
    auto map = onlyShades->swatches.value();
    // Twelve members go in and eleven swatches come out, because "DEFAULT" is not a shade.
    ASSERT_EQ(map.size(), 11u);
    EXPECT_EQ(map.at(Brightness::fifty).hex, "#f0f9ff") << "written back in lower case";
    EXPECT_EQ(TNZelvoExtensions::rgbHexString(onlyShades->color.value()), "#0ea5e9");
    // The fixture engine echoes its input, so computed shades show where they came from.
    EXPECT_EQ(map.at(Brightness::oneHunred).hex, "#e0f2fe");

    // With both forms present the colour text wins: shade 500 is "#ff0000" and not the "#0ea5e9"
    // of the shades.
    auto both = ColorStrip::fromConfiguration("x", std::string_view("#ff0000"), shades);
    EXPECT_EQ(both->swatches.value().at(Brightness::fiveHunred).hex, "#ff0000") << "computed from the colour text";

    auto onlyColor = ColorStrip::fromConfiguration("y", std::string_view("#00ff00"), std::nullopt);
    EXPECT_EQ(onlyColor->swatches.value().size(), 11u);

    // The shade map is empty, so the opaque black can only come from the name.
    auto black = ColorStrip::fromConfiguration("black", std::nullopt, std::map<std::string, std::string> {});
    EXPECT_EQ(black->color.value(), (Platform::Color { 0, 0, 0, 1 }));

    // With no colour and no shades there is still a strip, transparent and without swatches, so
    // the caller gets an object and not a null pointer.
    auto neither = ColorStrip::fromConfiguration("z", std::nullopt, std::nullopt);
    EXPECT_EQ(neither->color.value().alpha, 0);
    EXPECT_TRUE(neither->swatches.value().empty());
}

TEST(ColorStrip, CopyKeepsEveryFieldButTheId)
{
    FixtureEngine engine;
    ColorStrip source("Brand", "#336699");
    source.brightness = Brightness::sevenHunred;
    // Switching on fills the custom map from the computed one, so the comparison of custom
    // swatches below has entries to compare.
    source.useCustomSwatches = true;
    // RetainingName::no adds " Copy" to the name. The copy gets an id of its own, so the two
    // strips can be told apart.
    ColorStrip copy(source, RetainingName::no);
    EXPECT_EQ(copy.name.value(), "Brand Copy");
    EXPECT_NE(copy.id, source.id);
    EXPECT_EQ(copy.brightness.value(), Brightness::sevenHunred);
    EXPECT_TRUE(copy.useCustomSwatches.value());
    EXPECT_EQ(hexes(copy.swatches.value()), hexes(source.swatches.value()));
    EXPECT_EQ(hexes(copy.customSwatches.value()), hexes(source.customSwatches.value()));
}

TEST(ColorStrip, AFailedEngineKeepsTheSwatchesSendsAndSaysSo)
{
    std::vector<std::string> lines;
    Platform::ScopedDiagnosticsSink sink([&](std::string_view line) { lines.emplace_back(line); });
    // Declared outside the block so that the strip outlives the working engine. It gets a valid
    // scale there, and the failures below must leave that scale in place.
    std::shared_ptr<ColorStrip> strip;
    {
        FixtureEngine engine;
        strip = std::make_shared<ColorStrip>("Brand", "#336699");
    }
    auto before = hexes(strip->swatches.value());
    SendLog log;
    log.watch(strip->colorChanged, "colorChanged");
    // The three scripts load but give no usable scale: an error thrown, too few texts, or values
    // that are not texts.
    for (const char* fixture : { "throws", "few", "not-strings" }) {
        ScopedEnvironment resources("ZELVO_RESOURCES_TNTAILWIND", colorScriptFixture(fixture));
        lines.clear();
        strip->color = Platform::Color { 1, 0, 0, 1 };
        EXPECT_EQ(hexes(strip->swatches.value()), before) << fixture;
        ASSERT_FALSE(lines.empty()) << fixture;
        // Looks at the last line because a script that throws first prints its own error, and the
        // strip's message follows it.
        EXPECT_TRUE(lines.back().starts_with("Colour scale of 'Brand' not computed")) << lines.back();
    }
    {
        ScopedEnvironment resources("ZELVO_RESOURCES_TNTAILWIND", "/nonexistent");
        lines.clear();
        strip->color = Platform::Color { 1, 0, 0, 1 };
        // Without a script file nothing runs that could print, so the strip's own message is the
        // only line.
        EXPECT_EQ(lines, (std::vector<std::string> { "Colour scale of 'Brand' not computed: failedToLoadJS" }));
    }
    // Three failing scripts and one missing folder make four colour writes. Each one sends
    // although no scale was computed and the colour was the same from the second write on.
    EXPECT_EQ(log.sends.size(), 4u);
}

TEST(ColorStrip, JSONCurrentAndOlderForms)
{
    // In the older form customSwatches is the flag itself, and the shades are plain members:
    // "custom500" for the custom map and "500" for the computed one. Their hex texts are turned to
    // lower case.
    auto older = decodeItem<ColorStrip>(R"({"name":"x","customSwatches":true,"custom500":"#AABBCC","500":"#112233"})");
    EXPECT_TRUE(older->useCustomSwatches.value());
    EXPECT_EQ(older->customSwatches.value().at(Brightness::fiveHunred).hex, "#aabbcc");
    EXPECT_EQ(older->swatches.value().at(Brightness::fiveHunred).hex, "#112233");
    EXPECT_EQ(TNZelvoExtensions::rgbHexString(older->color.value()), "#112233") << "colour from the computed 500";
    auto written = encodeItem(older);
    // Writing uses the current form whatever form was read. The JSON had no id, so the strip made
    // one, and the expected text has to take it from the object. The comparison also fixes the
    // order of the members.
    EXPECT_EQ(written,
        R"({"name":"x","id":")" + older->id
            + R"(","useCustomSwatches":true,"customSwatches":{"500":"#aabbcc"},"swatches":{"500":"#112233"},"chosenColor":")"
            + older->color.value().stringRepresentation() + R"(","brightness":500})");

    // The flag is given without a custom map, so it does not take effect and the strip stays in
    // computed mode; the chosen colour is still read.
    auto noMap = decodeItem<ColorStrip>(R"({"name":"x","useCustomSwatches":true,"chosenColor":"1 0 0 1"})");
    EXPECT_FALSE(noMap->useCustomSwatches.value());
    EXPECT_TRUE(noMap->swatches.value().empty());
    EXPECT_TRUE(noMap->customSwatches.value().empty());
    EXPECT_EQ(noMap->color.value(), (Platform::Color { 1, 0, 0, 1 }));

    // The key "abc" is not a shade number and its swatch lands on 50. A swatch may be an object
    // with a hex member or a bare text, and 950, absent here, is filled from 900. Unlike the older
    // form, this one keeps upper-case digits.
    auto nine = decodeItem<ColorStrip>(R"({"useCustomSwatches":false,"customSwatches":{},"swatches":{"900":{"hex":"#0C4A6E"},"abc":"#ffffff","900":"#0D4A6E"}})");
    EXPECT_EQ(hexes(nine->swatches.value()), (std::vector<std::string> { "50:#ffffff", "900:#0D4A6E", "950:#0D4A6E" }))
        << "text kept exactly; the later of two members wins; 950 from 900";
    // A map may also be written as a list of alternating shade and swatch, here a single pair.
    // Text that is no colour is kept, with a transparent colour beside it.
    auto list = decodeItem<ColorStrip>(R"({"useCustomSwatches":false,"customSwatches":[],"swatches":[500,"not a colour"]})");
    ASSERT_EQ(list->swatches.value().size(), 1u);
    EXPECT_EQ(list->swatches.value().at(Brightness::fiveHunred).hex, "not a colour");
    EXPECT_EQ(list->swatches.value().at(Brightness::fiveHunred).color.alpha, 0);
    // One member is enough: the others may be missing.
    EXPECT_EQ(decodeItem<ColorStrip>(R"({"brightness":950})")->brightness.value(), Brightness::nineHunredFifty);

    // These must fail instead of being replaced by a default: a number that is no shade, a text
    // where a number belongs and the reverse, a list as name, a custom map without
    // useCustomSwatches, and a flag given as text.
    for (const char* bad : { R"({"brightness":450})", R"({"brightness":"500"})", R"({"id":5})", R"({"name":[]})",
             R"({"chosenColor":1})", R"({"customSwatches":{"500":"#fff"}})", R"({"customSwatches":"yes"})" })
        EXPECT_THROW(decodeItem<ColorStrip>(bad), Platform::DecodingError) << bad;

    // A round trip keeps id, name, brightness, flag, swatch texts and the colour's text form.
    FixtureEngine engine;
    auto strip = std::make_shared<ColorStrip>("Brand", "#336699");
    strip->brightness = Brightness::threeHunred;
    auto back = decodeItem<ColorStrip>(encodeItem(strip));
    // Comparing the written texts covers all written members at once, and the colour in its text
    // form, which is what a round trip keeps.
    EXPECT_EQ(encodeItem(back), encodeItem(strip));
    EXPECT_EQ(back->id, strip->id);
}

TEST(ColorStrip, ColourMap)
{
    FixtureEngine engine;
    auto colors = Platform::JSONDecoder().decode<Colors>(
        R"({"inherit":"inherit","current":"currentColor","transparent":"transparent","black":"#000","sky":{"50":"#f0f9ff","500":"#0ea5e9"},"bad":5})");
    // Of the six members the three keywords and the number 5 are passed over without an error,
    // leaving black and sky.
    ASSERT_EQ(colors.colorStrips.size(), 2u);
    EXPECT_EQ(colors.colorStrips[0]->name.value(), "black");
    EXPECT_EQ(colors.colorStrips[0]->swatches.value().size(), 11u) << "computed";
    EXPECT_EQ(colors.colorStrips[1]->name.value(), "sky");
    // A member given as shades keeps just those two, and nothing is computed for the other nine;
    // the single text "#000" above gets a full scale.
    EXPECT_EQ(hexes(colors.colorStrips[1]->swatches.value()), (std::vector<std::string> { "50:#f0f9ff", "500:#0ea5e9" }));

    Colors two;
    // Both names lead to the token "sea-blue", so the two strips compete for one member of the
    // written map.
    two.colorStrips = { std::make_shared<ColorStrip>("Sea Blue", "#0000ff"), std::make_shared<ColorStrip>("sea-blue", "#00ff00") };
    auto json = Platform::parseJSON(Platform::JSONEncoder().encodeToString(two));
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json.at("sea-blue").at("name"), "sea-blue") << "the later strip stands";
}
