/*
 * Runs hook scripts in a JavaScript context and collects what they log. Constructing a Runtime
 * builds the context in a fixed order: native callbacks, console and exports, the exception
 * handler, the host object's caller and last the time limit. prepare compiles a source unless it
 * is the one already prepared, and transform clears the log, prepares and calls the handler with
 * the host object. Script errors do not arrive as C++ exceptions: the callbacks leave a text in
 * the shared State, which prepare and transform test after the engine returns and throw as an
 * Error. A time limit overrun is thrown by the engine and marks the runtime as stopped for good.
 */
#include "TNElement/HooksJS.h"

#include <Platform/AnyValue.h>
#include <Platform/CodingError.h>
#include <Platform/JavaScriptContext.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/ContextScriptBridge.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>

namespace TNElement::HooksJS {

// Each function packs its arguments into one real array, because the native callbacks read their
// first argument as an array with a length.
const std::string_view consoleBridgeScript = "var console = {\n"
                                             "    log: function() { _consoleLog(Array.prototype.slice.call(arguments)); },\n"
                                             "    info: function() { _consoleInfo(Array.prototype.slice.call(arguments)); },\n"
                                             "    warn: function() { _consoleWarn(Array.prototype.slice.call(arguments)); },\n"
                                             "    error: function() { _consoleError(Array.prototype.slice.call(arguments)); }\n"
                                             "}";

const std::string_view exportsScript = "var exports = { }";

// The hook is looked up at each call, first as a global function and then in exports. A function
// declared in the hook source is local to its wrapper, so it has to be put into exports to be
// found. With neither present fn is undefined, the call throws inside the try, and the failure is
// reported through _exception like an error of the hook itself.
const std::string_view exceptionHandlerScript = "const TNZelvoHooksExceptionHandler = (context) => {\n"
                                                "    try {\n"
                                                "        var fn = (typeof transformHook === \"function\") ? transformHook : exports.transformHook;\n"
                                                "        fn(context)\n"
                                                "    } catch (e) {\n"
                                                "        _exception(e, e.stack, e.column, e.line, e.message)\n"
                                                "    }\n"
                                                "}\n"
                                                "exports.TNZelvoHooksExceptionHandler = TNZelvoHooksExceptionHandler;";

// Functions are bound to the target, so they run with the host object as this and not the Proxy.
// props is read once per wrapping and then handed out from the variable. The text has to end in
// "(_tnHost)": the Runtime constructor cuts that off to get the bare function.
const std::string_view hostObjectScript = "(function (tn) {\n"
                                          "    var props = tn.props;\n"
                                          "    return new Proxy(tn, {\n"
                                          "        get: function (target, key) {\n"
                                          "            if (key === \"props\") return props;\n"
                                          "            var value = target[key];\n"
                                          "            return (typeof value === \"function\") ? value.bind(target) : value;\n"
                                          "        }\n"
                                          "    });\n"
                                          "})(_tnHost)";

namespace {

constexpr std::string_view preambleURL = "hooks-preamble.js";
/// The wrapper puts one line before the hook source.
constexpr int wrapperLinesBeforeSource = 1;

// The result is a view into the argument and lives no longer than that text. For "  a b \n" first
// is 2 and the last non-blank is at 4, so 4 - 2 + 1 = 3 characters remain: "a b". Text of blanks
// alone gives an empty view.
std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string limitText(std::chrono::duration<double> limit)
{
    // The limit is held in seconds and shown in milliseconds: 0.25 becomes 250 and is written as
    // "250".
    const double milliseconds = limit.count() * 1000.0;
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, milliseconds, std::chars_format::general);
    const std::string number = error == std::errc() ? std::string(buffer, end) : std::string("?");
    return "The hook script was stopped: it ran longer than its time limit of " + number + " ms";
}

/// A console argument as a line shows it: text as it is, numbers and booleans as the engine writes them,
/// null and undefined as "null", arrays and objects as compact JSON.
std::string argumentText(const Platform::JavaScriptValue& value)
{
    if (!value || value.isUndefined() || value.isNull())
        return "null";
    if (value.isString() || value.isNumber() || value.isBoolean())
        return value.toString().value_or("");
    // A value that cannot be written as JSON still gets a line, made from its description, so
    // logging it does not fail the hook.
    Platform::AnyValue converted = value.toAnyValue();
    try {
        return converted.toJSON().dump();
    } catch (const Platform::EncodingError&) {
        return converted.description();
    } catch (const nlohmann::json::exception&) {
        return converted.description();
    }
}

std::int64_t integerOf(const Platform::JavaScriptValue& value)
{
    if (!value || !value.isNumber())
        return 0;
    const double number = value.toNumber();
    // The test is negated so that NaN, for which both comparisons are false, gives 0 as well.
    // Converting a double outside the range of int64_t is undefined, and the bounds lie just
    // inside that range.
    if (!(number >= -9.0e18 && number <= 9.0e18))
        return 0;
    return std::int64_t(number);
}

}

void TimingHook::set(Callback callback)
{
    std::lock_guard lock(mutex_);
    // The flag is kept apart from the callback so that it can be read without the mutex. record
    // tests the callback again under the lock, since it may have been cleared after a caller saw
    // the flag.
    isSet_.store(bool(callback), std::memory_order_release);
    callback_ = std::move(callback);
}

void TimingHook::record(std::uint64_t hostObjectNs, std::uint64_t scriptCallNs) const
{
    std::lock_guard lock(mutex_);
    // The callback runs with mutex_ held, so it must not call set or record on the same hook, and
    // a slow one holds up other callers.
    if (callback_)
        callback_(hostObjectNs, scriptCallNs);
}

std::string_view rawValue(LogItem::Kind kind)
{
    switch (kind) {
    case LogItem::Kind::log: return "log";
    case LogItem::Kind::info: return "info";
    case LogItem::Kind::warn: return "warn";
    case LogItem::Kind::error: return "error";
    case LogItem::Kind::exception: return "exception";
    }
    return "log";
}

std::optional<LogItem::Kind> logItemKind(std::string_view raw)
{
    for (auto kind : { LogItem::Kind::log, LogItem::Kind::info, LogItem::Kind::warn, LogItem::Kind::error, LogItem::Kind::exception })
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

namespace {

std::string errorText(Error::Kind kind)
{
    switch (kind) {
    case Error::Kind::parsingError: return "The hook script failed";
    case Error::Kind::emptySource: return "The hook script is empty";
    case Error::Kind::failedToCreateJSContext: return "No script context could be created for the hook script";
    case Error::Kind::noExports: return "The hook script's context has no exports object";
    case Error::Kind::noTransformHook: return "The hook script has no transformHook";
    }
    return "Hook script error";
}

}

Error::Error(Kind kind)
    : std::runtime_error(errorText(kind))
    , kind_(kind)
{
}

Error::Error(Kind kind, std::string description)
    : std::runtime_error(description)
    , kind_(kind)
    , description_(std::move(description))
{
}

// The function around the source keeps the hook's declarations out of the global scope, so they
// cannot clash when another source is compiled in the same context. The line break after the
// source matters: without it a hook ending in a // comment would swallow the closing bracket. The
// single line before it has to agree with wrapperLinesBeforeSource.
std::string wrappedSource(std::string_view source)
{
    std::string text = "(function(exports) {\n";
    text += source;
    text += "\n})(exports)";
    return text;
}

// Held by shared_ptr so that the native callbacks can refer to it weakly. jsContext is declared
// first and therefore destroyed last, after the script values that belong to it.
struct Runtime::State {
    explicit State(Platform::JavaScriptContext context)
        : jsContext(std::move(context))
    {
    }

    Platform::JavaScriptContext jsContext;
    std::vector<LogItem> log;
    // The trimmed text of the source compiled last, used to tell whether prepare has anything to
    // do.
    std::optional<std::string> preparedSource;
    int compileCount = 0;
    // Written by the exception handler and by _exception. It is reset before a run and read after
    // it, as the sole sign that the script failed.
    std::optional<std::string> errorDescription;
    Platform::JavaScriptValue handler;
    /// Made once: the host object's members and the function that wraps it in its Proxy.
    std::optional<TNZelvoIL::ContextScriptBridge::SharedHost> hostMethods;
    /// Makes the call's host object, sets _tnHost, wraps it in the Proxy and runs the handler with it: one
    /// entry into the engine per call.
    Platform::JavaScriptValue callWithHost;
    /// Its arguments, kept between calls: the handler and the host members' prototype.
    std::array<Platform::JavaScriptValue, 2> callArguments;
    std::chrono::duration<double> timeLimit { 0 };
    // Set when a run exceeds the time limit and not reset afterwards; prepare then refuses all
    // further work.
    bool stopped = false;
};

Runtime::Runtime(std::chrono::duration<double> executionTimeLimit)
{
    auto context = Platform::JavaScriptContext::create();
    if (!context)
        throw Error(Error::Kind::failedToCreateJSContext);
    state_ = std::make_shared<State>(std::move(*context));
    state_->timeLimit = executionTimeLimit;
    auto& js = state_->jsContext;
    // The callbacks are stored in the context, and the context is owned by the state. A strong
    // pointer in them would form a cycle, and the state would never be freed.
    std::weak_ptr<State> weak = state_;

    // Exceptions that escape a script: a syntax error or a throw in the hook's top-level code, or one while
    // the host object is made.
    js.setExceptionHandler([weak](Platform::JavaScriptContext&, const Platform::JavaScriptValue& exception) {
        auto state = weak.lock();
        if (!state)
            return;
        if (!exception) {
            state->errorDescription = "Unknown exception while processing template";
            return;
        }
        std::string text = exception.toString().value_or("Unknown exception");
        auto line = exception.property("line");
        text += " on line " + (line ? line.toString().value_or("undefined") : std::string("undefined"));
        state->errorDescription = std::move(text);
    });

    js.evaluate(consoleBridgeScript, preambleURL);
    // Has to come before exceptionHandlerScript, whose last line stores the handler in this
    // object.
    js.evaluate(exportsScript, preambleURL);

    const std::pair<const char*, LogItem::Kind> consoles[] { { "_consoleLog", LogItem::Kind::log }, { "_consoleInfo", LogItem::Kind::info },
        { "_consoleWarn", LogItem::Kind::warn }, { "_consoleError", LogItem::Kind::error } };
    for (const auto& console : consoles) {
        // Named copies: clang 14 cannot capture structured bindings.
        const char* name = console.first;
        LogItem::Kind kind = console.second;
        js.setGlobal(name, js.function(name, [weak, kind](Platform::JavaScriptContext&, std::span<const Platform::JavaScriptValue> arguments) {
            auto state = weak.lock();
            if (!state)
                return Platform::JavaScriptValue();
            std::string text;
            if (!arguments.empty() && arguments[0].isArray()) {
                // With 0.0 as the first argument std::max also turns a NaN length into 0, because
                // the comparison with NaN is false.
                const auto count = std::size_t(std::max(0.0, arguments[0].property("length").toNumber()));
                for (std::size_t i = 0; i < count; ++i) {
                    if (i > 0)
                        text += ", ";
                    text += argumentText(arguments[0].property(unsigned(i)));
                }
            }
            // A call without arguments still adds a line, with empty text. console.log("a", null)
            // gives "a, null".
            state->log.push_back({ kind, std::move(text) });
            return Platform::JavaScriptValue();
        }));
    }

    js.setGlobal("_exception", js.function("_exception", [weak](Platform::JavaScriptContext&, std::span<const Platform::JavaScriptValue> arguments) {
        auto state = weak.lock();
        if (!state)
            return Platform::JavaScriptValue();
        // The handler script passes the error, its stack, the column, the line and the message, in
        // that order. An argument that was not passed reads as an empty value, which becomes
        // "undefined" as text and 0 as a number.
        auto argument = [&](std::size_t index) { return index < arguments.size() ? arguments[index] : Platform::JavaScriptValue(); };
        auto text = [](const Platform::JavaScriptValue& value) { return value ? value.toString().value_or("undefined") : std::string("undefined"); };
        std::int64_t line = integerOf(argument(3));
        // The engine counts lines in the script that threw: inside the hook source that is the wrapped text,
        // one line below the hook's own numbering. Other scripts (the preamble's call of a missing entry
        // point) keep the engine's line.
        auto exception = argument(0);
        if (exception && exception.isObject()) {
            auto url = exception.property("sourceURL");
            if (url && url.isString() && url.toString() == hookSourceURL)
                line -= wrapperLinesBeforeSource;
        }
        std::string description = text(argument(4)) + " at line:" + std::to_string(line) + " column:" + std::to_string(integerOf(argument(2))) + " \n\n"
            + text(argument(1));
        // Kept twice: transform throws the description, while the log entry puts the failure in
        // sequence with the console lines before it.
        state->errorDescription = description;
        state->log.push_back({ LogItem::Kind::exception, std::move(description) });
        return Platform::JavaScriptValue();
    }));

    js.evaluate(exceptionHandlerScript, preambleURL);

    state_->hostMethods.emplace(js);
    // The host object script without its closing call on _tnHost is the function it calls: made once and
    // called with each call's object.
    constexpr std::string_view hostArgument = "(_tnHost)";
    if (hostObjectScript.ends_with(hostArgument)) {
        // The text becomes a function that is called at once with Object.create and the bare
        // wrapping function, and returns the function to keep. Object.create is taken here, before
        // hook code runs, so a hook that replaces it later does not affect the call. If this step
        // yields no function, callWithHost stays empty and transform goes through begin and
        // handler.call.
        std::string caller = "(function (create, makeHost) {\n"
                             "    return function (handler, members) { var tn = create(members); _tnHost = tn; handler(makeHost(tn)); };\n"
                             "})(Object.create, ";
        caller += hostObjectScript.substr(0, hostObjectScript.size() - hostArgument.size());
        caller += ")";
        if (auto function = js.evaluate(caller, preambleURL); function.isFunction()) {
            state_->callWithHost = std::move(function);
            // The second argument stays the same for the life of the runtime; the first is filled
            // in by prepare.
            state_->callArguments[1] = state_->hostMethods->prototype();
        }
    }

    // The preamble runs without a limit; from here on every run of hook code is bounded.
    js.setExecutionTimeLimit(executionTimeLimit);
}

Runtime::~Runtime() = default;

const std::vector<LogItem>& Runtime::log() const { return state_->log; }
Platform::JavaScriptContext& Runtime::jsContext() { return state_->jsContext; }
const std::optional<std::string>& Runtime::preparedSource() const { return state_->preparedSource; }
int Runtime::compileCount() const { return state_->compileCount; }
bool Runtime::isStopped() const { return state_->stopped; }

// Makes the next prepare compile again, even for the same text.
void Runtime::forgetPreparedSource() { state_->preparedSource.reset(); }

void Runtime::prepare(std::string_view source)
{
    // Sources that differ in outer blanks alone share a key and are compiled once. What is
    // evaluated below is the untrimmed source, so line numbers follow the text the caller passed.
    const std::string_view key = trimmed(source);
    if (key.empty())
        throw Error(Error::Kind::emptySource);
    if (state_->stopped)
        throw Error::parsingError(limitText(state_->timeLimit));
    if (state_->preparedSource && *state_->preparedSource == key)
        return;
    auto& js = state_->jsContext;
    state_->errorDescription.reset();
    try {
        js.evaluate(wrappedSource(source), hookSourceURL);
    } catch (const Platform::JavaScriptTimeLimitError&) {
        state_->stopped = true;
        throw Error::parsingError(limitText(state_->timeLimit));
    }
    // A syntax error or a throw in top-level code makes evaluate return normally, with the text
    // left by the exception handler.
    if (state_->errorDescription)
        throw Error::parsingError(*state_->errorDescription);
    auto exports = js.global("exports");
    if (!exports || !exports.isObject())
        throw Error(Error::Kind::noExports);
    auto handler = exports.property("TNZelvoHooksExceptionHandler");
    if (!handler || handler.isUndefined())
        throw Error(Error::Kind::noTransformHook);
    state_->handler = handler;
    state_->callArguments[0] = std::move(handler);
    // Recorded after all checks have passed, so a source that failed is compiled again next time
    // instead of being taken as ready.
    state_->preparedSource = std::string(key);
    ++state_->compileCount;
}

void Runtime::transform(std::string_view source, const std::shared_ptr<TNZelvoIL::Context>& context)
{
    // Cleared before prepare, so that lines logged by the hook's top-level code during a compile
    // made here belong to this call.
    state_->log.clear();
    state_->errorDescription.reset();
    prepare(source);
    if (!state_->handler)
        throw Error(Error::Kind::noTransformHook);
    auto& js = state_->jsContext;
    const bool timing = recordTiming.isSet();
    const auto t0 = timing ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
    // The shared members reach this call's context only until the call returns or throws.
    struct CallEnd {
        // end() also runs when context is null and neither begin nor beginInScript was called.
        TNZelvoIL::ContextScriptBridge::SharedHost& methods;
        ~CallEnd() { methods.end(); }
    } callEnd { *state_->hostMethods };
    try {
        // The usual way: the script makes the host object, so that this call is the only engine call (each
        // one takes the engine's lock).
        const bool madeInScript = context && state_->callWithHost;
        Platform::JavaScriptValue host;
        if (madeInScript)
            state_->hostMethods->beginInScript(context);
        else if (context)
            host = state_->hostMethods->begin(context, js);
        // Splits the measured time: t0 to t1 covers the host object's preparation, t1 to t2 the
        // script. Without a timing callback the clock is not read at all, and a run that throws
        // records nothing.
        const auto t1 = timing ? std::chrono::steady_clock::now() : t0;
        if (madeInScript)
            state_->callWithHost.invoke(state_->callArguments);
        else {
            if (host)
                js.setGlobal("_tnHost", host);
            // Without a context the hook is called with null.
            state_->handler.call({ host ? host : js.null() });
        }
        if (timing) {
            const auto t2 = std::chrono::steady_clock::now();
            recordTiming.record(std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count()),
                std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(t2 - t1).count()));
        }
    } catch (const Platform::JavaScriptTimeLimitError&) {
        state_->stopped = true;
        throw Error::parsingError(limitText(state_->timeLimit));
    }
    // A throw in the hook is caught by the handler script, so the engine call above succeeds and
    // the failure shows up here alone.
    if (state_->errorDescription)
        throw Error::parsingError(*state_->errorDescription);
}

std::vector<LogItem> transform(std::string_view source, const std::shared_ptr<TNZelvoIL::Context>& context)
{
    if (skipTransform.load())
        return {};
    // A runtime for this single call: nothing compiled is reused, and the log is copied out before
    // the runtime is destroyed.
    Runtime runtime;
    runtime.transform(source, context);
    return runtime.log();
}

}
