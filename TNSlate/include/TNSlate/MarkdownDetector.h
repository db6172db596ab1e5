#pragma once

#include <string_view>

namespace TNSlate {

/// Whether plain text looks like Markdown, so that pasted text can be offered for conversion.
class MarkdownDetector {
public:
    MarkdownDetector() = delete;

    /// True when some line starts a heading, list item, quote or fence, or holds a link, bold or code span.
    static bool looksLikeMarkdown(std::string_view text);
};

}
