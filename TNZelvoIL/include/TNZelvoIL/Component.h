#pragma once

#include <Platform/AnyValue.h>
#include <Platform/Forward.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace TNZelvoIL {

/// The kind of an editable component in a template. JSON: its raw value.
enum class Component { text, richtext, markdown, html, image, dropzone, anchor };

/// "text", "richtext", ...
std::string_view rawValue(Component);
/// Exact, case-sensitive match of a raw value; nothing for any other text.
std::optional<Component> componentFromRawValue(std::string_view);

/// One argument of a component, resource, include or portal segment (TNTemplate.Component.Arg).
/// Read from JSON its value is an std::int64_t, a bool or a std::string, or absent.
struct ComponentArg {
    std::optional<Platform::AnyValue> value;

    friend bool operator==(const ComponentArg&, const ComponentArg&) = default;

    /// Text view: an integer's decimal digits, a text itself; a boolean or no value gives the empty text.
    std::string stringValue() const;
    /// Integer view: an integer itself; a text only when it spells a decimal integer (one optional sign,
    /// digits, within range), else nothing; no value gives 0; other numbers are cut toward zero; a
    /// boolean and every other kind give 0.
    std::optional<std::int64_t> intValue() const;
    /// Truth: a boolean itself, an integer greater than 0, only the exact text "true"; nothing else.
    bool boolValue() const;

    /// An integer within the signed 64-bit range, true or false, or a string gives that value; any other
    /// number, an array or an object gives no value. Throws Platform::DecodingError (valueNotFound) for null.
    static ComponentArg decode(const Platform::Decoder&);
    /// Integers, booleans and strings as themselves; no value, or any other kind, as {}.
    void encode(Platform::Encoder&) const;
};

/// Arguments by name.
using ComponentArgs = std::map<std::string, ComponentArg>;

}

template <>
struct Platform::Coding<TNZelvoIL::Component> {
    /// Throws DecodingError (dataCorrupted) for a text that is not one of the seven raw values.
    static TNZelvoIL::Component decode(const Decoder&);
    static void encode(Encoder&, TNZelvoIL::Component);
};
