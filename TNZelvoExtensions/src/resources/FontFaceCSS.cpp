/*
 * Builds the text of a CSS @font-face rule from a family id, optional font facts and a list of
 * source links. The sources are ranked by format, written into one src list, and followed by
 * weight, style and stretch descriptors that fall back to broad defaults when facts are missing.
 * The TNResource methods work from a font resource: one names the CSS format by file extension,
 * the other reads the file into the TNFontInfo type that the rule takes.
 */
#include "TNZelvoExtensions/FontFaceCSS.h"

#include "TNZelvoExtensions/FileWrapperHelpers.h"
#include "TNZelvoExtensions/StringHelpers.h"
#include "TNZelvoExtensions/TNFontInfo.h"
#include "TNZelvoExtensions/TNResource.h"

#include <Platform/FontDescriptor.h>

#include <algorithm>

namespace TNZelvoExtensions {

namespace {

// Content of a single-quoted CSS string: a file name reaches the published style sheet through it.
std::string cssStringContent(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\'' || c == '\\') {
            out += '\\';
            // A quote would end the string early and a backslash would start an escape, so both
            // get a backslash in front: it's becomes it\'s.
            out += c;
        } else if (c == '\n' || c == '\r' || c == '\f')
            out += "\\a ";
        else
            out += c;
    }
    return out;
}

std::string_view cssWeightNumber(TNFontInfo::Weight weight)
{
    switch (weight) {
    case TNFontInfo::Weight::extraLight:
        return "200";
    case TNFontInfo::Weight::light:
        return "300";
    case TNFontInfo::Weight::regular:
        return "400";
    case TNFontInfo::Weight::medium:
        return "500";
    case TNFontInfo::Weight::semiBold:
        return "600";
    case TNFontInfo::Weight::bold:
        return "700";
    case TNFontInfo::Weight::extraBold:
        return "800";
    case TNFontInfo::Weight::black:
        return "900";
    }
    // A value without a case gets the full range, the same default that declaration starts from.
    return "100 900";
}

std::string_view cssStretch(TNFontInfo::Width width)
{
    switch (width) {
    case TNFontInfo::Width::ultraCompressed:
        return "ultra-condensed";
    case TNFontInfo::Width::extraCompressed:
        return "extra-condensed";
    case TNFontInfo::Width::compressed:
        return "condensed";
    case TNFontInfo::Width::semiCompressed:
        return "semi-condensed";
    case TNFontInfo::Width::normal:
        return "normal";
    case TNFontInfo::Width::semiExpanded:
        return "semi-expanded";
    case TNFontInfo::Width::expanded:
        return "expanded";
    case TNFontInfo::Width::extraExpanded:
        return "extra-expanded";
    case TNFontInfo::Width::ultraExpanded:
        return "ultra-expanded";
    }
    return "100%";
}

bool isOnlineKind(SiteResourceKind kind)
{
    // These kinds are treated as jpg in readFontInfo, so they fail its font extension check before
    // any content is requested.
    return kind == SiteResourceKind::youtube || kind == SiteResourceKind::vimeo || kind == SiteResourceKind::smartFolder;
}

}

int FontFaceCSS::formatSortIndex(std::string_view format)
{
    for (std::size_t i = 0; i < formatPriority.size(); ++i)
        if (formatPriority[i] == format)
            return static_cast<int>(i);
    // An unlisted format ranks one past the last known one and so sorts behind all of them. The
    // comparison is exact, including case.
    return static_cast<int>(formatPriority.size());
}

std::optional<std::string> FontFaceCSS::declaration(std::string_view familyId, const TNFontInfo* fontInfo, std::vector<Source> sources)
{
    // A rule without src would load nothing, so no sources means no rule at all.
    if (sources.empty())
        return std::nullopt;
    // Browsers take the first src entry they support, so this order decides which file is loaded.
    // The stable sort keeps the caller's order among sources of equal rank.
    std::stable_sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return formatSortIndex(a.format) < formatSortIndex(b.format); });
    std::string src;
    for (const auto& source : sources) {
        if (!src.empty())
            src += ",\n";
        src += "url('" + cssStringContent(source.link) + "') format('" + cssStringContent(source.format) + "')";
    }
    // Used as they stand when fontInfo is null: any weight from 100 to 900, upright, normal width.
    std::string weight = "100 900", style = "normal", stretch = "100%";
    if (fontInfo) {
        auto fontStyle = fontInfo->style.value();
        style = fontStyle == TNFontInfo::Style::italic ? "oblique" : "normal";
        // A variable font keeps the whole weight range and gets a wide stretch range; its own
        // weight and width are not consulted. A static semiBold, compressed font gives 600 and
        // condensed, and a missing fact leaves its default.
        if (fontInfo->variable.value())
            stretch = "50% 300%";
        else {
            if (auto fontWeight = fontInfo->weight.value())
                weight = cssWeightNumber(*fontWeight);
            if (auto width = fontInfo->width.value())
                stretch = cssStretch(*width);
        }
    }
    // Style rules that use this font must name the family with the same font- prefix: id ab is
    // declared as 'font-ab'.
    return "    @font-face {\n"
           "        font-family: 'font-"
        + cssStringContent(familyId) + "';\n"
        + "        src: " + src + ";\n"
        + "        font-weight: " + weight + ";\n"
        + "        font-style: " + style + ";\n"
        + "        font-stretch: " + stretch + ";\n"
        + "    }";
}

std::string TNResource::cssFontFormat() const
{
    auto extension = TNZelvoExtensions::pathExtension(name());
    if (extension == "ttf")
        return "truetype";
    if (extension == "woff")
        return "woff";
    if (extension == "woff2")
        return "woff2";
    if (extension == "eot")
        return "embedded-opentype";
    if (extension == "svg")
        return "svg";
    return "truetype";
}

std::shared_ptr<TNFontInfo> TNResource::readFontInfo() const
{
    std::string extension = isOnlineKind(kind) ? "jpg" : TNZelvoExtensions::pathExtension(name());
    if (extension != "ttf" && extension != "woff" && extension != "woff2" && extension != "otf" && extension != "eot")
        return nullptr;
    // A read error is dropped on purpose here: the caller sees only null, as for a file that is no
    // font.
    std::exception_ptr ignored;
    auto bytes = wrapperFileContent(ignored);
    if (!bytes)
        return nullptr;
    auto descriptors = Platform::FontDescriptor::fromData(*bytes);
    if (descriptors.empty())
        return nullptr;
    // Only the first descriptor counts, so data holding several faces is described by its first.
    return TNFontInfo::fromDescriptor(descriptors.front());
}

}
