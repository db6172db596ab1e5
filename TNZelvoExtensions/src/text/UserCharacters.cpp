/*
 * Answers questions about user-perceived characters in UTF-8 text without splitting all of it
 * where that can be avoided. One function inspects just the neighbours of an ASCII run, the other
 * counts characters and falls back to full segmentation.
 */
#include "TNZelvoExtensions/UserCharacters.h"

#include "text/Unicode.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace TNZelvoExtensions {

bool isWholeASCIIAt(std::string_view text, std::size_t pos, std::size_t length)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto size = static_cast<int32_t>(text.size());
    std::size_t after = pos + length;
    // The run is not whole if its last character continues: "a" before U+0301 is only part of "á".
    // A malformed neighbour counts as a boundary.
    if (after < text.size() && bytes[after] >= 0x80) {
        auto index = static_cast<int32_t>(after);
        UChar32 c;
        U8_NEXT(bytes, index, size, c);
        auto kind = c < 0 ? U_GCB_OTHER : u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
        if (kind == U_GCB_EXTEND || kind == U_GCB_ZWJ || kind == U_GCB_SPACING_MARK)
            return false;
    }
    // Prepend characters attach to what follows them, so the scalar before the run is checked as
    // well.
    if (pos > 0 && bytes[pos - 1] >= 0x80) {
        auto index = static_cast<int32_t>(pos);
        UChar32 c;
        U8_PREV(bytes, 0, index, c);
        if (c >= 0 && u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_PREPEND)
            return false;
    }
    return true;
}

std::size_t characterCount(std::string_view text)
{
    // CR is excluded because CR LF counts as one character.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\r'; }))
        return text.size();
    return Unicode::graphemeClusters(text).size();
}

}
