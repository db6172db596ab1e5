#pragma once

// The process-wide cache of property computations, the hashes its key rests on, and the diagnostic hooks
// a host sets to time computations.
//
// Key = (kind text, breakpoint names, raw, schema). Raw hashes what the property's rule reads: the kind,
// format and responsive flag, then each name of `readNames` with its format and the value stored under it
// at every level of the context's chain. Schema hashes the property's definition (computed once per
// property) with the page's "allowDarkMode" and the theme's token name hash. Staleness is handled by the
// key: nothing is invalidated, `Cache::removeAll` is the only clearing, and there is no size limit.
//
// Every operation may run on any thread at once. No lock is held while hashing, computing, calling
// `valueFor` or a hook; the cache's and DefaultHashes' locks are never held together. Hashes are seeded
// once per process and never stored.

#include "TNElement/Property.h"
#include "TNElement/PropertyCompute.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TNElement::PropertyCompute {

/// The name of a value a rule reads, with the format it is read with.
using NamedRead = std::pair<std::string, std::optional<std::string>>;

/// A per-property slot behind its own mutex, released while the value is computed: two threads may both
/// compute (their answers are equal) and the first stored stays. Once filled it is read without the lock.
/// Empty when made; never cleared.
template <typename T>
class LockedSlot {
public:
    template <typename Make>
    const T& get(Make&& make) const
    {
        if (ready_.load(std::memory_order_acquire))
            return *value_;
        T made = make();
        std::lock_guard lock(mutex_);
        if (!ready_.load(std::memory_order_relaxed)) {
            value_.emplace(std::move(made));
            ready_.store(true, std::memory_order_release);
        }
        return *value_;
    }
    /// The stored value, or null before the first computation.
    const T* peek() const { return ready_.load(std::memory_order_acquire) ? &*value_ : nullptr; }

private:
    mutable std::mutex mutex_;
    mutable std::optional<T> value_;
    mutable std::atomic<bool> ready_ { false };
};

/// The slots of a dev property: its schema fingerprint and the names its computation reads.
using SchemaFingerprintCache = LockedSlot<std::uint64_t>;
using FingerprintNamesCache = LockedSlot<std::vector<NamedRead>>;

/// The names a property's rule reads: the payload's name for select, segmented, slider, multi and the
/// eight theme kinds; each input's and number's name with its format; for buttons the property's own
/// name when it is not responsive, each button's name when it is. Empty for the other kinds.
std::vector<NamedRead> readNames(const Property&);

/// The content hash of a context value (absent included), independent of the order of dictionary and
/// responsive entries, equal for canonically equivalent texts and for both zeros.
std::uint64_t contextValueHash(const std::optional<TNZelvoIL::ContextValue>&);
/// The exclusive-or over the entries of the hash of (name, content); 0 for an empty table.
std::uint64_t hashValues(const std::map<std::string, TNZelvoIL::ContextValue>&);
/// Stores the content hash of each of the context's own values in its value-hash table.
void fillValueHashes(TNZelvoIL::Context&);

/// The raw part of a key: kind, format, responsive, then per name its text, format and the values stored
/// under it along the context's chain (a level's stored hash where it has one, else the content hash).
std::uint64_t fingerprint(std::string_view kind, const std::optional<std::string>& format, bool responsive, const std::vector<NamedRead>& names,
    const TNZelvoIL::Context&);
/// The schema part of a key: the property's schema fingerprint with the page's "allowDarkMode" (true when
/// missing) and the theme's token name hash (0 without page data).
std::uint64_t schemaCacheHash(std::uint64_t schemaFingerprint, const TNZelvoIL::Context&);

/// The property's raw hash for the context.
std::uint64_t rawValueHash(const Property&, const TNZelvoIL::Context&);
/// The same, remembered per context and property definition while the context's chain stamp
/// (Context::chainValuesGeneration, taken by the caller before any read) stays `stamp`: a page recomputed
/// after no edit, or one edit, hashes only the values that changed.
std::uint64_t rawValueHash(const Property&, const TNZelvoIL::Context&, std::uint64_t stamp);
/// The hash of the property's definition parts that change computed values; computed once per property.
std::uint64_t schemaFingerprint(const Property&);

/// A result cache key; `breakpoints` holds no entry for absent breakpoint names.
struct CacheKey {
    std::string kind;
    std::vector<std::string> breakpoints;
    std::uint64_t raw = 0;
    std::uint64_t schema = 0;

    friend bool operator==(const CacheKey&, const CacheKey&) = default;
};

/// A borrowed key, for lookups that allocate nothing.
struct CacheKeyView {
    std::string_view kind;
    const std::vector<std::string>* breakpoints = nullptr; ///< null: none
    std::uint64_t raw = 0;
    std::uint64_t schema = 0;
};

struct CacheStats {
    std::int64_t hits = 0;
    std::int64_t misses = 0;
    std::int64_t entries = 0;
    friend bool operator==(const CacheStats&, const CacheStats&) = default;
};

/// The process-wide result table: shards of a hash map, each behind its own mutex, with atomic counters.
/// Results are immutable and shared, so a hit copies nothing.
struct Cache {
    /// Whether the kind is one of the fifteen whose results are cached.
    static bool isCacheable(Property::Kind);
    static bool isCacheable(std::string_view kind);
    /// Counts a hit or a miss.
    static std::shared_ptr<const ComputeResult> get(const CacheKeyView&);
    /// Counts a hit only.
    static std::shared_ptr<const ComputeResult> getIfPresent(const CacheKeyView&);
    /// Stores the result unless the key is present (the first stored result stays); answers what is
    /// stored under the key afterwards.
    static std::shared_ptr<const ComputeResult> set(const CacheKeyView&, std::shared_ptr<const ComputeResult>);
    /// The counters and the number of entries, summed over the shards.
    static CacheStats stats();
    /// Empties the table, zeroes the counters, then empties DefaultHashes.
    static void removeAll();
};

/// Content hashes of each element's default values, computed once per element identifier.
struct DefaultHashes {
    /// The stored table for the identifier, else the content hash of each value that `values` answers
    /// (called outside the lock), stored for the identifier (the last store wins).
    static std::map<std::string, std::uint64_t> hashes(const std::string& identifier,
        const std::function<std::map<std::string, TNZelvoIL::ContextValue>()>& values);
    static void removeAll();
};

/// The diagnostic hooks, all unset at start. Each is swapped atomically, so setting one while
/// computations run is safe; an unset hook costs one atomic read. Durations are nanoseconds of
/// std::chrono::steady_clock.
struct Hooks {
    using RecordKind = std::function<void(std::string_view kind, std::uint64_t nanoseconds)>;
    using RecordFingerprint = std::function<void(std::string_view kind, std::uint64_t raw)>;
    using RecordValueFor = std::function<void(std::string_view recordName, std::string_view recordId, std::uint64_t nanoseconds)>;
    using RecordCacheLookup = std::function<void(bool hit, std::uint64_t nanoseconds)>;
    using RecordCacheHitParts = std::function<void(std::uint64_t raw, std::uint64_t schema, std::uint64_t lookup)>;

    /// Each setter takes an empty function to unset the hook.
    static void setRecordKind(RecordKind);
    static void setRecordFingerprint(RecordFingerprint);
    static void setRecordValueFor(RecordValueFor);
    static void setRecordCacheLookup(RecordCacheLookup);
    static void setRecordCacheHitParts(RecordCacheHitParts);
};

/// Runs `body` and reports its duration to recordKind when set, also when it throws.
ComputeResult timed(std::string_view kind, const std::function<ComputeResult()>& body);
/// `valueFor` itself when recordValueFor is unset, else a wrapper that times and reports each call.
ValueFor tracedValueFor(const ValueFor& valueFor);

/// The cached result for the key, computing and storing it on a miss; without the cache (or for a kind
/// that is not cacheable) computes through `timed`. raw and schema are evaluated only when the cache is
/// used. An error of `compute` passes on; nothing is stored and no lookup is reported then.
std::shared_ptr<const ComputeResult> lookupOrCompute(std::string_view kind, const std::optional<std::vector<std::string>>& breakpoints,
    const std::function<std::uint64_t()>& raw, const std::function<std::uint64_t()>& schema, CacheUse,
    const std::function<ComputeResult()>& compute);
/// The stored result, or null; never computes. A miss counts nothing.
std::shared_ptr<const ComputeResult> existingCachedResult(std::string_view kind, const std::optional<std::vector<std::string>>& breakpoints,
    const std::function<std::uint64_t()>& raw, const std::function<std::uint64_t()>& schema);

}
