/*
 * Holds the value writers that need more than a fixed token: strings with escaping and UTF-8
 * repair, and numbers. Each appends to the shared output and clears first_, so the next
 * separator() or key() puts a comma before what follows.
 */
#include "JSONTextWriter.h"

#include <charconv>

namespace TNZelvoExtensions::detail {

namespace {

// Bytes that go out as they are: printable ASCII other than the quote and the backslash.
constexpr bool plain(unsigned char c)
{
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

// The length of the well-formed UTF-8 sequence at `p` (Unicode's table of well-formed byte sequences),
// or 0 with `consumed` set to the bytes of its maximal ill-formed prefix (at least 1).
std::size_t wellFormedLength(const unsigned char* p, const unsigned char* end, std::size_t& consumed)
{
    unsigned char lead = p[0];
    std::size_t length;
    // Bounds of the second byte. The special cases below narrow them to shut out overlong forms
    // (E0, F0), surrogates (ED) and code points above U+10FFFF (F4).
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        // A stray continuation byte, C0, C1 or anything from F5 up cannot start a sequence.
        consumed = 1;
        return 0;
    }
    std::size_t i = 1;
    for (; i < length; ++i) {
        if (p + i >= end)
            break;
        unsigned char c = p[i];
        if (i == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF))
            break;
    }
    if (i == length)
        return length;
    // For E2 82 41 the loop stops at 41 with i = 2, so two bytes become one U+FFFD and the 'A' is
    // read afresh.
    consumed = i;
    return 0;
}

}

void JSONTextWriter::string(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    out_ += '"';
    auto* p = reinterpret_cast<const unsigned char*>(text.data());
    auto* end = p + text.size();
    while (p < end) {
        // Runs of plain ASCII are copied in one piece.
        auto* run = p;
        while (run < end && plain(*run))
            ++run;
        if (run != p) {
            out_.append(reinterpret_cast<const char*>(p), run - p);
            p = run;
            continue;
        }
        unsigned char c = *p;
        if (c < 0x80) {
            switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            default:
                out_ += "\\u00";
                out_ += hex[c >> 4];
                out_ += hex[c & 0xF];
            }
            ++p;
            continue;
        }
        std::size_t consumed = 0;
        if (std::size_t length = wellFormedLength(p, end, consumed)) {
            out_.append(reinterpret_cast<const char*>(p), length);
            p += length;
        } else {
            // U+FFFD in UTF-8. consumed is at least 1, so the loop advances.
            out_ += "\xEF\xBF\xBD";
            p += consumed;
        }
    }
    out_ += '"';
    first_ = false;
}

void JSONTextWriter::integer(std::int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
    first_ = false;
}

void JSONTextWriter::number(double value)
{
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
    first_ = false;
}

}
