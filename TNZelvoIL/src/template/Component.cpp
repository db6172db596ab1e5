/*
 * Converts component types and component arguments to and from JSON. Component types go through a
 * name table that rawValue(), componentFromRawValue() and the Coding specialisation share.
 * Arguments are loosely typed: integers, booleans and strings are kept, and encode() tests for
 * those same types.
 */
#include "TNZelvoIL/Component.h"

#include <Platform/JSONCoding.h>

#include <utility>

namespace TNZelvoIL {

namespace {

// A new component type needs a row here, or it encodes as empty text and its name fails to decode.
constexpr std::pair<Component, std::string_view> componentNames[] {
    { Component::text, "text" },
    { Component::richtext, "richtext" },
    { Component::markdown, "markdown" },
    { Component::html, "html" },
    { Component::image, "image" },
    { Component::dropzone, "dropzone" },
    { Component::anchor, "anchor" },
};

}

std::string_view rawValue(Component component)
{
    for (const auto& [candidate, name] : componentNames) {
        if (candidate == component)
            return name;
    }
    return {};
}

std::optional<Component> componentFromRawValue(std::string_view text)
{
    for (const auto& [component, name] : componentNames) {
        if (name == text)
            return component;
    }
    return std::nullopt;
}

// Null throws, while a fraction, array or object is accepted and becomes an argument without a
// value.
ComponentArg ComponentArg::decode(const Platform::Decoder& decoder)
{
    const Platform::JSON& json = decoder.json();
    switch (json.type()) {
    case Platform::JSON::value_t::null:
        throw decoder.typeMismatch("Int64");
    case Platform::JSON::value_t::number_integer:
        return { Platform::AnyValue(json.get<std::int64_t>()) };
    case Platform::JSON::value_t::number_unsigned: {
        auto value = json.get<std::uint64_t>();
        // Integers are held as signed 64-bit so that encode() and the views need to look for one
        // integer type. 9223372036854775807 still fits; 9223372036854775808 leaves the argument
        // empty.
        if (value <= static_cast<std::uint64_t>(INT64_MAX))
            return { Platform::AnyValue(static_cast<std::int64_t>(value)) };
        return {};
    }
    case Platform::JSON::value_t::boolean:
        return { Platform::AnyValue(json.get<bool>()) };
    case Platform::JSON::value_t::string:
        return { Platform::AnyValue(json.get<std::string>()) };
    default:
        return {};
    }
}

void ComponentArg::encode(Platform::Encoder& encoder) const
{
    if (value) {
        if (auto integer = value->as<std::int64_t>())
            return encoder.encode(*integer);
        if (auto flag = value->as<bool>())
            return encoder.encode(*flag);
        if (auto text = value->as<std::string>())
            return encoder.encode(*text);
    }
    // Reached with no value or one of another type. decode() reads an object back as an empty
    // argument.
    encoder.container();
}

}

TNZelvoIL::Component Platform::Coding<TNZelvoIL::Component>::decode(const Decoder& decoder)
{
    std::string text = decoder.decode<std::string>();
    if (auto component = TNZelvoIL::componentFromRawValue(text))
        return *component;
    // Matching is exact, so "Text" with a capital throws here.
    throw decoder.dataCorrupted("Cannot initialize Component from invalid String value " + text);
}

void Platform::Coding<TNZelvoIL::Component>::encode(Encoder& encoder, TNZelvoIL::Component component)
{
    encoder.encode(TNZelvoIL::rawValue(component));
}
