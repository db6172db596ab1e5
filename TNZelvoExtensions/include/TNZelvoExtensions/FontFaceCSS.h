#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNZelvoExtensions {

class TNFontInfo;

/// The @font-face block that declares a font family made of font resources.
struct FontFaceCSS {
    FontFaceCSS() = delete;

    /// One file of the family: where the page loads it from and its CSS format name.
    struct Source {
        std::string link;
        std::string format;
    };

    static constexpr std::array<std::string_view, 3> formatPriority { "woff2", "woff", "truetype" };

    /// The rank of a format in formatPriority (exact case); 3 for any other.
    static int formatSortIndex(std::string_view format);

    /// The block, sources by format rank (stable), weight, style and stretch from the font information.
    /// None without sources. The family identifier, links and formats are written as CSS string content:
    /// a backslash before "'" and "\", line breaks as "\a ", so outside names cannot end the string.
    static std::optional<std::string> declaration(std::string_view familyId, const TNFontInfo* fontInfo, std::vector<Source> sources);
};

}
