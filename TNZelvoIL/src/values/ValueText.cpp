/*
 * Converts between text and numbers and trims white space off both ends of UTF-8 text. The parsers
 * must consume the whole text and otherwise give nullopt, so a caller can tell a zero from text
 * that is no number. Number formatting and the cut from double to integer are handed on to
 * TNZelvoExtensions. Trimming goes scalar by scalar from each end: it finds a scalar's bytes,
 * decodes them and tests the result.
 */
#include "TNZelvoIL/ValueText.h"

#include <TNZelvoExtensions/IntegerConversion.h>
#include <TNZelvoExtensions/NumberHelpers.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace TNZelvoIL {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

template <typename Number>
std::optional<Number> parseFloating(std::string_view text, Number (*convert)(const char*, char**))
{
    // Empty text needs its own exit: the converter would consume nothing, end would still equal
    // the end of the copy, and the result would be 0.
    if (text.empty())
        return std::nullopt;
    // strtod skips leading white space (and NUL ends it); neither may count as part of a number here.
    switch (text.front()) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case '\0':
        return std::nullopt;
    default:
        break;
    }
    // The converter reads up to a NUL, which a string_view does not promise to have.
    std::string copy(text);
    char* end = nullptr;
    Number value = convert(copy.c_str(), &end);
    // Trailing characters, as in 1.5x, fail here. Only the position is tested, so 1e999 passes and
    // gives infinity.
    if (end != copy.c_str() + copy.size())
        return std::nullopt;
    return value;
}

// Decodes the scalar that ends at `end`; returns its first byte's offset, or `end - 1` for a stray byte.
std::size_t scalarStart(std::string_view text, std::size_t end)
{
    std::size_t start = end - 1;
    // Continuation bytes look like 10xxxxxx, and a scalar has at most 4 bytes. For E3 80 80
    // (U+3000) this steps back twice, to E3.
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    return start;
}

// C2 A0 gives (0x02 << 6) | 0x20 = 0xA0. Four-byte scalars are not decoded: they become U+FFFD,
// which is not white space, so trimming stops at them.
char32_t decodeScalar(std::string_view bytes)
{
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() == 1)
        return b(0);
    if (bytes.size() == 2 && (b(0) & 0xE0) == 0xC0)
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if (bytes.size() == 3 && (b(0) & 0xF0) == 0xE0)
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return 0xFFFD;
}

std::size_t scalarLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// White space (category Z and tab) and line breaks (U+000A to U+000D, U+0085), as the platform's
// whitespacesAndNewlines set has them. All lie below U+10000.
bool isWhitespaceOrNewline(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}

std::optional<std::int64_t> parseDecimalInt64(std::string_view text)
{
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty())
        return std::nullopt;
    // Needed although from_chars checks digits too: for +-5 the plus is dropped below, and
    // from_chars would accept the remaining -5.
    for (char c : digits) {
        if (!isDigit(c))
            return std::nullopt;
    }
    // from_chars takes a minus but no plus: parse the digits with the minus kept, so INT64_MIN fits.
    std::string_view number = text.front() == '+' ? digits : text;
    std::int64_t value = 0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // A value outside the 64-bit range, such as 9223372036854775808, gives nullopt and is not
    // clamped.
    if (result.ec != std::errc() || result.ptr != number.data() + number.size())
        return std::nullopt;
    return value;
}

std::optional<float> parseFloat(std::string_view text)
{
    // The template argument must be spelled out, since Number cannot be deduced from a lambda.
    return parseFloating<float>(text, [](const char* s, char** end) { return std::strtof(s, end); });
}

std::optional<double> parseDouble(std::string_view text)
{
    return parseFloating<double>(text, [](const char* s, char** end) { return std::strtod(s, end); });
}

std::string standardText(float value)
{
    return TNZelvoExtensions::standardText(value);
}

std::string standardText(double value)
{
    return TNZelvoExtensions::standardText(value);
}

std::int64_t saturatingInt64(double value)
{
    return TNZelvoExtensions::truncatedInt64(value);
}

// The result is a view into the caller's characters, so it is valid only as long as they are.
std::string_view trimmingWhitespaceAndNewlines(std::string_view text)
{
    while (!text.empty()) {
        // The lead byte may announce more bytes than are left in a truncated text; remove_prefix
        // must not go past the end.
        std::size_t length = std::min(scalarLength(static_cast<unsigned char>(text.front())), text.size());
        if (!isWhitespaceOrNewline(decodeScalar(text.substr(0, length))))
            break;
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        std::size_t start = scalarStart(text, text.size());
        if (!isWhitespaceOrNewline(decodeScalar(text.substr(start))))
            break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

}
