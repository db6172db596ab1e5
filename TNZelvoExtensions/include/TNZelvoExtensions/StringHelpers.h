#pragma once

// Small operations on UTF-8 text shared by every library: path text, script wrapping, name sanitising,
// escaping, CSS lengths and timestamps. None of them fails; unparsable input gives an absent result.

#include <Platform/Date.h>
#include <Platform/URL.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNZelvoExtensions {

// Path text: "/" separates components, repeated and trailing slashes are ignored, the extension follows the
// last "." of the last component (a name that only begins with "." has none).
std::string pathExtension(std::string_view path);
std::string lastPathComponent(std::string_view path);
std::string deletingLastPathComponent(std::string_view path);
std::string deletingPathExtension(std::string_view path);
bool hasPathExtension(std::string_view path);
/// The last component without its extension. Call it qualified: the C library has a basename of its own, and
/// the const char* overload turns an unqualified call with a literal into an ambiguity instead of a silent
/// call of the other.
std::string basename(std::string_view path);
inline std::string basename(const char* path) { return basename(std::string_view(path)); }
std::string appendingPathComponent(std::string_view path, std::string_view component);

/// What appendingPathExtension gives when the extension cannot be added (an empty or root path, or an
/// extension holding "/").
enum class RefusedExtension { keepText, emptyText };
std::string appendingPathExtension(std::string_view path, std::string_view extension,
    RefusedExtension whenRefused = RefusedExtension::keepText);

/// Prefix and suffix compare user-perceived characters under canonical equivalence.
std::string removingPrefix(std::string_view text, std::string_view prefix);
std::string removingSuffix(std::string_view text, std::string_view suffix);

/// Wraps a component's script so it runs in its own function and stores its result as TNZelvo.<id>.
/// An id that is not a JavaScript identifier name is reduced to [A-Za-z0-9_$] (dots and dashes become "_",
/// a leading digit or an empty id gets a "_" in front), so outside ids can never break out of the wrapper.
std::string embededInClosure(std::string_view code, std::string_view id);

/// "//\n// " + text + "\n//\n".
std::string libraryHeader(std::string_view text);
/// Every "." and "-" replaced by "_".
std::string jsFriendly(std::string_view text);
/// The absolute URL the text spells; nothing for text that is no URL (or only a relative reference).
std::optional<Platform::URL> asURL(std::string_view text);
/// The empty text for exactly "DEFAULT", otherwise the text.
std::string removingDEFAULT(std::string_view text);
/// A CSS length in rem or em as a number (the unit is optional); 1 when it does not parse.
double remDoubleValue(std::string_view text);
/// Blanks made "-", then percent-encoded for a URL query; the text unchanged when it is not valid UTF-8.
std::string webSafe(std::string_view text);
/// Reduced to [a-zA-Z0-9._-] and lower-cased; unsafe scalars become "-" and dashes at both ends are trimmed.
std::string safeFilename(std::string_view text);
bool isSafeFilename(std::string_view text);
/// safeFilename with every "." made "-".
std::string safeTailwindName(std::string_view text);
/// A backslash before every backslash and apostrophe.
std::string safePHPString(std::string_view text);
/// Escapes < > & ' " as decimal character references.
std::string safeXMLString(std::string_view text);
/// As safeXMLString, leaving alone the one-character texts of the list.
std::string safeXMLStringIgnoring(std::string_view text, const std::vector<std::string>& ignored);

/// The current moment in the current time zone as "yyyyMMdd'T'HHmmss.SSSS" (20 characters).
std::string timestamp();
/// The moment a timestamp() text stands for; nothing when the text does not match the pattern.
std::optional<Platform::Date> tad2Date(std::string_view text);

/// The common prefix "tn".
inline constexpr std::string_view tn_common = "tn";

}
