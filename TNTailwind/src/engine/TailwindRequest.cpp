/*
 * Carries one request's inputs into a script and its outcome back to the caller. Setting an output
 * or an error, from C++ or through the object that scriptObject() builds, stores the value under
 * the mutex and then goes through complete(), which runs the completion at most once. A later
 * outcome still overwrites the stored field but does not run the completion again. The CSS text a
 * script may rewrite, the outcome and the completion share that one mutex.
 */
#include "TNTailwind/TailwindRequest.h"

#include <Platform/AnyValue.h>
#include <Platform/JavaScriptContext.h>

namespace TNTailwind {

TailwindRequest::TailwindRequest(std::string config, std::string configHash, std::string tailwindCSS,
    std::string content, bool getFullConfig, TailwindScreens screens, Completion completion)
    : config_(std::move(config))
    , configHash_(std::move(configHash))
    , content_(std::move(content))
    , getFullConfig_(getFullConfig)
    , screens_(std::move(screens))
    , tailwindCSS_(std::move(tailwindCSS))
    , completion_(std::move(completion))
{
}

// Returns a copy made under the lock, since a script may replace the text through setTailwindCSS()
// at the same time.
std::string TailwindRequest::tailwindCSS() const
{
    std::lock_guard lock(mutex_);
    return tailwindCSS_;
}

std::optional<std::string> TailwindRequest::output() const
{
    std::lock_guard lock(mutex_);
    return output_;
}

std::optional<std::string> TailwindRequest::errorDescription() const
{
    std::lock_guard lock(mutex_);
    return errorDescription_;
}

void TailwindRequest::setTailwindCSS(std::string value)
{
    std::lock_guard lock(mutex_);
    tailwindCSS_ = std::move(value);
}

// The lock ends before complete(), which takes the same mutex. A nullopt value completes the
// request as well, and the completion then gets neither an output nor an error.
void TailwindRequest::setOutput(std::optional<std::string> value)
{
    {
        std::lock_guard lock(mutex_);
        output_ = value;
    }
    complete(std::move(value), std::nullopt);
}

void TailwindRequest::setErrorDescription(std::optional<std::string> value)
{
    {
        std::lock_guard lock(mutex_);
        errorDescription_ = value;
    }
    complete(std::nullopt, std::move(value));
}

// Call it before an outcome is set: after complete() has taken the completion, a function added
// here stays unused, because later calls return at the flag. The earlier completion runs first and
// gets the values; `after` runs behind it, or alone when there was none.
void TailwindRequest::chainCompletion(std::function<void()> after)
{
    std::lock_guard lock(mutex_);
    completion_ = [first = std::move(completion_), after = std::move(after)](std::optional<std::string> output, std::optional<std::string> error) {
        if (first)
            first(std::move(output), std::move(error));
        after();
    };
}

void TailwindRequest::complete(std::optional<std::string> output, std::optional<std::string> errorDescription)
{
    // The exchange lets a single caller through, even when an output and an error are set on two
    // threads at once.
    if (completed_.exchange(true, std::memory_order_acq_rel))
        return;
    // Moved out so that it runs without the lock: a completion may then read output() or
    // errorDescription(), which take the same mutex.
    Completion completion;
    {
        std::lock_guard lock(mutex_);
        completion = std::move(completion_);
    }
    if (completion)
        completion(std::move(output), std::move(errorDescription));
}

namespace {

// A script's null or undefined becomes nullopt here, so that it is not taken for the text "null".
std::optional<std::string> optionalText(const Platform::JavaScriptValue& value)
{
    if (!value || value.isNull() || value.isUndefined())
        return std::nullopt;
    return value.toString();
}

Platform::JavaScriptValue scriptText(Platform::JavaScriptContext& context, const std::optional<std::string>& text)
{
    return text ? context.string(*text) : context.null();
}

}

Platform::JavaScriptValue TailwindRequest::scriptObject(Platform::JavaScriptContext& context, const std::shared_ptr<TailwindRequest>& self)
{
    using Context = Platform::JavaScriptContext;
    using Value = Platform::JavaScriptValue;
    // The object lives in the context, which outlives requests: it holds the request weakly, and a request
    // that is gone reads as undefined. The accessors reach the weak link through a plain pointer, small
    // enough for std::function to keep without allocating; the first accessor owns the link, and all of
    // them live and die together in the object. Two dozen allocations per request fewer, each freed later
    // by a garbage collection on whichever thread runs the context then.
    struct Link {
        std::weak_ptr<TailwindRequest> request;
    };
    auto owner = std::make_shared<const Link>(Link { self });
    const Link* link = owner.get();
    // The unnamed argument only passes the lambda's type: having no captures, it is made again by
    // Field {} at each call, and the returned closure holds one pointer.
    auto read = [link]<class Field>(Field) {
        return [link](Context& context) -> Value {
            // The locked pointer keeps the request alive until the accessor returns.
            std::shared_ptr<TailwindRequest> request = link->request.lock();
            return request ? Field {}(context, *request) : Value();
        };
    };
    auto write = [link]<class Field>(Field) {
        return [link](Context&, const Value& value) {
            if (std::shared_ptr<TailwindRequest> request = link->request.lock())
                Field {}(*request, value);
        };
    };
    std::vector<Context::NativeProperty> properties {
        { "config",
            [owner, config = read([](Context& c, TailwindRequest& r) { return c.string(r.config()); })](Context& context) {
                return config(context);
            } },
        { "configHash", read([](Context& c, TailwindRequest& r) { return c.string(r.configHash()); }) },
        { "tailwindCSS", read([](Context& c, TailwindRequest& r) { return c.string(r.tailwindCSS()); }),
            write([](TailwindRequest& r, const Value& v) { r.setTailwindCSS(v.toString().value_or("")); }) },
        { "content", read([](Context& c, TailwindRequest& r) { return c.string(r.content()); }) },
        { "getFullConfig", read([](Context& c, TailwindRequest& r) { return c.boolean(r.getFullConfig()); }) },
        { "screens",
            read([](Context& c, TailwindRequest& r) {
                // Built anew at each read, and with no setter: what a script changes in the object
                // it gets does not reach the request.
                Platform::AnyValue::Dictionary screens;
                for (const auto& [key, entries] : r.screens()) {
                    Platform::AnyValue::Dictionary values;
                    for (const auto& [name, text] : entries)
                        values.emplace(name, Platform::AnyValue(text));
                    screens.emplace(key, Platform::AnyValue(std::move(values)));
                }
                return c.value(Platform::AnyValue(std::move(screens)));
            }) },
        { "errorDescription", read([](Context& c, TailwindRequest& r) { return scriptText(c, r.errorDescription()); }),
            write([](TailwindRequest& r, const Value& v) { r.setErrorDescription(optionalText(v)); }) },
        { "output", read([](Context& c, TailwindRequest& r) { return scriptText(c, r.output()); }),
            write([](TailwindRequest& r, const Value& v) { r.setOutput(optionalText(v)); }) },
    };
    return context.nativeObject(std::move(properties));
}

}
