// Eight threads compute through the shared cache while contexts are written, value hashes refilled, hooks
// swapped and the cache cleared. Meant for the tsan preset (scripts/test tsan); also runs under asan.

#include "ComputeFixture.h"

#include "TNElement/PropertyComputeCache.h"

#include <TNZelvoExtensions/TNThemeBorderRadiusValue.h>
#include <TNZelvoExtensions/TNThemeBorderWidthValue.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <set>
#include <thread>

using namespace TNElement;
using namespace TNElement::PropertyCompute;
using namespace TNElementTests;
using TNZelvoExtensions::TNExportMode;
using TNZelvoIL::Context;

namespace {

// One property of every cacheable kind, each reading a value named after its kind.
std::vector<std::shared_ptr<const Property>> cacheableProperties()
{
    // Each payload's propertyName equals its kind, so every property finds its input under the
    // same name in valuesFor. A kind added here needs an entry there too, or it would be computed
    // without a value.
    const std::pair<const char*, const char*> kinds[] {
        { "select", R"({"propertyName":"select","items":[]})" },
        { "segmented", R"({"propertyName":"segmented","items":[]})" },
        { "slider", R"({"propertyName":"slider","min":0,"max":9,"round":true,"ticks":0,"units":"","snap":false})" },
        { "numbers", R"({"propertyName":"numbers","units":"","numbers":[{"id":"1","propertyName":"numbers","min":0,"max":9,"round":false}]})" },
        { "inputs", R"({"propertyName":"inputs","inputs":[{"id":"1","propertyName":"inputs","format":"i-{{value}}"}]})" },
        { "buttons", R"({"propertyName":"buttons","radio":false,"style":"switch","buttons":[{"id":"1","propertyName":"buttons","falseValue":"off","trueValue":"on","fontAwesomeIcon":0}]})" },
        { "multi", R"({"propertyName":"multi","size":4})" },
        { "themeColor", R"({"propertyName":"themeColor"})" },
        { "themeSpacing", R"({"propertyName":"themeSpacing","mode":"padding","allowNegative":false})" },
        { "themeShadow", R"({"propertyName":"themeShadow","mode":"box"})" },
        { "themeBorderWidth", R"({"propertyName":"themeBorderWidth"})" },
        { "themeBorderRadius", R"({"propertyName":"themeBorderRadius"})" },
        { "themeFont", R"({"propertyName":"themeFont"})" },
        { "themeTextStyle", R"({"propertyName":"themeTextStyle"})" },
        { "themeTypography", R"({"propertyName":"themeTypography"})" },
    };
    std::vector<std::shared_ptr<const Property>> properties;
    // Wraps the payload under a key named after the kind, for example
    // {"identifier":"multi","propertyName":"multi","responsive":true,"kind":"multi","multi":{...}}.
    for (const auto& [kind, payload] : kinds) {
        properties.push_back(property(std::string(R"({"identifier":")") + kind + R"(","propertyName":")" + kind
            + R"(","responsive":true,"kind":")" + kind + R"(",")" + kind + "\":" + payload + "}"));
    }
    return properties;
}

// The variant text goes into the values so that contexts of different variants ask for different
// results. Slider and buttons see only its length: "one" and "two" both give the slider 3 at md
// and "three" gives 5, while all three lengths are odd, so the base value of buttons is false for
// each.
Context::Values valuesFor(const std::string& variant)
{
    TNZelvoExtensions::TNThemeSpacingValue spacing;
    spacing.topSpacingId = variant;
    TNZelvoExtensions::TNThemeShadowValue shadow;
    shadow.themeShadowName = variant;
    TNZelvoExtensions::TNThemeBorderWidthValue width;
    width.topBorderWidthId = variant;
    TNZelvoExtensions::TNThemeBorderRadiusValue radius;
    radius.topLeftBorderRadiusId = variant;
    // Every responsive value gets a base and an md entry, which matches the one breakpoint the
    // tests pass in.
    auto entries = [&](ContextValue base, ContextValue md) { return responsive({ { "base", std::move(base) }, { "md", std::move(md) } }); };
    return {
        { "select", entries(text(variant), text("s")) },
        { "segmented", entries(text(variant), text("t")) },
        { "slider", entries(ContextValue::float_(2.5f), ContextValue::float_(static_cast<float>(variant.size()))) },
        { "numbers", entries(ContextValue::integer(4), text(variant)) },
        { "inputs", entries(text(variant + " x"), text("y")) },
        { "buttons", entries(ContextValue::bool_(variant.size() % 2 == 0), ContextValue::bool_(true)) },
        { "multi", entries(text("a " + variant), text("b")) },
        { "themeColor", ContextValue::themeColor({ variant, TNZelvoExtensions::Brightness::fiveHunred, "night", TNZelvoExtensions::Brightness::twoHunred }) },
        { "themeSpacing", entries(ContextValue::themeSpacing(spacing), ContextValue::themeSpacing(spacing)) },
        { "themeShadow", entries(ContextValue::themeShadow(shadow), ContextValue::themeShadow(shadow)) },
        { "themeBorderWidth", entries(ContextValue::themeBorderWidth(width), ContextValue::themeBorderWidth(width)) },
        { "themeBorderRadius", entries(ContextValue::themeBorderRadius(radius), ContextValue::themeBorderRadius(radius)) },
        { "themeFont", entries(text(variant), text("f")) },
        { "themeTextStyle", entries(text(variant), text("s")) },
        { "themeTypography", entries(text(variant), text("t")) },
    };
}

// Covers the three variants, the fixed md texts f, s and t, and the second colour name "night".
// The answer depends on the id alone: "two" gives "two-name" for every record kind.
void answerEveryName(Resolver& resolver)
{
    for (const char* id : { "one", "two", "three", "f", "s", "t", "night" }) {
        for (const char* record : { "themeColor", "themeFont", "themeFontStyle", "themeTypography", "themeSpacing", "themeShadow", "themeBorderWidth",
                 "themeBorderRadius" })
            resolver.answers[{ record, id }] = Platform::AnyValue(std::string(id) + "-name");
    }
}

// The expected results and the cached lookups must use the same list, since breakpoints are part
// of the cache key and of the computation.
const std::optional<std::vector<std::string>> breakpoints = std::vector<std::string> { "md" };

// By content: shadow values compare by the identity of their objects, which equal results need not share.
bool sameResult(const ComputeResult& a, const ComputeResult& b)
{
    // The size comparison comes first and spares the hashing when the tables can't be equal.
    auto sameTable = [](const std::map<std::string, ContextValue>& x, const std::map<std::string, ContextValue>& y) {
        return x.size() == y.size() && hashValues(x) == hashValues(y);
    };
    if (!sameTable(a.result, b.result) || a.responsivePropertyName != b.responsivePropertyName)
        return false;
    if (a.responsiveValues.has_value() != b.responsiveValues.has_value())
        return false;
    // Both sides are known to agree on having responsive values here, so checking one of them is
    // enough before dereferencing both.
    return !a.responsiveValues || sameTable(*a.responsiveValues, *b.responsiveValues);
}

}

// Runs in two phases. The first mixes lookups with writes, hook changes and clearing, and checks
// only that results for unchanging contexts stay right. The second has no interference, so the
// counters can be checked exactly.
TEST(ComputeCacheStress, EightThreadsWithWritersHooksAndClearing)
{
    // The cache and its counters are shared by the whole process, so entries from earlier tests
    // would distort what follows.
    Cache::removeAll();
    const auto properties = cacheableProperties();
    Resolver resolver;
    answerEveryName(resolver);
    const auto valueFor = resolver.valueFor();

    // Read-only contexts, two of them inheriting from a read-only parent; and contexts that one writer changes.
    auto readOnlyParent = Context::make(valuesFor("one"));
    std::vector<std::shared_ptr<Context>> readOnly { Context::make(valuesFor("one")), Context::make(valuesFor("two")), Context::make(), Context::make() };
    readOnly[2]->setParentContext(readOnlyParent);
    readOnly[3]->setParentContext(readOnlyParent);
    // Only this context has its value hashes filled beforehand, so lookups run both with and
    // without them.
    fillValueHashes(*readOnly[1]);
    auto writtenParent = Context::make(valuesFor("one"));
    std::vector<std::shared_ptr<Context>> written { Context::make(valuesFor("two")), Context::make() };
    written[1]->setParentContext(writtenParent);

    // Computed on this thread through computeValues, before any other thread exists. The index is
    // expected[context][property], in the order of readOnly and properties.
    std::vector<std::vector<ComputeResult>> expected;
    for (const auto& context : readOnly) {
        expected.emplace_back();
        for (const auto& subject : properties)
            expected.back().push_back(subject->computeValues(*context, breakpoints, TNExportMode::edit, valueFor));
    }

    std::atomic<bool> stop { false };
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;
    // 8 threads, 40 rounds, 4 contexts and 15 properties make 19,200 comparisons.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                for (std::size_t c = 0; c < readOnly.size(); ++c) {
                    // Each thread starts at a different property and wraps around, so that threads
                    // meet on different keys at one moment. With 15 properties, thread 3 in round
                    // 14 starts at 17 % 15 = 2 and goes on to 14, then 0 and 1. n counts the
                    // steps, since p alone can't tell when the circle is complete.
                    for (std::size_t p = (t + round) % properties.size(), n = 0; n < properties.size(); ++n, p = (p + 1) % properties.size()) {
                        auto result = properties[p]->cachedCompute(*readOnly[c], breakpoints, TNExportMode::edit, valueFor, CacheUse::on);
                        if (!sameResult(*result, expected[c][p]))
                            mismatches.fetch_add(1);
                    }
                }
                // These results are discarded: the writer may change a value at any moment, so
                // there is no fixed result to compare with. The calls are there to overlap reading
                // with writing.
                for (const auto& context : written) {
                    for (const auto& subject : properties)
                        subject->cachedCompute(*context, breakpoints, TNExportMode::edit, valueFor, CacheUse::on);
                }
            }
        });
    }
    std::thread writer([&] {
        const char* variants[] = { "one", "two", "three" };
        for (int i = 0; !stop.load(); ++i) {
            // Even passes write the context itself and odd passes the parent, whose change reaches
            // written[1] by inheritance. As 2 and 3 share no factor, both targets go through all
            // three variants in six passes: one, three, two for the context and two, one, three
            // for the parent.
            for (const auto& [name, value] : valuesFor(variants[i % 3]))
                (i % 2 ? writtenParent : written[0])->setValue<std::optional<ContextValue>>(name, value);
            // Refilling after the writes lets the readers meet contexts whose hashes are current
            // as well as ones written since the last fill.
            fillValueHashes(*written[0]);
            fillValueHashes(*writtenParent);
        }
    });
    std::thread switcher([&] {
        // The hooks hold a reference to this local counter. It must outlive their use, so each
        // pass removes them before the loop can end, and stop is set only after the computing
        // threads have been joined.
        std::atomic<int> calls { 0 };
        for (int i = 0; !stop.load(); ++i) {
            Hooks::setRecordKind([&](std::string_view, std::uint64_t) { calls.fetch_add(1); });
            Hooks::setRecordCacheLookup([&](bool, std::uint64_t) { calls.fetch_add(1); });
            Hooks::setRecordValueFor([&](std::string_view, std::string_view, std::uint64_t) { calls.fetch_add(1); });
            Hooks::setRecordFingerprint([&](std::string_view, std::uint64_t) { calls.fetch_add(1); });
            Hooks::setRecordCacheHitParts([&](std::uint64_t, std::uint64_t, std::uint64_t) { calls.fetch_add(1); });
            // Gives the computing threads a chance to run while the hooks are installed.
            std::this_thread::yield();
            Hooks::setRecordKind({});
            Hooks::setRecordCacheLookup({});
            Hooks::setRecordValueFor({});
            Hooks::setRecordFingerprint({});
            Hooks::setRecordCacheHitParts({});
            // Clearing on passes 0, 8, 16 and so on, rather than on each one, leaves room for
            // entries to be stored and hit in between.
            if (i % 8 == 0)
                Cache::removeAll();
        }
    });
    // The computing threads are joined before stop is set, so the writer and the switcher keep
    // interfering for as long as there is something to disturb.
    for (auto& thread : threads)
        thread.join();
    stop.store(true);
    writer.join();
    switcher.join();
    EXPECT_EQ(mismatches.load(), 0);

    // A phase without clearing: every lookup is counted once, and entries are the distinct keys.
    Cache::removeAll();
    // Built from the same parts as a cache key: kind, raw value hash and schema hash. Breakpoints
    // are left out because every lookup here passes the same ones. A set is needed because
    // contexts can share keys: 0, 2 and 3 all see the values of "one".
    std::set<std::tuple<std::string, std::uint64_t, std::uint64_t>> keys;
    for (const auto& context : readOnly) {
        for (const auto& subject : properties)
            keys.emplace(kindText(subject->kind), rawValueHash(*subject, *context), schemaCacheHash(schemaFingerprint(*subject), *context));
    }
    std::atomic<std::int64_t> lookups { 0 };
    // Joined thread objects are still in the vector, and joining them a second time would throw.
    threads.clear();
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 10; ++round) {
                for (std::size_t c = 0; c < readOnly.size(); ++c) {
                    for (std::size_t p = 0; p < properties.size(); ++p) {
                        auto result = properties[p]->cachedCompute(*readOnly[c], breakpoints, TNExportMode::edit, valueFor, CacheUse::on);
                        lookups.fetch_add(1);
                        if (!sameResult(*result, expected[c][p]))
                            mismatches.fetch_add(1);
                    }
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    auto stats = Cache::stats();
    // 8 * 10 * 4 * 15 = 4,800 lookups. Only the sum is fixed: threads that miss the same key
    // together each count a miss, so the split varies from run to run.
    EXPECT_EQ(stats.hits + stats.misses, lookups.load());
    // Threads racing on one key must leave a single entry, and no key may be lost.
    EXPECT_EQ(stats.entries, static_cast<std::int64_t>(keys.size()));
    EXPECT_EQ(mismatches.load(), 0);
    Cache::removeAll();
}

// Holds all threads inside the computation for one key, so that none can hit a result another has
// stored. This shows that the cache doesn't make threads wait for each other's computation.
TEST(ComputeCacheStress, ThreadsMissingOneKeyAllComputeAndTheFirstInsertionStays)
{
    Cache::removeAll();
    constexpr int threadCount = 8;
    std::mutex mutex;
    std::condition_variable allInside;
    int inside = 0;
    std::vector<std::shared_ptr<const ComputeResult>> returned(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            // The constant hashes 11 and 12 give every thread the same key. Each thread writes
            // only its own slot of the presized vector, so the slots need no lock.
            returned[t] = lookupOrCompute("select", std::nullopt, [] { return 11u; }, [] { return 12u; }, CacheUse::on, [&] {
                // Every thread has missed before any stores: wait (bounded) until all are computing.
                std::unique_lock lock(mutex);
                // The count is changed under the mutex, and waiting releases it so the next thread
                // can enter. If lookups on one key ran one after another, the first thread would
                // give up after ten seconds and the checks below would fail instead of the test
                // hanging.
                ++inside;
                allInside.notify_all();
                allInside.wait_for(lock, std::chrono::seconds(10), [&] { return inside == threadCount; });
                ComputeResult result;
                // The thread number marks the result, so the stored entry shows which thread
                // inserted it.
                result.result.emplace("thread", ContextValue::integer(t));
                return result;
            });
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(inside, threadCount);
    // No hits, eight misses and one entry. This is checked before the lookups below, which would
    // add hits.
    EXPECT_EQ(Cache::stats(), (CacheStats { 0, threadCount, 1 }));
    std::set<std::int64_t> owners;
    for (int t = 0; t < threadCount; ++t) {
        ASSERT_TRUE(returned[t]);
        EXPECT_EQ(returned[t]->result.at("thread"), ContextValue::integer(t)) << "each thread returns its own result";
        owners.insert(t);
    }
    auto stored = existingCachedResult("select", std::nullopt, [] { return 11u; }, [] { return 12u; });
    ASSERT_TRUE(stored);
    // Compares pointers: each lookup must hand out the same stored object. The empty list also has
    // to find the entry stored without breakpoints.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(existingCachedResult("select", std::vector<std::string> {}, [] { return 11u; }, [] { return 12u; }), stored);
    // Any of the eight may have been first, so the test accepts whichever number is stored.
    EXPECT_TRUE(owners.contains(stored->result.at("thread").intValue()));
    Cache::removeAll();
}
