#pragma once

#include "Platform/JavaScriptValue.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct OpaqueJSContextGroup;

namespace Platform {

class AnyValue;
struct Date;

/// A group of contexts sharing one engine instance: its heap, its lock and its cache of compiled
/// scripts, so a script evaluated again in a new context of the group is not compiled again. Contexts
/// of one group run one at a time; the execution time limit is the group's (the last one set holds).
/// Copies share the group; it ends with its last copy and the last of its contexts.
class JavaScriptContextGroup {
public:
    /// A fresh group; absent when the engine gives none.
    static std::optional<JavaScriptContextGroup> create();

private:
    friend class JavaScriptContext;
    explicit JavaScriptContextGroup(std::shared_ptr<const OpaqueJSContextGroup> group);
    std::shared_ptr<const OpaqueJSContextGroup> group_;
};

/// Thrown by evaluations and calls that ran past the context's execution time limit. The run was
/// stopped where it stood: what the script left in the context is unreliable, so drop the context.
class JavaScriptTimeLimitError : public std::runtime_error {
public:
    explicit JavaScriptTimeLimitError(std::chrono::duration<double> limit);
    std::chrono::duration<double> limit() const { return limit_; }

private:
    std::chrono::duration<double> limit_;
};

/// A JavaScript context of the system's engine, with a context group of its own so that contexts on
/// different threads run in parallel (contexts of one group share one lock). Copies share the context;
/// it ends when the last copy and the last of its values are gone. A context is used by one thread at
/// a time.
///
/// Exceptions thrown by script code never escape as C++ exceptions: after each evaluation, call,
/// conversion or property access that threw, the exception handler receives the thrown value (or an
/// empty value when the engine gives none) and the operation gives "no value". Without a handler the
/// exception is dropped; so is one thrown while the handler runs (converting a value that throws again).
///
/// Pending promise jobs run when the outermost engine call returns: a result produced through promises
/// is ready right after evaluate() or call() returns.
class JavaScriptContext {
public:
    using ExceptionHandler = std::function<void(JavaScriptContext& context, const JavaScriptValue& exception)>;
    /// A native function: receives the context and the call's arguments and returns its result (an empty
    /// value stands for undefined). A C++ exception it throws becomes a JavaScript Error with its message.
    using NativeFunction = std::function<JavaScriptValue(JavaScriptContext& context,
        std::span<const JavaScriptValue> arguments)>;
    /// Computes a native property at every read; an empty value stands for undefined and a C++ exception
    /// it throws becomes a JavaScript Error, as for native functions.
    using Getter = std::function<JavaScriptValue(JavaScriptContext& context)>;
    /// Receives a value a script writes to a native property; a C++ exception it throws becomes a
    /// JavaScript Error, as for native functions.
    using Setter = std::function<void(JavaScriptContext& context, const JavaScriptValue& value)>;
    struct NativeProperty {
        std::string name;
        Getter getter;
        /// Absent: the property is read-only and a write is ignored.
        Setter setter = nullptr;
    };

    /// A fresh context in a fresh group; absent when the engine gives none.
    static std::optional<JavaScriptContext> create();
    /// A fresh context (its own globals) in `group`, for a host that makes one context after another.
    static std::optional<JavaScriptContext> create(const JavaScriptContextGroup& group);

    /// Replaces the exception handler. The handler is kept by the context: it must not hold the context
    /// or its values (capture weak references instead).
    void setExceptionHandler(ExceptionHandler handler);

    /// Stops any evaluation or call that runs longer than `limit` (time the engine spends in script code,
    /// counted from the outermost entry); the stopped operation throws JavaScriptTimeLimitError.
    void setExecutionTimeLimit(std::chrono::duration<double> limit);
    void clearExecutionTimeLimit();

    /// Evaluates `script` in the global scope; its completion value, or no value when it threw.
    /// `sourceURL` names the script in stack traces.
    JavaScriptValue evaluate(std::string_view script, std::string_view sourceURL = {});

    JavaScriptValue globalObject();
    /// The global `name`; no value when reading it threw.
    JavaScriptValue global(std::string_view name);
    void setGlobal(std::string_view name, const JavaScriptValue& value);

    JavaScriptValue undefined();
    JavaScriptValue null();
    JavaScriptValue boolean(bool value);
    JavaScriptValue number(double value);
    JavaScriptValue string(std::string_view text);
    JavaScriptValue object();
    /// A plain object inheriting from `prototype` (an object, or null for none), as Object.create gives,
    /// without running script code.
    JavaScriptValue object(const JavaScriptValue& prototype);
    JavaScriptValue array(std::span<const JavaScriptValue> elements = {});
    /// The value of a JSON text; no value when the text is not JSON.
    JavaScriptValue parseJSON(std::string_view json);
    /// A function object named `name` that runs `function`.
    JavaScriptValue function(std::string_view name, NativeFunction function);
    /// A Date object at `value`.
    JavaScriptValue date(Date value);

    /// Appends the JSON text in which value() hands plain data to the engine, to be read by parseJSON;
    /// false, the text left unfinished, for a value that has none (dates, colours, objects, numbers that
    /// are not finite).
    static bool appendJSON(std::string& text, const AnyValue& value);
    /// Appends `string` as a JSON string, quoted and escaped as appendJSON writes text.
    static void appendJSONString(std::string& text, std::string_view string);

    /// The script form of a dynamic value: null as null; bool and boolean generic numbers as booleans;
    /// other numbers as numbers; strings; dates as Date objects; arrays and dictionaries as new arrays and
    /// plain objects, recursively. Colours and objects have no script form: they become opaque native
    /// objects (nativeObject) that convert back to themselves.
    JavaScriptValue value(const AnyValue& value);

    /// A script object whose `properties` run their getters at every read and their setters at every
    /// write. Scripts cannot replace or delete them: a write to one without a setter is ignored. Other properties (methods, say) are set on it as on any object.
    /// Converting it back (JavaScriptValue::toAnyValue) gives null.
    JavaScriptValue nativeObject(std::vector<NativeProperty> properties = {});
    /// The same, standing for `represented`: converting it back gives `represented` itself, so a native
    /// value that has no script form survives a trip through a script.
    JavaScriptValue nativeObject(std::vector<NativeProperty> properties, const AnyValue& represented);

private:
    friend class detail::JavaScriptContextState;
    explicit JavaScriptContext(std::shared_ptr<detail::JavaScriptContextState> state);
    std::shared_ptr<detail::JavaScriptContextState> state_;
};

}
