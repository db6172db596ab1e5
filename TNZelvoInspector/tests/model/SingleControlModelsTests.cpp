/*
 * Exercises the inspector's single-control models for choices, sliders, links, collections and
 * static items against a recording page and a real context. A test builds a property, has the
 * registry turn it into a model, then drives the model and looks at what reached the page, the
 * context or the nodes. Edits of ordinary values go through the page, which stores them in the
 * context the model reads back. Structural collection edits are only requested from the page, and
 * the detail item bypasses it by writing to its nodes and sending an asynchronous request. Page
 * calls accumulate within a test, so the expected counts depend on the order of steps.
 */
#include "support/SingleControlProperties.h"

#include <TNZelvoInspector/CollectionContextModel.h>
#include <TNZelvoInspector/InspectorHookAppKit.h>
#include <TNZelvoInspector/LinkContextModel.h>
#include <TNZelvoInspector/SelectContextModel.h>
#include <TNZelvoInspector/SliderContextModel.h>
#include <TNZelvoInspector/StaticContextModels.h>

#include <TNZelvoIL/DataCollection.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;
using TNZelvoExtensions::TNLinkInfo;
using TNZelvoExtensions::UpdateCollectionOperation;

namespace {

// Holds what a model needs. `model()` reads these members at the time of the call, so a test can
// change `nodes` or `context` and ask for another model to see the effect; the property key, not
// the model, ties two models to the same stored value.
struct ModelFixture {
    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    ModelRegistry registry;
    TNZelvoExtensions::TNInspectorNodes nodes { std::make_shared<TestNode>() };

    ModelFixture()
    {
        // Models are made by looking up the property's kind in this registry, so the built-in
        // kinds have to be in place before the first `model()` call.
        registerBuiltins(registry);
        page->store = context;
    }

    // Makes a model of the expected type, or records a failure and returns null. When `adjusted`
    // is given, its parameters replace the fixture's entirely, nodes and context included, and its
    // `property` is overwritten in the caller's object.
    template <class Model>
    std::shared_ptr<Model> model(std::shared_ptr<const TNElement::TNElementPropertyProtocol> property, VCModelParams* adjusted = nullptr)
    {
        auto params = environment.params(std::move(property), context, page, nodes);
        if (adjusted) {
            // The property was moved into `params` just above, so it has to be taken from there.
            adjusted->property = params.property;
            params = *adjusted;
        }
        auto made = makeItemModel(params, registry);
        // On a wrong type the failure message names the item that was really made.
        EXPECT_TRUE(std::dynamic_pointer_cast<Model>(made)) << (made ? made->itemIdentifier() : "no model");
        return std::dynamic_pointer_cast<Model>(made);
    }
};

}

TEST(SelectAndSegmented, EntriesValuesAndWrites)
{
    ModelFixture fixture;
    auto select = fixture.model<SelectContextModel>(choiceProperty("select", { { "Left", "l" }, { "-", "" }, { "Right", "r" } }));
    EXPECT_EQ(select->items(), (std::vector<SelectOption> { { "Left", "l" }, { "-", "" }, { "Right", "r" } }));
    EXPECT_EQ(select->height(10), 22);
    EXPECT_EQ(select->height(900), 22);
    EXPECT_EQ(select->value(), "");

    int announced = 0;
    auto sub = select->valueDidChange.sink([&] { ++announced; });
    // The write passes through the page into the shared context and returns from there, which is
    // why `value()` and the announcement are checked rather than a local copy.
    select->setValue("r");
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].propertyName, "align");
    EXPECT_EQ(fixture.page->calls[0].title, "Align");
    EXPECT_EQ(select->value(), "r");
    EXPECT_GE(announced, 1) << "the stored value comes back through the handler";

    // A choice lists title, value and then symbol, while the segmented option begins with the
    // symbol, so the expected rows are reordered.
    auto segmented = fixture.model<SegmentedContextModel>(choiceProperty("segmented", { { "", "l", "text.alignleft" }, { "Mid", "c", "x" } }));
    EXPECT_EQ(segmented->items(), (std::vector<SegmentedOption> { { "text.alignleft", "", "l" }, { "x", "Mid", "c" } }));
    // Both properties use one key, so the second model sees "r" even though its own entries offer
    // only "l" and "c". A stored value is not forced into the list.
    EXPECT_EQ(segmented->value(), "r") << "the same key, stored by the select";
    EXPECT_EQ(segmented->itemIdentifier(), "SegmentedVC");
}

// The result is optional because 0 is a real index: "x" is found at 0, while "z" or an empty list
// gives no index. "y" occurs at 1 and 2, and the lower one wins.
TEST(SelectAndSegmented, FirstEntryOfAValueIsTheSelection)
{
    const std::vector<SelectOption> options { { "A", "x" }, { "B", "y" }, { "C", "y" } };
    EXPECT_EQ(indexOfValue(options, "y"), 1u);
    EXPECT_EQ(indexOfValue(options, "x"), 0u);
    EXPECT_FALSE(indexOfValue(options, "z"));
    EXPECT_FALSE(indexOfValue(std::vector<SelectOption> {}, ""));
}

TEST(KindModels, ARespondingHostReachesTheModelOnlyWhileItLives)
{
    ModelFixture fixture;
    auto select = fixture.model<SelectContextModel>(choiceProperty("select", { { "Left", "l" } }));
    std::weak_ptr<SelectContextModel> weak = select;
    // A separate owner of the handler is kept because the model's own reference goes away with the
    // model.
    auto handler = select->responsiveHandler;
    std::vector<std::pair<std::string, bool>> hovers;
    select->updateHoverState = [&](const std::string& name, bool hovering) { hovers.emplace_back(name, hovering); };
    handler->updateHoverState(true);
    EXPECT_EQ(hovers, (std::vector<std::pair<std::string, bool>> { { "align", true } }));
    select.reset();
    EXPECT_TRUE(weak.expired()) << "the handlers hold the model weakly";
    // With the model gone, both calls must do nothing; the single recorded hover is the one from
    // before the reset.
    handler->valueChanged();
    handler->updateHoverState(false);
    EXPECT_EQ(hovers.size(), 1u);
}

TEST(Slider, DisplayedValues)
{
    struct Row {
        const char* description;
        SliderSettings settings;
        float stored;
        std::string display;
    };
    // Only the display text is rounded, and halves go away from zero: 12.5 shows as 13 and -2.5 as
    // -3. Rounding -0.4 gives negative zero in floating point, so the text must drop the sign to
    // read "0". Without rounding, two decimals are shown.
    const Row rows[] = {
        { "round off", { .round = false }, 12.5f, "12.50" },
        { "round on", { .round = true }, 12.5f, "13" },
        { "negative half away from zero", { .round = true }, -2.5f, "-3" },
        { "small negative rounds to 0", { .round = true }, -0.4f, "0" },
    };
    for (const auto& row : rows) {
        // A new fixture for each row starts with an empty context, so a row cannot read what an
        // earlier one stored.
        ModelFixture fixture;
        auto slider = fixture.model<SliderContextModel>(sliderProperty(row.settings));
        slider->setValue(row.stored);
        EXPECT_EQ(slider->value(), row.stored) << row.description;
        EXPECT_EQ(slider->displayValue(), row.display) << row.description;
    }
}

TEST(Slider, LabelledStops)
{
    ModelFixture fixture;
    // The numeric settings deliberately disagree with the stops. Three stops turn the slider into
    // positions 0 to 2 with three ticks, and the given min, max, ticks, snap and round are
    // overridden.
    auto slider = fixture.model<SliderContextModel>(
        sliderProperty({ .min = 5, .max = 50, .round = false, .ticks = 7, .snap = false, .stops = { { { "s", "Small" }, { "m", "Medium" }, { "l", "Large" } } } }));
    EXPECT_EQ(slider->min(), 0);
    EXPECT_EQ(slider->max(), 2);
    EXPECT_EQ(slider->ticks(), 3);
    EXPECT_TRUE(slider->snap());
    EXPECT_TRUE(slider->round());
    EXPECT_EQ(slider->height(300), 16);

    EXPECT_EQ(slider->value(), 0) << "nothing stored";
    EXPECT_EQ(slider->displayValue(), "Small");
    int announced = 0;
    auto sub = slider->valueDidChange.sink([&] { ++announced; });
    // A position is cut down to its whole part, not rounded: 1.7 selects stop 1, "m", where
    // rounding would have picked "l". The value then reads back as 1.
    slider->setValue(1.7f);
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.context->value<ResponsiveContextValue>("size").stringValue("base"), "m") << "the stop's value string";
    EXPECT_EQ(slider->value(), 1);
    EXPECT_EQ(slider->displayValue(), "Medium");
    EXPECT_GE(announced, 1) << "displayValue is announced with the value";

    // Valid stop positions are 0 to 2. NaN is listed because it fails every ordinary range
    // comparison, so a check written as "below the first or above the last" would let it through
    // to the index conversion.
    for (float outside : { -1.0f, 3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        slider->setValue(outside);
    EXPECT_EQ(fixture.page->calls.size(), 1u) << "positions outside the stops are not stored";

    // A stored string that is no stop reads as the first and is not rewritten.
    fixture.page->calls.clear();
    ResponsiveContextValue stored;
    stored.setString("base", "huge");
    // Storing directly in the context leaves the page's record empty, so a call found there
    // afterwards could only be the model correcting the value.
    fixture.context->setValue<std::optional<ContextValue>>("size", ContextValue::responsive(stored));
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(slider->displayValue(), "Small");
    EXPECT_TRUE(fixture.page->calls.empty());
}

// With 25 stops the range still follows them, so the last position is 24, but the tick count
// remains the payload's 6 instead of becoming one per stop as it does with three.
TEST(Slider, ManyStopsKeepThePayloadsTicks)
{
    std::vector<std::pair<std::string, std::string>> stops;
    for (int i = 0; i < 25; ++i)
        stops.emplace_back("v" + std::to_string(i), "T" + std::to_string(i));
    ModelFixture fixture;
    auto slider = fixture.model<SliderContextModel>(sliderProperty({ .ticks = 6, .stops = stops }));
    EXPECT_EQ(slider->ticks(), 6);
    EXPECT_EQ(slider->max(), 24);
}

// Fractions are cut off, so 4.7 gives 4, and negative or non-finite input gives 0. The finite 1e30
// is held to the limit of 1000; it would not fit the integer result, so the limit has to apply
// before the conversion. Infinity is not treated as a very large number.
TEST(Slider, TickMarkCounts)
{
    struct Row {
        float ticks;
        std::int64_t expected;
    };
    const Row rows[] = {
        { 0, 0 },
        { 4.7f, 4 },
        { -3, 0 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
        { std::numeric_limits<float>::infinity(), 0 },
        { 1e30f, 1000 },
        { 20, 20 },
    };
    for (const auto& row : rows)
        EXPECT_EQ(sliderTickMarkCount(row.ticks, 1000), row.expected) << row.ticks;
}

TEST(Link, DescriptionsPanelAndRemoval)
{
    ModelFixture fixture;
    auto link = fixture.model<LinkContextModel>(linkProperty());
    EXPECT_EQ(link->value(), "Choose Link\u2026") << "no description from the host";

    std::vector<std::optional<TNLinkInfo>> described;
    std::vector<std::optional<TNLinkInfo>> shown;
    std::function<void(const std::optional<TNLinkInfo>&)> pending;
    link->callbacks.linkDescription = [&](const std::optional<TNLinkInfo>& info) -> std::optional<std::string> {
        described.push_back(info);
        // Comparing the variant's index rather than its contents gives a description to a link of
        // whatever kind, as long as it is not the no-link case.
        if (info && info->linkType.value.index() != TNLinkInfo::LinkType::noLink().value.index())
            return "Page: Home";
        return std::nullopt;
    };
    // This panel does not answer at once. It keeps the completion in `pending`, so the test can
    // drop its own reference to the model before answering.
    link->callbacks.showLinkPanel = [&](std::optional<TNLinkInfo> info, std::function<void(const std::optional<TNLinkInfo>&)> done) {
        shown.push_back(info);
        pending = std::move(done);
    };

    EXPECT_EQ(link->value(), "Choose Link\u2026");
    // The read before the callback was installed left no trace, so exactly one request is
    // recorded.
    ASSERT_EQ(described.size(), 1u);
    ASSERT_TRUE(described[0]) << "an element without a link passes a present no-link value";
    EXPECT_EQ(described[0]->linkType, TNLinkInfo::LinkType::noLink());

    std::weak_ptr<LinkContextModel> weak = link;
    link->showLink();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_TRUE(shown[0]);
    EXPECT_EQ(shown[0]->linkType, TNLinkInfo::LinkType::noLink());
    link.reset();
    ASSERT_FALSE(weak.expired()) << "the panel's completion holds the model";

    TNLinkInfo page;
    page.linkType = TNLinkInfo::LinkType { TNLinkInfo::LinkType::Page { "p1", std::nullopt } };
    // The answer arrives after the test gave up its reference, and must still be written.
    pending(page);
    // Clearing the completion releases the last owner, so the model ends with the panel's answer
    // and is not kept alive by a cycle.
    pending = nullptr;
    EXPECT_TRUE(weak.expired());
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    ASSERT_TRUE(fixture.page->calls[0].value);
    EXPECT_EQ(fixture.page->calls[0].propertyName, "link");
    EXPECT_EQ(fixture.context->value<TNLinkInfo>("link").linkType, page.linkType);
}

TEST(Link, APanelAnsweringNothingRemovesTheLinkAndSettingDoesNothing)
{
    ModelFixture fixture;
    auto link = fixture.model<LinkContextModel>(linkProperty("Opens in"));
    TNLinkInfo stored;
    stored.linkType = TNLinkInfo::LinkType { TNLinkInfo::LinkType::Page { "p1", std::nullopt } };
    // A link is stored first, so the absent answer has something to remove.
    fixture.context->setValue<std::optional<ContextValue>>("link", ContextValue::link(stored));
    int announced = 0;
    auto sub = link->valueDidChange.sink([&] { ++announced; });
    // Here the panel answers before it returns, so the completion runs inside `showLink()`. An
    // absent answer means removal, unlike a present value of the no-link kind.
    link->callbacks.showLinkPanel = [](std::optional<TNLinkInfo>, std::function<void(const std::optional<TNLinkInfo>&)> done) { done(std::nullopt); };
    link->showLink();
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_FALSE(fixture.page->calls[0].value) << "an absent value, as remove writes";
    EXPECT_GE(announced, 1);

    // The link is already gone, yet removal is still sent to the page: the model does not compare
    // with the stored value first.
    link->removeLink();
    ASSERT_EQ(fixture.page->calls.size(), 2u);
    EXPECT_FALSE(fixture.page->calls[1].value);
}

// Only the presence of a subtitle counts: none gives 16, and a present one gives 30 whatever its
// text.
TEST(Link, Heights)
{
    ModelFixture fixture;
    EXPECT_EQ(fixture.model<LinkContextModel>(linkProperty())->height(300), 16);
    EXPECT_EQ(fixture.model<LinkContextModel>(linkProperty("Target"))->height(300), 30);
    EXPECT_EQ(fixture.model<LinkContextModel>(linkProperty(""))->height(300), 30) << "an empty subtitle counts";
}

TEST(Link, ACollectionItemsLinkIsWrittenWithItsIds)
{
    ModelFixture fixture;
    auto collection = fixture.context->dataCollection("slides");
    collection->addItem();
    collection->addItem();
    // The second item is made current so that the expected id differs from the first item's.
    collection->setCurrentItemIndex(1);
    // The property may be null here because `model()` fills it in. The collection has to be passed
    // in the parameters, as the model takes the ids it writes from there.
    VCModelParams params = fixture.environment.params(nullptr, fixture.context, fixture.page, fixture.nodes);
    params.dataCollection = collection;
    auto link = fixture.model<LinkContextModel>(linkProperty(), &params);
    link->removeLink();
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].dataCollectionId, "slides");
    EXPECT_EQ(fixture.page->calls[0].dataCollectionItemId, collection->children()[1]->identifier);
}

namespace {

// The hook in the detail test returns this task and is not a coroutine itself, so its body runs
// when the hook is called, without waiting for the task to be awaited.
Platform::Task<std::any> emptyAnswer() { co_return std::any(); }

// Gives null when the call carries no collection operation or carries another case. The pointer
// refers into `call`, so the page's record must not grow while it is in use.
template <class Case>
const Case* operationOf(const PageCall& call)
{
    return call.collectionOperation ? std::get_if<Case>(&call.collectionOperation->value) : nullptr;
}

}

TEST(Collection, StructuralEditsGoToTheHost)
{
    ModelFixture fixture;
    auto model = fixture.model<CollectionContextModel>(collectionProperty());
    auto collection = fixture.context->dataCollection("slides");
    EXPECT_EQ(model->collection(), collection);
    EXPECT_EQ(model->title(), "Slides");
    EXPECT_EQ(model->height(300), 20);
    for (int i = 0; i < 3; ++i)
        collection->addItem();
    // Index 1 of three has a neighbour on both sides, so moving up and moving down are both
    // possible.
    collection->setCurrentItemIndex(1);

    // The page only records these requests, so the collection is unchanged between them: the
    // insert index is the item count, 3, and the removal after it still names index 1.
    model->addNewItem();
    model->removeCurrentItem();
    model->moveCurrentItemUp();
    model->moveCurrentItemDown();
    ASSERT_EQ(fixture.page->calls.size(), 4u);
    auto insert = operationOf<UpdateCollectionOperation::Insert>(fixture.page->calls[0]);
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->index, 3) << "the new entry goes to the end";
    EXPECT_EQ(insert->collectionId, "slides");
    EXPECT_EQ(fixture.page->calls[0].propertyName, "Add New Item");
    auto remove = operationOf<UpdateCollectionOperation::Remove>(fixture.page->calls[1]);
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->index, 1);
    EXPECT_EQ(fixture.page->calls[1].propertyName, "Remove Item");
    EXPECT_TRUE(operationOf<UpdateCollectionOperation::MoveUp>(fixture.page->calls[2]));
    EXPECT_TRUE(operationOf<UpdateCollectionOperation::MoveDown>(fixture.page->calls[3]));
    EXPECT_EQ(fixture.page->calls[2].propertyName, "Move Item");
    EXPECT_EQ(fixture.page->calls[3].propertyName, "Move Item");
    EXPECT_EQ(collection->children().size(), 3u) << "the host applies edits, not the inspector";

    // Stepping changes the current index in the collection itself, from 1 to 2 and back, and needs
    // no request to the host.
    model->nextItem();
    EXPECT_EQ(collection->currentItemIndex(), 2);
    model->previousItem();
    EXPECT_EQ(collection->currentItemIndex(), 1);
    EXPECT_EQ(fixture.page->calls.size(), 4u) << "steps write nothing through the page";
}

TEST(Collection, NoCurrentEntrySendsNothing)
{
    ModelFixture fixture;
    auto model = fixture.model<CollectionContextModel>(collectionProperty(std::nullopt));
    EXPECT_EQ(model->title(), "Unknown");
    // The calls below mean nothing unless the empty collection really has no current entry, so
    // this stops the test if it does.
    ASSERT_EQ(model->collection()->currentItemIndex(), -1);
    model->removeCurrentItem();
    model->moveCurrentItemUp();
    model->moveCurrentItemDown();
    EXPECT_TRUE(fixture.page->calls.empty()) << "index -1 never reaches the host";
    model->addNewItem();
    EXPECT_EQ(fixture.page->calls.size(), 1u) << "adding needs no current entry";
}

TEST(Collection, EnabledState)
{
    ModelFixture fixture;
    EXPECT_TRUE(fixture.model<CollectionContextModel>(collectionProperty())->enabled());
    // The nodes are read when a model is made, so the second model sees two nodes and is disabled.
    fixture.nodes.push_back(std::make_shared<TestNode>());
    EXPECT_FALSE(fixture.model<CollectionContextModel>(collectionProperty())->enabled()) << "two nodes selected";
    fixture.nodes.pop_back();
    // Without a context there is no collection to find, and adding or stepping must then do
    // nothing.
    fixture.context = nullptr;
    auto unbound = fixture.model<CollectionContextModel>(collectionProperty());
    EXPECT_FALSE(unbound->enabled());
    EXPECT_FALSE(unbound->collection());
    unbound->addNewItem();
    unbound->nextItem();
    EXPECT_TRUE(fixture.page->calls.empty());
}

TEST(StaticItems, Heights)
{
    ModelFixture fixture;
    auto heading = fixture.model<HeadingContextModel>(staticProperty("heading", "Layout"));
    auto divider = fixture.model<DividerContextModel>(staticProperty("divider"));
    auto detail = fixture.model<DetailContextModel>(staticProperty("detail"));
    auto information = fixture.model<InformationContextModel>(staticProperty("information", "Some words"));
    for (double width : { 0.0, 120.0, 300.0, 5000.0 }) {
        EXPECT_EQ(heading->height(width), 14);
        EXPECT_EQ(divider->height(width), 1);
        EXPECT_EQ(detail->height(width), 13);
    }
    EXPECT_EQ(heading->title(), "Layout");
    EXPECT_EQ(information->value(), "Some words");
    EXPECT_EQ(information->height(300), 0) << "no measurer yet";
    std::vector<double> widths;
    // The measurer returns -1 for other text, so a height of 26.5 also shows that the item's own
    // text was passed.
    information->textMeasurer = [&](const std::string& text, double width) {
        widths.push_back(width);
        return text == "Some words" ? 26.5 : -1;
    };
    EXPECT_EQ(information->height(300), 26.5);
    // The margin would take 100 to -20, which is raised to 0. Each `height` call measures again,
    // hence two recorded widths.
    EXPECT_EQ(information->height(100), 26.5);
    EXPECT_EQ(widths, (std::vector<double> { 180, 0 })) << "measured at width - 120, never below 0";
}

TEST(StaticItems, DetailValueAndWrites)
{
    ModelFixture fixture;
    // The nodes share one log, which makes the order of writes across them visible.
    auto log = std::make_shared<std::vector<std::pair<const TestNode*, std::optional<ContextValue>>>>();
    fixture.nodes.clear();
    for (int i = 0; i < 3; ++i) {
        auto node = std::make_shared<TestNode>();
        node->writes = log;
        fixture.nodes.push_back(node);
    }
    std::vector<std::size_t> invalidated;
    bool onMain = false;
    VCModelParams params = fixture.environment.params(nullptr, fixture.context, fixture.page, fixture.nodes);
    params.asyncHook = [&](InspectorHookAppKit request) -> Platform::Task<std::any> {
        if (auto invalidate = std::get_if<InspectorHook::InvalidateNodes>(&request))
            invalidated.push_back(invalidate->nodes.size());
        onMain = Platform::isMainThread();
        return emptyAnswer();
    };
    auto detail = fixture.model<DetailContextModel>(staticProperty("detail"), &params);
    // An empty context reads as open, whereas having no context at all reads as closed, as the end
    // of the test shows.
    EXPECT_TRUE(detail->value()) << "nothing stored reads open";
    fixture.context->setValue<bool>("open", false);
    EXPECT_FALSE(detail->value());

    // The nodes are written before `setValue` returns, but the invalidation is only queued until
    // `drain()` runs it, so the checks before and after the drain differ.
    detail->setValue(true);
    ASSERT_EQ(log->size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*log)[i].first, fixture.nodes[i].get()) << "in selection order";
        EXPECT_EQ((*log)[i].second, ContextValue::bool_(true));
    }
    EXPECT_TRUE(invalidated.empty()) << "the request starts on the main executor";
    fixture.environment.drain();
    EXPECT_EQ(invalidated, (std::vector<std::size_t> { 3 }));
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(fixture.page->calls.empty()) << "nothing through the page";

    fixture.nodes.clear();
    // The model is built from `params`, which has its own node list, so clearing the fixture's
    // list alone would not reach it.
    params.nodes.clear();
    auto alone = fixture.model<DetailContextModel>(staticProperty("detail"), &params);
    alone->setValue(false);
    fixture.environment.drain();
    EXPECT_EQ(invalidated, (std::vector<std::size_t> { 3, 0 })) << "with no nodes: one request with an empty list";

    fixture.context = nullptr;
    // `params` is left out on purpose: it still holds the old context, and only the fixture's own
    // was cleared.
    EXPECT_FALSE(fixture.model<DetailContextModel>(staticProperty("detail"))->value()) << "no context reads closed";
}
