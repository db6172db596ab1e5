/*
 * Gives each template file type and scope its JSON spelling, in two tables that serve both the
 * JSON coding and the `rawValue` lookups. The `Platform::Coding` specialisations must be visible
 * before code first encodes or decodes these enums, so such code has to include this header.
 */
#pragma once

#include "TNElement/Template.h"

#include <Platform/JSONCoding.h>

#include <string_view>
#include <utility>

namespace TNElement::detail {

/* The strings are the stored format: changing one changes what existing JSON must contain. A new
   enumerator needs a row here, or `rawValue` returns an empty view for it. */
inline constexpr std::pair<Template::FileType, std::string_view> fileTypeNames[] {
    { Template::FileType::html, "html" },
    { Template::FileType::scss, "scss" },
    { Template::FileType::css, "css" },
    { Template::FileType::js, "js" },
    { Template::FileType::php, "php" },
    { Template::FileType::file, "file" },
};

inline constexpr std::pair<Template::FileScope, std::string_view> fileScopeNames[] {
    { Template::FileScope::each, "each" },
    { Template::FileScope::page, "page" },
    { Template::FileScope::site, "site" },
    { Template::FileScope::pagePrefix, "pagePrefix" },
    { Template::FileScope::pageStart, "pageStart" },
    { Template::FileScope::pageEnd, "pageEnd" },
    { Template::FileScope::headStart, "headStart" },
    { Template::FileScope::headEnd, "headEnd" },
    { Template::FileScope::bodyStart, "bodyStart" },
    { Template::FileScope::bodyEnd, "bodyEnd" },
    { Template::FileScope::include, "include" },
    { Template::FileScope::backend, "backend" },
};

}

template <>
struct Platform::Coding<TNElement::Template::FileType> : Platform::StringEnumCoding<TNElement::Template::FileType, TNElement::detail::fileTypeNames> { };
template <>
struct Platform::Coding<TNElement::Template::FileScope> : Platform::StringEnumCoding<TNElement::Template::FileScope, TNElement::detail::fileScopeNames> { };
