#pragma once

// Numbers as the short texts that theme values, class names and editor fields show. Formatting always uses
// the C locale's decimal point.

#include <concepts>
#include <cstdint>
#include <string>

namespace TNZelvoExtensions {

/// Degrees to radians.
double radians(double degrees);
/// The nearest multiple of `step`, halves away from zero (7.5 to 5 gives 10); a step of 0 gives NaN.
double rounded(double value, double toNearest);

/// The shortest decimal text that reads back as the same number; integral values keep ".0" ("3.0").
/// Magnitudes from 2^24 (floats) or 2^53 (doubles) up, and below 1e-4, are written with an exponent
/// ("1e+16", "1e-05"). Non-finite values are "nan", "inf" and "-inf".
std::string standardText(float value);
std::string standardText(double value);
/// standardText appended to `out`.
void appendStandardText(std::string& out, float value);

std::string dp1(double value); ///< "%0.1f"
std::string dp2(double value); ///< "%0.2f"
std::string dp3(double value); ///< "%0.3f"
inline std::string formatted(double value) { return dp2(value); }
/// dp2 followed by "rem": 1 gives "1.00rem". The value is taken to be in rem already.
std::string remValue(double value);
// Zero-filled to a minimum width of 1 to 4 with six decimals, so all four give the same text.
std::string pad1(double value);
std::string pad2(double value);
std::string pad3(double value);
std::string pad4(double value);

/// Decimal digits zero-filled to at least `width` characters, the minus sign counted ("-07" for -7 in 3).
/// Every integer is formatted at its full width.
std::string zeroFilled(std::int64_t value, int width);
std::string zeroFilled(std::uint64_t value, int width);

template <std::integral T>
std::string pad1(T value) { return zeroFilled(static_cast<std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>>(value), 1); }
template <std::integral T>
std::string pad2(T value) { return zeroFilled(static_cast<std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>>(value), 2); }
template <std::integral T>
std::string pad3(T value) { return zeroFilled(static_cast<std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>>(value), 3); }
template <std::integral T>
std::string pad4(T value) { return zeroFilled(static_cast<std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>>(value), 4); }

/// A byte count in 1024-based units: "Zero KB", "1 byte", "512 bytes", "1.5 KB", "2.3 MB", "1.25 GB".
std::string binaryString(std::int64_t byteCount);

}
