#include "Platform/AnyValue.h"
#include "Platform/JavaScriptContext.h"

#include "javascript/JavaScriptContextState.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

namespace Platform {

namespace detail {

// Native objects are objects of one class whose private data holds the getters and the represented
// value; it is deleted with the object, or when the object is detached. The getters hold their context
// weakly: the context owns the object.
namespace {

struct NativeObjectData {
    std::vector<JavaScriptContext::NativeProperty> properties;
    AnyValue represented;
    std::weak_ptr<JavaScriptContextState> state;
    // Accessors of this object now running, and whether one of them detached it: the rest is then freed when
    // the last of them returns, not under its feet.
    int running = 0;
    bool detachWhenIdle = false;

    // Once detached: the names alone, in a record that objects may share.
    std::vector<std::string> detachedNames {};
    bool isShared = false;

    const JavaScriptContext::NativeProperty* find(JSStringRef name) const
    {
        // Compared in place: the engine asks for every property a script touches, natives or not.
        const JSChar* characters = JSStringGetCharactersPtr(name);
        const std::size_t length = JSStringGetLength(name);
        for (const auto& property : properties) {
            if (sameName(property.name, characters, length))
                return &property;
        }
        for (const auto& detachedName : detachedNames) {
            if (sameName(detachedName, characters, length))
                return &gone();
        }
        return nullptr;
    }

    template <class Visit>
    void forEachName(Visit visit) const
    {
        for (const auto& property : properties)
            visit(property.name);
        for (const auto& detachedName : detachedNames)
            visit(detachedName);
    }

    // A detached object's property: it reads undefined and ignores writes.
    static const JavaScriptContext::NativeProperty& gone()
    {
        static const auto* property = new JavaScriptContext::NativeProperty;
        return *property;
    }

    // Frees the getters, the setters and the represented value, keeping the names alone, so that a script
    // holding the object sees what it saw once its host was gone. The names are kept once per distinct list
    // (a program has a few) and shared: an object detached per call then leaves nothing allocated behind.
    static NativeObjectData* detached(NativeObjectData* data)
    {
        NativeObjectData* names = sharedNames(data->properties);
        delete data;
        return names;
    }

    bool hasNames(const std::vector<JavaScriptContext::NativeProperty>& list) const
    {
        return std::equal(list.begin(), list.end(), detachedNames.begin(), detachedNames.end(),
            [](const JavaScriptContext::NativeProperty& property, const std::string& name) { return property.name == name; });
    }

    static NativeObjectData* sharedNames(const std::vector<JavaScriptContext::NativeProperty>& list)
    {
        // The last list met on this thread first: the same one, over and over, without the lock.
        thread_local NativeObjectData* last = nullptr;
        if (last && last->hasNames(list))
            return last;
        // Never destroyed: objects finalized as the process ends may still point at them.
        static auto* lock = new std::mutex;
        static auto* shared = new std::vector<std::unique_ptr<NativeObjectData>>;
        constexpr std::size_t mostShared = 64;
        std::lock_guard guard(*lock);
        for (const auto& names : *shared) {
            if (names->hasNames(list))
                return last = names.get();
        }
        auto names = std::make_unique<NativeObjectData>();
        for (const auto& property : list)
            names->detachedNames.push_back(property.name);
        if (shared->size() == mostShared)
            return names.release(); // names made up at run time: each object keeps its own
        names->isShared = true;
        shared->push_back(std::move(names));
        return last = shared->back().get();
    }

    static bool sameName(std::string_view utf8, const JSChar* characters, std::size_t length)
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

class Running {
public:
    Running(JSObjectRef object, NativeObjectData* data)
        : object_(object)
        , data_(data)
    {
        ++data_->running;
    }
    ~Running()
    {
        if (--data_->running == 0 && data_->detachWhenIdle)
            JSObjectSetPrivate(object_, NativeObjectData::detached(data_));
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    JSObjectRef object_;
    NativeObjectData* data_;
};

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
    std::shared_ptr<JavaScriptContextState> state = property->getter ? data->state.lock() : nullptr;
    if (!state)
        return JSValueMakeUndefined(context);
    Running running(object, data);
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
    Running running(object, data);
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
    data->forEachName([names](std::string_view name) { JSPropertyNameAccumulatorAddName(names, JSString(name).get()); });
}

void finalizeNative(JSObjectRef object)
{
    NativeObjectData* data = dataOf(object);
    if (data && !data->isShared)
        delete data;
}

// What every context's native-object class derives from: it has no callbacks of its own and tells native
// objects apart from other objects, whichever context of the group made them. Only read once made.
JSClassRef nativeObjectKind()
{
    static JSClassRef kind = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "NativeObject";
        return JSClassCreate(&definition);
    }();
    return kind;
}

}

JSClassRef makeNativeObjectClass()
{
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "NativeObject";
    definition.parentClass = nativeObjectKind();
    definition.hasProperty = hasNative;
    definition.getProperty = getNative;
    definition.setProperty = setNative;
    definition.deleteProperty = deleteNative;
    definition.getPropertyNames = namesOfNative;
    definition.finalize = finalizeNative;
    return JSClassCreate(&definition);
}

const AnyValue* representedValue(JSContextRef context, JSValueRef value)
{
    if (!JSValueIsObjectOfClass(context, value, nativeObjectKind()))
        return nullptr;
    auto* data = dataOf(const_cast<JSObjectRef>(value));
    return data ? &data->represented : nullptr;
}

void detachNative(JSContextRef context, JSValueRef value)
{
    if (!JSValueIsObjectOfClass(context, value, nativeObjectKind()))
        return;
    auto object = const_cast<JSObjectRef>(value);
    NativeObjectData* data = dataOf(object);
    if (!data || data->state.expired())
        return; // none, or detached already
    if (data->running > 0) {
        data->detachWhenIdle = true;
        data->state.reset();
        return;
    }
    JSObjectSetPrivate(object, NativeObjectData::detached(data));
}

}

JavaScriptValue JavaScriptContext::nativeObject(std::vector<NativeProperty> properties)
{
    return nativeObject(std::move(properties), AnyValue());
}

JavaScriptValue JavaScriptContext::nativeObject(std::vector<NativeProperty> properties, const AnyValue& represented)
{
    auto* data = new detail::NativeObjectData { std::move(properties), represented, state_ };
    return state_->wrap(JSObjectMake(state_->context(), state_->nativeObjectClass(), data));
}

}
