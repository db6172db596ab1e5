#pragma once

#include "TNElement/DevProperties.h"

#include <Platform/JSONCoding.h>
#include <TNZelvoIL/ContextValue.h>

#include <string>
#include <string_view>

namespace TNElementTests {

/// One property read from its JSON text.
inline TNElement::Dev::Property devProperty(std::string_view json)
{
    auto parsed = std::make_shared<const Platform::JSON>(Platform::JSON::parse(json));
    return TNElement::Dev::Property::read(parsed);
}

inline std::string compact(const Platform::JSON& json) { return json.dump(); }

/// Default values as their persisted JSON, by name.
inline std::string persisted(const std::map<std::string, TNZelvoIL::ContextValue>& values)
{
    Platform::JSON out = Platform::JSON::object();
    for (const auto& [name, value] : values) {
        Platform::JSON item;
        Platform::Encoder encoder(item);
        value.encode(encoder);
        out[name] = std::move(item);
    }
    return out.dump();
}

/// Drops every "id" and "identifier" key, so packaged JSON compares without its fresh UUIDs.
inline Platform::JSON withoutIds(Platform::JSON json)
{
    if (json.is_object()) {
        json.erase("id");
        json.erase("identifier");
        for (auto& [key, value] : json.items())
            value = withoutIds(value);
    } else if (json.is_array()) {
        for (auto& value : json)
            value = withoutIds(value);
    }
    return json;
}

/// The packaged property of a dev property as JSON without ids; "none" without a kind.
inline std::string packaged(const TNElement::Dev::Property& property)
{
    auto converted = property.elementProperty();
    if (!converted)
        return "none";
    Platform::JSON out;
    Platform::Encoder encoder(out);
    converted->encode(encoder);
    return withoutIds(out).dump();
}

}
