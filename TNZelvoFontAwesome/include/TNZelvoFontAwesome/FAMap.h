#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace TNZelvoFontAwesome {

/// The icon font's map from icon names ("fa-home") to glyph code points, and the lookups over it.
/// All operations may be called from any thread.
class FAMap {
public:
    FAMap() = delete;

    /// Icon name to code point in hexadecimal ("f015"), read from the library's "iconMap.json" on first
    /// use, once per process. When the file is missing or unreadable, one error line naming it is written and
    /// the map stays empty.
    static const std::unordered_map<std::string, std::string>& iconMap();

    /// The code point of the icon: its entry read as a base-16 signed integer (an optional sign, then only
    /// hexadecimal digits). 0 when the name is unknown or the entry is empty, of another form or outside the
    /// 64-bit range.
    static std::int64_t intForIconNamed(std::string_view name);

    /// The UTF-8 text of that code point; "" when it is no Unicode scalar value. An unknown name gives the
    /// one-byte text U+0000.
    static std::string stringForIcon(std::string_view name);

    /// The glyph of a small HTML snippet (`<i class="fa fa-home"></i>`): stringForIcon of the first class
    /// piece, split at single spaces, that begins with "fa-". Absent when the snippet is not well-formed XML
    /// or no piece begins with "fa-"; the snippet itself when its root element has no class. Writes the line
    /// "html <snippet>" through the diagnostics sink on every call. External entities are never loaded.
    static std::optional<std::string> fontAwesomeStringForHTML(std::string_view snippet);

    /// `text` with every icon snippet replaced by its glyph: a snippet runs from a "<" to the first "</" after
    /// it and on to the first ">" after that, all on one line, letter case ignored. Snippets without a glyph
    /// stay as they are.
    static std::string fontAwesomeStringFor(std::string_view text);
};

}
