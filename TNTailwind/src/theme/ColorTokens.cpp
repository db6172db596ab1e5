/*
 * Turns a theme colour value into its light and dark Tailwind colour names. Each side runs through
 * colorToken, which gives a name only when the strip id resolves and the theme holds a strip of
 * that name; otherwise that side stays empty.
 */
#include "TNTailwind/theme/ColorTokens.h"

#include "TNTailwind/ZelvoTheme.h"

namespace TNTailwind {

namespace {

std::optional<std::string> colorToken(const std::string& stripId, TNZelvoExtensions::Brightness shade, const ZelvoTheme& theme)
{
    if (stripId == ColorStrip::noneId())
        return std::nullopt;
    std::string token;
    if (ColorStrip::standardNames().contains(stripId)) {
        token = stripId;
    } else {
        auto strip = theme.colorStrip(stripId);
        if (!strip)
            return std::nullopt;
        token = strip->tailwindName();
    }
    if (!theme.colorStripNameExists(token))
        return std::nullopt;
    // A strip token "blue" with a shade whose raw value is 500 gives "blue-500".
    return token + "-" + std::to_string(shade.rawValue());
}

}

TailwindColorNames tailwindColorNames(const std::optional<TNZelvoExtensions::TNThemeColorValue>& value, const ZelvoTheme& theme)
{
    TailwindColorNames names;
    if (!value)
        return names;
    names.light = colorToken(value->colorStripId, value->shade, theme);
    // One half without the other leaves the dark name empty.
    if (value->darkColorStripId && value->darkShade)
        names.dark = colorToken(*value->darkColorStripId, *value->darkShade, theme);
    return names;
}

}
