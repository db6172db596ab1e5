#pragma once

#include "TNSlate/Forward.h"

namespace Platform {
class AttributedText;
}

namespace TNSlate {

/// Turns styled text into a rich-text document: each line a paragraph, each attribute run of a line a leaf,
/// with bold and italic from the font's traits, underline from the underline style and links from the link
/// attribute. Colours, sizes, paragraph styles and attachments are not read.
class AttributedStringToSlate {
public:
    AttributedStringToSlate() = delete;

    /// The paragraphs of the text. Lines end at a line feed, a carriage return, or both together; other line
    /// and paragraph separators stay inside the line. Never fails: empty text gives an empty array.
    static SlateDocument convert(const Platform::AttributedText& text);

    /// True when any node, at any depth of "children" arrays, has a "link" key, whatever its value.
    static bool containsLinks(const SlateDocument& nodes);
};

}
