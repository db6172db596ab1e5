#include "Platform/AnyValue.h"
#include "Platform/JavaScriptContext.h"

#include "javascript/JavaScriptContextState.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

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

namespace detail {

namespace {

// Builds on the engine's values directly (see Converter): each one is stored into its parent as soon as it
// is made, and the native stack holds it until then.
JSValueRef makeValue(JavaScriptContext& script, JSContextRef context, const AnyValue& value)
{
    switch (value.kind()) {
    case AnyValue::Kind::null: return JSValueMakeNull(context);
    case AnyValue::Kind::number: {
        const auto& number = *value.as<AnyValue::Number>();
        if (number.kind() == AnyValue::Number::Kind::boolean)
            return JSValueMakeBoolean(context, number.doubleValue() != 0);
        return JSValueMakeNumber(context, number.doubleValue());
    }
    case AnyValue::Kind::boolean: return JSValueMakeBoolean(context, *value.as<bool>());
    case AnyValue::Kind::integer: return JSValueMakeNumber(context, static_cast<double>(*value.as<std::int64_t>()));
    case AnyValue::Kind::float32: return JSValueMakeNumber(context, *value.as<float>());
    case AnyValue::Kind::float64: return JSValueMakeNumber(context, *value.as<double>());
    case AnyValue::Kind::string: return JSValueMakeString(context, JSString(*value.as<std::string>()).get());
    case AnyValue::Kind::date: {
        JavaScriptValue date = script.date(*value.as<Date>());
        return date ? date.raw() : JSValueMakeNull(context);
    }
    case AnyValue::Kind::array: {
        JSObjectRef result = JSObjectMakeArray(context, 0, nullptr, nullptr);
        unsigned index = 0;
        for (const AnyValue& element : *value.as<AnyValue::Array>())
            JSObjectSetPropertyAtIndex(context, result, index++, makeValue(script, context, element), nullptr);
        return result;
    }
    case AnyValue::Kind::dictionary: {
        JSObjectRef result = JSObjectMake(context, nullptr, nullptr);
        for (const auto& [key, entry] : *value.as<AnyValue::Dictionary>()) {
            JSValueRef converted = makeValue(script, context, entry);
            JSObjectSetProperty(context, result, JSString(key).get(), converted, kJSPropertyAttributeNone, nullptr);
        }
        return result;
    }
    case AnyValue::Kind::color:
    case AnyValue::Kind::object: {
        JavaScriptValue native = script.nativeObject({}, value);
        return native.raw();
    }
    }
    return JSValueMakeNull(context);
}

void appendJSONString(std::string& text, std::string_view string)
{
    text += '"';
    // Runs of characters that need no escape are appended at once.
    std::size_t run = 0;
    for (std::size_t index = 0; index < string.size(); ++index) {
        const auto c = static_cast<unsigned char>(string[index]);
        if (c != '"' && c != '\\' && c >= 0x20)
            continue;
        text.append(string, run, index - run);
        run = index + 1;
        if (c == '"' || c == '\\') {
            text += '\\';
            text += char(c);
        } else {
            static constexpr char hex[] = "0123456789abcdef";
            text += "\\u00";
            text += hex[c >> 4];
            text += hex[c & 0xF];
        }
    }
    text.append(string, run, string.size() - run);
    text += '"';
}

// Appends the JSON text of `value` when it has one that the engine parses into what makeValue builds
// (finite numbers, text, booleans, null, arrays and dictionaries of them).
bool appendJSON(std::string& text, const AnyValue& value)
{
    auto number = [&text](double number) {
        if (!std::isfinite(number))
            return false;
        char buffer[32];
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
        if (error != std::errc())
            return false;
        text.append(buffer, end);
        return true;
    };
    switch (value.kind()) {
    case AnyValue::Kind::null: text += "null"; return true;
    case AnyValue::Kind::number: {
        const auto& generic = *value.as<AnyValue::Number>();
        if (generic.kind() == AnyValue::Number::Kind::boolean) {
            text += generic.doubleValue() != 0 ? "true" : "false";
            return true;
        }
        return number(generic.doubleValue());
    }
    case AnyValue::Kind::boolean: text += *value.as<bool>() ? "true" : "false"; return true;
    case AnyValue::Kind::integer: return number(static_cast<double>(*value.as<std::int64_t>()));
    case AnyValue::Kind::float32: return number(*value.as<float>());
    case AnyValue::Kind::float64: return number(*value.as<double>());
    case AnyValue::Kind::string: appendJSONString(text, *value.as<std::string>()); return true;
    case AnyValue::Kind::array: {
        text += '[';
        bool first = true;
        for (const AnyValue& element : *value.as<AnyValue::Array>()) {
            if (!first)
                text += ',';
            first = false;
            if (!appendJSON(text, element))
                return false;
        }
        text += ']';
        return true;
    }
    case AnyValue::Kind::dictionary: {
        text += '{';
        bool first = true;
        for (const auto& [key, entry] : *value.as<AnyValue::Dictionary>()) {
            if (!first)
                text += ',';
            first = false;
            appendJSONString(text, key);
            text += ':';
            if (!appendJSON(text, entry))
                return false;
        }
        text += '}';
        return true;
    }
    default: return false;
    }
}

}

}

bool JavaScriptContext::appendJSON(std::string& text, const AnyValue& value)
{
    return detail::appendJSON(text, value);
}

void JavaScriptContext::appendJSONString(std::string& text, std::string_view string)
{
    detail::appendJSONString(text, string);
}

JavaScriptValue JavaScriptContext::parseJSON(std::string_view json)
{
    // Read by the engine as UTF-8 where the text holds no NUL (JSON escapes every control character):
    // it keeps an ASCII text in one byte per character, which its JSON reader goes through fastest.
    // Malformed UTF-8 then reads as an empty text, which is not JSON: such a text takes the converter,
    // which replaces each bad byte.
    JSValueRef result = nullptr;
    if (json.find('\0') == std::string_view::npos) {
        // The engine wants the text NUL-terminated: a short one is copied on the stack, not the heap.
        char few[512];
        std::string many;
        const char* terminated = few;
        if (json.size() < sizeof few) {
            std::copy(json.begin(), json.end(), few);
            few[json.size()] = '\0';
        } else {
            many.assign(json);
            terminated = many.c_str();
        }
        detail::JSString text(JSStringCreateWithUTF8CString(terminated));
        result = JSValueMakeFromJSONString(state_->context(), text.get());
    }
    if (!result)
        result = JSValueMakeFromJSONString(state_->context(), detail::JSString(json).get());
    return result ? state_->wrap(result) : JavaScriptValue();
}

JavaScriptValue JavaScriptContext::value(const AnyValue& value)
{
    // A container of plain data is parsed by the engine in one call rather than built value by value.
    if (value.kind() == AnyValue::Kind::dictionary || value.kind() == AnyValue::Kind::array) {
        std::string json;
        if (detail::appendJSON(json, value)) {
            if (JavaScriptValue parsed = parseJSON(json))
                return parsed;
        }
    }
    return state_->wrap(detail::makeValue(*this, state_->context(), value));
}

namespace detail {

namespace {

// Works on the engine's values directly: a handle per visited value would protect and unprotect each one.
// The values stay reachable from the converted root (and from the native stack, which the collector scans).
class Converter {
public:
    explicit Converter(JavaScriptContextState& state)
        : state_(state)
        , context_(state.context())
    {
    }

    AnyValue convert(JSValueRef value)
    {
        if (!value)
            return AnyValue();
        switch (JSValueGetType(context_, value)) {
        case kJSTypeBoolean: return AnyValue::Number::boolean(JSValueToBoolean(context_, value));
        case kJSTypeNumber: return numberOf(JSValueToNumber(context_, value, nullptr));
        case kJSTypeString: {
            JSString text(JSValueToStringCopy(context_, value, nullptr));
            return text.get() ? text.utf8() : std::string();
        }
        case kJSTypeObject: break;
        default: return AnyValue(); // undefined, null, symbols, big integers
        }
        if (JSValueIsDate(context_, value)) {
            JSValueRef exception = nullptr;
            state_.enter();
            double milliseconds = JSValueToNumber(context_, value, &exception);
            if (state_.leave(exception))
                milliseconds = std::numeric_limits<double>::quiet_NaN();
            return Date { milliseconds / 1000 - secondsFrom1970To2001 };
        }
        if (const AnyValue* represented = representedValue(context_, value))
            return *represented;
        return convertObject(const_cast<JSObjectRef>(value));
    }

private:
    // A property read, which can run a getter: a throw is reported and reads as no value.
    template <typename Read>
    JSValueRef read(Read read)
    {
        JSValueRef exception = nullptr;
        state_.enter();
        JSValueRef result = read(&exception);
        if (state_.leave(exception))
            return nullptr;
        return result;
    }

    AnyValue convertObject(JSObjectRef object)
    {
        if (path_.size() >= maximumDepth || std::find(path_.begin(), path_.end(), object) != path_.end())
            return AnyValue();
        path_.push_back(object);
        AnyValue result;
        if (JSValueIsArray(context_, object)) {
            if (!lengthName_)
                lengthName_.emplace("length");
            JSValueRef lengthValue = read([&](JSValueRef* exception) { return JSObjectGetProperty(context_, object, lengthName_->get(), exception); });
            double length = lengthValue ? JSValueToNumber(context_, lengthValue, nullptr) : 0;
            AnyValue::Array elements;
            for (unsigned index = 0; index < length; ++index)
                elements.push_back(convert(read([&](JSValueRef* exception) { return JSObjectGetPropertyAtIndex(context_, object, index, exception); })));
            result = std::move(elements);
        } else {
            AnyValue::Dictionary entries;
            JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context_, object);
            const size_t count = JSPropertyNameArrayGetCount(names);
            for (size_t index = 0; index < count; ++index) {
                JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, index);
                JSValueRef entry = read([&](JSValueRef* exception) { return JSObjectGetProperty(context_, object, name, exception); });
                JSStringRetain(name);
                entries.insert_or_assign(JSString(name).utf8(), convert(entry));
            }
            JSPropertyNameArrayRelease(names);
            result = std::move(entries);
        }
        path_.pop_back();
        return result;
    }

    JavaScriptContextState& state_;
    JSContextRef context_;
    std::vector<JSObjectRef> path_;
    std::optional<JSString> lengthName_; // made for the first array
};

}

}

const AnyValue* JavaScriptValue::representedValue() const
{
    return value_ ? detail::representedValue(state_->context(), value_) : nullptr;
}

void JavaScriptValue::detachNative() const
{
    if (value_)
        detail::detachNative(state_->context(), value_);
}

AnyValue JavaScriptValue::toAnyValue() const
{
    if (!value_)
        return AnyValue();
    return detail::Converter(*state_).convert(value_);
}

}
