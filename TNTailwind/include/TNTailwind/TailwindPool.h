#pragma once

#include "TNTailwind/TailwindJS.h"
#include "TNTailwind/TailwindVersion.h"

#include <Platform/Task.h>
#include <TNZelvoExtensions/AsyncSemaphore.h>

#include <array>
#include <atomic>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace TNTailwind {

/// Ready script contexts, one pool per Tailwind version, made and warmed together on the version's first
/// request. A context serves one request at a time and is replaced after `recycleThreshold` requests, or
/// at once when it can no longer serve (time limit, no JavaScript context).
class TailwindPool : public std::enable_shared_from_this<TailwindPool> {
public:
    /// The free contexts of one version and the callers waiting for one. Each context lies in a slot of its own
    /// memory: a thread that gives a context back and takes it again, as every caller does when nobody waits,
    /// writes only that slot, and the callers of n contexts share no memory they all write at each request.
    /// A caller waits only when no context is free; waiters are served first in, first out, and a context
    /// given back while someone waits goes to the longest-waiting one.
    class ContextPool {
    public:
        /// Starts with `contexts` free; holds at most as many at once (more given back are kept aside).
        explicit ContextPool(std::vector<std::shared_ptr<TailwindJS>> contexts);
        ~ContextPool();
        ContextPool(const ContextPool&) = delete;
        ContextPool& operator=(const ContextPool&) = delete;

        class AcquireAwaiter {
        public:
            bool await_ready() noexcept
            {
                item_ = pool_.take(slot_);
                return item_ != nullptr;
            }
            template <typename Promise>
            bool await_suspend(std::coroutine_handle<Promise> awaiting)
            {
                return pool_.waitOrTake(awaiting, Platform::contextOf(awaiting).executor, *this);
            }
            std::shared_ptr<TailwindJS> await_resume() { return std::move(item_); }
            /// The slot the context was taken from; -1 when it was handed over from a give-back.
            int slot() const { return slot_; }

        private:
            friend class ContextPool;
            AcquireAwaiter(ContextPool& pool, int slot)
                : pool_(pool)
                , slot_(slot)
            {
            }
            ContextPool& pool_;
            int slot_;
            std::shared_ptr<TailwindJS> item_;
        };

        /// `co_await acquire(slot)` gives a free context, the one in `slot` when it is free (-1: any),
        /// waiting as long as none is.
        AcquireAwaiter acquire(int slot = -1) { return AcquireAwaiter(*this, slot); }
        /// Hands `context` to the longest-waiting caller, or keeps it free, in `slot` when that is empty.
        /// Gives the slot it was kept in (-1: handed on, or kept aside). Callable from any thread.
        int release(std::shared_ptr<TailwindJS> context, int slot = -1);

        /// The free contexts, in no particular order.
        std::vector<std::shared_ptr<TailwindJS>> availableItems() const;
        std::size_t waitingTaskCount() const;

    private:
        struct Slot;
        struct Waiter {
            std::coroutine_handle<> handle;
            Platform::Executor* executor;
            AcquireAwaiter* awaiter;
        };

        std::shared_ptr<TailwindJS> take(int& slot);
        std::shared_ptr<TailwindJS> takeFrom(Slot& slot);
        int put(std::shared_ptr<TailwindJS>& context, int slot);
        bool waitOrTake(std::coroutine_handle<> handle, Platform::Executor* executor, AcquireAwaiter& awaiter);
        void serveWaiters(std::unique_lock<std::mutex>& lock);

        std::unique_ptr<Slot[]> slots_;
        const int slotCount_;
        // Written only when a caller starts or stops waiting; read by every give-back.
        alignas(64) std::atomic<std::size_t> waiting_ = 0;
        mutable std::mutex mutex_;
        std::deque<Waiter> waiters_;
        std::vector<std::shared_ptr<TailwindJS>> aside_;
    };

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

    /// What `co_await context(version)` waits on: acquire() without a task of its own once the version's
    /// contexts exist. A task per request would copy the awaiting task's context (its stop token's shared
    /// count, one for all the tasks of a whenAll) in and out, and allocate a frame.
    class ContextAwaiter {
    public:
        bool await_ready();
        template <typename Promise>
        bool await_suspend(std::coroutine_handle<Promise> awaiting)
        {
            return taking_ ? taking_->await_suspend(awaiting) : making_->await_suspend(awaiting);
        }
        std::shared_ptr<TailwindJS> await_resume();

    private:
        friend class TailwindPool;
        ContextAwaiter(TailwindPool& pool, TailwindVersion version)
            : pool_(pool)
            , version_(version)
        {
        }
        TailwindPool& pool_;
        const TailwindVersion version_;
        ContextPool* contexts_ = nullptr;
        std::optional<ContextPool::AcquireAwaiter> taking_;
        // Before the version's contexts exist: acquire() awaited in full.
        Platform::Task<std::shared_ptr<TailwindJS>> acquiring_;
        std::optional<Platform::Task<std::shared_ptr<TailwindJS>>::Awaiter> making_;
    };
    /// As acquire(), awaited in place: `co_await pool.context(version)`.
    ContextAwaiter context(TailwindVersion version) { return ContextAwaiter(*this, version); }
    /// Gives back a context after its request completed. At its `recycleThreshold`th check-in, or when
    /// it can no longer serve, the context is torn down instead and a replacement made at utility
    /// priority joins the pool. The replacement of a recycled context is made ahead, during its last
    /// twentieth of requests (its last request for a threshold under 40), so that it joins at once;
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
