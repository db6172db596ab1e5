/*
 * Resolves a theme's typography settings, which refer to fonts, colours and spacings by id, into
 * the token names and class texts that the encoder writes. baseTypographyStyles and
 * typographyStyles each pass one of the theme's lists to stylesOf, which builds a Styles block per
 * entry; that block resolves its tags through Style::from and its list through
 * ListStyleConfig::from. The body style must be resolved before the list, because list text takes
 * its look from it. The theme is only read.
 */
#include "TNTailwind/TailwindTypography.h"

#include "TNTailwind/ZelvoTheme.h"
#include "TNTailwind/theme/ColorTokens.h"

namespace TNTailwind::Tailwind {

namespace {

using Style = Typography::Styles::Style;
using ListStyleConfig = Typography::Styles::ListStyleConfig;
using SpacingValue = TNZelvoExtensions::TNThemeSpacingValue;

// A spacing id's token; an absent id is looked up as the fallback, and what does not resolve is the fallback.
std::string spacingToken(const ZelvoTheme& theme, const std::optional<std::string>& id, const char* fallback)
{
    // With no id and the fallback "4", the theme is asked for "4", and "4" is also the answer if
    // it knows no such spacing. The result therefore always completes a class name.
    return theme.spacingName(id ? *id : fallback).value_or(fallback);
}

std::string pixels(const std::optional<float>& side)
{
    // Includes the closing bracket, so callers write just the opening part: "mt-[" followed by 1.5
    // gives "mt-[1.5px]". A side that is not set counts as 0.
    return numberText(side.value_or(0.0f)) + "px]";
}

std::string marginText(const SpacingValue& value, const ZelvoTheme& theme)
{
    // useCustomSpacing decides for all four sides at once: either the numbers are used and the ids
    // ignored, or the reverse. With no ids and none of the fallbacks known to the theme, the
    // result is "mt-4 mb-4 ml-4 mr-4".
    if (value.useCustomSpacing)
        return "mt-[" + pixels(value.top) + " mb-[" + pixels(value.bottom) + " ml-[" + pixels(value.left) + " mr-[" + pixels(value.right);
    return "mt-" + spacingToken(theme, value.topSpacingId, "4") + " mb-" + spacingToken(theme, value.bottomSpacingId, "4") + " ml-"
        + spacingToken(theme, value.leftSpacingId, "4") + " mr-" + spacingToken(theme, value.rightSpacingId, "4");
}

// Only the left side matters for an indent, and it becomes padding instead of margin, "pl-6" by
// default.
std::string indentText(const SpacingValue& value, const ZelvoTheme& theme)
{
    if (value.useCustomSpacing)
        return "pl-[" + pixels(value.left);
    return "pl-" + spacingToken(theme, value.leftSpacingId, "6");
}

// Takes just the top and bottom, so horizontal values in the setting have no effect on list items.
// The default is "mt-2 mb-2".
std::string itemSpacingText(const SpacingValue& value, const ZelvoTheme& theme)
{
    if (value.useCustomSpacing)
        return "mt-[" + pixels(value.top) + " mb-[" + pixels(value.bottom);
    return "mt-" + spacingToken(theme, value.topSpacingId, "2") + " mb-" + spacingToken(theme, value.bottomSpacingId, "2");
}

// This helper and the next two repeat those in TailwindTypography.cpp, where unnamed namespaces
// keep them local as well. List classes are built here and tag classes there, so a change to one
// set has to be carried over for lists and paragraphs to match.
std::optional<std::string> prefixed(const char* prefix, const std::optional<std::string>& token)
{
    return token ? std::optional<std::string>(prefix + *token) : std::nullopt;
}

std::optional<std::string> flag(const std::optional<bool>& value, const char* className)
{
    return value.value_or(false) ? std::optional<std::string>(className) : std::nullopt;
}

std::optional<std::string> number(const char* prefix, const std::optional<double>& value, const char* suffix)
{
    return value ? std::optional<std::string>(prefix + numberText(*value) + suffix) : std::nullopt;
}

std::vector<Typography::Styles> stylesOf(const ZelvoTheme::List<TNTailwind::Typography>& typographies, const ZelvoTheme& theme)
{
    std::vector<Typography::Styles> blocks;
    blocks.reserve(typographies.size());
    // Null entries are skipped, so the result can be shorter than the list; the order is kept.
    for (const auto& typography : typographies)
        if (typography)
            blocks.push_back(Typography::Styles::from(*typography, theme));
    return blocks;
}

}

Style Style::from(const TypographyStyle& style, const ZelvoTheme& theme)
{
    Style resolved;
    // An id the index does not know, or one with a null entry, leaves fontFamily empty, and the
    // style then gets no font family class.
    auto family = theme.indexedFontFamilies.find(style.fontFamily.value().value_or(""));
    if (family != theme.indexedFontFamilies.end() && family->second)
        resolved.fontFamily = family->second->tailwindName();
    resolved.fontSize = theme.fontStyleName(style.fontSize.value().value_or(""));
    // One lookup gives both the light and the dark name of a colour; the link colours below work
    // the same way.
    TailwindColorNames text = tailwindColorNames(style.color.value(), theme);
    resolved.textColor = text.light;
    resolved.textColorDark = text.dark;
    if (auto margin = style.margin.value())
        resolved.margin = marginText(*margin, theme);
    resolved.bold = style.bold.value();
    resolved.italic = style.italic.value();
    resolved.underline = style.underline.value();
    resolved.fontWeight = style.fontWeight.value();
    // The only field here with a numeric default: a style without a line height gets 1.0 and so
    // still carries a "leading-" class. The other numbers stay empty when unset and produce none.
    resolved.lineHeight = style.lineHeight.value().value_or(1.0);
    resolved.letterSpacing = style.letterSpacing.value();
    resolved.alignment = style.alignment.value();
    resolved.transform = style.transform.value();
    resolved.linkUnderline = style.linkUnderline.value();
    resolved.linkUnderlineHover = style.linkUnderlineHover.value();
    resolved.linkUnderlineVisited = style.linkUnderlineVisited.value();
    TailwindColorNames link = tailwindColorNames(style.linkColor.value(), theme);
    TailwindColorNames hover = tailwindColorNames(style.linkColorHover.value(), theme);
    TailwindColorNames visited = tailwindColorNames(style.linkColorVisited.value(), theme);
    resolved.linkTextColor = link.light;
    resolved.linkTextColorDark = link.dark;
    resolved.linkTextColorHover = hover.light;
    resolved.linkTextColorDarkHover = hover.dark;
    resolved.linkTextColorVisited = visited.light;
    resolved.linkTextColorDarkVisited = visited.dark;
    // Has to come after the assignments above, which would otherwise fill the dark names in again.
    // With them cleared no "dark:text-" class is written, and lists follow without a check of
    // their own because they copy textColorDark from the resolved body.
    if (!theme.allowDarkMode) {
        resolved.textColorDark.reset();
        resolved.linkTextColorDark.reset();
        resolved.linkTextColorDarkHover.reset();
        resolved.linkTextColorDarkVisited.reset();
    }
    return resolved;
}

// body is the resolved style, not the theme's setting, so its tokens need only their prefixes.
// Alignment, margin, background and link fields are not carried over to the list.
ListStyleConfig ListStyleConfig::from(const TypographyListStyle& listStyle, const Style& body, const ZelvoTheme& theme)
{
    ListStyleConfig config;
    config.unorderedType = TypographyListStyle::rawValue(listStyle.unorderedType.value());
    config.orderedType = TypographyListStyle::rawValue(listStyle.orderedType.value());
    config.markerPosition = TypographyListStyle::rawValue(listStyle.markerPosition.value());
    if (auto indent = listStyle.indent.value())
        config.indent = indentText(*indent, theme);
    // Without a spacing setting itemSpacing stays empty, and the encoder then writes no li rule.
    if (auto itemSpacing = listStyle.itemSpacing.value())
        config.itemSpacing = itemSpacingText(*itemSpacing, theme);
    config.fontFamilyClass = prefixed("font-", body.fontFamily);
    config.fontSizeClass = prefixed("text-", body.fontSize);
    config.fontWeightClass = number("font-[", body.fontWeight, "]");
    config.boldClass = flag(body.bold, "font-bold");
    config.italicClass = flag(body.italic, "italic");
    config.underlineClass = flag(body.underline, "underline");
    config.textLineHeightClass = number("leading-[", body.lineHeight, "]");
    config.textLetterSpacingClass = number("tracking-[", body.letterSpacing, "rem]");
    config.textTransformClass = body.transform;
    config.textColorClass = prefixed("text-", body.textColor);
    config.textColorDarkClass = prefixed("dark:text-", body.textColorDark);
    return config;
}

Typography::Styles Typography::Styles::from(const TNTailwind::Typography& typography, const ZelvoTheme& theme)
{
    Styles block;
    block.name = typography.tailwindName();
    auto resolve = [&theme](const std::shared_ptr<TypographyStyle>& style) {
        // A tag the theme leaves out stays empty instead of getting a default style, so no rule is
        // written for it.
        return style ? std::optional<Style>(Style::from(*style, theme)) : std::nullopt;
    };
    block.body = resolve(typography.body);
    block.h1 = resolve(typography.h1);
    block.h2 = resolve(typography.h2);
    block.h3 = resolve(typography.h3);
    block.h4 = resolve(typography.h4);
    block.h5 = resolve(typography.h5);
    block.h6 = resolve(typography.h6);
    block.quote = resolve(typography.quote);
    block.code = resolve(typography.code);
    // Reads block.body, so it must stay below the line that resolves it. If the typography has no
    // body, the list is built from a default Style.
    if (typography.list)
        block.listStyle = ListStyleConfig::from(*typography.list, block.body.value_or(Style {}), theme);
    return block;
}

// The two public entry points differ only in the theme list they read, and the blocks of one never
// mix with those of the other.
std::vector<Typography::Styles> Typography::baseTypographyStyles(const ZelvoTheme& theme)
{
    return stylesOf(theme.baseTypographies.value(), theme);
}

std::vector<Typography::Styles> Typography::typographyStyles(const ZelvoTheme& theme)
{
    return stylesOf(theme.typographies.value(), theme);
}

}
