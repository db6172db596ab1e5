#include "TNZelvoILTranspiler/TNZelvoJS.h"

#include "TNZelvoILTranspiler/TNZelvoError.h"
#include "host/ScriptHost.h"

#include <Platform/JavaScriptContext.h>

namespace TNZelvoILTranspiler {

namespace {
constexpr std::string_view scriptName = "zelvoLangTranspiler.js";
}

TNZelvoJS::TNZelvoJS() = default;

TNZelvoJS::TNZelvoJS(std::filesystem::path scriptFile)
    : scriptFile_(std::move(scriptFile))
{
}

TNZelvoJS::~TNZelvoJS() = default;

const std::optional<std::string>& TNZelvoJS::jsSource()
{
    if (!jsSource_)
        jsSource_.emplace(ScriptHost::readScript(scriptName, scriptFile_));
    return *jsSource_;
}

std::optional<Platform::JavaScriptContext> TNZelvoJS::makeContext()
{
    // A fresh engine group costs more than the script's whole run; the host keeps one for its contexts.
    if (!group_) {
        if (auto group = Platform::JavaScriptContextGroup::create())
            group_ = std::make_shared<Platform::JavaScriptContextGroup>(std::move(*group));
    }
    // The context lives only inside run(), so the handler may refer to the host directly.
    return ScriptHost::prepareContext([this](std::string text) { errorDescription_ = std::move(text); },
        ScriptHost::WindowGlobal::without, jsSource(), scriptName, group_.get());
}

std::string TNZelvoJS::run(const std::string& source)
{
    std::optional<std::string> output;
    try {
        std::optional<Platform::JavaScriptContext> context = makeContext();
        if (!context)
            return {};
        Platform::JavaScriptValue exports = context->global("exports");
        if (!exports)
            return {};
        Platform::JavaScriptValue entry = exports.property("run");
        if (!entry)
            return {};
        Platform::JavaScriptValue result = entry.call({ context->string(source) });
        if (result)
            output = result.toString();
    } catch (const Platform::JavaScriptTimeLimitError& error) {
        group_.reset(); // a stopped run leaves the engine unreliable: the next run starts a new group
        throw TNZelvoError::parsingError(error.what());
    }
    if (errorDescription_)
        throw TNZelvoError::parsingError(*errorDescription_);
    if (!output)
        throw TNZelvoError::parsingError("No output from transpiler");
    return std::move(*output);
}

}
