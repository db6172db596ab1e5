/*
 * Decodes UTF-8 strictly, classifies code points as blanks or line ends, and builds searching,
 * whitespace, lower-casing and repair helpers on top. One validating routine underlies the
 * decoding, so all of these agree on what is malformed. Decoding never fails: a bad byte counts as
 * one U+FFFD and the position still moves.
 */
#include "text/Characters.h"

#include <TNZelvoExtensions/UserCharacters.h>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>

namespace TNSlate::Characters {

namespace {

constexpr char32_t replacement = 0xFFFD;

// Length of the valid sequence starting at `pos`, or 0.
std::size_t sequenceLength(std::string_view text, std::size_t pos, char32_t& out)
{
    // The position must lie inside the text. The output value is set only on success, so callers
    // have to check for 0 before using it.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    std::size_t length;
    char32_t c;
    char32_t minimum;
    if (lead < 0x80) {
        out = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (pos + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // The minimum rejects overlong forms: E0 80 80 would decode to 0, below 0x800. Surrogates and
    // values past 0x10FFFF, such as F4 90 80 80, are refused as well.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    out = c;
    return length;
}

bool isSpaceSeparator(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR; }

}

// Needs pos below the size. Moving one byte past a malformed one keeps loops advancing: a text
// ending in E2 82 yields two replacements.
char32_t decode(std::string_view text, std::size_t& pos)
{
    char32_t c;
    std::size_t length = sequenceLength(text, pos, c);
    if (length == 0) {
        ++pos;
        return replacement;
    }
    pos += length;
    return c;
}

// Needs pos above 0. For C3 A9 with pos 2, the lone A9 is no sequence but is a continuation byte,
// so the loop goes on to C3, which decodes with length 2, and pos becomes 0.
char32_t decodeBefore(std::string_view text, std::size_t& pos)
{
    // A code point is at most four bytes long: try the longest valid sequence that ends at `pos`.
    for (std::size_t length = 1; length <= 4 && length <= pos; ++length) {
        std::size_t start = pos - length;
        char32_t c;
        if (sequenceLength(text, start, c) == length) {
            pos = start;
            return c;
        }
        // A byte that is not a continuation can only start a sequence, so looking further back is
        // pointless.
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80)
            break;
    }
    --pos;
    return replacement;
}

bool isBlank(char32_t c)
{
    if (c < 0x80)
        return c == ' ' || c == '\t';
    return isSpaceSeparator(c);
}

bool isWhitespaceOrLineEnd(char32_t c)
{
    if (c < 0x80)
        return c == ' ' || (c >= 0x09 && c <= 0x0D);
    // U+0085 is a control character by category, so the separator test below would miss it.
    if (c == 0x85)
        return true;
    auto category = u_charType(static_cast<UChar32>(c));
    return category == U_SPACE_SEPARATOR || category == U_LINE_SEPARATOR || category == U_PARAGRAPH_SEPARATOR;
}

bool isWhitespace(char32_t c)
{
    if (c < 0x80)
        return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool isWholeAt(std::string_view text, std::size_t pos, std::size_t length)
{
    return TNZelvoExtensions::isWholeASCIIAt(text, pos, length);
}

std::size_t findWhole(std::string_view text, char c, std::size_t from)
{
    for (std::size_t pos = text.find(c, from); pos != std::string_view::npos; pos = text.find(c, pos + 1)) {
        if (isWholeAt(text, pos))
            return pos;
    }
    return std::string_view::npos;
}

std::size_t findWhole(std::string_view text, std::string_view literal, std::size_t from)
{
    // A rejected match resumes one byte further on, so overlapping occurrences are tried too.
    for (std::size_t pos = text.find(literal, from); pos != std::string_view::npos; pos = text.find(literal, pos + 1)) {
        if (hasWholeAt(text, literal, pos))
            return pos;
    }
    return std::string_view::npos;
}

bool hasWholeAt(std::string_view text, std::string_view literal, std::size_t pos)
{
    // The bound on pos comes first because the unsigned subtraction after it would wrap around.
    if (pos > text.size() || text.size() - pos < literal.size() || text.compare(pos, literal.size(), literal) != 0)
        return false;
    // Inner characters of an ASCII literal are followed by ASCII, so only its two ends can join a neighbour.
    return isWholeAt(text, pos, literal.size());
}

void appendNormalised(std::string& out, std::string_view text)
{
    bool pendingSpace = false;
    bool wroteAny = false;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t start = pos;
        char32_t c = decode(text, pos);
        if (isWhitespaceOrLineEnd(c)) {
            // Space is owed only once something was written, which drops leading space. Trailing
            // space stays owed and is never written, so "  a \t b " gives "a b".
            pendingSpace = wroteAny;
            continue;
        }
        if (pendingSpace) {
            out += ' ';
            pendingSpace = false;
        }
        out.append(text.substr(start, pos - start));
        wroteAny = true;
    }
}

std::string normaliseWhitespace(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendNormalised(out, text);
    return out;
}

std::size_t characterCount(std::string_view text)
{
    return TNZelvoExtensions::characterCount(text);
}

std::string lowercased(std::string_view text)
{
    bool ascii = true;
    std::string out(text);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    if (ascii)
        return out;
    // The first non-ASCII byte abandons the partly lowered copy, and ICU starts again from the
    // original text. The root locale keeps the result independent of the host's language settings.
    out.clear();
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

bool isValidUTF8(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        char32_t c;
        std::size_t length = sequenceLength(text, pos, c);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

std::string repairUTF8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c;
        std::size_t length = sequenceLength(text, pos, c);
        if (length == 0) {
            // One bad byte becomes three, so the text can outgrow its input: the three bytes of
            // 'a', FF, 'b' become five.
            out += "\xEF\xBF\xBD";
            ++pos;
        } else {
            out.append(text.substr(pos, length));
            pos += length;
        }
    }
    return out;
}

}
