/*
 * Checks the bookkeeping that contexts keep beside their values: a stored hash per own value, and
 * a stamp that covers the whole chain of parents. Hashes are stored on demand through a callback,
 * and a write then drops the hash of the key it changes. Visiting a chain reports the value and
 * stored hash of each level that holds the key, nearest first. Writes in a linked context can land
 * in a parent, so the tests also check which level is affected.
 */
#include "TNZelvoIL/Context.h"

#include <gtest/gtest.h>

using namespace TNZelvoIL;

namespace {

// Makes predictable hashes: "x" gives 101 and "own" gives 103. Texts of equal length share a hash,
// so the tests tell entries apart by key or by value.
std::uint64_t lengthHash(const ContextValue& value) { return value.stringValue().size() + 100; }

// Collects the levels in visiting order. A null hash pointer means that the level has no stored
// hash; otherwise the number is copied out. Entries pile up over several visits, so the list is
// cleared between them.
struct Visit {
    std::vector<std::pair<std::string, std::optional<std::uint64_t>>> levels;

    void operator()(const ContextValue& value, const std::uint64_t* storedHash)
    {
        levels.emplace_back(value.stringValue(), storedHash ? std::optional<std::uint64_t>(*storedHash) : std::nullopt);
    }
};

}

TEST(ContextValueHashes, EveryWriteOfAnOwnValueDropsItsStoredHash)
{
    struct Row {
        const char* description;
        std::function<void(Context&)> write;
        std::map<std::string, std::uint64_t> remaining;
    };
    // The remaining map lists the hashes that survive the write. Setting "a" to its present value
    // "x" keeps both, while setting it to "changed" leaves just the one for "b".
    const Row rows[] {
        { "keyed write", [](Context& c) { c.setValue<std::string>("a", "changed"); }, { { "b", 101 } } },
        { "keyed write of an equal value keeps it", [](Context& c) { c.setValue<std::string>("a", "x"); }, { { "a", 101 }, { "b", 101 } } },
        { "removal", [](Context& c) { c.updateValue(std::nullopt, "b"); }, { { "a", 101 } } },
        { "fast path", [](Context& c) { c.dangerouslyUpdateValue(ContextValue::string("yy"), "a"); }, { { "b", 101 } } },
        { "bulk update", [](Context& c) { c.quicklyUpdateValues({ { "b", Platform::AnyValue("z") } }); }, { { "a", 101 } } },
        { "replacement", [](Context& c) { c.dangerouslyReplaceAllValues({}); }, {} },
        { "merge", [](Context& c) { c.mergeValues({ { "a", Platform::AnyValue("q") } }); }, { { "b", 101 } } },
    };
    for (const auto& row : rows) {
        // A new context for each row keeps one write from affecting the next, and the hashes must
        // be stored before the write so that there is something to drop.
        auto context = Context::make(Context::Values { { "a", ContextValue::string("x") }, { "b", ContextValue::string("y") } });
        context->storeValueHashes([](const ContextValue& value) { return lengthHash(value); });
        row.write(*context);
        EXPECT_EQ(context->valueHashes(), row.remaining) << row.description;
    }
}

TEST(ContextValueHashes, VisitsEveryLevelNearestFirstWithItsOwnHash)
{
    auto top = Context::make(Context::Values { { "a", ContextValue::string("top") } });
    auto middle = Context::make();
    middle->setParentContext(top);
    auto child = Context::make();
    child->setParentContext(middle);
    top->storeValueHashes([](const ContextValue& value) { return lengthHash(value); });
    child->setValue<std::string>("a", "child"); // a linked context writes into the level that holds the key
    Visit visit;
    child->visitValueChain("a", visit);
    // Neither the middle context nor the child holds "a" itself, so one level is reported although
    // the chain has three.
    ASSERT_EQ(visit.levels.size(), 1u);
    EXPECT_EQ(visit.levels[0].first, "child");
    EXPECT_FALSE(visit.levels[0].second) << "the write dropped the top's hash";

    // After the override the child holds its own "a", so the next write stays there and the top
    // keeps "child". Hashes are then stored for the child alone: "own" has 103, and the top's
    // value still has none.
    child->overrideProperty("a");
    child->dangerouslyUpdateValue(ContextValue::string("own"), "a");
    child->storeValueHashes([](const ContextValue& value) { return lengthHash(value); });
    visit.levels.clear();
    child->visitValueChain("a", visit);
    EXPECT_EQ(visit.levels, (std::vector<std::pair<std::string, std::optional<std::uint64_t>>> { { "own", 103 }, { "child", std::nullopt } }));
    visit.levels.clear();
    child->visitValueChain("missing", visit);
    EXPECT_TRUE(visit.levels.empty());
}

TEST(ContextValueHashes, TheChainStampChangesWithEveryWriteAtAnyLevel)
{
    auto parent = Context::make(Context::Values { { "a", ContextValue::string("x") } });
    auto child = Context::make();
    child->setParentContext(parent);
    auto stamp = child->chainValuesGeneration();
    EXPECT_EQ(child->chainValuesGeneration(), stamp);
    (void)child->value<std::string>("a");
    EXPECT_EQ(child->chainValuesGeneration(), stamp) << "reads leave it";
    parent->setValue<std::string>("a", "y");
    EXPECT_NE(child->chainValuesGeneration(), stamp);
    // The stamp is read again after each change so that the next comparison measures one step
    // alone. Unlinking the parent counts as a change, although no value is written.
    stamp = child->chainValuesGeneration();
    child->setParentContext(nullptr);
    EXPECT_NE(child->chainValuesGeneration(), stamp);
    stamp = child->chainValuesGeneration();
    child->dangerouslyReplaceAllValues({});
    EXPECT_NE(child->chainValuesGeneration(), stamp);
}
