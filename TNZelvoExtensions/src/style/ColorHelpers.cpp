/*
 * Turns CSS colour texts into `Color` values and back into hexadecimal text, with a few colour and
 * text-range helpers besides. `colorFromCSSString` tries the comma form or plain hexadecimal
 * digits first and then the form with spaces and a slash; the two pattern-based hexadecimal
 * readers are entry points of their own. Channels are fractions where 1 is full strength, and
 * `rgba` scales them to 255 for the hexadecimal writers. Parsing failures come back as an empty
 * optional, some of them with a log line.
 */
#include "TNZelvoExtensions/ColorHelpers.h"

#include "text/Unicode.h"

#include <Platform/Diagnostics.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <memory>
#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <vector>

namespace TNZelvoExtensions {

using Platform::Color;

namespace {

void writeFailureLine(std::string_view text)
{
    Platform::printLine("FAILED to parse color in string '" + std::string(text) + "'");
}

// Created once and kept for the life of the process. With it the decimal separator is a point
// whatever the user's locale says.
locale_t cLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

// The whole text as a 32-bit float, as the platform's text-to-number conversion reads it.
std::optional<float> readFloat(std::string_view text)
{
    // `strtof_l` would skip leading white space without a word, so it is turned away here.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    std::string number(text);
    char* end = nullptr;
    float value = strtof_l(number.c_str(), &end, cLocale());
    // The number has to use up the whole text: "12px" stops at the p and gives nothing.
    if (end != number.c_str() + number.size())
        return std::nullopt;
    return value;
}

// Plain numbers count up to 255 and percentages up to 100: "51" and "20%" both give 0.2.
// Unreadable text gives 1. Nothing is clamped, so "510" gives 2.
double channelValue(std::string_view text)
{
    float divisor = 255.0f;
    if (text.ends_with('%')) {
        text.remove_suffix(1);
        divisor = 100.0f;
    }
    auto number = readFloat(text);
    if (!number)
        return 1;
    float channel = *number / divisor;
    return channel;
}

// Alpha is already a fraction and is not divided: "0.5" stays 0.5. A missing or unreadable alpha
// means opaque.
double alphaValue(std::optional<std::string> text)
{
    auto number = readFloat(text ? *text : "1.0");
    return number ? *number : 1.0;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Setting bit 0x20 turns A to F into a to f, so both cases share one formula: F becomes f, which
// gives 5 + 10 = 15. Other characters give meaningless values, so check with `isHexDigit` first.
int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// A pair of hexadecimal digits as a channel fraction.
double pairValue(char high, char low)
{
    // 8 and 0 give 8 * 16 + 0 = 128, and 128 / 255 is about 0.502; two f's give exactly 1.
    return static_cast<double>(hexDigitValue(high) * 16 + hexDigitValue(low)) / 255.0;
}

std::string removingWhiteSpace(std::string_view text)
{
    std::string out;
    // A negative code point is kept as its raw bytes and never reaches the ICU test.
    for (const auto& scalar : Unicode::scalars(text))
        if (scalar.codePoint < 0 || !u_isUWhiteSpace(scalar.codePoint))
            out += scalar.bytes;
    return out;
}

std::string lowercased(std::string_view text)
{
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string out;
    unicode.toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

// The capture groups of the first match of a pattern (case-insensitive, as the colour parsers compile them);
// a group that took no part in the match is absent.
class ColorPattern {
public:
    // A pattern that does not compile leaves `pattern_` null, and `firstMatch` then reports no
    // match.
    explicit ColorPattern(const char16_t* pattern)
    {
        UErrorCode status = U_ZERO_ERROR;
        pattern_.reset(icu::RegexPattern::compile(icu::UnicodeString(pattern), UREGEX_CASE_INSENSITIVE | UREGEX_MULTILINE, status));
        if (U_FAILURE(status))
            pattern_.reset();
    }

    // Searches anywhere in the text, so characters before or after the match do no harm. Entry 0
    // of the result is the pattern's first group, not the whole match.
    std::optional<std::vector<std::optional<std::string>>> firstMatch(std::string_view text) const
    {
        if (!pattern_)
            return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        // The matcher refers to this string without copying it, so it must live as long as the
        // matcher does.
        auto input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
        std::unique_ptr<icu::RegexMatcher> matcher(pattern_->matcher(input, status));
        if (U_FAILURE(status) || !matcher->find(status) || U_FAILURE(status))
            return std::nullopt;
        std::vector<std::optional<std::string>> groups;
        for (int32_t group = 1; group <= matcher->groupCount(); ++group) {
            // ICU reports -1 as the start of a group that took no part, for example a missing
            // alpha.
            if (matcher->start(group, status) < 0) {
                groups.emplace_back();
                continue;
            }
            std::string piece;
            matcher->group(group, status).toUTF8String(piece);
            groups.emplace_back(std::move(piece));
        }
        return groups;
    }

private:
    std::unique_ptr<icu::RegexPattern> pattern_;
};

// One digit per channel, the fourth being an optional alpha. Like the other patterns it is
// compiled on first use and then shared.
const ColorPattern& shortHexPattern()
{
    static const ColorPattern pattern(u"#?([0-9a-f])([0-9a-f])([0-9a-f])([0-9a-f])?");
    return pattern;
}

const ColorPattern& longHexPattern()
{
    static const ColorPattern pattern(u"#?([0-9a-f][0-9a-f])([0-9a-f][0-9a-f])([0-9a-f][0-9a-f])([0-9a-f][0-9a-f])?");
    return pattern;
}

// Leaves no room for white space, so callers strip it first. "rgba(255,0,0,.5)" gives the groups
// 255, 0, 0 and .5; the alpha may be absent.
const ColorPattern& commaPattern()
{
    static const ColorPattern pattern(u"rgba?\\((\\d+%?),(\\d+%?),(\\d+%?),?(\\d*\\.?\\d+)?\\)");
    return pattern;
}

// Here white space separates the channels and must not be stripped. The slash is required, while
// the number after it is optional: "rgb(255 0 0 / 0.5)" matches.
const ColorPattern& spacePattern()
{
    static const ColorPattern pattern(u"rgba?\\((\\d+%?)\\s+(\\d+%?)\\s+(\\d+%?)\\s*\\/\\s*(\\d*\\.?\\d+)?\\)");
    return pattern;
}

// Expects the four groups that both rgb patterns define; 255, 0, 0 and no alpha give opaque red.
Color colorFromChannelTexts(const std::vector<std::optional<std::string>>& groups)
{
    auto channel = [&](std::size_t i) { return groups[i] ? channelValue(*groups[i]) : 1.0; };
    return Color { channel(0), channel(1), channel(2), alphaValue(groups[3]) };
}

// The scanner's hexadecimal reading: skips leading white space, an optional "0x", then digits up to the
// first non-digit. Nothing when no digit is found.
std::optional<std::uint64_t> scanHex(std::string_view text)
{
    auto all = Unicode::scalars(text);
    std::size_t i = 0;
    while (i < all.size() && all[i].codePoint >= 0 && u_isUWhiteSpace(all[i].codePoint))
        ++i;
    std::string rest;
    for (; i < all.size(); ++i)
        rest += all[i].bytes;
    std::size_t position = 0;
    // The prefix is skipped only when a digit follows it; otherwise its 0 is read as the number
    // itself.
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X') && isHexDigit(rest[2]))
        position = 2;
    std::uint64_t value = 0;
    bool found = false;
    for (; position < rest.size() && isHexDigit(rest[position]); ++position) {
        // Up to 16 digits fit into the value; the caller here passes a text of six or eight
        // characters.
        value = value * 16 + static_cast<std::uint64_t>(hexDigitValue(rest[position]));
        found = true;
    }
    if (!found)
        return std::nullopt;
    return value;
}

// Cuts off instead of rounding: 127.5 gives 127, 300 gives 255 and -3 gives 0. NaN is handled
// first, because it passes through `std::clamp` unchanged and converting it to an integer is
// undefined.
std::uint8_t clampedByte(double component)
{
    if (std::isnan(component))
        return 0;
    return static_cast<std::uint8_t>(std::clamp(std::trunc(component), 0.0, 255.0));
}

double clampedFraction(double component)
{
    if (std::isnan(component))
        return 0;
    return std::clamp(component, 0.0, 1.0);
}

}

// Text that does not start with a lowercase "rgb" goes to the hexadecimal reader. Stripping the
// white space turns "rgb(255, 0, 0)" into the form the comma pattern needs, but also joins "255 0
// 0" into "25500", so the form with spaces finds no match here.
std::optional<Color> fromCSSString(std::string_view text)
{
    if (!text.starts_with("rgb"))
        return fromCSSHexStringFast(text);
    auto groups = commaPattern().firstMatch(removingWhiteSpace(text));
    if (!groups)
        return std::nullopt;
    return colorFromChannelTexts(*groups);
}

std::optional<Color> fromCSSStringLevel4(std::string_view text)
{
    auto groups = spacePattern().firstMatch(text);
    if (!groups)
        return std::nullopt;
    return colorFromChannelTexts(*groups);
}

// Up to four characters after the # are read as one digit per channel, more as two. The whole text
// is passed on, since both patterns accept a leading #. "#ff8000" gives 1, about 0.502, 0 and
// alpha 1.
std::optional<Color> fromCSSHexString(std::string_view text)
{
    auto withoutHash = text.starts_with('#') ? text.substr(1) : text;
    if (Unicode::graphemeClusters(withoutHash).size() <= 4)
        return fromCSSShortHexString(text);
    auto s = lowercased(removingWhiteSpace(text));
    auto groups = longHexPattern().firstMatch(s);
    if (!groups) {
        writeFailureLine(s);
        return std::nullopt;
    }
    // Each group of the long pattern holds exactly two digits, so both positions exist. Index 3
    // may be absent and is tested before it is used.
    auto pair = [&](std::size_t i) { const auto& digits = *(*groups)[i]; return pairValue(digits[0], digits[1]); };
    return Color { pair(0), pair(1), pair(2), groups->at(3) ? pair(3) : 1.0 };
}

// Reads the digits without a regular expression, after dropping one closing semicolon and one
// leading #. The number of characters picks the form; lengths other than 3, 4, 6 and 8 give
// nothing.
std::optional<Color> fromCSSHexStringFast(std::string_view text)
{
    if (text.ends_with(';'))
        text.remove_suffix(1);
    if (text.starts_with('#'))
        text.remove_prefix(1);
    auto characters = Unicode::graphemeClusters(text);
    switch (characters.size()) {
    case 8:
    case 6: {
        auto scanned = scanHex(text);
        if (!scanned)
            return std::nullopt;
        // At most eight digits get here, so the value fits into 32 bits.
        auto v = static_cast<std::uint32_t>(*scanned);
        auto byte = [&](int shift) { return static_cast<double>((v >> shift) & 0xff) / 255.0; };
        // With eight digits the highest byte is red and the lowest alpha: 80ff0040 gives about
        // 0.502, 1, 0 and 0.251. With six digits red sits one byte lower.
        if (characters.size() == 8)
            return Color { byte(24), byte(16), byte(8), byte(0) };
        return Color { byte(16), byte(8), byte(0), 1 };
    }
    case 4:
    case 3: {
        // The fourth channel starts at 1, so three digits give an opaque colour.
        std::array<double, 4> channels { 1, 1, 1, 1 };
        for (std::size_t i = 0; i < characters.size(); ++i) {
            // A character can be several bytes long, so its size is checked before its first byte
            // is taken for a digit.
            if (characters[i].size() != 1 || !isHexDigit(characters[i][0])) {
                writeFailureLine(text);
                return std::nullopt;
            }
            // Each digit is doubled: a stands for aa, which is 170 / 255 or about 0.667.
            channels[i] = pairValue(characters[i][0], characters[i][0]);
        }
        return Color { channels[0], channels[1], channels[2], channels[3] };
    }
    default:
        return std::nullopt;
    }
}

// Works like the long form but doubles each digit: "#f80" reads as ff, 88 and 00. The fourth digit
// is looked at only if it was matched.
std::optional<Color> fromCSSShortHexString(std::string_view text)
{
    auto s = lowercased(removingWhiteSpace(text));
    auto groups = shortHexPattern().firstMatch(s);
    if (!groups) {
        writeFailureLine(s);
        return std::nullopt;
    }
    auto digit = [&](std::size_t i) { return pairValue((*groups)[i]->at(0), (*groups)[i]->at(0)); };
    return Color { digit(0), digit(1), digit(2), groups->at(3) ? digit(3) : 1.0 };
}

// The second attempt gets the original text, because the white space the first one strips is what
// separates its channels. The log line is written only when both have failed.
std::optional<Color> colorFromCSSString(std::string_view text)
{
    if (auto color = fromCSSString(text))
        return color;
    if (auto color = fromCSSStringLevel4(text))
        return color;
    writeFailureLine(text);
    return std::nullopt;
}

// Takes a level on the scale up to 255, so 51 gives 0.2 for each channel.
Color gray(double level)
{
    return Color { level / 255, level / 255, level / 255, 1 };
}

// Scales all four components, alpha included, without clamping: 1.2 becomes 306. A single infinite
// or NaN component turns the whole colour into opaque black.
std::array<double, 4> rgba(const Color& color)
{
    std::array<double, 4> components { color.red, color.green, color.blue, color.alpha };
    // A colour with a non-finite component has no sRGB form.
    if (!std::all_of(components.begin(), components.end(), [](double c) { return std::isfinite(c); }))
        components = { 0, 0, 0, 1 };
    for (auto& component : components)
        component *= 255;
    return components;
}

std::array<double, 3> rgb(const Color& color)
{
    auto all = rgba(color);
    return { all[0], all[1], all[2] };
}

// The buffer holds the #, six digits and the closing zero. 0.5 scales to 127.5, is cut to 127 and
// is written as 7f.
std::string rgbHexString(const Color& color)
{
    auto c = rgba(color);
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", clampedByte(c[0]), clampedByte(c[1]), clampedByte(c[2]));
    return text;
}

std::string rgbaHexString(const Color& color)
{
    auto c = rgba(color);
    char text[10];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", clampedByte(c[0]), clampedByte(c[1]), clampedByte(c[2]), clampedByte(c[3]));
    return text;
}

// Converts to hue, saturation and brightness, looks up a new brightness, adds a little saturation
// and converts back; alpha passes through unchanged. White gets brightness 0 and turns black.
// Black gets brightness 1 and saturation 0.1, which gives 1, 0.9, 0.9.
Color invertLuminance(const Color& color)
{
    // Device RGB holds no components outside 0...1.
    double r = clampedFraction(color.red), g = clampedFraction(color.green), b = clampedFraction(color.blue);
    double maximum = std::max({ r, g, b }), minimum = std::min({ r, g, b });
    double delta = maximum - minimum;
    double hue = 0;
    // Greys have no spread between channels; they keep hue 0 and skip the division by zero.
    if (delta > 0) {
        if (maximum == r)
            hue = (g - b) / delta;
        else if (maximum == g)
            hue = 2 + (b - r) / delta;
        else
            hue = 4 + (r - g) / delta;
        hue /= 6;
        // Happens when red is the largest channel and blue exceeds green: 1, 0, 0.5 gives -0.5 /
        // 6, about -0.083, which wraps round to 0.917.
        if (hue < 0)
            hue += 1;
    }
    double saturation = maximum > 0 ? delta / maximum : 0;
    double brightness = maximum;

    static constexpr double inverted[] = { 1.0, 0.95, 0.9, 0.85, 0.825, 0.8, 0.25, 0.2, 0.15, 0.1, 0.0 };
    // Cuts the brightness down to tenths: 0.55 picks entry 5, which is 0.8, and 0.65 picks entry
    // 6, which is 0.25. The clamp keeps the index within the eleven entries.
    auto key = std::clamp(static_cast<int>(std::abs(brightness) * 10), 0, 10);
    double newBrightness = inverted[key];
    double newSaturation = std::min(saturation + 0.1, 1.0);

    double sector = hue * 6;
    // Adding 1 to a tiny negative hue can round to exactly 1, which is the same hue as 0.
    if (sector >= 6)
        sector = 0;
    int index = static_cast<int>(sector);
    double f = sector - index;
    double v = newBrightness, s = newSaturation;
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (index) {
    case 0: return Color { v, t, p, color.alpha };
    case 1: return Color { q, v, p, color.alpha };
    case 2: return Color { p, v, t, color.alpha };
    case 3: return Color { p, q, v, color.alpha };
    case 4: return Color { t, p, v, color.alpha };
    default: return Color { v, p, q, color.alpha };
    }
}

double colorSegmentValue(std::string_view text)
{
    return channelValue(text);
}

// Counts UTF-16 units, not bytes or characters: an é as one code point counts 1, an emoji beyond
// the first 65536 code points 2.
TextRange nsRange(std::string_view text)
{
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    return TextRange { 0, unicode.length() };
}

// The range counts UTF-16 units, as `nsRange` does. An absent, negative or overreaching range
// gives nothing, while an empty range at the very end gives an empty string.
std::optional<std::string> substring(std::string_view text, std::optional<TextRange> range)
{
    if (!range || range->location == TextRange::notFound || range->location < 0 || range->length < 0)
        return std::nullopt;
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Subtracting the location, already known to lie within the text, avoids a sum that could
    // overflow; it also ensures that both values fit the 32-bit casts below.
    if (range->location > unicode.length() || range->length > unicode.length() - range->location)
        return std::nullopt;
    std::string out;
    unicode.tempSubString(static_cast<int32_t>(range->location), static_cast<int32_t>(range->length)).toUTF8String(out);
    return out;
}

}
