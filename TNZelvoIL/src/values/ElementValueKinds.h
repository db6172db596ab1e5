#pragma once

#include <Platform/AnyValue.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNZelvoIL {

// The kinds that element values tell apart. Generic numbers count as the kind they stand for.
enum class ElementKind { nothing, boolean, integer, float32, float64, string, date, color, array, dictionary, other };

// Lists and maps of context values (a context value's payload) count as arrays and dictionaries.
ElementKind elementKind(const std::optional<Platform::AnyValue>& value);

// The items of an array kind, each as a dynamic value (context values as objects); empty otherwise.
std::vector<Platform::AnyValue> arrayItems(const Platform::AnyValue& value);

// The payload of a value of the boolean, integer and float64 kinds (typed or generic).
bool booleanOf(const Platform::AnyValue& value);
std::int64_t integerOf(const Platform::AnyValue& value);
double doubleOf(const Platform::AnyValue& value);

// The floating text rule: the whole text a C-locale number (no leading white space, nothing after it),
// its magnitude within the type's range (an explicit infinity is accepted).
std::optional<double> parseFloatingText(std::string_view text);
std::optional<float> parseSingleText(std::string_view text);

}
