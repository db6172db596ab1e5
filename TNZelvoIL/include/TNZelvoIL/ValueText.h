#pragma once

// Numbers read from and written as text, the way property values convert (C locale throughout).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace TNZelvoIL {

/// An optional "+" or "-" and one or more ASCII digits, nothing else, within the signed 64-bit range.
std::optional<std::int64_t> parseDecimalInt64(std::string_view text);

/// The whole text as a floating-point number in C syntax: decimal or hexadecimal, "inf", "infinity" and
/// "nan" accepted; no leading or trailing characters (white space included). Out-of-range magnitudes
/// give an infinity or zero as the C library rounds them.
std::optional<float> parseFloat(std::string_view text);
std::optional<double> parseDouble(std::string_view text);

/// The shortest decimal text that reads back as the same number; integral values keep ".0" ("3.0").
/// Magnitudes from 2^24 (floats) or 2^53 (doubles) up, and below 1e-4, are written with an exponent
/// ("1e+16", "1e-05"). Non-finite values are "nan", "inf" and "-inf".
std::string standardText(float value);
std::string standardText(double value);

/// Cut toward zero; NaN gives 0 and values beyond the range (infinities included) its nearest end.
std::int64_t saturatingInt64(double value);

/// The text without white space and line breaks (Unicode's) at both ends.
std::string_view trimmingWhitespaceAndNewlines(std::string_view text);

}
