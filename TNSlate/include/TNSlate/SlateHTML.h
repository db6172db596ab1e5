#pragma once

#include "TNSlate/Forward.h"

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TNSlate {

/// Renders rich-text documents into HTML fragments styled with Tailwind class names. Pure functions: no state,
/// no errors; every document renders.
class SlateHTML {
public:
    using Map = std::map<std::string, std::string, std::less<>>;

    /// The theme tables that turn identifiers into class-name parts and link paths.
    struct Theme {
        Map color;
        Map font;
        Map textSize;
        Map pagePaths;
        Map resourcePaths;

        bool operator==(const Theme&) const = default;
    };

    struct Result {
        std::string html;
        /// The "customID" of every leaf that received an id, in rendering order, repeats kept.
        std::vector<std::string> anchors;

        bool operator==(const Result&) const = default;
    };

    SlateHTML() = delete;

    /// Renders one document (a JSON array of nodes; any other value reads as the empty document).
    static Result process(const SlateDocument& document, const Theme& theme);
    /// One result per document, in order, rendered on the calling thread.
    static std::vector<Result> processAll(std::span<const SlateDocument> documents, const Theme& theme);
    /// As processAll, with the documents rendered in parallel on the shared worker pool; blocks until all are done.
    static std::vector<Result> processAllConcurrent(std::span<const SlateDocument> documents, const Theme& theme);

    /// Replaces & < > " and ' by their character references; returns the input itself when none occurs.
    static std::string escapeHTML(std::string text);
    /// Appends `text` to `out` with & < > " and ' replaced by their character references.
    static void appendEscapedHTML(std::string& out, std::string_view text);
    /// Turns the "&nbsp;" references inside "{{ }}" expressions back into spaces, unless a block-level tag
    /// breaks the expression; returns the input itself when nothing is restored.
    static std::string restoreTemplateSpaces(std::string html);
};

}
