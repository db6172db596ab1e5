#pragma once

#include <Platform/Forward.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace TNZelvoExtensions {

/// Lookups with which a render turns the site's identifiers into the names used in generated HTML:
/// theme identifiers into the names of their Tailwind classes, page and resource identifiers into link paths.
/// Lookups are exact and case-sensitive; a renderer without mappings uses five empty maps.
struct TNValueMappings {
    using Map = std::map<std::string, std::string>;

    Map color;         ///< colour-strip identifier -> colour name in class names
    Map font;          ///< font-family identifier -> font-family name in class names
    Map textSize;      ///< text-size identifier -> text-size name in class names
    Map pagePaths;     ///< page identifier -> path written into a link's href
    Map resourcePaths; ///< resource identifier -> path written into a link's href

    TNValueMappings(Map color, Map font, Map textSize, Map pagePaths, Map resourcePaths)
        : color(std::move(color))
        , font(std::move(font))
        , textSize(std::move(textSize))
        , pagePaths(std::move(pagePaths))
        , resourcePaths(std::move(resourcePaths))
    {
    }

    /// JSON form: an object with the five keys, each an object of strings. All five are required; other keys
    /// are ignored. Throws Platform::DecodingError.
    static TNValueMappings decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;

    /// Agrees with ==: equal mappings hash equally, whatever order their entries were added in.
    std::size_t hashValue() const;

    friend bool operator==(const TNValueMappings&, const TNValueMappings&) = default;
};

}

template <>
struct std::hash<TNZelvoExtensions::TNValueMappings> {
    std::size_t operator()(const TNZelvoExtensions::TNValueMappings& mappings) const { return mappings.hashValue(); }
};
