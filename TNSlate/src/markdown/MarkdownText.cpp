/*
 * Cuts text into lines, and lines into user-perceived characters, for the Markdown code. Both hand
 * out views: the returned lines and a Graphemes object point into the caller's text, which must
 * outlive them. The constructor finds the character boundaries once, as byte offsets, and the
 * other methods work from these, so size() characters need size() + 1 entries. Tests such as is()
 * and isWhitespace() answer false past the end, which lets scanning loops stop there by
 * themselves.
 */
#include "markdown/MarkdownText.h"

#include "text/Characters.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace TNSlate::Markdown {

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t at = pos;
        // Moves pos past the character, so `at` still marks where a newline begins and the line
        // ends.
        char32_t c = Characters::decode(text, pos);
        bool newline = (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
        if (!newline)
            continue;
        lines.push_back(text.substr(start, at - start));
        if (c == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
        start = pos;
    }
    lines.push_back(text.substr(start));
    return lines;
}

Graphemes::Graphemes(std::string_view text)
    : text_(text)
{
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    bounds_.reserve(text.size() + 1);
    if (ascii) {
        // Lines hold no carriage return, the one ASCII character that joins its neighbour.
        for (std::size_t i = 0; i <= text.size(); ++i)
            bounds_.push_back(static_cast<std::uint32_t>(i));
        return;
    }
    // Kept per thread, because an iterator holds the text and position it is working on and so
    // cannot serve concurrent calls.
    thread_local std::unique_ptr<icu::BreakIterator> iterator;
    UErrorCode status = U_ZERO_ERROR;
    if (!iterator)
        iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (iterator && U_SUCCESS(status))
        iterator->setText(utext, status);
    if (!iterator || U_FAILURE(status)) {
        // Without ICU's segmentation every code point stands alone.
        for (std::size_t pos = 0; pos < text.size();) {
            bounds_.push_back(static_cast<std::uint32_t>(pos));
            Characters::decode(text, pos);
        }
        bounds_.push_back(static_cast<std::uint32_t>(text.size()));
    } else {
        for (int32_t boundary = iterator->first(); boundary != icu::BreakIterator::DONE; boundary = iterator->next())
            bounds_.push_back(static_cast<std::uint32_t>(boundary));
        // The iterator must not keep a pointer into text it does not own.
        iterator->setText(icu::UnicodeString());
    }
    utext_close(utext);
    // size() subtracts one from the entry count, so an empty list would wrap around to a huge
    // size.
    if (bounds_.empty())
        bounds_.push_back(0);
}

std::string_view Graphemes::slice(std::size_t begin, std::size_t end) const
{
    end = std::min(end, size());
    begin = std::min(begin, end);
    return text_.substr(bounds_[begin], bounds_[end] - bounds_[begin]);
}

bool Graphemes::is(std::size_t index, char c) const
{
    // The length test rules out clusters: an asterisk followed by U+0301 spans three bytes and is
    // not '*'.
    return index < size() && bounds_[index + 1] - bounds_[index] == 1 && text_[bounds_[index]] == c;
}

bool Graphemes::startsWith(std::size_t index, std::string_view literal) const
{
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (!is(index + i, literal[i]))
            return false;
    }
    return true;
}

// Has no range check of its own: index must be below size(), which isWhitespace and isNumber test
// first.
char32_t Graphemes::first(std::size_t index) const
{
    std::size_t pos = bounds_[index];
    return Characters::decode(text_, pos);
}

bool Graphemes::isWhitespace(std::size_t index) const
{
    return index < size() && Characters::isWhitespace(first(index));
}

bool Graphemes::isNumber(std::size_t index) const
{
    return index < size() && u_getIntPropertyValue(static_cast<UChar32>(first(index)), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}
