/*
 * Tests what a property row's model does whatever its kind: enabled state, modified state,
 * visibility, reset and binding to collection items. Each test fills in parameters from the
 * environment, builds a TestKindModel and then writes to a context or a collection to see what the
 * model announces or sends to the page. Enabled changes are announced during the write, while
 * modified changes wait until the environment is drained.
 */
#include "support/InspectorFixture.h"

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using TNZelvoInspector::makeModel;

namespace {

std::shared_ptr<TestKindModel> testModel(const TNZelvoInspector::VCModelParams& params)
{
    return makeModel<TestKindModel>(params, std::string("SegmentedVC"));
}

/// A segmented property "align" whose enable rule reads "mode" and whose visible rule reads "layout".
std::shared_ptr<const TNElement::TNElementPropertyProtocol> ruledProperty()
{
    return property(R"({"identifier":"P","title":"Align","propertyName":"align","responsive":true,)"
                    R"("enable":{"property":"mode","op":"!=","round":false,"value":{"S":"plain"}},"visible":"layout == 'grid'",)"
                    R"("kind":"segmented","segmented":{"propertyName":"align","items":[]}})");
}

}

TEST(ItemContextModel, EnableRuleIsFollowedOnItsKeysOnly)
{
    InspectorEnvironment environment;
    auto context = Context::make();
    auto model = testModel(environment.params(ruledProperty(), context));
    int announced = 0;
    auto sub = model->enabledChanged.sink([&] { ++announced; });
    // The rule is mode != "plain". While "mode" is unset it holds, so the model starts enabled;
    // writing "plain" turns it off.
    EXPECT_TRUE(model->enabled());
    context->setValue<std::string>("mode", "plain");
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(model->enabled());
    // A key the rule does not read must leave both counters at 1.
    context->setValue<std::string>("unrelated", "x");
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(model->enabledStateChanges, 1);
}

TEST(ItemContextModel, ModifiedStateArrivesOnlyAfterTheMainExecutorRuns)
{
    InspectorEnvironment environment;
    auto context = Context::make();
    auto defaults = Context::make();
    defaults->setValue<std::string>("align", "left");
    auto params = environment.params(segmentedProperty("align"), context);
    params.defaultContext = defaults;
    auto model = testModel(params);
    std::vector<bool> received;
    auto sub = model->isModifiedChanged.sink([&](bool modified) { received.push_back(modified); });

    context->setValue<std::string>("align", "right");
    EXPECT_TRUE(received.empty());
    environment.drain();
    EXPECT_EQ(received, (std::vector<bool> { true }));
    // Writing the default value again makes the property unmodified, and that is announced as
    // well.
    context->setValue<std::string>("align", "left");
    environment.drain();
    EXPECT_EQ(received, (std::vector<bool> { true, false }));

    context->setValue<std::string>("align", "centre");
    // The change to "centre" is still waiting for the drain when the model goes, so the queued
    // delivery must cope with a released model.
    model.reset();
    environment.drain();
    EXPECT_EQ(received.size(), 2u) << "a released model receives nothing";
}

TEST(ItemContextModel, VisibilityFollowsTheGroupStateThenTheRule)
{
    struct Row {
        const char* description;
        std::optional<bool> groupState;
        std::string layout;
        bool visible;
    };
    const Row rows[] = {
        { "no group state: the property's rule", std::nullopt, "grid", true },
        { "no group state, rule false", std::nullopt, "list", false },
        { "an expanded group", true, "grid", true },
        { "a collapsed group hides the row", false, "grid", false },
    };
    for (const auto& row : rows) {
        InspectorEnvironment environment;
        auto context = Context::make();
        context->setValue<std::string>("layout", row.layout);
        if (row.groupState)
            context->setValue<bool>("group:Layout", *row.groupState);
        auto model = testModel(environment.params(ruledProperty(), context));
        // Tells the model which context key holds its group's flag. That key is not among
        // visibilityPropertyNames, which here lists only what the visible rule reads.
        model->groupPropertyName = "group:Layout";
        EXPECT_EQ(model->isVisible({ "md", "" }), row.visible) << row.description;
        EXPECT_EQ(model->currentScreenPrefixes, (std::vector<std::string> { "md", "" }));
        EXPECT_EQ(model->visibilityPropertyNames(), (std::vector<std::string> { "layout" }));
    }
}

TEST(ItemContextModel, ResetSendsTheDefaultsWithThePropertysTitle)
{
    InspectorEnvironment environment;
    auto page = std::make_shared<TestPage>();
    auto defaults = Context::make();
    // Two keys in one property. Reset uses the colours' own names, "fill" and "stroke"; neither
    // "c" nor the prefix "bg" appears in the calls.
    auto colours = property(R"({"identifier":"C","title":"Colours","responsive":false,"kind":"colors","colors":{"propertyName":"c",)"
                            R"("allowsOpacity":false,"prefix":{"S":"bg"},"colors":[{"id":"1","propertyName":"fill"},{"id":"2","propertyName":"stroke"}]}})");
    defaults->setValue<std::string>("fill", "red");
    auto params = environment.params(colours, Context::make(), page, { std::make_shared<TestNode>() });
    params.defaultContext = defaults;
    testModel(params)->resetToDefault();
    ASSERT_EQ(page->calls.size(), 2u);
    EXPECT_EQ(page->calls[0].propertyName, "fill");
    EXPECT_EQ(page->calls[0].value, ContextValue::string("red"));
    EXPECT_EQ(page->calls[1].propertyName, "stroke");
    EXPECT_FALSE(page->calls[1].value) << "a key the defaults lack is cleared";
    EXPECT_EQ(page->calls[1].title, "Colours");
    EXPECT_EQ(page->calls[1].nodeCount, 1u);
    EXPECT_FALSE(page->calls[1].dataCollectionId);
}

TEST(ItemContextModel, DataCollectionItems)
{
    InspectorEnvironment environment;
    auto element = Context::make();
    auto collection = element->dataCollection("rows");
    auto page = std::make_shared<TestPage>();
    auto defaults = Context::make();
    defaults->setValue<std::string>("align", "left");
    auto params = environment.params(segmentedProperty("align"), element, page, { std::make_shared<TestNode>() });
    params.dataCollection = collection;
    params.defaultContext = defaults;

    auto empty = testModel(params);
    EXPECT_FALSE(empty->context) << "no current item, no context";
    EXPECT_FALSE(empty->enabled());
    // There is no item to write to, but the call still goes out: the defaults and the page do not
    // depend on a current item.
    empty->resetToDefault();
    ASSERT_EQ(page->calls.size(), 1u) << "the reset still sends the defaults";
    EXPECT_EQ(page->calls[0].value, ContextValue::string("left"));

    auto item = TNZelvoIL::DataItem::make();
    auto other = TNZelvoIL::DataItem::make();
    // The first child becomes the current item, so a model made next binds to its context, while
    // groupContext stays the element's.
    collection->setChildren({ item, other });
    auto model = testModel(params);
    EXPECT_EQ(model->context, item->context);
    EXPECT_EQ(model->groupContext, element);
    EXPECT_TRUE(model->enabled());
    int announced = 0;
    auto sub = model->enabledChanged.sink([&] { ++announced; });
    // Taken as a starting point, since the counter may already have moved while the model was
    // built.
    const int before = model->enabledStateChanges;
    // Both items are enabled, yet the switch is announced once: a new context means the state is
    // to be read again.
    collection->setCurrentItem(other);
    EXPECT_EQ(model->context, other->context);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(model->enabledStateChanges, before + 1);

    // Makes two nodes, with a current item still present, so the node count alone disables this
    // new model.
    params.nodes.push_back(std::make_shared<TestNode>());
    EXPECT_FALSE(testModel(params)->enabled()) << "an item's property is disabled while several nodes are selected";
}
