/*
 * Cuts an HTML page down to its distinct class values and its script bodies, joined by line feeds.
 * A single scan records the offsets of the three patterns; classValues() and scriptBodies() then
 * walk their ascending lists with a cursor that only moves forward. Both return views into the
 * page, so no text is copied until slim() joins them, and the page must stay in place until then.
 */
#include "TNTailwind/TailwindContentSlimmer.h"

#include <Platform/CanonicalText.h>
#include <TNZelvoExtensions/UserCharacters.h>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

namespace TNTailwind {

namespace {

// Where the three patterns start, each list ascending; found in one pass over the page.
struct Hits {
    std::vector<std::size_t> classes; ///< "class=", any case
    std::vector<std::size_t> scripts; ///< "<script", any case
    std::vector<std::size_t> scriptEnds; ///< "</script>", any case
};

// ASCII letters only: every other byte fails the comparison, whatever its case bit.
inline bool letterIs(unsigned char byte, char lower)
{
    return (byte | 0x20) == static_cast<unsigned char>(lower);
}

// Letters of `lowerWord` match in either case, other characters only as they are. `pos` may equal
// `size` but not pass it, since size - pos is unsigned and would wrap.
bool wordAt(const unsigned char* bytes, std::size_t size, std::size_t pos, std::string_view lowerWord)
{
    if (size - pos < lowerWord.size())
        return false;
    for (std::size_t i = 0; i < lowerWord.size(); ++i) {
        char expected = lowerWord[i];
        bool letter = expected >= 'a' && expected <= 'z';
        if (letter ? !letterIs(bytes[pos + i], expected) : bytes[pos + i] != static_cast<unsigned char>(expected))
            return false;
    }
    return true;
}

Hits scan(std::string_view html)
{
    Hits hits;
    const auto* bytes = reinterpret_cast<const unsigned char*>(html.data());
    const std::size_t size = html.size();
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char byte = bytes[i];
        if (byte == '=') {
            // Looks back from the "=": in "<p class=" it stands at 8, so the hit is 3. The i >= 5
            // test keeps the look back inside the page.
            if (i >= 5 && letterIs(bytes[i - 5], 'c') && letterIs(bytes[i - 4], 'l') && letterIs(bytes[i - 3], 'a')
                && letterIs(bytes[i - 2], 's') && letterIs(bytes[i - 1], 's'))
                hits.classes.push_back(i - 5);
        } else if (byte == '<') {
            if (wordAt(bytes, size, i + 1, "script"))
                hits.scripts.push_back(i);
            else if (wordAt(bytes, size, i + 1, "/script>"))
                hits.scriptEnds.push_back(i);
        }
    }
    return hits;
}

bool isQuote(unsigned char byte)
{
    return byte == '"' || byte == '\'';
}

// The next `byte` at or after `from` that stands as a character of its own; npos when there is none.
std::size_t findWhole(std::string_view text, std::size_t from, char byte)
{
    while (from < text.size()) {
        const void* found = std::memchr(text.data() + from, byte, text.size() - from);
        if (!found)
            return std::string_view::npos;
        std::size_t at = static_cast<const char*>(found) - text.data();
        if (TNZelvoExtensions::isWholeASCIIAt(text, at))
            return at;
        from = at + 1;
    }
    return std::string_view::npos;
}

// The user-perceived character that ends at `end`, found by the character break rules over a window before it.
std::string_view characterBefore(std::string_view text, std::size_t end)
{
    // 64 bytes bound the work per match. The cut may fall inside a UTF-8 sequence, so the loop
    // moves on past continuation bytes (10xxxxxx) to the start of a code point.
    std::size_t start = end > 64 ? end - 64 : 0;
    while (start < end && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        ++start;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, decltype(&utext_close)> utext(
        utext_openUTF8(nullptr, text.data() + start, static_cast<int64_t>(end - start), &status), utext_close);
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> breaks(ubrk_open(UBRK_CHARACTER, nullptr, nullptr, 0, &status), ubrk_close);
    // Without a break iterator the last byte alone stands for the character. `end` must be above 0
    // here.
    if (U_FAILURE(status))
        return text.substr(end - 1, 1);
    ubrk_setUText(breaks.get(), utext.get(), &status);
    // ubrk_last() moves to the end of the window and ubrk_previous() to the break before it, so
    // the two offsets enclose the last character.
    int32_t last = ubrk_last(breaks.get());
    int32_t first = ubrk_previous(breaks.get());
    if (U_FAILURE(status) || first == UBRK_DONE)
        return text.substr(end - 1, 1);
    return text.substr(start + first, last - first);
}

// A "class=" right after a letter, a number, "_" or "-" belongs to a longer name; after ":" it is a bound one.
bool belongsToLongerName(std::string_view html, std::size_t match)
{
    // Reads the byte before the match, so `match` must be above 0. "data-class=" is refused for
    // its "-", while ":class=" and " class=" are accepted.
    const auto byte = static_cast<unsigned char>(html[match - 1]);
    std::string_view character = byte < 0x80 && TNZelvoExtensions::isWholeASCIIAt(html, match - 1) ? html.substr(match - 1, 1)
                                                                                                    : characterBefore(html, match);
    if (character == ":")
        return false;
    if (character == "_" || character == "-")
        return true;
    const auto* bytes = reinterpret_cast<const uint8_t*>(character.data());
    int32_t index = 0;
    UChar32 scalar;
    // The first code point decides, so a letter with combining marks still counts as a letter;
    // malformed UTF-8 gives a negative value and counts as none.
    U8_NEXT(bytes, index, static_cast<int32_t>(character.size()), scalar);
    return scalar >= 0 && (U_GET_GC_MASK(scalar) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

std::vector<std::string_view> classValues(std::string_view html, const std::vector<std::size_t>& hits)
{
    std::vector<std::string_view> values;
    std::size_t cursor = 0;
    auto hit = hits.begin();
    for (;;) {
        // Passes over hits inside a value already taken.
        while (hit != hits.end() && *hit < cursor)
            ++hit;
        if (hit == hits.end())
            break;
        const std::size_t match = *hit;
        // In class="a b" at 0 the cursor goes to the quote at 6, the search finds the closing
        // quote at 10, and the value is the 3 bytes from 7.
        cursor = match + 6;
        if (match > 0 && belongsToLongerName(html, match))
            continue;
        if (cursor >= html.size())
            break;
        const auto quote = static_cast<unsigned char>(html[cursor]);
        if (!isQuote(quote) || !TNZelvoExtensions::isWholeASCIIAt(html, cursor))
            continue;
        // A failed search runs to the end once only: any later opening quote of the kind would have ended it.
        std::size_t close = findWhole(html, cursor + 1, static_cast<char>(quote));
        if (close == std::string_view::npos)
            continue; // on from the opening quote
        if (close > cursor + 1)
            values.push_back(html.substr(cursor + 1, close - cursor - 1));
        cursor = close + 1;
    }
    // Pages repeat the same class lists: drop byte-equal repeats first, so only distinct texts are sorted.
    std::unordered_set<std::string_view> seen;
    seen.reserve(values.size());
    std::vector<std::string_view> distinct;
    for (std::string_view value : values)
        if (seen.insert(value).second)
            distinct.push_back(value);
    // ASCII texts compare by their bytes, as the canonical order does; only the others need normalising.
    struct Value {
        std::string_view text;
        bool ascii;
    };
    std::vector<Value> sorted;
    sorted.reserve(distinct.size());
    for (std::string_view value : distinct)
        sorted.push_back({ value, std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) });
    // Stable, so that among canonically equal texts the one met first on the page stays in front
    // and is the one unique() keeps.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Value& a, const Value& b) {
        return a.ascii && b.ascii ? a.text < b.text : Platform::canonicalCompare(a.text, b.text) < 0;
    });
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                     [](const Value& a, const Value& b) { return a.ascii && b.ascii ? a.text == b.text : Platform::canonicallyEqual(a.text, b.text); }),
        sorted.end());
    distinct.clear();
    for (const Value& value : sorted)
        distinct.push_back(value.text);
    return distinct;
}

// After "<script": ">", "/" or white space, else the tag only begins with "script".
bool endsTagName(std::string_view html, std::size_t pos)
{
    const auto byte = static_cast<unsigned char>(html[pos]);
    if (byte == '>' || byte == '/')
        return TNZelvoExtensions::isWholeASCIIAt(html, pos);
    if (byte < 0x80)
        return byte == ' ' || (byte >= '\t' && byte <= '\r');
    const auto* bytes = reinterpret_cast<const uint8_t*>(html.data());
    auto index = static_cast<int32_t>(pos);
    UChar32 scalar;
    U8_NEXT(bytes, index, static_cast<int32_t>(html.size()), scalar);
    return scalar >= 0 && u_isUWhiteSpace(scalar);
}

std::vector<std::string_view> scriptBodies(std::string_view html, const Hits& hits)
{
    std::vector<std::string_view> bodies;
    std::size_t cursor = 0;
    auto open = hits.scripts.begin();
    auto close = hits.scriptEnds.begin();
    for (;;) {
        // A "<script" inside a body already taken, such as in a string, starts no body of its own.
        while (open != hits.scripts.end() && *open < cursor)
            ++open;
        if (open == hits.scripts.end() || *open + 7 >= html.size())
            break;
        cursor = *open + 7;
        if (!endsTagName(html, cursor))
            continue;
        std::size_t tagEnd = findWhole(html, cursor, '>');
        if (tagEnd == std::string_view::npos)
            break;
        const std::size_t body = tagEnd + 1;
        // Offset 8 is the ">" of "</script>". End tags before this body can be passed for good,
        // because later bodies start further on.
        while (close != hits.scriptEnds.end() && (*close < body || !TNZelvoExtensions::isWholeASCIIAt(html, *close + 8)))
            ++close;
        // A script that is never closed gives no body and ends the walk, as no later one could
        // find an end tag either.
        if (close == hits.scriptEnds.end())
            break;
        // Empty bodies, as in a tag with only a src, are left out.
        if (*close > body)
            bodies.push_back(html.substr(body, *close - body));
        // For "<script>x</script>" the body runs from 8 to 9 and the cursor lands on 18, behind
        // the end tag's 9 bytes.
        cursor = *close + 9;
        if (cursor >= html.size())
            break;
    }
    return bodies;
}

}

std::string TailwindContentSlimmer::slim(std::string_view html)
{
    const Hits hits = scan(html);
    std::vector<std::string_view> items = classValues(html, hits.classes);
    std::vector<std::string_view> bodies = scriptBodies(html, hits);
    // Class values come first in canonical order, then bodies in page order; repeated bodies are
    // kept.
    items.insert(items.end(), bodies.begin(), bodies.end());
    // One line feed between items: two items of 3 and 5 bytes need 1 + 8 = 9. The test for empty
    // avoids 0 - 1, which would wrap to a huge size.
    std::size_t length = items.empty() ? 0 : items.size() - 1;
    for (std::string_view item : items)
        length += item.size();
    std::string content;
    content.reserve(length);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            content += '\n';
        content += items[i];
    }
    return content;
}

}
