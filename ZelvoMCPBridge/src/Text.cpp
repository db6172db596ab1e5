/*
 * Checks that bytes are well-formed UTF-8 and trims white space from both ends of a text; both
 * jobs rest on one strict decoder that reads a single sequence from the front of a view. Nothing
 * is copied: the views only shrink, so a trimmed result points into the caller's bytes and lives
 * no longer than they do. A decoded length of 0 means malformed, which makes validation fail and
 * trimming stop.
 */
#include "Text.h"

#include <cstdint>

namespace ZelvoMCPBridge {

namespace {

bool isWhitespaceOrNewline(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

// Length of the UTF-8 sequence at the start of `bytes` and its code point; 0 when malformed.
size_t decodeOne(std::string_view bytes, char32_t& codePoint)
{
    // Plain char may be signed, so bytes go through uint8_t to keep 0xC2 and above positive in the
    // range tests. The view must not be empty, because the lead byte is read before the size is
    // checked.
    auto byte = [&](size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    std::uint8_t lead = byte(0);
    size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    // The minimum catches overlong forms: E0 80 80 decodes to 0, below 0x800. ED A0 80 decodes to
    // 0xD800, a surrogate, and is refused too.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

bool isValidUTF8(std::string_view bytes)
{
    while (!bytes.empty()) {
        // Plain ASCII runs are the common case: skip them without decoding.
        if (static_cast<std::uint8_t>(bytes.front()) < 0x80) {
            bytes.remove_prefix(1);
            continue;
        }
        char32_t codePoint;
        size_t length = decodeOne(bytes, codePoint);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::string_view trimWhitespaceAndNewlines(std::string_view text)
{
    while (!text.empty()) {
        char32_t codePoint;
        size_t length = decodeOne(text, codePoint);
        if (length == 0 || !isWhitespaceOrNewline(codePoint))
            break;
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        // Step back over continuation bytes to the start of the last sequence.
        size_t start = text.size() - 1;
        // U+3000 is E3 80 80, so two steps back from the last byte reach its lead byte.
        while (start > 0 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80)
            --start;
        char32_t codePoint;
        size_t length = decodeOne(text.substr(start), codePoint);
        if (length == 0 || !isWhitespaceOrNewline(codePoint))
            break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

} // namespace ZelvoMCPBridge
