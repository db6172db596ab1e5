#pragma once

#include "TNTailwind/TailwindConfig.h"
#include "TNTailwind/TailwindRequest.h"
#include "TNTailwind/TailwindResult.h"
#include "TNTailwind/ZelvoTheme.h"

#include <TNZelvoExtensions/AsyncOperation.h>

#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace TNTailwind {

/// The error a script reported for an operation's request.
class TailwindError : public std::runtime_error {
public:
    enum class Kind {
        parsingError, ///< text() is the script's error text
    };
    static TailwindError parsingError(std::string text);

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }

private:
    TailwindError(Kind kind, std::string text);
    Kind kind_;
    std::string text_;
};

/// Work that ends with a Tailwind result.
class TailwindOperationResult {
public:
    virtual ~TailwindOperationResult() = default;
    /// Absent until the work has answered, and when it could not ask.
    virtual std::optional<TailwindResult> result() const = 0;
};

/// One run of the version 3 processor script that answers the fully resolved form of a configuration as JSON.
/// Put it on an operation queue (or start it) and read result() once it has finished: the result is settled
/// before the operation is seen finished, and the script context goes back to its pool after that.
class TailwindOperation final : public TNZelvoExtensions::AsyncOperation, public TailwindOperationResult {
public:
    /// `pool`: where the script context comes from; the process's pool when absent. The request always asks
    /// for the full configuration, whatever `getFullConfig` says.
    TailwindOperation(Tailwind::Config config, TailwindScreens screens, std::string tailwindCSS, std::string content,
        bool getFullConfig, TailwindPool* pool = nullptr);

    const Tailwind::Config config;
    const TailwindScreens screens;
    const std::string tailwindCSS;
    const std::string content;
    const bool getFullConfig;
    /// Never set: failures go into the result.
    const std::exception_ptr error;

    /// The script's output with no error, or no output with TailwindError::parsingError carrying the script's
    /// text. Absent when the configuration could not be written or no context could be had.
    std::optional<TailwindResult> result() const override;

    void execute() override;

private:
    static Platform::Task<void> run(std::shared_ptr<TailwindOperation> operation, std::shared_ptr<TailwindPool> pool);
    void setResult(TailwindResult result);

    TailwindPool* const pool_;
    mutable std::mutex mutex_;
    std::optional<TailwindResult> result_;
};

/// Resolves a configuration through a TailwindOperation on the shared transpile queue and waits for it. Refuses
/// (one line, nothing resolved) on a thread running transpile-queue work, which the wait could deadlock.
class TailwindOperationResolver final : public FullConfigResolver {
public:
    explicit TailwindOperationResolver(TailwindPool* pool = nullptr) : pool_(pool) { }
    std::optional<std::string> resolvedConfig(const Tailwind::Config& config) override;

private:
    TailwindPool* pool_;
};

}
