/*
 * These tests drive the theme controls as a user would, sending synthetic mouse and key events and
 * reading back both the widget's geometry or colours and the model behind it. The colour tests
 * follow a press, move and release into InspectorColorModel, whose callback reports a shade with
 * its edit phase, and through the chooser that swaps the strip. The spacing tests do the same for
 * SpacingModel, its linked sides and its pop-ups. Events are delivered at once, but some widgets
 * catch up on the next event turn, so those tests pump the loop before reading. Animated values
 * move only when the test advances its animation clock.
 */
#include "support/PaneFixture.h"

#include <TNTailwindUI/InspectorColorView.h>
#include <TNTailwindUI/ThemeColorChooserVC.h>
#include <TNTailwindUI/TypographyPopup.h>
#include <TNTailwindUI/TypographySpacingView.h>

#include <TNTailwind/ZelvoTheme.h>

#include <TNZelvoExtensionsUI/ColorRoles.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace TNTailwind;
using namespace TNTailwindUI;
using namespace TNTailwindUITests;
using namespace TNZelvoUITesting;
using TNZelvoExtensions::Brightness;
using TNZelvoExtensions::EditPhase;
using TypographyEditor::SpacingModel;
using Side = SpacingModel::Side;

namespace {

// A command that only counts: the owner's registration during a pick.
class Recorded final : public QUndoCommand {
public:
    // QUndoStack::push() takes ownership and calls redo(), and the inherited redo() has no
    // children to run here, so pushing one changes the stack and nothing else.
    Recorded() { setText("pick"); }
};

// Sends the event straight to the widget, without window hit testing, so the position may be
// fractional. sendEvent() returns after the handlers have run, which lets a test check the result
// on its next line.
void press(QWidget& widget, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The left button stands both as the cause of the event and among the held buttons, because a
    // press counts its own button as down.
    QMouseEvent event(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(&widget, &event);
}
void move(QWidget& widget, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // No button caused this event, yet the left one is held. The held state is what makes it a
    // drag instead of a hover.
    QMouseEvent event(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(&widget, &event);
}
void hover(QWidget& widget, QPointF at)
{
    // No button is held, so this must not be taken for a drag. Compare move(), which differs only
    // in the held button and the modifiers.
    QMouseEvent event(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}
void release(QWidget& widget, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The left button caused the event and is no longer held. Sent without a press before it, this
    // would not make a click.
    QMouseEvent event(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(&widget, &event);
}

// A strip whose swatch area is exactly 110 wide: 2 + 110 + 18 + 2.
std::unique_ptr<InspectorColorStripView> stripView(const std::shared_ptr<InspectorColorModel>& model, QUndoStack* stack = nullptr)
{
    // Tests that do not look at undo pass no stack. A stack that is passed is kept outside the
    // view, so declare it before the view and it will outlive it.
    auto view = std::make_unique<InspectorColorStripView>(model, stack);
    // The swatches start at x = 2 and the shades stand 10 apart, so the tests write positions as 2
    // + n: n = 5 is the centre of 50, 25 of 200, 55 of 500 and 95 of 900.
    view->resize(132, 24);
    return view;
}

}

// Covers one drag, one click and one drag past both ends on the same view, so the later
// expectations build on the shade and undo steps left by the earlier ones.
TEST(InspectorColorStripView, DragsAndClicksWriteTheModelWithTheirPhaseAndUndoGroups)
{
    PaneEnvironment environment;
    auto brand = std::make_shared<ColorStrip>("brand", "#336699");
    auto model = std::make_shared<InspectorColorModel>(brand, Brightness::fiveHunred);
    QUndoStack stack;
    std::vector<std::pair<int, EditPhase>> reports;
    // The owner registers an undo command for every report, as a theme write would.
    model->valueChanged = [&](Brightness b, EditPhase phase) {
        reports.push_back({ b.rawValue(), phase });
        stack.push(new Recorded);
    };
    auto view = stripView(model, &stack);
    // Stops the test if the width differs, since the pixel positions below are worked out from a
    // 110 wide strip.
    ASSERT_EQ(view->stripRect().width(), 110);
    EXPECT_EQ(view->thumbRect()->center().x(), 2 + 55);

    // +23 from the thumb's centre: centre 78, shade 700; ends there.
    QPointF start(2 + 55, 12);
    press(*view, start);
    move(*view, start + QPointF(10, 0));
    move(*view, start + QPointF(23, 0));
    EXPECT_TRUE(view->isDragging());
    EXPECT_EQ(view->thumbRect()->center().x(), 2 + 78);
    // While the drag runs its shade is held in brightnessDragging. After the release that is empty
    // again and brightness holds the result.
    EXPECT_EQ(model->brightnessDragging.value(), Brightness::sevenHunred);
    EXPECT_TRUE(view->labelRect()); // shown while dragging
    release(*view, start + QPointF(23, 0));
    EXPECT_EQ(model->brightness.value(), Brightness::sevenHunred);
    EXPECT_FALSE(model->brightnessDragging.value());
    EXPECT_EQ(stack.count(), 1); // one step for the whole drag
    // The three children are the two changing reports and the committed one, so the group must
    // stay open until the commit has been reported.
    EXPECT_EQ(stack.command(0)->childCount(), 3);

    // A click on the 200 swatch: committed, no group of its own.
    press(*view, QPointF(2 + 25, 12));
    release(*view, QPointF(2 + 25, 12));
    EXPECT_EQ(model->brightness.value(), Brightness::twoHunred);
    EXPECT_EQ(stack.count(), 2);
    // No children means the command was pushed directly. A click that opened a group would leave a
    // wrapper command around it.
    EXPECT_EQ(stack.command(1)->childCount(), 0);

    // The drag starts at centre 55. Ten further is 65, in the cell of 600, and 23 further is 78,
    // in the cell of 700. The release repeats 700 as committed, and the click adds a single
    // committed 200.
    const std::vector<std::pair<int, EditPhase>> expected { { 600, EditPhase::changing }, { 700, EditPhase::changing },
        { 700, EditPhase::committed }, { 200, EditPhase::committed } };
    EXPECT_EQ(reports, expected);

    // Held at the ends: +80 from 200 (i = 2: hi = 80) and -200.
    press(*view, QPointF(2 + 25, 12));
    move(*view, QPointF(2 + 25 + 200, 12));
    // From centre 25 the move asks for 225, but the thumb may go only 80 further, to 105. That is
    // half a cell short of the strip's end at 110.
    EXPECT_EQ(view->thumbRect()->center().x(), 2 + 105);
    move(*view, QPointF(2 + 25 - 200, 12));
    // The same drag goes on to the other end. The offset counts from the press and not from the
    // held position, so the thumb stops at 5, the centre of the first cell.
    EXPECT_EQ(view->thumbRect()->center().x(), 2 + 5);
    release(*view, QPointF(2 + 25 - 200, 12));
    EXPECT_EQ(model->brightness.value(), Brightness::fifty);
}

// The model has no valueChanged handler here, so nothing is pushed while the drag runs.
TEST(InspectorColorStripView, ADragWithoutRegistrationsLeavesNoUndoStep)
{
    PaneEnvironment environment;
    auto model = std::make_shared<InspectorColorModel>(std::make_shared<ColorStrip>("brand", "#336699"), Brightness::fiveHunred);
    QUndoStack stack;
    // An earlier command lies on the stack, so the test can tell an untouched stack from one where
    // cleaning up after the drag took away too much.
    stack.push(new Recorded);
    auto view = stripView(model, &stack);
    press(*view, QPointF(57, 12));
    move(*view, QPointF(70, 12));
    release(*view, QPointF(70, 12));
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.index(), 1);
    EXPECT_TRUE(stack.canUndo());
    // Count, index and redo state are checked together: an empty group that had been undone but
    // left on the stack would show up as something to redo.
    EXPECT_FALSE(stack.canRedo());
}

// Walks one view through its states in turn: hovered, popover open, without colour, disabled and
// read-only. Each block starts from what the previous one left in the model.
TEST(InspectorColorStripView, StatesLabelSideAndChevron)
{
    PaneEnvironment environment;
    // The label's slide runs on this clock, so its position changes only when the test advances
    // it.
    AnimationClock animations;
    auto brand = std::make_shared<ColorStrip>("brand", "#336699");
    auto model = std::make_shared<InspectorColorModel>(brand, Brightness::fourHunred);
    auto view = stripView(model);
    sendEnter(*view, QPoint(30, 12));
    ASSERT_TRUE(view->labelRect());
    EXPECT_GT(view->labelRect()->center().x(), view->stripRect().center().x()); // 400: trailing
    model->brightness = Brightness::fiveHunred;
    // The label is showing when the shade changes, so it slides to the other end. 100 ms is the
    // whole length of that slide.
    animations.advance(100);
    EXPECT_LT(view->labelRect()->center().x(), view->stripRect().center().x()); // 500: leading
    sendLeave(*view);
    EXPECT_FALSE(view->labelRect());

    std::vector<std::string> calls;
    // These callbacks only record the call. They leave popoverVisible alone, which is why the test
    // sets it by hand before the second click.
    model->showColorPicker = [&] { calls.push_back("show"); };
    model->closeColorPicker = [&] { calls.push_back("close"); };
    QPointF chevron = view->chevronRect().center();
    press(*view, chevron);
    release(*view, chevron);
    model->popoverVisible = true;
    press(*view, chevron);
    release(*view, chevron);
    // The chevron picks its callback by popoverVisible: show while it is false, close once it is
    // true.
    EXPECT_EQ(calls, (std::vector<std::string> { "show", "close" }));

    // No colour: no thumb, no label, but a click still picks and the chevron still opens.
    model->chooseColorStrip(ColorStrip::none());
    EXPECT_FALSE(view->thumbRect());
    sendEnter(*view, QPoint(30, 12));
    EXPECT_FALSE(view->labelRect());
    // 95 is the centre of 900. The shade is kept in the model apart from the strip, so it can be
    // chosen with no colour set.
    press(*view, QPointF(2 + 95, 12));
    release(*view, QPointF(2 + 95, 12));
    EXPECT_EQ(model->brightness.value(), Brightness::nineHunred);

    // Disabled: nothing reacts.
    model->enabled = false;
    EXPECT_FALSE(view->isEnabled());
    // Brings a real colour back first, so the missing thumb below is due to the disabled state and
    // not to the empty strip.
    model->chooseColorStrip(brand);
    EXPECT_FALSE(view->thumbRect());
    press(*view, QPointF(2 + 5, 12));
    release(*view, QPointF(2 + 5, 12));
    // The click was on 50, so a view that still reacted would have changed the 900 left by the
    // earlier click.
    EXPECT_EQ(model->brightness.value(), Brightness::nineHunred);

    // Read-only: one swatch, no thumb, no chevron.
    model->enabled = true;
    model->readOnly = true;
    EXPECT_FALSE(view->thumbRect());
    // Without the chevron its 18 go to the swatch area: 132 less the two margins of 2 is 128.
    EXPECT_EQ(view->stripRect().width(), 128);
    press(*view, QPointF(2 + 5, 12));
    release(*view, QPointF(2 + 5, 12));
    EXPECT_EQ(model->brightness.value(), Brightness::nineHunred);
}

// Uses the hand-driven clock to look at the thumb and the label in the middle of their animations.
TEST(InspectorColorStripView, ThumbMovesToAClickedShadeAndTheLabelSlidesEasingOut)
{
    PaneEnvironment environment;
    AnimationClock animations;
    auto model = std::make_shared<InspectorColorModel>(std::make_shared<ColorStrip>("brand", "#336699"), Brightness::fiveHunred);
    std::vector<std::pair<int, EditPhase>> reports;
    model->valueChanged = [&](Brightness b, EditPhase phase) { reports.push_back({ b.rawValue(), phase }); };
    auto view = stripView(model);
    sendEnter(*view, QPoint(30, 12));
    // Progress 0 is the leading end and 1 the trailing end, with values between them while the
    // label slides.
    EXPECT_EQ(view->labelSideProgress(), 0); // 500: appears at the leading end, no slide

    // A click on 700: the model at once, the thumb from 500's cell (centre 57) to 700's (77) in 0.15 s.
    press(*view, QPointF(2 + 75, 12));
    release(*view, QPointF(2 + 75, 12));
    EXPECT_EQ(model->brightness.value(), Brightness::sevenHunred);
    EXPECT_EQ(reports, (std::vector<std::pair<int, EditPhase>> { { 700, EditPhase::committed } }));
    // No time has passed on the clock, so the thumb still stands on 500 although the model already
    // holds 700.
    EXPECT_EQ(view->thumbRect()->center().x(), 57);
    EXPECT_TRUE(view->isThumbMoving());
    animations.advance(75);
    // Kept for the second click below. The midpoint between 57 and 77 is 67, and easing out must
    // put the thumb beyond it by now.
    double halfWay = view->thumbRect()->center().x();
    EXPECT_GT(halfWay, 67); // ease-out: past half the distance at half the time
    EXPECT_LT(halfWay, 77);
    // A second click mid-way starts from where the thumb stands.
    press(*view, QPointF(2 + 95, 12));
    release(*view, QPointF(2 + 95, 12));
    EXPECT_DOUBLE_EQ(view->thumbRect()->center().x(), halfWay);
    // The second move gets its full 150 ms again, whatever was left of the first one.
    animations.advance(150);
    EXPECT_EQ(view->thumbRect()->center().x(), 97);
    EXPECT_FALSE(view->isThumbMoving());

    // The shown shade crosses 500 while the label shows: it slides to the trailing end in 0.1 s.
    press(*view, QPointF(2 + 25, 12));
    release(*view, QPointF(2 + 25, 12));
    // From 900 to 200 the label has to change ends, but at the moment of the click it has not
    // moved yet.
    EXPECT_EQ(view->labelSideProgress(), 0);
    animations.advance(50);
    EXPECT_GT(view->labelSideProgress(), 0.5);
    EXPECT_LT(view->labelSideProgress(), 1);
    animations.advance(50);
    EXPECT_EQ(view->labelSideProgress(), 1);
    EXPECT_GT(view->labelRect()->center().x(), view->stripRect().center().x());

    // A drag takes the thumb at once; a shade set by the owner, or while the label is hidden, moves nothing.
    press(*view, QPointF(2 + 75, 12));
    release(*view, QPointF(2 + 75, 12));
    // The thumb is still on its way to 700, since the clock was not advanced after the click. The
    // drag counts from 700's centre all the same: 75 + 10 = 85, which is x = 87.
    press(*view, QPointF(2 + 75, 12));
    move(*view, QPointF(2 + 85, 12));
    EXPECT_FALSE(view->isThumbMoving());
    EXPECT_EQ(view->thumbRect()->center().x(), 87);
    release(*view, QPointF(2 + 85, 12));
    model->brightness = Brightness::oneHunred;
    EXPECT_FALSE(view->isThumbMoving());
    // 17 is 2 + 15, the centre of 100, reached without advancing the clock.
    EXPECT_EQ(view->thumbRect()->center().x(), 17);
    sendLeave(*view);
    model->brightness = Brightness::nineHunred;
    // 100 had the label at the trailing end and 900 puts it at the leading one. With the label
    // hidden the side changes at once.
    EXPECT_EQ(view->labelSideProgress(), 0);
}

// Runs one chooser through keys, filter, hover and click. The picks list grows over the whole
// test, so a pick reported twice would break a later comparison.
TEST(ThemeColorChooserVC, KeysHoverAndClicksPickOnce)
{
    PaneEnvironment environment;
    auto theme = environment.theme();
    theme->colorStrips = { std::make_shared<ColorStrip>("Brand", "#336699"), std::make_shared<ColorStrip>("accent", "#AA3366") };
    theme->baseColorStrips = { std::make_shared<ColorStrip>("red", "#FF0000") };
    ThemeColorChooserVC chooser;
    std::vector<std::string> picks;
    chooser.setChooseColor([&](const std::shared_ptr<ColorStrip>& strip) { picks.push_back(strip->name.value()); });
    chooser.setTheme(theme);
    chooser.reloadItems();
    chooser.resize(220, 260);
    showActive(chooser);
    // The four rows are the "none" entry, the theme's two own strips and the one base strip, in
    // that order.
    ASSERT_EQ(chooser.listView()->model()->rowCount(), 4);
    EXPECT_EQ(chooser.listView()->model()->index(0, 0).data().toString(), "none");

    // Counted from row 0 the keys go to 1, to 2 and back to 1, which is "Brand". The keys go to
    // the search field, which passes them on to the list's selection.
    QTest::keyClick(chooser.searchField(), Qt::Key_Down);
    QTest::keyClick(chooser.searchField(), Qt::Key_Down);
    QTest::keyClick(chooser.searchField(), Qt::Key_Up);
    QTest::keyClick(chooser.searchField(), Qt::Key_Return);
    EXPECT_EQ(picks, (std::vector<std::string> { "Brand" }));

    // Capital letters find "red", so the filter ignores case. It also drops the "none" row, which
    // leaves one match for Return to pick.
    QTest::keyClicks(chooser.searchField(), "RE");
    EXPECT_EQ(chooser.listView()->model()->rowCount(), 1);
    QTest::keyClick(chooser.searchField(), Qt::Key_Return);
    EXPECT_EQ(picks.back(), "red");

    chooser.searchField()->clear();
    QTest::keyClicks(chooser.searchField(), "zzz");
    EXPECT_TRUE(chooser.showsNoColors());
    QTest::keyClick(chooser.searchField(), Qt::Key_Return);
    // With no match Return must pick nothing, not even the strip that was selected before the
    // filter.
    EXPECT_EQ(picks.size(), 2u);

    // Clearing the filter through the chooser must also empty the field, or the text and the rows
    // would disagree.
    chooser.setFilter(std::nullopt);
    EXPECT_FALSE(chooser.showsNoColors());
    EXPECT_EQ(chooser.searchField()->text(), "");
    auto* viewport = chooser.listView()->viewport();
    // visualRect() is in viewport coordinates, so the hover and the click below go to the viewport
    // and not to the list itself.
    QPoint third = chooser.listView()->visualRect(chooser.listView()->model()->index(2, 0)).center();
    hover(*viewport, third);
    // Hovering moves the selection only. The pick follows with the click, and just once.
    EXPECT_EQ(chooser.model().selectedIndex(), 2u);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, third);
    EXPECT_EQ(picks, (std::vector<std::string> { "Brand", "red", "accent" }));
}

TEST(ThemeColorChooserVC, NamesShowAsTypedTagsIncluded)
{
    PaneEnvironment environment;
    auto theme = environment.theme();
    // Light swatches, so only the names' letters count as ink below.
    theme->colorStrips = { std::make_shared<ColorStrip>("<b>x</b>", "#EEEEEE"), std::make_shared<ColorStrip>("x", "#EEEEEE") };
    ThemeColorChooserVC chooser;
    chooser.setTheme(theme);
    chooser.reloadItems();
    chooser.resize(220, 260);
    showActive(chooser);
    auto* list = chooser.listView();
    // Looks the row up by its text, so the test does not depend on the order of rows or on the
    // "none" entry.
    auto rowNamed = [&](const QString& name) {
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (list->model()->index(row, 0).data().toString() == name)
                return row;
        // The ASSERT_GE checks below turn this into a test failure before the value is used as a
        // row.
        return -1;
    };
    int tagged = rowNamed("<b>x</b>");
    int plain = rowNamed("x");
    ASSERT_GE(tagged, 0);
    ASSERT_GE(plain, 0);

    // Drawn as rich text the tags would vanish and leave one bold x: count the columns holding dark ink.
    QImage picture = list->viewport()->grab().toImage();
    auto inkColumns = [&](int row) {
        // Clipping to the picture keeps pixel() inside the image if a row reaches past the visible
        // viewport.
        QRect r = list->visualRect(list->model()->index(row, 0)) & picture.rect();
        int columns = 0;
        // QRect::right() is the last column inside the rectangle, so the loop includes it.
        for (int x = r.left(); x <= r.right(); ++x) {
            bool ink = false;
            // One dark pixel settles the column, so the scan down stops there and the column
            // counts once.
            for (int y = r.top(); y <= r.bottom() && !ink; ++y)
                ink = qGray(picture.pixel(x, y)) < 128;
            columns += ink ? 1 : 0;
        }
        return columns;
    };
    // Without this check a plain row with no ink would let any ink in the tagged row pass the
    // comparison below.
    EXPECT_GT(inkColumns(plain), 0);
    // The tagged name has eight characters against one. Asking for four times the columns leaves
    // room for narrow glyphs and for the gaps between letters.
    EXPECT_GT(inkColumns(tagged), 4 * inkColumns(plain)) << inkColumns(tagged) << " against " << inkColumns(plain);
}

// Opens the popover through the model, as the strip's chevron would, then picks with the keyboard.
TEST(InspectorColorViewWithChooser, OpensWithAnEmptyFilterAndAPickSetsOnlyTheStrip)
{
    PaneEnvironment environment;
    auto theme = environment.theme();
    auto sky = std::make_shared<ColorStrip>("Sky", "#88CCFF");
    theme->colorStrips = { sky };
    auto model = std::make_shared<InspectorColorModel>();
    InspectorColorViewWithChooser view(model, theme);
    view.resize(160, 28);
    showActive(view);
    std::vector<std::pair<int, EditPhase>> reports;
    model->valueChanged = [&](Brightness b, EditPhase p) { reports.push_back({ b.rawValue(), p }); };

    model->toggleColorPicker();
    ASSERT_TRUE(view.popover());
    EXPECT_TRUE(view.popover()->isVisible());
    EXPECT_TRUE(model->popoverVisible.value());
    EXPECT_TRUE(view.chooser()->searchField()->text().isEmpty());
    // The anchor takes the view's full height but only x from 128 to 150, so the popover points at
    // that part and not at the whole control.
    EXPECT_EQ(view.popoverAnchor(), QRect(128, 0, 22, 28));

    QTest::keyClicks(view.chooser()->searchField(), "sk");
    QTest::keyClick(view.chooser()->searchField(), Qt::Key_Return);
    // Compares shared pointers: the model must refer to the theme's own strip and not to a copy of
    // it.
    EXPECT_EQ(model->colorStrip.value(), sky);
    EXPECT_FALSE(view.popover()->isVisible());
    EXPECT_FALSE(model->popoverVisible.value());
    // A new strip leaves the shade as it was, so no shade report may go out.
    EXPECT_TRUE(reports.empty());

    // Opened again: the filter is empty.
    model->toggleColorPicker();
    EXPECT_TRUE(view.chooser()->searchField()->text().isEmpty());
    // Two rows, "none" and "Sky", show that the earlier "sk" no longer filters the list.
    EXPECT_EQ(view.chooser()->listView()->model()->rowCount(), 2);
    model->toggleColorPicker();
    EXPECT_FALSE(view.popover()->isVisible());
}

// Separates what the pop-up shows from what it writes: setting items or a selection in code must
// not reach selectionChanged.
TEST(ZelvoNSPopup, ShowsTheFirstMatchAndWritesOnlyTheUsersChoice)
{
    PaneEnvironment environment;
    Typography::ZelvoNSPopup popup;
    std::vector<std::string> writes;
    popup.selectionChanged = [&](const std::string& v) { writes.push_back(v); };
    popup.setItems({});
    EXPECT_EQ(popup.currentIndex(), -1);
    EXPECT_EQ(popup.sizeHint().width(), 70);

    // An item is a title and a value. "twin" shares the value "md" with the first item, so a
    // lookup by value has two candidates and must take the earlier one.
    popup.setItems({ { "md", "md" }, { "-lg", "-lg" }, { "twin", "md" } });
    popup.setSelection("md");
    EXPECT_EQ(popup.currentIndex(), 0);
    popup.setSelection("unknown");
    EXPECT_EQ(popup.currentIndex(), 0);
    EXPECT_TRUE(writes.empty());

    // Emits the signal a combo box sends for a user's choice. Unlike a change of index it also
    // comes when the shown item is chosen again, which is why the next call writes a second time.
    popup.activated(1);
    EXPECT_EQ(writes, (std::vector<std::string> { "-lg" }));
    popup.activated(1); // the shown item again
    EXPECT_EQ(writes.size(), 2u);
    // Adds a row to the combo box alone. Its index 3 lies past the three items given to
    // setItems(), so there is no value to write for it.
    popup.addItem("stray");
    popup.activated(3); // outside the items
    EXPECT_EQ(writes.size(), 2u);

    popup.setItems({ { "a very long title indeed", "x" } });
    // The width is the same 70 as for the empty list, so a long title cannot widen the layout.
    EXPECT_EQ(popup.sizeHint().width(), 70);

    setAppearance(Appearance::light);
    popup.setPalette(QApplication::palette());
    popup.setLinked(true);
    // In the light appearance a linked pop-up needs white text. The unlinked state below goes back
    // to black, with a fainter arrow.
    EXPECT_EQ(popup.titleColor(), QColor(Qt::white));
    popup.setLinked(false);
    EXPECT_EQ(popup.titleColor(), QColor(Qt::black));
    EXPECT_EQ(popup.arrowColor(), QColor::fromRgbF(0, 0, 0, 0.6f));
    popup.setPalette(palette(Appearance::dark));
    EXPECT_EQ(popup.titleColor(), QColor(Qt::white));
    EXPECT_EQ(popup.arrowColor(), QColor(Qt::white));
}

// One view goes from pop-ups to numbers, then through linking, dragging and unlinking. The order
// matters, as the later values depend on the link and the mode set before.
TEST(TypographySpacingView, ModesLinksNumbersAndPlacement)
{
    PaneEnvironment environment;
    AnimationClock animations;
    auto theme = environment.theme();
    auto model = std::make_shared<SpacingModel>();
    model->theme = theme;
    model->top = 10;
    QUndoStack stack;
    Typography::SpacingView view(model, &stack);
    view.resize(view.sizeHint());
    showActive(view);
    // Lets the view place its controls and settle their visibility before positions are read.
    processEventsFor(1);

    QPointF centre = QRectF(view.rect()).center();
    // Offsets are taken from the view's centre, so they hold whatever size hint the view was
    // given.
    EXPECT_EQ(view.controlCentre(Side::left) - centre, QPointF(-55, 0));
    EXPECT_EQ(view.controlCentre(Side::bottom) - centre, QPointF(0, 32.5));
    EXPECT_TRUE(view.spacingPopup(Side::top)->isVisible());
    EXPECT_FALSE(view.numberView(Side::top)->isVisible());
    EXPECT_EQ(view.spacingPopup(Side::top)->popup()->count(), int(model->popupItems().size()));

    // The glyph switches to numbers.
    QPointF glyph = view.glyphRect().center();
    press(view, glyph);
    release(view, glyph);
    processEventsFor(1);
    EXPECT_TRUE(model->useCustomSpacing.value());
    EXPECT_TRUE(view.numberView(Side::top)->isVisible());
    EXPECT_EQ(view.glyphColor(), TNZelvoExtensionsUI::secondaryLabelColor(view.palette()));

    // The top triangle links top to bottom.
    QRectF box = view.linkBox();
    press(view, QPointF(box.center().x(), box.top() + 12));
    release(view, QPointF(box.center().x(), box.top() + 12));
    processEventsFor(1);
    EXPECT_TRUE(model->linkVertical.value());
    // Linking copies the top value, 10, to the bottom, so the pair starts out equal.
    EXPECT_EQ(model->bottom.value(), 10);
    EXPECT_TRUE(view.numberView(Side::bottom)->linked());
    // The link's colours change over in 0.2 s, easing out; the other axis stays as it was.
    using LinkAxis = Typography::SpacingView::LinkAxis;
    auto* bottom = view.numberView(Side::bottom);
    QColor accent = TNZelvoExtensionsUI::accentColor(view.palette());
    EXPECT_EQ(bottom->linkProgress(), 0);
    // The overload taking an axis gives the colour drawn now, and the one taking a bool gives the
    // end colour for unlinked or linked. With no time passed the two agree on unlinked.
    EXPECT_EQ(view.linkLineColor(LinkAxis::vertical), view.linkLineColor(false));
    animations.advance(100);
    EXPECT_GT(bottom->linkProgress(), 0.5);
    EXPECT_LT(bottom->linkProgress(), 1);
    EXPECT_NE(bottom->fillColor(), accent);
    EXPECT_NE(view.linkLineColor(LinkAxis::vertical), view.linkLineColor(true));
    EXPECT_EQ(view.linkLineColor(LinkAxis::horizontal), view.linkLineColor(false));
    // Left belongs to the horizontal pair and must not join in the animation.
    EXPECT_EQ(view.numberView(Side::left)->linkProgress(), 0);
    animations.advance(100);
    EXPECT_EQ(bottom->linkProgress(), 1);
    EXPECT_EQ(bottom->fillColor(), accent);
    EXPECT_EQ(view.linkLineColor(LinkAxis::vertical), view.linkLineColor(true));
    EXPECT_EQ(view.numberView(Side::top)->textColor(), QColor(Qt::white));

    // A drag right on the top number: 15 at the third event, 20 at the last; both sides follow; one undo group.
    auto* number = view.numberView(Side::top);
    stack.clear();
    press(*number, QPointF(10, 9));
    // The moves count from the press at x = 10. In all 20 to the right is two steps of 5, which
    // takes 10 to 20.
    for (double x : { 2, 6, 9, 10, 20 })
        move(*number, QPointF(10 + x, 9));
    release(*number, QPointF(30, 9));
    EXPECT_EQ(model->top.value(), 20);
    EXPECT_EQ(model->bottom.value(), 20);
    // The model has no undo registration attached, so the group around the drag must vanish
    // instead of leaving a step that does nothing.
    EXPECT_EQ(stack.count(), 0); // nobody registered anything: no empty step

    // A click snaps 7 to 5; with Shift a drag moves by one.
    model->setLeft(7);
    auto* left = view.numberView(Side::left);
    press(*left, QPointF(10, 9));
    release(*left, QPointF(10, 9));
    EXPECT_EQ(model->left.value(), 5);
    press(*left, QPointF(10, 9), Qt::ShiftModifier);
    move(*left, QPointF(20, 9), Qt::ShiftModifier);
    release(*left, QPointF(20, 9), Qt::ShiftModifier);
    // The same 10 to the right that would be a step of 5 is a step of 1 with Shift, so 5 becomes
    // 6.
    EXPECT_EQ(model->left.value(), 6);

    // The bottom triangle turns the link off and copies nothing.
    press(view, QPointF(box.center().x(), box.bottom() - 12));
    release(view, QPointF(box.center().x(), box.bottom() - 12));
    EXPECT_FALSE(model->linkVertical.value());
}

// Needs no visible window, because the choice is emitted on the combo box directly and read from
// the model.
TEST(TypographySpacingView, PopupChoicesWriteThroughTheModel)
{
    PaneEnvironment environment;
    auto theme = environment.theme();
    auto model = std::make_shared<SpacingModel>();
    model->theme = theme;
    // Set before the view is made, so the view has to pick the link up from the model and carry a
    // choice for top over to bottom.
    model->linkVertical = true;
    Typography::SpacingView view(model);
    view.resize(view.sizeHint());
    processEventsFor(1);
    auto* popup = view.spacingPopup(Side::top)->popup();
    int four = popup->findText("4");
    ASSERT_GE(four, 0);
    popup->activated(four);
    EXPECT_EQ(model->topSpacingId.value(), "4");
    EXPECT_EQ(model->bottomSpacingId.value(), "4");
    EXPECT_EQ(model->topSpacingNegated, false);
    // The model already holds both sides, but the other pop-up shows the new value only after an
    // event turn.
    processEventsFor(1);
    EXPECT_EQ(view.spacingPopup(Side::bottom)->popup()->currentText(), "4");

    // A new spacing step in the theme refills the pop-ups once, on the next turn.
    int refills = view.popupRefills();
    theme->addSpacing(std::make_shared<Spacing>("roomy", 5));
    theme->addSpacing(std::make_shared<Spacing>("roomier", 6));
    processEventsFor(1);
    // Both steps are added before the loop runs, so two changes may cost only one refill.
    EXPECT_EQ(view.popupRefills(), refills + 1);
    EXPECT_GE(view.spacingPopup(Side::left)->popup()->findText("roomy"), 0);
}

// Guards against cursor changes that leak out of the number fields, by repeating enter, click and
// leave.
TEST(TypographySpacingView, ClicksAndLeavesChangeNoCursorButTheNumbersOwn)
{
    PaneEnvironment environment;
    auto model = std::make_shared<SpacingModel>();
    model->useCustomSpacing = true;
    QWidget parent;
    parent.setCursor(Qt::IBeamCursor);
    // The parent owns the view and deletes it, so there is no smart pointer here.
    auto* view = new Typography::SpacingView(model, nullptr, &parent);
    view->resize(view->sizeHint());
    processEventsFor(1);
    auto* number = view->numberView(Side::right);
    // Ten rounds make an unbalanced push onto the application's cursor stack visible, since one
    // left behind would remain at the end.
    for (int i = 0; i < 10; ++i) {
        sendEnter(*number);
        press(*number, QPointF(5, 5));
        release(*number, QPointF(5, 5));
        sendLeave(*number);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(parent.cursor().shape(), Qt::IBeamCursor);
    // The size cursor is set on the number itself, so the parent's I-beam cursor stays as it was.
    EXPECT_EQ(number->cursor().shape(), Qt::SizeVerCursor);
}

// Shows the three controls side by side and expects a full second without timer events, so nothing
// polls or keeps an animation running.
TEST(ThemeControls, NoTimersFireWhileIdle)
{
    PaneEnvironment environment;
    auto theme = environment.theme();
    auto colorModel = std::make_shared<InspectorColorModel>(std::make_shared<ColorStrip>("brand", "#336699"), Brightness::fiveHunred);
    InspectorColorViewWithChooser color(colorModel, theme);
    color.resize(160, 28);
    auto spacingModel = std::make_shared<SpacingModel>();
    spacingModel->theme = theme;
    Typography::SpacingView spacing(spacingModel);
    spacing.resize(spacing.sizeHint());
    ThemeColorChooserVC chooser;
    chooser.setTheme(theme);
    chooser.reloadItems();
    color.show();
    spacing.show();
    chooser.show();
    // Timers used while the widgets first appear may fire here, before counting starts.
    processEventsFor(50);
    // A focused field's caret blinks on a timer of its own; idle here means no control asked for one.
    chooser.searchField()->clearFocus();

    // Counts timer events delivered to these widgets and their children over one second.
    struct Counter : QObject {
        int timers = 0;
        // Filters see events before their receiver does, so one counter can serve many objects.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Timer)
                ++timers;
            // Returning false lets the event go on to its receiver, so watching does not change
            // behaviour.
            return false;
        }
    } counter;
    for (QWidget* root : std::initializer_list<QWidget*> { &color, &spacing, &chooser }) {
        root->installEventFilter(&counter);
        // findChildren() searches the whole tree below the root, but only as it stands now. A
        // child created later would not be counted.
        for (auto* child : root->findChildren<QObject*>())
            child->installEventFilter(&counter);
    }
    processEventsFor(1000);
    EXPECT_EQ(counter.timers, 0);
}
