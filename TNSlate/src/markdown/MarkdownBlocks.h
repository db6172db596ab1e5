#pragma once

#include "markdown/MarkdownText.h"

#include <optional>
#include <string_view>

// Line tests of the Markdown reader; the detector shares the quote and fence tests' vocabulary only.
namespace TNSlate::Markdown {

enum class MarkdownListMarker { none, bullet, number };

struct Heading {
    std::string_view type;
    std::string_view content;
};

/// One to six number signs at the very start, then one whitespace character.
std::optional<Heading> headingForLine(std::string_view line);
/// Three or more hyphens, or three or more asterisks, and nothing else once blanks are trimmed.
bool isThematicBreak(std::string_view line);
MarkdownListMarker listMarkerKind(std::string_view line);
/// The line after its marker and the whitespace around the marker.
std::string_view listItemText(std::string_view line);

}
