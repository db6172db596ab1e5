#include "TNZelvoExtensions/NumberHelpers.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace TNZelvoExtensions {

namespace {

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
    return standardTextOf(value, 16777216.0f);
}

std::string standardText(double value)
{
    return standardTextOf(value, 9007199254740992.0);
}

}
