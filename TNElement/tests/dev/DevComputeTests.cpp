/*
 * Drives property computation with small JSON schemas and compares the text that comes out. Values
 * held in a `Context` go through `computeValues` together with a breakpoint list and a `Resolver`
 * that supplies canned theme answers, and `texts` flattens the result for comparison. Runs with
 * the cache off act as the reference, and the cached and threaded runs must agree with them. The
 * result cache is reached through static calls, so the test that looks at hits empties it first.
 * The fingerprint names a property derives from its schema sit in a second cache that copies of
 * the property share.
 */
#include "dev/DevSchemaFixture.h"

#include "compute/ComputeFixture.h"

#include <TNZelvoExtensions/TNThemeBorderWidthValue.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/ResponsiveContextValue.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace TNElementTests;
using TNElement::Dev::Property;
using TNElement::PropertyCompute::CacheUse;
using TNElement::PropertyCompute::ComputeResult;
using TNZelvoExtensions::TNExportMode;
using TNZelvoIL::Context;
using Breakpoints = std::optional<std::vector<std::string>>;

namespace {

// Reduces a result to an ordered map of plain strings, so a row can state its whole expectation as
// a literal and a missing or surplus name fails the comparison just as a wrong text does.
std::map<std::string, std::string> texts(const ComputeResult& result)
{
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : result.result)
        out.emplace(name, value.stringValue());
    return out;
}

}

TEST(DevPropertyCompute, SharedComputationEdgeCases)
{
    Resolver resolver;
    // Answers are keyed by theme kind and id. The text style gets an integer instead of a string,
    // which leaves the format nothing to insert: the row below expects a bare "text-".
    resolver.answers = {
        { { "themeFontStyle", "lead" }, Platform::AnyValue(std::int64_t(4)) },
        { { "themeBorderWidth", "a" }, Platform::AnyValue("DEFAULT") },
        { { "themeBorderWidth", "b" }, Platform::AnyValue("DEFAULT") },
        { { "themeBorderWidth", "c" }, Platform::AnyValue("DEFAULT") },
        { { "themeBorderWidth", "d" }, Platform::AnyValue("DEFAULT") },
    };
    // The ids are assigned top, bottom, left, right, while the expected text runs top, right,
    // bottom, left, so the output order comes from the computation and not from this setup.
    TNZelvoExtensions::TNThemeBorderWidthValue defaults;
    defaults.topBorderWidthId = "a";
    defaults.bottomBorderWidthId = "b";
    defaults.leftBorderWidthId = "c";
    defaults.rightBorderWidthId = "d";
    auto flexGrid = responsive({ { "base", text("flex") }, { "md", text("grid") } });
    struct Row {
        const char* description;
        const char* json;
        // What the context holds before computing. An empty map still yields an entry for the
        // property, with empty text, as the "nothing stored" row shows.
        Context::Values values;
        Breakpoints breakpoints;
        std::map<std::string, std::string> expected;
        // Whether the result carries `responsiveValues`, which is separate from the text: the "not
        // responsive" row still expects "flex md:grid" but no `responsiveValues`.
        bool responsiveValues;
    };
    // Nothing is stored for "lg" in the rows using this list, so they also check that a breakpoint
    // without a value adds no "lg:" part.
    const Breakpoints mdLg = std::vector<std::string> { "md", "lg" };
    // A format is applied to each breakpoint's value before the prefix is added:
    // "items-{{value}}{{negate}}" turns flex and grid into "items-flex" and "md:items-grid", with
    // the negate placeholder vanishing. The base value is emitted without being listed, so naming
    // "base" in the list produces "flex" a second time. Grouped buttons report each item and a
    // joined entry: true for all[0] and false for all[1] give "a-on", "b-off" and, under "all",
    // "a-on b-off".
    const Row rows[] {
        { "flex md:grid", R"({"id":"d","responsive":true,"select":{}})", { { "d", flexGrid } }, mdLg, { { "d", "flex md:grid" } }, true },
        { "through a format", R"({"id":"d","responsive":true,"format":"items-{{value}}{{negate}}","select":{}})", { { "d", flexGrid } }, mdLg,
            { { "d", "items-flex md:items-grid" } }, true },
        { "not responsive", R"({"id":"d","responsive":false,"segmented":{}})", { { "d", flexGrid } }, mdLg, { { "d", "flex md:grid" } }, false },
        { "base listed twice", R"({"id":"d","select":{}})", { { "d", flexGrid } }, std::vector<std::string> { "base", "md" }, { { "d", "flex flex md:grid" } }, true },
        { "nothing stored", R"({"id":"d","select":{}})", {}, mdLg, { { "d", "" } }, true },
        { "a text style answered with no text", R"({"id":"t","themeTextStyle":{}})", { { "t", responsive({ { "base", text("lead") } }) } }, std::nullopt,
            { { "t", "text-" } }, true },
        { "DEFAULT for all four sides", R"({"id":"w","themeBorderWidth":{}})",
            { { "w", responsive({ { "base", TNZelvoIL::ContextValue::themeBorderWidth(defaults) } }) } }, std::nullopt,
            { { "w", "border-t border-r border-b border-l" } }, true },
        { "buttons not responsive take the first button", R"({"id":"bold","responsive":false,"buttons":{"items":[{"trueValue":"one"},{"trueValue":"two"}]}})",
            { { "bold", responsive({ { "base", TNZelvoIL::ContextValue::bool_(true) } }) } }, std::nullopt, { { "bold", "one" } }, false },
        { "buttons a and b responsive", R"({"id":"all","buttons":{"items":[{"propertyName":"a","trueValue":"a-on","falseValue":"a-off"},{"propertyName":"b","trueValue":"b-on","falseValue":"b-off"}]}})",
            { { "all[0]", responsive({ { "base", TNZelvoIL::ContextValue::bool_(true) } }) }, { "all[1]", responsive({ { "base", TNZelvoIL::ContextValue::bool_(false) } }) } },
            std::nullopt, { { "all[0]", "a-on" }, { "all[1]", "b-off" }, { "all", "a-on b-off" } }, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto property = devProperty(row.json);
        auto context = Context::make(row.values);
        // Many rows reuse the id "d" with different schemas; with the cache off, each row is
        // judged on its own computation.
        auto result = property.computeValues(*context, row.breakpoints, TNExportMode::edit, resolver.valueFor(), CacheUse::off);
        EXPECT_EQ(texts(*result), row.expected);
        EXPECT_EQ(result->responsiveValues.has_value(), row.responsiveValues);
    }
}

// Colors and collections have no computed text, yet a colors property still offers defaults and
// its proxy. Code that needs defaults must therefore not take an empty result as a sign that there
// are none.
TEST(DevPropertyCompute, KindsThatComputeNothing)
{
    Resolver resolver;
    auto context = Context::make();
    auto colors = devProperty(R"({"id":"c","colors":{"items":[{"default":"#000"}]}})");
    EXPECT_TRUE(colors.computeValues(*context, std::nullopt, TNExportMode::edit, resolver.valueFor())->result.empty());
    // Computing just before this leaves nothing to look up: the answer is a null pointer, not an
    // empty result.
    EXPECT_EQ(colors.cachedComputeResult(*context, std::nullopt), nullptr);
    EXPECT_FALSE(colors.defaultValues().empty());
    EXPECT_TRUE(Property::Proxy(colors).colors());

    auto collection = devProperty(R"({"collection":{"identifier":"x"}})");
    EXPECT_EQ(collection.kindName(), "collection");
    EXPECT_TRUE(collection.computeValues(*context, std::nullopt, TNExportMode::edit, resolver.valueFor())->result.empty());

    auto link = devProperty(R"({"id":"l","link":{},"resource":{}})");
    EXPECT_EQ(link.kindName(), "link");
    auto linked = link.computeValues(*context, std::nullopt, TNExportMode::edit, resolver.valueFor());
    // Either outcome is accepted for the link itself. The firm requirement is the next one, that
    // the resolver is not asked for a resource although the schema also has that key.
    EXPECT_TRUE(linked->result.contains("l") || linked->result.empty());
    EXPECT_EQ(resolver.asked.count("resource"), 0u);
}

TEST(DevPropertyCompute, CachedResultsFollowEveryValueChange)
{
    // Entries from tests that ran earlier in the same process would otherwise be able to answer
    // the lookups here.
    TNElement::PropertyCompute::Cache::removeAll();
    Resolver resolver;
    resolver.answers = { { { "themeFont", "f1" }, Platform::AnyValue("Heading") }, { { "themeFont", "f2" }, Platform::AnyValue("Body") } };
    // The first two properties have no id and differ only in the name inside their select, which
    // makes them the pair most easily confused by a cache key. The others cover indexed items,
    // formats, theme lookups and a non-responsive switch.
    std::vector<Property> properties {
        devProperty(R"({"select":{"propertyName":"a"}})"),
        devProperty(R"({"select":{"propertyName":"b"}})"),
        devProperty(R"({"id":"sz","numbers":{"items":[{"round":false},{"format":"w-{{value}}"}]}})"),
        devProperty(R"({"id":"f","themeFont":{}})"),
        devProperty(R"({"id":"on","responsive":false,"switch":{"trueValue":"yes","falseValue":"no"}})"),
        devProperty(R"({"id":"t","format":"p-{{value}}","multi":{}})"),
    };
    // One context lives through the whole sequence, so each step changes a state for which results
    // may already be cached.
    auto context = Context::make();
    // Several names are set more than once. "a" goes from x to z with an md value and back to x,
    // so returning to an earlier value is covered as well as moving to a new one.
    const std::vector<std::pair<std::string, TNZelvoIL::ContextValue>> changes {
        { "a", responsive({ { "base", text("x") } }) },
        { "b", responsive({ { "base", text("y") } }) },
        { "a", responsive({ { "base", text("z") }, { "md", text("w") } }) },
        { "sz[0]", responsive({ { "base", TNZelvoIL::ContextValue::float_(2.5f) } }) },
        { "sz[1]", responsive({ { "md", TNZelvoIL::ContextValue::integer(3) } }) },
        { "f", responsive({ { "base", text("f1") }, { "lg", text("f2") } }) },
        { "on", responsive({ { "base", TNZelvoIL::ContextValue::bool_(true) } }) },
        { "on", responsive({ { "base", TNZelvoIL::ContextValue::bool_(false) } }) },
        { "t", text("a") },
        { "a", responsive({ { "base", text("x") } }) },
    };
    const Breakpoints breakpoints = std::vector<std::string> { "md", "lg" };
    for (const auto& [name, value] : changes) {
        context->updateValue(value, name);
        for (const auto& property : properties) {
            // Each property is computed with and without breakpoints against the same values, so a
            // result kept for one list must not be served for the other.
            for (const auto& names : { Breakpoints(), breakpoints }) {
                // The first call may fill the cache and the second may read from it; the third
                // bypasses it and supplies the truth both are compared with.
                auto cached = property.computeValues(*context, names, TNExportMode::edit, resolver.valueFor(), CacheUse::on);
                auto again = property.computeValues(*context, names, TNExportMode::edit, resolver.valueFor(), CacheUse::on);
                auto fresh = property.computeValues(*context, names, TNExportMode::edit, resolver.valueFor(), CacheUse::off);
                EXPECT_EQ(*cached, *fresh) << name;
                EXPECT_EQ(*again, *fresh) << name;
            }
        }
    }
    // Without this check the comparisons above would also pass if the cache never answered at all.
    EXPECT_GT(TNElement::PropertyCompute::Cache::stats().hits, 0);
    // The two unnamed selects read different names: neither is handed the other's result.
    auto a = properties[0].computeValues(*context, std::nullopt, TNExportMode::edit, resolver.valueFor());
    auto b = properties[1].computeValues(*context, std::nullopt, TNExportMode::edit, resolver.valueFor());
    EXPECT_EQ(texts(*a), (std::map<std::string, std::string> { { "a", "x" } }));
    EXPECT_EQ(texts(*b), (std::map<std::string, std::string> { { "b", "y" } }));
    // The cached lookup must hand back the very object that `computeValues` returned, not merely
    // an equal one.
    EXPECT_EQ(properties[0].cachedComputeResult(*context, std::nullopt), a);
}

TEST(DevPropertyCompute, FingerprintNamesAndSchemaAreKeptPerProperty)
{
    auto property = devProperty(R"({"id":"p","format":"f","inputs":{"items":[{"format":"g"},{}]}})");
    using Named = TNElement::PropertyCompute::NamedRead;
    // The property's own name comes first with its format, then one entry per item. The second
    // item has no format and stays empty instead of inheriting "f" from the property.
    EXPECT_EQ(property.fingerprintNames(),
        (std::vector<Named> { { "p", std::optional<std::string>("f") }, { "p[0]", std::optional<std::string>("g") }, { "p[1]", std::nullopt } }));
    auto copy = property;
    EXPECT_EQ(copy.schemaFingerprint(), property.schemaFingerprint());
    // Copies share one names cache, so names worked out through one copy are available to the
    // others.
    EXPECT_EQ(copy.fingerprintNamesCache, property.fingerprintNamesCache);
    // With no id, the name inside the select is the one that is read.
    auto select = devProperty(R"({"select":{"propertyName":"own"}})");
    EXPECT_EQ(select.fingerprintNames(), (std::vector<Named> { { "own", std::nullopt } }));
    // The two schemas differ only in the mode, so the fingerprint has to cover settings inside the
    // kind object and not just the id and kind.
    EXPECT_NE(devProperty(R"({"id":"p","themeSpacing":{"mode":"margin"}})").schemaFingerprint(),
        devProperty(R"({"id":"p","themeSpacing":{"mode":"gap"}})").schemaFingerprint());
}

TEST(DevPropertyCompute, ManyThreadsShareOnePropertyAndItsCaches)
{
    Resolver resolver;
    auto property = devProperty(R"({"id":"p","format":"m-{{value}}","inputs":{"items":[{},{}]}})");
    auto context = Context::make(Context::Values { { "p[0]", text("a") }, { "p[1]", text("b") } });
    // The reference is copied out of its result with the cache off, before any thread starts.
    auto expected = *property.computeValues(*context, std::nullopt, TNExportMode::edit, resolver.valueFor(), CacheUse::off);
    std::vector<std::thread> threads;
    // Workers only count mismatches, which needs an atomic; the assertion itself waits for the
    // main thread.
    std::atomic<int> mismatches = 0;
    for (int thread = 0; thread < 8; ++thread) {
        // Each worker owns a copy of the property but borrows the context, resolver and reference,
        // so those locals must outlive the threads.
        threads.emplace_back([&, copy = property] {
            for (int round = 0; round < 50; ++round) {
                auto result = copy.computeValues(*context, std::nullopt, TNExportMode::edit, resolver.valueFor(), CacheUse::on);
                if (*result != expected)
                    ++mismatches;
            }
        });
    }
    // Joining comes before the count is read and before the borrowed locals go out of scope.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
    ASSERT_TRUE(property.fingerprintNamesCache->peek());
    // Three names: "p", "p[0]" and "p[1]". They are looked up on the original although the workers
    // used copies, which relies on the shared cache.
    EXPECT_EQ(property.fingerprintNamesCache->peek()->size(), 3u);
}
