/*
 * Checks the handler that reads and writes one property per screen size. It follows three inputs,
 * namely the published screen, the context and the current item of a data collection, and derives
 * from them the prefix whose value is shown. Edits do not go into the context directly: the
 * handler sends the complete new value to the page, and what it shows changes once the context
 * does. The test page records its calls and writes back just when a test gives it a store, so both
 * halves of that round trip can be checked separately.
 */
#include "support/InspectorFixture.h"

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using TNZelvoInspector::ControlsGlobalOverride;
using TNZelvoInspector::ResponsivePropertyHandler;

namespace {

// Bundles what a handler needs and counts what it reports. A test sets up the context and the
// screen first and then calls handler(), so that the handler starts from that state.
struct HandlerFixture {
    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    std::shared_ptr<TestNode> node = std::make_shared<TestNode>();

    std::shared_ptr<ResponsivePropertyHandler> handler(bool responsive = true,
        ControlsGlobalOverride controls = ControlsGlobalOverride::no)
    {
        auto made = ResponsivePropertyHandler::make(
            environment.params(segmentedProperty("align"), context, page, { node }), "align", "Align", controls);
        // The flag is set after construction and independently of the property's JSON, so a test
        // can switch responsiveness off for the same segmented property.
        made->enabled = responsive;
        // Both callbacks capture the fixture's address, so the fixture must stay alive and in
        // place as long as a handler may still call them.
        made->valueChanged = [this] { ++valueChanges; };
        made->updateHoverState = [this](bool hovering) { hovers.push_back(hovering); };
        return made;
    }

    int valueChanges = 0;
    std::vector<bool> hovers;
};

// Works for calls that carry a responsive value. Both the value and its payload are dereferenced
// unchecked, so a recorded global value call must not be passed in.
ResponsiveContextValue stored(const PageCall& call)
{
    return *call.value->payload<ResponsiveContextValue>();
}

}

TEST(ResponsivePropertyHandler, PrefixRuleOverTheDefaultScreens)
{
    struct Row {
        const char* description;
        std::optional<std::string> screenId;
        std::string prefix;
        bool hasResponsiveValue;
    };
    // The handler takes the nearest prefix at or below the screen that has a value, and ends at
    // base. With values at md and base, lg shows md and sm shows base. The value counts as the
    // screen's own just when the prefix found is that of the screen, as in the md row.
    const Row rows[] = {
        { "a wider screen inherits the narrower value", "lg", "md", false },
        { "the screen's own value", "md", "md", true },
        { "a narrower screen falls back to base", "sm", "base", false },
        { "no screen", std::nullopt, "base", false },
        { "an id the theme does not know", "unknown-id", "base", false },
    };
    for (const auto& row : rows) {
        HandlerFixture fixture;
        fixture.context->setValue<std::optional<ContextValue>>("align", responsive({ { "md", "A" }, { "base", "B" } }));
        fixture.environment.screenId.send(row.screenId);
        auto handler = fixture.handler();
        EXPECT_EQ(handler->prefix, row.prefix) << row.description;
        EXPECT_EQ(handler->hasResponsiveValue(), row.hasResponsiveValue) << row.description;
        EXPECT_EQ(handler->stringValue(handler->prefix), row.prefix == "md" ? "A" : "B") << row.description;
    }
}

TEST(ResponsivePropertyHandler, NoScreenPublishedKeepsTheInitialState)
{
    HandlerFixture fixture;
    TNZelvoInspector::VCModelParams params = fixture.environment.params(segmentedProperty("align"), fixture.context);
    // This publisher emits nothing, not even an empty screen id. That differs from publishing no
    // screen: the handler then evaluates the rule and reports no own value, while here it keeps
    // its initial true.
    params.screenChangedPublisher->screenId = Platform::PassthroughSubject<std::optional<std::string>>().eraseToAnyPublisher();
    auto handler = ResponsivePropertyHandler::make(params, "align", "Align");
    EXPECT_EQ(handler->prefix, "base");
    EXPECT_TRUE(handler->hasResponsiveValue());
}

TEST(ResponsivePropertyHandler, AnEditSendsTheWholeMapAtTheShownPrefix)
{
    HandlerFixture fixture;
    fixture.context->setValue<std::optional<ContextValue>>("align", responsive({ { "md", "A" }, { "base", "B" } }));
    fixture.environment.screenId.send("lg");
    auto handler = fixture.handler();
    // On lg the shown value comes from md, so the edit replaces the md entry. It does not create
    // an entry for lg; that takes createOverride.
    handler->setString(handler->prefix, "C", EditPhase::changing);

    ASSERT_EQ(fixture.page->calls.size(), 1u);
    const auto& call = fixture.page->calls[0];
    EXPECT_EQ(call.operation, "update");
    // The unchanged base entry has to be in the call as well, because the page receives the whole
    // map and not a single change.
    EXPECT_EQ(stored(call).responsiveValues.size(), 2u);
    EXPECT_EQ(stored(call).stringValue("md"), "C");
    EXPECT_EQ(stored(call).stringValue("base"), "B");
    EXPECT_EQ(call.propertyName, "align");
    EXPECT_EQ(call.title, "Align");
    EXPECT_EQ(call.nodeCount, 1u);
    EXPECT_FALSE(call.dataCollectionId);
    EXPECT_FALSE(call.dataCollectionItemId);
    EXPECT_EQ(call.phase, EditPhase::changing);
    // The page has no store here, so the context still holds the old map and the handler has
    // nothing to react to.
    EXPECT_EQ(handler->prefix, "md") << "the write itself changes nothing";
    EXPECT_EQ(fixture.valueChanges, 0);
}

TEST(ResponsivePropertyHandler, CreateAndRemoveAScreensOwnValue)
{
    HandlerFixture fixture;
    fixture.context->setValue<std::optional<ContextValue>>("align", responsive({ { "md", "A" }, { "base", "B" } }));
    fixture.environment.screenId.send("lg");
    auto handler = fixture.handler();

    handler->createOverride();
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    // The new lg entry starts as a copy of the value shown so far, which is A from md. Together
    // with md and base this makes three entries.
    EXPECT_EQ(stored(fixture.page->calls[0]).stringValue("lg"), "A");
    EXPECT_EQ(stored(fixture.page->calls[0]).responsiveValues.size(), 3u);
    EXPECT_EQ(handler->prefix, "md") << "nothing stored yet";
    // Creating an override also reports hovering, even though the new value has not been stored
    // yet.
    EXPECT_EQ(fixture.hovers, (std::vector<bool> { true }));

    // The test plays the host's part and stores the value that was sent. The handler notices the
    // context change and moves to lg by itself.
    fixture.context->setValue<std::optional<ContextValue>>("align", fixture.page->calls[0].value);
    EXPECT_EQ(handler->prefix, "lg");
    EXPECT_TRUE(handler->hasResponsiveValue());

    // From here on the page writes into the context itself, so the effect of removeOverride is
    // visible as soon as it returns.
    fixture.page->store = fixture.context;
    handler->removeOverride();
    ASSERT_EQ(fixture.page->calls.size(), 2u);
    EXPECT_FALSE(stored(fixture.page->calls[1]).hasValueFor("lg"));
    // With lg gone the prefix rule runs again and falls back to md, the nearest entry below.
    EXPECT_EQ(handler->prefix, "md");
    EXPECT_FALSE(handler->hasResponsiveValue());
    EXPECT_EQ(fixture.hovers, (std::vector<bool> { true, true }));

    // The shown value is now inherited from md. Removing must not touch that entry, so nothing is
    // sent.
    handler->removeOverride();
    EXPECT_EQ(fixture.page->calls.size(), 2u) << "nothing of its own to remove";
}

TEST(ResponsivePropertyHandler, ToggleNeedsAScreenWithAPrefixAndAResponsiveProperty)
{
    struct Row {
        const char* description;
        std::optional<std::string> screenId;
        bool responsive;
    };
    // Each row fails one condition of the toggle: a screen, a prefix for it that is not empty, and
    // a responsive property. The toggle must then neither create nor remove anything.
    const Row rows[] = {
        { "no screen", std::nullopt, true },
        { "the mobile screen has an empty prefix", "mobile", true },
        { "a property that is not responsive", "lg", false },
    };
    for (const auto& row : rows) {
        HandlerFixture fixture;
        fixture.context->setValue<std::optional<ContextValue>>("align", responsive({ { "md", "A" }, { "base", "B" } }));
        fixture.environment.screenId.send(row.screenId);
        auto handler = fixture.handler(row.responsive);
        handler->toggleResponsiveOverride();
        EXPECT_TRUE(fixture.page->calls.empty()) << row.description;
    }

    // Calling the two operations directly shows that they differ: creating requires a responsive
    // property, removing does not. An lg value left on such a property can therefore still be
    // cleared.
    HandlerFixture fixture;
    fixture.context->setValue<std::optional<ContextValue>>("align", responsive({ { "lg", "L" }, { "base", "B" } }));
    fixture.environment.screenId.send("lg");
    auto handler = fixture.handler(false);
    handler->createOverride();
    EXPECT_TRUE(fixture.page->calls.empty()) << "no override is created for a property that is not responsive";
    handler->removeOverride();
    ASSERT_EQ(fixture.page->calls.size(), 1u) << "but an own value is still removed";
    EXPECT_FALSE(stored(fixture.page->calls[0]).hasValueFor("lg"));
    EXPECT_EQ(fixture.hovers, (std::vector<bool> { true }));
}

TEST(ResponsivePropertyHandler, APlainStringReadsAsBaseAndTheNextWriteSendsAMap)
{
    HandlerFixture fixture;
    // Stored as a bare string and not as a responsive value, which is the form that migration has
    // to cover.
    fixture.context->setValue<std::string>("align", "left");
    auto handler = fixture.handler();
    EXPECT_EQ(handler->stringValue("base"), "") << "without migration a plain string is no responsive value";
    handler->migrateStringValues = true;
    // Migration happens on reading: the string is presented as the base entry while the context
    // keeps it as it was.
    EXPECT_EQ(handler->stringValue("base"), "left");
    EXPECT_TRUE(fixture.context->value<ResponsiveContextValue>("align").isEmpty()) << "the context is not changed";

    // The write starts from the migrated map, so left is sent along as base. Without that step,
    // setting md would drop the old string.
    handler->setString("md", "right");
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(stored(fixture.page->calls[0]).stringValue("base"), "left");
    EXPECT_EQ(stored(fixture.page->calls[0]).stringValue("md"), "right");
}

TEST(ResponsivePropertyHandler, GlobalOverrideModeReadsTheFirstNodeAndWritesThroughThePage)
{
    HandlerFixture fixture;
    auto parent = Context::make();
    fixture.context->setParentContext(parent);
    fixture.node->globalValues["align"] = true;
    auto handler = fixture.handler(true, ControlsGlobalOverride::yes);
    // In this mode the answer comes from the node's global value, so the prefix passed in has no
    // influence.
    EXPECT_TRUE(handler->boolValue("anything"));
    handler->setBool(handler->prefix, false);
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    // The write is a different page operation that carries a plain flag, not a responsive map.
    EXPECT_EQ(fixture.page->calls[0].operation, "globalValue");
    EXPECT_FALSE(fixture.page->calls[0].flag);
    EXPECT_EQ(fixture.page->calls[0].title, "Align");

    // This mode listens to container overrides in place of the key's own value, hence one call
    // here and no further one after the setValue below.
    fixture.context->overrideGlobalContainer("container");
    EXPECT_EQ(fixture.valueChanges, 1) << "container override changes call valueChanged";
    fixture.context->setValue<bool>("align", true);
    EXPECT_EQ(fixture.valueChanges, 1) << "value changes of the key are not followed in this mode";

    // There is no first node to read from, and the result is false instead of a failure.
    auto withoutNodes = ResponsivePropertyHandler::make(
        fixture.environment.params(segmentedProperty("align"), fixture.context, fixture.page), "align", "Align", ControlsGlobalOverride::yes);
    EXPECT_FALSE(withoutNodes->boolValue("base"));
}

TEST(ResponsivePropertyHandler, WithoutAPageNothingIsSent)
{
    HandlerFixture fixture;
    fixture.environment.screenId.send("lg");
    // No page is given, so neither the edit nor the new override has a receiver. The handler must
    // not fall back to writing into the context.
    auto handler = ResponsivePropertyHandler::make(fixture.environment.params(segmentedProperty("align"), fixture.context), "align", "");
    handler->setString("base", "x");
    handler->createOverride();
    EXPECT_TRUE(fixture.context->value<ResponsiveContextValue>("align").isEmpty());
}

TEST(ResponsivePropertyHandler, ADataItemSwitchRebindsAndCallsValueChangedBeforeTheItemIdChanges)
{
    HandlerFixture fixture;
    auto collection = fixture.context->dataCollection("rows");
    auto first = TNZelvoIL::DataItem::make();
    auto second = TNZelvoIL::DataItem::make();
    // The first child becomes the current item, which the handler picks up when it is made.
    collection->setChildren({ first, second });
    // The values live in the items' own contexts. The fixture's context has none for this key, so
    // a correct read proves that the handler is bound to the item.
    first->context->setValue<std::optional<ContextValue>>("align", responsive({ { "base", "one" } }));
    second->context->setValue<std::optional<ContextValue>>("align", responsive({ { "base", "two" } }));

    auto params = fixture.environment.params(segmentedProperty("align"), fixture.context, fixture.page);
    params.dataCollection = collection;
    auto handler = ResponsivePropertyHandler::make(params, "align", "Align");
    EXPECT_EQ(handler->dataCollectionId, "rows");
    EXPECT_EQ(handler->dataCollectionItemId, first->identifier);
    EXPECT_EQ(handler->stringValue("base"), "one");

    std::optional<std::string> idSeenByValueChanged;
    // The handler is captured by reference: a copied shared pointer inside its own callback would
    // keep it alive for good.
    handler->valueChanged = [&] { idSeenByValueChanged = handler->dataCollectionItemId; };
    collection->setCurrentItem(second);
    // The order matters to a listener: while valueChanged runs, the item id is still that of the
    // previous item, and it moves to the second one afterwards.
    EXPECT_EQ(idSeenByValueChanged, first->identifier);
    EXPECT_EQ(handler->dataCollectionItemId, second->identifier);
    EXPECT_EQ(handler->stringValue("base"), "two");

    handler->setString("base", "changed");
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].dataCollectionId, "rows");
    // Edits after the switch must name the new item, or the page would change the wrong one.
    EXPECT_EQ(fixture.page->calls[0].dataCollectionItemId, second->identifier);

    // Without a current item the handler has no id and reads an empty value, and does not keep
    // showing the second item.
    collection->setCurrentItem(nullptr);
    EXPECT_FALSE(handler->dataCollectionItemId);
    EXPECT_TRUE(handler->responsiveValue().isEmpty());
}

TEST(ResponsivePropertyHandler, AReleasedHandlerStopsReacting)
{
    HandlerFixture fixture;
    auto handler = fixture.handler();
    // A weak pointer observes the handler without owning it, so it expires if the test held the
    // last reference.
    std::weak_ptr<ResponsivePropertyHandler> weak = handler;
    handler.reset();
    EXPECT_TRUE(weak.expired()) << "no subscription keeps it alive";
    // The screen and the context both outlive the handler. Their later changes must not reach the
    // callbacks it had installed, so the count stays at 0.
    fixture.environment.screenId.send("md");
    fixture.context->setValue<std::string>("align", "x");
    EXPECT_EQ(fixture.valueChanges, 0);
}
