#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace Platform {

/// Equal texts, compared in word loads (the last ones overlapping): for the short keys and member names
/// looked up per value, where a memcmp call costs more than the comparison.
inline bool sameText(std::string_view left, std::string_view right)
{
    const std::size_t size = left.size();
    if (size != right.size())
        return false;
    const char* a = left.data();
    const char* b = right.data();
    auto word = [](const char* bytes) {
        std::uint64_t value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    };
    auto half = [](const char* bytes) {
        std::uint32_t value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    };
    if (size >= 8) {
        for (std::size_t at = 0; at + 8 < size; at += 8) {
            if (word(a + at) != word(b + at))
                return false;
        }
        return word(a + size - 8) == word(b + size - 8);
    }
    if (size >= 4)
        return half(a) == half(b) && half(a + size - 4) == half(b + size - 4);
    for (std::size_t index = 0; index < size; ++index) {
        if (a[index] != b[index])
            return false;
    }
    return true;
}

}
