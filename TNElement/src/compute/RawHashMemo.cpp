// The raw hash of a property for a context, remembered while the context's chain is unchanged. A page
// recomputed after no edit, or after one, is otherwise bound by hashing every read value of every
// instance at every level of its chain, which costs as much as a computation.

#include "TNElement/PropertyComputeCache.h"

#include "compute/CacheInternals.h"
#include "compute/SipHasher.h"

#include <TNZelvoIL/Context.h>

#include <array>
#include <mutex>
#include <unordered_map>

namespace TNElement::PropertyCompute {

namespace {

// A context is identified by its address: one made later at the same address starts with a generation no
// context had before, so its stamp differs from the one stored for the earlier context.
struct MemoKey {
    const TNZelvoIL::Context* context;
    std::uint64_t recipe;
    bool operator==(const MemoKey&) const = default;
};

struct MemoEntry {
    std::uint64_t stamp;
    std::uint64_t raw;
};

std::size_t memoHash(const MemoKey& key)
{
    std::uint64_t x = reinterpret_cast<std::uintptr_t>(key.context) ^ key.recipe;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<std::size_t>(x);
}

struct MemoKeyHash {
    std::size_t operator()(const MemoKey& key) const { return memoHash(key); }
};

struct MemoShard {
    std::mutex mutex;
    std::unordered_map<MemoKey, MemoEntry, MemoKeyHash> entries;
};

// Entries of contexts that are gone are never looked up again; a full shard is emptied instead of
// tracking them, which bounds the memo at shardCount x shardLimit entries.
constexpr std::size_t shardCount = 64;
constexpr std::size_t shardLimit = 4096;

std::array<MemoShard, shardCount>& shards()
{
    static auto* shared = new std::array<MemoShard, shardCount>; // computations may run during exit
    return *shared;
}

MemoShard& shardFor(const MemoKey& key)
{
    return shards()[(memoHash(key) >> 58) % shardCount];
}

std::uint64_t rawRecipe(const Property& property)
{
    return property.rawRecipeCache.getOrCreate([&] {
        detail::SipHasher hasher;
        hasher.text(kindText(property.kind));
        hasher.optionalText(property.format);
        hasher.boolean(property.responsive);
        for (const auto& [name, format] : readNames(property)) {
            hasher.text(name);
            hasher.optionalText(format);
        }
        return hasher.finish();
    });
}

}

namespace detail {

void clearRawHashMemo()
{
    for (auto& shard : shards()) {
        decltype(shard.entries) dropped;
        std::lock_guard lock(shard.mutex);
        dropped.swap(shard.entries);
    }
}

}

std::uint64_t rawValueHash(const Property& property, const TNZelvoIL::Context& context, std::uint64_t stamp)
{
    const MemoKey key { &context, rawRecipe(property) };
    MemoShard& shard = shardFor(key);
    {
        std::lock_guard lock(shard.mutex);
        if (auto found = shard.entries.find(key); found != shard.entries.end() && found->second.stamp == stamp)
            return found->second.raw;
    }
    std::uint64_t raw = rawValueHash(property, context);
    // A write during the hashing may or may not be in it: such a hash is used once, never remembered.
    if (context.chainValuesGeneration() != stamp)
        return raw;
    std::lock_guard lock(shard.mutex);
    if (shard.entries.size() >= shardLimit)
        shard.entries.clear();
    shard.entries.insert_or_assign(key, MemoEntry { stamp, raw });
    return raw;
}

}
