/*
 * Tests spacing editing at two levels: SpacingModel by itself, then the context models that load
 * and store a TNThemeSpacingValue for a property. The SpacingModel tests attach a Recorder and
 * check how many values one action publishes and in which phase, so those counts are part of the
 * expected behaviour. The context model tests create their model through the registry and watch a
 * TestPage, which logs each write and also stores it in the Context. Because the model reads that
 * same Context, a later write is compared with the result of the earlier one.
 */
#include "support/InspectorFixture.h"

#include <TNZelvoInspector/SpacingModel.h>
#include <TNZelvoInspector/ThemeSpacingContextModel.h>

#include <TNTailwind/theme/Spacing.h>

#include <gtest/gtest.h>

#include <functional>

using namespace TNZelvoInspectorTests;
using TNZelvoExtensions::TNThemeSpacingValue;
using TNZelvoInspector::SpacingEdit;
using TNZelvoInspector::SpacingModel;
using Side = SpacingModel::Side;

namespace {

// Collects what a model publishes from the moment of construction. The sink captures this, so a
// Recorder must stay where it was built. The order of the members matters: edits exists before the
// subscription starts and is destroyed after token.
struct Recorder {
    std::vector<SpacingEdit> edits;
    Platform::AnyCancellable token;
    explicit Recorder(SpacingModel& model)
        : token(model.spacingValueChanged.sink([this](const SpacingEdit& edit) { edits.push_back(edit); }))
    {
    }
};

// Builds the property from JSON text. The mode is pasted in as it is, so it must not contain
// characters that JSON would need escaped. The key is fixed to "pad" and the title to "Padding",
// which the write and hover checks further down rely on.
std::shared_ptr<const TNElement::TNElementPropertyProtocol> spacingProperty(const std::string& mode, bool allowNegative = false)
{
    return property(R"({"identifier":"S","title":"Padding","responsive":true,"kind":"themeSpacing","themeSpacing":{"propertyName":"pad","mode":")"
        + mode + R"(","allowNegative":)" + (allowNegative ? "true" : "false") + "}}");
}

/// A theme whose scale is two custom steps and the "auto" step every theme has.
std::shared_ptr<TNTailwind::ZelvoTheme> threeStepTheme(const std::shared_ptr<TNTailwind::ZelvoTheme>& theme)
{
    // Both layers are replaced in the theme passed in, not in a copy, so a caller may ignore the
    // return value, as ItemsAndSelectionValues does. Emptying the base layer is what keeps the
    // scale at 2 + 1 = 3 steps, or 6 with negated twins.
    theme->baseSpacings.set({});
    theme->spacings.set({ std::make_shared<TNTailwind::Spacing>("4", 1.0), std::make_shared<TNTailwind::Spacing>("Wide", 3.0) });
    return theme;
}

// Fields other than the flag, the top number and the top id keep their defaults, so two results
// with the same id are equal exactly when their top numbers are.
TNThemeSpacingValue customValue(float top, std::optional<std::string> topId = std::nullopt)
{
    TNThemeSpacingValue value;
    value.useCustomSpacing = true;
    value.top = top;
    value.topSpacingId = std::move(topId);
    return value;
}

}

TEST(SpacingModel, PublishesOnlyValueFields)
{
    // Declared first so that it is destroyed last: its destructor still runs pending main-loop
    // work and puts the previous executor back.
    InspectorEnvironment environment;
    SpacingModel model;
    Recorder recorder(model);
    model.setEnabled(false);
    model.setTheme(environment.theme);
    model.setAllowNegatedValues(true);
    model.topSpacingNegated = true;
    EXPECT_TRUE(recorder.edits.empty()) << "enabled, theme, negation: nothing is published";

    // The negation set above has to go back to absent, because the comparison below covers the
    // whole value and expects no flags in it.
    model.topSpacingNegated.reset();
    model.setUseCustomSpacing(false);
    ASSERT_EQ(recorder.edits.size(), 1u);
    TNThemeSpacingValue expected;
    // The numbers are set by hand because a published value carries 0 for sides nobody edited.
    expected.top = expected.bottom = expected.left = expected.right = 0.0f;
    EXPECT_EQ(recorder.edits[0].value, expected) << "ids and flags absent, numbers 0, links false";
    EXPECT_EQ(recorder.edits[0].phase, EditPhase::committed);
}

TEST(SpacingModel, LinkedEditsAndToggles)
{
    // One case per row: setUp prepares a fresh model, edit is the single action under test,
    // published is the number of values that action may send, and check looks at the model and the
    // last value.
    struct Row {
        const char* description;
        std::function<void(SpacingModel&)> setUp;
        std::function<void(SpacingModel&)> edit;
        std::size_t published;
        std::function<void(const SpacingModel&, const TNThemeSpacingValue& last)> check;
    };
    // The counts follow the fields that change. An unlinked side publishes 1 value and a linked
    // one 2, since its partner changes too. Switching a link on publishes 3 where the flag, the
    // partner's number and the partner's id all change. Switching it off publishes 1, for the
    // flag.
    const Row rows[] = {
        { "linked top number", [](SpacingModel& m) { m.assignLinkVertical(true); }, [](SpacingModel& m) { m.setTop(8); }, 2,
            [](const SpacingModel&, const TNThemeSpacingValue& last) {
                EXPECT_EQ(last.top, 8.0f);
                EXPECT_EQ(last.bottom, 8.0f);
            } },
        { "unlinked top number", [](SpacingModel&) {}, [](SpacingModel& m) { m.setTop(8); }, 1,
            [](const SpacingModel&, const TNThemeSpacingValue& last) { EXPECT_EQ(last.bottom, 0.0f); } },
        { "linked left id, negation not copied",
            [](SpacingModel& m) {
                // With the link on, the new id "sm" must reach the right side while the negation
                // stays a matter of the left side alone, still true in the last value.
                m.assignLinkHorizontal(true);
                m.leftSpacingNegated = true;
            },
            [](SpacingModel& m) { m.setLeftSpacingId("sm"); }, 2,
            [](const SpacingModel&, const TNThemeSpacingValue& last) {
                EXPECT_EQ(last.rightSpacingId, "sm");
                EXPECT_EQ(last.leftSpacingNegated, true);
            } },
        { "link switched on from the right",
            [](SpacingModel& m) {
                // The two sides start out different, 2 and "sm" against 6 and "lg", so the
                // direction of the copy shows: toggled from the right, the left must end up with 6
                // and "lg".
                m.assignNumber(Side::left, 2);
                m.assignSpacingId(Side::left, "sm");
                m.assignNumber(Side::right, 6);
                m.assignSpacingId(Side::right, "lg");
            },
            [](SpacingModel& m) { m.toggleHorizontalLinkFromRight(); }, 3,
            [](const SpacingModel& m, const TNThemeSpacingValue& last) {
                EXPECT_EQ(m.left(), 6);
                EXPECT_EQ(last.leftSpacingId, "lg");
                EXPECT_EQ(last.linkHorizontal, true);
            } },
        { "link switched on from the top copies downwards",
            [](SpacingModel& m) {
                // Nothing is assigned to the bottom, so 3 and "xs" found there can only have come
                // from the top.
                m.assignNumber(Side::top, 3);
                m.assignSpacingId(Side::top, "xs");
            },
            [](SpacingModel& m) { m.toggleVerticalLinkFromTop(); }, 3,
            [](const SpacingModel& m, const TNThemeSpacingValue& last) {
                EXPECT_EQ(m.bottom(), 3);
                EXPECT_EQ(last.bottomSpacingId, "xs");
            } },
        { "link switched off copies nothing",
            [](SpacingModel& m) {
                // The link is already on, so the toggle turns it off. A copy from the left would
                // leave 2 on the right; the 6 must survive.
                m.assignLinkHorizontal(true);
                m.assignNumber(Side::left, 2);
                m.assignNumber(Side::right, 6);
            },
            [](SpacingModel& m) { m.toggleHorizontalLinkFromLeft(); }, 1,
            [](const SpacingModel& m, const TNThemeSpacingValue& last) {
                EXPECT_EQ(m.right(), 6);
                EXPECT_EQ(last.linkHorizontal, false);
            } },
    };
    for (const auto& row : rows) {
        // Names the row in failures raised inside the check lambdas too, which print no
        // description of their own.
        SCOPED_TRACE(row.description);
        SpacingModel model;
        row.setUp(model);
        // Subscribing after setUp keeps anything the preparation publishes out of the count.
        Recorder recorder(model);
        row.edit(model);
        // Must be an ASSERT: it leaves the test before back() is called on an empty vector when
        // nothing was published.
        ASSERT_EQ(recorder.edits.size(), row.published);
        row.check(model, recorder.edits.back().value);
        // Writing i + 1 < size() avoids subtracting from an unsigned size. With 3 values, indexes
        // 0 and 1 must be changing and index 2 committed.
        for (std::size_t i = 0; i + 1 < recorder.edits.size(); ++i)
            EXPECT_EQ(recorder.edits[i].phase, EditPhase::changing) << "value " << i << " of one action";
        EXPECT_EQ(recorder.edits.back().phase, EditPhase::committed) << "the action's last value closes it";
    }
}

TEST(SpacingModel, DragPhases)
{
    SpacingModel model;
    Recorder recorder(model);
    // During a drag, setTop publishes its value as changing, although the same call outside a drag
    // commits at once. endDrag then sends the last state again as committed, so the two edits 5
    // and 10 give three values, the third still with top 10.
    model.beginDrag();
    model.setTop(5);
    model.setTop(10);
    model.endDrag();
    ASSERT_EQ(recorder.edits.size(), 3u);
    EXPECT_EQ(recorder.edits[0].phase, EditPhase::changing);
    EXPECT_EQ(recorder.edits[1].phase, EditPhase::changing);
    EXPECT_EQ(recorder.edits[2].phase, EditPhase::committed);
    EXPECT_EQ(recorder.edits[2].value.top, 10.0f);
    model.endDrag();
    EXPECT_EQ(recorder.edits.size(), 3u) << "a drag ends once";
}

TEST(SpacingModel, Selections)
{
    SpacingModel model;
    EXPECT_EQ(model.selection(Side::top), "md") << "no id reads md";
    // A selection is one text made from two fields: the id "4" with the negated flag set reads
    // "-4".
    model.assignSpacingId(Side::top, "4");
    model.topSpacingNegated = true;
    EXPECT_EQ(model.selection(Side::top), "-4");

    // Clearing the flag first makes sure that the true checked below comes from splitting "-4"
    // into a sign and the id "4".
    model.topSpacingNegated.reset();
    model.setSelection(Side::top, "-4");
    EXPECT_EQ(model.topSpacingNegated, true);
    EXPECT_EQ(model.spacingId(Side::top), "4");
    // A selection without a sign stores false; it does not return the flag to absent.
    model.setSelection(Side::top, "4");
    EXPECT_EQ(model.topSpacingNegated, false);

    // The top splits this text, but a side without a flag keeps all of it as the id, and
    // selection() returns it with no second minus.
    model.setSelection(Side::bottom, "-4");
    EXPECT_EQ(model.spacingId(Side::bottom), "-4") << "bottom and right know no negation";
    EXPECT_EQ(model.selection(Side::bottom), "-4");

    // The left side takes the sign off "-8" before its partner is updated. Passing on the raw text
    // would leave "-8" as the right side's id, since that side does no splitting.
    model.assignLinkHorizontal(true);
    model.setSelection(Side::left, "-8");
    EXPECT_EQ(model.spacingId(Side::right), "8") << "the partner gets the id, not the sign";
    // Editing the four sides must not touch the id used by the single-value mode.
    EXPECT_FALSE(model.currentValue().singleId);
}

TEST(SpacingModel, ItemsFollowTheThemeAndNegation)
{
    InspectorEnvironment environment;
    SpacingModel model;
    EXPECT_TRUE(model.items().empty()) << "no theme, no entries";
    EXPECT_EQ(model.selection(Side::left), "md");

    model.setTheme(threeStepTheme(environment.theme));
    const auto plain = model.items();
    ASSERT_EQ(plain.size(), 3u);
    model.setAllowNegatedValues(true);
    const auto all = model.items();
    ASSERT_EQ(all.size(), 6u);
    // Entries 0 to 2 are the plain steps and 3 to 5 their twins, so all[i + 3] belongs to all[i].
    // Which step comes first is left open.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(all[i], plain[i]);
        EXPECT_EQ(all[i + 3].title, "-" + plain[i].title) << "negated twins last, in the same order";
        EXPECT_EQ(all[i + 3].value, "-" + plain[i].value);
    }
    // Searched by title because the position of "Wide" is not fixed here. The title shows the
    // step's name, while the value must be something other than that name.
    EXPECT_NE(std::find_if(plain.begin(), plain.end(), [](const auto& o) { return o.title == "Wide" && o.value != "Wide"; }), plain.end())
        << "a custom step stands for its id";
}

namespace {

// Sets up what a context model needs. The environment comes first so that it outlives the page,
// the context and the registry.
struct SpacingItemFixture {
    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    TNZelvoInspector::ModelRegistry models;

    SpacingItemFixture()
    {
        // The registry has to be filled before model() is called, as makeItemModel looks there for
        // the class to create.
        TNZelvoInspector::registerBuiltins(models);
        // Sharing one context between page and model makes a written value the stored value, which
        // the comparisons in the write test depend on.
        page->store = context;
    }

    // The context is a parameter of its own so that a test can pass null while the page still has
    // a store. A model of another class is reported but not fatal: the caller then gets a null
    // pointer.
    template <class Model>
    std::shared_ptr<Model> model(std::shared_ptr<const TNElement::TNElementPropertyProtocol> property, std::shared_ptr<Context> in)
    {
        auto made = TNZelvoInspector::makeItemModel(environment.params(std::move(property), std::move(in), page), models);
        auto typed = std::dynamic_pointer_cast<Model>(made);
        EXPECT_TRUE(typed);
        return typed;
    }
};

}

TEST(ThemeSpacingContextModel, ModesHeightsAndNegation)
{
    SpacingItemFixture fixture;
    struct Row {
        const char* description;
        std::string mode;
        bool allowNegative;
        bool offered;
        std::string identifier;
        double height;
    };
    // The three modes treat allowNegative differently: "translate" offers negated steps though it
    // is false, "padding" refuses them though it is true, and "single" passes the setting through
    // in both rows.
    const Row rows[] = {
        { "translate offers negated steps without allowNegative", "translate", false, true, "ThemeSpacingVC", 95 },
        { "other modes never", "padding", true, false, "ThemeSpacingVC", 95 },
        { "single follows allowNegative", "single", true, true, "ThemeSpacingSingleVC", 22 },
        { "single without it", "single", false, false, "ThemeSpacingSingleVC", 22 },
    };
    for (const auto& row : rows) {
        // The "single" rows go through the same cast, so the model for that mode must also be a
        // ThemeSpacingContextModel.
        auto model = fixture.model<TNZelvoInspector::ThemeSpacingContextModel>(spacingProperty(row.mode, row.allowNegative), fixture.context);
        ASSERT_TRUE(model) << row.description;
        EXPECT_EQ(model->allowNegatedValues(), row.offered) << row.description;
        EXPECT_EQ(model->itemIdentifier(), row.identifier) << row.description;
        // Two very different arguments, 40 and 4000, must give the same height, so it depends on
        // the kind alone.
        EXPECT_EQ(model->height(40), row.height) << row.description;
        EXPECT_EQ(model->height(4000), row.height) << row.description;
        EXPECT_EQ(model->title(), "Padding");
    }
}

TEST(ThemeSpacingContextModel, WritesCompareWithTheValueAtThePrefix)
{
    SpacingItemFixture fixture;
    // The top numbers 1 and 2 tell the two prefixes apart: whichever value is read shows which
    // screen it came from.
    const TNThemeSpacingValue a = customValue(1), b = customValue(2);
    ResponsiveContextValue stored;
    stored.setSpacing("base", a);
    stored.setSpacing("md", b);
    fixture.context->setValue<std::optional<ContextValue>>("pad", ContextValue::responsive(stored));
    // Sent before the model is built, so its handler starts out at "md".
    fixture.environment.screenId.send("md");
    auto model = fixture.model<TNZelvoInspector::ThemeSpacingContextModel>(spacingProperty("padding"), fixture.context);
    ASSERT_EQ(model->responsiveHandler->prefix, "md");
    EXPECT_EQ(model->currentSpacingValue(), b);

    model->setCurrentSpacingValue(b);
    EXPECT_TRUE(fixture.page->calls.empty()) << "the value at md unchanged: nothing written";

    // What counts is the difference from b, stored at "md", not whether the new value holds any
    // settings.
    model->setCurrentSpacingValue(TNThemeSpacingValue {});
    ASSERT_EQ(fixture.page->calls.size(), 1u) << "a value equal to the default is still an edit";
    // A write carries the responsive value for all prefixes, not just the changed one, so leaving
    // out "base" here would lose it.
    auto written = *fixture.page->calls[0].value->payload<ResponsiveContextValue>();
    EXPECT_EQ(written.spacingValue("md"), TNThemeSpacingValue {});
    EXPECT_EQ(written.spacingValue("base"), a) << "the other screens are kept";
    EXPECT_EQ(fixture.page->calls[0].propertyName, "pad");
    EXPECT_EQ(fixture.page->calls[0].title, "Padding");

    // A drag: its steps, then its end with the value already stored, which closes the undo step.
    model->setCurrentSpacingValue(customValue(5), EditPhase::changing);
    // The first step wrote 5 and the page stored it, so this repeat is dropped. The first
    // committed call goes out although the value is equal, because it ends the drag; the second
    // finds no open drag and is dropped. That makes 1 + 2 = 3 calls.
    model->setCurrentSpacingValue(customValue(5), EditPhase::changing);
    model->setCurrentSpacingValue(customValue(5), EditPhase::committed);
    model->setCurrentSpacingValue(customValue(5), EditPhase::committed);
    ASSERT_EQ(fixture.page->calls.size(), 3u);
    EXPECT_EQ(fixture.page->calls[1].phase, EditPhase::changing);
    EXPECT_EQ(fixture.page->calls[2].phase, EditPhase::committed);

    // The page is still present here, so the missing context alone has to stop the write.
    auto detached = fixture.model<TNZelvoInspector::ThemeSpacingContextModel>(spacingProperty("padding"), nullptr);
    detached->setCurrentSpacingValue(customValue(9));
    EXPECT_EQ(fixture.page->calls.size(), 3u) << "no context, no write";
}

TEST(ThemeSpacingContextModel, HandlersSignalSpacingChanged)
{
    SpacingItemFixture fixture;
    auto model = fixture.model<TNZelvoInspector::ThemeSpacingSingleContextModel>(spacingProperty("single", true), fixture.context);
    int changes = 0;
    auto token = model->spacingChanged.sink([&] { ++changes; });
    ResponsiveContextValue stored;
    stored.setSpacing("base", customValue(3));
    fixture.context->setValue<std::optional<ContextValue>>("pad", ContextValue::responsive(stored));
    // Runs queued main-loop work before counting. Only a minimum is checked, since the number of
    // signals for one change is not fixed.
    fixture.environment.drain();
    EXPECT_GE(changes, 1);

    std::vector<std::pair<std::string, bool>> hovers;
    // The handler's own callback carries just the bool; the model adds the property key before
    // passing the report on.
    model->updateHoverState = [&](const std::string& key, bool hovering) { hovers.emplace_back(key, hovering); };
    model->responsiveHandler->updateHoverState(true);
    ASSERT_EQ(hovers.size(), 1u);
    EXPECT_EQ(hovers[0].first, "pad") << "the payload's key, not the title";
}

TEST(ThemeSpacingSingleContextModel, ItemsAndSelectionValues)
{
    SpacingItemFixture fixture;
    threeStepTheme(fixture.environment.theme);
    auto negatable = fixture.model<TNZelvoInspector::ThemeSpacingSingleContextModel>(spacingProperty("single", true), fixture.context);
    auto plain = fixture.model<TNZelvoInspector::ThemeSpacingSingleContextModel>(spacingProperty("single", false), fixture.context);
    EXPECT_EQ(plain->items().size(), 3u) << "without negatives only the theme's steps";
    ASSERT_EQ(negatable->items().size(), 6u);
    EXPECT_EQ(negatable->items()[3].value, "-" + negatable->items()[0].value);

    struct Row {
        std::optional<std::string> id;
        std::optional<bool> negated;
        std::string selection;
    };
    // The sign is added after the default is filled in, so an absent id with the flag set reads
    // "-md". A flag that is absent or false adds nothing.
    const Row rows[] = { { std::nullopt, std::nullopt, "md" }, { "4", true, "-4" }, { "4", false, "4" }, { std::nullopt, true, "-md" } };
    for (const auto& row : rows) {
        TNThemeSpacingValue value;
        value.singleId = row.id;
        value.singleSpacingNegated = row.negated;
        EXPECT_EQ(TNZelvoInspector::ThemeSpacingSingleContextModel::selectionValue(value), row.selection);
    }
}
