#pragma once

#include "TNTailwind/TailwindVersion.h"

#include <Platform/DispatchQueue.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Platform {
class JavaScriptContext;
class JavaScriptValue;
}

namespace TNTailwind {

class TailwindRequest;

/// How script contexts run their scripts.
struct TailwindScriptOptions {
    /// A run (a promise job it queued included) that takes longer is stopped, its request failed and the
    /// context marked for replacement.
    std::chrono::duration<double> executionTimeLimit = std::chrono::seconds(20);
    /// Where the scripts are read from; absent: the library's resource folder.
    std::optional<std::filesystem::path> scriptFolder;
};

/// One script context of a processor script: a JavaScript context with a context group of its own, used
/// only on its serial queue "TailwindJSQueue", one request at a time.
// Written at every request by the thread serving it, so it lies in cache lines of its own: the pool's
// contexts are made one after another on one thread, and neighbours written by different callers would
// pass their shared line back and forth.
class alignas(64) TailwindJS : public std::enable_shared_from_this<TailwindJS> {
public:
    using Options = TailwindScriptOptions;

    /// What the engine evaluates in every new context before the script.
    static constexpr std::string_view preamble = "var console = {\n    log: function(message) { _consoleLog(message) },\n"
                                                 "    warn: function(message) { _consoleLog(message) }\n};\nvar tn = {};\n"
                                                 "var window = {};\nvar process = { env: {} };";

    /// A context of `version` with nothing loaded yet; it reads its script on first use.
    static std::shared_ptr<TailwindJS> make(TailwindVersion version, Options options = {});
    /// A context of the template's version sharing the template's script text (read now if not yet).
    static std::shared_ptr<TailwindJS> make(TailwindJS& templateContext);

    ~TailwindJS();
    TailwindJS(const TailwindJS&) = delete;
    TailwindJS& operator=(const TailwindJS&) = delete;

    TailwindVersion version() const { return version_; }
    const Platform::DispatchQueue& jsQueue() const { return jsQueue_; }
    /// Requests completed on this context, counted by the pool at each check-in.
    std::int64_t requestCount() const { return requestCount_.load(std::memory_order_relaxed); }
    std::int64_t raiseRequestCount() { return requestCount_.fetch_add(1, std::memory_order_relaxed) + 1; }

    /// The script's text, read on first use; absent when it cannot be read.
    std::shared_ptr<const std::optional<std::string>> jsSource();

    /// Makes the JavaScript context and loads the script, once. Call on the queue, or before anyone else
    /// can see this context.
    void prepareContext();

    /// Runs `request` on the queue and returns at once. The caller owns this context and hands it one
    /// request at a time. Every request completes: with the script's answer, with the text of a script
    /// exception, or with the engine's own text when the script returned without completing it, ran past
    /// the time limit, or no JavaScript context could be made.
    void process(std::shared_ptr<TailwindRequest> request);
    /// Runs `request` on the queue from the calling thread (the queue's sync) and returns once it has run,
    /// completed as `process` says. The caller owns this context; its thread is held for the script's run.
    void processHere(const std::shared_ptr<TailwindRequest>& request);

    /// Drops the JavaScript context on the queue; the context is never used again.
    void tearDown();

    /// True once the context cannot serve another request reliably (stopped by the time limit, or no
    /// JavaScript context): the pool replaces it instead of taking it back.
    bool needsReplacement() const { return spent_.load(std::memory_order_acquire); }

    /// The request being run; absent between requests.
    std::shared_ptr<TailwindRequest> request() const;

private:
    TailwindJS(TailwindVersion version, Options options);
    void run(const std::shared_ptr<TailwindRequest>& request);
    void runCurrent(const std::shared_ptr<TailwindRequest>& request);
    void handleException(const Platform::JavaScriptValue& exception);
    void setRequest(std::shared_ptr<TailwindRequest> request);

    struct Engine;

    const TailwindVersion version_;
    const Options options_;
    Platform::DispatchQueue jsQueue_;
    std::atomic<std::int64_t> requestCount_ = 0;
    std::atomic<bool> spent_ = false;

    mutable std::mutex mutex_;
    std::shared_ptr<TailwindRequest> request_;
    std::shared_ptr<const std::optional<std::string>> jsSource_;
    std::unique_ptr<Engine> engine_; // made on first use; only touched on the queue once pooled
};

}
