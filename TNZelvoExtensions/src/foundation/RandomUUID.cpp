/*
 * Builds UUID text from sixteen random bytes of the kernel, and throws when it can't get them all.
 */
#include "foundation/RandomUUID.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <sys/random.h>

namespace TNZelvoExtensions {

std::string randomUUIDString()
{
    std::array<std::uint8_t, 16> bytes {};
    if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("no random bytes for a UUID");
    // Fixes the version and variant bits: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF in byte 8.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 15];
    }
    return text;
}

}
