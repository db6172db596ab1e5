/*
 * Covers the JSON form of font styles, border steps and pages, along with what their copies keep
 * and when they notify. Font styles refuse to decode without id, name and size, whereas border
 * steps and pages accept an empty object. Encoded text is compared literally, which makes key
 * order, number format and the omission of unset values part of what is fixed here.
 */
#include "support/ItemTestSupport.h"

#include <TNTailwind/theme/BorderStep.h>
#include <TNTailwind/theme/FontStyle.h>
#include <TNTailwind/theme/Page.h>

#include <gtest/gtest.h>

using namespace TNTailwind;
using TNTailwind::testing::SendLog;
using TNTailwind::testing::decodeItem;
using TNTailwind::testing::encodeItem;

TEST(FontStyle, JSONRequiresIdNameAndSize)
{
    // A null option counts as absent: hasOptions stays false and the key is left out when
    // encoding.
    auto style = decodeItem<FontStyle>(R"({"id":"A","name":"lg","fontSize":1.125,"lineHeight":null})");
    EXPECT_FALSE(style->hasOptions());
    EXPECT_EQ(encodeItem(style), R"({"id":"A","name":"lg","fontSize":1.125})");
    // The input keys are in reverse order to show that the output order is fixed. Whole numbers
    // gain a decimal, so 700 is written as 700.0.
    auto full = decodeItem<FontStyle>(R"({"fontWeight":700,"letterSpacing":0.1,"lineHeight":1.5,"fontSize":2,"name":"x","id":"B"})");
    EXPECT_EQ(encodeItem(full), R"({"id":"B","name":"x","fontSize":2.0,"lineHeight":1.5,"letterSpacing":0.1,"fontWeight":700.0})");
    // Null is accepted for an option such as lineHeight but not for the required fontSize. A size
    // given as text is refused as well, although the constructor used in the next test does read
    // "1.5rem".
    for (const char* bad : { R"({"id":"A","name":"lg"})", R"({"id":"A","fontSize":1})", R"({"name":"lg","fontSize":1})",
             R"({"id":"A","name":"lg","fontSize":"1rem"})", R"({"id":"A","name":"lg","fontSize":null})", "[]" })
        EXPECT_THROW(decodeItem<FontStyle>(bad), Platform::DecodingError) << bad;
}

TEST(FontStyle, OptionsAndConfigurationEntries)
{
    FontStyle weightOnly("w", 1);
    weightOnly.fontWeight = 600.0;
    EXPECT_TRUE(weightOnly.hasOptions());

    struct Row {
        const char* size;
        std::optional<std::string_view> lineHeight;
        double fontSize;
        std::optional<double> expectedLineHeight;
    };
    // A number is read with rem, with em or with no unit. Pixel sizes are not converted: "18px"
    // gives the fallback 1 and not 18 / 16 = 1.125, and an empty text does the same. An absent
    // line height stays unset.
    const Row rows[] = {
        { "1.5rem", "2rem", 1.5, 2.0 },
        { "0.875rem", std::nullopt, 0.875, std::nullopt },
        { "1.25", "1", 1.25, 1.0 },
        { "2em", std::nullopt, 2, std::nullopt },
        { "18px", std::nullopt, 1, std::nullopt },
        { "", std::nullopt, 1, std::nullopt },
    };
    for (const auto& row : rows) {
        FontStyle style("xs", row.size, row.lineHeight);
        EXPECT_EQ(style.fontSize.value(), row.fontSize) << row.size;
        EXPECT_EQ(style.lineHeight.value(), row.expectedLineHeight) << row.size;
    }

    FontStyle source("Hero", 3);
    source.lineHeight = 1.0;
    source.letterSpacing = -0.02;
    source.fontWeight = 800.0;
    // All three options have to be carried over along with the size; only the id is new.
    FontStyle copy(source, RetainingName::yes);
    EXPECT_EQ(copy.fontSize.value(), 3);
    EXPECT_EQ(copy.lineHeight.value(), 1.0);
    EXPECT_EQ(copy.letterSpacing.value(), -0.02);
    EXPECT_EQ(copy.fontWeight.value(), 800.0);
    EXPECT_NE(copy.id, source.id);
}

TEST(BorderStep, JSONAndCopies)
{
    // Missing fields get defaults, including a generated id of 36 characters. The default of 1 rem
    // gives the 16 pixels.
    auto width = decodeItem<BorderWidth>("{}");
    EXPECT_EQ(width->name.value(), "No name");
    EXPECT_EQ(width->remValue.value(), 1.0);
    EXPECT_EQ(width->pixelValue(), 16);
    EXPECT_EQ(width->id.size(), 36u);
    auto radius = decodeItem<BorderRadius>(R"({"id":"R","name":"lg","remValue":0.5})");
    EXPECT_EQ(encodeItem(radius), R"({"id":"R","name":"lg","remValue":0.5})");
    // Defaults stand in for missing values only; an id of the wrong type is an error.
    EXPECT_THROW(decodeItem<BorderRadius>(R"({"id":7})"), Platform::DecodingError);

    BorderRadius copy(*radius, RetainingName::no);
    EXPECT_EQ(copy.name.value(), "lg Copy");
    EXPECT_EQ(copy.remValue.value(), 0.5);
    EXPECT_NE(copy.id, "R");

    // One log watches both types to show that each sends on its own publisher. The radius is given
    // the name it already has and still sends.
    SendLog log;
    log.watch(radius->borderRadiusChanged, "radius");
    log.watch(width->borderWidthChanged, "width");
    radius->name = "lg";
    width->remValue = 0.0625;
    EXPECT_EQ(log.sends, (std::vector<std::string> { "radius", "width" }));
}

TEST(Page, BackgroundColourWritesAlwaysSend)
{
    auto page = decodeItem<Page>("{}");
    EXPECT_EQ(page->backgroundColor(), std::nullopt);
    EXPECT_EQ(encodeItem(page), "{}");
    EXPECT_EQ(decodeItem<Page>(R"({"backgroundColor":null})")->backgroundColor(), std::nullopt);
    // A colour may be null or absent, but one that is present must name its strip.
    EXPECT_THROW(decodeItem<Page>(R"({"backgroundColor":{"shade":500}})"), Platform::DecodingError);

    SendLog log;
    log.watch(page->pageChanged, "pageChanged");
    // Three writes, three sends: clearing an empty colour and repeating the same blue both count.
    page->setBackgroundColor(std::nullopt);
    TNZelvoExtensions::TNThemeColorValue blue { "blue", TNZelvoExtensions::Brightness::fiveHunred, std::nullopt, std::nullopt };
    page->setBackgroundColor(blue);
    page->setBackgroundColor(blue);
    EXPECT_EQ(log.sends.size(), 3u);
    // The two unset members of the colour are omitted, and the shade is written as its number.
    EXPECT_EQ(encodeItem(page), R"({"backgroundColor":{"colorStripId":"blue","shade":500}})");

    // An abandoned modification sends nothing; a completed one once.
    EXPECT_THROW(page->modifyBackgroundColor([](auto&) { throw std::runtime_error("abandoned"); }), std::runtime_error);
    EXPECT_EQ(log.sends.size(), 3u);
    // The callback receives the stored optional by reference. It may be dereferenced here because
    // blue is still set after the abandoned attempt.
    page->modifyBackgroundColor([](auto& color) { color->shade = TNZelvoExtensions::Brightness::nineHunred; });
    EXPECT_EQ(log.sends.size(), 4u);
    EXPECT_EQ(page->backgroundColor()->shade, TNZelvoExtensions::Brightness::nineHunred);
}
