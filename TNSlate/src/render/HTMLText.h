#pragma once

#include <string>
#include <string_view>

// Text pieces of the HTML renderer, written straight into the output so that rendering allocates only the output.
namespace TNSlate::HTMLText {

/// The number of bytes escaping adds to `text`.
std::size_t escapeGrowth(std::string_view text);

/// Appends `text` with & < > " ' replaced by their character references.
void appendEscaped(std::string& out, std::string_view text);

/// Appends the text of a leaf: escaped, with significant spaces kept visible (leading, trailing and repeated
/// spaces as "&nbsp;", a no-break space as "&nbsp;").
void appendLeafText(std::string& out, std::string_view text);

/// The escaped leaf text as appendLeafText writes it, split out for tests.
std::string preserveSpaces(std::string escaped);

/// When some "&nbsp;" inside a "{{ }}" expression is to become a space again, writes the restored HTML into
/// `restored` (one allocation of the exact size) and returns true; otherwise returns false and leaves it alone.
bool restoreTemplateSpaces(std::string_view html, std::string& restored);

}
