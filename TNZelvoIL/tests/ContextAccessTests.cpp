/*
 * Checks how a context reads, writes and announces its values, alone and below a parent. A read
 * looks in the context and then up the chain, either taking the first value under the key and
 * converting it, or passing over values of other kinds. A write through setValue goes up to the
 * parent unless the key is overridden in the child, while the dangerous writer stores in the child
 * directly. Each write has two outputs, a key and value pair on the publishers and a call to
 * onPersistableChange, and the tests record both to fix their number and order. Conversion
 * failures are reported as diagnostic lines and leave the stored values as they were.
 */
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/TNElementValue.h>

#include <Platform/CodingError.h>

#include <TestSupport/Diagnostics.h>
#include <gtest/gtest.h>

#include <functional>

using namespace TNZelvoIL;
using namespace TNZelvoExtensions;
using Platform::AnyValue;

namespace {

// Differs from the opaque black that a missing colour reads as, so a default cannot pass for a
// value that was found.
const Platform::Color red { 1, 0, 0, 1 };

// A value of a type that no conversion knows.
struct Opaque {
    friend bool operator==(const Opaque&, const Opaque&) = default;
};

// Everything a context announces, in the order it happens.
struct Recorder {
    std::vector<std::string> events;
    // Declared after events and therefore destroyed first, so the subscriptions are released
    // before the list they append to.
    std::vector<Platform::AnyCancellable> tokens;

    // The callbacks capture this, so the recorder must stay in place while the watched contexts
    // are written. An onPersistableChange handler already set on the context is replaced.
    void watch(Context& context, const std::string& name)
    {
        tokens.push_back(context.changedValuePublisher().sink([this, name](const Context::ValueChange& change) {
            events.push_back(name + " " + change.key + "=" + (change.value ? change.value->stringValue() : "<none>"));
        }));
        context.onPersistableChange = [this, name] { events.push_back(name + " persist"); };
    }
};

}

// Optional reads report absence as nullopt, while the other types fall back to a fixed default and
// so cannot tell a missing key from a stored default.
TEST(ContextAccess, ReadsWithoutValueGiveTheTableDefaults)
{
    auto context = Context::make();
    EXPECT_EQ(context->value<std::optional<ContextValue>>("k"), std::nullopt);
    EXPECT_EQ(context->value<std::optional<AnyValue>>("k"), std::nullopt);
    EXPECT_FALSE(context->value<bool>("k"));
    EXPECT_EQ(context->value<std::int64_t>("k"), 0);
    EXPECT_EQ(context->value<float>("k"), 0.0f);
    EXPECT_EQ(context->value<std::string>("k"), "");
    // The default is opaque black, with alpha 1, not a transparent colour.
    EXPECT_EQ(context->value<Platform::Color>("k"), (Platform::Color { 0, 0, 0, 1 }));
    TNLinkInfo link = context->value<TNLinkInfo>("k");
    EXPECT_EQ(link.linkType, TNLinkInfo::LinkType::noLink());
    // Without a stored link the flag reads true, even though the link type is noLink.
    EXPECT_TRUE(link.opensNewWindow);
    EXPECT_TRUE(link.attributes.empty());
    TNThemeColorValue color = context->value<TNThemeColorValue>("k");
    EXPECT_EQ(color.colorStripId, "brand");
    EXPECT_EQ(color.shade, Brightness::fiveHunred);
    EXPECT_FALSE(color.darkColorStripId);
    EXPECT_FALSE(color.darkShade);
    EXPECT_EQ(context->value<TNThemeSpacingValue>("k"), TNThemeSpacingValue());
    TNThemeShadowValue shadow = context->value<TNThemeShadowValue>("k");
    EXPECT_EQ(shadow.themeShadowName, "md");
    EXPECT_EQ(shadow.shadows.size(), 1u);
    EXPECT_EQ(context->value<TNThemeBorderWidthValue>("k"), TNThemeBorderWidthValue());
    EXPECT_EQ(context->value<TNThemeBorderRadiusValue>("k"), TNThemeBorderRadiusValue());
    EXPECT_TRUE(context->value<ResponsiveContextValue>("k").isEmpty());
}

// The two reads are bracketed by two clock readings, so a default computed once and kept, for
// example when the context is made, would fall before the first bound. The comparisons allow
// equality because the clock may not advance between calls.
TEST(ContextAccess, MissingDateReadsTheCurrentTimeAtEachRead)
{
    auto context = Context::make();
    auto before = Platform::Date::now();
    auto first = context->value<Platform::Date>("k");
    auto second = context->value<Platform::Date>("k");
    auto after = Platform::Date::now();
    EXPECT_LE(before, first);
    EXPECT_LE(first, second);
    EXPECT_LE(second, after);
}

// Text, boolean, integer and plain reads stop at the nearest value under the key and convert it.
// Colour, link and responsive reads go on up past values of other kinds: a child's text "x" does
// not hide the parent's red.
TEST(ContextAccess, KeyLookupTakesTheFirstValueUpTheChainTypedLookupTheFirstOfItsKind)
{
    struct Row {
        const char* description;
        Context::Values child;
        Context::Values parent;
        // Each row brings its own assertions because the type being read differs from row to row.
        std::function<void(const Context&)> check;
    };
    const Row rows[] = {
        { "the child's integer hides the parent's text and reads as text", { { "k", ContextValue::integer(3) } },
            { { "k", ContextValue::string("parent") } },
            [](const Context& c) {
                EXPECT_EQ(c.value<std::string>("k"), "3");
                EXPECT_EQ(c.value<std::optional<ContextValue>>("k"), ContextValue::integer(3));
            } },
        { "a key only the parent holds reads from the parent", {}, { { "k", ContextValue::string("parent") } },
            [](const Context& c) { EXPECT_EQ(c.value<std::string>("k"), "parent"); } },
        { "a colour read skips the child's text and finds the parent's colour", { { "k", ContextValue::string("x") } },
            { { "k", ContextValue::color(red) } }, [](const Context& c) { EXPECT_EQ(c.value<Platform::Color>("k"), red); } },
        { "a link read skips the child's integer", { { "k", ContextValue::integer(1) } },
            { { "k", ContextValue::link(TNLinkInfo { TNLinkInfo::LinkType::plain("t"), false, {} }) } },
            [](const Context& c) { EXPECT_EQ(c.value<TNLinkInfo>("k").linkType, TNLinkInfo::LinkType::plain("t")); } },
        { "a responsive read skips the child's text", { { "k", ContextValue::string("x") } },
            { { "k", ContextValue::responsive(ResponsiveContextValue({ { { "base", ContextValue::integer(2) } } })) } },
            [](const Context& c) { EXPECT_EQ(c.value<ResponsiveContextValue>("k").intValue("base"), 2); } },
        { "a boolean read converts the parent's text", {}, { { "k", ContextValue::string("true") } },
            [](const Context& c) { EXPECT_EQ(c.value<bool>("k"), ContextValue::string("true").boolValue()); } },
        { "a plain read gives the responsive value itself", { { "k", ContextValue::responsive(ResponsiveContextValue({ { { "md", ContextValue::integer(5) } } })) } },
            {}, [](const Context& c) {
                // The plain read does not resolve a breakpoint: the whole responsive value comes
                // back, and "md" can still be asked of it.
                auto value = c.value<std::optional<AnyValue>>("k");
                // A failed ASSERT returns from the lambda only, which is enough to keep the next
                // lines from using a missing value.
                ASSERT_TRUE(value);
                ASSERT_NE(value->as<ResponsiveContextValue>(), nullptr);
                EXPECT_EQ(value->as<ResponsiveContextValue>()->intValue("md"), 5);
            } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto parent = Context::make(row.parent);
        auto child = Context::make(row.child);
        // The values of both levels are in place before the link is made, so no write is
        // redirected during the setup.
        child->setParentContext(parent);
        row.check(*child);
    }
}

// With no parent left to search, text under the key is not converted to a colour; the read ends at
// the default.
TEST(ContextAccess, ColourReadWithoutParentIgnoresOtherKinds)
{
    auto context = Context::make(Context::Values { { "k", ContextValue::string("x") } });
    EXPECT_EQ(context->value<Platform::Color>("k"), (Platform::Color {}));
}

// Storage, events and the value read back are checked together, since a write may land in the
// right place and still be announced by the wrong context.
TEST(ContextAccess, WritesGoToTheParentUnlessTheKeyIsOverridden)
{
    struct Row {
        const char* description;
        bool overridden;
        std::vector<std::string> events;
    };
    // The order matters: the child's subscribers hear the pair before the parent's, and the
    // persist note comes last. Only the context that stores the value sends a persist note.
    const Row rows[] = {
        { "not overridden: stored in the parent; the child hears it only forwarded", false,
            { "child k=new", "parent k=new", "parent persist" } },
        { "overridden: stored in the child; the parent hears nothing", true, { "child k=new", "child persist" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto parent = Context::make(Context::Values { { "k", ContextValue::string("old") } });
        auto child = Context::make();
        child->setParentContext(parent);
        // Has to come before the write, as the overrides decide at that moment which context
        // stores the value.
        if (row.overridden)
            child->setGlobalPropertyOverrides({ "k" });
        // Watching starts after the setup, so the expected lists hold only what the one write
        // causes.
        Recorder recorder;
        recorder.watch(*parent, "parent");
        recorder.watch(*child, "child");

        child->setValue<std::string>("k", "new");

        EXPECT_EQ(recorder.events, row.events);
        EXPECT_EQ(parent->dangerouslyGetValues().at("k"), ContextValue::string(row.overridden ? "old" : "new"));
        // The child gets an entry only when the key is overridden; otherwise the value it reads
        // back is the parent's.
        EXPECT_EQ(child->dangerouslyGetValues().contains("k"), row.overridden);
        EXPECT_EQ(child->value<std::string>("k"), "new");
    }
}

// Removal erases the child's entry and does not leave a marker that hides the parent, so the next
// read goes up the chain. The parent's value is untouched because the override keeps the removal
// in the child.
TEST(ContextAccess, RemovingAnOverriddenValueFallsBackToTheParent)
{
    auto parent = Context::make(Context::Values { { "k", ContextValue::string("parent") } });
    auto child = Context::make(Context::Values { { "k", ContextValue::string("child") } });
    child->setParentContext(parent);
    child->setGlobalPropertyOverrides({ "k" });
    child->setValue<std::optional<ContextValue>>("k", std::nullopt);
    EXPECT_EQ(child->value<std::string>("k"), "parent");
    EXPECT_EQ(parent->value<std::string>("k"), "parent");
}

// The pair goes out on every write, even if nothing changed, whereas the persist note depends on
// comparing old and new. The comparison includes the kind: integer 1 replaced by float 1 counts as
// a change although the numbers are equal.
TEST(ContextAccess, WritesAlwaysSendTheirPairButNoteOnlyChanges)
{
    struct Row {
        const char* description;
        std::optional<ContextValue> stored;
        std::optional<ContextValue> written;
        bool persistable;
    };
    const Row rows[] = {
        { "new key", std::nullopt, ContextValue::integer(1), true },
        { "equal value", ContextValue::integer(1), ContextValue::integer(1), false },
        { "other value", ContextValue::integer(1), ContextValue::integer(2), true },
        { "same number of another kind", ContextValue::integer(1), ContextValue::float_(1), true },
        { "removal of a present key", ContextValue::integer(1), std::nullopt, true },
        { "removal of a missing key", std::nullopt, std::nullopt, false },
    };
    using Write = void (Context::*)(std::optional<ContextValue>, const std::string&);
    // Both writers share one signature, so the same six rows run through each by member pointer.
    const std::pair<const char*, Write> writers[] = {
        { "updateValue", &Context::updateValue },
        { "dangerouslyUpdateValue", &Context::dangerouslyUpdateValue },
    };
    for (const auto& [writer, write] : writers) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(writer) + ": " + row.description);
            auto context = Context::make();
            // The old value is put in before the subscriptions exist, so that it adds neither a
            // pair nor a note.
            if (row.stored)
                context->dangerouslyReplaceAllValues({ { "k", *row.stored } });
            std::vector<Context::ValueChange> pairs;
            int notes = 0;
            auto token = context->valueChangedPublisher("k").sink([&](const Context::ValueChange& change) { pairs.push_back(change); });
            context->onPersistableChange = [&] { ++notes; };

            (context.get()->*write)(row.written, "k");

            // Exactly one pair is expected, also when a missing key is removed; its value is then
            // nullopt.
            EXPECT_EQ(pairs, (std::vector<Context::ValueChange> { { "k", row.written } }));
            EXPECT_EQ(notes, row.persistable ? 1 : 0);
            EXPECT_EQ(context->value<std::optional<ContextValue>>("k"), row.written);
        }
    }
}

// This writer skips the redirection: the key is not overridden, yet 2 stays in the child and the
// parent keeps 1. The note comes before the pair, the reverse of the order seen with setValue.
TEST(ContextAccess, DangerousWriteStoresInTheChildAndNotesBeforeItSends)
{
    auto parent = Context::make(Context::Values { { "k", ContextValue::integer(1) } });
    auto child = Context::make();
    child->setParentContext(parent);
    Recorder recorder;
    recorder.watch(*child, "child");
    child->dangerouslyUpdateValue(ContextValue::integer(2), "k");
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "child persist", "child k=2" }));
    EXPECT_EQ(parent->value<std::int64_t>("k"), 1);
    EXPECT_EQ(child->value<std::int64_t>("k"), 2);
}

// A plain value that already wraps a context value or an element value is unwrapped before it is
// stored, so no nested wrapper is kept. An element value with nothing in it becomes empty text and
// not a removal.
TEST(ContextAccess, PlainValueWritesUnwrapConvertOrReport)
{
    auto context = Context::make();
    context->setValue<std::optional<AnyValue>>("cv", AnyValue::object(ContextValue::color(red)));
    context->setValue<std::optional<AnyValue>>("wrapped", AnyValue::object(TNElementValue(AnyValue(std::int64_t(4)))));
    context->setValue<std::optional<AnyValue>>("empty", AnyValue::object(TNElementValue()));
    context->setValue<std::optional<AnyValue>>("text", AnyValue("hello"));
    EXPECT_EQ(context->value<std::optional<ContextValue>>("cv"), ContextValue::color(red));
    EXPECT_EQ(context->value<std::optional<ContextValue>>("wrapped"), ContextValue::integer(4));
    EXPECT_EQ(context->value<std::optional<ContextValue>>("empty"), ContextValue::string(""));
    EXPECT_EQ(context->value<std::optional<ContextValue>>("text"), ContextValue::string("hello"));

    int pairs = 0;
    // Subscribed after the good writes, so the count covers the failing one alone.
    auto token = context->changedValuePublisher().sink([&] { ++pairs; });
    TestSupport::CapturedLines captured;
    context->setValue<std::optional<AnyValue>>("bad", AnyValue::object(Opaque {}));
    std::string output = captured.take();
    // Once from the conversion, once from the write.
    std::size_t first = output.find("ERROR ENCODING ");
    // Stops the test if nothing was found: npos + 1 wraps to 0, and the second search would start
    // again from the beginning.
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(output.find("ERROR ENCODING ", first + 1), std::string::npos);
    EXPECT_NE(output.find("Unknown value type"), std::string::npos);
    // A failed conversion ends the write before anything is stored or sent.
    EXPECT_EQ(pairs, 0);
    EXPECT_FALSE(context->hasValueFor("bad"));
}

// JSON has no form for NaN or infinity, so one such value in the store would make the whole
// context fail to encode. The write is reported and dropped: "f" keeps its earlier 1 and "d" is
// never created.
TEST(ContextAccess, NonFiniteNumbersAreNotStoredSoTheContextStaysWritable)
{
    auto context = Context::make(Context::Values { { "f", ContextValue::float_(1) } });
    TestSupport::CapturedLines captured;
    context->setValue<float>("f", std::numeric_limits<float>::quiet_NaN());
    context->setValue<Platform::Date>("d", Platform::Date { std::numeric_limits<double>::infinity() });
    std::string output = captured.take();
    EXPECT_NE(output.find("ERROR ENCODING "), std::string::npos);
    EXPECT_EQ(context->value<float>("f"), 1.0f);
    EXPECT_FALSE(context->hasValueFor("d"));
}

// modifyValue reads through the chain, lets the function change a copy and writes the result like
// any other setValue. The 5 comes from the parent, and the 6 goes back there without leaving an
// entry in the child.
TEST(ContextAccess, InPlaceChangeOfAnInheritedValueWritesThroughTheRedirection)
{
    auto parent = Context::make(Context::Values { { "n", ContextValue::integer(5) } });
    auto child = Context::make();
    child->setParentContext(parent);
    child->modifyValue<std::int64_t>("n", [](std::int64_t& n) { n += 1; });
    EXPECT_EQ(parent->value<std::int64_t>("n"), 6);
    EXPECT_FALSE(child->dangerouslyGetValues().contains("n"));

    // An abandoned change still writes back what was read.
    EXPECT_THROW(child->modifyValue<std::string>("missing", [](std::string&) { throw std::runtime_error("abandoned"); }), std::runtime_error);
    // The missing key was read as the default empty text, and writing that back creates the key in
    // the parent although the function threw.
    EXPECT_EQ(parent->value<std::optional<ContextValue>>("missing"), ContextValue::string(""));
}

// The hook is called once for a guarded read, and not at all once the context bypasses the guard;
// the value read is the same either way.
TEST(ContextAccess, AccessTimingHookMeasuresGuardedReadsUnlessBypassed)
{
    auto context = Context::make(Context::Values { { "k", ContextValue::integer(1) } });
    std::atomic<int> calls = 0;
    // The hook belongs to the class, not to this context, so reads on any context would reach it
    // while it is set.
    Context::recordAccessQueue.set([&](std::uint64_t) { ++calls; });
    context->value<std::int64_t>("k");
    EXPECT_EQ(calls, 1);
    context->bypassAccessQueue = true;
    EXPECT_EQ(context->value<std::int64_t>("k"), 1);
    EXPECT_EQ(calls, 1);
    // Must be cleared before the test ends, because the hook holds a reference to the local
    // counter and would outlive it.
    Context::recordAccessQueue.set(nullptr);
}
