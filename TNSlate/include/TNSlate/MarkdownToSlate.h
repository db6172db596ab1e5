#pragma once

#include "TNSlate/Forward.h"

#include <string_view>

namespace TNSlate {

/// Reads a small, line-based subset of Markdown into a rich-text document: ATX headings, fenced code,
/// block quotes, flat bulleted and numbered lists, paragraphs, and bold, italic, code and link spans.
/// Blocks are recognised line by line; there is no nesting, no indented code and no lazy continuation.
class MarkdownToSlate {
public:
    MarkdownToSlate() = delete;

    /// The document (a JSON array of blocks). Never fails: unterminated spans and brackets read as text, an
    /// unclosed fence makes the rest of the text code, and text without blocks gives an empty array.
    static SlateDocument convert(std::string_view markdown);
};

}
