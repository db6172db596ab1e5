#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 scanning and the three character classes the HTML reader and the converters share.
namespace TNSlate::Characters {

/// Decodes the code point at `pos` and moves `pos` past it. An invalid or truncated sequence reads as
/// U+FFFD and consumes one byte.
char32_t decode(std::string_view text, std::size_t& pos);

/// The code point that ends just before `pos` (U+FFFD for invalid bytes); `pos` moves to its start.
char32_t decodeBefore(std::string_view text, std::size_t& pos);

/// Unicode category Zs, or tab. Line ends are not blanks.
bool isBlank(char32_t c);
/// Unicode categories Zs, Zl, Zp, the controls U+0009 to U+000D, and U+0085.
bool isWhitespaceOrLineEnd(char32_t c);
/// The Unicode White_Space property.
bool isWhitespace(char32_t c);

/// TNZelvoExtensions::isWholeASCIIAt.
bool isWholeAt(std::string_view text, std::size_t pos, std::size_t length = 1);

/// The position of the next whole occurrence of the ASCII character `c` at or after `from`, or npos.
std::size_t findWhole(std::string_view text, char c, std::size_t from);
/// The position of the next whole occurrence of the ASCII literal `literal` at or after `from`, or npos.
std::size_t findWhole(std::string_view text, std::string_view literal, std::size_t from);
/// True when `text` holds the ASCII literal at `pos` as whole characters.
bool hasWholeAt(std::string_view text, std::string_view literal, std::size_t pos);

/// The end of the run of characters in the class that starts at `pos`.
template <typename Predicate>
std::size_t skipForward(std::string_view text, std::size_t pos, Predicate inClass)
{
    while (pos < text.size()) {
        std::size_t next = pos;
        if (!inClass(decode(text, next)))
            break;
        pos = next;
    }
    return pos;
}

/// The start of the run of characters in the class that ends at `end`, going back no further than `floor`.
template <typename Predicate>
std::size_t skipBackward(std::string_view text, std::size_t end, std::size_t floor, Predicate inClass)
{
    while (end > floor) {
        std::size_t previous = end;
        char32_t c = decodeBefore(text, previous);
        if (previous < floor || !inClass(c))
            break;
        end = previous;
    }
    return end;
}

template <typename Predicate>
std::string_view trim(std::string_view text, Predicate isTrimmed)
{
    std::size_t start = skipForward(text, 0, isTrimmed);
    return text.substr(start, skipBackward(text, text.size(), start, isTrimmed) - start);
}

/// True when some character of `text` is not in the class.
template <typename Predicate>
bool containsOtherThan(std::string_view text, Predicate inClass)
{
    for (std::size_t pos = 0; pos < text.size();) {
        if (!inClass(decode(text, pos)))
            return true;
    }
    return false;
}

/// Runs of whitespace and line ends collapsed to one space, both ends trimmed.
std::string normaliseWhitespace(std::string_view text);
/// Appends the pieces of `text` split at whitespace and line ends, joined with one space.
void appendNormalised(std::string& out, std::string_view text);

/// TNZelvoExtensions::characterCount.
std::size_t characterCount(std::string_view text);

/// Lower case: ASCII directly, other text through the Unicode case mapping.
std::string lowercased(std::string_view text);

bool isValidUTF8(std::string_view text);
/// The text with every invalid UTF-8 sequence replaced by U+FFFD, so that everything built from it is valid
/// (strings of the converters' documents must survive JSON encoding).
std::string repairUTF8(std::string_view text);

}
