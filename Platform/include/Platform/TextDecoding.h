#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

/// Decodes bytes in the named encoding (an ICU converter name such as "UTF-8", "UTF-16LE", "windows-1252",
/// "macintosh") into UTF-8. Absent when the encoding is unknown or the bytes hold a sequence that is invalid
/// or unassigned in it; nothing is substituted.
std::optional<std::string> decodeText(std::string_view bytes, const char* encoding);

/// UTF-16 with a byte-order mark deciding the byte order (the mark is dropped); without one, little-endian.
std::optional<std::string> decodeUTF16(std::string_view bytes);

/// As decodeText, with every invalid or unassigned sequence replaced by U+FFFD; absent only for an unknown
/// encoding.
std::optional<std::u16string> decodeTextLeniently(std::string_view bytes, const char* encoding);

}
