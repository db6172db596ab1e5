/*
 * Sorts dynamic values into the kinds that element values work with, and reads their payloads. A
 * caller asks elementKind first and then uses the reader that fits: a reader does not report a
 * wrong kind but falls back to false, 0 or an empty list. Generic Number objects and plainly typed
 * payloads take separate branches, since the same kind can arrive in either form. The two text
 * parsers put a range rule on top of the shared number parsing.
 */
#include "values/ElementValueKinds.h"

#include "TNZelvoIL/ContextValue.h"
#include "TNZelvoIL/ValueText.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace TNZelvoIL {

namespace {

bool spellsInfinity(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find("inf") != std::string::npos;
}

// Passes a parsed number through unless it is infinite without the text saying so: as a float,
// "1e39" is above the largest value and gives nothing, while "-inf" keeps its infinity. A missing
// value stays missing.
template <typename Number>
std::optional<Number> inRange(std::optional<Number> value, std::string_view text)
{
    // The C library answers an overflow with an infinity; only a spelled-out infinity may give one.
    if (value && std::isinf(*value) && !spellsInfinity(text))
        return std::nullopt;
    return value;
}

}

ElementKind elementKind(const std::optional<Platform::AnyValue>& value)
{
    if (!value)
        return ElementKind::nothing;
    using Kind = Platform::AnyValue::Kind;
    switch (value->kind()) {
    case Kind::number:
        switch (value->as<Platform::AnyValue::Number>()->kind()) {
        case Platform::AnyValue::Number::Kind::integer: return ElementKind::integer;
        case Platform::AnyValue::Number::Kind::floating: return ElementKind::float64;
        case Platform::AnyValue::Number::Kind::boolean: return ElementKind::boolean;
        }
        break;
    case Kind::boolean: return ElementKind::boolean;
    case Kind::integer: return ElementKind::integer;
    case Kind::float32: return ElementKind::float32;
    case Kind::float64: return ElementKind::float64;
    case Kind::string: return ElementKind::string;
    case Kind::date: return ElementKind::date;
    case Kind::color: return ElementKind::color;
    case Kind::array: return ElementKind::array;
    case Kind::dictionary: return ElementKind::dictionary;
    case Kind::object:
        if (value->as<ContextValue::Array>())
            return ElementKind::array;
        if (value->as<ContextValue::Dictionary>())
            return ElementKind::dictionary;
        break;
    // Null is a value that is present, so it ends as other; the kind nothing is kept for an empty
    // optional.
    case Kind::null: break;
    }
    return ElementKind::other;
}

std::vector<Platform::AnyValue> arrayItems(const Platform::AnyValue& value)
{
    if (auto* items = value.as<Platform::AnyValue::Array>())
        return *items;
    std::vector<Platform::AnyValue> wrapped;
    if (auto* items = value.as<ContextValue::Array>()) {
        wrapped.reserve(items->size());
        for (const auto& item : *items)
            wrapped.push_back(Platform::AnyValue::object(item));
    }
    return wrapped;
}

// A generic number is true when it is not zero. A payload that is neither a Number nor a bool
// gives false.
bool booleanOf(const Platform::AnyValue& value)
{
    if (auto* number = value.as<Platform::AnyValue::Number>())
        return number->doubleValue() != 0;
    auto* boolean = value.as<bool>();
    return boolean && *boolean;
}

// A generic number without an exact 64-bit integer form gives 0, not a rounded value.
std::int64_t integerOf(const Platform::AnyValue& value)
{
    if (auto* number = value.as<Platform::AnyValue::Number>())
        return number->exactInt64().value_or(0);
    auto* integer = value.as<std::int64_t>();
    return integer ? *integer : 0;
}

double doubleOf(const Platform::AnyValue& value)
{
    if (auto* number = value.as<Platform::AnyValue::Number>())
        return number->doubleValue();
    auto* number = value.as<double>();
    return number ? *number : 0;
}

std::optional<double> parseFloatingText(std::string_view text)
{
    return inRange(parseDouble(text), text);
}

std::optional<float> parseSingleText(std::string_view text)
{
    return inRange(parseFloat(text), text);
}

}
