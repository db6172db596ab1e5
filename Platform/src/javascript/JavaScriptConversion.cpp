#include "Platform/AnyValue.h"
#include "Platform/JavaScriptContext.h"

#include "javascript/JavaScriptContextState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Platform {

namespace {

// Dates count seconds from 2001; script dates milliseconds from 1970.
constexpr double secondsFrom1970To2001 = 978307200;

// As deep as the JSON documents the project reads: deeper input cannot exhaust the native stack.
constexpr std::size_t maximumDepth = 512;

AnyValue::Number numberOf(double value)
{
    auto number = AnyValue::Number::floating(value);
    if (auto integer = number.exactInt64())
        return AnyValue::Number::integer(*integer);
    return number;
}

}

bool JavaScriptValue::isDate() const { return value_ && JSValueIsDate(state_->context(), value_); }

JavaScriptValue JavaScriptContext::date(Date value)
{
    JSValueRef milliseconds = JSValueMakeNumber(state_->context(), (value.timeIntervalSinceReferenceDate + secondsFrom1970To2001) * 1000);
    JSValueRef exception = nullptr;
    state_->enter();
    JSObjectRef result = JSObjectMakeDate(state_->context(), 1, &milliseconds, &exception);
    if (state_->leave(exception))
        return {};
    return state_->wrap(result);
}

JavaScriptValue JavaScriptContext::value(const AnyValue& value)
{
    switch (value.kind()) {
    case AnyValue::Kind::null: return null();
    case AnyValue::Kind::number: {
        const auto& number = *value.as<AnyValue::Number>();
        if (number.kind() == AnyValue::Number::Kind::boolean)
            return boolean(number.doubleValue() != 0);
        return this->number(number.doubleValue());
    }
    case AnyValue::Kind::boolean: return boolean(*value.as<bool>());
    case AnyValue::Kind::integer: return number(static_cast<double>(*value.as<std::int64_t>()));
    case AnyValue::Kind::float32: return number(*value.as<float>());
    case AnyValue::Kind::float64: return number(*value.as<double>());
    case AnyValue::Kind::string: return string(*value.as<std::string>());
    case AnyValue::Kind::date: return date(*value.as<Date>());
    case AnyValue::Kind::array: {
        // Filled in place: each element is reachable from the protected array as soon as it is made.
        JavaScriptValue result = array();
        unsigned index = 0;
        for (const AnyValue& element : *value.as<AnyValue::Array>()) {
            JavaScriptValue converted = this->value(element);
            JSObjectSetPropertyAtIndex(state_->context(), const_cast<JSObjectRef>(result.raw()), index++,
                converted ? converted.raw() : JSValueMakeUndefined(state_->context()), nullptr);
        }
        return result;
    }
    case AnyValue::Kind::dictionary: {
        JavaScriptValue result = object();
        for (const auto& [key, entry] : *value.as<AnyValue::Dictionary>())
            result.setProperty(key, this->value(entry));
        return result;
    }
    case AnyValue::Kind::color:
    case AnyValue::Kind::object: return nativeObject({}, value);
    }
    return null();
}

namespace {

AnyValue convert(const JavaScriptValue& value, std::vector<const OpaqueJSValue*>& path);

AnyValue convertObject(const JavaScriptValue& value, std::vector<const OpaqueJSValue*>& path)
{
    if (path.size() >= maximumDepth || std::find(path.begin(), path.end(), value.raw()) != path.end())
        return AnyValue();
    path.push_back(value.raw());
    AnyValue result;
    if (value.isArray()) {
        double length = value.property("length").toNumber();
        AnyValue::Array elements;
        for (unsigned index = 0; index < length; ++index)
            elements.push_back(convert(value.property(index), path));
        result = std::move(elements);
    } else {
        AnyValue::Dictionary entries;
        for (const std::string& name : value.propertyNames())
            entries.insert_or_assign(name, convert(value.property(name), path));
        result = std::move(entries);
    }
    path.pop_back();
    return result;
}

AnyValue convert(const JavaScriptValue& value, std::vector<const OpaqueJSValue*>& path)
{
    if (!value)
        return AnyValue();
    if (value.isBoolean())
        return AnyValue::Number::boolean(value.toBoolean());
    if (value.isNumber())
        return numberOf(value.toNumber());
    if (value.isString())
        return value.toString().value_or(std::string());
    if (!value.isObject())
        return AnyValue(); // undefined, null, symbols, big integers
    if (value.isDate())
        return Date { value.toNumber() / 1000 - secondsFrom1970To2001 };
    if (const AnyValue* represented = value.representedValue())
        return *represented;
    return convertObject(value, path);
}

}

const AnyValue* JavaScriptValue::representedValue() const
{
    return value_ ? detail::representedValue(state_->context(), value_) : nullptr;
}

AnyValue JavaScriptValue::toAnyValue() const
{
    std::vector<const OpaqueJSValue*> path;
    return convert(*this, path);
}

}
