#pragma once

// Reading colours from CSS text and writing them back as hexadecimal text; brightness inversion for
// contrasting colours. Parsers never throw: they give nothing, and some write the line
// "FAILED to parse color in string '<text>'" to standard output (which ones is part of their contract).

#include <Platform/Color.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace TNZelvoExtensions {

/// Comma syntax ("rgb(255,0,0)", "rgba(255,0,0,0.5)") when the text starts with exactly "rgb", otherwise
/// fromCSSHexStringFast. Components are not clamped: rgb(300,0,0) has red 300/255.
std::optional<Platform::Color> fromCSSString(std::string_view text);
/// Space syntax with a slash before the (optional) alpha: "rgb(255 0 0 / 0.5)".
std::optional<Platform::Color> fromCSSStringLevel4(std::string_view text);
/// Six or eight hexadecimal digits found anywhere in the text (white space removed); texts of at most four
/// characters after an optional "#" go to fromCSSShortHexString. Writes the failure line on no match.
std::optional<Platform::Color> fromCSSHexString(std::string_view text);
/// Eight, six, four or three hexadecimal digits after an optional "#" and before an optional ";", decided
/// by length. Writes the failure line only for a three- or four-character text with a non-digit.
std::optional<Platform::Color> fromCSSHexStringFast(std::string_view text);
/// Three or four hexadecimal digits found anywhere in the text. Writes the failure line on no match.
std::optional<Platform::Color> fromCSSShortHexString(std::string_view text);
/// Comma syntax (or hexadecimal), then space syntax; writes the failure line when neither reads the text.
std::optional<Platform::Color> colorFromCSSString(std::string_view text);

/// Opaque grey with red = green = blue = level / 255.
Platform::Color gray(double level);

/// The components times 255, not rounded; opaque black for a colour with a non-finite component.
std::array<double, 4> rgba(const Platform::Color& color);
std::array<double, 3> rgb(const Platform::Color& color);
/// "#rrggbb" in lower case; components are clamped to 0...255 first, so the text is always valid CSS.
std::string rgbHexString(const Platform::Color& color);
/// "#rrggbbaa", clamped as rgbHexString.
std::string rgbaHexString(const Platform::Color& color);

/// A contrasting colour: brightness from a table keyed by the brightness cut to a tenth (dark becomes light
/// and light dark), saturation raised by 0.1 (at most 1), hue and alpha kept.
Platform::Color invertLuminance(const Platform::Color& color);
inline Platform::Color invertedLuminance(const Platform::Color& color) { return invertLuminance(color); }

/// The channel arithmetic of the functional forms: "50%" gives 0.5, "255" gives 1, text that is no number 1.
double colorSegmentValue(std::string_view text);

/// A range of a text in UTF-16 code units.
struct TextRange {
    static constexpr std::int64_t notFound = INT64_MAX;
    std::int64_t location = 0;
    std::int64_t length = 0;
    bool operator==(const TextRange&) const = default;
};
/// The range of the whole text.
TextRange nsRange(std::string_view text);
/// The piece that the range covers; nothing when the range is absent or does not lie within the text.
std::optional<std::string> substring(std::string_view text, std::optional<TextRange> range);

}
