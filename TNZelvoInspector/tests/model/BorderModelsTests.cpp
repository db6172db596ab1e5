/*
 * Checks the border width and border radius models at two levels. The context models read and
 * write a stored property for the current screen prefix, and their writes are observed as calls on
 * a test page. The editor models hold the numbers and step ids while editing and publish a
 * complete value on each assignment, which a recorder collects. Several tests count the published
 * or written edits as well as comparing them, because a surplus or a lost edit would matter as
 * much as a wrong one.
 */
#include "support/InspectorFixture.h"

#include <TNZelvoInspector/BorderEditorModels.h>
#include <TNZelvoInspector/ThemeBorderContextModels.h>

#include <TNTailwind/theme/BorderStep.h>

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using TNZelvoExtensions::TNThemeBorderRadiusValue;
using TNZelvoExtensions::TNThemeBorderWidthValue;
using TNZelvoInspector::BorderRadiusEdit;
using TNZelvoInspector::BorderRadiusModel;
using TNZelvoInspector::BorderWidthEdit;
using TNZelvoInspector::BorderWidthModel;
using TNZelvoInspector::ThemeBorderRadiusContextModel;
using TNZelvoInspector::ThemeBorderWidthContextModel;
using Side = BorderWidthModel::Side;
using Corner = BorderRadiusModel::Corner;

namespace {

// Builds the JSON description of a responsive property. The kind appears twice, as the value of
// "kind" and as the name of the payload object, so "themeBorderWidth" yields a themeBorderWidth
// object whose propertyName is the key. The enable rule holds while "mode" is not "plain", which
// the test of the enabled signal relies on.
std::shared_ptr<const TNElement::TNElementPropertyProtocol> borderProperty(const std::string& kind, const std::string& key = "edge")
{
    return property(R"({"identifier":"B","title":"Edge","responsive":true,)"
                    R"("enable":{"property":"mode","op":"!=","round":false,"value":{"S":"plain"}},"kind":")"
        + kind + R"(",")" + kind + R"(":{"propertyName":")" + key + R"("}})");
}

// Holds what a context model needs to be built, and must outlive the test's use of it. The
// built-in kinds are registered before any model is requested, and the page gets the same context
// that most tests pass to the models.
struct BorderItemFixture {
    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    TNZelvoInspector::ModelRegistry models;

    BorderItemFixture()
    {
        TNZelvoInspector::registerBuiltins(models);
        page->store = context;
    }

    // Builds the model through the registry, as a kind name would select it, and then casts it to
    // the expected type. A wrong type is reported with the kind, but the expectation does not stop
    // the test and a null pointer is returned. The context is a parameter so that a test can pass
    // none.
    template <class Model>
    std::shared_ptr<Model> model(const std::string& kind, std::shared_ptr<Context> in, const std::string& key = "edge")
    {
        auto made = TNZelvoInspector::makeItemModel(environment.params(borderProperty(kind, key), std::move(in), page), models);
        auto typed = std::dynamic_pointer_cast<Model>(made);
        EXPECT_TRUE(typed) << kind;
        return typed;
    }
};

// Sets the custom flag and just the top number, so two results differ exactly when their arguments
// do, and all differ from a default value through the flag.
TNThemeBorderWidthValue customWidth(float top)
{
    TNThemeBorderWidthValue value;
    value.useCustomBorderWidth = true;
    value.top = top;
    return value;
}

TNThemeBorderRadiusValue customRadius(float topLeft)
{
    TNThemeBorderRadiusValue value;
    value.useCustomBorderRadius = true;
    value.topLeft = topLeft;
    return value;
}

// Collects what a subject publishes from the moment of construction. The closure stores the
// recorder's own address, so a recorder must stay where it was made. The list is declared before
// the token, so it exists before the subscription starts and outlasts it on destruction.
template <class Edit>
struct Recorder {
    std::vector<Edit> edits;
    Platform::AnyCancellable token;
    explicit Recorder(Platform::PassthroughSubject<Edit>& subject)
        : token(subject.sink([this](const Edit& edit) { edits.push_back(edit); }))
    {
    }
};

}

TEST(ThemeBorderContextModels, HeightsTitlesAndIdentifiers)
{
    BorderItemFixture fixture;
    auto width = fixture.model<ThemeBorderWidthContextModel>("themeBorderWidth", fixture.context);
    auto radius = fixture.model<ThemeBorderRadiusContextModel>("themeBorderRadius", fixture.context);
    // The heights are fixed, so a zero, a narrow and a very wide row must all give the same
    // result.
    for (double w : { 0.0, 40.0, 4000.0 }) {
        EXPECT_EQ(width->height(w), 110);
        EXPECT_EQ(radius->height(w), 50);
    }
    EXPECT_EQ(width->itemIdentifier(), "ThemeBorderWidthVC");
    EXPECT_EQ(radius->itemIdentifier(), "ThemeBorderRadiusVC");
    EXPECT_EQ(width->title(), "Edge");
    EXPECT_EQ(width->topPadding, 0);
    EXPECT_EQ(width->bottomPadding, 0);
}

// The writes compare with the entry at the prefix being edited, not with the key read as a bare value (which a
// responsive value never is, so every comparison would be with the default).
TEST(ThemeBorderContextModels, WritesCompareWithTheValueAtThePrefix)
{
    BorderItemFixture fixture;
    // Both properties get different values at "base" and "md", so reading or writing at the wrong
    // prefix shows up in the comparisons.
    ResponsiveContextValue widths, radii;
    widths.setBorderWidth("base", customWidth(1));
    widths.setBorderWidth("md", customWidth(2));
    radii.setBorderRadius("base", customRadius(1));
    radii.setBorderRadius("md", customRadius(2));
    fixture.context->setValue<std::optional<ContextValue>>("edge", ContextValue::responsive(widths));
    fixture.context->setValue<std::optional<ContextValue>>("corner", ContextValue::responsive(radii));
    // The screen is chosen before the models are made, and the assertion below confirms that the
    // handler works at "md" before anything depends on it.
    fixture.environment.screenId.send("md");
    auto width = fixture.model<ThemeBorderWidthContextModel>("themeBorderWidth", fixture.context);
    auto radius = fixture.model<ThemeBorderRadiusContextModel>("themeBorderRadius", fixture.context, "corner");
    ASSERT_EQ(width->responsiveHandler->prefix, "md");
    EXPECT_EQ(width->themeBorderWidthValue(), customWidth(2));
    EXPECT_EQ(radius->themeBorderRadiusValue(), customRadius(2));

    width->setThemeBorderWidthValue(customWidth(2));
    radius->setThemeBorderRadiusValue(customRadius(2));
    EXPECT_TRUE(fixture.page->calls.empty()) << "the value at md unchanged: nothing written";

    // The default differs from the stored customWidth(2), so it has to be written. A comparison
    // with the default would wrongly find it unchanged.
    width->setThemeBorderWidthValue(TNThemeBorderWidthValue {});
    ASSERT_EQ(fixture.page->calls.size(), 1u) << "a value equal to the default is still an edit";
    // The call carries the whole responsive value, not just the entry for "md", so the entry for
    // "base" can be checked in the same payload.
    auto written = *fixture.page->calls[0].value->payload<ResponsiveContextValue>();
    EXPECT_EQ(written.borderWidthValue("md"), TNThemeBorderWidthValue {});
    EXPECT_EQ(written.borderWidthValue("base"), customWidth(1)) << "the other screens are kept";
    EXPECT_EQ(fixture.page->calls[0].propertyName, "edge");
    EXPECT_EQ(fixture.page->calls[0].title, "Edge");

    radius->setThemeBorderRadiusValue(TNThemeBorderRadiusValue {});
    ASSERT_EQ(fixture.page->calls.size(), 2u);
    EXPECT_EQ(fixture.page->calls[1].value->payload<ResponsiveContextValue>()->borderRadiusValue("md"), TNThemeBorderRadiusValue {});

    // A drag: its steps, then its end with the value already stored, which closes the undo step.
    width->setThemeBorderWidthValue(customWidth(5), EditPhase::changing);
    width->setThemeBorderWidthValue(customWidth(5), EditPhase::changing);
    width->setThemeBorderWidthValue(customWidth(5), EditPhase::committed);
    width->setThemeBorderWidthValue(customWidth(5), EditPhase::committed);
    ASSERT_EQ(fixture.page->calls.size(), 4u);
    EXPECT_EQ(fixture.page->calls[2].phase, EditPhase::changing);
    EXPECT_EQ(fixture.page->calls[3].phase, EditPhase::committed);
}

TEST(ThemeBorderContextModels, NoContextSendsNothing)
{
    BorderItemFixture fixture;
    // The models are still built without a context; a write that would otherwise differ from the
    // default must then end quietly, without a call on the page.
    auto width = fixture.model<ThemeBorderWidthContextModel>("themeBorderWidth", nullptr);
    auto radius = fixture.model<ThemeBorderRadiusContextModel>("themeBorderRadius", nullptr);
    width->setThemeBorderWidthValue(customWidth(9));
    radius->setThemeBorderRadiusValue(customRadius(9));
    EXPECT_TRUE(fixture.page->calls.empty());
}

TEST(ThemeBorderContextModels, EnabledChangesHoverAndValueSignals)
{
    BorderItemFixture fixture;
    auto width = fixture.model<ThemeBorderWidthContextModel>("themeBorderWidth", fixture.context);
    auto radius = fixture.model<ThemeBorderRadiusContextModel>("themeBorderRadius", fixture.context);
    int enabledSignals = 0, widthSignals = 0, radiusSignals = 0;
    // The tokens are kept in variables because a subscription lasts only as long as its token.
    auto a = width->enabledChanged.sink([&] { ++enabledSignals; });
    auto b = width->borderWidthChanged.sink([&] { ++widthSignals; });
    auto c = radius->borderRadiusChanged.sink([&] { ++radiusSignals; });

    // The value "plain" makes the enable rule false, so one store change must both disable the
    // model and announce it once.
    fixture.context->setValue<std::string>("mode", "plain");
    EXPECT_EQ(enabledSignals, 1) << "one change, one announcement";
    EXPECT_FALSE(width->enabled());

    ResponsiveContextValue stored;
    stored.setBorderWidth("base", customWidth(3));
    fixture.context->setValue<std::optional<ContextValue>>("edge", ContextValue::responsive(stored));
    fixture.environment.drain();
    // Only a lower bound is checked, so repeated announcements are allowed. The radius model
    // signals too, because both models were made with the default key "edge".
    EXPECT_GE(widthSignals, 1);
    EXPECT_GE(radiusSignals, 1);

    std::vector<std::pair<std::string, bool>> hovers;
    radius->updateHoverState = [&](const std::string& key, bool hovering) { hovers.emplace_back(key, hovering); };
    radius->responsiveHandler->updateHoverState(true);
    ASSERT_EQ(hovers.size(), 1u);
    EXPECT_EQ(hovers[0], std::make_pair(std::string("edge"), true)) << "the payload's key, not the title";
}

TEST(BorderWidthModel, EntriesAndSelections)
{
    InspectorEnvironment environment;
    BorderWidthModel model;
    EXPECT_TRUE(model.popupItems().empty()) << "no theme, no entries";
    EXPECT_EQ(model.selection(int(Side::top)), "0") << "no step reads 0";

    auto theme = environment.theme;
    // Adds a width of the theme's own, so the comparison below covers added entries as well as
    // built-in ones, in the theme's sorted order.
    theme->borderWidths.set({ std::make_shared<TNTailwind::BorderWidth>("Hairline", 0.01) });
    model.setTheme(theme);
    const auto items = model.popupItems();
    ASSERT_EQ(items.size(), theme->sortedAllBorderWidth().size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].title, theme->sortedAllBorderWidth()[i]->name.value());
        EXPECT_EQ(items[i].value, theme->sortedAllBorderWidth()[i]->standardizedName());
    }

    // The recorder starts after the theme is set, so the single edit counted below can come only
    // from the selection.
    Recorder<BorderWidthEdit> recorder(model.borderWidthValueChanged);
    model.setSelection(int(Side::left), "LG");
    EXPECT_EQ(model.selection(int(Side::left)), "lg") << "read lower-cased";
    EXPECT_EQ(model.borderWidthId(Side::left), "LG") << "stored as written";
    ASSERT_EQ(recorder.edits.size(), 1u);
}

TEST(BorderRadiusModel, EntriesAndSelections)
{
    InspectorEnvironment environment;
    BorderRadiusModel model;
    EXPECT_TRUE(model.items().empty());
    EXPECT_EQ(model.selection(int(Corner::bottomRight)), "0");
    // The larger radius is given first, so entries listed in the order they were added would not
    // pass for sorted ones.
    environment.theme->borderRadii.set({ std::make_shared<TNTailwind::BorderRadius>("Big", 2.0), std::make_shared<TNTailwind::BorderRadius>("Tiny", 0.1) });
    model.setTheme(environment.theme);
    const auto sorted = environment.theme->sortedAllBorderRadii();
    const auto items = model.items();
    ASSERT_EQ(items.size(), sorted.size());
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().value, sorted.front()->standardizedName());
    // The id is set directly instead of through a selection, and still has to be read back in
    // lower case.
    model.setBorderRadiusId(Corner::topRight, "XL");
    EXPECT_EQ(model.selection(int(Corner::topRight)), "xl");
}

// Choosing a step or typing a number changes only that slot; every assignment sends the value so far, equal
// or not; enabled and theme send nothing.
TEST(BorderWidthModel, EveryAssignmentPublishesTheWholeValue)
{
    InspectorEnvironment environment;
    BorderWidthModel model;
    Recorder<BorderWidthEdit> recorder(model.borderWidthValueChanged);
    // Both calls come before any assignment and after the recorder is attached, so an edit sent by
    // either would be caught by the empty check.
    model.setEnabled(false);
    model.setTheme(environment.theme);
    EXPECT_TRUE(recorder.edits.empty());

    model.setUseCustomBorderWidth(true);
    model.setBorderWidthId(Side::top, "sm");
    model.setBorderWidthId(Side::right, "md");
    model.setBorderWidthId(Side::bottom, "lg");
    model.setBorderWidthId(Side::left, "xl");
    model.setWidth(Side::top, 1);
    model.setWidth(Side::right, 2);
    model.setWidth(Side::bottom, 3);
    model.setWidth(Side::left, 4);
    // One edit for the mode, four for the ids and four for the numbers make nine. Index 0 is
    // therefore the mode, 1 to 4 are the ids and 5 to 8 the numbers.
    ASSERT_EQ(recorder.edits.size(), 9u);
    TNThemeBorderWidthValue expected;
    // A fresh model publishes zeros for all four sides, while a default value need not hold them,
    // so the expected value sets them explicitly.
    expected.top = expected.right = expected.bottom = expected.left = 0.0f;
    expected.useCustomBorderWidth = true;
    EXPECT_EQ(recorder.edits[0].value, expected) << "numbers always present, 0 included";
    expected.topBorderWidthId = "sm";
    EXPECT_EQ(recorder.edits[1].value, expected);
    expected.rightBorderWidthId = "md";
    expected.bottomBorderWidthId = "lg";
    expected.leftBorderWidthId = "xl";
    // Index 4 is the edit after the last id: all four ids are present and the numbers are still 0.
    EXPECT_EQ(recorder.edits[4].value, expected);
    expected.top = 1;
    expected.right = 2;
    expected.bottom = 3;
    expected.left = 4;
    EXPECT_EQ(recorder.edits[8].value, expected);
    // Outside a drag each assignment is complete in itself, so none of the nine may be marked as
    // changing.
    for (const auto& edit : recorder.edits)
        EXPECT_EQ(edit.phase, EditPhase::committed);

    // In theme mode a typed number still changes only its side.
    model.setUseCustomBorderWidth(false);
    model.setWidth(Side::top, 3);
    auto last = recorder.edits.back().value;
    EXPECT_EQ(last.top, 3.0f);
    EXPECT_EQ(last.right, 2.0f);
    EXPECT_FALSE(last.useCustomBorderWidth);
    // Changes the bottom step alone; the other ids and the numbers typed earlier must come through
    // unaltered, the top number with its later value 3.
    model.setSelection(int(Side::bottom), "2");
    last = recorder.edits.back().value;
    EXPECT_EQ(last.bottomBorderWidthId, "2");
    EXPECT_EQ(last.topBorderWidthId, "sm");
    EXPECT_EQ(last.leftBorderWidthId, "xl");
    EXPECT_EQ(last.top, 3.0f);
    EXPECT_EQ(last.left, 4.0f);

    // The toggle in theme mode: one value, custom on, numbers kept.
    const auto before = recorder.edits.size();
    model.setUseCustomBorderWidth(!model.useCustomBorderWidth());
    ASSERT_EQ(recorder.edits.size(), before + 1);
    EXPECT_TRUE(recorder.edits.back().value.useCustomBorderWidth);
    EXPECT_EQ(recorder.edits.back().value.left, 4.0f);

    // An id given its own value publishes an equal value.
    model.setBorderWidthId(Side::top, model.borderWidthId(Side::top));
    // Compares the last two edits, which shows that the value stayed the same across the
    // assignment.
    EXPECT_EQ(recorder.edits.back().value, recorder.edits[recorder.edits.size() - 2].value);
}

TEST(BorderRadiusModel, EveryAssignmentPublishesAndDragsArePhased)
{
    BorderRadiusModel model;
    Recorder<BorderRadiusEdit> recorder(model.borderRadiusValueChanged);
    // The second edit must still carry the 6 set by the first, and 0 for a corner that was never
    // assigned.
    model.setRadius(Corner::bottomLeft, 6);
    model.setBorderRadiusId(Corner::topLeft, "lg");
    ASSERT_EQ(recorder.edits.size(), 2u);
    EXPECT_EQ(recorder.edits[1].value.topLeftBorderRadiusId, "lg");
    EXPECT_EQ(recorder.edits[1].value.bottomLeft, 6.0f);
    EXPECT_EQ(recorder.edits[1].value.topRight, 0.0f);

    // Between beginDrag and endDrag assignments are published as changing, and endDrag adds one
    // committed edit with the last number, 8. Two edits before the drag, two steps and one end
    // make five.
    model.beginDrag();
    model.setRadius(Corner::bottomLeft, 7);
    model.setRadius(Corner::bottomLeft, 8);
    model.endDrag();
    ASSERT_EQ(recorder.edits.size(), 5u);
    EXPECT_EQ(recorder.edits[2].phase, EditPhase::changing);
    EXPECT_EQ(recorder.edits[3].phase, EditPhase::changing);
    EXPECT_EQ(recorder.edits[4].phase, EditPhase::committed);
    EXPECT_EQ(recorder.edits[4].value.bottomLeft, 8.0f);

    model.beginDrag();
    model.endDrag();
    ASSERT_EQ(recorder.edits.size(), 6u) << "a drag that changed nothing still ends with one committed value";
    EXPECT_EQ(recorder.edits[5].phase, EditPhase::committed);
}
