/*
 * Exposes a color to scripts. The four C++ accessors delegate to the TNZelvoExtensions helpers,
 * and scriptObject() wraps a native object with four script functions of the same names that call
 * those accessors. Nothing is cached, so each call converts the color again.
 */
#include "TNZelvoIL/JSColor.h"

#include <Platform/AnyValue.h>
#include <Platform/JavaScriptContext.h>
#include <TNZelvoExtensions/ColorHelpers.h>

#include <span>

namespace TNZelvoIL {

using Platform::JavaScriptContext;
using Platform::JavaScriptValue;

std::array<double, 3> JSColor::rgb() const { return TNZelvoExtensions::rgb(color); }
std::array<double, 4> JSColor::rgba() const { return TNZelvoExtensions::rgba(color); }
std::string JSColor::rgbHex() const { return TNZelvoExtensions::rgbHexString(color); }
std::string JSColor::rgbaHex() const { return TNZelvoExtensions::rgbaHexString(color); }

namespace {

// Keeps the component order and takes the length from the type: rgb() gives a script array of
// three numbers, rgba() one of four.
template <std::size_t N>
JavaScriptValue numbers(JavaScriptContext& context, const std::array<double, N>& components)
{
    std::array<JavaScriptValue, N> values;
    for (std::size_t index = 0; index < N; ++index)
        values[index] = context.number(components[index]);
    return context.array(values);
}

}

JavaScriptValue JSColor::scriptObject(JavaScriptContext& context) const
{
    JavaScriptValue object = context.nativeObject({}, Platform::AnyValue::object(*this));
    // Each method works on its own copy: the object may outlive this value.
    JSColor self = *this;
    // The lambda's own context parameter hides the outer one, so results are made in the context
    // of the call and no reference to scriptObject()'s argument is kept. Script arguments are
    // ignored.
    object.setProperty("rgb", context.function("rgb", [self](JavaScriptContext& context, auto) { return numbers(context, self.rgb()); }));
    object.setProperty("rgba", context.function("rgba", [self](JavaScriptContext& context, auto) { return numbers(context, self.rgba()); }));
    object.setProperty("rgbHex", context.function("rgbHex", [self](JavaScriptContext& context, auto) { return context.string(self.rgbHex()); }));
    object.setProperty("rgbaHex", context.function("rgbaHex", [self](JavaScriptContext& context, auto) { return context.string(self.rgbaHex()); }));
    return object;
}

}
