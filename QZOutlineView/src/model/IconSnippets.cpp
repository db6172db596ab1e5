#include "IconSnippets.h"

namespace QZOutlineView {

// The length of the line terminator that starts at `at`, or 0.
static std::size_t terminatorLength(std::string_view text, std::size_t at)
{
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 0x0a && c <= 0x0d)
        return 1;
    if (c == 0xc2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x85)
        return 2;
    if (c == 0xe2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80
        && (static_cast<unsigned char>(text[at + 2]) == 0xa8 || static_cast<unsigned char>(text[at + 2]) == 0xa9))
        return 3;
    return 0;
}

std::vector<SnippetRange> iconSnippetRanges(std::string_view text)
{
    // From a "<", the lazy groups take the first "</" and then the first ">" on the same line. When either is
    // missing, every later "<" of that line fails the same way, so the search goes on after the line's end.
    std::vector<SnippetRange> ranges;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '<') {
            std::size_t terminator = terminatorLength(text, at);
            at += terminator ? terminator : 1;
            continue;
        }
        std::size_t start = at;
        enum class Looking { closing, end } looking = Looking::closing;
        std::size_t position = start + 1;
        bool matched = false;
        while (position < text.size()) {
            if (std::size_t terminator = terminatorLength(text, position)) {
                position += terminator; // the line ends without a match
                break;
            }
            if (looking == Looking::closing) {
                if (text[position] == '<' && position + 1 < text.size() && text[position + 1] == '/') {
                    looking = Looking::end;
                    position += 2;
                    continue;
                }
            } else if (text[position] == '>') {
                ranges.push_back({ start, position + 1 });
                matched = true;
                ++position;
                break;
            }
            ++position;
        }
        at = position;
        if (!matched && position >= text.size())
            break;
    }
    return ranges;
}

}
