/*
 * Checks how a context looks up dotted paths, keeps its stack of loop indices and prints itself
 * with its parent. The path cases run through one helper that flattens whatever the lookup gave to
 * a string, so one table can state the kind of a result as well as its text. The parent is linked
 * before the lookup or print that has to reach it.
 */
#include <TNZelvoIL/Context.h>

#include <TestSupport/Diagnostics.h>
#include <gtest/gtest.h>

using namespace TNZelvoIL;
using Platform::AnyValue;

namespace {

// The text of a path's result: plain payloads as their description, context values as "cv:" and text.
std::string resolved(const Context& context, std::string_view path, std::optional<std::vector<std::string>> prefixes = {})
{
    auto value = context.valueForPath(path, prefixes);
    if (!value)
        return "<none>";
    // A wrapped context value is told apart from a plain payload with the same text: "cv:small"
    // and "small" are different results in the table.
    if (const auto* contextValue = value->as<ContextValue>())
        return "cv:" + contextValue->stringValue();
    if (value->as<ResponsiveContextValue>())
        return "responsive";
    return value->description();
}

}

TEST(ContextPaths, ResolvesThroughDictionariesResponsiveValuesAndTheChain)
{
    auto parent = Context::make(Context::Values { { "fromParent", ContextValue::string("p") }, { "hidden", ContextValue::string("p") } });
    auto context = Context::make(Context::Values {
        { "card", ContextValue::dict({ { "title", ContextValue::string("Hello") }, { "count", ContextValue::integer(3) } }) },
        { "text", ContextValue::string("plain") },
        { "size", ContextValue::responsive(ResponsiveContextValue({ { { "md", ContextValue::string("medium") }, { "base", ContextValue::string("small") } } })) },
    });
    context->setParentContext(parent);
    context->setGlobalPropertyOverrides({ "hidden" });

    struct Row {
        const char* path;
        std::optional<std::vector<std::string>> prefixes;
        const char* expected;
    };
    // Empty segments are dropped, so "..card..title." reads as card, title, and "..." has nothing
    // left to look up. Going on past a text, as in "text.anything", gives the text itself. For
    // "size", the prefix "md" finds its own entry, "lg" has none and falls back to "base", and no
    // prefixes give the whole responsive value.
    const Row rows[] = {
        { "card.title", {}, "Hello" },
        { "card.missing", {}, "<none>" },
        { "..card..title.", {}, "Hello" },
        { "text", {}, "plain" },
        { "text.anything", {}, "plain" },
        { "size", std::vector<std::string> { "md" }, "cv:medium" },
        { "size", std::vector<std::string> { "lg" }, "cv:small" },
        { "size", {}, "responsive" },
        { "fromParent", {}, "p" },
        { "hidden", {}, "<none>" }, // overridden without a value: the parent is not asked
        { "nowhere", {}, "<none>" },
        { "", {}, "<none>" },
        { "...", {}, "<none>" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(resolved(*context, row.path, row.prefixes), row.expected);
    }
}

TEST(ContextPaths, LoopIndexStack)
{
    auto context = Context::make();
    EXPECT_EQ(context->currentLoopIndexSuffix(), "");
    context->pushLoopIndex(1);
    context->pushLoopIndex(3);
    // The outermost index comes first, and a pop takes the innermost one off the end.
    EXPECT_EQ(context->currentLoopIndexSuffix(), "__index__1__3");
    EXPECT_TRUE(context->isInsideLoop());
    context->popLoopIndex();
    EXPECT_EQ(context->currentLoopIndexSuffix(), "__index__1");
    context->popLoopIndex();
    // Two pushes, three pops: the extra one meets an empty stack and must leave it empty.
    context->popLoopIndex();
    EXPECT_EQ(context->currentLoopIndexSuffix(), "");
    EXPECT_FALSE(context->isInsideLoop());
}

TEST(ContextPaths, PrettyPrintShowsEachLevel)
{
    auto parent = Context::make();
    auto context = Context::make(Context::Values { { "k", ContextValue::integer(12) } });
    context->setParentContext(parent);
    context->setGlobalPropertyOverrides({ "k" });
    TestSupport::CapturedLines captured;
    context->prettyPrint("Card");
    std::string output = captured.take();

    // Searching backwards from position 0 can match at the very start alone, so the output has to
    // begin with the title, not merely contain it.
    EXPECT_EQ(output.rfind("\nCard\n====================\n", 0), 0u) << output;
    EXPECT_NE(output.find("identifier    | " + context->id + " : "), std::string::npos) << output;
    EXPECT_NE(output.find("parentContext | " + parent->id), std::string::npos) << output;
    EXPECT_NE(output.find("k             | 12"), std::string::npos) << output;
    EXPECT_NE(output.find("Overrides     | k"), std::string::npos) << output;
    EXPECT_NE(output.find("------------- | ---"), std::string::npos) << output;
    EXPECT_NE(output.find("\nCard - Parent\n===================="), std::string::npos) << output;
}
