/*
 * Reads a loosely typed component argument as text, integer or truth value, with a neutral result
 * when there is no value.
 */
#include "TNZelvoIL/Component.h"
#include "TNZelvoIL/TNElementValue.h"
#include "TNZelvoIL/ValueText.h"

namespace TNZelvoIL {

// Integers are written in decimal; a boolean gives empty text, as a missing value does.
std::string ComponentArg::stringValue() const
{
    if (!value)
        return {};
    if (auto text = value->as<std::string>())
        return *text;
    if (auto integer = value->as<std::int64_t>())
        return std::to_string(*integer);
    return {};
}

// A missing or unsuitable value gives 0, not nullopt, so nullopt can come only from the conversion
// helpers.
std::optional<std::int64_t> ComponentArg::intValue() const
{
    if (!value)
        return 0;
    if (auto integer = value->as<std::int64_t>())
        return *integer;
    if (auto text = value->as<std::string>())
        return parseDecimalInt64(*text);
    if (auto number = value->as<float>())
        return saturatingInt64(*number);
    if (auto number = value->as<double>())
        return saturatingInt64(*number);
    if (auto number = value->as<Platform::AnyValue::Number>()) {
        // A number object that is really a boolean falls through to 0, just as a plain bool does.
        if (number->kind() != Platform::AnyValue::Number::Kind::boolean)
            return saturatingInt64(number->doubleValue());
    }
    return 0;
}

bool ComponentArg::boolValue() const
{
    return value && TNElementValue(*value).boolValue();
}

}
