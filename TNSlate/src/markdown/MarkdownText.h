#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Line splitting and character access shared by the Markdown reader and detector.
namespace TNSlate::Markdown {

/// The text split at every newline character (line feed, vertical tab, form feed, carriage return, a carriage
/// return and line feed taken as one, U+0085, U+2028, U+2029). Empty lines stay, so text ending with a newline
/// has a last, empty line; the empty text is one empty line.
std::vector<std::string_view> splitLines(std::string_view text);

/// A line as user-perceived characters (grapheme clusters), so that a delimiter followed by a combining mark
/// is not read as the delimiter.
class Graphemes {
public:
    explicit Graphemes(std::string_view text);

    std::size_t size() const { return bounds_.size() - 1; }
    std::string_view at(std::size_t index) const { return slice(index, index + 1); }
    /// The characters from `begin` up to `end` (both clamped to the size).
    std::string_view slice(std::size_t begin, std::size_t end) const;
    /// True when character `index` exists and is exactly the ASCII character `c`.
    bool is(std::size_t index, char c) const;
    /// True when the characters from `index` are exactly those of the ASCII `literal`.
    bool startsWith(std::size_t index, std::string_view literal) const;
    /// The first code point of character `index` (its properties stand for the character's).
    char32_t first(std::size_t index) const;
    bool isWhitespace(std::size_t index) const;
    /// The Unicode numeric property (any numeric type, not only the digits 0 to 9).
    bool isNumber(std::size_t index) const;

private:
    std::string_view text_;
    std::vector<std::uint32_t> bounds_;
};

}
