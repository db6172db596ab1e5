#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace QZOutlineView {

/// A range of UTF-16 code units.
struct TitleRange {
    std::size_t location = 0;
    std::size_t length = 0;
    friend bool operator==(const TitleRange&, const TitleRange&) = default;
};

/// The base name of a title, leaving out its extension: the part after the last dot of the last "/"
/// component, where a leading dot starts none ("index.html" gives (0, 5), ".htaccess" and "a.b/c" none).
/// Absent when there is no extension, so the editor keeps its own selection.
std::optional<TitleRange> baseNameSelection(std::u16string_view title);

}
