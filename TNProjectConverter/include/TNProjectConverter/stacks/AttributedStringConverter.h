#pragma once

// Rich-text documents written from styled text: one paragraph block whose leaves are the text's runs.
//
// Canonical form (compactJSON): the document as a context stores it, written compactly with each object's
// keys sorted (the rich-text document type keeps them so), "/" not escaped, UTF-8. `hash` is the lower-case
// hexadecimal SHA-256 of those bytes, so a reader of a stored value computes it again from the stored text.
//
// A leaf: "text"; "bold" and "italic" when the run has a font; "color" ("#rrggbb", sRGB, each channel
// truncated; "#000000" for a colour without an RGB form) when it has a colour; for a URL link "type":
// "link" and "data": {"url"}, and also "link": {"url", "openInNewWindow": false, "attributes": {}}, the
// form the rich-text renderer reads. Other attributes add nothing.

#include "Platform/AttributedText.h"
#include "Platform/Forward.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace TNProjectConverter {

struct TNAttributedStringConverter {
    /// Appends one leaf for the run `range` of `text`.
    static void appendRichTextLeaf(const Platform::AttributedText::Attributes& attributes, Platform::AttributedText::Range range,
        const Platform::AttributedText& text, Platform::JSON& leaves);
    /// [{"type": "paragraph", "children": [{"text": plainText}]}]
    static Platform::JSON richTextDocument(std::string_view plainText);
    /// One leaf per run of the whole text, in order, in one paragraph.
    static Platform::JSON richTextDocument(const Platform::AttributedText& text);

    static std::string compactJSON(const Platform::JSON& document);
    static std::string hash(const Platform::JSON& document);
    /// The same hash of a document already in the stored form.
    static std::string hash(const nlohmann::json& storedDocument);
};

}
