#pragma once

#include "Platform/AttributedText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace QZOutlineView {

/// The icon font's map from icon names ("fa-home") to code points, read from the library's own
/// "iconMap.json", and the replacement of icon snippets in row titles by glyphs set in the font
/// "FontAwesome". Any thread.
class FAMap {
public:
    FAMap() = delete;

    /// The font family glyph runs carry.
    static constexpr const char* fontName = "FontAwesome";

    /// Icon name to hexadecimal code point, read once per process on first use. When the file is missing or
    /// is no JSON object of strings, one error line naming it is written and the map stays empty.
    static const std::unordered_map<std::string, std::string>& iconMap();

    /// The entry read as a base-16 signed integer (an optional sign, then hexadecimal digits only); 0 when
    /// the name is unknown or the entry empty, of another form or beyond the 64-bit range.
    static std::int64_t intForIconNamed(std::string_view name);
    /// The UTF-8 text of that code point; "" when it is no Unicode scalar value. An unknown name gives the
    /// one-byte text U+0000.
    static std::string stringForIcon(std::string_view name);

    /// The glyph for one snippet (`<i class="fa fa-home"></i>`): the first class piece, split at single
    /// spaces, that starts with "fa-". Absent when the snippet is not well-formed XML, when no piece starts
    /// with "fa-" or when that piece is not in the map; the snippet itself when its root element has no
    /// class. The snippet is parsed without network, DTD loading or entity substitution.
    static std::optional<std::string> fontAwesomeStringForHTML(std::string_view snippet);

    /// `text` with `attributes` on all of it and every snippet with an answer (a match of "<(.*?)</(.*?)>"
    /// within one line, letter case ignored) replaced by that answer, set in the font "FontAwesome" at the
    /// given font's size (13 points without one). Snippets without an answer stay as written.
    static Platform::AttributedText fontAwesomeStringFor(std::string_view text, const Platform::AttributedText::Attributes& attributes);
};

}
