/*
 * Turns resolved typography styles into nested CSS rules made of Tailwind class names.
 * Typography::encode writes an entry per block, and Styles::encode fills that entry's css object
 * by running through tagRules: Style::apply gathers the class names, Apply::encode writes them as
 * @apply keys, and the list rules follow. Style also has a plain field-by-field coding for its raw
 * values, which is separate from that path. Style::decode restores such a style, whereas
 * Typography::decode brings back no blocks.
 */
#include "TNTailwind/TailwindTypography.h"

#include <Platform/JSONCoding.h>
#include <TNZelvoExtensions/NumberHelpers.h>
#include <TNZelvoExtensions/StringHelpers.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cctype>
#include <initializer_list>

namespace TNTailwind::Tailwind {

std::string numberText(double value)
{
    return TNZelvoExtensions::standardText(value);
}

// Keeps a float argument a float up to the helper call. Through the double overload 0.1f would
// first widen to 0.10000000149011612.
std::string numberText(float value)
{
    return TNZelvoExtensions::standardText(value);
}

namespace {

using Style = Typography::Styles::Style;

// The present items joined by single spaces.
std::string joined(std::initializer_list<std::optional<std::string>> items)
{
    std::string text;
    // Only absent items are skipped, which lets callers list every possible class and leave the
    // selection to this loop.
    for (const std::optional<std::string>& item : items) {
        if (!item)
            continue;
        if (!text.empty())
            text += ' ';
        text += *item;
    }
    return text;
}

// An absent token stays absent, so joined() leaves the class out instead of writing a bare prefix.
std::optional<std::string> prefixed(const char* prefix, const std::optional<std::string>& token)
{
    return token ? std::optional<std::string>(prefix + *token) : std::nullopt;
}

// False and absent are alike: neither gives a class, so false does not write one that switches the
// look off.
std::optional<std::string> flag(const std::optional<bool>& value, const char* className)
{
    return value.value_or(false) ? std::optional<std::string>(className) : std::nullopt;
}

// Builds a class with a bracketed value: "leading-[" with 1.5 and "]" gives "leading-[1.5]".
std::optional<std::string> number(const char* prefix, const std::optional<double>& value, const char* suffix)
{
    return value ? std::optional<std::string>(prefix + numberText(*value) + suffix) : std::nullopt;
}

// The result is never empty, because an underline that is absent or false is spelled out as
// "no-underline". With no underline set and the colour "brand" it is "no-underline text-brand".
std::string linkClasses(const std::optional<bool>& underline, const std::optional<std::string>& color, const std::optional<std::string>& dark)
{
    return joined({ std::string(underline.value_or(false) ? "underline" : "no-underline"), prefixed("text-", color), prefixed("dark:text-", dark) });
}

// The class names are part of the key itself; the container opened under that key is left without
// entries. Callers check for empty class names first, so that no bare @apply is written.
void writeApply(Platform::KeyedEncodingContainer& rule, const std::string& classNames)
{
    rule.nestedContainer("@apply " + classNames);
}

// Pairs a CSS selector with the Styles member that supplies its look, so that one loop can serve
// all tags.
struct TagRule {
    const char* selector;
    std::optional<Style> Typography::Styles::*style;
};

// Rules are written in table order. The first selector passes over paragraphs directly inside a
// blockquote, which the quote entry covers with "blockquote p"; the two selectors should be
// changed together.
constexpr TagRule tagRules[] = {
    { ":not(blockquote) > p", &Typography::Styles::body },
    { "h1", &Typography::Styles::h1 },
    { "h2", &Typography::Styles::h2 },
    { "h3", &Typography::Styles::h3 },
    { "h4", &Typography::Styles::h4 },
    { "h5", &Typography::Styles::h5 },
    { "h6", &Typography::Styles::h6 },
    { "blockquote, blockquote p", &Typography::Styles::quote },
    { "code", &Typography::Styles::code },
};

}

std::optional<Style::Apply> Style::apply() const
{
    Apply apply;
    // The order here is the order in the output. Tokens get their prefix at this point, so
    // alignment "center" becomes "text-center", whereas transform and margin are inserted as they
    // are and must already be complete class names. A style with just bold and a line height of
    // 1.5 gives "font-bold leading-[1.5]".
    apply.classNames = joined({ prefixed("font-", fontFamily), prefixed("text-", fontSize), flag(bold, "font-bold"), flag(italic, "italic"),
        flag(underline, "underline"), number("leading-[", lineHeight, "]"), number("tracking-[", letterSpacing, "rem]"),
        prefixed("text-", textColor), prefixed("dark:text-", textColorDark), prefixed("bg-", backgroundColor),
        number("font-[", fontWeight, "]"), prefixed("text-", alignment), transform, margin });
    apply.linkClassNames = linkClasses(linkUnderline, linkTextColor, linkTextColorDark);
    // Hover and visited are built from their own fields and do not fall back to the plain link: an
    // unset hover underline gives "no-underline" even where linkUnderline is true.
    apply.linkHoverClassNames = linkClasses(linkUnderlineHover, linkTextColorHover, linkTextColorDarkHover);
    apply.linkVisitedClassNames = linkClasses(linkUnderlineVisited, linkTextColorVisited, linkTextColorDarkVisited);
    if (apply.classNames.empty() && apply.linkClassNames.empty())
        return std::nullopt;
    return apply;
}

// Nests the link states inside the "a" rule, where & refers to the link: "a" holds its own @apply,
// then "&:hover" and "&:visited" with theirs. The style's own classes stay outside, on the tag
// that the caller chose as key.
void Style::Apply::encode(Platform::Encoder& encoder) const
{
    Platform::KeyedEncodingContainer rule = encoder.container();
    if (!classNames.empty())
        writeApply(rule, classNames);
    if (linkClassNames.empty() && linkHoverClassNames.empty() && linkVisitedClassNames.empty())
        return;
    Platform::KeyedEncodingContainer link = rule.nestedContainer("a");
    if (!linkClassNames.empty())
        writeApply(link, linkClassNames);
    if (!linkHoverClassNames.empty()) {
        Platform::KeyedEncodingContainer hover = link.nestedContainer("&:hover");
        writeApply(hover, linkHoverClassNames);
    }
    if (!linkVisitedClassNames.empty()) {
        Platform::KeyedEncodingContainer visited = link.nestedContainer("&:visited");
        writeApply(visited, linkVisitedClassNames);
    }
}

namespace {

template <typename Body>
void eachStyleField(Body&& body)
{
    // Style::decode and Style::encode share this list, so a field added here is both read and
    // written under the same key. A field missing from it would be lost silently in both
    // directions.
    body("fontFamily", &Style::fontFamily);
    body("fontSize", &Style::fontSize);
    body("textColor", &Style::textColor);
    body("textColorDark", &Style::textColorDark);
    body("backgroundColor", &Style::backgroundColor);
    body("margin", &Style::margin);
    body("bold", &Style::bold);
    body("italic", &Style::italic);
    body("underline", &Style::underline);
    body("fontWeight", &Style::fontWeight);
    body("lineHeight", &Style::lineHeight);
    body("letterSpacing", &Style::letterSpacing);
    body("alignment", &Style::alignment);
    body("transform", &Style::transform);
    body("linkUnderline", &Style::linkUnderline);
    body("linkUnderlineHover", &Style::linkUnderlineHover);
    body("linkUnderlineVisited", &Style::linkUnderlineVisited);
    body("linkTextColor", &Style::linkTextColor);
    body("linkTextColorHover", &Style::linkTextColorHover);
    body("linkTextColorVisited", &Style::linkTextColorVisited);
    body("linkTextColorDark", &Style::linkTextColorDark);
    body("linkTextColorDarkHover", &Style::linkTextColorDarkHover);
    body("linkTextColorDarkVisited", &Style::linkTextColorDarkVisited);
}

}

Style Style::decode(const Platform::Decoder& decoder)
{
    Platform::KeyedDecodingContainer container = decoder.container();
    Style style;
    eachStyleField([&](const char* key, auto field) {
        using Value = typename std::remove_reference_t<decltype(style.*field)>::value_type;
        style.*field = container.decodeIfPresent<Value>(key);
    });
    return style;
}

// Writes the raw fields under their own names; the CSS form comes from apply() and Apply::encode
// instead.
void Style::encode(Platform::Encoder& encoder) const
{
    Platform::KeyedEncodingContainer container = encoder.container();
    eachStyleField([&](const char* key, auto field) { container.encodeIfPresent(key, this->*field); });
}

// Puts the marker classes first, then the text classes taken from the body style, then the indent.
// Type "disc" and position "outside" begin the text as "list-disc list-outside". Item spacing is
// not included, since it belongs to the li rule.
std::optional<std::string> Typography::Styles::ListStyleConfig::unorderedApply() const
{
    std::string text = joined({ "list-" + unorderedType, "list-" + markerPosition, fontFamilyClass, fontSizeClass, fontWeightClass, boldClass,
        italicClass, underlineClass, textLineHeightClass, textLetterSpacingClass, textTransformClass, textColorClass, textColorDarkClass, indent });
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// Differs from unorderedApply() only in the marker type; the remaining items should be kept the
// same in both.
std::optional<std::string> Typography::Styles::ListStyleConfig::orderedApply() const
{
    std::string text = joined({ "list-" + orderedType, "list-" + markerPosition, fontFamilyClass, fontSizeClass, fontWeightClass, boldClass,
        italicClass, underlineClass, textLineHeightClass, textLetterSpacingClass, textTransformClass, textColorClass, textColorDarkClass, indent });
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

void Typography::Styles::encode(Platform::Encoder& encoder) const
{
    Platform::KeyedEncodingContainer block = encoder.container();
    Platform::KeyedEncodingContainer css = block.nestedContainer("css");
    for (const TagRule& tag : tagRules) {
        const std::optional<Style>& style = this->*tag.style;
        // A tag without a style gets no rule at all, so its selector does not appear in the
        // output.
        if (!style)
            continue;
        if (std::optional<Style::Apply> apply = style->apply())
            css.encode(tag.selector, *apply);
    }
    if (!listStyle)
        return;
    // Absent class names write no rule, while present but empty ones still open the selector, just
    // without an @apply inside.
    auto listRule = [&css](const char* selector, const std::optional<std::string>& classNames) {
        if (!classNames)
            return;
        Platform::KeyedEncodingContainer rule = css.nestedContainer(selector);
        if (!classNames->empty())
            writeApply(rule, *classNames);
    };
    listRule("ul", listStyle->unorderedApply());
    listRule("ol", listStyle->orderedApply());
    // The spacing between items is already a finished class text and goes on li, apart from the
    // classes of the surrounding list.
    listRule("li", listStyle->itemSpacing);
}

void Typography::encode(Platform::Encoder& encoder) const
{
    Platform::KeyedEncodingContainer container = encoder.container();
    // DEFAULT goes out ahead of the blocks and does not depend on them, so it is there even when
    // styles is empty.
    container.encode("DEFAULT", std::string());
    for (const Styles& block : styles) {
        std::string key = TNZelvoExtensions::safeFilename(block.name);
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which a plain char may hold for bytes above 127.
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        container.encode(key, block);
    }
}

Typography Typography::decode(const Platform::Decoder& decoder)
{
    // The entries themselves are not turned back into Styles; the caller gets a default
    // Typography.
    decoder.container(); // an object, whatever it holds
    return {};
}

}
