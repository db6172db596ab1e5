#pragma once

// Element hook scripts: JavaScript that runs on an element instance's context before its templates render.
// A Runtime owns one script context with a fixed preamble and one compiled hook script; the Pool lends
// prepared runtimes per script text; executeHook is what a render calls.
//
// Every evaluation and call of a hook script runs under the engine's execution time limit: a run that goes
// past it is stopped, its runtime is never used again, and the call fails as a parsing error naming the limit.

#include "TNElement/ElementLog.h"

#include <TNZelvoIL/Forward.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Platform {
class JavaScriptContext;
}

namespace TNElement::HooksJS {

/// When set, hook scripts do not run: transform returns no lines and executeHook nothing.
inline std::atomic<bool> skipTransform { false };

/// A process-wide callback for profiling, unset at start; safe to set and read from any thread.
class TimingHook {
public:
    using Callback = std::function<void(std::uint64_t hostObjectNs, std::uint64_t scriptCallNs)>;
    void set(Callback callback);
    bool isSet() const { return isSet_.load(std::memory_order_acquire); }
    void record(std::uint64_t hostObjectNs, std::uint64_t scriptCallNs) const;

private:
    std::atomic<bool> isSet_ { false };
    mutable std::mutex mutex_;
    Callback callback_;
};

/// Receives, for every transform, how long preparing the call's host object took, and how long calling
/// the script took (making the object, wrapping it in its Proxy and running the hook).
inline TimingHook recordTiming;

struct LogItem {
    enum class Kind { log, info, warn, error, exception };
    Kind kind = Kind::log;
    std::string value;

    friend bool operator==(const LogItem&, const LogItem&) = default;
};
std::string_view rawValue(LogItem::Kind kind);
/// Exactly the five raw values, compared case-sensitively.
std::optional<LogItem::Kind> logItemKind(std::string_view rawValue);

class Error : public std::runtime_error {
public:
    enum class Kind { parsingError, emptySource, failedToCreateJSContext, noExports, noTransformHook };

    static Error parsingError(std::string description) { return Error(Kind::parsingError, std::move(description)); }
    explicit Error(Kind kind);

    Kind kind() const { return kind_; }
    /// The parsing error's text; empty for the other kinds.
    const std::string& description() const { return description_; }

    friend bool operator==(const Error& a, const Error& b) { return a.kind_ == b.kind_ && a.description_ == b.description_; }

private:
    Error(Kind kind, std::string description);
    Kind kind_;
    std::string description_;
};

// The script texts every runtime evaluates, exactly.

/// Defines console with log, info, warn and error over the native bridge.
extern const std::string_view consoleBridgeScript;
extern const std::string_view exportsScript;
/// Defines TNZelvoHooksExceptionHandler, which finds the entry point and reports what it throws.
extern const std::string_view exceptionHandlerScript;
/// Makes the host object from _tnHost: props read once, methods bound to the context.
extern const std::string_view hostObjectScript;
/// The hook source inside the function that receives exports.
std::string wrappedSource(std::string_view source);
/// The name under which wrapped hook sources are evaluated, so that their errors can be told apart.
inline constexpr std::string_view hookSourceURL = "hooks.js";

/// The default execution time limit of hook scripts.
inline constexpr std::chrono::duration<double> defaultExecutionTimeLimit { 1.0 };

/// One script context running one hook script at a time. Used by one thread at a time.
class Runtime {
public:
    /// A ready context with the preamble and no script. Throws Error (failedToCreateJSContext).
    explicit Runtime(std::chrono::duration<double> executionTimeLimit = defaultExecutionTimeLimit);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The lines of the current or last call.
    const std::vector<LogItem>& log() const;
    Platform::JavaScriptContext& jsContext();
    /// The trimmed text of the compiled script.
    const std::optional<std::string>& preparedSource() const;
    int compileCount() const;
    /// True once a run went past the time limit: the context must not be used again, and every later
    /// prepare and transform fails.
    bool isStopped() const;

    /// Compiles the script unless it is already the prepared one (compared trimmed). Throws Error:
    /// emptySource, parsingError (a syntax error or a throw in top-level code, or the time limit),
    /// noExports, noTransformHook.
    void prepare(std::string_view source);
    /// Empties the log, prepares, and calls the script's transformHook with the host object of `context`.
    /// Throws what prepare throws, noTransformHook, and parsingError when the hook throws or runs too long.
    void transform(std::string_view source, const std::shared_ptr<TNZelvoIL::Context>& context);
    /// The next prepare compiles again.
    void forgetPreparedSource();

private:
    friend class Pool;
    struct State;
    std::shared_ptr<State> state_;
    /// The hash of the script it was made for, set by the pool that made it: where release looks for it.
    std::size_t poolKeyHash_ = 0;
};

/// A fresh runtime for one transform; the lines it reported. Nothing runs while skipTransform is set.
std::vector<LogItem> transform(std::string_view source, const std::shared_ptr<TNZelvoIL::Context>& context);

/// Prepared runtimes lent one caller at a time, keyed by their trimmed script text, at most `maxPerSource`
/// per script. Released runtimes idle for `idleTime` seconds or more are dropped whenever the pool is used.
/// Scripts never run while the pool's lock is held: runtimes are created and prepared outside it.
class Pool {
public:
    struct Config {
        int maxPerSource = 10;
        /// Seconds.
        double idleTime = 30.0;
        std::chrono::duration<double> executionTimeLimit = defaultExecutionTimeLimit;
    };
    using Clock = std::function<Platform::Date()>;

    explicit Pool(Config config, Clock clock = {});
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    /// The process-wide pool: 10 runtimes per script, 30 seconds idle, the default time limit.
    static Pool& shared();

    const Config& config() const { return config_; }

    /// A runtime prepared with the script, lent to the caller until release. Waits while the script's
    /// runtimes are all lent. Throws Error (emptySource without waiting) and the errors of creating and
    /// preparing a runtime.
    std::shared_ptr<Runtime> acquire(std::string_view source);
    /// Takes a lent runtime back; a stopped one is dropped. A runtime the pool does not hold is ignored.
    void release(const std::shared_ptr<Runtime>& runtime);
    /// acquire, body, release on both paths.
    template <typename F>
    auto withRuntime(std::string_view source, F&& body) -> decltype(body(std::declval<Runtime&>()))
    {
        auto runtime = acquire(source);
        struct Releaser {
            Pool& pool;
            const std::shared_ptr<Runtime>& runtime;
            ~Releaser() { pool.release(runtime); }
        } releaser { *this, runtime };
        return body(*runtime);
    }
    void evictIdle(Platform::Date now);
    /// Slots (of the script, compared trimmed, when given), reservations for runtimes being prepared included.
    int liveCount(std::optional<std::string_view> source = std::nullopt) const;
    int inUseCount(std::optional<std::string_view> source = std::nullopt) const;

    /// Runs the script on the context with one of this pool's runtimes; the script's console lines as log
    /// lines. Nothing for an absent or blank script, or while skipTransform is set. Throws
    /// ElementHooksError for the runtime's failures.
    std::optional<std::vector<ElementLog::LogItem>> executeHook(const std::optional<std::string>& source,
        const std::shared_ptr<TNZelvoIL::Context>& context);

private:
    struct Slot {
        std::uint64_t id;
        std::shared_ptr<Runtime> runtime; ///< null while reserved for a runtime being prepared
        std::string source;
        std::size_t hash;
        bool inUse;
        Platform::Date lastReleased;
        /// The thread that used the runtime last: it gets the runtime back first, so that a runtime's engine
        /// heap stays in one core's caches instead of moving between threads on every call.
        std::thread::id lastThread;
    };
    /// The slots of the scripts whose hash falls on it, with their own lock: callers on different scripts
    /// seldom meet on one lock, where one lock for all had threads sleeping on it at every few calls.
    struct Shard {
        mutable std::mutex lock;
        std::condition_variable condition;
        std::vector<Slot> slots;
        int waiting = 0;
    };
    static constexpr std::size_t shardCount = 32;
    Shard& shardOf(std::size_t hash) { return shards_[hash % shardCount]; }
    /// Drops the runtimes idle long enough at `now`, one shard at a time, unless none can be yet.
    void evictIfDue(Platform::Date now);
    /// Under the shard's lock; the dropped runtimes go to `dropped`, to end outside the lock. Notes the
    /// earliest time a runtime kept idle becomes due.
    void evictIdleLocked(Shard& shard, Platform::Date now, std::vector<std::shared_ptr<Runtime>>& dropped);
    int countSlots(std::optional<std::string_view> source, bool inUseOnly) const;
    /// Lowers the time of the next eviction to `due` when that is earlier.
    void noteDue(double due);
    Platform::Date now() const;

    const Config config_;
    const Clock clock_;
    std::array<Shard, shardCount> shards_;
    std::atomic<std::uint64_t> nextSlotId_ { 1 };
    /// No released runtime becomes due before this time (seconds since the reference date): until then the
    /// callers skip eviction without taking any lock.
    std::atomic<double> nextEviction_;
};

}

namespace TNElement {

/// The failures of running an element's hook script, as a render sees them.
class ElementHooksError : public std::runtime_error {
public:
    enum class Kind { parsingError, noSourceJS, failedToCreateJSContext, noTemplates, noExports, noTransformHook };

    static ElementHooksError parsingError(std::string description) { return ElementHooksError(Kind::parsingError, std::move(description)); }
    explicit ElementHooksError(Kind kind);

    Kind kind() const { return kind_; }
    const std::string& description() const { return description_; }

private:
    ElementHooksError(Kind kind, std::string description);
    Kind kind_;
    std::string description_;
};

/// executeHook of the shared pool.
std::optional<std::vector<ElementLog::LogItem>> executeHook(const std::optional<std::string>& source,
    const std::shared_ptr<TNZelvoIL::Context>& context);

/// What a render calls: the element's hook script and the lines of its last successful run.
class ElementHooks {
public:
    std::optional<std::string> jsSource;
    std::vector<ElementLog::LogItem> log;

    /// Throws ElementHooksError (noSourceJS without a script) and the errors of executeHook; `log` keeps
    /// its value on failure.
    void run(const std::shared_ptr<TNZelvoIL::Context>& context);
};

}
