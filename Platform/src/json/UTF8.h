/*
 * Measures a multi-byte UTF-8 sequence by checking its lead byte and the allowed range of each
 * byte after it.
 */
#pragma once

#include <cstddef>

namespace Platform::detail {

// The length of the well-formed UTF-8 sequence at `at` (its lead byte 0x80 or above), or 0.
inline std::size_t utf8Length(const unsigned char* at, const unsigned char* end)
{
    // The bounds test comes first, so a sequence cut off by `end` counts as malformed and is not
    // read past.
    auto tail = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) { return at + i < end && at[i] >= low && at[i] <= high; };
    const unsigned lead = at[0];
    if (lead >= 0xC2 && lead <= 0xDF)
        return tail(1) ? 2 : 0;
    // A second byte below A0 would be an overlong form.
    if (lead == 0xE0)
        return tail(1, 0xA0) && tail(2) ? 3 : 0;
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
        return tail(1) && tail(2) ? 3 : 0;
    // From A0 on these would be surrogates.
    if (lead == 0xED)
        return tail(1, 0x80, 0x9F) && tail(2) ? 3 : 0;
    if (lead == 0xF0)
        return tail(1, 0x90) && tail(2) && tail(3) ? 4 : 0;
    if (lead >= 0xF1 && lead <= 0xF3)
        return tail(1) && tail(2) && tail(3) ? 4 : 0;
    // From 90 on the code point would exceed 0x10FFFF.
    if (lead == 0xF4)
        return tail(1, 0x80, 0x8F) && tail(2) && tail(3) ? 4 : 0;
    return 0;
}

}
