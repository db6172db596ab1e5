#include "TNTailwind/TailwindJS.h"

#include "TNTailwind/TailwindRequest.h"
#include "TNTailwind/TailwindResources.h"

#include <Platform/JavaScriptContext.h>

#include <cstdio>

namespace TNTailwind {

namespace {

constexpr std::string_view unknownException = "Unknown exception while processing template";

std::string_view scriptName(TailwindVersion version)
{
    return version == TailwindVersion::v4 ? "tailwind-processor-v4.js" : "tailwind-processor.js";
}

std::string limitText(std::chrono::duration<double> limit)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", limit.count());
    return std::string("The Tailwind script ran past its execution time limit of ") + seconds + " s and was stopped";
}

}

// Read at every request; made on whichever thread warms the context, beside that thread's other allocations.
struct alignas(64) TailwindJS::Engine {
    bool made = false;
    std::optional<Platform::JavaScriptContext> context;
    Platform::JavaScriptValue run;
};

TailwindJS::TailwindJS(TailwindVersion version, Options options)
    : version_(version)
    , options_(std::move(options))
    , jsQueue_("TailwindJSQueue")
{
}

TailwindJS::~TailwindJS()
{
    // The context's handler holds this object weakly; detach it all the same before the context goes.
    if (engine_ && engine_->context)
        engine_->context->setExceptionHandler(nullptr);
}

std::shared_ptr<TailwindJS> TailwindJS::make(TailwindVersion version, Options options)
{
    return std::shared_ptr<TailwindJS>(new TailwindJS(version, std::move(options)));
}

std::shared_ptr<TailwindJS> TailwindJS::make(TailwindJS& templateContext)
{
    std::shared_ptr<TailwindJS> made(new TailwindJS(templateContext.version_, templateContext.options_));
    made->jsSource_ = templateContext.jsSource();
    return made;
}

std::shared_ptr<const std::optional<std::string>> TailwindJS::jsSource()
{
    std::lock_guard lock(mutex_);
    if (!jsSource_) {
        std::filesystem::path folder = options_.scriptFolder ? *options_.scriptFolder : resourceFolder();
        jsSource_ = std::make_shared<const std::optional<std::string>>(readTextFile(folder / std::string(scriptName(version_))));
    }
    return jsSource_;
}

std::shared_ptr<TailwindRequest> TailwindJS::request() const
{
    std::lock_guard lock(mutex_);
    return request_;
}

void TailwindJS::setRequest(std::shared_ptr<TailwindRequest> request)
{
    std::lock_guard lock(mutex_);
    request_ = std::move(request);
}

void TailwindJS::prepareContext()
{
    if (!engine_)
        engine_ = std::make_unique<Engine>();
    if (engine_->made)
        return;
    engine_->made = true;
    engine_->context = Platform::JavaScriptContext::create();
    if (!engine_->context) {
        spent_ = true;
        return;
    }
    Platform::JavaScriptContext& context = *engine_->context;
    context.setExecutionTimeLimit(options_.executionTimeLimit);
    std::weak_ptr<TailwindJS> weak = weak_from_this();
    context.setExceptionHandler([weak](Platform::JavaScriptContext&, const Platform::JavaScriptValue& exception) {
        if (std::shared_ptr<TailwindJS> self = weak.lock())
            self->handleException(exception);
    });
    context.setGlobal("_consoleLog", context.function("_consoleLog", [](Platform::JavaScriptContext& context, std::span<const Platform::JavaScriptValue> arguments) {
        writeConsoleLine(arguments.empty() ? std::string("undefined") : arguments[0].toString().value_or("undefined"));
        return context.undefined();
    }));
    context.setGlobal("_exception", context.function("_exception", [](Platform::JavaScriptContext& context, auto) {
        return context.undefined();
    }));
    std::shared_ptr<const std::optional<std::string>> source = jsSource();
    try {
        context.evaluate(preamble);
        if (*source)
            context.evaluate(**source, scriptName(version_));
        Platform::JavaScriptValue tn = context.global("tn");
        engine_->run = tn ? tn.property("run") : context.undefined();
        if (!engine_->run)
            engine_->run = context.undefined();
    } catch (const Platform::JavaScriptTimeLimitError& error) {
        writeConsoleLine(std::string("Loading ") + std::string(scriptName(version_)) + " failed: " + limitText(options_.executionTimeLimit));
        spent_ = true;
    }
}

void TailwindJS::handleException(const Platform::JavaScriptValue& exception)
{
    std::optional<std::string> text = exception ? exception.toString() : std::nullopt;
    std::string description = text ? std::move(*text) : std::string(unknownException);
    if (std::shared_ptr<TailwindRequest> current = request()) {
        current->setErrorDescription(std::move(description));
        return;
    }
    // Without a request the exception came from loading the script: every later request would fail
    // with an unrelated text, so say what went wrong once.
    writeConsoleLine(std::string("Loading ") + std::string(scriptName(version_)) + " failed: " + description);
}

void TailwindJS::process(std::shared_ptr<TailwindRequest> request)
{
    jsQueue_.async([self = shared_from_this(), request = std::move(request)] { self->run(request); });
}

void TailwindJS::processHere(const std::shared_ptr<TailwindRequest>& request)
{
    jsQueue_.sync([&] { run(request); });
}

void TailwindJS::run(const std::shared_ptr<TailwindRequest>& request)
{
    prepareContext(); // before the request is current: an exception while loading is not the request's
    setRequest(request);
    runCurrent(request);
    // Every path of runCurrent completes the request, and nothing can complete it later: it stops being
    // current here, still on the queue, before any later request's run.
    setRequest(nullptr);
}

void TailwindJS::runCurrent(const std::shared_ptr<TailwindRequest>& request)
{
    if (!engine_->context || !engine_->run) {
        spent_ = true;
        request->setErrorDescription(engine_->context ? limitText(options_.executionTimeLimit)
                                                      : std::string("No JavaScript context could be made for the Tailwind script"));
        return;
    }
    Platform::JavaScriptContext& context = *engine_->context;
    try {
        if (version_ == TailwindVersion::v3) {
            // Read as JSON, never evaluated as code: the text must not run in a context later requests share.
            Platform::JavaScriptValue config = context.parseJSON(request->config());
            if (!config || !config.isObject() || config.isArray()) {
                request->setErrorDescription("The Tailwind configuration is not a JSON object");
                return;
            }
            context.setGlobal("tailwindConfig", config);
        }
        // The request's script object lets go of its native state when the run ends, rather than at the next
        // collection thousands of requests later: meanwhile every request's state would stay allocated, fresh
        // memory each time, grown and given back by the allocator on all the pool's threads at once.
        struct Detach {
            Platform::JavaScriptValue object;
            ~Detach() { object.detachNative(); }
        } scriptRequest { request->scriptObject(context, request) };
        engine_->run.call({ scriptRequest.object });
    } catch (const Platform::JavaScriptTimeLimitError&) {
        spent_ = true;
        request->setErrorDescription(limitText(options_.executionTimeLimit));
        return;
    }
    // The context has no timers or I/O and its promise jobs have run by now: a request still open can
    // never complete.
    if (!request->isCompleted())
        request->setErrorDescription("The Tailwind script returned without completing the request");
}

void TailwindJS::tearDown()
{
    spent_ = true;
    jsQueue_.async([self = shared_from_this()] {
        if (self->engine_) {
            self->engine_->run = Platform::JavaScriptValue();
            if (self->engine_->context)
                self->engine_->context->setExceptionHandler(nullptr);
            self->engine_->context.reset();
        }
        self->setRequest(nullptr);
    });
}

}
