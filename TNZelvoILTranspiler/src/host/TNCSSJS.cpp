/*
 * Runs the CSS script in one context that the host keeps between runs. Script exceptions arrive
 * through the handler, which stores their text in errorDescription_, while a time-limit stop
 * arrives as a C++ exception; run() turns both into TNCSSError. Nothing here locks, so a host must
 * have one caller at a time.
 */
#include "TNZelvoILTranspiler/TNCSSJS.h"

#include "TNZelvoILTranspiler/TNCSSError.h"
#include "host/ScriptHost.h"

#include <Platform/JavaScriptContext.h>

namespace TNZelvoILTranspiler {

namespace {
constexpr std::string_view scriptName = "css-processor.js";
}

// `run` is declared after `context`, so it is destroyed first, while its context still exists.
struct TNCSSJS::Engine {
    std::optional<Platform::JavaScriptContext> context;
    std::optional<Platform::JavaScriptValue> run;
};

TNCSSJS::TNCSSJS() = default;

TNCSSJS::TNCSSJS(std::filesystem::path scriptFile)
    : scriptFile_(std::move(scriptFile))
{
}

TNCSSJS::~TNCSSJS()
{
    // The kept context refers to this host through its handler: detach it before the host goes.
    if (engine_ && engine_->context)
        engine_->context->setExceptionHandler(nullptr);
}

// The outer optional tells whether reading was tried, the inner one whether it worked, so a failed
// read is not repeated.
const std::optional<std::string>& TNCSSJS::jsSource()
{
    if (!jsSource_)
        jsSource_.emplace(ScriptHost::readScript(scriptName, scriptFile_));
    return *jsSource_;
}

const std::optional<Platform::JavaScriptValue>& TNCSSJS::entryFunction()
{
    // The engine is stored before it is prepared, so preparation is tried once per host. If the
    // script throws while loading and leaves no entry function, the first run reports that
    // exception and later ones "No output from transpiler".
    if (!engine_) {
        engine_ = std::make_unique<Engine>();
        engine_->context = ScriptHost::prepareContext([this](std::string text) { errorDescription_ = std::move(text); },
            ScriptHost::WindowGlobal::with, jsSource(), scriptName);
        if (engine_->context) {
            Platform::JavaScriptValue exports = engine_->context->global("exports");
            Platform::JavaScriptValue run = exports ? exports.property("run") : Platform::JavaScriptValue();
            // A script that defines no entry function leaves the host without one: every run then has
            // no output, rather than a TypeError from calling undefined.
            if (run.isFunction())
                engine_->run = std::move(run);
        }
    }
    return engine_->run;
}

std::string TNCSSJS::run(const std::string& source)
{
    // Failed runs count too; needsReplacement() turns true once the 301st has begun.
    ++useCount_;
    // Must precede entryFunction(), which may record a load error belonging to this run.
    errorDescription_.reset();
    std::optional<std::string> output;
    try {
        if (const std::optional<Platform::JavaScriptValue>& entry = entryFunction()) {
            Platform::JavaScriptValue result = entry->call({ engine_->context->string(source) });
            if (result)
                output = result.toString();
        }
    } catch (const Platform::JavaScriptTimeLimitError& error) {
        spent_ = true;
        throw TNCSSError::parsingError(error.what());
    }
    // A recorded exception wins even when the call also gave a string.
    if (errorDescription_)
        throw TNCSSError::parsingError(*errorDescription_);
    if (!output)
        throw TNCSSError::parsingError("No output from transpiler");
    return std::move(*output);
}

}
