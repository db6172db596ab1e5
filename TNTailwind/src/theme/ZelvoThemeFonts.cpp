/*
 * Filters the theme's font families and turns the Google ones into CSS import lines. The path runs
 * from unique families to their catalogue fonts, then to the font files, which are sorted, grouped
 * by family text and written as one line per group. The sort has to come before the grouping,
 * because importLine writes the files in the order it gets them.
 */
#include "TNTailwind/ZelvoTheme.h"

#include "theme/ItemNames.h"

#include <algorithm>
#include <unordered_set>

namespace TNTailwind {

namespace {

// A catalogue family name as a query value: spaces as "+", every byte outside the unreserved URL characters
// percent-encoded, so a quote or parenthesis in outside data cannot end the url('…') it stands in.
std::string queryFamily(std::string_view family)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(family.size());
    // The unsigned type matters for bytes from 0x80 up: as negative chars they would give negative
    // indexes into the hex table.
    for (unsigned char c : family) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (c == ' ') {
            result += '+';
        } else if (unreserved) {
            result += static_cast<char>(c);
        } else {
            result += '%';
            // High half first: an apostrophe is 0x27, so 2 and 7 give "%27". A two-byte é becomes
            // "%C3%A9".
            result += hex[c >> 4];
            result += hex[c & 0xF];
        }
    }
    return result;
}

std::string importLine(const std::string& family, const std::vector<std::shared_ptr<const GoogleFontFile>>& files)
{
    // One italic file switches the whole line to pairs: upright 400 and italic 700 give
    // "0,400;1,700", while upright 400 and 700 alone give "400;700".
    bool anyItalic = std::any_of(files.begin(), files.end(), [](const auto& file) { return isItalic(file->style); });
    std::string values;
    for (const auto& file : files) {
        if (!values.empty())
            values += ';';
        if (anyItalic)
            values += isItalic(file->style) ? "1," : "0,";
        values += std::to_string(weight(file->style));
    }
    return "@import url('https://" + WebFontSettings::fontCSSHost() + "/css2?family=" + queryFamily(family)
        + (anyItalic ? ":ital,wght@" : ":wght@") + values + "&display=swap');";
}

}

ZelvoTheme::List<FontFamily> ZelvoTheme::uniqueFontFamilies() const
{
    List<FontFamily> result;
    std::unordered_set<std::string> seen;
    for (const auto& family : allFontFamilies()) {
        // insert reports true only for a name not seen before, so the first family in
        // allFontFamilies order wins.
        if (seen.insert(family->standardizedFontName()).second)
            result.push_back(family);
    }
    return result;
}

ZelvoTheme::List<FontFamily> ZelvoTheme::localFontFamilies() const
{
    List<FontFamily> result;
    for (const auto& family : allFontFamilies()) {
        if (family->kind.value() == FontFamily::FontKind::resources)
            result.push_back(family);
    }
    return result;
}

std::string ZelvoTheme::googleFontImports() const
{
    // Each catalogue font once; a family still waiting for its font has no files to give.
    std::vector<std::shared_ptr<const GoogleFont>> fonts;
    // A second check is needed because families with different names can point to the same
    // catalogue font.
    std::unordered_set<std::string> seenFonts;
    for (const auto& family : uniqueFontFamilies()) {
        if (family->kind.value() != FontFamily::FontKind::google)
            continue;
        auto font = family->googleFont.value();
        if (font && seenFonts.insert(font->family).second)
            fonts.push_back(font);
    }

    std::vector<std::shared_ptr<const GoogleFontFile>> upright;
    std::vector<std::shared_ptr<const GoogleFontFile>> italic;
    for (const auto& font : fonts) {
        for (const auto& file : font->files)
            (isItalic(file->style) ? italic : upright).push_back(file);
    }
    auto byWeight = [](const auto& a, const auto& b) { return weight(a->style) < weight(b->style); };
    std::stable_sort(upright.begin(), upright.end(), byWeight);
    std::stable_sort(italic.begin(), italic.end(), byWeight);
    // Upright files precede italic ones, each run by ascending weight, so pairs come out as
    // 0,400;0,700;1,400;1,700. The grouping below appends in this order and so keeps it within
    // each family.
    upright.insert(upright.end(), italic.begin(), italic.end());

    // Group by the files' family text, in first-seen order, then order the groups by text.
    std::vector<std::pair<std::string, std::vector<std::shared_ptr<const GoogleFontFile>>>> groups;
    for (const auto& file : upright) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == file->family; });
        if (group == groups.end())
            groups.push_back({ file->family, { file } });
        else
            group->second.push_back(file);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return detail::textOrderLess(a.first, b.first); });

    std::string result;
    for (const auto& [family, files] : groups) {
        // Newlines only separate lines, so there is none at the end, and a theme without Google
        // files gives an empty string.
        if (!result.empty())
            result += '\n';
        result += importLine(family, files);
    }
    return result;
}

}
