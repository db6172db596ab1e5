/*
 * Tests a group header's model over one fixed group of two properties: its expanded flag, its
 * title colour and its reset. GroupFixture holds the context, defaults, settings and page, and its
 * group() builds a model over them, so a test changes the shared state and then reads the model or
 * the calls the page recorded. The title colour can be read at once, while its change signal is
 * delivered only when the environment is drained.
 */
#include "support/InspectorFixture.h"

#include <TNZelvoInspector/GroupContextModel.h>

#include <Platform/UserDefaults.h>

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using TNZelvoInspector::GroupContextModel;
using TNZelvoInspector::LabelColorRole;

namespace {

/// A group "Layout" of two properties: "align" (visible while "layout" is "grid") and "size".
std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol> layoutGroup()
{
    auto group = Platform::JSONDecoder().decode<std::shared_ptr<const TNElement::PropertyGroup>>(std::string_view(
        R"({"title":"Layout","icon":"square","properties":[)"
        R"({"identifier":"A","title":"Align","propertyName":"align","responsive":true,"visible":"layout == 'grid'","kind":"segmented","segmented":{"propertyName":"align","items":[]}},)"
        R"({"identifier":"S","title":"Size","propertyName":"size","responsive":false,"kind":"select","select":{"propertyName":"size","items":[]}}]})"));
    return std::make_shared<TNElement::PropertyGroup::Proxy>(group);
}

// Starts with nothing modified: "align" is "left" in both the context and the defaults, and
// "layout" is "grid", so "align" is also visible. "size" is in neither, which gives the reset test
// a key without a default.
struct GroupFixture {
    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    std::shared_ptr<Context> defaults = Context::make();
    std::shared_ptr<Platform::UserDefaults> settings = std::make_shared<Platform::UserDefaults>();

    GroupFixture()
    {
        context->setValue<std::string>("layout", "grid");
        context->setValue<std::string>("align", "left");
        defaults->setValue<std::string>("align", "left");
    }

    // Each call makes a new model over the same context, settings and page. Passing false hands
    // over a null defaults context, the case where nothing can count as modified or be reset.
    std::shared_ptr<GroupContextModel> group(bool withDefaults = true)
    {
        TNZelvoInspector::VCModelParams params;
        params.page = page;
        params.nodes = { std::make_shared<TestNode>() };
        params.context = context;
        auto model = GroupContextModel::make(params, layoutGroup(), withDefaults ? defaults : nullptr, settings);
        model->observeGroupChanges();
        return model;
    }
};

}

TEST(GroupContextModel, ExpandedStateLivesInTheContext)
{
    GroupFixture fixture;
    auto group = fixture.group();
    int expansions = 0;
    // The lambda captures by reference, so the model does not keep itself alive through its own
    // callback.
    group->groupDidExpand = [&](const std::shared_ptr<GroupContextModel>& model) {
        EXPECT_EQ(model, group);
        ++expansions;
    };
    EXPECT_TRUE(group->expanded()) << "expanded until collapsed once";
    // Collapsing writes false under "group:" plus the title, here "group:Layout", and does not
    // call groupDidExpand.
    group->setExpanded(false);
    EXPECT_FALSE(group->expanded());
    EXPECT_EQ(fixture.context->value<std::optional<ContextValue>>("group:Layout"), ContextValue::bool_(false));
    EXPECT_EQ(expansions, 0);
    group->setExpanded(true);
    group->setExpanded(true);
    EXPECT_EQ(expansions, 2) << "also when it already was expanded";
    EXPECT_TRUE(fixture.page->calls.empty()) << "the state is not sent to the page";
    EXPECT_EQ(group->itemIdentifier(), "GroupVC");
    EXPECT_EQ(group->height(500), 30);
}

TEST(GroupContextModel, TitleColourRoleByHighlightMode)
{
    struct Row {
        const char* description;
        std::optional<nlohmann::ordered_json> mode;
        LabelColorRole role;
    };
    const Row rows[] = {
        { "unset", std::nullopt, LabelColorRole::accent },
        { "standard", 1, LabelColorRole::accent },
        { "an unknown mode", 7, LabelColorRole::accent },
        { "a string reads as unset", "2", LabelColorRole::accent },
        { "none", 0, LabelColorRole::secondary },
        { "subtle", 2, LabelColorRole::text },
    };
    for (const auto& row : rows) {
        GroupFixture fixture;
        if (row.mode)
            fixture.settings->set(TNZelvoInspector::modifiedHighlightModeKey, *row.mode);
        auto group = fixture.group();
        EXPECT_EQ(group->titleColor(), LabelColorRole::secondary) << "nothing modified yet";
        // Now "align" is "right" against a default of "left", so a visible property is modified
        // and the mode decides the role.
        fixture.context->setValue<std::string>("align", "right");
        EXPECT_EQ(group->titleColor(), row.role) << row.description;
    }
}

TEST(GroupContextModel, OnlyVisibleModifiedPropertiesColourTheTitle)
{
    GroupFixture fixture;
    auto group = fixture.group();
    fixture.context->setValue<std::string>("align", "right");
    // "align" still differs from its default, but "layout == 'grid'" is now false, so the hidden
    // row no longer counts.
    fixture.context->setValue<std::string>("layout", "list");
    EXPECT_EQ(group->titleColor(), LabelColorRole::secondary);
    EXPECT_EQ(fixture.group(false)->titleColor(), LabelColorRole::secondary) << "without defaults nothing is modified";
}

TEST(GroupContextModel, TitleColourChangesArriveOnTheMainExecutor)
{
    GroupFixture fixture;
    auto group = fixture.group();
    int changes = 0;
    auto sub = group->titleColorChanged.sink([&] { ++changes; });
    // Both writes come before the drain. "size" belongs to a property of the group and is
    // announced; "layout" is only read by a visible rule, so the count ends at 1, not 2.
    fixture.context->setValue<std::string>("size", "large");
    fixture.context->setValue<std::string>("layout", "list");
    EXPECT_EQ(changes, 0);
    fixture.environment.drain();
    EXPECT_EQ(changes, 1) << "only the keys the group's properties control";
}

TEST(GroupContextModel, ResetSendsTheGroupsTitleWithEveryDefault)
{
    GroupFixture fixture;
    // Reset goes through the keys in property order, modified or not: "align" already equals its
    // default and is still sent, and "size" is sent without a value because it has no default.
    fixture.group()->resetGroupToDefaults();
    ASSERT_EQ(fixture.page->calls.size(), 2u);
    EXPECT_EQ(fixture.page->calls[0].propertyName, "align");
    EXPECT_EQ(fixture.page->calls[0].value, ContextValue::string("left"));
    EXPECT_EQ(fixture.page->calls[0].title, "Layout");
    EXPECT_EQ(fixture.page->calls[1].propertyName, "size");
    EXPECT_FALSE(fixture.page->calls[1].value);
    EXPECT_EQ(fixture.page->calls[1].title, "Layout");
    EXPECT_EQ(fixture.page->calls[1].nodeCount, 1u);

    fixture.page->calls.clear();
    fixture.group(false)->resetGroupToDefaults();
    EXPECT_TRUE(fixture.page->calls.empty()) << "a group without defaults resets nothing";
}
