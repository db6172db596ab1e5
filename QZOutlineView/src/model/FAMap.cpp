/*
 * Turns icon snippets in titles into glyphs of the icon font. A title is cut into snippet ranges,
 * each is parsed as XML, and the first class starting with "fa-" is looked up in a name-to-code
 * map; the hexadecimal code then becomes UTF-8 text. The map is shared by all lookups and loaded
 * on first use. A snippet that yields no answer stays in the title as written.
 */
#include "QZOutlineView/FAMap.h"

#include "IconSnippets.h"
#include "QZOutlineView/Resources.h"

#include "Platform/Diagnostics.h"
#include "Platform/FileWrapper.h"
#include "Platform/JSONCoding.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>
#include <mutex>

namespace QZOutlineView {

// call_once makes concurrent first callers wait for one load, and later calls only read. Both
// failure paths return normally, so the flag counts as done: the map stays empty and no retry or
// second error line follows.
const std::unordered_map<std::string, std::string>& FAMap::iconMap()
{
    static std::once_flag loaded;
    static std::unordered_map<std::string, std::string> map;
    std::call_once(loaded, [] {
        // A missing map is a packaging fault, reported once; icons then read as unknown.
        auto wrapper = iconMapFileWrapper();
        if (!wrapper)
            return;
        try {
            map = Platform::JSONDecoder().decode<std::unordered_map<std::string, std::string>>(*wrapper->regularFileContents());
        } catch (const std::exception& error) {
            Platform::printLine("QZOutlineView: error: cannot read " + iconMapURL().path() + ": " + error.what());
        }
    });
    return map;
}

// Reads an optional sign and hexadecimal digits of either case; empty text, a lone sign, any other
// character or overflow gives no value. For example "+f000" gives 61440.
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
        // Tests whether value * 16 - digit would fall below INT64_MIN before computing it, as
        // signed overflow is undefined. Division rounds toward zero, which for these negative
        // numbers is exactly the smallest value still allowed.
        if (value < (INT64_MIN + digit) / 16)
            return std::nullopt;
        value = value * 16 - digit;
    }
    if (negative)
        return value;
    // The magnitude of INT64_MIN has no positive counterpart, so it is valid only with a minus
    // sign.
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
    // Surrogates and numbers outside Unicode have no UTF-8 form and give empty text, unlike code
    // 0, which gives one NUL byte.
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
        // U+F000 takes this branch: the top four bits give EF, and the two groups of six zero bits
        // give 80 80.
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

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct XMLTextDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

}

// No value means the snippet should be left alone; an empty string is an answer and removes it. A
// well-formed element without a class attribute gives its own text back.
std::optional<std::string> FAMap::fontAwesomeStringForHTML(std::string_view snippet)
{
    // Titles are outside input: no network, no DTD loading, no entity substitution, so a snippet that
    // declares an external entity never reads it.
    if (snippet.size() > std::size_t(INT32_MAX))
        return std::nullopt;
    // Without the recover option, markup that is not well formed gives null. The size check above
    // keeps the cast to int in range.
    std::unique_ptr<xmlDoc, DocumentDeleter> document(xmlReadMemory(snippet.data(), static_cast<int>(snippet.size()),
        nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document)
        return std::nullopt;
    xmlNode* root = xmlDocGetRootElement(document.get());
    if (!root)
        return std::string(snippet);
    // xmlGetProp returns a copy the caller must free, and the view below points into it, so the
    // holder has to outlive the loop.
    std::unique_ptr<xmlChar, XMLTextDeleter> value(xmlGetProp(root, reinterpret_cast<const xmlChar*>("class")));
    if (!value)
        return std::string(snippet);
    std::string_view classes(reinterpret_cast<const char*>(value.get()));
    // For "fa fa-home" the piece "fa" is passed over and "fa-home" decides. Later pieces are not
    // tried, even when the first "fa-" name is unknown; doubled spaces give empty pieces, which
    // are skipped.
    while (true) {
        std::size_t space = classes.find(' ');
        std::string_view piece = classes.substr(0, space);
        if (piece.starts_with("fa-")) {
            // An unknown name would read as U+0000 and put a NUL into the title.
            if (!iconMap().contains(std::string(piece)))
                return std::nullopt;
            return stringForIcon(piece);
        }
        if (space == std::string_view::npos)
            return std::nullopt;
        classes.remove_prefix(space + 1);
    }
}

Platform::AttributedText FAMap::fontAwesomeStringFor(std::string_view text, const Platform::AttributedText::Attributes& attributes)
{
    Platform::AttributedText::Attributes glyph = attributes;
    // Glyphs keep the other attributes of the text and its point size, or 13 when it has no font.
    glyph.font = Platform::AttributedText::Font { fontName, attributes.font ? attributes.font->pointSize : 13.0, 0 };

    Platform::AttributedText result;
    std::size_t done = 0;
    for (const auto& range : iconSnippetRanges(text)) {
        auto answer = fontAwesomeStringForHTML(text.substr(range.begin, range.end - range.begin));
        // Leaving done where it is makes the raw snippet part of the next plain run.
        if (!answer)
            continue;
        if (range.begin > done)
            result.append(text.substr(done, range.begin - done), attributes);
        result.append(*answer, glyph);
        done = range.end;
    }
    // An empty title is still appended once with its attributes, while a title that ends in a
    // replaced snippet gets no empty run after it.
    if (done < text.size() || text.empty())
        result.append(text.substr(done), attributes);
    return result;
}

}
