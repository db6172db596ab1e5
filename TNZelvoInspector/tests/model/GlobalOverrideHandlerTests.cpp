/*
 * Tests the handler that switches a property between following its shared parent and having its
 * own value. The handler reads the override state from a context and asks the page for the
 * opposite, leaving the context itself alone. For a property inside a data collection it is bound
 * to the current item's context instead of the element's, and it moves along when another item
 * becomes current.
 */
#include "support/InspectorFixture.h"

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using TNZelvoInspector::GlobalOverrideHandler;

namespace {

/// An element instance linked to a shared parent, so its properties can be overridden.
struct LinkedContexts {
    std::shared_ptr<Context> parent = Context::make();
    std::shared_ptr<Context> child = Context::make();
    LinkedContexts() { child->setParentContext(parent); }
};

}

// The flag sent is the negation of the present state: an overridden key sends false, a following
// key sends true. Besides the request to the page, valueChanged runs once per toggle.
TEST(GlobalOverrideHandler, ToggleSendsTheOppositeOfTheContextsState)
{
    struct Row {
        const char* description;
        bool overridden;
        bool expected;
    };
    const Row rows[] = {
        { "an overridden key is switched off", true, false },
        { "a key that follows the global value is switched on", false, true },
    };
    for (const auto& row : rows) {
        InspectorEnvironment environment;
        LinkedContexts contexts;
        if (row.overridden)
            contexts.child->overrideProperty("align");
        auto page = std::make_shared<TestPage>();
        auto handler = GlobalOverrideHandler::make(environment.params(segmentedProperty("align"), contexts.child, page), "align", "Align");
        int valueChanges = 0;
        handler->valueChanged = [&] { ++valueChanges; };
        handler->toggleGlobalOverride();
        ASSERT_EQ(page->calls.size(), 1u) << row.description;
        EXPECT_EQ(page->calls[0].operation, "override");
        EXPECT_EQ(page->calls[0].flag, row.expected) << row.description;
        EXPECT_EQ(page->calls[0].title, "Align");
        EXPECT_EQ(valueChanges, 1);
    }
}

TEST(GlobalOverrideHandler, PublishesTheContextsOverrideChanges)
{
    InspectorEnvironment environment;
    LinkedContexts contexts;
    auto handler = GlobalOverrideHandler::make(environment.params(segmentedProperty("align"), contexts.child), "align", "Align");
    std::vector<bool> received;
    auto sub = handler->overrideChanged.sink([&](bool overridden) { received.push_back(overridden); });
    contexts.child->overrideProperty("align");
    // A change to another key must not be published, so three changes in the context give the two
    // entries true and false.
    contexts.child->overrideProperty("other");
    contexts.child->clearOverriddenProperty("align");
    EXPECT_EQ(received, (std::vector<bool> { true, false }));
}

// The override is applied by the page, so without one the context must stay as it was. The
// callback still runs, which keeps listeners informed of the toggle.
TEST(GlobalOverrideHandler, WithoutAPageOnlyValueChangedRuns)
{
    InspectorEnvironment environment;
    LinkedContexts contexts;
    auto handler = GlobalOverrideHandler::make(environment.params(segmentedProperty("align"), contexts.child), "align", "Align");
    int valueChanges = 0;
    handler->valueChanged = [&] { ++valueChanges; };
    handler->toggleGlobalOverride();
    EXPECT_EQ(valueChanges, 1);
    EXPECT_FALSE(contexts.child->hasOverriddenProperty("align"));
}

TEST(GlobalOverrideHandler, ACollectionItemsStateIsKnownFromConstruction)
{
    InspectorEnvironment environment;
    auto element = Context::make();
    auto collection = element->dataCollection("rows");
    auto item = TNZelvoIL::DataItem::make();
    auto next = TNZelvoIL::DataItem::make();
    // The first child is expected to be the current item from here on, so the handler finds a
    // context to bind to when it is made.
    collection->setChildren({ item, next });
    auto parent = Context::make();
    item->context->setParentContext(parent);
    // The override is set on the item and not on the element, so a handler that looked at the
    // element's context would report false and send true.
    item->context->overrideProperty("align");

    auto page = std::make_shared<TestPage>();
    auto params = environment.params(segmentedProperty("align"), element, page);
    params.dataCollection = collection;
    auto handler = GlobalOverrideHandler::make(params, "align", "Align");
    EXPECT_EQ(handler->context, item->context) << "bound before the current item first changes";
    EXPECT_TRUE(handler->isOverridden());
    handler->toggleGlobalOverride();
    ASSERT_EQ(page->calls.size(), 1u);
    EXPECT_FALSE(page->calls[0].flag) << "an item that overrides the key is switched off";

    collection->setCurrentItem(next);
    EXPECT_EQ(handler->context, next->context);
    // Losing the current item keeps the last binding, so the handler still points at the context
    // of next.
    collection->setCurrentItem(nullptr);
    EXPECT_EQ(handler->context, next->context) << "no item changes nothing";
}

// The collection has no children, which leaves the handler without a context even though the
// element has one. No context counts as not overridden, so the toggle asks for true.
TEST(GlobalOverrideHandler, ACollectionWithoutACurrentItemSendsTrue)
{
    InspectorEnvironment environment;
    auto element = Context::make();
    auto collection = element->dataCollection("rows");
    auto page = std::make_shared<TestPage>();
    auto params = environment.params(segmentedProperty("align"), element, page);
    params.dataCollection = collection;
    auto handler = GlobalOverrideHandler::make(params, "align", "Align");
    EXPECT_FALSE(handler->context);
    handler->toggleGlobalOverride();
    ASSERT_EQ(page->calls.size(), 1u);
    EXPECT_TRUE(page->calls[0].flag);
}
