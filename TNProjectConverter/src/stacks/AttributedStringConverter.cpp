/*
 * Turns plain or attributed text into a rich text document in JSON and hashes such documents. An
 * attributed text is walked run by run, each run becoming one leaf, and the leaves are wrapped in
 * a single paragraph. Hashes are taken over a serialisation with sorted keys, so the order in
 * which members were added here does not affect them.
 */
#include "TNProjectConverter/stacks/AttributedStringConverter.h"

#include "TNZelvoExtensions/ColorHelpers.h"
#include "TNZelvoExtensions/DataHelpers.h"

#include <Platform/JSONCoding.h>
#include <Platform/SortedJSON.h>
#include <TNSlate/Forward.h>

namespace TNProjectConverter {

namespace {

// The document is an array of blocks, even for one paragraph. The plain text "Hi" gives [{"type":
// "paragraph", "children": [{"text": "Hi"}]}]. Line breaks in the text do not start further
// blocks.
Platform::JSON paragraph(Platform::JSON leaves)
{
    Platform::JSON block = Platform::JSON::object();
    block["type"] = "paragraph";
    block["children"] = std::move(leaves);
    return Platform::JSON::array({ std::move(block) });
}

}

// Members are added only for attributes the run has: without a font there is no "bold" or "italic"
// at all, while with one both are written, true or false.
void TNAttributedStringConverter::appendRichTextLeaf(const Platform::AttributedText::Attributes& attributes, Platform::AttributedText::Range range,
    const Platform::AttributedText& text, Platform::JSON& leaves)
{
    Platform::JSON leaf = Platform::JSON::object();
    leaf["text"] = text.attributedSubstring(range).utf8();
    if (attributes.font) {
        // The traits are bit flags, so each is masked out on its own and a font can be both bold
        // and italic.
        leaf["bold"] = (attributes.font->symbolicTraits & Platform::AttributedText::boldTrait) != 0;
        leaf["italic"] = (attributes.font->symbolicTraits & Platform::AttributedText::italicTrait) != 0;
    }
    if (attributes.foregroundColor) {
        auto rgba = attributes.foregroundColor->rgba();
        // A colour that has no RGB form is written as black rather than left out.
        leaf["color"] = rgba ? TNZelvoExtensions::rgbHexString(*rgba) : std::string("#000000");
    }
    if (attributes.link) {
        // Only a link held as a URL is turned into link members. A run whose link is of another
        // form keeps its text and styling alone.
        if (const auto* url = std::get_if<Platform::URL>(&*attributes.link)) {
            std::string address = url->absoluteString();
            leaf["type"] = "link";
            leaf["data"] = Platform::JSON { { "url", address } };
            // The renderer reads a leaf's "link" object; "type" and "data" alone would show plain text.
            Platform::JSON link = Platform::JSON::object();
            link["url"] = address;
            link["openInNewWindow"] = false;
            link["attributes"] = Platform::JSON::object();
            leaf["link"] = std::move(link);
        }
    }
    leaves.push_back(std::move(leaf));
}

Platform::JSON TNAttributedStringConverter::richTextDocument(std::string_view plainText)
{
    Platform::JSON leaf = Platform::JSON::object();
    leaf["text"] = std::string(plainText);
    return paragraph(Platform::JSON::array({ std::move(leaf) }));
}

Platform::JSON TNAttributedStringConverter::richTextDocument(const Platform::AttributedText& text)
{
    Platform::JSON leaves = Platform::JSON::array();
    // The range covers the whole text, and leaves are appended in the order the runs are reported,
    // so the lambda must not reorder them.
    text.enumerateAttributes({ 0, text.length() }, [&](const Platform::AttributedText::Attributes& attributes, Platform::AttributedText::Range range) {
        appendRichTextLeaf(attributes, range, text, leaves);
    });
    return paragraph(std::move(leaves));
}

// The writing a context stores: hashing the insertion order instead would give a hash nobody can recompute
// from the stored text.
std::string TNAttributedStringConverter::compactJSON(const Platform::JSON& document)
{
    // The document passes through SlateDocument before it is written, so the text follows that
    // type's form and not simply the JSON given.
    return Platform::serializeSortedJSON(TNSlate::SlateDocument(document));
}

std::string TNAttributedStringConverter::hash(const Platform::JSON& document) { return TNZelvoExtensions::sha256(compactJSON(document)); }

// For a document already read back from storage: it is serialised with sorted keys as it stands,
// without the SlateDocument step of the other overload.
std::string TNAttributedStringConverter::hash(const nlohmann::json& storedDocument)
{
    return TNZelvoExtensions::sha256(Platform::serializeSortedJSON(storedDocument));
}

}
