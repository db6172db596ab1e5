/*
 * Ties engine values to C++ lifetimes and runs engine operations on them. A handle holds a shared
 * reference to its context's state and, unless it borrows, one protection on the value, which
 * keeps the collector from freeing it. Operations that can run script go through the same steps:
 * enter the state, make the engine call with an exception slot, then leave with that slot, which
 * tells whether the call threw. A throw comes back to the caller as an empty result, NaN or false,
 * never as the script's own value. Each enter needs exactly one leave, also on failure.
 */
#include "Platform/JavaScriptValue.h"

#include "javascript/JavaScriptContextState.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace Platform {

using detail::JSString;

// Protections are counted by the engine, so several handles may protect one value. A null `value`
// makes an empty handle, with nothing to undo later.
JavaScriptValue::JavaScriptValue(std::shared_ptr<detail::JavaScriptContextState> state, const OpaqueJSValue* value)
    : state_(std::move(state))
    , value_(value)
    , protected_(value != nullptr)
{
    if (value_)
        JSValueProtect(state_->context(), value_);
}

JavaScriptValue::JavaScriptValue(std::shared_ptr<detail::JavaScriptContextState> state, const OpaqueJSValue* value, Borrowed) noexcept
    : state_(std::move(state))
    , value_(value)
{
}

JavaScriptValue::~JavaScriptValue()
{
    // state_ is released only after this body, so the context still exists when the value is
    // unprotected.
    if (protected_)
        JSValueUnprotect(state_->context(), value_);
}

// A copy of a borrowed handle protects the value itself, since the copy may outlive the time for
// which the engine keeps the value alive.
JavaScriptValue::JavaScriptValue(const JavaScriptValue& other)
    : state_(other.state_)
    , value_(other.value_)
    , protected_(other.value_ != nullptr)
{
    if (value_)
        JSValueProtect(state_->context(), value_);
}

// Takes over the protection without touching the engine's count. The source is left without state_
// as well as value_, so methods must test value_ before they use state_.
JavaScriptValue::JavaScriptValue(JavaScriptValue&& other) noexcept
    : state_(std::move(other.state_))
    , value_(std::exchange(other.value_, nullptr))
    , protected_(std::exchange(other.protected_, false))
{
}

// `other` is already a copy or a moved handle, so self-assignment works; the old value is
// unprotected when `other` is destroyed. The three fields move together because unprotecting needs
// the context that the value was protected in.
JavaScriptValue& JavaScriptValue::operator=(JavaScriptValue other) noexcept
{
    std::swap(state_, other.state_);
    std::swap(value_, other.value_);
    std::swap(protected_, other.protected_);
    return *this;
}

// An empty handle answers false to all of these, so it differs from a handle that holds undefined.
bool JavaScriptValue::isUndefined() const { return value_ && JSValueIsUndefined(state_->context(), value_); }
bool JavaScriptValue::isNull() const { return value_ && JSValueIsNull(state_->context(), value_); }
bool JavaScriptValue::isBoolean() const { return value_ && JSValueIsBoolean(state_->context(), value_); }
bool JavaScriptValue::isNumber() const { return value_ && JSValueIsNumber(state_->context(), value_); }
bool JavaScriptValue::isString() const { return value_ && JSValueIsString(state_->context(), value_); }
bool JavaScriptValue::isObject() const { return value_ && JSValueIsObject(state_->context(), value_); }
bool JavaScriptValue::isArray() const { return value_ && JSValueIsArray(state_->context(), value_); }

bool JavaScriptValue::isFunction() const
{
    // The cast to an object holds only once isObject() has passed.
    return isObject() && JSObjectIsFunction(state_->context(), const_cast<JSObjectRef>(value_));
}

std::optional<std::string> JavaScriptValue::toString() const
{
    if (!value_)
        return std::nullopt;
    JSValueRef exception = nullptr;
    state_->enter();
    JSString string(JSValueToStringCopy(state_->context(), value_, &exception));
    // leave stands first in the condition: tested after the string, it would be skipped for a null
    // one and the enter would stay open.
    if (state_->leave(exception) || !string.get())
        return std::nullopt;
    return string.utf8();
}

// NaN alone does not tell a failure: the text "abc" converts to NaN without a throw.
double JavaScriptValue::toNumber() const
{
    if (!value_)
        return std::numeric_limits<double>::quiet_NaN();
    JSValueRef exception = nullptr;
    state_->enter();
    double result = JSValueToNumber(state_->context(), value_, &exception);
    if (state_->leave(exception))
        return std::numeric_limits<double>::quiet_NaN();
    return result;
}

bool JavaScriptValue::toBoolean() const
{
    // Truthiness runs no script code and cannot throw, so there is no enter and leave.
    return value_ && JSValueToBoolean(state_->context(), value_);
}

std::optional<std::string> JavaScriptValue::toJSON() const
{
    if (!value_)
        return std::nullopt;
    JSValueRef exception = nullptr;
    state_->enter();
    JSString string(JSValueCreateJSONString(state_->context(), value_, 0, &exception));
    if (state_->leave(exception) || !string.get())
        return std::nullopt;
    return string.utf8();
}

// A getter may run here. For an object {a: 1}, "b" gives a handle holding undefined, while a
// throw, or a value such as the number 5, gives an empty handle.
JavaScriptValue JavaScriptValue::property(std::string_view name) const
{
    if (!isObject())
        return {};
    JSValueRef exception = nullptr;
    state_->enter();
    JSValueRef result = JSObjectGetProperty(state_->context(), const_cast<JSObjectRef>(value_), JSString(name).get(), &exception);
    if (state_->leave(exception))
        return {};
    return state_->wrap(result);
}

JavaScriptValue JavaScriptValue::property(unsigned index) const
{
    if (!isObject())
        return {};
    JSValueRef exception = nullptr;
    state_->enter();
    JSValueRef result = JSObjectGetPropertyAtIndex(state_->context(), const_cast<JSObjectRef>(value_), index, &exception);
    if (state_->leave(exception))
        return {};
    return state_->wrap(result);
}

// True means that nothing was thrown, not that the property changed: a native property without a
// setter accepts the write and ignores it.
bool JavaScriptValue::setProperty(std::string_view name, const JavaScriptValue& value) const
{
    if (!isObject())
        return false;
    JSValueRef raw = value ? value.raw() : JSValueMakeUndefined(state_->context());
    JSValueRef exception = nullptr;
    state_->enter();
    JSObjectSetProperty(state_->context(), const_cast<JSObjectRef>(value_), JSString(name).get(), raw,
        kJSPropertyAttributeNone, &exception);
    return !state_->leave(exception);
}

std::vector<std::string> JavaScriptValue::propertyNames() const
{
    std::vector<std::string> names;
    if (!isObject())
        return names;
    JSPropertyNameArrayRef array = JSObjectCopyPropertyNames(state_->context(), const_cast<JSObjectRef>(value_));
    size_t count = JSPropertyNameArrayGetCount(array);
    names.reserve(count);
    for (size_t index = 0; index < count; ++index) {
        JSStringRef name = JSPropertyNameArrayGetNameAtIndex(array, index);
        // The array owns its names and JSString releases what it adopts, so an extra reference is
        // taken first.
        JSStringRetain(name);
        names.push_back(JSString(name).utf8());
    }
    JSPropertyNameArrayRelease(array);
    return names;
}

JavaScriptValue JavaScriptValue::call(std::span<const JavaScriptValue> arguments) const
{
    if (!value_)
        return {};
    if (!isFunction()) {
        // As the engine does for `value()`: a TypeError, reported like any thrown value.
        JSValueRef exception = nullptr;
        JSObjectRef global = JSContextGetGlobalObject(state_->context());
        JSValueRef constructor = JSObjectGetProperty(state_->context(), global, JSString("TypeError").get(), nullptr);
        // toString() enters and leaves by itself, so it runs before the enter below. A property
        // holding 5 gives "5 is not a function"; a failed conversion gives "value is not a
        // function".
        std::string text = (toString().value_or("value")) + " is not a function";
        JSValueRef message = JSValueMakeString(state_->context(), JSString(text).get());
        exception = JSObjectCallAsConstructor(state_->context(), const_cast<JSObjectRef>(constructor), 1, &message, nullptr);
        // No engine call stands between the two: leave is what hands the error to the handler, and
        // it needs its enter.
        state_->enter();
        state_->leave(exception);
        return {};
    }
    JSValueRef exception = nullptr;
    JSValueRef result = callRaw(arguments, &exception);
    if (state_->leave(exception))
        return {};
    return state_->wrap(result);
}

// The result is dropped without a handle, which spares protecting and unprotecting it.
bool JavaScriptValue::invoke(std::span<const JavaScriptValue> arguments) const
{
    if (!value_)
        return false;
    JSValueRef exception = nullptr;
    callRaw(arguments, &exception);
    return !state_->leave(exception);
}

// Enters the context (the caller leaves it) and calls this function.
const OpaqueJSValue* JavaScriptValue::callRaw(std::span<const JavaScriptValue> arguments, const OpaqueJSValue** exception) const
{
    // Calls pass few arguments: those stay on the stack.
    std::array<JSValueRef, 8> few;
    std::vector<JSValueRef> many;
    JSValueRef* raw = few.data();
    // Eight arguments still fit in `few`; a ninth moves them all to the heap. The collector does
    // not scan that memory, but the caller's handles keep the values alive during the call.
    if (arguments.size() > few.size()) {
        many.resize(arguments.size());
        raw = many.data();
    }
    for (std::size_t index = 0; index < arguments.size(); ++index)
        raw[index] = arguments[index] ? arguments[index].raw() : JSValueMakeUndefined(state_->context());
    state_->enter();
    return JSObjectCallAsFunction(state_->context(), const_cast<JSObjectRef>(value_), nullptr, arguments.size(), raw, exception);
}

}
