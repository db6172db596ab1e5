#pragma once

#include "TNZelvoILTranspiler/ProcessorProtocol.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Platform {
class JavaScriptContext;
class JavaScriptContextGroup;
}

namespace TNZelvoILTranspiler {

/// The host of the transpiler script "zelvoLangTranspiler.js": every run evaluates the script in a fresh
/// context and calls its `exports.run` with the template source. One run at a time. The host's contexts
/// share one engine group, whose cache keeps the script compiled from one run to the next.
///
/// The script sees the globals `console` (whose `log` writes its first argument as one line on standard
/// output after a timestamp), `exports` and `_consoleLog`; it stores its entry function as `exports.run`
/// and reports failures by throwing.
class TNZelvoJS final : public ProcessorProtocol {
public:
    /// An idle host that reads the script from the library's resource folder on its first run.
    TNZelvoJS();
    /// An idle host that reads the script from `scriptFile` instead.
    explicit TNZelvoJS(std::filesystem::path scriptFile);
    ~TNZelvoJS() override;

    /// The script's output for `source`; an empty text when the engine gives no context, `exports` or
    /// `exports.run`. Throws TNZelvoError with the last exception recorded (by this run, or left over
    /// from an earlier one whose errorDescription was not cleared), with "No output from transpiler"
    /// when the call gives no string, or with the time-limit text when the script ran too long.
    std::string run(const std::string& source) override;

    /// The last script exception recorded; the pools clear it before each run.
    const std::optional<std::string>& errorDescription() const { return errorDescription_; }
    void clearErrorDescription() { errorDescription_.reset(); }

    /// The script text, read on first use only; absent when it can't be read, and then for good.
    const std::optional<std::string>& jsSource();

private:
    std::optional<Platform::JavaScriptContext> makeContext();

    std::optional<std::filesystem::path> scriptFile_;
    std::shared_ptr<Platform::JavaScriptContextGroup> group_;
    std::optional<std::string> errorDescription_;
    std::optional<std::optional<std::string>> jsSource_;
};

}
