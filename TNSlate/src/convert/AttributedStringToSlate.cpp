/*
 * Turns attributed text into a JSON array of paragraph blocks, one for each line, and searches
 * such documents for links. Data goes from lines to attribute runs to leaves: convert cuts the
 * text at line ends, makeParagraphLeaves turns each non-empty run into a leaf, and
 * makeAttributedLeaf adds the marks that the run's font, underline and link call for. The steps
 * share no state and only hand JSON values upwards. A paragraph always ends up with at least one
 * leaf, an empty one if need be.
 */
#include "TNSlate/AttributedStringToSlate.h"

#include "TNSlate/HTMLNode.h"
#include "text/Characters.h"

#include <Platform/AttributedText.h>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace TNSlate {

namespace {

using json = nlohmann::json;
using Platform::AttributedText;

json placeholderLeaf() { return json { { "text", "" } }; }

// A link object answers a key only with a value of the type asked for; anything else reads as unanswered.
template <typename T>
const T* linkObjectValue(const AttributedText::LinkObject& object, std::string_view key)
{
    const AttributedText::Value* value = object.value(key);
    return value ? std::get_if<T>(value) : nullptr;
}

// A missing key, a value of another type and a stored false all read as false.
bool boolValueForKey(const AttributedText::LinkObject& object, std::string_view key)
{
    const bool* value = linkObjectValue<bool>(object, key);
    return value && *value;
}

std::optional<std::string> anchorValue(const AttributedText::LinkObject& object)
{
    const std::string* anchor = linkObjectValue<std::string>(object, "anchor");
    if (!anchor || anchor->empty())
        return std::nullopt;
    return *anchor;
}

// Zero stands for "no asset", so a missing or non-integer value reads the same as a stored 0.
std::int64_t assetValue(const AttributedText::LinkObject& object)
{
    const std::int64_t* asset = linkObjectValue<std::int64_t>(object, "asset");
    return asset ? *asset : 0;
}

std::optional<std::string> linkTarget(const AttributedText::Link& link)
{
    if (const auto* url = std::get_if<Platform::URL>(&link))
        return url->absoluteString();
    if (const auto* string = std::get_if<std::string>(&link))
        return *string;
    const std::string* href = linkObjectValue<std::string>(std::get<AttributedText::LinkObject>(link), "href");
    if (href && !href->empty())
        return *href;
    return std::nullopt;
}

// Only a link object can yield this mark. The trimmed href becomes the identifier and the other
// keys choose the kind: an href of " 12 " with asset 7 gives resourceId "12", and the asset number
// itself is not written.
std::optional<json> internalLinkMark(const AttributedText::Link& link)
{
    const auto* object = std::get_if<AttributedText::LinkObject>(&link);
    if (!object)
        return std::nullopt;
    const std::string* href = linkObjectValue<std::string>(*object, "href");
    if (!href)
        return std::nullopt;
    std::string identifier(Characters::trim(*href, Characters::isWhitespaceOrLineEnd));
    if (identifier.empty())
        return std::nullopt;
    bool opensNewWindow = boolValueForKey(*object, "opensNewWindow");
    std::optional<std::string> anchor = anchorValue(*object);
    std::int64_t asset = assetValue(*object);
    bool internal = boolValueForKey(*object, "internal");
    // Tested before the internal flag, so a link with an asset does not need that flag; its anchor
    // is not carried over.
    if (asset != 0)
        return json { { "resourceId", identifier }, { "openInNewWindow", opensNewWindow }, { "attributes", json::object() } };
    if (!internal)
        return std::nullopt;
    json mark { { "pageId", identifier }, { "openInNewWindow", opensNewWindow }, { "attributes", json::object() } };
    if (anchor)
        mark["anchor"] = *anchor;
    return mark;
}

// Marks are written only when they are on, so a plain run gives a leaf with nothing but its text.
json makeAttributedLeaf(std::string text, const AttributedText::Attributes& attributes)
{
    json leaf { { "text", std::move(text) } };
    if (attributes.font) {
        if (attributes.font->symbolicTraits & AttributedText::boldTrait)
            leaf["bold"] = true;
        if (attributes.font->symbolicTraits & AttributedText::italicTrait)
            leaf["italic"] = true;
    }
    if (attributes.underlineStyle && *attributes.underlineStyle != 0)
        leaf["underline"] = true;
    if (attributes.link) {
        std::optional<json> mark;
        if (std::optional<std::string> target = linkTarget(*attributes.link))
            mark = htmlLinkMark(*target);
        // The link object is read as an internal link only when htmlLinkMark gave no mark for the
        // target, or there was no target to give it.
        if (!mark)
            mark = internalLinkMark(*attributes.link);
        if (mark)
            leaf["link"] = std::move(*mark);
    }
    return leaf;
}

json makeParagraphLeaves(const AttributedText& text, std::size_t start, std::size_t length)
{
    json leaves = json::array();
    if (length > 0) {
        // Runs are never merged: neighbouring runs with equal marks stay separate leaves.
        text.enumerateAttributes({ start, length }, [&](const AttributedText::Attributes& attributes, AttributedText::Range range) {
            // The range is an offset into the whole text, not into the paragraph, and counts
            // UTF-16 units, so the cut has to come before the conversion to UTF-8.
            std::string run = Platform::utf8FromUTF16(std::u16string_view(text.string()).substr(range.location, range.length));
            if (!run.empty())
                leaves.push_back(makeAttributedLeaf(std::move(run), attributes));
        });
    }
    if (leaves.empty())
        leaves.push_back(placeholderLeaf());
    return leaves;
}

json makeParagraph(json leaves)
{
    return json { { "type", "paragraph" }, { "children", std::move(leaves) } };
}

}

// Cuts at "\n", "\r" or the pair "\r\n", which counts as one line end. "a\n\nb" gives three
// paragraphs, the middle one holding just the placeholder leaf. Empty text gives an empty array,
// not an empty paragraph.
SlateDocument AttributedStringToSlate::convert(const AttributedText& text)
{
    json paragraphs = json::array();
    const std::size_t length = text.length();
    if (length < 1)
        return paragraphs;
    std::size_t start = 0;
    while (true) {
        std::size_t end = start;
        while (end < length && text.characterAt(end) != u'\n' && text.characterAt(end) != u'\r')
            ++end;
        std::size_t terminator = 0;
        if (end < length)
            terminator = text.characterAt(end) == u'\r' && text.characterAt(end + 1) == u'\n' && end + 1 < length ? 2 : 1;
        paragraphs.push_back(makeParagraph(makeParagraphLeaves(text, start, end - start)));
        // No line end was found, so this was the last line.
        if (terminator == 0)
            break;
        start = end + terminator;
        // A line end that closes the text still opens an empty last paragraph: "a\n" gives two.
        if (start == length) {
            paragraphs.push_back(makeParagraph(json::array({ placeholderLeaf() })));
            break;
        }
    }
    return paragraphs;
}

// Searches depth first and stops at the first hit. The key alone counts, whatever its value.
bool AttributedStringToSlate::containsLinks(const SlateDocument& nodes)
{
    if (!nodes.is_array())
        return false;
    for (const json& node : nodes) {
        if (!node.is_object())
            continue;
        if (!node.empty() && node.contains("link"))
            return true;
        auto children = node.find("children");
        // Children count only when every one of them is an object.
        if (children != node.end() && children->is_array()
            && std::all_of(children->begin(), children->end(), [](const json& child) { return child.is_object(); })
            && containsLinks(*children))
            return true;
    }
    return false;
}

}
