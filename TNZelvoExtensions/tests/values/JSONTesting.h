#pragma once

// Round trips and failures of JSON forms, for the value record tests.

#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>
#include <optional>
#include <string>

template <typename T>
T decodeJSON(const std::string& text)
{
    return Platform::JSONDecoder().decode<T>(std::string_view(text));
}

template <typename T>
std::string encodeJSON(const T& value)
{
    return Platform::JSONEncoder { Platform::OutputFormatting::sortedKeys }.encodeToString(value);
}

/// The error a failed decode raises; fails the test when the text decodes.
template <typename T>
std::optional<Platform::DecodingError> decodingError(const std::string& text)
{
    try {
        decodeJSON<T>(text);
    } catch (const Platform::DecodingError& error) {
        return error;
    }
    ADD_FAILURE() << "decoded: " << text;
    return std::nullopt;
}
