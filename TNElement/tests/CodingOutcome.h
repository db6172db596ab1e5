#pragma once

#include <Platform/CodingError.h>
#include <Platform/JSONCoding.h>

#include <functional>
#include <string>
#include <string_view>

namespace TNElementTests {

/// The value decoded from `json` and written back compactly, or "<error kind> at <path>" when decoding
/// fails.
template <typename T>
std::string codingOutcome(std::string_view json)
{
    try {
        auto value = Platform::JSONDecoder().decode<T>(json);
        return Platform::JSONEncoder().encodeToString(value);
    } catch (const Platform::DecodingError& error) {
        return std::string(Platform::toString(error.kind())) + " at " + Platform::describe(error.codingPath());
    }
}

using CodingOutcome = std::function<std::string(std::string_view)>;

}
