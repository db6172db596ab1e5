#pragma once

#include "TNTailwind/TailwindJS.h"
#include "TNTailwind/TailwindVersion.h"

#include <Platform/Task.h>
#include <TNZelvoExtensions/AsyncObjectPool.h>
#include <TNZelvoExtensions/AsyncSemaphore.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace TNTailwind {

/// Ready script contexts, one pool per Tailwind version, made and warmed together on the version's first
/// request. A context serves one request at a time and is replaced after `recycleThreshold` requests, or
/// at once when it can no longer serve (time limit, no JavaScript context).
class TailwindPool : public std::enable_shared_from_this<TailwindPool> {
public:
    using ContextPool = TNZelvoExtensions::AsyncObjectPool<std::shared_ptr<TailwindJS>>;

    struct Settings {
        /// Contexts per version; at least one is made whatever the count.
        int contextCount = defaultContextCount();
        std::int64_t recycleThreshold = 10000;
        TailwindJS::Options scripts;
    };

    /// The count of active processors.
    static int defaultContextCount();

    static std::shared_ptr<TailwindPool> make(Settings settings);
    /// The process's pool, made on first use with the default settings and never destroyed.
    static TailwindPool& shared();

    ~TailwindPool();
    TailwindPool(const TailwindPool&) = delete;
    TailwindPool& operator=(const TailwindPool&) = delete;

    const Settings& settings() const { return settings_; }

    /// The contexts of `version`, made and warmed on first use (the script read once for all); callers of
    /// other versions and check-ins never wait for that.
    Platform::Task<ContextPool*> pool(TailwindVersion version);
    /// A free context of `version`, waiting while all are busy; waiters are served in arrival order.
    Platform::Task<std::shared_ptr<TailwindJS>> acquire(TailwindVersion version);
    /// Gives back a context after its request completed. At its `recycleThreshold`th check-in, or when
    /// it can no longer serve, the context is torn down instead and a replacement made at utility
    /// priority joins the pool. The replacement of a recycled context is made ahead, during its last
    /// hundredth of requests (its last request for a threshold under 200), so that it joins at once;
    /// it reads the script then.
    void checkIn(std::shared_ptr<TailwindJS> context);

    /// The pool of `version` if it was made; for tests and diagnostics.
    ContextPool* existingPool(TailwindVersion version) const;
    /// Replacements started and not yet in their pool.
    int pendingReplacements() const { return pendingReplacements_.load(); }
    /// Replacements made ahead, waiting for their context's recycle; for tests and diagnostics.
    int preparedReplacements();

private:
    struct Successor;

    explicit TailwindPool(Settings settings);
    void replace(TailwindVersion version);
    void prepareSuccessor(const TailwindJS& context);
    void retire(std::shared_ptr<TailwindJS> context);

    struct VersionPool {
        TNZelvoExtensions::AsyncSemaphore creation { 1 };
        std::unique_ptr<ContextPool> pool;
        std::atomic<ContextPool*> ready = nullptr;
    };

    const Settings settings_;
    std::array<VersionPool, 2> versions_;
    std::atomic<int> pendingReplacements_ = 0;
    std::mutex successorsMutex_;
    std::unordered_map<const TailwindJS*, std::shared_ptr<Successor>> successors_;
};

}
