/*
 * Formats shadow parameters as CSS values for box shadows, drop shadows and text shadows. Each
 * public function renders the color first and returns an empty string if a component is not
 * finite; otherwise it joins the pixel lengths and the color with the caller's separator.
 */
#include "TNZelvoExtensions/ShadowCSS.h"

#include "TNZelvoExtensions/IntegerConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace TNZelvoExtensions {

namespace {

std::optional<std::string> rgbaFunction(const Platform::Color& color)
{
    for (double component : { color.red, color.green, color.blue, color.alpha })
        if (!std::isfinite(component))
            return std::nullopt;
    auto fraction = [](double component) { return std::clamp(component, 0.0, 1.0); };
    // Cuts rather than rounds: 0.5 gives 127. The finite check above must come first, as
    // converting NaN to int is undefined.
    auto channel = [&](double component) { return static_cast<int>(fraction(component) * 255); };
    char text[48];
    std::snprintf(text, sizeof text, "rgba(%d,%d,%d,%0.2f)", channel(color.red), channel(color.green), channel(color.blue),
        fraction(color.alpha));
    return std::string(text);
}

std::string pixels(double length)
{
    return std::to_string(truncatedInt64(length)) + "px";
}

// X, Y and BL with the separator after each.
std::string geometry(std::string_view separator, double x, double y, double radius, double offsetFactor)
{
    std::string out;
    // With x 2, y 3, radius 5 and a factor of 2 the lengths are 4, 6 and 9; the factor leaves the
    // radius alone.
    for (double length : { x * offsetFactor, y * offsetFactor, radius * 1.8 }) {
        out += pixels(length);
        out += separator;
    }
    return out;
}

}

std::string boxShadowCSS(std::string_view separator, bool inner, double x, double y, double radius, const Platform::Color& color)
{
    auto rgba = rgbaFunction(color);
    if (!rgba)
        return "";
    std::string out;
    if (inner) {
        out += "inset";
        out += separator;
    }
    // Inset shadows keep their offsets, outer ones double them.
    out += geometry(separator, x, y, radius, inner ? 1 : 2);
    out += "0px";
    out += separator;
    out += *rgba;
    return out;
}

std::string dropShadowCSS(std::string_view separator, double x, double y, double radius, const Platform::Color& color,
    bool formatForTailwindConfig)
{
    auto rgba = rgbaFunction(color);
    if (!rgba)
        return "";
    auto value = geometry(separator, x, y, radius, 2) + *rgba;
    // The Tailwind form is the bare value, without the filter function around it.
    return formatForTailwindConfig ? value : "drop-shadow(" + value + ")";
}

std::string textShadowCSS(std::string_view separator, double x, double y, double radius, const Platform::Color& color)
{
    auto rgba = rgbaFunction(color);
    if (!rgba)
        return "";
    return geometry(separator, x, y, radius, 2) + *rgba;
}

}
