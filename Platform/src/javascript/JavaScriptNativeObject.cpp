#include "Platform/AnyValue.h"
#include "Platform/JavaScriptContext.h"

#include "javascript/JavaScriptContextState.h"

#include <utility>

namespace Platform {

namespace detail {

// Native objects are objects of one class whose private data holds the getters and the represented
// value; it is deleted with the object. The getters hold their context weakly: the context owns the object.
namespace {

struct NativeObjectData {
    std::vector<JavaScriptContext::NativeProperty> properties;
    AnyValue represented;
    std::weak_ptr<JavaScriptContextState> state;

    const JavaScriptContext::NativeProperty* find(JSStringRef name) const
    {
        // Compared in place: the engine asks for every property a script touches, natives or not.
        const JSChar* characters = JSStringGetCharactersPtr(name);
        const std::size_t length = JSStringGetLength(name);
        for (const auto& property : properties) {
            if (sameName(property.name, characters, length))
                return &property;
        }
        return nullptr;
    }

    static bool sameName(const std::string& utf8, const JSChar* characters, std::size_t length)
    {
        bool ascii = true;
        for (char c : utf8)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (!ascii) {
            JSString other(utf8);
            return JSStringIsEqual(other.get(), JSString(JSStringCreateWithCharacters(characters, length)).get());
        }
        if (utf8.size() != length)
            return false;
        for (std::size_t index = 0; index < length; ++index) {
            if (characters[index] != static_cast<JSChar>(static_cast<unsigned char>(utf8[index])))
                return false;
        }
        return true;
    }
};

NativeObjectData* dataOf(JSObjectRef object)
{
    return static_cast<NativeObjectData*>(JSObjectGetPrivate(object));
}

bool hasNative(JSContextRef, JSObjectRef object, JSStringRef name)
{
    auto* data = dataOf(object);
    return data && data->find(name);
}

JSValueRef getNative(JSContextRef context, JSObjectRef object, JSStringRef name, JSValueRef* exception)
{
    auto* data = dataOf(object);
    const JavaScriptContext::NativeProperty* property = data ? data->find(name) : nullptr;
    if (!property)
        return nullptr; // not ours: the ordinary lookup goes on
    std::shared_ptr<JavaScriptContextState> state = data->state.lock();
    if (!state)
        return JSValueMakeUndefined(context);
    try {
        JavaScriptContext handle = state->handle();
        JavaScriptValue result = property->getter(handle);
        return result ? result.raw() : JSValueMakeUndefined(context);
    } catch (...) {
        return nativeFailure(context, exception);
    }
}

// Answering true for a native property marks the write as handled: without a setter nothing changes.
bool setNative(JSContextRef context, JSObjectRef object, JSStringRef name, JSValueRef value, JSValueRef* exception)
{
    auto* data = dataOf(object);
    const JavaScriptContext::NativeProperty* property = data ? data->find(name) : nullptr;
    if (!property)
        return false;
    if (!property->setter)
        return true;
    std::shared_ptr<JavaScriptContextState> state = data->state.lock();
    if (!state)
        return true;
    try {
        JavaScriptContext handle = state->handle();
        property->setter(handle, state->wrap(value));
    } catch (...) {
        nativeFailure(context, exception);
    }
    return true;
}

bool deleteNative(JSContextRef, JSObjectRef object, JSStringRef name, JSValueRef*)
{
    auto* data = dataOf(object);
    return data && data->find(name);
}

void namesOfNative(JSContextRef, JSObjectRef object, JSPropertyNameAccumulatorRef names)
{
    auto* data = dataOf(object);
    if (!data)
        return;
    for (const auto& property : data->properties)
        JSPropertyNameAccumulatorAddName(names, JSString(property.name).get());
}

void finalizeNative(JSObjectRef object)
{
    delete dataOf(object);
}

JSClassRef nativeObjectClass()
{
    static JSClassRef theClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "NativeObject";
        definition.hasProperty = hasNative;
        definition.getProperty = getNative;
        definition.setProperty = setNative;
        definition.deleteProperty = deleteNative;
        definition.getPropertyNames = namesOfNative;
        definition.finalize = finalizeNative;
        return JSClassCreate(&definition);
    }();
    return theClass;
}

}

const AnyValue* representedValue(JSContextRef context, JSValueRef value)
{
    if (!JSValueIsObjectOfClass(context, value, nativeObjectClass()))
        return nullptr;
    auto* data = dataOf(const_cast<JSObjectRef>(value));
    return data ? &data->represented : nullptr;
}

}

JavaScriptValue JavaScriptContext::nativeObject(std::vector<NativeProperty> properties)
{
    return nativeObject(std::move(properties), AnyValue());
}

JavaScriptValue JavaScriptContext::nativeObject(std::vector<NativeProperty> properties, const AnyValue& represented)
{
    auto* data = new detail::NativeObjectData { std::move(properties), represented, state_ };
    return state_->wrap(JSObjectMake(state_->context(), detail::nativeObjectClass(), data));
}

}
