#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace TNZelvoExtensions {

/// Cuts toward zero to a 64-bit integer without undefined behaviour: NaN gives 0 and values beyond the range
/// (infinities included) give its nearest end.
inline std::int64_t truncatedInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; every double below it converts.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (value < -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

}
