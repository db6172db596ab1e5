/*
 * Checks how stored typography settings become slider positions, texts and picker entries, and how
 * edits become stored values again. Slider values pass through storedValue, which drops a field's
 * default, and its result feeds valueText and sliderPosition. The list spacing tests share a
 * fixture that joins a spacing model to a list style through wire: stored indent and item spacing
 * flow into the model, and later edits flow back into both. Wiring comes before edits, and wiring
 * again moves the connection to another list.
 */
#include "support/ThemeTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/TypographyEditorRules.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace TNTailwind;
using namespace TNTailwind::TypographyEditor;
using TNTailwind::testing::ThemeEnvironment;
using SpacingValue = TNZelvoExtensions::TNThemeSpacingValue;

// Writing a field's default stores nothing: 1.0 for line height, 0 for letter spacing, 400 for
// weight. Letter spacing is snapped to steps of 0.05 first, so 0.07 is 1.4 steps and becomes 0.05,
// while -0.024 is 0.48 of a step, snaps to zero and is therefore stored as absent.
TEST(TypographyEditorRules, SliderWrites)
{
    struct Row {
        SliderField field;
        double written;
        std::optional<double> stored;
        const char* text;
    };
    const Row rows[] = {
        { SliderField::lineHeight, 1.0, std::nullopt, "None" },
        { SliderField::lineHeight, 1.2, 1.2, "1.20" },
        { SliderField::letterSpacing, 0.07, 0.05, "0.05" },
        { SliderField::letterSpacing, 0.025, 0.05, "0.05" }, // half a step rounds away from zero
        { SliderField::letterSpacing, -0.025, -0.05, "-0.05" },
        { SliderField::letterSpacing, -0.024, std::nullopt, "None" },
        { SliderField::letterSpacing, 0.15, 0.15, "0.15" },
        { SliderField::fontWeight, 400, std::nullopt, "None" },
        { SliderField::fontWeight, 500, 500, "500" },
    };
    for (const auto& row : rows) {
        const auto stored = storedValue(row.field, row.written);
        EXPECT_EQ(stored, row.stored) << row.written; // exact: 0.15, not 0.15000000000000002
        EXPECT_EQ(valueText(row.field, stored), row.text) << row.written;
    }
}

TEST(TypographyEditorRules, SliderPositionsGiveShortDecimals)
{
    struct Row {
        SliderField field;
        std::optional<double> stored;
        int position;
    };
    // Line height counts tenths, letter spacing twentieths and weight hundreds. Halves round away
    // from zero (12.5 gives 13, 6.5 gives 7), and numbers beyond the range stop at its end. For
    // line height, NaN lands on the default position just as an absent value does.
    const Row rows[] = {
        { SliderField::lineHeight, std::nullopt, 10 },
        { SliderField::lineHeight, 1.25, 13 },
        { SliderField::lineHeight, 7.0, 20 },
        { SliderField::lineHeight, std::numeric_limits<double>::quiet_NaN(), 10 },
        { SliderField::letterSpacing, std::nullopt, 0 },
        { SliderField::letterSpacing, -0.15, -3 },
        { SliderField::letterSpacing, -std::numeric_limits<double>::infinity(), -3 },
        { SliderField::fontWeight, std::nullopt, 4 },
        { SliderField::fontWeight, 650, 7 },
        { SliderField::fontWeight, 1e300, 9 },
    };
    for (const auto& row : rows)
        EXPECT_EQ(sliderPosition(row.field, row.stored), row.position) << row.stored.value_or(-1);

    // Every position writes the nearest double of its decimal, and reads back at the same position.
    for (auto field : { SliderField::lineHeight, SliderField::letterSpacing, SliderField::fontWeight }) {
        const auto range = sliderRange(field);
        for (int position = range.minimum; position <= range.maximum; ++position) {
            // At the default position storedValue returns nothing, and sliderPosition has to lead
            // that back to the same place: line height 10 gives 1.0, is stored as absent and reads
            // as 10 again.
            const auto stored = storedValue(field, sliderValue(field, position));
            EXPECT_EQ(sliderPosition(field, stored), position);
        }
    }
    // Multiplying by the step would fail these exact comparisons: in doubles 3 * 0.05 is
    // 0.15000000000000002 and 12 * 0.1 is 1.2000000000000002.
    EXPECT_EQ(sliderValue(SliderField::letterSpacing, 3), 0.15);
    EXPECT_EQ(sliderValue(SliderField::lineHeight, 12), 1.2);
}

// Converting NaN or infinity to an integer is undefined in C++, so valueText needs its own
// answers: zero for NaN and the largest signed 64-bit integer for infinity. Ordinary fractions are
// cut off, not rounded.
TEST(TypographyEditorRules, WeightWithoutAWholeNumberForm)
{
    EXPECT_EQ(valueText(SliderField::fontWeight, std::numeric_limits<double>::quiet_NaN()), "0");
    EXPECT_EQ(valueText(SliderField::fontWeight, 550.9), "550");
    EXPECT_EQ(valueText(SliderField::fontWeight, std::numeric_limits<double>::infinity()), "9223372036854775807");
}

TEST(TypographyEditorRules, FontPickerItems)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    environment.waitUntilLoaded(theme);
    auto body = std::make_shared<FontFamily>("body", "Georgia, serif");
    auto Body = std::make_shared<FontFamily>("Body", "Georgia, serif");
    theme->fontFamilies = { body, Body };
    theme->baseFontFamilies = { std::make_shared<FontFamily>("heading", "Inter, sans-serif") };
    theme->fontStyles = { std::make_shared<FontStyle>("Huge Display", 5.0) };
    theme->baseFontStyles = { std::make_shared<FontStyle>("lg", 1.125) };

    // An entry whose third member is true is a divider. None comes first, then the theme's own
    // fonts, then the base ones, with a divider before each group. The names body and Body differ
    // in case alone and must stay separate entries.
    const std::vector<PickerItem> families { { "None", std::nullopt }, { "", std::nullopt, true }, { "body", "body" },
        { "Body", Body->id }, { "", std::nullopt, true }, { "heading", "heading" } };
    EXPECT_EQ(fontFamilyItems(*theme), families);
    const std::vector<PickerItem> sizes { { "None", std::nullopt }, { "", std::nullopt, true },
        { "Huge Display", theme->fontStyles.value()[0]->id }, { "", std::nullopt, true }, { "lg", "lg" } };
    EXPECT_EQ(fontSizeItems(*theme), sizes);

    // Dividers hold an absent id too, at 1 and 4 here, so looking up an absent id has to end at
    // None. An id that no entry has gives -1, which is no valid index.
    EXPECT_EQ(pickerIndex(families, std::nullopt), 0); // not a divider
    EXPECT_EQ(pickerIndex(families, Body->id), 3);
    EXPECT_EQ(pickerIndex(families, "gone"), -1);
    // "xmark" and "Normal" store absent, not an empty text.
    EXPECT_EQ(alignmentItems().front(), (PickerItem { "xmark", std::nullopt }));
    EXPECT_EQ(transformItems().front(), (PickerItem { "Normal", std::nullopt }));
    EXPECT_EQ(transformItems().back(), (PickerItem { "Small Caps", "small-caps" }));
}

namespace {

// Members are built in the order written, so typography exists before the list is taken from it.
// The subscription keeps a pointer to this object, so a ListPane must not be copied or moved.
struct ListPane {
    ThemeEnvironment environment;
    std::shared_ptr<ZelvoTheme> theme = ZelvoTheme::make();
    std::shared_ptr<Typography> typography = Typography::make("article");
    std::shared_ptr<TypographyListStyle> list = typography->list;
    ListSpacingWiring wiring;
    int announcements = 0;
    Platform::AnyCancellable announced;

    ListPane()
    {
        environment.waitUntilLoaded(theme);
        list->indent = std::nullopt;
        list->itemSpacing = std::nullopt;
        announced = list->styleChanged.sink([this](const auto&) { ++announcements; });
    }
};

}

TEST(TypographyEditorRules, ListSpacingFromNothing)
{
    ListPane pane;
    pane.wiring.wire(pane.theme, pane.list);
    const auto& model = *pane.wiring.spacingModel;
    EXPECT_FALSE(model.useCustomSpacing.value());
    EXPECT_EQ(model.topSpacingId.value(), std::nullopt);
    EXPECT_EQ(model.leftSpacingId.value(), std::nullopt);
    EXPECT_EQ(model.top.value(), 0);
    EXPECT_EQ(model.left.value(), 0);
    EXPECT_FALSE(model.linkVertical.value());
    EXPECT_FALSE(model.linkHorizontal.value());
    EXPECT_EQ(model.rightSpacingId.value(), std::optional<std::string>("0"));
    EXPECT_EQ(model.theme.value(), pane.theme);
    EXPECT_EQ(pane.announcements, 0); // nothing stored by wiring
    EXPECT_FALSE(pane.list->indent.value());

    pane.wiring.spacingModel->setLeftSpacingId("4");
    ASSERT_TRUE(pane.list->indent.value());
    ASSERT_TRUE(pane.list->itemSpacing.value()); // both written at the first edit
    EXPECT_EQ(pane.list->indent.value()->leftSpacingId, std::optional<std::string>("4"));
    // Indent keeps the left side, item spacing the top and bottom. A side that a setting does not
    // own is written with id "0", so the chosen "4" does not appear here.
    EXPECT_EQ(pane.list->itemSpacing.value()->leftSpacingId, std::optional<std::string>("0"));
}

TEST(TypographyEditorRules, ListSpacingWriteBack)
{
    ListPane pane;
    SpacingValue indent;
    indent.useCustomSpacing = true;
    indent.left = 12.7f;
    pane.list->indent = indent;
    SpacingValue items;
    items.top = 4;
    items.bottom = 6;
    items.linkVertical = true;
    pane.list->itemSpacing = items;
    pane.announcements = 0;

    pane.wiring.wire(pane.theme, pane.list);
    auto& model = *pane.wiring.spacingModel;
    EXPECT_EQ(model.left.value(), 12); // cut toward zero
    EXPECT_TRUE(model.useCustomSpacing.value());
    EXPECT_TRUE(model.linkVertical.value());
    EXPECT_EQ(pane.announcements, 0);

    // A linked top edit: two values, each writing both settings.
    model.setTop(9);
    // The model publishes top 9 first and then the bottom that follows it. Each publication writes
    // both indent and item spacing, which makes 2 * 2 = 4.
    EXPECT_EQ(pane.announcements, 4);
    EXPECT_EQ(pane.list->itemSpacing.value()->top, 9.f);
    EXPECT_EQ(pane.list->itemSpacing.value()->bottom, 9.f);
    EXPECT_EQ(pane.list->itemSpacing.value()->linkVertical, std::optional(true));
    // The model's whole number is what gets written back, so the fraction of 12.7 is lost even
    // when another side is edited.
    EXPECT_EQ(pane.list->indent.value()->left, 12.f);
    EXPECT_EQ(pane.list->indent.value()->top, 0.f);
    EXPECT_EQ(pane.list->indent.value()->topSpacingId, std::optional<std::string>("0"));

    // The right side is not stored.
    const auto storedIndent = pane.list->indent.value();
    const auto storedItems = pane.list->itemSpacing.value();
    model.setRight(30);
    model.setRightSpacingId("8");
    EXPECT_EQ(pane.list->indent.value(), storedIndent);
    EXPECT_EQ(pane.list->itemSpacing.value(), storedItems);
    EXPECT_EQ(pane.list->indent.value()->right, 0.f);
}

TEST(TypographyEditorRules, ListSpacingRewiredToAnotherTypography)
{
    ListPane pane;
    SpacingValue indent;
    indent.useCustomSpacing = true;
    indent.left = 20;
    pane.list->indent = indent;
    pane.wiring.wire(pane.theme, pane.list);

    auto other = Typography::make("prose");
    other->list->indent = std::nullopt;
    other->list->itemSpacing = std::nullopt;
    pane.wiring.wire(pane.theme, other->list);
    // Fetched after the second wire, so the reference is right whether wiring reuses the model or
    // replaces it.
    auto& model = *pane.wiring.spacingModel;
    EXPECT_EQ(model.left.value(), 0); // the former list's indent does not carry over
    EXPECT_FALSE(model.useCustomSpacing.value());
    EXPECT_FALSE(other->list->indent.value());

    pane.announcements = 0;
    model.setTop(5);
    EXPECT_EQ(pane.announcements, 0); // the first list hears nothing
    EXPECT_EQ(pane.list->indent.value()->left, 20.f);
    ASSERT_TRUE(other->list->itemSpacing.value());
    EXPECT_EQ(other->list->itemSpacing.value()->top, 5.f);
}

// styleOf hands out the typography's own style object, but null for list, so a caller has to check
// the pointer first.
TEST(TypographyEditorRules, ChoicesAndStyles)
{
    auto typography = Typography::make("article");
    EXPECT_EQ(choiceTitle(StyleChoice::body), "Paragraph");
    EXPECT_EQ(choiceTitle(StyleChoice::list), "List");
    EXPECT_EQ(styleOf(*typography, StyleChoice::h2), typography->h2);
    EXPECT_EQ(styleOf(*typography, StyleChoice::quote), typography->quote);
    EXPECT_EQ(styleOf(*typography, StyleChoice::list), nullptr);
}
