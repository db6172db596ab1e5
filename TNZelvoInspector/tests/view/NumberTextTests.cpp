/*
 * Checks how a field's text becomes an optional number: blanks count as 0, while letters,
 * infinity, NaN and overflow yield no number.
 */
#include <TNZelvoInspector/view/NumberText.h>

#include <gtest/gtest.h>

using TNZelvoInspector::numberFromFieldText;

TEST(NumberText, FieldTexts)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Row {
        const char* text;
        std::optional<double> number;
    };
    // 12.5 and 12,5 both give 12.5 in German, so point and comma each serve as the decimal mark.
    const Row rows[] = {
        { "12", 12 },
        { "12.5", 12.5 },
        { "12,5", 12.5 },
        { " 7 ", 7 },
        { "", 0 },
        { "   ", 0 },
        { "abc", std::nullopt },
        { "inf", std::nullopt },
        { "nan", std::nullopt },
        { "1e999", std::nullopt },
    };
    for (const auto& row : rows)
        EXPECT_EQ(numberFromFieldText(row.text, german), row.number) << "'" << row.text << "'";
    EXPECT_EQ(numberFromFieldText("12,5", QLocale::c()), std::nullopt) << "a comma is no decimal point in the C locale";
}
