#pragma once

#include <Platform/Color.h>
#include <Platform/JavaScriptValue.h>

#include <array>
#include <string>

namespace Platform {
class JavaScriptContext;
}

namespace TNZelvoIL {

/// A colour property as hook scripts see it: an object with the methods rgb(), rgba(), rgbHex() and
/// rgbaHex(). The components are the colour's sRGB ones times 255 (opaque black for a colour with a
/// component that is not finite).
class JSColor {
public:
    explicit JSColor(Platform::Color color)
        : color(color)
    {
    }

    Platform::Color color;

    /// Red, green and blue times 255, fractions kept, nothing clamped.
    std::array<double, 3> rgb() const;
    /// rgb() and alpha times 255 (255 when opaque).
    std::array<double, 4> rgba() const;
    /// "#rrggbb" in lower case; components are clamped to 0...255, so the text is always valid CSS.
    std::string rgbHex() const;
    /// "#rrggbbaa", clamped as rgbHex().
    std::string rgbaHex() const;

    /// A new script object holding a copy of this colour, with the four methods. It converts back to
    /// a JSColor (Platform::JavaScriptValue::toAnyValue).
    Platform::JavaScriptValue scriptObject(Platform::JavaScriptContext& context) const;

    friend bool operator==(const JSColor&, const JSColor&) = default;
};

}
