#pragma once
// The rules of the font style form that need no widgets: how its number fields read and show a value, what the
// line-height controls show while a style has no line height, and the "Advanced Settings" switch.

#include <optional>
#include <string>
#include <string_view>

namespace TNTailwind {

class FontStyle;

struct FontStyleForm {
    static constexpr double minimum = 0.1;
    static constexpr double maximum = 10.0;
    static constexpr double step = 0.1;
    /// The line height the controls show while the style has none.
    static constexpr double absentLineHeight = 1.0;
    /// The sliders run on the value x 100.
    static constexpr int sliderScale = 100;

    /// The whole text read as a finite decimal number, "." as the decimal point, an optional sign and exponent,
    /// whatever the locale; nothing for anything else (blanks around it, "1,5", "inf", "nan", "").
    static std::optional<double> readNumber(std::string_view text);
    /// "%.2f".
    static std::string numberText(double value);
    /// A slider position for a value, kept in the sliders' range.
    static int sliderPosition(double value);

    static double shownLineHeight(const FontStyle& style);
    /// On: the line height becomes 1.2 times the size; off: the line height is removed.
    static void setAdvancedSettings(FontStyle& style, bool on);
    /// A size field's edit: written when the text reads as a number (not clamped), otherwise nothing.
    static void setSizeText(FontStyle& style, std::string_view text);
    static void setLineHeightText(FontStyle& style, std::string_view text);
};

}
