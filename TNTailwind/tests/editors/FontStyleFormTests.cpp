/*
 * Checks how a form's text fields, slider positions and advanced switch relate to a FontStyle.
 * Text goes through readNumber, and text it refuses leaves the stored value alone. Line height is
 * optional: the switch creates or clears it, and an absent one is shown as 1.0.
 */
#include <TNTailwind/editors/FontStyleForm.h>
#include <TNTailwind/theme/FontStyle.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace TNTailwind;

TEST(FontStyleForm, FieldTexts)
{
    struct Row {
        const char* text;
        std::optional<double> read;
    };
    // The whole text must be one finite number with a decimal point. Spaces at either end, a
    // second sign and 1e400, which is too large for a double, are refused.
    const Row rows[] = {
        { "12", 12.0 }, // past the sliders' end: taken as typed
        { "1.5", 1.5 },
        { "+2", 2.0 },
        { "-0.5", -0.5 },
        { "2e-1", 0.2 },
        { "1,5", std::nullopt },
        { "abc", std::nullopt },
        { " 1", std::nullopt },
        { "1 ", std::nullopt },
        { "inf", std::nullopt },
        { "nan", std::nullopt },
        { "1e400", std::nullopt },
        { "+-1", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FontStyleForm::readNumber(row.text), row.read) << '"' << row.text << '"';
        auto style = std::make_shared<FontStyle>("lg", 1.125);
        FontStyleForm::setSizeText(*style, row.text);
        EXPECT_EQ(style->fontSize.value(), row.read.value_or(1.125)) << '"' << row.text << '"';
    }
    EXPECT_EQ(FontStyleForm::numberText(1), "1.00");
    EXPECT_EQ(FontStyleForm::numberText(2.4), "2.40");
    // 1.125 is exact in binary and lies halfway between 1.12 and 1.13; the tie goes to the even
    // digit.
    EXPECT_EQ(FontStyleForm::numberText(1.125), "1.12");
    EXPECT_EQ(FontStyleForm::sliderPosition(12), 1000);
    EXPECT_EQ(FontStyleForm::sliderPosition(0), 10);
    // NaN compares false with both limits, so it needs a defined place: the low end.
    EXPECT_EQ(FontStyleForm::sliderPosition(std::nan("")), 10);
}

TEST(FontStyleForm, AdvancedSettingsAndTheLineHeight)
{
    auto shared = std::make_shared<FontStyle>("xl", 2.0);
    auto& style = *shared;
    style.letterSpacing = std::optional<double>(0.5);
    EXPECT_EQ(FontStyleForm::shownLineHeight(style), 1.0); // absent
    int sends = 0;
    auto token = style.fontStyleChanged.sink([&](const auto&) { ++sends; });

    FontStyleForm::setAdvancedSettings(style, true);
    ASSERT_TRUE(style.lineHeight.value());
    // 1.2 times the size of 2.0, compared with a tolerance for rounding.
    EXPECT_NEAR(*style.lineHeight.value(), 2.4, 1e-12);
    EXPECT_EQ(FontStyleForm::numberText(FontStyleForm::shownLineHeight(style)), "2.40");
    FontStyleForm::setLineHeightText(style, "abc");
    EXPECT_NEAR(*style.lineHeight.value(), 2.4, 1e-12);
    FontStyleForm::setLineHeightText(style, "3");
    EXPECT_EQ(style.lineHeight.value(), 3.0);

    FontStyleForm::setAdvancedSettings(style, false);
    EXPECT_FALSE(style.lineHeight.value());
    EXPECT_EQ(style.letterSpacing.value(), 0.5); // the switch controls nothing else
    // One send each for switching on, "3" and switching off; the refused "abc" sends nothing.
    EXPECT_EQ(sends, 3);
}
