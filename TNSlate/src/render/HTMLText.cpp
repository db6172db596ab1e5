/*
 * Writes text into HTML: special characters become references, and spaces that rendering would
 * collapse become "&nbsp;". The writers first scan the text to learn how much it grows and whether
 * anything needs changing, so plain text is appended in one piece. restoreTemplateSpaces works the
 * other way on finished markup and turns "&nbsp;" between double braces back into spaces.
 */
#include "render/HTMLText.h"

#include <array>
#include <cstdint>
#include <vector>

namespace TNSlate::HTMLText {

namespace {

// Bytes the reference for each character adds; zero for characters copied as they are.
constexpr std::array<std::uint8_t, 256> escapeGrowth = [] {
    // Each entry is the reference's length less the one byte it replaces: "&quot;" has 6 bytes, so
    // 5. The table has to match appendReference, since appendEscapedKnownSize copies a character
    // with zero here unchanged.
    std::array<std::uint8_t, 256> table {};
    table['&'] = 4;  // &amp;
    table['<'] = 3;  // &lt;
    table['>'] = 3;  // &gt;
    table['"'] = 5;  // &quot;
    table['\''] = 4; // &#39;
    return table;
}();

void appendReference(std::string& out, char c)
{
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    default: out += c; break;
    }
}

std::size_t escapeExtra(std::string_view text)
{
    std::size_t extra = 0;
    // The cast keeps bytes from 0x80 up from becoming negative indices where char is signed.
    for (char c : text)
        extra += escapeGrowth[static_cast<unsigned char>(c)];
    return extra;
}

void appendEscapedKnownSize(std::string& out, std::string_view text, std::size_t extra)
{
    // extra must be the growth for this text; zero also means copy as is, which appendSpaced
    // relies on when it is not escaping.
    if (extra == 0) {
        out.append(text);
        return;
    }
    out.reserve(out.size() + text.size() + extra);
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (escapeGrowth[static_cast<unsigned char>(text[i])]) {
            out.append(text.data() + copied, i - copied);
            appendReference(out, text[i]);
            copied = i + 1;
        }
    }
    out.append(text.data() + copied, text.size() - copied);
}

constexpr std::string_view nbsp = "&nbsp;";

}

std::size_t escapeGrowth(std::string_view text)
{
    return escapeExtra(text);
}

void appendEscaped(std::string& out, std::string_view text)
{
    appendEscapedKnownSize(out, text, escapeExtra(text));
}

namespace {

// With escape false the text already holds references, so only spaces change and an "&" is not
// escaped twice.
template <bool escape>
void appendSpaced(std::string& out, std::string_view text)
{
    std::size_t extra = 0;
    bool spaces = !text.empty() && (text.front() == ' ' || text.back() == ' ');
    char previous = 0;
    for (char c : text) {
        if constexpr (escape)
            extra += escapeGrowth[static_cast<unsigned char>(c)];
        if ((c == ' ' && previous == ' ') || (c == '\xA0' && previous == '\xC2'))
            spaces = true;
        previous = c;
    }
    if (!spaces) {
        appendEscapedKnownSize(out, text, extra);
        return;
    }
    out.reserve(out.size() + text.size() + extra);
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        char c = text[i];
        if (c == ' ') {
            std::size_t run = 1;
            while (i + run < n && text[i + run] == ' ')
                ++run;
            // A run at either end turns wholly into "&nbsp;". One inside keeps its last space
            // plain, so "a  b" becomes "a&nbsp; b" and a single space is unchanged.
            bool touchesEdge = i == 0 || i + run == n;
            if (touchesEdge) {
                for (std::size_t k = 0; k < run; ++k)
                    out += nbsp;
            } else {
                for (std::size_t k = 1; k < run; ++k)
                    out += nbsp;
                out += ' ';
            }
            i += run;
        } else if (c == '\xC2' && i + 1 < n && text[i + 1] == '\xA0') {
            out += nbsp;
            i += 2;
        } else {
            if constexpr (escape)
                appendReference(out, c);
            else
                out += c;
            ++i;
        }
    }
}

}

void appendLeafText(std::string& out, std::string_view text)
{
    appendSpaced<true>(out, text);
}

std::string preserveSpaces(std::string escaped)
{
    std::string out;
    appendSpaced<false>(out, escaped);
    return out == escaped ? escaped : out;
}

namespace {

bool isInlineTag(std::string_view name)
{
    static constexpr std::string_view inlineTags[] = { "a", "b", "i", "s", "u", "em", "sub", "sup", "mark", "span", "strong" };
    for (std::string_view tag : inlineTags) {
        if (tag.size() != name.size())
            continue;
        bool same = true;
        // Setting bit 0x20 lower-cases an ASCII letter; the caller passes names made of letters
        // only.
        for (std::size_t i = 0; i < tag.size() && same; ++i)
            same = (name[i] | 0x20) == tag[i];
        if (same)
            return true;
    }
    return false;
}

bool isASCIILetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}

// Inline tags leave the state alone, so braces with a bold tag between them still pair up, while
// any other tag drops the template being read. When nothing is replaced, the result is false and
// restored stays untouched.
bool restoreTemplateSpaces(std::string_view html, std::string& restored)
{
    if (html.find('{') == std::string_view::npos)
        return false;
    enum class State { outside, oneBrace, inside, insideAfterClosingBrace };
    State state = State::outside;
    // pending holds the places found since an opening "{{"; they move to confirmed only once "}}"
    // comes, so an unclosed template changes nothing.
    std::vector<std::size_t> pending;
    std::vector<std::size_t> confirmed;
    const std::size_t n = html.size();
    for (std::size_t i = 0; i < n;) {
        char c = html[i];
        if (c == '<') {
            std::size_t j = i + 1;
            if (j < n && html[j] == '/')
                ++j;
            std::size_t nameStart = j;
            while (j < n && isASCIILetter(html[j]))
                ++j;
            if (!isInlineTag(html.substr(nameStart, j - nameStart))) {
                pending.clear();
                state = State::outside;
            }
            std::size_t end = html.find('>', j);
            i = end == std::string_view::npos ? n : end + 1;
            continue;
        }
        switch (state) {
        case State::outside:
            if (c == '{')
                state = State::oneBrace;
            break;
        case State::oneBrace:
            state = c == '{' ? State::inside : State::outside;
            break;
        case State::inside:
        case State::insideAfterClosingBrace:
            if (html.compare(i, nbsp.size(), nbsp) == 0) {
                pending.push_back(i);
                // Only inline tags may stand between the two closing braces, so a "&nbsp;" after
                // the first one cancels it.
                state = State::inside;
                i += nbsp.size();
                continue;
            }
            if (state == State::inside) {
                if (c == '}')
                    state = State::insideAfterClosingBrace;
            } else if (c == '}') {
                confirmed.insert(confirmed.end(), pending.begin(), pending.end());
                pending.clear();
                state = State::outside;
            } else {
                state = State::inside;
            }
            break;
        }
        ++i;
    }
    if (confirmed.empty())
        return false;
    std::string out;
    // Each replacement turns six bytes into one: "{{a&nbsp;b}}" goes from 12 bytes to 7.
    out.reserve(n - confirmed.size() * (nbsp.size() - 1));
    std::size_t copied = 0;
    // The copying needs ascending positions, which hold because the scan only moves forward and
    // confirms them in the order found.
    for (std::size_t position : confirmed) {
        out.append(html.data() + copied, position - copied);
        out += ' ';
        copied = position + nbsp.size();
    }
    out.append(html.data() + copied, n - copied);
    restored = std::move(out);
    return true;
}

}
