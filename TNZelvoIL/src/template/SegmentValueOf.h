#pragma once

#include "TNZelvoIL/ContextValue.h"
#include "TNZelvoIL/TNSegmentValue.h"

#include <Platform/AnyValue.h>

#include <optional>
#include <utility>

namespace TNZelvoIL {

/// A float as a segment value writes it (TNSegmentValue::appendTo), appended to `out`.
void appendFloatText(std::string& out, float value);

/// The plain value as a segment value when it is one: a truth value, an integer, a float, a text, a date
/// or a colour (generic numbers as the truth value, integer or float they hold). Doubles, lists,
/// dictionaries and records are not segment values.
inline std::optional<TNSegmentValue> segmentValueOf(Platform::AnyValue value)
{
    using Kind = Platform::AnyValue::Kind;
    switch (value.kind()) {
    case Kind::boolean: return TNSegmentValue(*value.as<bool>());
    case Kind::integer: return TNSegmentValue(*value.as<std::int64_t>());
    case Kind::float32: return TNSegmentValue(*value.as<float>());
    case Kind::string: return TNSegmentValue(std::move(*const_cast<std::string*>(value.as<std::string>())));
    case Kind::date: return TNSegmentValue(*value.as<Platform::Date>());
    case Kind::color: return TNSegmentValue(*value.as<Platform::Color>());
    case Kind::number: {
        auto number = *value.as<Platform::AnyValue::Number>();
        switch (number.kind()) {
        case Platform::AnyValue::Number::Kind::boolean: return TNSegmentValue(number.exactInt64() == 1);
        case Platform::AnyValue::Number::Kind::integer: return TNSegmentValue(*number.exactInt64());
        case Platform::AnyValue::Number::Kind::floating: return TNSegmentValue(static_cast<float>(number.doubleValue()));
        }
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

/// A stored value's payload as a segment value when it is one (see above); copies only a text.
inline std::optional<TNSegmentValue> segmentValueOf(const ContextValue& value)
{
    using Kind = ContextValue::Kind;
    switch (value.kind()) {
    case Kind::bool_: return TNSegmentValue(*value.payload<bool>());
    case Kind::integer: return TNSegmentValue(*value.payload<std::int64_t>());
    case Kind::float_: return TNSegmentValue(*value.payload<float>());
    case Kind::string: return TNSegmentValue(*value.payload<std::string>());
    case Kind::date: return TNSegmentValue(*value.payload<Platform::Date>());
    case Kind::color: return TNSegmentValue(*value.payload<Platform::Color>());
    default: return std::nullopt;
    }
}

}
