/*
 * Checks the data that a page render hands to scripts: its defaults, a fixed placeholder, the
 * dictionaries made from its parts, and how a context owns it. Dictionaries are mostly compared as
 * a whole, so an extra key fails a test just as a missing one does.
 */
#include "TNZelvoIL/Context.h"
#include "TNZelvoIL/PageContextData.h"

#include <gtest/gtest.h>

using namespace TNZelvoIL;
using Platform::AnyValue;

TEST(PageContextData, DefaultsAreEmpty)
{
    PageContextData data;
    EXPECT_TRUE(data.project.empty());
    EXPECT_TRUE(data.theme.breakpoints.names.empty());
    EXPECT_TRUE(data.theme.breakpoints.screens.empty());
    EXPECT_EQ(data.theme.tokenNameHash, 0u);
    EXPECT_TRUE(data.pages.empty());
}

// The placeholder has to be complete enough to render without a real page: the project keys are
// present with empty texts, the mode is "edit" and the breakpoints are filled in. Everything else
// stays empty.
TEST(PageContextData, PlaceholderForDropzoneCalculation)
{
    auto data = PageContextData::forDropzoneCalculation();
    EXPECT_EQ(data.project, (AnyValue::Dictionary {
                                { "logo", AnyValue::Dictionary { { "url", "" }, { "alt", "" } } },
                                { "title", "" },
                                { "mode", "edit" },
                            }));
    EXPECT_TRUE(data.page.empty()) << "the mode belongs to the project, not the page";
    // The names are a list because their order counts, from the narrowest to the widest; the map
    // of widths sorts its keys as text and would lose that order.
    EXPECT_EQ(data.theme.breakpoints.names, (std::vector<std::string> { "sm", "md", "lg", "xl", "2xl" }));
    EXPECT_EQ(data.theme.breakpoints.screens,
        (std::map<std::string, std::int64_t> { { "sm", 640 }, { "md", 768 }, { "lg", 1024 }, { "xl", 1280 }, { "2xl", 1536 } }));
    EXPECT_EQ(data.theme.tokenNameHash, 0u);
    EXPECT_TRUE(data.collections.empty());
    EXPECT_TRUE(data.resources.empty());
    EXPECT_TRUE(data.pages.empty());
}

TEST(PageContextData, ScriptDictionaries)
{
    // The hash is set to something other than zero, so its absence from the dictionary cannot be
    // put down to a default.
    PageContextData::Theme theme { { { "sm", "md" }, { { "sm", 640 }, { "md", 768 } } }, 0xfeed };
    EXPECT_EQ(theme.jsDict(), (AnyValue::Dictionary { { "breakpoints", AnyValue::Dictionary {
                                                                           { "names", AnyValue::Array { "sm", "md" } },
                                                                           { "screens", AnyValue::Dictionary { { "sm", 640 }, { "md", 768 } } },
                                                                       } } }))
        << "the token hash stays out even when set";

    // The last braces are the parent, with an empty id and an empty container.
    NodeContextData::Node node { "n1", "Title", "/back", { "", "" } };
    EXPECT_EQ(node.jsDict(), (AnyValue::Dictionary {
                                 { "id", "n1" },
                                 { "title", "Title" },
                                 { "backendPath", "/back" },
                                 { "parent", AnyValue::Dictionary { { "id", "" }, { "container", "" } } },
                             }))
        << "the parent is there with both keys even when empty";

    // The fields are filled by position, so reordering the members of the struct would change what
    // these values mean.
    NodeContextData::Component component { "com.pack.card", "Basics", "Card", 3, 42, "/a", "/s", "/sh" };
    auto dict = component.jsDict();
    EXPECT_EQ(dict.size(), 8u);
    EXPECT_EQ(dict.at("version"), AnyValue(std::int64_t { 3 })) << "version and build are numbers, not text";
    EXPECT_EQ(dict.at("build"), AnyValue(std::int64_t { 42 }));
    EXPECT_EQ(dict.at("sharedAssetPath"), AnyValue("/sh"));
}

// The values depend on the build, so the test only asks that they are not empty and that the
// dictionary repeats them.
TEST(PageContextData, SystemComesFromTheBuild)
{
    auto system = System::current();
    EXPECT_FALSE(system.version.empty());
    EXPECT_FALSE(system.build.empty());
    EXPECT_EQ(system.jsDict(), (AnyValue::Dictionary { { "version", system.version }, { "build", system.build } }));
}

// The render data lies on the heap: a copied context must get its own, not share the source's.
TEST(PageContextData, ACopiedContextHoldsItsOwnRenderData)
{
    auto source = Context::make();
    EXPECT_FALSE(source->renderState.pageContextData);
    source->setPageContextData(PageContextData::forDropzoneCalculation());

    auto copy = Context::copy(*source);
    ASSERT_TRUE(copy->renderState.pageContextData);
    // Compares the contents: right after copying, both contexts hold equal data.
    EXPECT_EQ(copy->renderState.pageContextData, source->renderState.pageContextData);
    // A change through the copy shows whether the data is shared; the source must still say "edit"
    // afterwards.
    copy->renderState.pageContextData->project["mode"] = "preview";
    EXPECT_EQ(source->renderState.pageContextData->project.at("mode"), AnyValue("edit"));

    // Passing no value removes the data from the copy only. The source keeps its own, which the
    // last line reads after converting it to a plain optional.
    copy->setPageContextData(std::nullopt);
    EXPECT_FALSE(copy->renderState.pageContextData);
    EXPECT_EQ(std::optional<PageContextData>(source->renderState.pageContextData).value().project.at("mode"), AnyValue("edit"));
}
