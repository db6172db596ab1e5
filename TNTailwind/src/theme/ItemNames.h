#pragma once
// Name rules shared by the item kinds: tokens, copy names, lower-casing.

#include "TNTailwind/theme/ThemeItem.h"

#include <string>
#include <string_view>

namespace TNTailwind::detail {

/// Whether a name equal to "default" in any letter case becomes the token "DEFAULT".
enum class DefaultToken : bool { no, yes };
/// Which safe form a custom name takes as a token.
enum class SafeForm : bool { filename, tailwindName };

std::string lowercased(std::string_view text);

/// The token of Part-style rule: "DEFAULT" for "default" (when the kind has that rule), a standard name
/// unchanged, otherwise the name made safe and lower-cased.
std::string tailwindToken(std::string_view name, const StandardNames& standard, DefaultToken, SafeForm);

/// The rule of border widths, radii and shadows: everything compared on the lower-cased name.
std::string lowercaseTailwindToken(std::string_view name, const StandardNames& standard);
/// The key of border widths, radii and shadows: "default", a standard name, or the lower-cased id.
std::string lowercaseStandardizedName(std::string_view name, std::string_view id, const StandardNames& standard);

/// The source's name, with " Copy" appended unless it is retained.
std::string copyName(std::string_view name, RetainingName retaining);

/// The order of every name sort of the theme: the texts' NFC forms compared code point by code point, case
/// and locale ignored, so "Blue" precedes "amber" and "10" precedes "9". Use it with stable sorts.
bool textOrderLess(std::string_view a, std::string_view b);

}
