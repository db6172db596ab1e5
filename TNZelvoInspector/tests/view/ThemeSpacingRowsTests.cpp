/*
 * Checks how the four-side and single spacing rows load a stored value and what they write back.
 * The fixtures hold the row as a member and bind it by hand, without the row registry, so the
 * tests call valueDidChange or rebuildMenu themselves when a reload is due. Data goes from the
 * context through the model into the row; an edit goes from the row through the model to the page,
 * which records the call and stores it in the same context. Much of the checking is about writes
 * that must not happen: on loading, on repeating a value and after reuse.
 */
#include "support/InspectorFixture.h"

#include <TNZelvoInspector/SpacingModel.h>
#include <TNZelvoInspector/ThemeSpacingContextModel.h>
#include <TNZelvoInspector/view/SpacingPopup.h>
#include <TNZelvoInspector/view/SpacingView.h>
#include <TNZelvoInspector/view/ThemeSpacingSingleVC.h>
#include <TNZelvoInspector/view/ThemeSpacingVC.h>
#include <TNZelvoInspector/view/ZelvoNSPopup.h>

#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <TNTailwind/theme/Spacing.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;
using TNZelvoExtensions::TNThemeSpacingValue;
using Side = SpacingModel::Side;

namespace {

// The parentheses around the conditional are needed because + binds tighter than ?:. For "single"
// and true the text ends in "mode":"single","allowNegative":true}}.
std::shared_ptr<const TNElement::TNElementPropertyProtocol> spacingProperty(const std::string& mode, bool allowNegative = false)
{
    return property(R"({"identifier":"S","title":"Padding","responsive":true,"kind":"themeSpacing","themeSpacing":{"propertyName":"pad","mode":")"
        + mode + R"(","allowNegative":)" + (allowNegative ? "true" : "false") + "}}");
}

// As a base it runs before the fixtures' members, among them a row widget that needs the
// application.
struct ApplicationFirst {
    ApplicationFirst() { TNZelvoUITesting::application(); }
};

struct RowFixture : ApplicationFirst {

    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    ModelRegistry models;
    ThemeSpacingVC row;

    // The page is given the context before the model is made, so the host's writes land where the
    // model reads.
    std::shared_ptr<ThemeSpacingContextModel> bind(const std::string& mode = "padding")
    {
        registerBuiltins(models);
        page->store = context;
        auto made = std::dynamic_pointer_cast<ThemeSpacingContextModel>(makeItemModel(environment.params(spacingProperty(mode), context, page), models));
        // What the row's binding does, in its order.
        row.model = made;
        row.themeDidChange(made->theme);
        row.updateSpacingModel(made->currentSpacingValue());
        row.enabledDidChange(made->enabled());
        return made;
    }

    // The stored value holds the given prefix alone; a test that needs two prefixes has to build
    // its value itself.
    void store(const TNThemeSpacingValue& value, const std::string& prefix = "base")
    {
        ResponsiveContextValue stored;
        stored.setSpacing(prefix, value);
        context->setValue<std::optional<ContextValue>>("pad", ContextValue::responsive(stored));
    }
};

}

// The property says allowNegative is false, yet the "translate" mode allows negated values. The id
// "md" and its flag are stored apart and joined as "-md" for the pop-up; a write of the left side
// must still carry the top side's flag.
TEST(ThemeSpacingVC, BindingWritesNothingAndNegationIsKept)
{
    RowFixture fixture;
    TNThemeSpacingValue stored;
    stored.topSpacingId = "md";
    stored.topSpacingNegated = true;
    fixture.store(stored);
    fixture.bind("translate");
    EXPECT_TRUE(fixture.page->calls.empty()) << "loading is not an edit";
    EXPECT_TRUE(fixture.row.spacingModel()->allowNegatedValues());
    EXPECT_EQ(fixture.row.spacingView()->popup(Side::top)->popup()->selection(), "-md");

    fixture.row.spacingModel()->setSelection(Side::left, "lg");
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    auto written = fixture.page->calls[0].value->payload<ResponsiveContextValue>()->spacingValue("base");
    EXPECT_EQ(written.leftSpacingId, "lg");
    EXPECT_EQ(written.topSpacingNegated, true) << "another side's edit keeps the flag";
}

// Cutting differs from rounding down for negatives: -3.9 loads as -3, not -4. Absent and NaN both
// load as 0. 1e30 lies far above the 64-bit limit of about 9.2e18, where a plain cast would be
// undefined, so the limit itself is expected.
TEST(ThemeSpacingVC, LoadsCutNumbers)
{
    constexpr auto high = std::numeric_limits<std::int64_t>::max();
    struct Row {
        const char* description;
        std::optional<float> stored;
        std::int64_t loaded;
    };
    const Row rows[] = {
        { "12.7 cut toward zero", 12.7f, 12 },
        { "-3.9 cut toward zero", -3.9f, -3 },
        { "absent", std::nullopt, 0 },
        { "NaN", std::nanf(""), 0 },
        { "1e30 saturates", 1e30f, high },
    };
    for (const auto& row : rows) {
        // A fresh fixture for each row keeps one case's number out of the next.
        RowFixture fixture;
        TNThemeSpacingValue value;
        value.useCustomSpacing = true;
        value.top = row.stored;
        fixture.store(value);
        fixture.bind();
        EXPECT_EQ(fixture.row.spacingModel()->top(), row.loaded) << row.description;
    }

    RowFixture linked;
    TNThemeSpacingValue value;
    value.linkVertical = true;
    // The two sides differ although they are linked, so a load that went through the linking
    // setters would show up as two equal numbers.
    value.top = 4;
    value.bottom = 8;
    linked.store(value);
    linked.bind();
    EXPECT_EQ(linked.row.spacingModel()->top(), 4);
    EXPECT_EQ(linked.row.spacingModel()->bottom(), 8) << "a load assigns, it does not link";
    EXPECT_TRUE(linked.row.spacingModel()->linkVertical());
    EXPECT_TRUE(linked.page->calls.empty());
}

TEST(ThemeSpacingVC, EditsReachTheHostOncePerChange)
{
    RowFixture fixture;
    // As the editor writes them: every number present.
    TNThemeSpacingValue a, b;
    // Absent numbers load as 0, so a value stored without them could differ from the editor's by
    // those zeros alone, and choosing the same step again might then count as a change.
    a.top = a.bottom = a.left = a.right = b.top = b.bottom = b.left = b.right = 0.0f;
    a.rightSpacingId = "sm";
    b.rightSpacingId = "lg";
    ResponsiveContextValue stored;
    stored.setSpacing("base", a);
    stored.setSpacing("md", b);
    fixture.context->setValue<std::optional<ContextValue>>("pad", ContextValue::responsive(stored));
    // Sent before binding, so the model starts on the "md" prefix and the row loads b and not a.
    fixture.environment.screenId.send("md");
    auto model = fixture.bind();
    ASSERT_EQ(model->responsiveHandler->prefix, "md");
    auto& editor = *fixture.row.spacingModel();
    EXPECT_EQ(editor.spacingId(Side::right), "lg");

    editor.setSelection(Side::right, "lg");
    EXPECT_TRUE(fixture.page->calls.empty()) << "the already selected step is not written";
    // The selection goes from "lg" to "xl" to "sm", and each step differs from the one before it,
    // hence two writes.
    editor.setSelection(Side::right, "xl");
    editor.setSelection(Side::right, "sm");
    ASSERT_EQ(fixture.page->calls.size(), 2u) << "two different values are both written";
    auto written = *fixture.page->calls[1].value->payload<ResponsiveContextValue>();
    EXPECT_EQ(written.spacingValue("md").rightSpacingId, "sm");
    // A write carries the whole responsive value, so the prefix not being edited must come through
    // unchanged.
    EXPECT_EQ(written.spacingValue("base"), a);

    // The host's store comes back as a value change; reloading it writes nothing.
    fixture.environment.drain();
    // Called by hand, since this fixture's tests reload the row themselves.
    fixture.row.valueDidChange();
    EXPECT_EQ(fixture.page->calls.size(), 2u);

    // The editor belongs to the row and outlives the reuse; what must end is its link to the
    // model, so the edit below adds no third call.
    fixture.row.prepareForReuse();
    editor.setSelection(Side::right, "4");
    EXPECT_EQ(fixture.page->calls.size(), 2u) << "after reuse the old model hears nothing from the editor";
}

namespace {

// Keeps the model beside the row because the menu's options are read from it.
struct SingleFixture : ApplicationFirst {
    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    ModelRegistry models;
    ThemeSpacingSingleVC row;
    std::shared_ptr<ThemeSpacingSingleContextModel> model;

    explicit SingleFixture(bool allowNegative = true)
    {
        // Clears the base steps so the menu's size depends on the three below alone. "md" and "8"
        // share the size 2.0, so a selection made by size could not tell them apart; the id has to
        // decide.
        environment.theme->baseSpacings.set({});
        environment.theme->spacings.set({ std::make_shared<TNTailwind::Spacing>("4", 1.0), std::make_shared<TNTailwind::Spacing>("md", 2.0),
            std::make_shared<TNTailwind::Spacing>("8", 2.0) });
        registerBuiltins(models);
        page->store = context;
        allowNegative_ = allowNegative;
    }

    // The menu is built from the model's items, so the model has to be set first.
    void bind()
    {
        model = std::dynamic_pointer_cast<ThemeSpacingSingleContextModel>(
            makeItemModel(environment.params(spacingProperty("single", allowNegative_), context, page), models));
        row.model = model;
        row.rebuildMenu();
    }

    void store(const TNThemeSpacingValue& value)
    {
        ResponsiveContextValue stored;
        stored.setSpacing("base", value);
        context->setValue<std::optional<ContextValue>>("pad", ContextValue::responsive(stored));
    }
    TNThemeSpacingValue written(std::size_t call) const
    {
        return page->calls.at(call).value->payload<ResponsiveContextValue>()->spacingValue("base");
    }
    // Searches the model's options and not the combo box, so comparing the result with
    // currentIndex also checks that both keep the same order.
    int indexOf(const std::string& value) const
    {
        const auto options = model->items();
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (options[i].value == value)
                return int(i);
        }
        return -1;
    }

private:
    bool allowNegative_ = true;
};

}

// A negated step is stored as two parts, the id "4" and a flag, and appears in the menu as the one
// value "-4". Writing must split it again, which the last written value shows.
TEST(ThemeSpacingSingleVC, SelectionFollowsTheStoredStep)
{
    SingleFixture fixture;
    fixture.bind();
    EXPECT_EQ(fixture.row.popupButton()->currentIndex(), fixture.indexOf("md")) << "no singleId selects md";
    EXPECT_TRUE(fixture.page->calls.empty());

    TNThemeSpacingValue negated;
    negated.singleId = "4";
    negated.singleSpacingNegated = true;
    fixture.store(negated);
    fixture.row.valueDidChange();
    EXPECT_EQ(fixture.row.popupButton()->currentIndex(), fixture.indexOf("-4"));

    emit fixture.row.popupButton()->activated(fixture.indexOf("-4"));
    EXPECT_TRUE(fixture.page->calls.empty()) << "choosing the stored step again writes nothing";
    // Choosing "8" in between makes the return to "-4" a real change, so both choices are written.
    emit fixture.row.popupButton()->activated(fixture.indexOf("8"));
    emit fixture.row.popupButton()->activated(fixture.indexOf("-4"));
    ASSERT_EQ(fixture.page->calls.size(), 2u);
    EXPECT_EQ(fixture.written(1).singleId, "4");
    EXPECT_EQ(fixture.written(1).singleSpacingNegated, true);

    SingleFixture plain(false);
    plain.bind();
    EXPECT_EQ(plain.row.popupButton()->count(), 4) << "without negatives only the theme's steps (three and auto)";
}

// Follows one value through the text field and both toggles: "2rem" is edited to "3rem", survives
// the switch to a theme step, and is back in the field after the second switch.
TEST(ThemeSpacingSingleVC, ModesAndCustomText)
{
    SingleFixture fixture;
    TNThemeSpacingValue custom;
    custom.useCustomSpacing = true;
    custom.custom = "2rem";
    fixture.store(custom);
    fixture.bind();
    // Finding the field inside the shown view tells which mode is on display; in theme mode the
    // pop-up is found there in the same way.
    EXPECT_EQ(fixture.row.shownView()->findChild<QLineEdit*>(), fixture.row.customField());
    EXPECT_EQ(fixture.row.customField()->text(), "2rem");
    EXPECT_EQ(fixture.row.themeButtonColor(), TNZelvoExtensionsUI::secondaryLabelColor(fixture.row.palette()));

    fixture.row.customField()->setText("2rem");
    // QLineEdit sends editingFinished on Return or loss of focus, not from setText, so the test
    // sends it.
    emit fixture.row.customField()->editingFinished();
    EXPECT_TRUE(fixture.page->calls.empty()) << "the same text again writes nothing";
    fixture.row.customField()->setText("3rem");
    emit fixture.row.customField()->editingFinished();
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.written(0).custom, "3rem");

    // Lets the edit's store come back before the toggle, whose own write must still contain
    // "3rem".
    fixture.environment.drain();
    fixture.row.toggleCustomSpacing();
    ASSERT_EQ(fixture.page->calls.size(), 2u);
    EXPECT_FALSE(fixture.written(1).useCustomSpacing);
    // No id was stored up to here, so "md" comes from the pop-up's default selection.
    EXPECT_EQ(fixture.written(1).singleId, "md") << "custom to theme takes the pop-up's step";
    EXPECT_EQ(fixture.written(1).custom, "3rem");
    EXPECT_EQ(fixture.row.shownView()->findChild<QComboBox*>(), fixture.row.popupButton());

    fixture.row.toggleCustomSpacing();
    ASSERT_EQ(fixture.page->calls.size(), 3u);
    EXPECT_TRUE(fixture.written(2).useCustomSpacing);
    EXPECT_EQ(fixture.written(2).singleId, "md") << "theme to custom keeps the id";
    EXPECT_EQ(fixture.row.customField()->text(), "3rem");
}

TEST(ThemeSpacingSingleVC, ARemovedStepRebuildsTheMenu)
{
    SingleFixture fixture(false);
    TNThemeSpacingValue stored;
    stored.singleId = "8";
    fixture.store(stored);
    fixture.bind();
    ASSERT_EQ(fixture.row.popupButton()->currentText(), "8");
    auto steps = fixture.environment.theme->spacings.value();
    // The third step is "8" by the order the fixture gives them. Its removal takes the menu from
    // four entries to three, "auto" included.
    steps.erase(steps.begin() + 2);
    fixture.environment.theme->spacings.set(steps);
    // The menu is rebuilt by hand after the theme's list has been replaced.
    fixture.row.rebuildMenu();
    EXPECT_EQ(fixture.row.popupButton()->count(), 3);
    EXPECT_EQ(fixture.row.popupButton()->findText("8"), -1) << "the removed step is gone from the menu";
    EXPECT_TRUE(fixture.page->calls.empty()) << "a stored id without an entry is not rewritten";

    SingleFixture other(false);
    // Reuses the value with another id: "8" is removed again, but this time it is not the selected
    // step.
    stored.singleId = "4";
    other.store(stored);
    other.bind();
    auto kept = other.environment.theme->spacings.value();
    kept.erase(kept.begin() + 2);
    other.environment.theme->spacings.set(kept);
    other.row.rebuildMenu();
    EXPECT_EQ(other.row.popupButton()->currentText(), "4") << "another step's removal keeps the selection";
    EXPECT_TRUE(other.page->calls.empty());
}
