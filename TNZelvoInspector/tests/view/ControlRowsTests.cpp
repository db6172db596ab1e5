/*
 * Drives real row widgets over their models and checks both directions: values set in the context
 * must appear in the controls, and user input must reach the recording page as edits with the
 * right key, phase and value. A fixture builds a model from a JSON property, makes the row that
 * the model's identifier selects, then configures and shows it. The page stores its updates in the
 * context the models were given, so a click comes back to the control it started from. Several
 * tests clear the record just before the step they measure, so that earlier writes are not
 * counted.
 */
#include "support/ControlProperties.h"
#include "support/RowFixture.h"

#include <TNZelvoInspector/ButtonsContextModel.h>
#include <TNZelvoInspector/ColorsContextModel.h>
#include <TNZelvoInspector/InputsContextModel.h>
#include <TNZelvoInspector/MultiContextModel.h>
#include <TNZelvoInspector/view/InspectorLabel.h>
#include <TNZelvoInspector/view/ListChildVCs.h>
#include <TNZelvoInspector/view/ListVCs.h>
#include <TNZelvoInspector/view/MultiVC.h>
#include <TNZelvoInspector/view/RowEnvironment.h>
#include <TNZelvoInspector/view/RowRegistry.h>

#include <TNZelvoExtensionsUI/ColorWell.h>
#include <TNZelvoExtensionsUI/Switch.h>
#include <TNZelvoFontAwesome/Resources.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;

namespace {

struct RowFixture : RowFixtureBase {
    // Owns the rows, so a reference from row() stays valid until the fixture goes: growth of the
    // vector moves the pointers, not the widgets. As a member of the derived struct it is
    // destroyed before the context, page and registries of the base, which the rows may still
    // refer to.
    std::vector<std::unique_ptr<QWidget>> widgets;

    std::shared_ptr<ItemContextModel> model(std::shared_ptr<const TNElement::TNElementPropertyProtocol> property)
    {
        return makeItemModel(environment.params(std::move(property), context, page, { std::make_shared<TestNode>() }), models);
    }

    /// A row of the model's kind, configured and shown at 300 x its height.
    template <class Row>
    Row& row(const std::shared_ptr<ItemContextModel>& model)
    {
        widgets.emplace_back(rows.kind(model->itemIdentifier())->make(nullptr));
        // Row must be the class registered for the model's identifier. With another class the cast
        // yields null, and the failure message names the identifier.
        auto* made = dynamic_cast<Row*>(widgets.back().get());
        EXPECT_TRUE(made) << model->itemIdentifier();
        configure(*made, model);
        return *made;
    }

    // Also called a second time on the same row to hand it another model, which is how the tests
    // exercise reuse. The height is asked for at the same width of 300 that the row is given, with
    // both paddings added and a fraction dropped. Showing the row and processing events lets the
    // layout settle before a test reads geometry.
    void configure(QWidget& row, const std::shared_ptr<ItemContextModel>& model)
    {
        rows.configureItem(row, model, rowEnvironment);
        row.resize(300, int(model->height(300) + model->topPadding + model->bottomPadding));
        row.show();
        QApplication::processEvents();
    }
};

// Sends one key press per character with key code 0, so the widget has just the text to go by. An
// empty string sends nothing. The events go straight to the widget, whichever one holds the
// keyboard focus.
void type(QWidget& widget, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&widget, &press);
    }
}

// For keys that act by their code, such as Return and Backspace; the event carries no text.
void key(QWidget& widget, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, code, modifiers);
    QApplication::sendEvent(&widget, &press);
}

// Null when the index is past the end or the child is of another class, so a caller that
// dereferences the result at once relies on the row having that child.
template <class Child>
Child* child(ListVC& row, std::size_t index)
{
    auto children = row.children();
    return index < children.size() ? dynamic_cast<Child*>(children[index]) : nullptr;
}

}

TEST(ListRows, AReconfiguredRowShowsExactlyItsNewChildren)
{
    RowFixture fixture;
    auto five = fixture.model(buttonsProperty("button", false, { { "a" }, { "b" }, { "c" }, { "d" }, { "e" } }));
    auto three = fixture.model(buttonsProperty("button", false, { { "x" }, { "y" }, { "z" } }));
    auto& row = fixture.row<ButtonsVC>(five);
    EXPECT_EQ(row.children().size(), 5u);
    fixture.configure(row, three);
    ASSERT_EQ(row.children().size(), 3u);
    // Looks at the widgets directly under the stack view as well, because the row's own list could
    // be right while surplus buttons were still parented there.
    EXPECT_EQ(row.stackView()->findChildren<ButtonVC*>(Qt::FindDirectChildrenOnly).size(), 3u) << "the other two are detached";
    // The third child stood for "c" under the first model, so "z" shows that the position now
    // answers to the second.
    EXPECT_EQ(child<ButtonVC>(row, 2)->model()->propertyName(), "z");
}

TEST(ListRows, AReusedRowNoLongerReactsToItsEarlierModel)
{
    RowFixture fixture;
    // The values set below exist for "base" alone, so on this screen the field has to show a value
    // that is not the screen's own.
    fixture.environment.screenId.send("md");
    auto first = fixture.model(listProperty("inputs", { { "a" }, { "b" } }));
    auto second = fixture.model(listProperty("inputs", { { "c" } }));
    auto& row = fixture.row<InputsVC>(first);
    // Held across the second configure, which may reuse this field for "c" or detach it; the check
    // below allows for both. In the second case the field is still read, so a detached child has
    // to outlive the call.
    QLineEdit* field = child<InputVC>(row, 0)->input();
    fixture.configure(row, second);
    QLineEdit* now = child<InputVC>(row, 0)->input();

    fixture.context->setValue<std::optional<ContextValue>>("a", responsive({ { "base", "earlier" } }));
    fixture.context->setValue<std::optional<ContextValue>>("c", responsive({ { "base", "current" } }));
    EXPECT_EQ(now->text(), "current");
    if (field != now) {
        EXPECT_EQ(field->text(), "") << "a detached child follows nothing";
    }

    fixture.page->calls.clear();
    row.label->handleClick(20);
    for (const auto& call : fixture.page->calls)
        EXPECT_EQ(call.propertyName, "c") << "label clicks reach the new model only";
}

TEST(ListRows, HelpNames)
{
    RowFixture fixture;
    struct Row {
        const char* description;
        std::shared_ptr<const TNElement::TNElementPropertyProtocol> property;
        const char* name;
    };
    // Cases with two sub-items, such as bold and italic or w and h, show that the first key gives
    // the name and the second has no part in it.
    const Row rows[] = {
        { "buttons take the first sub-item's key", buttonsProperty("button", false, { { "bold" }, { "italic" } }), "help.inspector.bold" },
        { "checkboxes", buttonsProperty("checkbox", false, { { "under" } }), "help.inspector.under" },
        { "switches", buttonsProperty("switch", false, { { "on" } }), "help.inspector.on" },
        { "numbers", listProperty("numbers", { { "w" }, { "h" } }), "help.inspector.w" },
        { "colours", listProperty("colors", { { "fg" } }), "help.inspector.fg" },
        { "inputs give the property's own key", listProperty("inputs", { { "a" } }), "help.inspector.x" },
        { "multi-line text", multiProperty(3), "help.inspector.text" },
        { "no keys, no name", buttonsProperty("button", false, {}), "" },
    };
    for (const auto& row : rows) {
        auto model = fixture.model(row.property);
        // Made by hand and not through row(), because a name has to be planted between making and
        // configuring. The case without keys then proves that an old name is cleared and not
        // merely left alone.
        QWidget* widget = fixture.rows.kind(model->itemIdentifier())->make(nullptr);
        widget->setObjectName("earlier");
        fixture.rows.configureItem(*widget, model, fixture.rowEnvironment);
        EXPECT_EQ(widget->objectName(), row.name) << row.description;
        delete widget;
    }
}

TEST(ListRows, SubtitleSpaceAndLabelCentring)
{
    RowFixture fixture;
    // The three switches differ in their titles: left out, "Wide" and the empty string. Left out
    // is not the same as empty, and just the empty one gives up the subtitle space.
    auto& switches = fixture.row<SwitchesVC>(fixture.model(buttonsProperty("switch", false, { { "a" }, { "b", "Wide" }, { "c", "" } })));
    EXPECT_TRUE(child<SwitchVC>(switches, 0)->keepsSubtitle()) << "the icon is a title too";
    EXPECT_TRUE(child<SwitchVC>(switches, 1)->keepsSubtitle());
    EXPECT_FALSE(child<SwitchVC>(switches, 2)->keepsSubtitle()) << "an empty title";

    auto& buttons = fixture.row<ButtonsVC>(fixture.model(buttonsProperty("button", false, { { "a", "" }, { "b", "Bold" } })));
    EXPECT_FALSE(child<ButtonVC>(buttons, 0)->keepsSubtitle());
    EXPECT_TRUE(child<ButtonVC>(buttons, 1)->keepsSubtitle());

    auto& numbers = fixture.row<NumbersVC>(fixture.model(listProperty("numbers", { { "w", "Width" }, { "h" } })));
    EXPECT_EQ(numbers.labelAnchor(), child<NumberVC>(numbers, 0)->number());
    fixture.configure(numbers, fixture.model(listProperty("numbers", { { "q" } })));
    EXPECT_EQ(numbers.labelAnchor(), child<NumberVC>(numbers, 0)->number()) << "one centring, on the new first field";
    const QWidget* field = child<NumberVC>(numbers, 0)->number();
    // The field may sit inside nested widgets, so its centre is mapped into the row's coordinates
    // before it is compared with the label's. The tolerance of 1 takes up integer rounding: a
    // rectangle 20 pixels high, starting at 0, has its centre at 9, not 9.5.
    const int fieldCentre = field->mapTo(&numbers, field->rect().center()).y();
    EXPECT_NEAR(numbers.label->geometry().center().y(), fieldCentre, 1);
}

TEST(ButtonRows, IconTitlesAndClicks)
{
    RowFixture fixture;
    // The key tnClearTextFormatting is a special case even inside a radio property: its button
    // must not hold a checked state, while its sibling's must.
    auto model = fixture.model(buttonsProperty("radio", true, { { "left", std::nullopt, 0xF036 }, { "tnClearTextFormatting", std::nullopt, 0xF00C } }));
    auto& row = fixture.row<ButtonsVC>(model);
    QPushButton* left = child<ButtonVC>(row, 0)->button();
    QPushButton* clear = child<ButtonVC>(row, 1)->button();
    EXPECT_EQ(left->text(), QString(QChar(0xF036)));
    // The code point lies in Unicode's private use area, so it shows the icon only in a font that
    // assigns one to it; text and font have to be set together.
    EXPECT_EQ(left->font().family(), "FontAwesome");
    EXPECT_TRUE(left->isCheckable());
    EXPECT_FALSE(clear->isCheckable()) << "a plain push button";

    fixture.page->calls.clear();
    left->click();
    ASSERT_EQ(fixture.page->calls.size(), 2u) << "the click and the reset of the sibling";
    EXPECT_EQ(fixture.page->calls[0].propertyName, "left");
    EXPECT_TRUE(left->isChecked()) << "the host stored it";
    fixture.page->calls.clear();
    // Left to itself, a checkable QPushButton toggles off on a second click. Here the button must
    // stay on, and the value sent must be true as well, not the toggled state.
    left->click();
    EXPECT_TRUE(left->isChecked()) << "a radio button stays on";
    EXPECT_TRUE(fixture.page->calls[0].value->payload<ResponsiveContextValue>()->boolValue("base"));

    auto& checkboxes = fixture.row<CheckboxesVC>(fixture.model(buttonsProperty("checkbox", false, { { "a", std::nullopt, 0xF00C }, { "b", "Bold" } })));
    // The icon font belongs to icon titles; a written title such as "Bold" must keep another
    // family.
    EXPECT_EQ(child<CheckboxVC>(checkboxes, 0)->button()->font().family(), "FontAwesome");
    EXPECT_NE(child<CheckboxVC>(checkboxes, 1)->button()->font().family(), "FontAwesome");
    EXPECT_EQ(child<CheckboxVC>(checkboxes, 1)->button()->text(), "Bold");
    fixture.page->calls.clear();
    child<CheckboxVC>(checkboxes, 1)->button()->click();
    ASSERT_EQ(fixture.page->calls.size(), 1u) << "one committed write per click";
    EXPECT_EQ(fixture.page->calls[0].phase, EditPhase::committed);
    EXPECT_TRUE(child<CheckboxVC>(checkboxes, 1)->button()->isChecked());
}

TEST(ButtonRows, DisabledRuleDisablesEveryControl)
{
    RowFixture fixture;
    fixture.context->setValue<std::string>("mode", "rich");
    auto& row = fixture.row<SwitchesVC>(fixture.model(buttonsProperty("switch", false, { { "a" }, { "b" } }, true, true)));
    EXPECT_TRUE(child<SwitchVC>(row, 1)->button()->isEnabled());
    // The row is not configured again: the change of mode alone has to reach both controls through
    // the context.
    fixture.context->setValue<std::string>("mode", "plain");
    EXPECT_FALSE(child<SwitchVC>(row, 0)->button()->isEnabled());
    EXPECT_FALSE(child<SwitchVC>(row, 1)->button()->isEnabled());
}

TEST(FieldRows, TypingSendsChangingAndTheEndOneCommitted)
{
    RowFixture fixture;
    auto& row = fixture.row<InputsVC>(fixture.model(listProperty("inputs", { { "a" } })));
    QLineEdit* field = child<InputVC>(row, 0)->input();
    field->setFocus();
    type(*field, "ab");
    key(*field, Qt::Key_Return);
    std::vector<EditPhase> phases;
    for (const auto& call : fixture.page->calls)
        phases.push_back(call.phase);
    // Two typed characters and Return give at least two changing writes and the committed one,
    // hence three as the lower bound.
    ASSERT_GE(phases.size(), 3u);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), EditPhase::committed), 1) << "exactly one committed write";
    EXPECT_EQ(phases.back(), EditPhase::committed) << "after the changing writes of the moves";
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(fixture.context->value<ResponsiveContextValue>("a").stringValue("base"), "ab");
}

TEST(FieldRows, NumberFieldTexts)
{
    struct Row {
        const char* text;
        std::optional<float> stored;
    };
    // No stored value means that the text is refused: nothing is written and the field goes back
    // to 7. Empty text is not refused but stored as 0. "inf" parses as a number in many parsers
    // and 1e999 overflows even a double, so these two check that the value must be finite.
    const Row rows[] = {
        { "12", 12 },
        { "12.5", 12.5f },
        { "", 0 },
        { "abc", std::nullopt },
        { "inf", std::nullopt },
        { "1e999", std::nullopt },
    };
    for (const auto& row : rows) {
        // A fresh fixture per case, so that neither the number stored nor the calls recorded by
        // one case carry over into the next.
        RowFixture fixture;
        ResponsiveContextValue seven;
        seven.setFloat("base", 7);
        fixture.context->setValue<std::optional<ContextValue>>("w", ContextValue::responsive(seven));
        auto& numbers = fixture.row<NumbersVC>(fixture.model(listProperty("numbers", { { "w" } })));
        QLineEdit* field = child<NumberVC>(numbers, 0)->number();
        EXPECT_EQ(field->text(), "7");
        field->setFocus();
        field->selectAll();
        // Removes the selected 7. In the empty-text case this is the whole edit, since type() then
        // sends nothing, and Return must still store 0.
        key(*field, Qt::Key_Backspace);
        type(*field, row.text);
        EXPECT_TRUE(fixture.page->calls.empty()) << "typing alone writes nothing";
        key(*field, Qt::Key_Return);
        if (row.stored) {
            ASSERT_EQ(fixture.page->calls.size(), 1u) << row.text;
            EXPECT_EQ(fixture.page->calls[0].value->payload<ResponsiveContextValue>()->floatValue("base"), *row.stored) << row.text;
            EXPECT_EQ(field->text(), numberFieldText(*row.stored));
        } else {
            EXPECT_TRUE(fixture.page->calls.empty()) << row.text;
            EXPECT_EQ(field->text(), "7") << row.text << ": the stored value again";
        }
    }
}

TEST(FieldRows, LoadingValuesSendsNothing)
{
    RowFixture fixture;
    std::vector<SubItem> items;
    for (int i = 0; i < 10; ++i)
        items.push_back({ "k" + std::to_string(i) });
    // Four kinds of row share the same ten keys, so the loops below exercise text, number,
    // checkbox and colour controls together.
    auto& inputs = fixture.row<InputsVC>(fixture.model(listProperty("inputs", items)));
    auto& numbers = fixture.row<NumbersVC>(fixture.model(listProperty("numbers", items)));
    auto& checkboxes = fixture.row<CheckboxesVC>(fixture.model(buttonsProperty("checkbox", false, items)));
    auto& colors = fixture.row<ColorsVC>(fixture.model(listProperty("colors", items)));
    fixture.page->calls.clear();
    for (int i = 0; i < 10; ++i) {
        const std::string key = "k" + std::to_string(i);
        ResponsiveContextValue value;
        value.setString("base", "1");
        value.setBool("md", true);
        fixture.context->setValue<std::optional<ContextValue>>(key, ContextValue::responsive(value));
    }
    for (int i = 0; i < 10; ++i)
        fixture.context->setValue<Platform::Color>("k" + std::to_string(i), Platform::Color { 0.2, 0.4, 0.6, 1 });
    // Goes round the ten keys twice, so the second value is the one that remains: k3 gets "3" and
    // then "13", the text checked below.
    for (int i = 0; i < 20; ++i)
        fixture.context->setValue<std::optional<ContextValue>>("k" + std::to_string(i % 10), responsive({ { "base", std::to_string(i) } }));
    // Gives a write that a control might have queued the chance to reach the record before it is
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(fixture.page->calls.empty()) << "showing a value never sends an edit";
    EXPECT_EQ(child<InputVC>(inputs, 3)->input()->text(), "13");
    EXPECT_EQ(child<NumberVC>(numbers, 3)->number()->text(), "13");
    (void)checkboxes;
    (void)colors;
}

TEST(ColorRows, PickingChangingAndHostChanges)
{
    RowFixture fixture;
    fixture.context->setValue<std::string>("mode", "rich");
    auto& row = fixture.row<ColorsVC>(fixture.model(listProperty("colors", { { "fg" }, { "bg", "Back" } }, false, true, "Colours")));
    auto* well = child<ColorVC>(row, 1)->color();
    fixture.page->calls.clear();
    well->click();
    // The panel is shared between wells: a click makes this one active, and accepting must release
    // it again, as checked further down.
    ASSERT_EQ(TNZelvoExtensionsUI::ColorPanel::activeWell(), well);
    QColorDialog& panel = TNZelvoExtensionsUI::ColorPanel::dialog();
    panel.setCurrentColor(QColor(255, 0, 0));
    panel.setCurrentColor(QColor(0, 0, 255, 128));
    panel.accept();
    std::vector<EditPhase> phases;
    for (const auto& call : fixture.page->calls) {
        phases.push_back(call.phase);
        EXPECT_EQ(call.propertyName, "bg");
        // The key is the sub-item's, but the title is that of the whole property: "Colours", not
        // "Back".
        EXPECT_EQ(call.title, "Colours");
    }
    ASSERT_GE(phases.size(), 3u);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), EditPhase::committed), 1) << "exactly one committed write";
    EXPECT_EQ(phases.back(), EditPhase::committed) << "after the changing writes of the moves";
    // The expected colour goes through the conversion function too, so alpha 128 of 255 needs no
    // hand-written fraction that might round differently.
    EXPECT_EQ(fixture.page->calls.back().value, ContextValue::color(TNZelvoExtensionsUI::toPlatformColor(QColor(0, 0, 255, 128))));
    EXPECT_FALSE(TNZelvoExtensionsUI::ColorPanel::activeWell());

    fixture.page->calls.clear();
    fixture.context->setValue<Platform::Color>("fg", Platform::Color { 0, 1, 0, 1 });
    EXPECT_EQ(child<ColorVC>(row, 0)->color()->color(), QColor(0, 255, 0)) << "a change made by the host moves the well";
    EXPECT_TRUE(fixture.page->calls.empty());

    fixture.context->setValue<std::string>("mode", "plain");
    EXPECT_FALSE(child<ColorVC>(row, 0)->color()->isEnabled());
    EXPECT_FALSE(child<ColorVC>(row, 1)->color()->isEnabled());
    // Unlike a switch, a well whose title is left out gives up the subtitle space.
    EXPECT_FALSE(child<ColorVC>(row, 0)->keepsSubtitle());
    EXPECT_TRUE(child<ColorVC>(row, 1)->keepsSubtitle());
}

TEST(MultiRows, HeightUndoAndPhases)
{
    RowFixture fixture;
    QUndoStack stack;
    // Has to be set before row() runs, because configuring is what hands rowEnvironment to the
    // row.
    fixture.rowEnvironment.undoStack = &stack;
    auto model = std::dynamic_pointer_cast<MultiContextModel>(fixture.model(multiProperty(4)));
    // Four rows of 17 make the height of 68 checked below. This too must come before the row is
    // configured.
    model->rowHeight = 17;
    auto& row = fixture.row<MultiVC>(model);
    EXPECT_EQ(row.textView()->height(), 68);

    MultiTextView* text = row.textView();
    text->setFocus();
    // Straight quotes, a double hyphen and a web address are the kind of text that automatic
    // substitution would alter.
    type(*text, "a \"quote\" -- 'x' www.example.com");
    EXPECT_EQ(text->toPlainText(), "a \"quote\" -- 'x' www.example.com") << "no substitutions";
    ASSERT_FALSE(fixture.page->calls.empty());
    for (const auto& call : fixture.page->calls)
        EXPECT_EQ(call.phase, EditPhase::changing);
    fixture.page->calls.clear();
    text->clearFocus();
    // Whether clearFocus() delivers a focus-out depends on the widget really holding the focus,
    // which a test window may not be given, so one is also sent by hand. Both may arrive, and the
    // edit must still be committed just once.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(text, &out);
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].phase, EditPhase::committed);

    int undone = 0;
    // push() calls redo() at once, which the base class leaves without effect here, so the count
    // rises on undo alone. The stack takes ownership of the commands pushed.
    struct Counting : QUndoCommand {
        int* count;
        explicit Counting(int* c) : count(c) { }
        void undo() override { ++*count; }
    };
    stack.push(new Counting(&undone));
    EXPECT_TRUE(text->isUndoEnabled());
    stack.beginMacro("typing");
    stack.push(new Counting(&undone));
    EXPECT_FALSE(text->isUndoEnabled()) << "a group is open";
    EXPECT_FALSE(text->isRedoEnabled());
    // With the macro still open, the shortcut must neither undo the earlier command nor cut the
    // group short.
    key(*text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone, 0);
    stack.endMacro();
    // The macro holds the second command alone, so one undo step brings the count to 1. The first
    // command stays done, below it on the stack.
    key(*text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone, 1) << "the host's stack undoes the group";
    EXPECT_TRUE(text->isRedoEnabled());
}
