#pragma once

#include <Platform/AttributedText.h>

#include <optional>
#include <string>

namespace Platform {
class Pasteboard;
}

// Text from the pasteboard in the forms other applications and the older application put there. Every reader
// gives absent for missing or unreadable data and never fails otherwise.
namespace TNZelvoExtensions {

/// The HTML on the pasteboard, decoded as UTF-8, else as UTF-16 (a byte-order mark decides the byte order;
/// without one, little-endian), else as code page 1252; absent when none of them decodes the bytes.
std::optional<std::string> htmlString(const Platform::Pasteboard& pasteboard);

/// Styled text from the RTFD data, or when that is missing, unreadable or empty, from the RTF data; absent
/// when neither gives at least one character.
std::optional<Platform::AttributedText> attributedStringFromRTF(const Platform::Pasteboard& pasteboard);

/// The styled text archived by the older application under PasteboardType::tnStyledText, through
/// ClassicStyledTextPasteboard::unarchive.
std::optional<Platform::AttributedText> attributedStringFromClassicStyledText(const Platform::Pasteboard& pasteboard);

}
