#pragma once

// One shadow layer as CSS text. Offsets of outer shadows are doubled, inset box-shadow offsets kept, the blur
// radius is multiplied by 1.8; every length is then cut toward zero to whole pixels (a non-finite or huge
// length is clamped to the 64-bit range, NaN counts as 0). The separator goes between the parts: a blank
// for CSS, "_" inside a Tailwind arbitrary-value class.

#include <Platform/Color.h>

#include <string>
#include <string_view>

namespace TNZelvoExtensions {

/// "X S Y S BL S 0px S rgba(R,G,B,A)" with "inset" first for an inner shadow. Components are clamped to
/// 0...1; a colour with a non-finite component has no sRGB form and gives the empty text.
std::string boxShadowCSS(std::string_view separator, bool inner, double x, double y, double radius, const Platform::Color& color);
/// "drop-shadow(X S Y S BL S rgba(...))", or without the function around it for a Tailwind configuration.
std::string dropShadowCSS(std::string_view separator, double x, double y, double radius, const Platform::Color& color,
    bool formatForTailwindConfig);
/// "X S Y S BL S rgba(...)".
std::string textShadowCSS(std::string_view separator, double x, double y, double radius, const Platform::Color& color);

}
