/*
 * Converts between the text and slider positions of a font form and the numbers of a FontStyle.
 * Typed text passes through readNumber(), and when that fails the setters leave the style as it
 * was.
 */
#include "TNTailwind/editors/FontStyleForm.h"

#include "TNTailwind/theme/FontStyle.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace TNTailwind {

std::optional<double> FontStyleForm::readNumber(std::string_view text)
{
    // from_chars ignores the locale and takes no blanks; it refuses a leading "+", which a number may carry.
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        // Without this test "+-5" would read as -5 once its plus is gone.
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
            return std::nullopt;
    }
    if (digits.empty())
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
    // The whole text must be used up, so "12px" is refused. from_chars also accepts "inf" and
    // "nan", which the last test turns away.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string FontStyleForm::numberText(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

int FontStyleForm::sliderPosition(double value)
{
    // Clamping keeps NaN, and lround has no defined result for it, so it goes to the minimum.
    if (std::isnan(value))
        return int(std::lround(minimum * sliderScale));
    return int(std::lround(std::clamp(value, minimum, maximum) * sliderScale));
}

double FontStyleForm::shownLineHeight(const FontStyle& style)
{
    return style.lineHeight.value().value_or(absentLineHeight);
}

void FontStyleForm::setAdvancedSettings(FontStyle& style, bool on)
{
    // Switching on starts from 1.2 times the font size, 24 for a size of 20. Switching off clears
    // the line height, so a typed value does not survive off and on.
    if (on)
        style.lineHeight = std::optional<double>(style.fontSize.value() * 1.2);
    else
        style.lineHeight = std::optional<double>();
}

void FontStyleForm::setSizeText(FontStyle& style, std::string_view text)
{
    if (auto value = readNumber(text))
        style.fontSize = *value;
}

void FontStyleForm::setLineHeightText(FontStyle& style, std::string_view text)
{
    if (auto value = readNumber(text))
        style.lineHeight = std::optional<double>(*value);
}

}
