#pragma once

// The hot path of the cache, as templates so that a property's lookup allocates no callables, and the
// hooks' slots.

#include "TNElement/PropertyComputeCache.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <utility>

namespace TNElement::PropertyCompute::detail {

inline std::uint64_t nowNanoseconds()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

/// One hook: an immutable callback replaced under a lock; unset costs one atomic read. (Not an atomic
/// shared_ptr: libstdc++ 12's load releases its internal lock with relaxed order, so the reader's pointer
/// read is not ordered before the next store, and ThreadSanitizer reports it.)
template <typename Callback>
class HookSlot {
public:
    void set(Callback callback)
    {
        auto next = callback ? std::make_shared<const Callback>(std::move(callback)) : nullptr;
        std::shared_ptr<const Callback> previous;
        {
            std::lock_guard lock(mutex_);
            previous = std::exchange(callback_, next);
            isSet_.store(next != nullptr, std::memory_order_release);
        }
    }

    /// The callback in force, or null.
    std::shared_ptr<const Callback> get() const
    {
        if (!isSet_.load(std::memory_order_acquire))
            return nullptr;
        std::lock_guard lock(mutex_);
        return callback_;
    }

private:
    std::atomic<bool> isSet_ { false };
    mutable std::mutex mutex_;
    std::shared_ptr<const Callback> callback_;
};

struct HookSlots {
    HookSlot<Hooks::RecordKind> recordKind;
    HookSlot<Hooks::RecordFingerprint> recordFingerprint;
    HookSlot<Hooks::RecordValueFor> recordValueFor;
    HookSlot<Hooks::RecordCacheLookup> recordCacheLookup;
    HookSlot<Hooks::RecordCacheHitParts> recordCacheHitParts;
};

HookSlots& hooks();

/// Forgets every remembered raw hash (Cache::removeAll).
void clearRawHashMemo();

template <typename Body>
ComputeResult timedWith(std::string_view kind, Body&& body)
{
    auto hook = hooks().recordKind.get();
    if (!hook)
        return body();
    std::uint64_t start = nowNanoseconds();
    try {
        ComputeResult result = body();
        (*hook)(kind, nowNanoseconds() - start);
        return result;
    } catch (...) {
        (*hook)(kind, nowNanoseconds() - start);
        throw;
    }
}

/// `unchanged` answers, after a miss is computed, whether what the key was hashed from is still what the
/// computation read; a result made while its values changed is returned but not stored.
template <typename Raw, typename Schema, typename Compute, typename Unchanged>
std::shared_ptr<const ComputeResult> lookupOrComputeWith(std::string_view kind, const std::optional<std::vector<std::string>>& breakpoints,
    Raw&& raw, Schema&& schema, CacheUse use, Compute&& compute, Unchanged&& unchanged)
{
    auto lookupHook = hooks().recordCacheLookup.get();
    auto partsHook = hooks().recordCacheHitParts.get();
    bool timing = lookupHook || partsHook;
    std::uint64_t t0 = timing ? nowNanoseconds() : 0;
    std::shared_ptr<const ComputeResult> result;
    if (use == CacheUse::on && Cache::isCacheable(kind)) {
        std::uint64_t rawHash = raw();
        std::uint64_t t1 = timing ? nowNanoseconds() : 0;
        std::uint64_t schemaHash = schema();
        std::uint64_t t2 = timing ? nowNanoseconds() : 0;
        CacheKeyView key { kind, breakpoints ? &*breakpoints : nullptr, rawHash, schemaHash };
        if (auto hit = Cache::get(key)) {
            std::uint64_t t3 = timing ? nowNanoseconds() : 0;
            if (lookupHook)
                (*lookupHook)(true, t3 - t0);
            if (partsHook)
                (*partsHook)(t1 - t0, t2 - t1, t3 - t2);
            return hit;
        }
        result = std::make_shared<const ComputeResult>(compute());
        if (unchanged())
            Cache::set(key, result);
    } else {
        result = std::make_shared<const ComputeResult>(timedWith(kind, compute));
    }
    if (lookupHook)
        (*lookupHook)(false, nowNanoseconds() - t0);
    return result;
}

template <typename Raw, typename Schema>
std::shared_ptr<const ComputeResult> existingCachedResultWith(std::string_view kind, const std::optional<std::vector<std::string>>& breakpoints,
    Raw&& raw, Schema&& schema)
{
    if (!Cache::isCacheable(kind))
        return nullptr;
    auto lookupHook = hooks().recordCacheLookup.get();
    auto partsHook = hooks().recordCacheHitParts.get();
    bool timing = lookupHook || partsHook;
    std::uint64_t t0 = timing ? nowNanoseconds() : 0;
    std::uint64_t rawHash = raw();
    std::uint64_t t1 = timing ? nowNanoseconds() : 0;
    std::uint64_t schemaHash = schema();
    std::uint64_t t2 = timing ? nowNanoseconds() : 0;
    auto hit = Cache::getIfPresent(CacheKeyView { kind, breakpoints ? &*breakpoints : nullptr, rawHash, schemaHash });
    if (!hit)
        return nullptr;
    std::uint64_t t3 = timing ? nowNanoseconds() : 0;
    if (lookupHook)
        (*lookupHook)(true, t3 - t0);
    if (partsHook)
        (*partsHook)(t1 - t0, t2 - t1, t3 - t2);
    return hit;
}

}
