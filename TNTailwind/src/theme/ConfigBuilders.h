#pragma once
// Theme items from the entries of a Tailwind configuration's theme section: one new item per entry, named by
// the entry's token.

#include "TNTailwind/TailwindConfig.h"
#include "TNTailwind/ZelvoTheme.h"

#include <optional>
#include <string_view>

namespace TNTailwind::detail {

/// The text as a number the way strtod reads it in the "C" locale: the whole text, no leading white space, no
/// overflow. Nothing otherwise.
std::optional<double> readNumber(std::string_view text);
/// A length text in rem: "<n>px" gives n/16 (0 when n does not read), "<n>rem" gives n, a bare number itself;
/// anything else 1. Every "px" (or "rem") is removed before reading, as configurations have always been read.
double remValue(std::string_view lengthText);
/// "0" first, then "px", then by the names' numbers (a name that is no number counts as 0). A strict weak order,
/// for stable sorts.
bool spacingOrderLess(const Spacing& a, const Spacing& b);

/// The keyword colours every resolved configuration holds; they are no strips.
bool isColorKeyword(std::string_view token);

ZelvoTheme::List<ColorStrip> colorStrips(const Tailwind::TokenMap<Tailwind::Config::Theme::Color>& map);
ZelvoTheme::List<Shadow> shadows(const Tailwind::TokenMap<Tailwind::Config::Theme::Shadow>& map);
ZelvoTheme::List<FontStyle> fontStyles(const Tailwind::TokenMap<Tailwind::Config::Theme::FontSize>& map);
ZelvoTheme::List<FontFamily> fontFamilies(const Tailwind::TokenMap<Tailwind::Config::Theme::FontFamily>& map);

template <class Item>
ZelvoTheme::List<Item> lengths(const Tailwind::TokenMap<std::string>& map)
{
    ZelvoTheme::List<Item> items;
    items.reserve(map.size());
    for (const auto& [token, text] : map.entries())
        items.push_back(std::make_shared<Item>(token, remValue(text)));
    return items;
}

}
