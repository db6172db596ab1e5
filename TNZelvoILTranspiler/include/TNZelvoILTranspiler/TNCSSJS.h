#pragma once

#include "TNZelvoILTranspiler/ProcessorProtocol.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Platform {
class JavaScriptContext;
class JavaScriptValue;
}

namespace TNZelvoILTranspiler {

/// The host of the CSS processor script "css-processor.js": its first run prepares a context (with the
/// globals of the transpiler host plus an empty `window`), evaluates the script once and keeps the
/// context and `exports.run` for every later run. One run at a time.
class TNCSSJS final : public ProcessorProtocol {
public:
    /// Runs after which the pool replaces a host.
    static constexpr int maximumUseCount = 301;

    /// An idle host that reads the script from the library's resource folder on its first run.
    TNCSSJS();
    /// An idle host that reads the script from `scriptFile` instead.
    explicit TNCSSJS(std::filesystem::path scriptFile);
    ~TNCSSJS() override;

    /// The script's output for `source`. Throws TNCSSError with this run's last exception, with "No
    /// output from transpiler" when there is no context or entry function or the call gives no string,
    /// or with the time-limit text when the script ran too long (the host is then spent).
    std::string run(const std::string& source) override;

    int useCount() const { return useCount_; }
    const std::optional<std::string>& errorDescription() const { return errorDescription_; }
    /// True once a run was stopped by the time limit: the kept context is unreliable from then on.
    bool isSpent() const { return spent_; }
    /// True when the pool must put a fresh host in this one's place.
    bool needsReplacement() const { return spent_ || useCount_ >= maximumUseCount; }

    const std::optional<std::string>& jsSource();

private:
    struct Engine;
    const std::optional<Platform::JavaScriptValue>& entryFunction();

    std::optional<std::filesystem::path> scriptFile_;
    int useCount_ = 0;
    bool spent_ = false;
    std::optional<std::string> errorDescription_;
    std::optional<std::optional<std::string>> jsSource_;
    std::unique_ptr<Engine> engine_; // the kept context and entry function, once prepared
};

}
