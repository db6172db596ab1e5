#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace TNZelvoExtensions::MarkdownParser {

/// Turns link destinations and image sources into what the HTML should point at.
using URLTransformer = std::function<std::string(const std::string&)>;

/// The HTML fragment of a Markdown text (CommonMark with GitHub tables, strikethrough and task lists,
/// smart punctuation) in this system's compact form: list items without paragraphs, image-only paragraphs
/// as the bare image, no alignment on table cells, code blocks classed "language-<info>". Link
/// destinations and image sources pass through `transformer` (when given) once each, in document order,
/// before escaping. Raw HTML and every link scheme pass unfiltered: the text is the site owner's own.
/// Never fails; the empty text gives the empty text. Any nesting depth is fine: the tree is walked
/// without recursion.
std::string exportHTML(std::string_view text, const URLTransformer& transformer = {});

}
