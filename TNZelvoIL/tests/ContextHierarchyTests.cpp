/*
 * Exercises contexts joined into parent chains and checks what a child shows, stores and reports.
 * A write to a key the child does not override goes to the top and its event travels back down; an
 * overridden key stays with the child. linkToContext() drops the child's own state,
 * setParentContext() keeps it, and unlinkFromParentContext() turns what the child showed into
 * state of its own. Further tests cover the order of override events, reads from inside those
 * events, refused cycles, merging and copying.
 */
#include <TNZelvoIL/Context.h>

#include <TestSupport/Diagnostics.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace TNZelvoIL;

namespace {

std::string text(const std::optional<ContextValue>& value)
{
    return value ? value->stringValue() : "<none>";
}

// Override switches, value pairs and persistable notes of one context, in the order they happen.
struct EventLog {
    std::vector<std::string> events;
    // Holds the subscriptions for as long as the log exists.
    std::vector<Platform::AnyCancellable> tokens;

    // The callbacks capture this, so the log has to stay at the address where it was built. The
    // persistable handler is a plain assignment that no token undoes: the context must not change
    // any more once the log is gone.
    explicit EventLog(Context& context)
    {
        tokens.push_back(context.globalPropertyOverrideChanged.sink([this](const Context::OverrideChange& change) {
            events.push_back("override " + change.key + (change.overridden ? " on" : " off"));
        }));
        tokens.push_back(context.globalContainerOverrideChanged.sink([this] { events.push_back("container"); }));
        tokens.push_back(context.changedValuePublisher().sink([this](const Context::ValueChange& change) {
            events.push_back("value " + change.key + "=" + text(change.value));
        }));
        context.onPersistableChange = [this] { events.push_back("persist"); };
    }
};

}

TEST(ContextHierarchy, LinkingDiscardsOwnStateAndShowsTheParentsAtOnce)
{
    auto parent = Context::make(Context::Values { { "title", ContextValue::string("from parent") } });
    parent->setUserTitle("Hero");
    // Both own values are there to be lost: "title" would hide the parent's, and "extra" has no
    // counterpart above.
    auto child = Context::make(Context::Values { { "title", ContextValue::string("own") }, { "extra", ContextValue::integer(1) } });
    int notes = 0;
    child->onPersistableChange = [&] { ++notes; };

    child->linkToContext(parent);

    EXPECT_TRUE(child->dangerouslyGetValues().empty());
    EXPECT_EQ(child->attributes, nullptr);
    EXPECT_EQ(child->value<std::string>("title"), "from parent");
    // The child has no record of its own, but its publisher already holds the parent's, by
    // pointer. New subscribers thus start from what is effective, not from null.
    EXPECT_EQ(child->currentAttributes.value(), parent->attributes);
    EXPECT_EQ(child->userTitle(), "Hero");
    EXPECT_EQ(child->allParentContextIds(), std::vector<std::string> { parent->id });
    EXPECT_EQ(child->topLevelContext(), parent);
    EXPECT_EQ(notes, 2); // the emptied collection list, then the link

    // Later attribute changes of the top reach the child's subscribers.
    std::vector<std::optional<std::string>> titles;
    // A new subscriber is called at once with the current record, which is why "Hero" comes first
    // in the expected list without any change having been made.
    auto token = child->currentAttributes.sink([&](const std::shared_ptr<Context::Attributes>& attributes) {
        titles.push_back(attributes ? attributes->userTitle : std::nullopt);
    });
    parent->setUserTitle("Villain");
    EXPECT_EQ(titles, (std::vector<std::optional<std::string>> { "Hero", "Villain" }));
}

TEST(ContextHierarchy, LinkingBelowAMiddleContextShowsTheTopLevelAttributes)
{
    auto top = Context::make();
    top->setUserTitle("Top");
    auto middle = Context::make();
    middle->linkToContext(top);
    auto leaf = Context::make();
    leaf->linkToContext(middle);
    // The middle context has no record, so the leaf cannot get its title from its direct parent
    // and has to take it from the top.
    EXPECT_EQ(middle->attributes, nullptr);
    EXPECT_EQ(leaf->currentAttributes.value(), top->attributes);
    EXPECT_EQ(leaf->userTitle(), "Top");

    // Unlinking keeps the title it showed, as a record of its own.
    leaf->unlinkFromParentContext();
    ASSERT_NE(leaf->attributes, nullptr);
    // Same title but another record: the leaf must not go on sharing the top's object after it has
    // left the chain.
    EXPECT_NE(leaf->attributes, top->attributes);
    EXPECT_EQ(leaf->userTitle(), "Top");
}

// Three keys take three routes: "a" is inherited and copied down, "b" keeps the child's value, and
// "c" is overridden but empty, so it is absent afterwards instead of returning as "top c".
TEST(ContextHierarchy, UnlinkingMaterialisesTheEffectiveValues)
{
    auto top = Context::make(Context::Values { { "a", ContextValue::string("top a") }, { "b", ContextValue::string("top b") },
        { "c", ContextValue::string("top c") } });
    top->setLocked(true);
    auto child = Context::make();
    child->linkToContext(top);
    // The override has to come before the write, since a write to a key that is not overridden
    // would land on the top context.
    child->overrideProperty("b");
    child->setValue<std::string>("b", "child b");
    child->overrideProperty("c");
    // Overriding copied "top c" into the child; this takes the copy away again and leaves the
    // override standing.
    child->dangerouslyUpdateValue(std::nullopt, "c"); // overridden without a value

    child->unlinkFromParentContext();

    EXPECT_EQ(child->parentContext(), nullptr);
    EXPECT_EQ(child->dangerouslyGetValues(),
        (Context::Values { { "a", ContextValue::string("top a") }, { "b", ContextValue::string("child b") } }));
    // With no parent left there is nothing to override, so the set is emptied together with the
    // link.
    EXPECT_TRUE(child->globalPropertyOverrides().empty());
    ASSERT_NE(child->attributes, nullptr);
    EXPECT_NE(child->attributes, top->attributes);
    EXPECT_TRUE(child->attributes->locked);

    // No longer follows the chain.
    int heard = 0;
    auto token = child->changedValuePublisher().sink([&] { ++heard; });
    top->setValue<std::string>("a", "changed");
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(child->value<std::string>("a"), "top a");
}

TEST(ContextHierarchy, GrandchildrenHearTopLevelChanges)
{
    auto top = Context::make();
    auto middle = Context::make();
    auto leaf = Context::make();
    middle->linkToContext(top);
    leaf->linkToContext(middle);

    std::vector<Context::ValueChange> heard;
    // The filter lets only "k" through, so the write to "other" must leave no entry.
    auto token = leaf->valueChangedPublisher("k").sink([&](const Context::ValueChange& change) { heard.push_back(change); });
    top->setValue<std::int64_t>("other", 1);
    top->setValue<std::int64_t>("k", 7);
    // A write on the leaf goes up to the top and comes back down.
    leaf->setValue<std::int64_t>("k", 8);

    // The leaf's own write shows up once, not twice: it is heard on the way back from the top and
    // not additionally where it was made.
    EXPECT_EQ(heard, (std::vector<Context::ValueChange> { { "k", ContextValue::integer(7) }, { "k", ContextValue::integer(8) } }));
    EXPECT_EQ(top->value<std::int64_t>("k"), 8);
    // The ids run from the top down to the nearest parent.
    EXPECT_EQ(leaf->allParentContextIds(), (std::vector<std::string> { top->id, middle->id }));
}

TEST(ContextHierarchy, AParentThatGoesAwayLeavesAnIndependentContext)
{
    auto child = Context::make();
    {
        // This is the only owner of the parent. The child's link does not keep it alive, so the
        // end of the block destroys it.
        auto parent = Context::make(Context::Values { { "k", ContextValue::string("p") } });
        child->linkToContext(parent);
        child->overrideProperty("k");
        EXPECT_TRUE(child->hasOverriddenProperty("k"));
    }
    EXPECT_EQ(child->parentContext(), nullptr);
    // An override counts only while there is a parent to override, yet the key itself stays in the
    // set, as the next check shows.
    EXPECT_FALSE(child->hasOverriddenProperty("k"));
    EXPECT_TRUE(child->globalPropertyOverrides().contains("k"));
    child->setValue<std::string>("k", "own");
    EXPECT_EQ(child->value<std::string>("k"), "own");
}

TEST(ContextHierarchy, CyclesAreRefused)
{
    auto a = Context::make();
    auto b = Context::make();
    b->linkToContext(a);
    // A refused link is reported as a printed line and not as an exception, so the output is
    // captured before the attempts.
    TestSupport::CapturedLines captured;
    // b already hangs below a, so this would close a loop, and every walk to the top would then
    // run for ever. The next call tries the shortest loop, a context as its own parent.
    a->linkToContext(b);
    a->setParentContext(a);
    std::string output = captured.take();
    EXPECT_NE(output.find("cycle"), std::string::npos);
    EXPECT_EQ(a->parentContext(), nullptr);
    // The refused calls must leave the existing link intact: a is still the top, and b still reads
    // through it.
    a->setValue<std::int64_t>("k", 1);
    EXPECT_EQ(b->value<std::int64_t>("k"), 1);
}

// Each row runs on a fresh chain of three, with the value two levels above the child, so that a
// copy must come from the top and not from the direct parent.
TEST(ContextHierarchy, OverrideOperationsSendTheirEventsInOrder)
{
    struct Row {
        const char* description;
        bool topHasKey;
        std::function<void(Context&)> operation;
        std::vector<std::string> events;
        std::optional<std::string> ownValue;
        bool overridden;
    };
    const Row rows[] = {
        { "toggle on copies the top value", true, [](Context& c) { c.toggleOverriddenProperty("k"); }, { "override k on", "persist" },
            "top", true },
        { "toggle on without a top value holds none", false, [](Context& c) { c.toggleOverriddenProperty("k"); },
            { "override k on", "persist" }, std::nullopt, true },
        { "toggle twice", true,
            [](Context& c) {
                c.toggleOverriddenProperty("k");
                c.toggleOverriddenProperty("k");
            },
            { "override k on", "persist", "override k off", "persist" }, std::nullopt, false },
        { "override", true, [](Context& c) { c.overrideProperty("k"); }, { "override k on", "persist" }, "top", true },
        { "clear", true,
            [](Context& c) {
                c.overrideProperty("k");
                c.clearOverriddenProperty("k");
            },
            { "override k on", "persist", "value k=<none>", "override k off", "persist" }, std::nullopt, false },
        { "container overrides signal even without change", true,
            [](Context& c) {
                c.overrideGlobalContainer("main");
                c.overrideGlobalContainer("main");
                c.clearGlobalContainerOverride("main");
            },
            { "container", "persist", "container", "persist", "container", "persist" }, std::nullopt, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto top = Context::make();
        if (row.topHasKey)
            top->setValue<std::string>("k", "top");
        auto middle = Context::make();
        middle->linkToContext(top);
        auto child = Context::make();
        child->linkToContext(middle);
        // Attached after the linking, so the notes sent by linking do not end up in the expected
        // lists.
        EventLog log(*child);

        row.operation(*child);

        EXPECT_EQ(log.events, row.events);
        // Looks at the child's own store and not at value(), which would still answer "top" after
        // the override is cleared.
        auto own = child->dangerouslyGetValues();
        EXPECT_EQ(own.contains("k") ? std::optional(own.at("k").stringValue()) : std::nullopt, row.ownValue);
        EXPECT_EQ(child->hasOverriddenProperty("k"), row.overridden);
    }
}

TEST(ContextHierarchy, OverridingKeepsAnOwnValueWhenTheTopHasNone)
{
    auto top = Context::make();
    auto child = Context::make(Context::Values { { "k", ContextValue::string("own") } });
    // Unlike linkToContext(), this keeps the child's own values, which the test needs.
    child->setParentContext(top);
    // The top has nothing to copy, and that must not be taken as a reason to erase "own".
    child->overrideProperty("k");
    EXPECT_EQ(child->value<std::string>("k"), "own");
}

TEST(ContextHierarchy, WithoutParentOverridesDoNothingExceptClear)
{
    auto context = Context::make(Context::Values { { "k", ContextValue::string("own") } });
    EventLog log(*context);
    context->toggleOverriddenProperty("k");
    context->overrideProperty("k");
    context->overrideGlobalContainer("main");
    context->clearGlobalContainerOverride("main");
    EXPECT_TRUE(log.events.empty());
    EXPECT_FALSE(context->canOverrideProperty());
    EXPECT_FALSE(context->hasGlobalContainerOverride("main"));

    // Clearing is the exception: even without a parent it removes the context's own value and
    // sends all three events, so a caller loses "k" here.
    context->clearOverriddenProperty("k");
    EXPECT_EQ(log.events, (std::vector<std::string> { "value k=<none>", "override k off", "persist" }));
    EXPECT_FALSE(context->hasValueFor("k"));
}

TEST(ContextHierarchy, OverrideEventSubscribersMayReadTheContextFromAnotherThread)
{
    // The events are sent after the write is over: a subscriber that waits for a read on another thread
    // would otherwise wait for ever.
    auto top = Context::make(Context::Values { { "k", ContextValue::string("top") } });
    auto child = Context::make();
    child->linkToContext(top);
    std::vector<std::string> seen;
    auto read = [&] {
        // The read runs on a second thread because a lock still held by the sending thread would
        // stop it there. The result pairs the effective value with 1 or 0 for hasValueFor().
        auto result = std::async(std::launch::async, [&] { return child->value<std::string>("k") + "/" + std::to_string(child->hasValueFor("k")); });
        // The time limit turns a blocked read into a reported failure instead of an endless wait.
        if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "read blocked by the override's write";
            std::abort(); // the blocked thread would hang the test program
        }
        seen.push_back(result.get());
    };
    auto overrides = child->globalPropertyOverrideChanged.sink([&] { read(); });
    auto values = child->changedValuePublisher().sink([&] { read(); });
    auto containers = child->globalContainerOverrideChanged.sink([&] { read(); });

    child->toggleOverriddenProperty("k");
    child->clearOverriddenProperty("k");
    child->overrideGlobalContainer("main");

    // The toggle copies the top value, giving "top/1". Clearing sends two events, and already at
    // the first the own value is gone while the read falls through to the top, giving "top/0"
    // twice. The container event adds the last entry.
    EXPECT_EQ(seen, (std::vector<std::string> { "top/1", "top/0", "top/0", "top/0" }));
}

TEST(ContextHierarchy, FilteredPublishersPassOnlyTheirKey)
{
    auto top = Context::make();
    auto child = Context::make();
    child->linkToContext(top);
    std::vector<bool> switches;
    // The filtered publisher passes on just the new state as a bool; the toggle of "other" must
    // not appear.
    auto token = child->globalPropertyOverrideChangedPublisher("k").sink([&](bool on) { switches.push_back(on); });
    child->toggleOverriddenProperty("other");
    child->toggleOverriddenProperty("k");
    child->clearOverriddenProperty("k");
    EXPECT_EQ(switches, (std::vector<bool> { true, false }));
}

TEST(ContextHierarchy, MergeLaysEachLevelOverTheOneAbove)
{
    auto top = Context::make(Context::Values { { "a", ContextValue::integer(1) }, { "b", ContextValue::integer(1) }, { "c", ContextValue::integer(1) } });
    auto child = Context::make(Context::Values { { "b", ContextValue::integer(2) } });
    child->setParentContext(top);
    // Sets only the key and copies no value, so "c" is overridden and empty. That is why the merge
    // below drops it although the top holds 1.
    child->setGlobalPropertyOverrides({ "c" });
    Context::Values merged;
    child->merge(merged);
    EXPECT_EQ(merged, (Context::Values { { "a", ContextValue::integer(1) }, { "b", ContextValue::integer(2) } }));

    // The flattened context has the merged values and no parent, so it no longer depends on the
    // chain.
    auto flat = Context::mergingAllParents(*child);
    EXPECT_EQ(flat->parentContext(), nullptr);
    EXPECT_EQ(flat->dangerouslyGetValues(), merged);
    // Keys are listed level by level, the child's first, without removing repeats: "b" appears
    // twice, and "c" is listed even though the merge leaves it out.
    EXPECT_EQ(child->allKeys(Context::KeyScope::includingParents), (std::vector<std::string> { "b", "a", "b", "c" }));
}

TEST(ContextHierarchy, CopySharesTheParentWithoutHearingIt)
{
    auto parent = Context::make();
    auto source = Context::make(Context::Values { { "k", ContextValue::integer(1) } });
    source->setParentContext(parent);
    auto copy = Context::copy(*source);
    EXPECT_EQ(copy->parentContext(), parent);
    EXPECT_NE(copy->id, source->id);
    // Values and parent are the same at this point, so equality does not rest on contents alone.
    EXPECT_FALSE(*copy == *source);
    int heard = 0;
    auto token = copy->changedValuePublisher().sink([&] { ++heard; });
    parent->setValue<std::int64_t>("p", 1);
    EXPECT_EQ(heard, 0);
    // Changes the copy's own store directly; the source still reads 1, so the two do not share
    // their values.
    copy->dangerouslyUpdateValue(ContextValue::integer(2), "k");
    EXPECT_EQ(source->value<std::int64_t>("k"), 1);
}
