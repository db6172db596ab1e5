/*
 * Reads numbers and lengths out of a Tailwind configuration and builds theme items from its token
 * maps. The number readers share one "C" locale, so a decimal point means the same whatever locale
 * the process runs in. The list builders walk the map entries in order and hand each token and its
 * texts to the item types.
 */
#include "theme/ConfigBuilders.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace TNTailwind::detail {

namespace {

locale_t cLocale()
{
    // Created on the first call and kept for the life of the process, since every number read uses
    // it.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

std::string removingAll(std::string_view text, std::string_view piece)
{
    // One pass over the text: a piece that forms only by joining the remains is kept, so "ppxx"
    // without "px" gives "px".
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (auto at = text.find(piece); at != std::string_view::npos; at = text.find(piece, from)) {
        result.append(text.substr(from, at - from));
        from = at + piece.size();
    }
    result.append(text.substr(from));
    return result;
}

double nameNumber(const Spacing& step)
{
    // A name that is no number, NaN included, counts as 0: NaN would break the sort's ordering.
    auto number = readNumber(step.name.value());
    return number && !std::isnan(*number) ? *number : 0;
}

int spacingRank(const std::string& name)
{
    return name == "0" ? 0 : name == "px" ? 1 : 2;
}

}

std::optional<double> readNumber(std::string_view text)
{
    // strtod would skip leading white space and would read an empty text as 0 with nothing left
    // over, so both are refused first.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    std::string number(text);
    char* end = nullptr;
    errno = 0;
    double value = strtod_l(number.c_str(), &end, cLocale());
    // The end pointer must reach the last character: "12px" stops at the "p" and gives nothing.
    if (end != number.c_str() + number.size())
        return std::nullopt;
    // ERANGE is also set for numbers too small to represent; those keep their tiny result, and
    // only an overflow to infinity is refused.
    if (errno == ERANGE && std::isinf(value))
        return std::nullopt;
    return value;
}

double remValue(std::string_view lengthText)
{
    // "24px" gives 24 * 0.0625 = 1.5, and "px" alone leaves an empty text, hence 0.
    if (lengthText.ends_with("px"))
        return readNumber(removingAll(lengthText, "px")).value_or(0) * 0.0625;
    if (lengthText.ends_with("rem"))
        return readNumber(removingAll(lengthText, "rem")).value_or(1);
    return readNumber(lengthText).value_or(1);
}

bool spacingOrderLess(const Spacing& a, const Spacing& b)
{
    int rankA = spacingRank(a.name.value());
    int rankB = spacingRank(b.name.value());
    // Two names of the same rank below 2 are equal, so neither precedes the other. Only rank 2
    // goes on to the numbers, where "2" precedes "10".
    if (rankA != rankB || rankA < 2)
        return rankA < rankB;
    return nameNumber(a) < nameNumber(b);
}

bool isColorKeyword(std::string_view token)
{
    return token == "inherit" || token == "current" || token == "transparent";
}

ZelvoTheme::List<ColorStrip> colorStrips(const Tailwind::TokenMap<Tailwind::Config::Theme::Color>& map)
{
    ZelvoTheme::List<ColorStrip> strips;
    for (const auto& [token, entry] : map.entries()) {
        if (isColorKeyword(token))
            continue;
        // Stays unset when the entry has no shades, which keeps that case apart from an empty set
        // of shades.
        std::optional<std::map<std::string, std::string>> shades;
        if (entry.shades) {
            shades.emplace();
            for (const auto& [shade, text] : entry.shades->entries())
                shades->insert_or_assign(shade, text);
        }
        std::optional<std::string_view> color;
        if (entry.color)
            color = *entry.color;
        strips.push_back(ColorStrip::fromConfiguration(token, color, shades));
    }
    return strips;
}

ZelvoTheme::List<Shadow> shadows(const Tailwind::TokenMap<Tailwind::Config::Theme::Shadow>& map)
{
    ZelvoTheme::List<Shadow> items;
    for (const auto& [token, entry] : map.entries()) {
        std::optional<std::string_view> css;
        if (entry.css)
            css = *entry.css;
        items.push_back(Shadow::fromCSS(token, css));
    }
    return items;
}

ZelvoTheme::List<FontStyle> fontStyles(const Tailwind::TokenMap<Tailwind::Config::Theme::FontSize>& map)
{
    ZelvoTheme::List<FontStyle> items;
    for (const auto& [token, entry] : map.entries()) {
        std::optional<std::string_view> lineHeight;
        if (entry.options && entry.options->lineHeight)
            lineHeight = *entry.options->lineHeight;
        items.push_back(std::make_shared<FontStyle>(token, entry.fontSize, lineHeight));
    }
    return items;
}

ZelvoTheme::List<FontFamily> fontFamilies(const Tailwind::TokenMap<Tailwind::Config::Theme::FontFamily>& map)
{
    ZelvoTheme::List<FontFamily> items;
    for (const auto& [token, entry] : map.entries()) {
        std::string fonts;
        for (const auto& font : entry.fonts) {
            // The separator goes in front of a font once there is text: "Inter" and "Arial" give
            // "Inter, Arial", the form FontFamily::fontNameList splits again.
            if (!fonts.empty())
                fonts += ", ";
            fonts += font;
        }
        items.push_back(std::make_shared<FontFamily>(token, fonts));
    }
    return items;
}

}
