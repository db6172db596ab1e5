/*
 * Keeps computed class results in a process-wide table split into 64 shards, each behind its own
 * mutex, with shared hit and miss counters. lookupOrCompute asks the table first and, on a miss,
 * computes without holding a shard lock and then offers the result to Cache::set;
 * existingCachedResult only looks. A second table remembers the hashes of default values by
 * identifier, and hook slots let callers observe timings. Cache::removeAll empties both tables and
 * the raw hash memo but leaves the hooks installed.
 */
#include "TNElement/PropertyComputeCache.h"

#include "compute/CacheInternals.h"

#include <array>
#include <mutex>
#include <unordered_map>

namespace TNElement::PropertyCompute {

namespace {

// These texts must match what kindText returns, since the Property::Kind overload compares through
// it. A kind not listed is computed on every lookupOrCompute call.
constexpr std::string_view cacheableKinds[] { "select", "slider", "segmented", "numbers", "inputs", "buttons", "multi", "themeColor",
    "themeSpacing", "themeShadow", "themeBorderWidth", "themeBorderRadius", "themeFont", "themeTextStyle", "themeTypography" };

// b must lie between 1 and 63; with 0 the right shift would be by 64, which is undefined.
std::uint64_t rotate(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// raw and schema are well-mixed already; the texts only need to separate keys that share both.
std::size_t keyHash(std::string_view kind, const std::vector<std::string>* breakpoints, std::uint64_t raw, std::uint64_t schema)
{
    // The rotation keeps equal raw and schema hashes from cancelling out in the XOR.
    std::uint64_t hash = raw ^ rotate(schema, 17) ^ std::hash<std::string_view>()(kind);
    if (breakpoints) {
        // An empty list adds nothing here, so it hashes like a null one, as sameBreakpoints
        // requires. Rotating between names makes their order count.
        hash ^= rotate(breakpoints->size(), 29);
        for (const auto& name : *breakpoints)
            hash = rotate(hash, 5) ^ std::hash<std::string_view>()(name);
    }
    return static_cast<std::size_t>(hash);
}

// A null list matches a stored empty one, because Cache::set stores null as empty.
bool sameBreakpoints(const std::vector<std::string>& stored, const std::vector<std::string>* asked)
{
    return asked ? stored == *asked : stored.empty();
}

// is_transparent lets the table be searched with a borrowed CacheKeyView, without building an
// owned key. Both overloads must hash equal keys alike, or lookups would miss stored entries.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(const CacheKey& key) const { return keyHash(key.kind, &key.breakpoints, key.raw, key.schema); }
    std::size_t operator()(const CacheKeyView& key) const { return keyHash(key.kind, key.breakpoints, key.raw, key.schema); }
};

struct KeyEqual {
    using is_transparent = void;
    bool operator()(const CacheKey& a, const CacheKey& b) const { return a == b; }
    bool operator()(const CacheKeyView& a, const CacheKey& b) const
    {
        // The integers come first, so most mismatches end before any text is compared.
        return a.raw == b.raw && a.schema == b.schema && a.kind == b.kind && sameBreakpoints(b.breakpoints, a.breakpoints);
    }
    bool operator()(const CacheKey& a, const CacheKeyView& b) const { return (*this)(b, a); }
};

struct Shard {
    std::mutex mutex;
    std::unordered_map<CacheKey, std::shared_ptr<const ComputeResult>, KeyHash, KeyEqual> table;
};

struct Table {
    static constexpr std::size_t shardCount = 64;
    std::array<Shard, shardCount> shards;
    std::atomic<std::int64_t> hits { 0 };
    std::atomic<std::int64_t> misses { 0 };

    // Shifting by 58 keeps the top six bits of a 64-bit hash, 0 to 63, which is exactly the shard
    // range. Changing shardCount means changing the shift too.
    Shard& shardFor(std::size_t hash) { return shards[(hash >> 58) % shardCount]; }
};

Table& table()
{
    static Table* shared = new Table; // lives as long as the process; computations may run during exit
    return *shared;
}

// Copies the pointer under the lock, so the result stays alive even if removeAll drops the entry
// right after. Hits are counted for both callers, misses only for Cache::get.
std::shared_ptr<const ComputeResult> find(const CacheKeyView& key, bool countMiss)
{
    auto& cache = table();
    std::size_t hash = KeyHash()(key);
    Shard& shard = cache.shardFor(hash);
    std::shared_ptr<const ComputeResult> found;
    {
        std::lock_guard lock(shard.mutex);
        if (auto entry = shard.table.find(key); entry != shard.table.end())
            found = entry->second;
    }
    if (found)
        cache.hits.fetch_add(1, std::memory_order_relaxed);
    else if (countMiss)
        cache.misses.fetch_add(1, std::memory_order_relaxed);
    return found;
}

struct DefaultHashTable {
    std::mutex mutex;
    std::unordered_map<std::string, std::map<std::string, std::uint64_t>> tables;
};

DefaultHashTable& defaultHashTable()
{
    // Never destroyed, for the same reason as the result table.
    static DefaultHashTable* shared = new DefaultHashTable;
    return *shared;
}

}

namespace detail {

HookSlots& hooks()
{
    static HookSlots* shared = new HookSlots;
    return *shared;
}

}

bool Cache::isCacheable(std::string_view kind)
{
    for (auto cacheable : cacheableKinds) {
        if (cacheable == kind)
            return true;
    }
    return false;
}

bool Cache::isCacheable(Property::Kind kind)
{
    return isCacheable(kindText(kind));
}

std::shared_ptr<const ComputeResult> Cache::get(const CacheKeyView& key)
{
    return find(key, true);
}

std::shared_ptr<const ComputeResult> Cache::getIfPresent(const CacheKeyView& key)
{
    return find(key, false);
}

// The first result stored for a key wins. When two threads compute the same key, the later one
// gets the earlier result back, so the returned pointer may differ from the one passed in.
std::shared_ptr<const ComputeResult> Cache::set(const CacheKeyView& key, std::shared_ptr<const ComputeResult> result)
{
    std::size_t hash = KeyHash()(key);
    Shard& shard = table().shardFor(hash);
    // The view only borrows its texts, so the table needs its own copies; they are made before
    // locking to keep the lock short.
    CacheKey owned { std::string(key.kind), key.breakpoints ? *key.breakpoints : std::vector<std::string>(), key.raw, key.schema };
    std::lock_guard lock(shard.mutex);
    auto [entry, inserted] = shard.table.try_emplace(std::move(owned), std::move(result));
    return entry->second;
}

// Shards are locked one after another, so under concurrent use the numbers are not a single
// snapshot.
CacheStats Cache::stats()
{
    auto& cache = table();
    CacheStats stats;
    stats.hits = cache.hits.load(std::memory_order_relaxed);
    stats.misses = cache.misses.load(std::memory_order_relaxed);
    for (auto& shard : cache.shards) {
        std::lock_guard lock(shard.mutex);
        stats.entries += static_cast<std::int64_t>(shard.table.size());
    }
    return stats;
}

// Clears shard by shard, so a result stored meanwhile in a shard already emptied survives.
void Cache::removeAll()
{
    auto& cache = table();
    for (auto& shard : cache.shards) {
        decltype(shard.table) dropped;
        {
            std::lock_guard lock(shard.mutex);
            dropped.swap(shard.table);
        }
        // Results are released outside the lock.
    }
    cache.hits.store(0, std::memory_order_relaxed);
    cache.misses.store(0, std::memory_order_relaxed);
    detail::clearRawHashMemo();
    DefaultHashes::removeAll();
}

// Once an identifier is known, its stored hashes are returned without calling values(), so changed
// defaults show up only after removeAll. values() runs unlocked; two threads may both compute, and
// the later one replaces the entry.
std::map<std::string, std::uint64_t> DefaultHashes::hashes(const std::string& identifier,
    const std::function<std::map<std::string, TNZelvoIL::ContextValue>()>& values)
{
    auto& shared = defaultHashTable();
    {
        std::lock_guard lock(shared.mutex);
        if (auto found = shared.tables.find(identifier); found != shared.tables.end())
            return found->second;
    }
    std::map<std::string, std::uint64_t> made;
    // A std::map iterates in key order, so the end hint is always right and each insertion is
    // cheap.
    for (const auto& [name, value] : values())
        made.emplace_hint(made.end(), name, contextValueHash(value));
    std::lock_guard lock(shared.mutex);
    shared.tables.insert_or_assign(identifier, made);
    return made;
}

void DefaultHashes::removeAll()
{
    auto& shared = defaultHashTable();
    std::lock_guard lock(shared.mutex);
    shared.tables.clear();
}

// An empty callback switches its hook off.
void Hooks::setRecordKind(RecordKind callback) { detail::hooks().recordKind.set(std::move(callback)); }
void Hooks::setRecordFingerprint(RecordFingerprint callback) { detail::hooks().recordFingerprint.set(std::move(callback)); }
void Hooks::setRecordValueFor(RecordValueFor callback) { detail::hooks().recordValueFor.set(std::move(callback)); }
void Hooks::setRecordCacheLookup(RecordCacheLookup callback) { detail::hooks().recordCacheLookup.set(std::move(callback)); }
void Hooks::setRecordCacheHitParts(RecordCacheHitParts callback) { detail::hooks().recordCacheHitParts.set(std::move(callback)); }

ComputeResult timed(std::string_view kind, const std::function<ComputeResult()>& body)
{
    return detail::timedWith(kind, body);
}

// Without a hook the original function is returned, so one set later is not seen through it. The
// wrapper fetches the hook again per question, after the answer, so a hook removed meanwhile is no
// longer called. An empty valueFor becomes a callable that answers nullopt.
ValueFor tracedValueFor(const ValueFor& valueFor)
{
    if (!detail::hooks().recordValueFor.get())
        return valueFor;
    return [valueFor](const ComputedContextValue& question) -> std::optional<Platform::AnyValue> {
        std::uint64_t start = detail::nowNanoseconds();
        auto answer = valueFor ? valueFor(question) : std::nullopt;
        if (auto hook = detail::hooks().recordValueFor.get())
            (*hook)(question.recordName(), question.recordId(), detail::nowNanoseconds() - start);
        return answer;
    };
}

std::shared_ptr<const ComputeResult> lookupOrCompute(std::string_view kind, const std::optional<std::vector<std::string>>& breakpoints,
    const std::function<std::uint64_t()>& raw, const std::function<std::uint64_t()>& schema, CacheUse use,
    const std::function<ComputeResult()>& compute)
{
    // Always reports "unchanged", so a computed result for a cacheable kind is always stored;
    // callers must keep the hashed values stable during the computation.
    return detail::lookupOrComputeWith(kind, breakpoints, raw, schema, use, compute, [] { return true; });
}

// Returns null for an uncacheable kind or an absent entry, and counts no miss.
std::shared_ptr<const ComputeResult> existingCachedResult(std::string_view kind, const std::optional<std::vector<std::string>>& breakpoints,
    const std::function<std::uint64_t()>& raw, const std::function<std::uint64_t()>& schema)
{
    return detail::existingCachedResultWith(kind, breakpoints, raw, schema);
}

}
