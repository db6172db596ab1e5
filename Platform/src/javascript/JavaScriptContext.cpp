#include "Platform/JavaScriptContext.h"

#include "javascript/JavaScriptContextState.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <exception>
#include <sstream>
#include <vector>

namespace Platform {

namespace detail {

JSString::JSString(std::string_view utf8)
{
    // Names and short texts are mostly ASCII: widen them directly instead of through a converter.
    if (utf8.size() <= 256 && std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        JSChar wide[256];
        std::copy(utf8.begin(), utf8.end(), wide);
        string_ = JSStringCreateWithCharacters(wide, utf8.size());
        return;
    }
    icu::UnicodeString utf16 = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    string_ = JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(utf16.getBuffer()),
        static_cast<size_t>(utf16.length()));
}

std::string JSString::utf8() const
{
    if (!string_)
        return {};
    const JSChar* characters = JSStringGetCharactersPtr(string_);
    const std::size_t length = JSStringGetLength(string_);
    if (std::all_of(characters, characters + length, [](JSChar c) { return c < 0x80; }))
        return std::string(characters, characters + length);
    // Through UTF-16 rather than the engine's C-string form, which would cut the text at a NUL.
    std::string result;
    icu::UnicodeString(false, reinterpret_cast<const char16_t*>(characters), static_cast<int32_t>(length)).toUTF8String(result);
    return result;
}

JavaScriptContextState::JavaScriptContextState(JSContextGroupRef group, JSGlobalContextRef context)
    : group_(group)
    , context_(context)
    , nativeObjectClass_(makeNativeObjectClass())
    , nativeFunctionClass_(makeNativeFunctionClass())
{
}

JavaScriptContextState::~JavaScriptContextState()
{
    exceptionHandler = nullptr;
    // The group's time-limit callback refers to this state: a group that outlives it must not call it.
    if (timeLimit != 0)
        JSContextGroupClearExecutionTimeLimit(group_);
    JSGlobalContextRelease(context_);
    JSContextGroupRelease(group_);
    // Objects still alive in the group hold their class themselves.
    JSClassRelease(nativeObjectClass_);
    JSClassRelease(nativeFunctionClass_);
}

bool JavaScriptContextState::shouldTerminate(JSContextRef, void* userData)
{
    static_cast<JavaScriptContextState*>(userData)->terminated_ = true;
    return true;
}

void JavaScriptContextState::enter()
{
    if (depth_++ == 0)
        terminated_ = false;
}

bool JavaScriptContextState::leave(JSValueRef exception)
{
    --depth_;
    if (terminated_) {
        // Outer levels see the stop as a thrown value of their own call; only the outermost reports it.
        if (depth_ == 0)
            throw JavaScriptTimeLimitError(std::chrono::duration<double>(timeLimit));
        return true;
    }
    if (!exception)
        return false;
    if (exceptionHandler && !inHandler_) {
        inHandler_ = true;
        JavaScriptContext context = handle();
        try {
            exceptionHandler(context, wrap(exception));
        } catch (...) {
            inHandler_ = false;
            throw;
        }
        inHandler_ = false;
    }
    return true;
}

// Native functions are objects of one class whose private data is the function; it is deleted with the
// object. The function holds its context weakly: the context owns the object.
namespace {

struct NativeFunctionData {
    JavaScriptContext::NativeFunction function;
    std::weak_ptr<JavaScriptContextState> state;
};

JSValueRef callNative(JSContextRef context, JSObjectRef function, JSObjectRef, size_t count,
    const JSValueRef arguments[], JSValueRef* exception)
{
    auto* data = static_cast<NativeFunctionData*>(JSObjectGetPrivate(function));
    std::shared_ptr<JavaScriptContextState> state = data ? data->state.lock() : nullptr;
    if (!state)
        return JSValueMakeUndefined(context);
    try {
        // The arguments live in the caller's frame until the call returns: their handles need not protect
        // them (each protection is an engine call that takes the engine's lock).
        std::array<JavaScriptValue, 4> few;
        std::vector<JavaScriptValue> many;
        std::span<JavaScriptValue> values(few.data(), count);
        if (count > few.size()) {
            many.resize(count);
            values = many;
        }
        for (size_t index = 0; index < count; ++index)
            values[index] = state->borrow(arguments[index]);
        JavaScriptContext handle = state->handle();
        JavaScriptValue result = data->function(handle, values);
        return result ? result.raw() : JSValueMakeUndefined(context);
    } catch (...) {
        return nativeFailure(context, exception);
    }
}

void finalizeNative(JSObjectRef object)
{
    delete static_cast<NativeFunctionData*>(JSObjectGetPrivate(object));
}

}

JSValueRef nativeFailure(JSContextRef context, JSValueRef* exception)
{
    try {
        throw;
    } catch (const JavaScriptTimeLimitError&) {
        // The engine is stopping the run; any thrown value lets the stop pass on.
        *exception = JSValueMakeUndefined(context);
    } catch (const std::exception& error) {
        JSValueRef message = JSValueMakeString(context, JSString(error.what()).get());
        *exception = JSObjectMakeError(context, 1, &message, nullptr);
    } catch (...) {
        JSValueRef message = JSValueMakeString(context, JSString("unknown native error").get());
        *exception = JSObjectMakeError(context, 1, &message, nullptr);
    }
    return nullptr;
}

JSClassRef makeNativeFunctionClass()
{
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "NativeFunction";
    definition.callAsFunction = callNative;
    definition.finalize = finalizeNative;
    return JSClassCreate(&definition);
}

}

#if defined(__SANITIZE_THREAD__)
// Exported by the engine; it must run before the first virtual machine exists.
extern "C" void JSConfigureSignalForGC(int signal);
#endif

namespace {

JSContextGroupRef createGroup()
{
#if defined(__SANITIZE_THREAD__)
    // The collector suspends each thread that ran a script, to scan its stack, by a signal. ThreadSanitizer holds
    // an ordinary signal back until the thread enters an intercepted call, which a thread spinning inside the
    // uninstrumented engine never does, so the collector waited for ever. SIGSYS counts as synchronous there
    // and is delivered at once.
    static const bool configured = [] {
        JSConfigureSignalForGC(SIGSYS);
        return true;
    }();
    (void)configured;
#endif
    return JSContextGroupCreate();
}

}

JavaScriptTimeLimitError::JavaScriptTimeLimitError(std::chrono::duration<double> limit)
    : std::runtime_error([&] {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << "The script ran past its time limit of " << limit.count() << " seconds and was stopped";
        return text.str();
    }())
    , limit_(limit)
{
}

JavaScriptContext::JavaScriptContext(std::shared_ptr<detail::JavaScriptContextState> state)
    : state_(std::move(state))
{
}

JavaScriptContextGroup::JavaScriptContextGroup(std::shared_ptr<const OpaqueJSContextGroup> group)
    : group_(std::move(group))
{
}

std::optional<JavaScriptContextGroup> JavaScriptContextGroup::create()
{
    JSContextGroupRef group = createGroup();
    if (!group)
        return std::nullopt;
    return JavaScriptContextGroup(std::shared_ptr<const OpaqueJSContextGroup>(group, [](JSContextGroupRef group) { JSContextGroupRelease(group); }));
}

std::optional<JavaScriptContext> JavaScriptContext::create(const JavaScriptContextGroup& group)
{
    // The context's state keeps a reference of its own to the group.
    JSContextGroupRef retained = JSContextGroupRetain(group.group_.get());
    JSGlobalContextRef context = JSGlobalContextCreateInGroup(retained, nullptr);
    if (!context) {
        JSContextGroupRelease(retained);
        return std::nullopt;
    }
    return JavaScriptContext(std::make_shared<detail::JavaScriptContextState>(retained, context));
}

std::optional<JavaScriptContext> JavaScriptContext::create()
{
    JSContextGroupRef group = createGroup();
    if (!group)
        return std::nullopt;
    JSGlobalContextRef context = JSGlobalContextCreateInGroup(group, nullptr);
    if (!context) {
        JSContextGroupRelease(group);
        return std::nullopt;
    }
    return JavaScriptContext(std::make_shared<detail::JavaScriptContextState>(group, context));
}

void JavaScriptContext::setExceptionHandler(ExceptionHandler handler)
{
    state_->exceptionHandler = std::move(handler);
}

void JavaScriptContext::setExecutionTimeLimit(std::chrono::duration<double> limit)
{
    state_->timeLimit = limit.count();
    JSContextGroupSetExecutionTimeLimit(state_->group(), limit.count(),
        &detail::JavaScriptContextState::shouldTerminate, state_.get());
}

void JavaScriptContext::clearExecutionTimeLimit()
{
    state_->timeLimit = 0;
    JSContextGroupClearExecutionTimeLimit(state_->group());
}

JavaScriptValue JavaScriptContext::evaluate(std::string_view script, std::string_view sourceURL)
{
    detail::JSString source(script);
    std::optional<detail::JSString> url;
    if (!sourceURL.empty())
        url.emplace(sourceURL);
    JSValueRef exception = nullptr;
    state_->enter();
    JSValueRef result = JSEvaluateScript(state_->context(), source.get(), nullptr, url ? url->get() : nullptr, 1, &exception);
    if (state_->leave(exception))
        return {};
    return state_->wrap(result);
}

JavaScriptValue JavaScriptContext::globalObject()
{
    return state_->wrap(JSContextGetGlobalObject(state_->context()));
}

JavaScriptValue JavaScriptContext::global(std::string_view name)
{
    return globalObject().property(name);
}

void JavaScriptContext::setGlobal(std::string_view name, const JavaScriptValue& value)
{
    globalObject().setProperty(name, value);
}

JavaScriptValue JavaScriptContext::undefined()
{
    return state_->wrap(JSValueMakeUndefined(state_->context()));
}

JavaScriptValue JavaScriptContext::null()
{
    return state_->wrap(JSValueMakeNull(state_->context()));
}

JavaScriptValue JavaScriptContext::boolean(bool value)
{
    return state_->wrap(JSValueMakeBoolean(state_->context(), value));
}

JavaScriptValue JavaScriptContext::number(double value)
{
    return state_->wrap(JSValueMakeNumber(state_->context(), value));
}

JavaScriptValue JavaScriptContext::string(std::string_view text)
{
    return state_->wrap(JSValueMakeString(state_->context(), detail::JSString(text).get()));
}

JavaScriptValue JavaScriptContext::object()
{
    return state_->wrap(JSObjectMake(state_->context(), nullptr, nullptr));
}

JavaScriptValue JavaScriptContext::object(const JavaScriptValue& prototype)
{
    JSObjectRef result = JSObjectMake(state_->context(), nullptr, nullptr);
    JSObjectSetPrototype(state_->context(), result, prototype ? prototype.raw() : JSValueMakeNull(state_->context()));
    return state_->wrap(result);
}

JavaScriptValue JavaScriptContext::array(std::span<const JavaScriptValue> elements)
{
    std::vector<JSValueRef> raw;
    raw.reserve(elements.size());
    for (const JavaScriptValue& element : elements)
        raw.push_back(element ? element.raw() : JSValueMakeUndefined(state_->context()));
    JSValueRef exception = nullptr;
    state_->enter();
    JSObjectRef result = JSObjectMakeArray(state_->context(), raw.size(), raw.data(), &exception);
    if (state_->leave(exception))
        return {};
    return state_->wrap(result);
}

JavaScriptValue JavaScriptContext::function(std::string_view name, NativeFunction function)
{
    auto* data = new detail::NativeFunctionData { std::move(function), state_ };
    JSObjectRef object = JSObjectMake(state_->context(), state_->nativeFunctionClass(), data);
    // Inherit from the engine's own Function.prototype (taken from a plain function, so a script that
    // replaced the global Function cannot interpose), so that bind, call and apply work on native
    // functions as on any other.
    JSObjectRef plain = JSObjectMakeFunctionWithCallback(state_->context(), nullptr, nullptr);
    if (plain)
        JSObjectSetPrototype(state_->context(), object, JSObjectGetPrototype(state_->context(), plain));
    JavaScriptValue result = state_->wrap(object);
    result.setProperty("displayName", string(name));
    return result;
}

}
