/*
 * Tests inspector rows in both directions between property and widget. The fixture turns a test
 * property into an item model, asks the row registry for the widget that belongs to the model's
 * identifier and binds the two. User input then shows up as calls recorded by the fixture's page,
 * while values set on the context travel the other way and are checked in the widget once the
 * event loop has run. Showing a value must not itself write one, so several tests check that the
 * call list is empty or unchanged. The popup is also tested alone, without a model.
 */
#include "support/RowFixture.h"
#include "support/SingleControlProperties.h"

#include <TNZelvoInspector/CollectionContextModel.h>
#include <TNZelvoInspector/LinkContextModel.h>
#include <TNZelvoInspector/SelectContextModel.h>
#include <TNZelvoInspector/SliderContextModel.h>
#include <TNZelvoInspector/StaticContextModels.h>
#include <TNZelvoInspector/view/InspectorLabel.h>
#include <TNZelvoInspector/view/RowEnvironment.h>
#include <TNZelvoInspector/view/RowRegistry.h>
#include <TNZelvoInspector/view/SegmentedControl.h>
#include <TNZelvoInspector/view/SingleControlVCs.h>
#include <TNZelvoInspector/view/ZelvoNSPopup.h>

#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoIL/DataCollection.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStandardItemModel>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;

namespace {

// Owns the widgets it makes. As a member of the derived class, widgets is destroyed before the
// models, context and environment held by the base, so no row outlives what it is bound to.
struct RowFixture : RowFixtureBase {
    std::vector<std::unique_ptr<QWidget>> widgets;

    std::shared_ptr<ItemContextModel> model(std::shared_ptr<const TNElement::TNElementPropertyProtocol> property)
    {
        return makeItemModel(environment.params(std::move(property), context, page, { std::make_shared<TestNode>() }), models);
    }

    // The registry picks the widget kind from the model's identifier, and the cast checks that it
    // is the expected Row. The returned reference lasts as long as the fixture: when the vector
    // grows, only the pointers move, not the widgets.
    template <class Row>
    Row& row(const std::shared_ptr<ItemContextModel>& model)
    {
        widgets.emplace_back(rows.kind(model->itemIdentifier())->make(nullptr));
        auto* made = dynamic_cast<Row*>(widgets.back().get());
        EXPECT_TRUE(made) << model->itemIdentifier();
        configure(*made, model);
        return *made;
    }

    // Binds before sizing, then gives the row the height its model asks for at width 300 plus both
    // paddings. Calling it again on the same widget with another model is a rebinding.
    void configure(QWidget& row, const std::shared_ptr<ItemContextModel>& model)
    {
        rows.configureItem(row, model, rowEnvironment);
        row.resize(300, int(model->height(300) + model->topPadding + model->bottomPadding));
        row.show();
        QApplication::processEvents();
    }
};

// Both events are delivered before the function returns. The release names the left button as its
// cause but has no button still held, as Qt reports it.
void click(QWidget& widget, QPointF at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

// QComboBox has no query for separators; insertSeparator marks the entry by storing this word
// under the accessible description role.
bool isSeparator(QComboBox& box, int index)
{
    return box.itemData(index, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

}

TEST(SelectRow, SeparatorsSelectionAndPicks)
{
    struct Row {
        const char* description;
        std::vector<std::vector<std::string>> entries;
        std::vector<int> separators;
    };
    // Only the title decides: a lone dash is a separator whether its value is empty or x, and two
    // dashes make an ordinary entry.
    const Row rows[] = {
        { "first", { { "-", "" }, { "A", "a" } }, { 0 } },
        { "middle", { { "A", "a" }, { "-", "x" }, { "B", "b" } }, { 1 } },
        { "last", { { "A", "a" }, { "-", "" } }, { 1 } },
        { "none", { { "A", "a" }, { "--", "b" } }, {} },
    };
    for (const auto& row : rows) {
        RowFixture fixture;
        auto& select = fixture.row<SelectVC>(fixture.model(choiceProperty("select", row.entries)));
        for (int i = 0; i < select.popupButton()->count(); ++i) {
            const bool expected = std::find(row.separators.begin(), row.separators.end(), i) != row.separators.end();
            EXPECT_EQ(isSeparator(*select.popupButton(), i), expected) << row.description << " at " << i;
        }
    }

    RowFixture fixture;
    auto model = fixture.model(choiceProperty("select", { { "Left", "l" }, { "Right", "r" }, { "Also right", "r" } }));
    auto& select = fixture.row<SelectVC>(model);
    EXPECT_EQ(fixture.widgets.back()->objectName(), "help.inspector.align");
    auto* popup = select.popupButton();
    const int before = popup->currentIndex();
    // activated is the signal QComboBox sends for a user's pick, not for a change made in code.
    // Entry 2 writes r, and the selection is then found by value, so entry 1, the first with r,
    // ends up shown.
    emit popup->activated(2);
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].value, responsive({ { "base", "r" } })) << "the entry's value";
    EXPECT_EQ(popup->currentIndex(), 1) << "of two entries with one value the first is selected";

    fixture.context->setValue<std::optional<ContextValue>>("align", responsive({ { "base", "gone" } }));
    QApplication::processEvents();
    EXPECT_EQ(popup->currentIndex(), 1) << "a value with no entry leaves the selection";
    EXPECT_EQ(fixture.page->calls.size(), 1u);
    (void)before;
}

TEST(SegmentedRow, SegmentsWidthsAndSelection)
{
    RowFixture fixture;
    // The symbol lookup is a static shared by all segmented rows, so it is set before the first
    // row is built and reset at the end, or later tests would see it. A null image stands for an
    // unknown name.
    SegmentedVC::symbols = [](const QString& name) {
        if (name != "known")
            return QImage();
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::black);
        return image;
    };
    auto& segmented = fixture.row<SegmentedVC>(
        fixture.model(choiceProperty("segmented", { { "Left", "l", "known" }, { "", "c", "known" }, { "", "r", "no.such.symbol" } })));
    auto* control = segmented.segmentedControl();
    ASSERT_EQ(control->segmentCount(), 3);
    EXPECT_EQ(control->segments()[0].title, "Left");
    EXPECT_TRUE(control->segments()[0].image.isNull()) << "a title wins over an icon";
    EXPECT_FALSE(control->segments()[1].image.isNull());
    EXPECT_FALSE(segmented.showsWarning(1));
    EXPECT_TRUE(segmented.showsWarning(2)) << "an unknown symbol shows the warning picture";
    EXPECT_EQ(control->selectedSegment(), 0) << "an unmatched value selects the first segment";
    EXPECT_TRUE(fixture.page->calls.empty()) << "and is not rewritten";

    // A double, so that a third of the width keeps its fraction instead of being cut by integer
    // division.
    const double width = control->width();
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(control->segmentRect(i).width(), width / 3);
    segmented.resize(200, segmented.height());
    EXPECT_DOUBLE_EQ(control->segmentRect(2).width(), control->width() / 3.0) << "a resize re-divides";

    click(*control, control->segmentRect(2).center());
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].value, responsive({ { "base", "r" } }));
    QApplication::processEvents();
    EXPECT_EQ(control->selectedSegment(), 2);

    auto& single = fixture.row<SegmentedVC>(fixture.model(choiceProperty("segmented", { { "Only", "o" } })));
    EXPECT_DOUBLE_EQ(single.segmentedControl()->segmentRect(0).width(), single.segmentedControl()->width()) << "one segment fills the control";
    // Without entries there is no first segment to fall back on, hence -1.
    auto& empty = fixture.row<SegmentedVC>(fixture.model(choiceProperty("segmented", {})));
    EXPECT_EQ(empty.segmentedControl()->selectedSegment(), -1);
    SegmentedVC::symbols = nullptr;
}

TEST(SliderRow, UnitsTicksAndDrag)
{
    struct Row {
        const char* description;
        SliderSettings settings;
        int ticks;
        int unitsWidth;
        Qt::Alignment alignment;
    };
    // Tick counts are floats: 4.7 is cut to 4, and 1e30, far beyond the range of int, is capped at
    // numericSteps + 1. The text field is 32 wide with units and 62 without.
    const Row rows[] = {
        { "units, no ticks", { .max = 9, .round = true, .ticks = 0, .units = "px" }, 0, 32, Qt::AlignRight },
        { "no units, 4.7 ticks", { .ticks = 4.7f }, 4, 62, Qt::AlignLeft },
        { "huge tick counts are capped", { .ticks = 1e30f }, SliderVC::numericSteps + 1, 62, Qt::AlignLeft },
    };
    for (const auto& row : rows) {
        RowFixture fixture;
        auto& slider = fixture.row<SliderVC>(fixture.model(sliderProperty(row.settings)));
        EXPECT_EQ(slider.tickMarkCount(), row.ticks) << row.description;
        EXPECT_EQ(slider.unitsTextField()->width(), row.unitsWidth) << row.description;
        EXPECT_EQ(slider.unitsTextField()->alignment() & Qt::AlignHorizontal_Mask, row.alignment) << row.description;
    }

    RowFixture fixture;
    auto& slider = fixture.row<SliderVC>(fixture.model(sliderProperty({ .min = 0, .max = 10, .round = true, .units = "px" })));
    EXPECT_EQ(slider.unitsTextField()->text(), "0px");
    EXPECT_TRUE(fixture.page->calls.empty()) << "showing a value writes nothing";
    auto* knob = slider.slider();
    // setSliderDown emits the pressed and released signals as a real drag would. The two moves in
    // between give one changing call each and the release adds the committed one, three in all.
    // Position 200 then reads 2px, so track positions are mapped onto 0 to 10 and not used as
    // values.
    knob->setSliderDown(true);
    knob->setValue(100);
    knob->setValue(200);
    knob->setSliderDown(false); // the release
    ASSERT_EQ(fixture.page->calls.size(), 3u);
    EXPECT_EQ(fixture.page->calls[0].phase, EditPhase::changing);
    EXPECT_EQ(fixture.page->calls[1].phase, EditPhase::changing);
    EXPECT_EQ(fixture.page->calls[2].phase, EditPhase::committed);
    QApplication::processEvents();
    EXPECT_EQ(slider.unitsTextField()->text(), "2px");

    // No drag is open here, so there is no release to wait for and the step has to commit by
    // itself.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(knob, &right);
    ASSERT_EQ(fixture.page->calls.size(), 4u);
    EXPECT_EQ(fixture.page->calls[3].phase, EditPhase::committed) << "keyboard steps are committed";
}

TEST(SliderRow, ValueTextFitsBesideTheTrack)
{
    struct Row {
        const char* description;
        SliderSettings settings;
        int usualWidth;
        bool widens;
        std::vector<QString> texts; // the texts at both ends of the range (or every stop)
    };
    // The last text of each row must be the one at the maximum, because the loop moves the slider
    // there and compares with texts.back().
    const Row rows[] = {
        { "short text, units", { .min = 0, .max = 9, .round = true, .units = "%" }, 32, false, { "0%", "9%" } },
        { "short text, no units", { .min = 0, .max = 9, .round = true }, 62, false, { "0", "9" } },
        { "three digits and units", { .min = 0, .max = 100, .round = true, .units = "px" }, 32, true, { "0px", "100px" } },
        { "a sign and two decimals", { .min = -1000, .max = 1000 }, 62, true, { "-1000.00", "1000.00" } },
        { "long stop titles", { .stops = { { { "s", "Small" }, { "x", "Extra extra large" } } } }, 62, true, { "Small", "Extra extra large" } },
    };
    for (const auto& row : rows) {
        RowFixture fixture;
        auto& slider = fixture.row<SliderVC>(fixture.model(sliderProperty(row.settings)));
        QLabel* field = slider.unitsTextField();
        const QFontMetrics metrics(field->font());
        // Taken while the field shows the start of the range. Room for the widest text has to be
        // reserved from the beginning; if the field grew only on the way from 0px to 100px, the
        // track would change its length during a drag.
        const int trackWidth = slider.slider()->width();
        if (row.widens)
            EXPECT_GT(field->width(), row.usualWidth) << row.description;
        else
            EXPECT_EQ(field->width(), row.usualWidth) << row.description;
        for (const auto& text : row.texts)
            EXPECT_LE(metrics.horizontalAdvance(text), field->width()) << row.description << ": " << text.toStdString();
        EXPECT_LT(slider.slider()->geometry().right(), field->geometry().left()) << row.description << ": the text starts after the track";

        slider.slider()->setValue(slider.slider()->maximum());
        QApplication::processEvents();
        EXPECT_EQ(field->text(), row.texts.back()) << row.description;
        EXPECT_EQ(slider.slider()->width(), trackWidth) << row.description << ": the track keeps its length across the range";
    }
}

TEST(SliderRow, LabelledStops)
{
    RowFixture fixture;
    // With stops the slider value is the index of a stop: three stops give positions 0 to 2.
    // Position 1 writes the value m, and the field shows its title Medium.
    auto& labelled = fixture.row<SliderVC>(fixture.model(sliderProperty({ .stops = { { { "s", "Small" }, { "m", "Medium" }, { "l", "Large" } } } })));
    EXPECT_EQ(labelled.slider()->maximum(), 2);
    EXPECT_EQ(labelled.tickMarkCount(), 3);
    EXPECT_TRUE(labelled.snapsToTicks());
    EXPECT_EQ(labelled.unitsTextField()->text(), "Small");
    labelled.slider()->setValue(1);
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].value, responsive({ { "base", "m" } }));
    QApplication::processEvents();
    EXPECT_EQ(labelled.unitsTextField()->text(), "Medium");

}

TEST(SingleRows, ARebindingFollowsOnlyTheNewModel)
{
    RowFixture fixture;
    // Both models read the name align, but from separate contexts, so a change meant for one can
    // be told from a change meant for the other.
    auto first = fixture.model(choiceProperty("select", { { "A", "a" }, { "B", "b" } }));
    auto secondProperty = choiceProperty("select", { { "X", "x" }, { "Y", "y" } });
    auto& select = fixture.row<SelectVC>(first);
    auto otherContext = Context::make();
    auto second = makeItemModel(fixture.environment.params(secondProperty, otherContext, fixture.page, {}), fixture.models);
    fixture.configure(select, second);
    EXPECT_EQ(select.popupButton()->itemText(0), "X");
    // Puts the menu on a known entry. b is the second entry of the first menu, so a subscription
    // left over from the first binding could show as a move away from 0.
    select.popupButton()->setCurrentIndex(0);
    fixture.context->setValue<std::optional<ContextValue>>("align", responsive({ { "base", "b" } }));
    QApplication::processEvents();
    EXPECT_EQ(select.popupButton()->currentIndex(), 0) << "the earlier model's value no longer moves the menu";
    otherContext->setValue<std::optional<ContextValue>>("align", responsive({ { "base", "y" } }));
    QApplication::processEvents();
    EXPECT_EQ(select.popupButton()->currentIndex(), 1);
}

TEST(LinkRow, DescriptionSubtitleAndButtons)
{
    RowFixture fixture;
    auto model = std::dynamic_pointer_cast<LinkContextModel>(fixture.model(linkProperty("Opens")));
    auto& link = fixture.row<LinkVC>(model);
    EXPECT_EQ(link.descriptionField()->text(), QString::fromUtf8("Choose Link\u2026"));
    EXPECT_TRUE(link.subtitleField()->isVisible());
    EXPECT_EQ(link.height(), 30);

    int panels = 0;
    // The callbacks are set after the row was bound, so they have to be looked up on use, not
    // copied at binding. This panel answers at once with no link, and that answer still counts as
    // a write: it is call 0, and the remove button makes call 1.
    model->callbacks.showLinkPanel = [&](auto, auto done) {
        ++panels;
        done(std::nullopt);
    };
    model->callbacks.linkDescription = [](const auto&) -> std::optional<std::string> { return "Home page"; };
    link.editButton()->click();
    EXPECT_EQ(panels, 1);
    QApplication::processEvents();
    EXPECT_EQ(link.descriptionField()->text(), "Home page") << "re-read after the write";
    link.removeButton()->click();
    ASSERT_EQ(fixture.page->calls.size(), 2u);
    EXPECT_FALSE(fixture.page->calls[1].value);

    auto& plain = fixture.row<LinkVC>(fixture.model(linkProperty("")));
    EXPECT_FALSE(plain.subtitleField()->isVisible()) << "an empty subtitle shows nothing, though the row is 30 high";
    EXPECT_EQ(plain.height(), 30);
}

TEST(CollectionRow, PositionAndButtons)
{
    RowFixture fixture;
    auto model = std::dynamic_pointer_cast<CollectionContextModel>(fixture.model(collectionProperty()));
    auto& row = fixture.row<CollectionVC>(model);
    EXPECT_EQ(row.label->text(), "No items");
    EXPECT_FALSE(row.enableExtraButtons());
    for (auto* button : row.extraButtons())
        EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(row.addButton()->isEnabled());

    auto collection = model->collection();
    // Items are added directly to the collection, not through the row, and the label has to
    // follow. Index 0 is shown to the user as 1.
    for (int i = 0; i < 3; ++i)
        collection->addItem();
    collection->setCurrentItemIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(row.label->text(), "Item 1 of 3");
    EXPECT_TRUE(row.enableExtraButtons());

    // extraButtons is addressed by position: 1 moves the item, 4 steps to the next. The page
    // records the add without carrying it out, so the collection still holds three items and the
    // label keeps its total of 3.
    row.addButton()->click();
    row.extraButtons()[1]->click();
    ASSERT_EQ(fixture.page->calls.size(), 2u);
    EXPECT_EQ(fixture.page->calls[0].propertyName, "Add New Item");
    EXPECT_EQ(fixture.page->calls[1].propertyName, "Move Item");
    row.extraButtons()[4]->click();
    QApplication::processEvents();
    EXPECT_EQ(row.label->text(), "Item 2 of 3") << "next steps locally";
    EXPECT_EQ(fixture.page->calls.size(), 2u);

    RowFixture two;
    // Built by hand to select two nodes. The collection gets an item before the row is made, so an
    // empty collection cannot be what disables the buttons.
    auto shared = makeItemModel(two.environment.params(collectionProperty(), two.context, two.page,
                                    { std::make_shared<TestNode>(), std::make_shared<TestNode>() }),
        two.models);
    two.context->dataCollection("slides")->addItem();
    auto& disabled = two.row<CollectionVC>(shared);
    EXPECT_TRUE(disabled.hasItems());
    EXPECT_FALSE(disabled.enableExtraButtons()) << "two selected nodes disable the item";
}

TEST(StaticRows, InformationWrapsAndGrows)
{
    RowFixture fixture;
    auto shortText = std::dynamic_pointer_cast<InformationContextModel>(fixture.model(staticProperty("information", "Short")));
    auto longText = std::dynamic_pointer_cast<InformationContextModel>(fixture.model(staticProperty("information",
        "A long explanation of what this element does with its content, written to be wider than the column it sits in")));
    // The measurer has to be in place before a height is asked for and before the row is
    // configured, because configure sizes the row by the model's height.
    shortText->textMeasurer = longText->textMeasurer = &InformationVC::measure;
    const double line = shortText->height(300);
    EXPECT_GT(line, 0);
    EXPECT_GT(longText->height(300), 2 * line) << "wraps to several lines";
    EXPECT_GT(longText->height(200), longText->height(300)) << "narrower, taller";
    auto& row = fixture.row<InformationVC>(longText);
    EXPECT_EQ(row.height(), int(longText->height(300)));
    EXPECT_TRUE(row.textField()->wordWrap());

    auto detail = fixture.model(staticProperty("detail"));
    auto& disclosure = fixture.row<DetailVC>(detail);
    EXPECT_TRUE(disclosure.disclosureButton()->isChecked()) << "nothing stored reads open";
    disclosure.disclosureButton()->click();
    EXPECT_FALSE(disclosure.disclosureButton()->isChecked());
}

TEST(StaticRows, InformationTextFitsItsRowAtEveryWidth)
{
    RowFixture fixture;
    auto model = std::dynamic_pointer_cast<InformationContextModel>(
        fixture.model(staticProperty("information", "Information text that is long enough to wrap onto a second line in this row.")));
    model->textMeasurer = &InformationVC::measure;
    auto& row = fixture.row<InformationVC>(model);
    QLabel* text = row.textField();
    // Each pixel width in the range is tried, since one pixel can push a word to the next line.
    // The model measures the text and the label wraps it separately; if they used different
    // widths, the label could need a line more than the row has.
    for (int width = 150; width <= 450; ++width) {
        const int band = int(model->height(width));
        row.resize(width, band + int(model->topPadding + model->bottomPadding));
        QApplication::processEvents();
        // The text gets the row's width less 120, so a row of 150 leaves 30. This is an assertion
        // because the height check below means little once the widths disagree.
        ASSERT_EQ(text->width(), width - 120) << "the text wraps where the row was measured, at width " << width;
        EXPECT_LE(text->heightForWidth(text->width()), band) << "every line shows at width " << width;
    }
}

TEST(ZelvoNSPopup, SelectionAndLook)
{
    ApplicationFirst application;
    ZelvoNSPopup popup;
    std::vector<QString> written;
    popup.selectionChanged = [&](const QString& value) { written.push_back(value); };
    popup.setItems({});
    emit popup.activated(0);
    EXPECT_TRUE(written.empty()) << "no entries never write";

    popup.setItems({ { "Small", "sm" }, { "Also small", "sm" }, { "Large", "lg" } });
    // setSelection is the program's side and must not call selectionChanged; activated, the user's
    // side, does. A value without an entry is kept by selection() although the menu shows none, so
    // displaying it does not lose it.
    popup.setSelection("sm");
    EXPECT_EQ(popup.currentIndex(), 0) << "of two equal values the first shows";
    popup.setSelection("xl");
    EXPECT_EQ(popup.currentIndex(), -1) << "no explicit selection";
    EXPECT_EQ(popup.selection(), "xl") << "kept";
    EXPECT_TRUE(written.empty());
    emit popup.activated(2);
    EXPECT_EQ(written, (std::vector<QString> { "lg" })) << "the value, not the title";

    // Colour precedence is disabled first, then linked, then the plain label colour. The two label
    // colours are computed from the popup's own palette, so the expectations follow the theme in
    // use.
    popup.setLinked(true);
    popup.setEnabled(false);
    EXPECT_EQ(popup.foregroundColor(), TNZelvoExtensionsUI::tertiaryLabelColor(popup.palette())) << "disabled wins over linked";
    popup.setEnabled(true);
    EXPECT_EQ(popup.foregroundColor(), QColor(Qt::white));
    popup.setLinked(false);
    EXPECT_EQ(popup.foregroundColor(), TNZelvoExtensionsUI::labelColor(popup.palette()));

    EXPECT_EQ(popup.sizeHint().width(), 70);
    // From a fixed width of 70 the size hint switches to one that follows the shown title, so
    // selecting Small has to change it.
    popup.setDynamicSize(true);
    EXPECT_EQ(popup.sizeHint().height(), 18);
    const int large = popup.sizeHint().width();
    EXPECT_GT(large, 22);
    popup.setSelection("sm");
    EXPECT_NE(popup.sizeHint().width(), large) << "sized to the title";
}
