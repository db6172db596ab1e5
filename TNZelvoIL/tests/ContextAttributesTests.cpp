/*
 * Checks the record of title, lock and display mode that each context carries, its JSON form, and
 * the accessors for page and node data. The accessors on a context go to the record of the
 * top-level context, so children linked to it share one lock and one mode. Writes change that
 * record in place, publish it on currentAttributes and send a persist note from the top. A
 * subscriber to currentAttributes first receives the current record, which is why the expected
 * counts are one higher than the number of writes.
 */
#include <TNZelvoIL/Context.h>

#include <Platform/JSONCoding.h>

#include <TestSupport/Diagnostics.h>
#include <gtest/gtest.h>

using namespace TNZelvoIL;

namespace {

ContextAttributes decoded(const std::string& json)
{
    auto bytes = Platform::Data(json.begin(), json.end());
    return Platform::JSONDecoder().decode<ContextAttributes>(bytes);
}

// Returns the exact text, so comparisons against it also fix the order of the keys.
std::string encoded(const ContextAttributes& attributes)
{
    auto bytes = Platform::JSONEncoder().encode(attributes);
    return std::string(bytes.begin(), bytes.end());
}

ContextAttributes withMode(NodeDisplayMode mode)
{
    ContextAttributes attributes;
    attributes.displayMode = mode;
    return attributes;
}

}

// The mode that is both hidden and excluded is not written under its own name: it becomes
// "excludedFromPublish" plus an extra flag, and reading joins the two again. "hidden" is derived
// from the mode and is true for both hidden modes.
TEST(ContextAttributes, EncodesEachModeAndReadsItBack)
{
    struct Row {
        NodeDisplayMode mode;
        const char* json;
    };
    const Row rows[] = {
        { NodeDisplayMode::visible, R"({"locked":false,"displayMode":"visible","hidden":false})" },
        { NodeDisplayMode::hiddenInEditor, R"({"locked":false,"displayMode":"hiddenInEditor","hidden":true})" },
        { NodeDisplayMode::excludedFromPublish, R"({"locked":false,"displayMode":"excludedFromPublish","hidden":false})" },
        { NodeDisplayMode::hiddenAndExcludedFromPublish,
            R"({"locked":false,"displayMode":"excludedFromPublish","hiddenWhileExcludedFromPublish":true,"hidden":true})" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(rawValue(row.mode));
        EXPECT_EQ(encoded(withMode(row.mode)), row.json);
        EXPECT_EQ(decoded(row.json).displayMode, row.mode);
    }
    // The title is written only when set, while locked, displayMode and hidden appear in each
    // expected text.
    ContextAttributes titled;
    titled.userTitle = "Hero";
    titled.locked = true;
    EXPECT_EQ(encoded(titled), R"({"userTitle":"Hero","locked":true,"displayMode":"visible","hidden":false})");
    auto back = decoded(encoded(titled));
    EXPECT_EQ(back.userTitle, "Hero");
    EXPECT_TRUE(back.locked);
}

// displayMode wins over hidden, which counts only when displayMode is absent. With
// "excludedFromPublish" and hidden true, the result is not the hidden variant, since only
// hiddenWhileExcludedFromPublish selects that. An unknown mode reads as visible, even beside
// hidden true.
TEST(ContextAttributes, DecodingRules)
{
    struct Row {
        const char* json;
        NodeDisplayMode mode;
    };
    const Row rows[] = {
        { R"({})", NodeDisplayMode::visible },
        { R"({"hidden":true})", NodeDisplayMode::hiddenInEditor },
        { R"({"hidden":null,"userTitle":null})", NodeDisplayMode::visible },
        { R"({"displayMode":"excludedFromPublish","hidden":true})", NodeDisplayMode::excludedFromPublish },
        { R"({"displayMode":"visible","hiddenWhileExcludedFromPublish":true})", NodeDisplayMode::visible },
        { R"({"displayMode":"Visible"})", NodeDisplayMode::visible },
        { R"({"displayMode":"somethingNew","hidden":true})", NodeDisplayMode::visible },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        auto attributes = decoded(row.json);
        EXPECT_EQ(attributes.displayMode, row.mode);
        EXPECT_FALSE(attributes.userTitle);
        EXPECT_FALSE(attributes.locked);
    }
    // Leniency covers unknown names and nulls, not wrong types: text for a boolean or a number for
    // the mode still throws.
    EXPECT_THROW(decoded(R"({"locked":"yes"})"), Platform::DecodingError);
    EXPECT_THROW(decoded(R"({"displayMode":3})"), Platform::DecodingError);
}

// Coded by itself the mode uses its own name, with no split into flags, and an unknown name throws
// instead of falling back to visible.
TEST(ContextAttributes, DisplayModeCodesAloneAsItsRawValue)
{
    auto bytes = Platform::JSONEncoder().encode(NodeDisplayMode::hiddenAndExcludedFromPublish);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), R"("hiddenAndExcludedFromPublish")");
    std::string unknown = R"("gone")";
    EXPECT_THROW(Platform::JSONDecoder().decode<NodeDisplayMode>(Platform::Data(unknown.begin(), unknown.end())), Platform::DecodingError);
}

// Setting hidden moves between the two modes of a pair: excludedFromPublish with hidden true
// becomes hiddenAndExcludedFromPublish, and false leads back. Going to a plain hidden or visible
// mode would lose the exclusion.
TEST(ContextAttributes, HiddenKeepsTheExcludedFromPublishFlag)
{
    struct Row {
        NodeDisplayMode from;
        bool hidden;
        NodeDisplayMode to;
    };
    const Row rows[] = {
        { NodeDisplayMode::visible, true, NodeDisplayMode::hiddenInEditor },
        { NodeDisplayMode::hiddenInEditor, false, NodeDisplayMode::visible },
        { NodeDisplayMode::excludedFromPublish, true, NodeDisplayMode::hiddenAndExcludedFromPublish },
        { NodeDisplayMode::hiddenAndExcludedFromPublish, false, NodeDisplayMode::excludedFromPublish },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(rawValue(row.from));
        auto context = Context::make();
        context->setDisplayMode(row.from);
        context->setHidden(row.hidden);
        EXPECT_EQ(context->displayMode(), row.to);
        EXPECT_EQ(context->hidden(), row.hidden);
    }
}

// The writes are made on the child, but the record, the persist notes and the published pointer
// are all the top context's.
TEST(ContextAttributes, LinkedContextsReadAndWriteTheTopLevelRecord)
{
    auto top = Context::make();
    auto child = Context::make();
    child->linkToContext(top);
    int topNotes = 0;
    top->onPersistableChange = [&] { ++topNotes; };
    std::vector<std::shared_ptr<ContextAttributes>> published;
    // Subscribing delivers the current record at once, so two writes give three entries.
    auto token = child->currentAttributes.sink([&](const std::shared_ptr<ContextAttributes>& attributes) { published.push_back(attributes); });

    child->setLocked(true);
    child->setUserTitle("Card");

    EXPECT_TRUE(top->attributes->locked);
    EXPECT_TRUE(child->locked());
    EXPECT_EQ(child->userTitle(), "Card");
    // One note for each setter call, sent by the top although the child was written.
    EXPECT_EQ(topNotes, 2);
    // The same record, changed in place, each time.
    EXPECT_EQ(published, (std::vector<std::shared_ptr<ContextAttributes>> { top->attributes, top->attributes, top->attributes }));
}

// The child's own lock is ignored because the top record says unlocked. The title is looked up
// differently: the top has none, so the child's "own" is used.
TEST(ContextAttributes, TopLevelRecordDecidesLockAndModeButTitleFallsBack)
{
    auto top = Context::make();
    auto child = Context::make();
    child->setParentContext(top); // keeps the child's own record
    child->attributes->locked = true;
    child->attributes->userTitle = "own";
    EXPECT_FALSE(child->locked());
    EXPECT_EQ(child->userTitle(), "own");
}

// Empty text is stored as no title at all, so the record never has to tell an empty title from a
// missing one.
TEST(ContextAttributes, EmptyTitleIsNoTitle)
{
    auto context = Context::make();
    context->setUserTitle("");
    EXPECT_FALSE(context->hasUserTitle());
    EXPECT_FALSE(context->attributes->userTitle);
}

// With no record there is nowhere to keep the lock, so it still reads false, yet subscribers and
// the persist handler are called as for any write.
TEST(ContextAttributes, WritingWithoutARecordStillPublishesAndNotes)
{
    auto top = Context::make();
    top->attributes = nullptr;
    int notes = 0;
    top->onPersistableChange = [&] { ++notes; };
    int published = 0;
    auto token = top->currentAttributes.sink([&] { ++published; });
    top->setLocked(true);
    EXPECT_FALSE(top->locked());
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(published, 2); // the replay, then the write
}

// The mode falls back to "edit" in three cases: without page data, with page data that names no
// mode, and with a mode that is not text.
TEST(ContextAttributes, RenderDataAccessors)
{
    auto context = Context::make();
    EXPECT_EQ(context->tnMode(), "edit");
    EXPECT_FALSE(context->getBreakpointNames());
    // Reading the element id without node data gives empty text and reports a line naming
    // elementId, which is captured here to be checked.
    TestSupport::CapturedLines captured;
    EXPECT_EQ(context->elementId(), "");
    EXPECT_NE(captured.take().find("elementId"), std::string::npos);

    context->setPageContextData(PageContextData::forDropzoneCalculation());
    EXPECT_EQ(context->tnMode(), "edit");
    EXPECT_EQ(context->getBreakpointNames(), (std::vector<std::string> { "sm", "md", "lg", "xl", "2xl" }));
    PageContextData preview;
    preview.project["mode"] = Platform::AnyValue("preview");
    context->setPageContextData(preview);
    EXPECT_EQ(context->tnMode(), "preview");
    // An integer under "mode" is not converted to "1"; it counts as no mode.
    preview.project["mode"] = Platform::AnyValue(std::int64_t(1));
    context->setPageContextData(preview);
    EXPECT_EQ(context->tnMode(), "edit");

    NodeContextData node;
    node.node.id = "node-1";
    node.node.title = "Title";
    node.node.parent.id = "root";
    // Node data set here can be read in three ways below: by accessor, by dotted path and as an
    // ordinary value under "node".
    context->setNodeContextData(node);
    EXPECT_EQ(context->elementId(), "node-1");
    // as returns a pointer that is null for another type, so it is tested before it is
    // dereferenced.
    EXPECT_EQ(context->valueForPath("node.id")->as<std::string>() ? *context->valueForPath("node.id")->as<std::string>() : "", "node-1");
    // The parent appears as a nested dictionary, and its unset container is present as empty text
    // instead of being left out.
    EXPECT_EQ(context->value<std::optional<ContextValue>>("node")->payload<ContextValue::Dictionary>()->at("parent"),
        ContextValue::dict({ { "id", ContextValue::string("root") }, { "container", ContextValue::string("") } }));
}

// Each way of making a context must publish the same record object that it stores; otherwise
// subscribers would watch a record that later writes do not change.
TEST(ContextAttributes, EveryFactoryPublishesTheRecordItMade)
{
    auto source = Context::make();
    source->setUserTitle("Hero");
    const std::vector<std::pair<const char*, std::shared_ptr<Context>>> made {
        { "make", Context::make() },
        { "fromDict", Context::fromDict({ { "gap", Platform::AnyValue(std::int64_t { 4 }) } }) },
        { "copy", Context::copy(*source) },
        { "mergingAllParents", Context::mergingAllParents(*source) },
    };
    for (const auto& [factory, context] : made) {
        // Checked first, because two null pointers would compare equal in the next lines and pass.
        ASSERT_TRUE(context->attributes) << factory;
        EXPECT_EQ(context->currentAttributes.value(), context->attributes) << factory;
        std::shared_ptr<ContextAttributes> replayed;
        auto token = context->currentAttributes.sink([&](const std::shared_ptr<ContextAttributes>& record) { replayed = record; });
        EXPECT_EQ(replayed, context->attributes) << factory << ": a new subscriber starts from the record";
        EXPECT_FALSE(context->renderState.feedback) << factory << ": no feedback before a render needs one";
        // ensureFeedback creates the object on demand and keeps it in the render state, so both
        // sides are the same pointer.
        EXPECT_EQ(context->renderState.ensureFeedback(), context->renderState.feedback) << factory;
    }
    // A copy takes over the content of the source's record, not just an empty record of its own.
    EXPECT_EQ(Context::copy(*source)->userTitle(), std::optional<std::string>("Hero"));
}
