#include "TNZelvoExtensions/NumberHelpers.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace TNZelvoExtensions {

namespace {

// The shortest text of most floats that reach a page (prices, sizes, ratios) has a few decimals: the
// nearest number with d decimals for the smallest d that reads back as the float is that text, found in
// exact double arithmetic. False, with nothing appended, when no d up to 6 settles it (the general path
// does). Only for magnitudes from 1e-4 below 2^24 that are not integral.
bool appendFewDecimals(std::string& out, float value)
{
    const double magnitude = std::abs(static_cast<double>(value));
    // The distances to the neighbours: one unit in the last place, half of it below a power of two.
    const auto bits = std::bit_cast<std::uint32_t>(std::abs(value));
    const auto exponent = static_cast<std::uint64_t>(bits >> 23);
    const double unit = std::bit_cast<double>((exponent - 127 - 23 + 1023) << 52);
    const double above = unit;
    const double below = (bits & 0x7FFFFF) == 0 ? unit / 2 : unit;
    double scale = 1;
    for (int decimals = 1; decimals <= 6; ++decimals) {
        scale *= 10;
        // All exact: 24 significant bits times at most 20 bits of scale, and powers of two. A decimal closer
        // than half the gap on its side reads back as the float.
        const double scaled = magnitude * scale;
        // Below 2^45, so adding a half and cutting rounds exactly; a tie goes to the even neighbour.
        auto rounded = static_cast<std::uint64_t>(scaled + 0.5);
        if ((rounded & 1) != 0 && static_cast<double>(rounded) - scaled == 0.5)
            --rounded;
        const double nearest = static_cast<double>(rounded);
        const double distance = std::abs(nearest - scaled);
        const double limit = (nearest > scaled ? above : below) / 2 * scale;
        if (distance > limit)
            continue;
        // Exactly halfway reads back by ties-to-even, which the general path settles.
        if (distance == limit)
            return false;
        // Laid out from the last digit back, the point placed on the way, and appended once by pointer and
        // length (the iterator-pair append goes through the general replace).
        char text[48];
        char* const end = text + sizeof text;
        char* next = end;
        for (int written = 0; written < decimals || rounded != 0 || written == decimals; ++written) {
            if (written == decimals)
                *--next = '.';
            *--next = static_cast<char>('0' + rounded % 10);
            rounded /= 10;
        }
        if (value < 0)
            *--next = '-';
        out.append(next, static_cast<std::size_t>(end - next));
        return true;
    }
    return false;
}

template <typename Number>
std::string standardTextOf(Number value, Number exponentFrom)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    Number magnitude = std::abs(value);
    if (magnitude != 0 && (magnitude < Number(1e-4) || magnitude >= exponentFrom)) {
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        return std::string(buffer, result.ptr);
    }
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

// printf formats the decimal point of the C locale, which the program keeps (setlocale is never called).
std::string printed(const char* format, double value)
{
    char buffer[512];
    int length = std::snprintf(buffer, sizeof buffer, format, value);
    if (length < 0)
        return "";
    if (static_cast<std::size_t>(length) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(length));
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(large.data(), large.size(), format, value);
    large.pop_back();
    return large;
}

}

double radians(double degrees)
{
    return degrees * 3.141592653589793 / 180;
}

double rounded(double value, double toNearest)
{
    return std::round(value / toNearest) * toNearest;
}

std::string dp1(double value) { return printed("%0.1f", value); }
std::string dp2(double value) { return printed("%0.2f", value); }
std::string dp3(double value) { return printed("%0.3f", value); }
std::string remValue(double value) { return dp2(value) + "rem"; }
std::string pad1(double value) { return printed("%01f", value); }
std::string pad2(double value) { return printed("%02f", value); }
std::string pad3(double value) { return printed("%03f", value); }
std::string pad4(double value) { return printed("%04f", value); }

std::string zeroFilled(std::int64_t value, int width)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*" PRId64, width, value);
    return buffer;
}

std::string zeroFilled(std::uint64_t value, int width)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*" PRIu64, width, value);
    return buffer;
}

std::string binaryString(std::int64_t byteCount)
{
    if (byteCount == 0)
        return "Zero KB";
    std::string sign = byteCount < 0 ? "-" : "";
    std::uint64_t magnitude = byteCount < 0 ? 0 - static_cast<std::uint64_t>(byteCount) : static_cast<std::uint64_t>(byteCount);
    if (magnitude < 1024)
        return sign + std::to_string(magnitude) + (magnitude == 1 ? " byte" : " bytes");

    static constexpr const char* units[] = { "KB", "MB", "GB", "TB", "PB", "EB" };
    double amount = static_cast<double>(magnitude) / 1024;
    std::size_t unit = 0;
    while (amount >= 1024 && unit + 1 < std::size(units)) {
        amount /= 1024;
        ++unit;
    }
    // One decimal up to megabytes, two above; trailing zeros go.
    auto text = printed(unit < 2 ? "%.1f" : "%.2f", amount);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return sign + text + " " + units[unit];
}

std::string standardText(float value)
{
    std::string text;
    appendStandardText(text, value);
    return text;
}

void appendStandardText(std::string& out, float value)
{
    const float magnitude = std::abs(value);
    if (magnitude >= 1e-4f && magnitude < 16777216.0f && std::trunc(magnitude) != magnitude && appendFewDecimals(out, value))
        return;
    out += standardTextOf(value, 16777216.0f);
}

std::string standardText(double value)
{
    return standardTextOf(value, 9007199254740992.0);
}

}
