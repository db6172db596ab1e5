/*
 * Checks what writes leave in a context and what they announce. There are two channels: a
 * publisher that sends a key for each changed value, and a callback that notes a persistable
 * change. Counts listens to both, and a table of bulk writes states the stored values, the keys
 * sent and the number of notes side by side. The other tests cover merging into a new context,
 * queries about own values, conversion from plain values and equality.
 */
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/TNElementValue.h>

#include <TestSupport/Diagnostics.h>
#include <gtest/gtest.h>

using namespace TNZelvoIL;
using Platform::AnyValue;

namespace {

struct Counts {
    std::vector<std::string> pairs;
    int notes = 0;
    // Declared after pairs, so the list exists before the subscription made in the initialiser
    // list can push to it.
    Platform::AnyCancellable token;

    // Both callbacks capture this, so a Counts must not be moved or copied while the context can
    // still call it.
    explicit Counts(Context& context)
        : token(context.changedValuePublisher().sink([this](const Context::ValueChange& change) { pairs.push_back(change.key); }))
    {
        context.onPersistableChange = [this] { ++notes; };
    }
};

// A payload that has no context value form, used to make conversions fail.
struct Opaque {
    friend bool operator==(const Opaque&, const Opaque&) = default;
};

}

TEST(ContextUpdates, WhatEachBulkWriteStoresSendsAndNotes)
{
    struct Row {
        const char* description;
        bool withParent;
        std::function<void(Context&)> write;
        Context::Values stored;
        std::vector<std::string> pairs;
        int notes;
    };
    const Context::Values initial { { "a", ContextValue::integer(1) } };
    // A note is counted per write and not per key: merging two keys sends two keys but one note.
    // Quick updates store "b" and still send no key. Merging sends "a" although it stays 1, so
    // equal values are announced too. A text inside an element value would convert on its own, but
    // the wrapper is refused and "e" is not stored.
    const Row rows[] = {
        { "replace all with nothing", false, [](Context& c) { c.dangerouslyReplaceAllValues({}); }, {}, {}, 1 },
        { "quick update of nothing still notes", false, [](Context& c) { c.quicklyUpdateValues({}); }, initial, {}, 1 },
        { "quick update skips what it cannot convert", false,
            [](Context& c) {
                // Keeps the message about the failed conversion out of the test's own output; its
                // text is not checked here.
                TestSupport::CapturedLines captured;
                c.quicklyUpdateValues({ { "b", AnyValue("x") }, { "bad", AnyValue::object(Opaque {}) } });
                captured.take();
            },
            { { "a", ContextValue::integer(1) }, { "b", ContextValue::string("x") } }, {}, 1 },
        { "quick update does not unwrap element values", false,
            [](Context& c) {
                TestSupport::CapturedLines captured;
                c.quicklyUpdateValues({ { "e", AnyValue::object(TNElementValue(AnyValue("x"))) } });
                captured.take();
            },
            initial, {}, 1 },
        { "defaults fill only missing keys, whatever the present kind", false,
            [](Context& c) { c.setDefaults(Context::Values { { "a", ContextValue::string("default a") }, { "b", ContextValue::integer(2) } }); },
            { { "a", ContextValue::integer(1) }, { "b", ContextValue::integer(2) } }, { "b" }, 1 },
        { "a context with a parent takes no defaults", true,
            [](Context& c) { c.setDefaults(Context::Values { { "b", ContextValue::integer(2) } }); }, initial, {}, 0 },
        { "merging values writes each through the redirection-free path of a context without parent", false,
            [](Context& c) { c.mergeValues({ { "a", AnyValue(std::int64_t(1)) }, { "b", AnyValue(true) } }); },
            { { "a", ContextValue::integer(1) }, { "b", ContextValue::bool_(true) } }, { "a", "b" }, 1 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto parent = Context::make();
        auto context = Context::make(initial);
        if (row.withParent)
            context->setParentContext(parent);
        // Created after the parent is linked, so that the counts cover the write alone.
        Counts counts(*context);
        row.write(*context);
        EXPECT_EQ(context->dangerouslyGetValues(), row.stored);
        EXPECT_EQ(counts.pairs, row.pairs);
        EXPECT_EQ(counts.notes, row.notes);
    }
}

TEST(ContextUpdates, MergedWithLeavesTheSourceAndHasNoParent)
{
    auto parent = Context::make(Context::Values { { "p", ContextValue::integer(1) } });
    // The second argument holds the responsive values, which the merged context has to carry over
    // unchanged.
    auto source = Context::make(Context::Values { { "a", ContextValue::integer(1) } }, Context::Values { { "r", ContextValue::integer(9) } });
    source->setParentContext(parent);
    auto merged = source->mergedWith({ { "a", AnyValue(std::int64_t(2)) }, { "b", AnyValue("new") } });
    EXPECT_EQ(source->dangerouslyGetValues(), (Context::Values { { "a", ContextValue::integer(1) } }));
    EXPECT_EQ(merged->dangerouslyGetValues(), (Context::Values { { "a", ContextValue::integer(2) }, { "b", ContextValue::string("new") } }));
    EXPECT_EQ(merged->responsiveValues(), source->responsiveValues());
    EXPECT_EQ(merged->parentContext(), nullptr);
    // Asking for an optional makes absence visible: "p" is in the source's parent, which the
    // merged context cannot reach.
    EXPECT_FALSE(merged->value<std::optional<ContextValue>>("p"));
}

TEST(ContextUpdates, OwnValueQueries)
{
    auto parent = Context::make(Context::Values { { "onlyParent", ContextValue::string("p") } });
    auto context = Context::make(Context::Values { { "s", ContextValue::string("x") }, { "i", ContextValue::integer(1) },
        { "r", ContextValue::responsive(ResponsiveContextValue({ { { "base", ContextValue::string("b") } } })) } });
    context->setParentContext(parent);
    context->setGlobalPropertyOverrides({ "overridden" });
    // An overridden key counts as having a value although none is stored, while a key found in the
    // parent alone does not.
    EXPECT_TRUE(context->hasValueFor("overridden"));
    EXPECT_TRUE(context->hasValueFor("s"));
    EXPECT_FALSE(context->hasValueFor("onlyParent"));
    // "r" holds a text inside a responsive value and is still not listed as a string.
    EXPECT_EQ(context->stringValues(), (Context::Values { { "s", ContextValue::string("x") } }));
    // The integer comes back as the text "1", not as a number.
    EXPECT_EQ(context->allKeyValues().at("i"), AnyValue("1"));
}

TEST(ContextUpdates, FromDictConvertsEachEntry)
{
    TestSupport::CapturedLines captured;
    auto context = Context::fromDict({ { "n", AnyValue(std::int64_t(3)) }, { "bad", AnyValue::object(Opaque {}) } });
    std::string output = captured.take();
    // The entry that fails to convert is reported and skipped, and the rest of the dictionary is
    // still stored.
    EXPECT_NE(output.find("ERROR ENCODING "), std::string::npos);
    EXPECT_EQ(context->dangerouslyGetValues(), (Context::Values { { "n", ContextValue::integer(3) } }));
    ASSERT_NE(context->attributes, nullptr);
    EXPECT_EQ(context->currentAttributes.value(), context->attributes);
    EXPECT_TRUE(context->responsiveValues().empty());
}

TEST(ContextUpdates, ResponsiveValuesByName)
{
    auto context = Context::make();
    context->setResponsiveValue(AnyValue("wide"), "layout");
    TestSupport::CapturedLines captured;
    // A value that cannot be converted leaves no entry under its name, not even an empty one.
    context->setResponsiveValue(AnyValue::object(Opaque {}), "broken");
    captured.take();
    EXPECT_EQ(context->responsiveValues(), (Context::Values { { "layout", ContextValue::string("wide") } }));
}

TEST(ContextUpdates, EqualityIsIdentityAndValues)
{
    Context::Values values { { "a", ContextValue::integer(1) } };
    auto a = Context::make(values);
    auto b = Context::make(values);
    // Equal values are not enough, since each new context has an id of its own; copying the id
    // makes the two equal, and changing one value parts them again.
    EXPECT_FALSE(*a == *b);
    b->id = a->id;
    EXPECT_TRUE(*a == *b);
    b->dangerouslyUpdateValue(ContextValue::integer(2), "a");
    EXPECT_FALSE(*a == *b);
}
