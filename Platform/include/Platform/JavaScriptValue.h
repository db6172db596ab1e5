#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct OpaqueJSValue;

namespace Platform {

class AnyValue;

namespace detail {
class JavaScriptContextState;
}

/// One value of a JavaScript context, kept alive (protected from the collector) while this handle exists;
/// the handle also keeps its context alive. An empty handle stands for "no value": the result of an
/// evaluation or call that threw, of a property read on a non-object, or a default-made handle.
///
/// Every operation that runs script code (conversion, property access, call) reports a thrown exception
/// to the context's exception handler and gives "no value" (or false / NaN); it throws only
/// JavaScriptTimeLimitError, when the code ran past the context's time limit. Use a value on one thread
/// at a time, the thread that uses its context.
class JavaScriptValue {
public:
    JavaScriptValue() noexcept = default;
    ~JavaScriptValue();
    JavaScriptValue(const JavaScriptValue& other);
    JavaScriptValue(JavaScriptValue&& other) noexcept;
    JavaScriptValue& operator=(JavaScriptValue other) noexcept;

    /// True when the handle holds a value (undefined included).
    bool hasValue() const { return value_ != nullptr; }
    explicit operator bool() const { return hasValue(); }

    bool isUndefined() const;
    bool isNull() const;
    bool isBoolean() const;
    bool isNumber() const;
    bool isString() const;
    bool isObject() const;
    bool isArray() const;
    bool isFunction() const;
    bool isDate() const;

    /// The engine's string conversion (as `String(value)`); absent for an empty handle or when the
    /// conversion threw.
    std::optional<std::string> toString() const;
    /// The engine's number conversion; NaN when it fails.
    double toNumber() const;
    bool toBoolean() const;
    /// `JSON.stringify(value)`; absent when the value has no JSON form or the conversion threw.
    std::optional<std::string> toJSON() const;
    /// The dynamic value: an empty handle, undefined, null and symbols as null; booleans as generic
    /// boolean numbers; numbers as generic numbers (integers when integral and within the signed 64-bit
    /// range); strings; Date objects as dates; native objects as what they stand for; arrays as arrays;
    /// every other object (functions included) as a dictionary of its enumerable properties. An object met
    /// again inside itself, and anything nested deeper than 512 levels, is null; so is a property whose
    /// read threw (reported to the handler).
    AnyValue toAnyValue() const;
    /// What a native object (JavaScriptContext::nativeObject) stands for, owned by the object and valid
    /// while this handle holds it and the object is not detached; nothing for any other value.
    const AnyValue* representedValue() const;
    /// Detaches a native object (JavaScriptContext::nativeObject) from its host now, rather than when the
    /// collector takes it: its getters and setters (and what they hold) and what it stands for are freed.
    /// A script still holding it finds the same property names, reading undefined and ignoring writes. For an
    /// object made per call: the collector may run only every several thousand calls, and until then every
    /// call's native state would stay allocated. Safe inside the object's own accessors (what runs is freed
    /// when it returns); nothing for any other value or an object detached already.
    void detachNative() const;

    /// The named property; no value when this is not an object or the read threw.
    JavaScriptValue property(std::string_view name) const;
    JavaScriptValue property(unsigned index) const;
    /// Sets the named property; false when this is not an object or the write threw.
    bool setProperty(std::string_view name, const JavaScriptValue& value) const;
    /// The object's own enumerable property names, in the engine's order.
    std::vector<std::string> propertyNames() const;

    /// Calls this function with `this` undefined; no value when it threw or is not a function (which
    /// reports a TypeError, as calling it from script would).
    JavaScriptValue call(std::span<const JavaScriptValue> arguments = {}) const;
    JavaScriptValue call(std::initializer_list<JavaScriptValue> arguments) const
    {
        return call(std::span<const JavaScriptValue>(arguments.begin(), arguments.size()));
    }

    /// Calls this function, which the caller knows to be one, with `this` undefined, and drops its result:
    /// one engine call (each takes the engine's lock) where call() makes several. False when it threw.
    bool invoke(std::span<const JavaScriptValue> arguments) const;

    const OpaqueJSValue* raw() const { return value_; }

private:
    friend class JavaScriptContext;
    friend class detail::JavaScriptContextState;
    JavaScriptValue(std::shared_ptr<detail::JavaScriptContextState> state, const OpaqueJSValue* value);
    /// A handle that does not protect `value`: for a value the engine keeps alive while the handle exists
    /// (a native function's arguments during the call). Its copies protect as usual.
    struct Borrowed { };
    JavaScriptValue(std::shared_ptr<detail::JavaScriptContextState> state, const OpaqueJSValue* value, Borrowed) noexcept;
    const OpaqueJSValue* callRaw(std::span<const JavaScriptValue> arguments, const OpaqueJSValue** exception) const;

    std::shared_ptr<detail::JavaScriptContextState> state_;
    const OpaqueJSValue* value_ = nullptr;
    bool protected_ = false;
};

}
