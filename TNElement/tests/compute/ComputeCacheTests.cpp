/*
 * Checks, on one thread, which lookups share a stored result, which kinds are stored at all, and
 * which changes must lead to a new computation. Most tests go through the fixture's compute
 * helper, then read the counters or compare the returned results; others call the lookup functions
 * with hand-made hashes. Hooks serve both to observe a computation and to step into the middle of
 * one. The cache and the hooks are shared by the whole process, so the fixture clears the cache
 * around each test and removes the hooks afterwards.
 */
#include "ComputeFixture.h"

#include "TNElement/PropertyComputeCache.h"

#include <gtest/gtest.h>

using namespace TNElement;
using namespace TNElement::PropertyCompute;
using namespace TNElementTests;
using TNZelvoExtensions::TNExportMode;
using TNZelvoIL::Context;

namespace {

// Reads "size", the value the fixture's context holds, and belongs to a cacheable kind. The link
// definition below is its counterpart, of a kind the cache doesn't keep.
const char* const selectJSON = R"({"identifier":"S","propertyName":"size","responsive":true,"kind":"select","select":{"propertyName":"size","items":[]}})";
const char* const linkJSON = R"({"identifier":"L","responsive":false,"kind":"link","link":{"propertyName":"href"}})";

struct CacheTest : ::testing::Test {
    void SetUp() override { Cache::removeAll(); }
    void TearDown() override
    {
        // Tests install lambdas that capture their local variables by reference. A hook left
        // behind would touch variables that no longer exist when the next test computes something.
        Hooks::setRecordKind({});
        Hooks::setRecordFingerprint({});
        Hooks::setRecordValueFor({});
        Hooks::setRecordCacheLookup({});
        Hooks::setRecordCacheHitParts({});
        Cache::removeAll();
    }

    Resolver resolver;
    std::shared_ptr<Context> context = Context::make(Context::Values { { "size", responsive({ { "base", text("a") } }) } });

    // Goes through the cached path with a fixed export mode, so a test varies only the property,
    // the context, the switch and the breakpoints.
    std::shared_ptr<const ComputeResult> compute(const Property& subject, const Context& in, CacheUse use = CacheUse::on,
        const std::optional<std::vector<std::string>>& breakpoints = std::nullopt)
    {
        return subject.cachedCompute(in, breakpoints, TNExportMode::edit, resolver.valueFor(), use);
    }
};

// Uses at(), so a missing name throws and fails the test instead of passing as an empty text.
std::string textOf(const std::shared_ptr<const ComputeResult>& result, const std::string& name)
{
    return result->result.at(name).stringValue();
}

}

TEST_F(CacheTest, HitsMissesAndEntries)
{
    auto subject = property(selectJSON);
    auto first = compute(*subject, *context);
    // The counters are in the order hits, misses, entries.
    EXPECT_EQ(Cache::stats(), (CacheStats { 0, 1, 1 }));
    auto second = compute(*subject, *context);
    EXPECT_EQ(Cache::stats(), (CacheStats { 1, 1, 1 }));
    EXPECT_EQ(first, second) << "a hit hands out the stored result itself";

    // Requirement 32: a hit counts one more; a miss changes nothing.
    EXPECT_EQ(subject->cachedComputeResult(*context, std::nullopt), first);
    EXPECT_EQ(Cache::stats(), (CacheStats { 2, 1, 1 }));
    // The same property and context under another breakpoint list is a different key, so the
    // result stored without breakpoints must not be returned.
    EXPECT_EQ(subject->cachedComputeResult(*context, std::vector<std::string> { "md" }), nullptr);
    EXPECT_EQ(Cache::stats(), (CacheStats { 2, 1, 1 }));

    // Absent and empty breakpoint lists are one key.
    compute(*subject, *context, CacheUse::on, std::vector<std::string> {});
    EXPECT_EQ(Cache::stats(), (CacheStats { 3, 1, 1 }));
}

TEST_F(CacheTest, OneEntryServesEveryInstanceWithTheSameDefinitionAndValues)
{
    auto subject = property(selectJSON);
    // Differs from the first definition in identifier, title and items, none of which may enter
    // the key. What they share is the kind, the name of the value read and the responsive flag.
    auto otherType = property(R"({"identifier":"OTHER","propertyName":"size","title":"Size","responsive":true,"kind":"select","select":{"propertyName":"size","items":[{"title":"A","value":"a"}]}})");
    auto twin = Context::make(Context::Values { { "size", responsive({ { "base", text("a") } }) } });
    compute(*subject, *context);
    compute(*otherType, *twin);
    // The second computation is a hit, although both the property and the context are other
    // objects.
    EXPECT_EQ(Cache::stats(), (CacheStats { 1, 1, 1 }));
}

TEST_F(CacheTest, KindsOutsideTheCacheAndTheSwitchOffStoreNothing)
{
    std::vector<bool> lookups;
    Hooks::setRecordCacheLookup([&](bool hit, std::uint64_t) { lookups.push_back(hit); });
    auto link = property(linkJSON);
    compute(*link, *context);
    compute(*link, *context);
    EXPECT_EQ(link->cachedComputeResult(*context, std::nullopt), nullptr);
    // Both computations report a lookup that didn't hit. The query for an existing result reports
    // nothing, which is why there are two elements and not three.
    EXPECT_EQ(lookups, (std::vector<bool> { false, false }));

    compute(*property(selectJSON), *context, CacheUse::off);
    // Neither the link nor the switched-off select counts as a miss, so the counters describe only
    // lookups that really went to the table.
    EXPECT_EQ(Cache::stats(), (CacheStats { 0, 0, 0 }));
    EXPECT_FALSE(Cache::isCacheable(Property::Kind::resource));
    EXPECT_TRUE(Cache::isCacheable("themeTypography"));
}

TEST_F(CacheTest, RemoveAllEmptiesTheTableAndTheDefaultHashes)
{
    compute(*property(selectJSON), *context);
    int asked = 0;
    // Counts how often the default values are asked for, which tells remembered hashes from
    // recomputed ones.
    auto values = [&] {
        ++asked;
        return std::map<std::string, ContextValue> { { "size", text("a") } };
    };
    auto hashes = DefaultHashes::hashes("element", values);
    EXPECT_EQ(DefaultHashes::hashes("element", values), hashes);
    // The second call was answered from memory. After removeAll the count rises to 2, so clearing
    // drops these hashes along with the table.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(hashes.at("size"), contextValueHash(text("a")));
    Cache::removeAll();
    EXPECT_EQ(Cache::stats(), (CacheStats { 0, 0, 0 }));
    DefaultHashes::hashes("element", values);
    EXPECT_EQ(asked, 2);
}

TEST_F(CacheTest, LookupOrComputePassesAnErrorOnWithoutStoringOrReporting)
{
    int reported = 0;
    Hooks::setRecordCacheLookup([&](bool, std::uint64_t) { ++reported; });
    auto failing = [&]() -> ComputeResult { throw std::runtime_error("no"); };
    EXPECT_THROW(lookupOrCompute("select", std::nullopt, [] { return 1u; }, [] { return 2u; }, CacheUse::on, failing), std::runtime_error);
    // The miss is counted although the computation threw, but no entry is left behind. The lookup
    // hook isn't called either, so it reports only lookups that end with a result.
    EXPECT_EQ(Cache::stats(), (CacheStats { 0, 1, 0 }));
    EXPECT_EQ(reported, 0);

    int rawAsked = 0;
    auto ok = [] { return ComputeResult {}; };
    // The comma expression counts the call and still returns 1 as the hash. Link is refused for
    // its kind and select for the switch, so neither may ask for it.
    lookupOrCompute("link", std::nullopt, [&] { return ++rawAsked, 1u; }, [] { return 2u; }, CacheUse::on, ok);
    lookupOrCompute("select", std::nullopt, [&] { return ++rawAsked, 1u; }, [] { return 2u; }, CacheUse::off, ok);
    EXPECT_EQ(rawAsked, 0) << "hashes are made only for a cached lookup";
    // Uses the key of the failed and of the switched-off computation, so it also proves that
    // neither of them stored anything.
    EXPECT_EQ(existingCachedResult("select", std::nullopt, [] { return 1u; }, [] { return 2u; }), nullptr);
}

TEST_F(CacheTest, HooksReceiveTheirArguments)
{
    std::vector<std::string> kinds;
    std::vector<std::pair<std::string, std::uint64_t>> fingerprints;
    std::vector<std::pair<std::string, std::string>> questions;
    std::vector<bool> lookups;
    int hitParts = 0;
    Hooks::setRecordKind([&](std::string_view kind, std::uint64_t) { kinds.emplace_back(kind); });
    Hooks::setRecordFingerprint([&](std::string_view kind, std::uint64_t raw) { fingerprints.emplace_back(kind, raw); });
    Hooks::setRecordValueFor([&](std::string_view name, std::string_view id, std::uint64_t) { questions.emplace_back(name, id); });
    Hooks::setRecordCacheLookup([&](bool hit, std::uint64_t) { lookups.push_back(hit); });
    Hooks::setRecordCacheHitParts([&](std::uint64_t, std::uint64_t, std::uint64_t) { ++hitParts; });

    auto font = property(R"({"identifier":"F","responsive":false,"kind":"themeFont","themeFont":{"propertyName":"font"}})");
    auto stored = Context::make(Context::Values { { "font", responsive({ { "base", text("f1") } }) } });
    compute(*font, *stored); // miss: computed, no kind timing (that is the uncached path)
    compute(*font, *stored); // hit
    compute(*font, *stored, CacheUse::off); // uncached: timed
    EXPECT_EQ(kinds, std::vector<std::string> { "themeFont" });
    // Two fingerprints from three calls: the miss and the uncached call compute, the hit doesn't.
    // The questions to the resolver follow the same pattern, so a hit never asks for names again.
    ASSERT_EQ(fingerprints.size(), 2u);
    EXPECT_EQ(fingerprints[0], (std::pair<std::string, std::uint64_t>("themeFont", rawValueHash(*font, *stored))));
    EXPECT_EQ(questions, (std::vector<std::pair<std::string, std::string>> { { "themeFont", "f1" }, { "themeFont", "f1" } }));
    // The uncached call is reported as a lookup too, as one that didn't hit.
    EXPECT_EQ(lookups, (std::vector<bool> { false, true, false }));
    EXPECT_EQ(hitParts, 1);

    // An empty function removes the hook, so the next uncached call must leave the list empty.
    Hooks::setRecordKind({});
    kinds.clear();
    compute(*font, *stored, CacheUse::off);
    EXPECT_TRUE(kinds.empty());
}

// Each row would come back stale from a cache keyed by the property's own name and the instance's own
// values, or by the text of button values.
TEST_F(CacheTest, ResultsFollowEveryValueTheRuleReads)
{
    // The payload names another value than the property.
    auto payloadNamed = property(R"({"identifier":"P","propertyName":"own","responsive":false,"kind":"select","select":{"propertyName":"payload","items":[]}})");
    // "own" is a decoy that stays "x" throughout. A key made from it would be the same before and
    // after the write to "payload", and the second lookup would return "a".
    auto instance = Context::make(Context::Values { { "payload", responsive({ { "base", text("a") } }) }, { "own", text("x") } });
    EXPECT_EQ(textOf(compute(*payloadNamed, *instance), "payload"), "a");
    instance->setValue<std::optional<ContextValue>>("payload", responsive({ { "base", text("b") } }));
    EXPECT_EQ(textOf(compute(*payloadNamed, *instance), "payload"), "b");

    // A value inherited from a parent and changed there.
    auto parent = Context::make(Context::Values { { "size", responsive({ { "base", text("p1") } }) } });
    // The child holds no values of its own, so its key has to take in what it inherits, or the
    // change in the parent would go unnoticed.
    auto child = Context::make();
    child->setParentContext(parent);
    auto subject = property(selectJSON);
    EXPECT_EQ(textOf(compute(*subject, *child), "size"), "p1");
    parent->setValue<std::optional<ContextValue>>("size", responsive({ { "base", text("p2") } }));
    EXPECT_EQ(textOf(compute(*subject, *child), "size"), "p2");

    // A write after the value hashes were filled.
    fillValueHashes(*context);
    EXPECT_EQ(textOf(compute(*subject, *context), "size"), "a");
    // The hashes filled above still describe "a". The write has to put them out of use, and
    // filling them again must not bring the old result back.
    context->setValue<std::optional<ContextValue>>("size", responsive({ { "base", text("z") } }));
    EXPECT_EQ(textOf(compute(*subject, *context), "size"), "z");
    fillValueHashes(*context);
    EXPECT_EQ(textOf(compute(*subject, *context), "size"), "z");

    // Buttons whose values differ only in type.
    auto buttons = [](const std::string& falseValue) {
        // The argument is pasted in as raw JSON, so true arrives as a boolean and "true" with its
        // quotes as a text. In an empty context the result is the falseValue, under the property's
        // own name.
        return property(R"({"identifier":"B","propertyName":"shown","responsive":false,"kind":"buttons","buttons":{"propertyName":"x","radio":false,"style":"switch","buttons":[{"id":"1","propertyName":"x","falseValue":)"
            + falseValue + R"(,"trueValue":"on","fontAwesomeIcon":0}]}})");
    };
    auto empty = Context::make();
    EXPECT_EQ(compute(*buttons("true"), *empty)->result.at("shown"), ContextValue::bool_(true));
    // A key that hashed only the printed form would find the boolean's entry here and return the
    // wrong type.
    EXPECT_EQ(compute(*buttons(R"("true")"), *empty)->result.at("shown"), text("true"));
}

TEST_F(CacheTest, ThePageSettingsArePartOfTheSchema)
{
    auto tint = property(R"({"identifier":"T","responsive":false,"kind":"themeColor","themeColor":{"propertyName":"tint"}})");
    TNZelvoExtensions::TNThemeColorValue color { "c1", TNZelvoExtensions::Brightness::fiveHunred, "c2", TNZelvoExtensions::Brightness::twoHunred };
    auto page = Context::make(Context::Values { { "tint", ContextValue::themeColor(color) } });
    resolver.answers = { { { "themeColor", "c1" }, Platform::AnyValue("brand") }, { { "themeColor", "c2" }, Platform::AnyValue("night") } };
    // Without page settings the dark part is included. Once allowDarkMode is false the same value
    // gives only "brand-500", so the page has to be part of the key even though no context value
    // changed.
    EXPECT_EQ(textOf(compute(*tint, *page), "tint"), "brand-500 dark:night-200");
    TNZelvoIL::PageContextData data;
    data.project["allowDarkMode"] = Platform::AnyValue(false);
    page->renderState.pageContextData = data;
    EXPECT_EQ(textOf(compute(*tint, *page), "tint"), "brand-500");
    // The fingerprint is 1 on both sides, so the difference can come only from the page settings.
    EXPECT_NE(schemaCacheHash(1, *page), schemaCacheHash(1, *Context::make()));
    // With the project settings emptied, the token name hash is the only thing set here, which
    // shows that it changes the hash by itself.
    data.project.clear();
    data.theme.tokenNameHash = 7;
    page->renderState.pageContextData = data;
    EXPECT_NE(schemaCacheHash(1, *page), schemaCacheHash(1, *Context::make()));
}

TEST_F(CacheTest, ReadNamesOfEachKind)
{
    EXPECT_EQ(readNames(*property(selectJSON)), (std::vector<NamedRead> { { "size", std::nullopt } }));
    // Each input is read under its own name, "a" and "b", and not under the "x" of the payload.
    // The format travels with the name because it is part of what is read.
    EXPECT_EQ(readNames(*property(R"({"identifier":"I","responsive":false,"kind":"inputs","inputs":{"propertyName":"x","inputs":[{"id":"1","propertyName":"a","format":"f"},{"id":"2","propertyName":"b"}]}})")),
        (std::vector<NamedRead> { { "a", "f" }, { "b", std::nullopt } }));
    const std::string buttons = R"("buttons":{"propertyName":"x","radio":false,"style":"switch","buttons":[{"id":"1","propertyName":"a","falseValue":0,"trueValue":1,"fontAwesomeIcon":0}]})";
    // The same buttons read different names depending on the responsive flag: the property's own
    // name when it is false, and each button's name when it is true.
    EXPECT_EQ(readNames(*property(R"({"identifier":"B","propertyName":"own","responsive":false,"kind":"buttons",)" + buttons + "}")),
        (std::vector<NamedRead> { { "own", std::nullopt } }));
    EXPECT_EQ(readNames(*property(R"({"identifier":"B","propertyName":"own","responsive":true,"kind":"buttons",)" + buttons + "}")),
        (std::vector<NamedRead> { { "a", std::nullopt } }));
    EXPECT_TRUE(readNames(*property(linkJSON)).empty());
}

TEST_F(CacheTest, SchemaFingerprintCoversTheDefinition)
{
    auto spacing = [](const std::string& allowNegative) {
        return schemaFingerprint(*property(R"({"identifier":"S","responsive":false,"kind":"themeSpacing","themeSpacing":{"propertyName":"s","mode":"padding","allowNegative":)" + allowNegative + "}}"));
    };
    EXPECT_NE(spacing("true"), spacing("false"));
    auto slider = [](const std::string& round) {
        return schemaFingerprint(*property(R"({"identifier":"S","responsive":false,"kind":"slider","slider":{"propertyName":"w","min":0,"max":1,"round":)" + round + R"(,"ticks":0,"units":"","snap":false}})"));
    };
    // Only the JSON type of the round setting differs, so the fingerprint must keep the type and
    // not just the text.
    EXPECT_NE(slider("1"), slider(R"("1")")) << "1 rounds, the text \"1\" does not";
    auto once = property(selectJSON);
    EXPECT_EQ(schemaFingerprint(*once), schemaFingerprint(*once));
    // Asking for the fingerprint leaves it remembered on the property. A definition changed after
    // that point would keep its old fingerprint.
    EXPECT_NE(once->schemaFingerprintCache.peek(), nullptr);
}

TEST_F(CacheTest, AResultComputedWhileItsValuesChangeIsNotStored)
{
    auto subject = property(selectJSON);
    // Limits the write to the first computation. The hook fires again for the second context
    // below, and that run must leave the values alone.
    bool written = false;
    // The fingerprint hook runs inside the computation, after the key was hashed: a write there stands
    // for a writer on another thread.
    Hooks::setRecordFingerprint([&](std::string_view, std::uint64_t) {
        if (!written) {
            written = true;
            context->setValue<std::optional<ContextValue>>("size", responsive({ { "base", text("b") } }));
        }
    });
    // The key was hashed while the value was still "a", but the computation read "b". The caller
    // gets the newer result, yet storing it would file "b" under the key of "a".
    EXPECT_EQ(textOf(compute(*subject, *context), "size"), "b");
    EXPECT_EQ(Cache::stats().entries, 0);
    // Has exactly the values of that first key, so it would receive "b" if the result had been
    // stored.
    auto unchanged = Context::make(Context::Values { { "size", responsive({ { "base", text("a") } }) } });
    EXPECT_EQ(textOf(compute(*subject, *unchanged), "size"), "a");
}

// The raw hash remembered per context must equal a fresh one after every kind of change; a row that reuses
// a stale hash would serve the result of the values before the change.
TEST_F(CacheTest, TheRememberedRawHashFollowsEveryChange)
{
    auto parent = Context::make(Context::Values { { "size", responsive({ { "base", text("p") } }) } });
    auto otherParent = Context::make(Context::Values { { "size", responsive({ { "base", text("q") } }) } });
    auto child = Context::make(Context::Values { { "own", text("x") } });
    child->setParentContext(parent);
    // One definition reads "size", which the child first inherits, and the other reads "own",
    // which the child holds itself. Both are remembered on the same context, so a change to one
    // name is checked against the other as well.
    auto subject = property(selectJSON);
    auto payloadNamed = property(R"({"identifier":"P","propertyName":"size","responsive":true,"kind":"select","select":{"propertyName":"own","items":[]}})");
    // The rows build on each other and their order matters. "size" is seen as p, then p2, c and
    // c2, and finally as q from the other parent.
    const std::vector<std::pair<std::string, std::function<void()>>> changes {
        { "nothing", [] {} },
        { "a write in the parent", [&] { parent->setValue<std::optional<ContextValue>>("size", responsive({ { "base", text("p2") } })); } },
        { "an own value over the parent's", [&] { child->setValue<std::optional<ContextValue>>("size", text("c")); } },
        { "a loop-style write", [&] { child->dangerouslyUpdateValue(text("c2"), "size"); } },
        { "value hashes of another function", [&] { child->storeValueHashes([](const ContextValue&) { return std::uint64_t { 7 }; }); } },
        { "another parent", [&] {
             // The child's own "size" has to go first. Otherwise it would keep hiding the parent's
             // value, and changing parents would make no visible difference.
             child->dangerouslyUpdateValue(std::nullopt, "size");
             child->setParentContext(otherParent);
         } },
        { "a write after the hashes were filled", [&] {
             fillValueHashes(*child);
             child->setValue<std::optional<ContextValue>>("own", text("y"));
         } },
    };
    for (const auto& [name, change] : changes) {
        // Makes the context remember a hash for the current generation before the change. Without
        // this step there would be nothing stale to catch, and the comparison would pass
        // trivially.
        for (const auto* read : { subject.get(), payloadNamed.get() })
            (void)rawValueHash(*read, *child, child->chainValuesGeneration());
        change();
        // The generation is read again after the change. The call with it may use the remembered
        // hash, while the call without it supplies the fresh one to compare with.
        for (const auto* read : { subject.get(), payloadNamed.get() })
            EXPECT_EQ(rawValueHash(*read, *child, child->chainValuesGeneration()), rawValueHash(*read, *child)) << name << ", " << read->identifier;
    }
    // Two definitions that read different names never share a remembered hash.
    EXPECT_NE(rawValueHash(*subject, *child, child->chainValuesGeneration()), rawValueHash(*payloadNamed, *child, child->chainValuesGeneration()));
}
