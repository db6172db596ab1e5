#pragma once

#include "Platform/JavaScriptContext.h"

#include <JavaScriptCore/JavaScript.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

// Exported by the engine library, declared in a header it does not install. The callback is asked
// whether to stop a script that ran past `limit` seconds; answering true stops it.
extern "C" {
typedef bool (*JSShouldTerminateCallback)(JSContextRef context, void* userData);
JS_EXPORT void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
    JSShouldTerminateCallback callback, void* userData);
JS_EXPORT void JSContextGroupClearExecutionTimeLimit(JSContextGroupRef group);
}

namespace Platform::detail {

/// An engine string owned for its lifetime.
class JSString {
public:
    explicit JSString(std::string_view utf8);
    explicit JSString(JSStringRef adopted) noexcept
        : string_(adopted)
    {
    }
    ~JSString()
    {
        if (string_)
            JSStringRelease(string_);
    }
    JSString(const JSString&) = delete;
    JSString& operator=(const JSString&) = delete;

    JSStringRef get() const { return string_; }
    std::string utf8() const;

private:
    JSStringRef string_ = nullptr;
};

/// For native code that the engine calls, inside a catch block: turns the exception in flight into a
/// thrown JavaScript value in `exception` (an Error with the message; undefined for a time-limit stop,
/// which lets the stop pass on). Gives nullptr, the callback's "threw" result.
JSValueRef nativeFailure(JSContextRef context, JSValueRef* exception);

/// The native object standing for a value, when `value` is one made by JavaScriptContext::nativeObject.
const AnyValue* representedValue(JSContextRef context, JSValueRef value);

/// Frees a native object's native state now (JavaScriptValue::detachNative); nothing for other values.
void detachNative(JSContextRef context, JSValueRef value);

/// The classes of a context's native objects and native functions, made once per context: every object the
/// engine makes of a class holds a reference to it, and one class shared by contexts on different threads
/// has its count's memory passed between their processors at each object made and collected.
JSClassRef makeNativeObjectClass();
JSClassRef makeNativeFunctionClass();

/// What the handles of one context share: the global context, its group, the handler and the time limit.
/// Its count of handles and its call depth change at nearly every engine call: it lies in cache lines of its
/// own, so that contexts made one after another on one thread and then used on different threads do not
/// pass a shared line between their processors.
class alignas(64) JavaScriptContextState : public std::enable_shared_from_this<JavaScriptContextState> {
public:
    JavaScriptContextState(JSContextGroupRef group, JSGlobalContextRef context);
    ~JavaScriptContextState();

    JSGlobalContextRef context() const { return context_; }
    JSContextGroupRef group() const { return group_; }
    JSClassRef nativeObjectClass() const { return nativeObjectClass_; }
    JSClassRef nativeFunctionClass() const { return nativeFunctionClass_; }

    JavaScriptValue wrap(JSValueRef value) { return JavaScriptValue(shared_from_this(), value); }
    /// An unprotected handle, for a value the engine keeps alive while the handle exists.
    JavaScriptValue borrow(JSValueRef value) { return JavaScriptValue(shared_from_this(), value, JavaScriptValue::Borrowed {}); }
    JavaScriptContext handle() { return JavaScriptContext(shared_from_this()); }

    /// Called right before an engine call that may run script code, and right after it with its
    /// exception slot: throws JavaScriptTimeLimitError for a stopped run, else hands a thrown value to
    /// the handler. True when the call threw.
    void enter();
    bool leave(JSValueRef exception);

    JavaScriptContext::ExceptionHandler exceptionHandler;
    double timeLimit = 0; // seconds; 0: none

    /// The time-limit callback: records that the stop was ours and asks for it.
    static bool shouldTerminate(JSContextRef, void* userData);

private:
    JSContextGroupRef group_;
    JSGlobalContextRef context_;
    JSClassRef nativeObjectClass_;
    JSClassRef nativeFunctionClass_;
    int depth_ = 0;
    bool inHandler_ = false; // exceptions raised by the handler itself are dropped, not reported again
    std::atomic<bool> terminated_ = false;
};

}
