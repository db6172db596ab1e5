/*
 * Turns bytes into padded Base64 text and back with the standard alphabet. Encoding indexes the
 * alphabet with each six-bit part of a three-byte group, while decoding looks characters up in an
 * inverse table built from that same alphabet at compile time. Malformed text is refused with
 * nullopt.
 */
#include "Platform/Base64.h"

#include <array>

namespace Platform {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet keep -1, which the decoder takes as a refusal. The unsigned char
// index keeps bytes above 127 from becoming negative.
constexpr std::array<std::int8_t, 256> decodingTable = [] {
    std::array<std::int8_t, 256> table {};
    table.fill(-1);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}();

}

std::string base64Encoded(std::span<const std::uint8_t> bytes)
{
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, exactly what the
    // writes through out fill.
    text.resize((bytes.size() + 2) / 3 * 4);
    char* out = text.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t group = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        *out++ = alphabet[(group >> 18) & 63];
        *out++ = alphabet[(group >> 12) & 63];
        *out++ = alphabet[(group >> 6) & 63];
        *out++ = alphabet[group & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest) {
        std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        if (rest == 2)
            group |= std::uint32_t(bytes[i + 1]) << 8;
        *out++ = alphabet[(group >> 18) & 63];
        *out++ = alphabet[(group >> 12) & 63];
        *out++ = rest == 2 ? alphabet[(group >> 6) & 63] : '=';
        *out++ = '=';
    }
    return text;
}

std::optional<Data> base64Decoded(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;

    Data bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            int value;
            if (last && j >= 4 - padding)
                value = 0; // the padding itself, already counted
            else if ((value = decodingTable[static_cast<unsigned char>(c)]) < 0)
                return std::nullopt; // includes an "=" anywhere but at the end
            group = (group << 6) | std::uint32_t(value);
        }
        // For "TQ==" padding is 2; T = 19 and Q = 16 make the group 0x4D0000, and only the byte
        // 0x4D is kept.
        bytes.push_back(std::uint8_t(group >> 16));
        if (!last || padding < 2)
            bytes.push_back(std::uint8_t(group >> 8));
        if (!last || padding < 1)
            bytes.push_back(std::uint8_t(group));
    }
    return bytes;
}

}
