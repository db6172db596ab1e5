/*
 * Loads the icon map and turns names into code points, code points into UTF-8, and HTML snippets
 * into glyphs. fontAwesomeStringFor hands each range from iconSnippetRanges to
 * fontAwesomeStringForHTML, which picks a class piece for stringForIcon, and that goes through
 * intForIconNamed to the map. The map is written only inside call_once, so readers take no lock
 * afterwards. An absent glyph leaves a snippet as it is, whereas an unknown name yields the text
 * U+0000.
 */
#include "TNZelvoFontAwesome/FAMap.h"

#include "IconSnippets.h"
#include "TNZelvoFontAwesome/Resources.h"

#include "Platform/Diagnostics.h"
#include "Platform/FileWrapper.h"
#include "Platform/JSONCoding.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <mutex>

namespace TNZelvoFontAwesome {

const std::unordered_map<std::string, std::string>& FAMap::iconMap()
{
    static std::once_flag loaded;
    static std::unordered_map<std::string, std::string> map;
    std::call_once(loaded, [] {
        // The map is part of the library: a missing one is a packaging fault, reported once; the icons then
        // read as unknown instead of stopping the program.
        auto wrapper = iconMapFileWrapper();
        // iconMapFileWrapper has already written the error line. Returning normally still marks
        // the load as done, so it is not tried again.
        if (!wrapper)
            return;
        try {
            // The map is assigned only once decoding has succeeded, so a failure leaves it empty.
            // An exception leaving the lambda would keep the flag unset and make the next caller
            // load again, hence the catch.
            map = Platform::JSONDecoder().decode<std::unordered_map<std::string, std::string>>(*wrapper->regularFileContents());
        } catch (const std::exception& error) {
            Platform::printLine("TNZelvoFontAwesome: error: cannot read " + iconMapURL().path() + ": " + error.what());
        }
    });
    return map;
}

// "-10" gives -16 and "+F015" gives 61461; a "0x" prefix or a space makes the whole entry invalid.
static std::optional<std::int64_t> parseHexadecimal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // Accumulated as a negative number, whose range holds the magnitude of INT64_MIN too.
    std::int64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // Tests for overflow before it can happen. Division truncates towards zero, which gives
        // the exact lower limit: at value -2^59 a digit 0 passes and yields INT64_MIN, while a
        // digit 1 is refused.
        if (value < (INT64_MIN + digit) / 16)
            return std::nullopt;
        value = value * 16 - digit;
    }
    if (negative)
        return value;
    // A magnitude of 2^63 fits only with a minus sign; negating it would overflow.
    if (value == INT64_MIN)
        return std::nullopt;
    return -value;
}

std::int64_t FAMap::intForIconNamed(std::string_view name)
{
    const auto& map = iconMap();
    auto found = map.find(std::string(name));
    if (found == map.end())
        return 0;
    return parseHexadecimal(found->second).value_or(0);
}

std::string FAMap::stringForIcon(std::string_view name)
{
    std::int64_t c = intForIconNamed(name);
    // Checked at 64 bits, before the cast: narrowing first would turn 0x10000F015 into the valid
    // 0xF015.
    if (c < 0 || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        return {};
    std::string text;
    auto code = static_cast<std::uint32_t>(c);
    if (code < 0x80) {
        text.push_back(static_cast<char>(code)); // U+0000 too: a one-byte text
    } else if (code < 0x800) {
        text.push_back(static_cast<char>(0xc0 | (code >> 6)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    } else if (code < 0x10000) {
        // For U+F015 the three bytes are 0xE0 | 0xF = EF, 0x80 | 0 = 80 and 0x80 | 0x15 = 95.
        text.push_back(static_cast<char>(0xe0 | (code >> 12)));
        text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    } else {
        text.push_back(static_cast<char>(0xf0 | (code >> 18)));
        text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
        text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    }
    return text;
}

namespace {

// libxml2 allocates the tree, so it has to go back through xmlFreeDoc, not delete.
struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct XMLTextDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

}

std::optional<std::string> FAMap::fontAwesomeStringForHTML(std::string_view snippet)
{
    std::string line = "html ";
    line += snippet;
    Platform::printLine(line);

    // Page text is outside input: no network, no DTD loading, no entity substitution, so a snippet that
    // declares an external entity never reads it.
    if (snippet.size() > std::size_t(INT32_MAX))
        return std::nullopt;
    std::unique_ptr<xmlDoc, DocumentDeleter> document(xmlReadMemory(snippet.data(), static_cast<int>(snippet.size()),
        nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document)
        return std::nullopt;
    document->standalone = 1;
    xmlNode* root = xmlDocGetRootElement(document.get());
    if (!root)
        return std::string(snippet);
    // xmlGetProp returns a copy that the caller frees. It is null only without the attribute;
    // class="" gives an empty string and ends in the loop as no glyph.
    std::unique_ptr<xmlChar, XMLTextDeleter> value(xmlGetProp(root, reinterpret_cast<const xmlChar*>("class")));
    if (!value)
        return std::string(snippet);
    std::string_view classes(reinterpret_cast<const char*>(value.get()));
    while (true) {
        std::size_t space = classes.find(' ');
        std::string_view piece = classes.substr(0, space);
        if (piece.starts_with("fa-"))
            return stringForIcon(piece);
        if (space == std::string_view::npos)
            return std::nullopt;
        classes.remove_prefix(space + 1);
    }
}

std::string FAMap::fontAwesomeStringFor(std::string_view text)
{
    auto ranges = iconSnippetRanges(text);
    std::string result(text);
    // Works from the last range to the first: a replacement shifts only what follows it, so the
    // offsets of earlier ranges still fit the result. The "html" lines therefore come out in
    // reverse order of the text.
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
        auto glyph = fontAwesomeStringForHTML(text.substr(range->begin, range->end - range->begin));
        if (glyph)
            result.replace(range->begin, range->end - range->begin, *glyph);
    }
    return result;
}

}
