/*
 * Builds a Tailwind configuration from a theme: Config::from makes the full one,
 * Config::creatingBaseConfig a smaller one from the base lists alone. Both hand the theme to a
 * Theme factory, which runs the item lists through entries with a TokenRule for the key and a
 * converter for the value. In the full form the base lists fill the main sections, while custom
 * colours, sizes, fonts and shadows go to the extend sections, which Tailwind adds to the main
 * ones. The theme is only read, so a later edit of it needs a new call to show.
 */
#include "TNTailwind/TailwindConfig.h"

#include "TNTailwind/ZelvoTheme.h"
#include "theme/ItemNames.h"

#include <TNZelvoExtensions/CollectionHelpers.h>
#include <TNZelvoExtensions/ColorHelpers.h>
#include <TNZelvoExtensions/NumberHelpers.h>
#include <TNZelvoExtensions/StringHelpers.h>

namespace TNTailwind::Tailwind {

namespace {

using Theme = Config::Theme;

// How an item's name becomes the token of its entry.
enum class TokenRule {
    standardOrSafe, ///< a standard name (exact) unchanged, else safeTailwindName lower-cased
    lowercased, ///< "DEFAULT" for any "default", a standard lower-cased name, else safeTailwindName of it
    ownName, ///< the item's own tailwindName()
    safeFilename, ///< safeFilename lower-cased
    classPrefix, ///< a screen's class prefix
    screenName, ///< a screen's name
};

// Every item type needs a name and standardNames(), even under a rule that uses neither, because
// those cases are compiled for each type. tailwindName() and classPrefix are checked at compile
// time instead; a type without them leaves the switch and gets its plain name.
template <class Item>
std::string token(TokenRule rule, const Item& item)
{
    switch (rule) {
    case TokenRule::standardOrSafe:
        // With DefaultToken::no a name such as "default" gets no special "DEFAULT" token.
        return detail::tailwindToken(item.name.value(), Item::standardNames(), detail::DefaultToken::no, detail::SafeForm::tailwindName);
    case TokenRule::lowercased:
        return detail::lowercaseTailwindToken(item.name.value(), Item::standardNames());
    case TokenRule::ownName:
        if constexpr (requires { item.tailwindName(); })
            return item.tailwindName();
        break;
    case TokenRule::safeFilename:
        return detail::lowercased(TNZelvoExtensions::safeFilename(item.name.value()));
    case TokenRule::classPrefix:
        if constexpr (requires { item.classPrefix; })
            return item.classPrefix.value();
        break;
    case TokenRule::screenName:
        return item.name.value();
    }
    return item.name.value();
}

// One entry per item in list order; a later item of an equal token replaces the earlier one's value in place.
template <class Value, class Item, class Make>
TokenMap<Value> entries(const std::vector<std::shared_ptr<Item>>& items, TokenRule rule, Make&& make)
{
    TokenMap<Value> map;
    // Null items are skipped, so a hole in a list costs one entry and not the whole section.
    for (const auto& item : items)
        if (item)
            map.set(token(rule, *item), make(*item));
    return map;
}

// Works like entries but keeps what the map already holds: a token already present gets the new
// value, a new one is added.
template <class Value, class Item, class Make>
void appendEntries(TokenMap<Value>& map, const std::vector<std::shared_ptr<Item>>& items, TokenRule rule, Make&& make)
{
    for (const auto& item : items)
        if (item)
            map.set(token(rule, *item), make(*item));
}

std::string pixelText(std::int64_t pixels)
{
    return std::to_string(pixels) + "px";
}

// The shortest round-trip text with at least one decimal, in rem.
template <class Item>
std::string remText(const Item& item)
{
    return TNZelvoExtensions::standardText(item.remValue.value()) + "rem";
}

// rem × 16 rounded half away from zero, saturated, NaN as 0.
template <class Item>
std::string wholePixelText(const Item& item)
{
    // For example 0.3 rem is 4.8 pixels and gives "5px".
    return pixelText(pixelValue(item.remValue.value()));
}

Theme::Screen screenValue(const Screen& screen)
{
    return { pixelText(screen.pixels.value()) };
}

Theme::Shadow boxShadowEntry(const Shadow& shadow)
{
    return { shadow.boxShadowValue() };
}

std::vector<std::string> dropShadowEntry(const Shadow& shadow)
{
    // Stays a list because a CSS filter takes one shadow per drop-shadow() function, whereas
    // box-shadow and text-shadow take all layers in a single value.
    return shadow.dropShadowValues();
}

Theme::Shadow textShadowEntry(const Shadow& shadow)
{
    return { shadow.textShadowValue() };
}

// The same for every theme. Keys and values are equal because the tokens are themselves CSS
// list-style-type keywords.
const TokenMap<std::string>& listStyles()
{
    static const TokenMap<std::string> map { { "none", "none" }, { "disc", "disc" }, { "decimal", "decimal" }, { "circle", "circle" },
        { "square", "square" }, { "decimal-leading-zero", "decimal-leading-zero" }, { "lower-alpha", "lower-alpha" },
        { "upper-alpha", "upper-alpha" }, { "lower-roman", "lower-roman" }, { "upper-roman", "upper-roman" } };
    return map;
}

}

Theme::Color Theme::Color::from(const ColorStrip& colorStrip)
{
    using Brightness = TNZelvoExtensions::Brightness;
    TokenMap<std::string> shades;
    const bool custom = colorStrip.useCustomSwatches.value();
    // One local copy serves both find and end below; iterators from two separate value() calls
    // could belong to different maps.
    const ColorStrip::SwatchMap swatches = custom ? colorStrip.customSwatches.value() : colorStrip.swatches.value();
    // DEFAULT is the colour used when a class names no shade. A custom strip takes it from its
    // shade 500, a generated one from the strip's own colour, whatever its swatches hold.
    if (custom) {
        // A custom strip without its shade 500 breaks the strips' own rule; it simply has no DEFAULT.
        if (auto middle = swatches.find(Brightness::fiveHunred); middle != swatches.end())
            shades.set("DEFAULT", middle->second.hex);
    } else
        shades.set("DEFAULT", TNZelvoExtensions::rgbHexString(colorStrip.color.value()));
    // Walks the shades in the fixed order of allCases and leaves out those the strip lacks.
    for (Brightness shade : Brightness::allCases)
        if (auto swatch = swatches.find(shade); swatch != swatches.end())
            shades.set(shade.stringValue(), swatch->second.hex);
    // A colour carries either a single text or a shade map; here the text stays empty. The
    // "transparent" entry in Theme::from is the opposite case.
    return { std::nullopt, std::move(shades) };
}

Theme::FontSize Theme::FontSize::from(const TNTailwind::FontStyle& fontStyle)
{
    const double size = fontStyle.fontSize.value();
    FontSize value { TNZelvoExtensions::remValue(size), std::nullopt };
    // A style with options but no line height gets 1.2 times its size: 20 gives 24, converted to
    // rem like the size itself.
    if (fontStyle.hasOptions())
        value.options = Options { TNZelvoExtensions::remValue(fontStyle.lineHeight.value().value_or(size * 1.2)) };
    return value;
}

Theme::FontFamily Theme::FontFamily::from(const TNTailwind::FontFamily& fontFamily)
{
    // A family with its own resources is addressed by its id alone, so renaming it leaves this
    // value unchanged, and its font names and web font are not listed.
    if (!fontFamily.resources.value().empty())
        return { { "font-" + fontFamily.id } };
    std::vector<std::string> fonts = fontFamily.fontNameList();
    if (auto webFont = fontFamily.googleFont.value(); webFont && !webFont->family.empty())
        fonts.push_back(webFont->family);
    // The web font may already be among the family's font names, hence the removal of duplicates.
    return { TNZelvoExtensions::distinct(fonts) };
}

Theme Theme::from(const ZelvoTheme& theme)
{
    Theme section;
    using R = TokenRule;

    // Disabled screens get no entry, nor do those at 0 pixels: a minimum width of 0 always
    // matches, so unprefixed classes already cover it.
    ZelvoTheme::List<TNTailwind::Screen> shownScreens;
    for (const auto& screen : theme.allScreens())
        if (screen && screen->enabled.value() && screen->pixels.value() > 0)
            shownScreens.push_back(screen);
    section.screens = entries<Screen>(shownScreens, R::classPrefix, screenValue);

    section.colors = entries<Color>(theme.baseColorStrips.value(), R::standardOrSafe, Color::from);
    // Set after the strips, so a strip whose token is "transparent" gives way to the keyword.
    section.colors->set("transparent", Color { "transparent", std::nullopt });

    // For v4 the base spacing section stays unset; custom spacings are still written to
    // extendSpacing below. "auto" has to follow the assignment, which creates the map it is added
    // to.
    if (theme.baseTailwindVersion != TailwindVersion::v4) {
        section.spacing = entries<std::string>(theme.baseSpacings.value(), R::ownName, remText<Spacing>);
        section.spacing->set("auto", "auto");
    }

    // Read once, so the three shadow sections and the extended text shadows come from the same
    // list.
    const auto baseShadows = theme.baseShadows.value();
    section.boxShadow = entries<Shadow>(baseShadows, R::lowercased, boxShadowEntry);
    section.dropShadow = entries<std::vector<std::string>>(baseShadows, R::lowercased, dropShadowEntry);
    section.textShadow = entries<Shadow>(baseShadows, R::lowercased, textShadowEntry);
    section.fontSize = entries<FontSize>(theme.baseFontStyles.value(), R::ownName, FontSize::from);
    section.fontFamily = entries<FontFamily>(theme.baseFontFamilies.value(), R::standardOrSafe, FontFamily::from);
    section.borderWidth = entries<std::string>(theme.baseBorderWidths.value(), R::lowercased, remText<BorderWidth>);
    section.borderRadius = entries<std::string>(theme.baseBorderRadii.value(), R::lowercased, remText<BorderRadius>);
    section.typography = Typography { Typography::baseTypographyStyles(theme) };
    section.listStyleType = listStyles();

    // Returning here leaves every extend section unset, so the theme's custom lists have no part
    // in those sections.
    if (theme.overrideCustomSettings.value())
        return section;

    const auto shadows = theme.shadows.value();
    section.extendColors = entries<Color>(theme.colorStrips.value(), R::standardOrSafe, Color::from);
    // Custom lengths are written in whole pixels, unlike the base ones in rem: 1.5 rem becomes
    // "24px" here.
    section.extendSpacing = entries<std::string>(theme.spacings.value(), R::ownName, wholePixelText<Spacing>);
    section.extendFontSize = entries<FontSize>(theme.fontStyles.value(), R::ownName, FontSize::from);
    section.extendFontFamily = entries<FontFamily>(theme.fontFamilies.value(), R::standardOrSafe, FontFamily::from);
    section.extendBoxShadow = entries<Shadow>(shadows, R::lowercased, boxShadowEntry);
    section.extendDropShadow = entries<std::vector<std::string>>(shadows, R::lowercased, dropShadowEntry);
    // Text shadows take the base shadows too, so a custom shadow of a base token replaces it here.
    section.extendTextShadow = entries<Shadow>(baseShadows, R::lowercased, textShadowEntry);
    appendEntries(*section.extendTextShadow, shadows, R::lowercased, textShadowEntry);
    section.extendBorderWidth = entries<std::string>(theme.borderWidths.value(), R::lowercased, wholePixelText<BorderWidth>);
    section.extendBorderRadius = entries<std::string>(theme.borderRadii.value(), R::lowercased, wholePixelText<BorderRadius>);
    section.extendTypography = Typography { Typography::typographyStyles(theme) };
    return section;
}

// Differs from Theme::from in more than size: screens are keyed by name and not filtered, so
// disabled and 0-pixel ones appear, no "transparent" or "auto" is added, and base spacings and
// font sizes go to the extend sections.
Theme Theme::creatingBaseConfig(const ZelvoTheme& fromTheme)
{
    Theme section;
    using R = TokenRule;
    section.screens = entries<Screen>(fromTheme.baseScreens.value(), R::screenName, screenValue);
    section.colors = entries<Color>(fromTheme.baseColorStrips.value(), R::standardOrSafe, Color::from);
    // The safeFilename rule lower-cases its result, so these entries never get the token
    // "DEFAULT".
    section.extendSpacing = entries<std::string>(fromTheme.baseSpacings.value(), R::safeFilename, wholePixelText<Spacing>);
    section.extendFontSize = entries<FontSize>(fromTheme.baseFontStyles.value(), R::safeFilename, FontSize::from);
    section.fontFamily = entries<FontFamily>(fromTheme.baseFontFamilies.value(), R::safeFilename, FontFamily::from);
    return section;
}

Config Config::from(const ZelvoTheme& theme)
{
    Config config;
    config.theme = Theme::from(theme);
    // Under "class" Tailwind applies dark variants only beneath an element carrying the dark
    // class, not by the system preference. Otherwise the field keeps its initial value.
    if (!theme.allowDarkMode)
        config.darkMode = "class";
    if (theme.legacyV3HoverOnTouch)
        config.legacyV3HoverOnTouch = true;
    return config;
}

Config Config::creatingBaseConfig(const ZelvoTheme& fromTheme)
{
    Config config;
    config.theme = Theme::creatingBaseConfig(fromTheme);
    return config;
}

}
