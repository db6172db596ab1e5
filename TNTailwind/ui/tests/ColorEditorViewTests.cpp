/*
 * Drives the colour and page editors with synthetic mouse, hover and key input, then checks both
 * the widgets and the theme data behind them. The colour tests share a fixture holding a theme
 * with two custom strips and one base strip, and the view built over it. Input changes a strip,
 * the theme or the shared editor model, and the view follows, so a test runs the event loop
 * briefly before it reads rows again. Tests of fades and slides hold an AnimationClock and step it
 * by hand, which lets them read a value halfway and at its end.
 */
#include "support/PaneFixture.h"

#include <TNTailwindUI/ColorEditorView.h>
#include <TNTailwindUI/EditorKit.h>
#include <TNTailwindUI/InspectorColorView.h>
#include <TNTailwindUI/PageEditorView.h>

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/TailwindEditorUIModel.h>

#include <TNZelvoExtensionsUI/Switch.h>

#include <QColorDialog>
#include <QGroupBox>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace TNTailwind;
using namespace TNTailwindUI;
using namespace TNTailwindUITests;
using namespace TNZelvoUITesting;
using TNZelvoExtensions::Brightness;
using Kind = ColorStripGroup::Kind;

namespace {

// Sends a move with no button pressed straight to the widget, so the result doesn't depend on
// where the real pointer is. The position is local to the widget; the global one is worked out
// from it.
void hover(QWidget& widget, QPointF at)
{
    QMouseEvent event(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Cells have fractional rectangles while a click takes whole pixels, so the centre is rounded,
// which keeps it well away from the cell's edges.
QPoint cellCentre(const ColorSwatchRow& row, Brightness shade) { return row.cellRect(shade).center().toPoint(); }

// Member order matters: the theme is taken from the environment above it, and the view comes last
// so that it is destroyed first, while its model, strips and theme still exist.
struct Palette {
    PaneEnvironment environment;
    std::shared_ptr<ZelvoTheme> theme = environment.theme();
    std::shared_ptr<ColorStrip> brand = std::make_shared<ColorStrip>("Brand", "#336699");
    std::shared_ptr<ColorStrip> accent = std::make_shared<ColorStrip>("accent", "#CC5522");
    std::shared_ptr<ColorStrip> red = std::make_shared<ColorStrip>("red", "#E11D48");
    std::shared_ptr<ColorEditorModel> model;
    std::unique_ptr<ColorEditorView> view;

    // The same style goes to the model and to the view. Tests that want choosers instead of
    // editors pass the inspector style.
    explicit Palette(ColorEditorStyle style = ColorEditorStyle::themeEditor)
        : model(std::make_shared<ColorEditorModel>(style))
    {
        // The strips are in place before the view is built, so its first rows are known: custom 0
        // is brand, custom 1 is accent, and theme 0 is red.
        theme->colorStrips = { brand, accent };
        theme->baseColorStrips = { red };
        view = std::make_unique<ColorEditorView>(theme, model, style);
        view->resize(760, 600);
    }
    // Runs the event loop for a moment so that changes announced by a strip, the theme or the
    // model reach the rows before a test reads them.
    void settle() { processEventsFor(1); }
    // Looks the row up afresh on each call, so an index means the position after the latest
    // change. A row that isn't there makes at() throw, which fails the test instead of reading
    // past the end.
    ColorStripView* row(Kind kind, std::size_t index) { return view->rows(kind).at(index); }
    // Sets both flags together, since the tests treat base strips as locked or unlocked as a
    // whole, and settles so the rows have followed by the time it returns.
    void unlock(bool unlocked)
    {
        theme->canEditBaseSettings = unlocked;
        theme->isDevTheme = unlocked;
        settle();
    }
};

}

TEST(ColorEditorView, WhatTheFlagsGate)
{
    // Nothing is unlocked yet, so the custom row shows what an editable strip offers and the base
    // row what a locked one does.
    Palette p;
    showActive(*p.view);
    auto* custom = p.row(Kind::custom, 0)->editor();
    auto* base = p.row(Kind::theme, 0)->editor();
    ASSERT_TRUE(custom && base);
    // With generated shades there is a single picker, the one for the base colour.
    EXPECT_EQ(custom->swatches()->pickers().size(), 1u);
    EXPECT_TRUE(custom->controls()->removeButton()->isVisibleTo(custom));
    EXPECT_TRUE(custom->controls()->customBox()->isVisibleTo(custom));

    // canEdit false: no pickers; clicks and hovers do nothing, never a field or a pencil.
    EXPECT_TRUE(base->swatches()->pickers().empty());
    sendClick(*base->swatches(), cellCentre(*base->swatches(), Brightness::sevenHunred));
    // 500 is where the strip started; had the click on 700 been taken, the value would now be 700.
    EXPECT_EQ(p.red->brightness.value(), Brightness::fiveHunred);
    sendEnter(*base->title());
    EXPECT_FALSE(base->title()->icon()->hasPicture());
    sendClick(*base->title(), { 5, 5 });
    p.settle();
    // The click on the title must not start a rename, so the model still names no title as being
    // edited.
    EXPECT_FALSE(p.model->titleEditorId.value());
    EXPECT_FALSE(base->title()->nameField()->isVisibleTo(base));
    // canRemove false: no trash and no "Custom"; duplicate is still there and works.
    EXPECT_FALSE(base->controls()->removeButton()->isVisibleTo(base));
    EXPECT_FALSE(base->controls()->customBox()->isVisibleTo(base));
    ASSERT_TRUE(base->controls()->duplicateButton()->isVisibleTo(base));
    base->controls()->duplicateButton()->click();
    p.settle();
    // Duplicating a locked base strip adds the copy to the custom strips: two before, three now.
    // It lands last, at index 2, and keeps the name "red", so both groups now hold a strip of that
    // name.
    EXPECT_EQ(p.view->rows(Kind::custom).size(), 3u);
    EXPECT_EQ(p.row(Kind::custom, 2)->strip()->name.value(), "red");

    // The base header offers no add while locked; rows read-only. Unlocking follows live, rows kept.
    EXPECT_FALSE(p.view->header(Kind::theme)->hasAddItem());
    EXPECT_TRUE(p.view->header(Kind::custom)->hasAddItem());
    // Kept to compare addresses after unlocking. The row must be updated in place, not rebuilt,
    // which is also why the base editor pointer taken earlier can still be used below.
    auto* redRow = p.row(Kind::theme, 0);
    p.unlock(true);
    EXPECT_EQ(p.row(Kind::theme, 0), redRow);
    EXPECT_TRUE(p.view->header(Kind::theme)->hasAddItem());
    EXPECT_EQ(base->swatches()->pickers().size(), 1u);
    EXPECT_TRUE(base->controls()->removeButton()->isVisibleTo(base));
    p.view->header(Kind::theme)->addButton()->click();
    p.settle();
    ASSERT_EQ(p.view->rows(Kind::theme).size(), 2u);
    // A new base strip goes to the front, which pushes red from index 0 to index 1. The removal
    // below therefore takes red away and leaves the new strip.
    EXPECT_EQ(p.row(Kind::theme, 0)->strip()->name.value(), "New Color");
    p.row(Kind::theme, 1)->editor()->controls()->removeButton()->click();
    p.settle();
    ASSERT_EQ(p.view->rows(Kind::theme).size(), 1u);
    // The theme's own list has to shrink with the rows, or the view would show something other
    // than what is stored.
    EXPECT_EQ(p.theme->baseColorStrips.value().size(), 1u);
}

TEST(ColorEditorView, ShadeClicksMoveTheBasePicker)
{
    Palette p;
    showActive(*p.view);
    auto* editor = p.row(Kind::custom, 0)->editor();
    auto* swatches = editor->swatches();
    // A copy of the lightest shade's hex. Moving the base from 500 to 700 regenerates the shades
    // around the same colour, so this one must come out different.
    const std::string before = p.brand->swatches.value().at(Brightness::fifty).hex;

    sendClick(*swatches, cellCentre(*swatches, Brightness::sevenHunred));
    EXPECT_EQ(p.brand->brightness.value(), Brightness::sevenHunred);
    EXPECT_NE(p.brand->swatches.value().at(Brightness::fifty).hex, before);
    ASSERT_EQ(swatches->pickers().size(), 1u);
    auto* well = swatches->pickers().front();
    // The well sits on whole pixels while cells have fractional bounds, hence the tolerance of
    // one.
    EXPECT_NEAR(QRectF(well->geometry()).center().x(), swatches->cellRect(Brightness::sevenHunred).center().x(), 1);
    EXPECT_NEAR(QRectF(well->geometry()).center().y(), 16, 1);
    // The shade click also hands focus to the moved well, so the keyboard continues from there.
    EXPECT_TRUE(well->hasFocus());

    // Custom mode: the switch turns it on, eleven pickers, and a shade click changes nothing.
    editor->controls()->customSwitch()->click();
    EXPECT_TRUE(p.brand->useCustomSwatches.value());
    p.settle();
    // Each shade now has its own well, where the generated mode had one.
    EXPECT_EQ(swatches->pickers().size(), 11u);
    sendClick(*swatches, cellCentre(*swatches, Brightness::twoHunred));
    // The base stays at 700 from the earlier click; clicking 200 would have moved it had custom
    // mode still been off.
    EXPECT_EQ(p.brand->brightness.value(), Brightness::sevenHunred);

    // The slot centres in a 550-point area.
    ColorSwatchRow area(p.brand, p.model);
    // This row stands alone, with no editor to tell it that the strip may be changed. It gets
    // eleven pickers because brand is still in custom mode from the steps above.
    area.setEditable(true);
    area.resize(550, 46);
    area.show();
    p.settle();
    ASSERT_EQ(area.pickers().size(), 11u);
    // 550 points over eleven shades gives 50 each, so the centres run 25, 75, 125 and so on up to
    // 525.
    for (std::size_t i = 0; i < 11; ++i)
        EXPECT_NEAR(QRectF(area.pickers()[i]->geometry()).center().x(), 25 + 50.0 * i, 1) << i;
}

TEST(ColorEditorView, PickersWriteWhatThePanelReportsAndCancelRestores)
{
    Palette p;
    showActive(*p.view);
    auto* swatches = p.row(Kind::custom, 0)->editor()->swatches();
    auto* well = swatches->pickers().front();
    // Copied before the panel opens, because the strip's colour changes while the panel is up and
    // this is what cancelling must bring back.
    const Platform::Color opening = p.brand->color.value();
    well->click();
    // One dialog serves the wells: the same reference is used again further down for the well of a
    // custom shade.
    QColorDialog& panel = TNZelvoExtensionsUI::ColorPanel::dialog();
    ASSERT_TRUE(well->isActive());
    // Changing the dialog's current colour is announced at once, so the strip must follow before
    // anything is accepted. Red 200 becomes 200 / 255, about 0.784, and alpha 128 about 0.502.
    panel.setCurrentColor(QColor(200, 10, 10, 128));
    EXPECT_NEAR(p.brand->color.value().red, 200 / 255.0, 1e-3);
    EXPECT_NEAR(p.brand->color.value().alpha, 128 / 255.0, 1e-2);
    // Rejecting has to undo a colour that was already written to the strip, not just close the
    // dialog.
    panel.reject();
    EXPECT_NEAR(p.brand->color.value().red, opening.red, 1e-3);
    EXPECT_NEAR(p.brand->color.value().blue, opening.blue, 1e-3);

    // A custom shade's well writes that shade; the generated ones stay.
    p.brand->useCustomSwatches = true;
    // The wells for the separate shades appear only once the view has seen the flag; until then
    // there is a single picker and index 3 would throw.
    p.settle();
    const auto generated = p.brand->swatches.value().at(Brightness::threeHunred).hex;
    // Pickers are in shade order from the lightest: 50, 100, 200, 300, so index 3 is 300.
    auto* shade300 = swatches->pickers().at(3);
    shade300->click();
    panel.setCurrentColor(QColor(0, 255, 0));
    panel.accept();
    // Compared exactly, since 0 and 255 become 0 and 1 with no rounding.
    EXPECT_EQ(p.brand->customSwatchColor(Brightness::threeHunred), (Platform::Color { 0, 1, 0, 1 }));
    // Custom shades are stored beside the generated ones, so the generated 300 is the same as
    // before the custom colour was accepted.
    EXPECT_EQ(p.brand->swatches.value().at(Brightness::threeHunred).hex, generated);
}

TEST(ColorEditorView, RenamingInPlace)
{
    Palette p;
    AnimationClock animations;
    showActive(*p.view);
    auto* a = p.row(Kind::custom, 0)->editor()->title();
    auto* b = p.row(Kind::custom, 1)->editor()->title();

    sendEnter(*a);
    // A single millisecond is enough for the pencil to be set on the icon, even though it is still
    // almost transparent.
    animations.advance(1);
    EXPECT_EQ(a->icon()->symbolName(), "pencil.circle");
    sendClick(*a, { 5, 5 });
    p.settle();
    ASSERT_TRUE(a->nameField()->isVisible());
    EXPECT_TRUE(a->nameField()->hasFocus());
    EXPECT_EQ(a->icon()->symbolName(), "checkmark.circle");
    QLineEdit* field = a->nameField();
    // The field opens with the old name in it; selecting everything makes the first key replace
    // "Brand" instead of adding to it.
    field->selectAll();
    const QString typed = "abcdefghijklmnopqrst";
    for (int i = 0; i < typed.size(); ++i) {
        // Each key must reach the strip at once, before the event loop runs: after the third one
        // the name is "abc".
        QTest::keyClick(field, typed[i].toLatin1());
        EXPECT_EQ(p.brand->name.value(), typed.left(i + 1).toStdString());
        p.settle(); // the strip's and the theme's announcements are shown between keystrokes
    }
    // Every keystroke renames the strip and so notifies the view that holds the field. The title
    // and field must be the same objects afterwards, or focus and cursor would be lost in the
    // middle of typing.
    EXPECT_EQ(p.row(Kind::custom, 0)->editor()->title(), a);
    EXPECT_EQ(a->nameField(), field);
    EXPECT_TRUE(field->hasFocus());
    // Twenty letters were typed. A field rewritten from the strip on each change could have moved
    // the cursor elsewhere.
    EXPECT_EQ(field->cursorPosition(), 20);

    // Clicking B ends A (the typed name stays) and starts B.
    sendClick(*b, { 5, 5 });
    p.settle();
    EXPECT_FALSE(a->nameField()->isVisible());
    EXPECT_EQ(p.brand->name.value(), typed.toStdString());
    ASSERT_TRUE(b->nameField()->hasFocus());
    // Escape restores the saved name, even after emptying.
    b->nameField()->selectAll();
    QTest::keyClick(b->nameField(), Qt::Key_Backspace);
    // An empty name is written to the strip like any other text, so Escape below has something
    // real to undo.
    EXPECT_EQ(p.accent->name.value(), "");
    QTest::keyClick(b->nameField(), Qt::Key_Escape);
    p.settle();
    EXPECT_EQ(p.accent->name.value(), "accent");
    // Ending the rename also clears the id in the shared model, which is how the titles agree on
    // the one being edited.
    EXPECT_FALSE(p.model->titleEditorId.value());
    EXPECT_EQ(b->nameLabel()->text(), "accent");
    // Return keeps a duplicate name.
    sendClick(*b, { 5, 5 });
    p.settle();
    b->nameField()->selectAll();
    // Gives accent the very name that brand now has; Return must neither refuse nor alter it.
    QTest::keyClicks(b->nameField(), QString::fromStdString(typed.toStdString()));
    QTest::keyClick(b->nameField(), Qt::Key_Return);
    p.settle();
    EXPECT_EQ(p.accent->name.value(), typed.toStdString());
    EXPECT_FALSE(b->nameField()->isVisible());
}

TEST(ColorEditorView, InspectorStyleChooser)
{
    Palette p(ColorEditorStyle::inspector);
    AnimationClock animations;
    // A custom strip that shares its name with the base red but not its colour, to show that
    // selection and hover go by name and so mark both rows.
    auto red2 = std::make_shared<ColorStrip>("red", "#FF0000");
    // Replaces brand and accent with brand and the twin, so custom index 1 is now the twin.
    p.theme->colorStrips = { p.brand, red2 };
    p.settle();
    showActive(*p.view);
    EXPECT_EQ(p.view->widget()->layout()->contentsMargins().left(), 10);
    std::vector<std::string> calls;
    // Records each report, so the check below catches a second call as well as a wrong name.
    p.model->selectColorStrip = [&](const std::string& name) { calls.push_back(name); };
    auto* base = p.row(Kind::theme, 0)->chooser();
    auto* twin = p.row(Kind::custom, 1)->chooser();
    ASSERT_TRUE(base && twin);
    EXPECT_FALSE(p.row(Kind::theme, 0)->editor()); // whatever the flags say
    EXPECT_EQ(base->swatches()->height(), 40);
    // The strip is named "red"; the chooser shows it with a capital, while the callback gets the
    // name in lower case.
    EXPECT_EQ(base->titleLabel()->text(), "Red");

    sendClick(*base->swatches(), cellCentre(*base->swatches(), Brightness::threeHunred));
    p.settle();
    EXPECT_EQ(calls, (std::vector<std::string> { "red" }));
    EXPECT_TRUE(base->showsRing());
    EXPECT_TRUE(twin->showsRing()); // the same standardized name
    EXPECT_FALSE(p.row(Kind::custom, 0)->chooser()->showsRing());
    // A click on the 300 cell selects the strip only. The model's selected shade stays empty.
    EXPECT_FALSE(p.model->selectedBrightness.value());

    // Hovering hides the strip's titles (both strips of that name); entering another shows them again.
    hover(*base->swatches(), cellCentre(*base->swatches(), Brightness::sixHunred));
    p.settle();
    // The title fade lasts 140 ms, so this step takes it to its end and the labels are really
    // hidden, not just faint.
    animations.advance(140);
    EXPECT_EQ(p.model->hoveredBrightness.value(), Brightness::sixHunred);
    EXPECT_FALSE(base->titleLabel()->isVisibleTo(base));
    EXPECT_FALSE(twin->titleLabel()->isVisibleTo(twin));
    auto* brand = p.row(Kind::custom, 0)->chooser();
    // Only one strip is hovered at a time, so entering brand ends the hover of both reds without
    // any leave event being sent.
    hover(*brand->swatches(), cellCentre(*brand->swatches(), Brightness::fifty));
    p.settle();
    animations.advance(140);
    EXPECT_TRUE(base->titleLabel()->isVisibleTo(base));
    EXPECT_FALSE(brand->titleLabel()->isVisibleTo(brand));

    // The style can change under a live view: rows become editors.
    p.model->style = ColorEditorStyle::themeEditor;
    p.settle();
    // The row is looked up again, because the chooser pointers taken above belong to the earlier
    // style.
    EXPECT_TRUE(p.row(Kind::custom, 0)->editor());
    EXPECT_EQ(p.view->widget()->layout()->contentsMargins().left(), 10); // the padding follows the display only
}

TEST(ColorStripTitle, ThePencilFadesInAndOutEasingOut)
{
    Palette p;
    // Animation time now moves only when advance is called, so the opacities below don't depend on
    // how fast the test runs.
    AnimationClock animations;
    p.unlock(false);
    showActive(*p.view);
    auto* title = p.row(Kind::custom, 0)->editor()->title();

    // Entering: the pencil fades in over 0.2 s, past half its opacity at half the time.
    sendEnter(*title);
    // No time has passed since the pointer entered, so the fade has started but stands exactly at
    // its first value.
    EXPECT_EQ(title->pencilOpacity(), 0);
    animations.advance(100);
    // At 100 of 200 ms a linear fade would be at exactly 0.5. Being above it shows that the curve
    // starts fast and slows towards the end.
    EXPECT_GT(title->pencilOpacity(), 0.5);
    EXPECT_LT(title->pencilOpacity(), 1);
    EXPECT_EQ(title->icon()->symbolName(), "pencil.circle");
    animations.advance(100);
    EXPECT_EQ(title->pencilOpacity(), 1);
    EXPECT_FALSE(title->icon()->graphicsEffect()); // at rest drawn plainly
    // Leaving: it stays drawn while it fades out, then goes.
    sendLeave(*title);
    animations.advance(100);
    EXPECT_GT(title->pencilOpacity(), 0);
    // The same curve downwards: most of the change comes early, so halfway through less than half
    // the opacity is left.
    EXPECT_LT(title->pencilOpacity(), 0.5);
    EXPECT_EQ(title->icon()->symbolName(), "pencil.circle");
    animations.advance(100);
    EXPECT_EQ(title->pencilOpacity(), 0);
    EXPECT_TRUE(title->icon()->symbolName().isEmpty());

    // Return ends renaming and takes the pencil away at once; the checkmark never fades.
    sendEnter(*title);
    // Lets the pencil finish fading in, so the click replaces a fully shown picture with the
    // checkmark.
    animations.advance(200);
    sendClick(*title, { 5, 5 });
    p.settle();
    EXPECT_EQ(title->icon()->symbolName(), "checkmark.circle");
    EXPECT_FALSE(title->icon()->graphicsEffect());
    QTest::keyClick(title->nameField(), Qt::Key_Return);
    // Read straight after the key, with no settling and no clock step, which is what shows that
    // nothing is fading.
    EXPECT_EQ(title->pencilOpacity(), 0);
    EXPECT_TRUE(title->icon()->symbolName().isEmpty());

    // A read-only title never shows it.
    auto* base = p.row(Kind::theme, 0)->editor()->title();
    sendEnter(*base);
    // Half the fade time: an editable title would be past 0.5 by now, so a zero means that no fade
    // was started.
    animations.advance(100);
    EXPECT_EQ(base->pencilOpacity(), 0);
    EXPECT_TRUE(base->icon()->symbolName().isEmpty());
}

TEST(ColorStripChooserView, HoverFadesTitlesAndIndicatorsEasingOut)
{
    Palette p(ColorEditorStyle::inspector);
    AnimationClock animations;
    showActive(*p.view);
    auto* brand = p.row(Kind::custom, 0)->chooser();
    auto* red = p.row(Kind::theme, 0)->chooser();
    ASSERT_TRUE(brand && red);

    // Entering brand's 700: its title fades out and the cell's indicator in, both in 0.14 s.
    hover(*brand->swatches(), cellCentre(*brand->swatches(), Brightness::sevenHunred));
    p.settle();
    EXPECT_EQ(brand->titleOpacity(), 1);
    EXPECT_EQ(brand->swatches()->indicatorOpacity(Brightness::sevenHunred), 0);
    // Half of the 140 ms fade. Easing out puts the falling title below 0.5 and the rising
    // indicator above it, where a linear fade would have both at 0.5.
    animations.advance(70);
    EXPECT_GT(brand->titleOpacity(), 0);
    EXPECT_LT(brand->titleOpacity(), 0.5);
    // The label has to stay in place until its fade ends; hiding it at once would cut the
    // animation off.
    EXPECT_TRUE(brand->titleLabel()->isVisibleTo(brand));
    EXPECT_GT(brand->swatches()->indicatorOpacity(Brightness::sevenHunred), 0.5);
    EXPECT_LT(brand->swatches()->indicatorOpacity(Brightness::sevenHunred), 1);
    animations.advance(70);
    EXPECT_EQ(brand->titleOpacity(), 0);
    EXPECT_FALSE(brand->titleLabel()->isVisibleTo(brand));
    EXPECT_EQ(brand->swatches()->indicatorOpacity(Brightness::sevenHunred), 1);

    // Moving on to 800, then to red: the cell left fades out while the next fades in; brand's title comes back.
    hover(*brand->swatches(), cellCentre(*brand->swatches(), Brightness::eightHunred));
    p.settle();
    animations.advance(70);
    const double leaving = brand->swatches()->indicatorOpacity(Brightness::sevenHunred);
    EXPECT_GT(leaving, 0);
    EXPECT_LT(leaving, 0.5);
    EXPECT_GT(brand->swatches()->indicatorOpacity(Brightness::eightHunred), 0.5);
    // Moving between cells of one strip is still the same hover, so the title stays hidden and
    // only the indicators change.
    EXPECT_EQ(brand->titleOpacity(), 0);
    // Finishes the fade between the two cells first, so 800 starts from full opacity when the
    // pointer goes to red.
    animations.advance(70);
    hover(*red->swatches(), cellCentre(*red->swatches(), Brightness::fifty));
    p.settle();
    animations.advance(70);
    EXPECT_GT(brand->titleOpacity(), 0.5);
    EXPECT_LT(brand->titleOpacity(), 1);
    EXPECT_LT(brand->swatches()->indicatorOpacity(Brightness::eightHunred), 0.5);
    EXPECT_LT(red->titleOpacity(), 0.5);
    animations.advance(70);
    EXPECT_EQ(brand->titleOpacity(), 1);
    // At full opacity the effect is taken off again, so a resting title is drawn directly.
    EXPECT_FALSE(brand->titleLabel()->graphicsEffect());
    EXPECT_EQ(brand->swatches()->indicatorOpacity(Brightness::eightHunred), 0);
    EXPECT_EQ(red->swatches()->indicatorOpacity(Brightness::fifty), 1);

    // The selection's indicator shows at once: only the pointer fades.
    p.model->selectedColorStrip = p.brand->standardizedColorName();
    p.model->selectedBrightness = Brightness::twoHunred;
    p.settle();
    // No clock step comes before this check; a selection that faded in would still read 0 here.
    EXPECT_EQ(brand->swatches()->indicatorOpacity(Brightness::twoHunred), 1);
    // A hover set while the palette is hidden shows at once when it comes back.
    p.view->hide();
    // Tells the model directly, as a hidden palette gets no pointer events of its own.
    p.model->chooserEntered(*p.brand, Brightness::fifty);
    p.settle();
    p.view->show();
    EXPECT_EQ(brand->titleOpacity(), 0);
    EXPECT_EQ(brand->swatches()->indicatorOpacity(Brightness::fifty), 1);
}

TEST(ColorEditorView, DuplicateAndRemoveFadeAndSlideRowsAddingShowsAtOnce)
{
    Palette p;
    AnimationClock animations;
    showActive(*p.view);
    // Searches by object name at every call, so it reports the pictures that exist at that moment.
    auto picturesOfRemovedRows = [&] { return p.view->widget()->findChildren<QWidget*>("removedRow"); };

    // Duplicate: the copy's row fades in over 0.1 s, past half at half the time; the rows already there stay opaque.
    const auto before = p.view->rows(Kind::custom);
    auto* accentRow = p.row(Kind::custom, 1);
    // The header's parent is the container of the whole group, so its position shows how far the
    // entire group slides.
    auto* themeGroup = p.view->header(Kind::theme)->parentWidget();
    const int accentWas = accentRow->y();
    const int groupWas = themeGroup->y();
    p.row(Kind::custom, 0)->editor()->controls()->duplicateButton()->click();
    p.settle();
    ASSERT_EQ(p.view->rows(Kind::custom).size(), 3u);
    ColorStripView* copy = nullptr;
    // The copy is whichever row wasn't there before. This relies on the old rows keeping their
    // addresses when the list changes.
    for (auto* row : p.view->rows(Kind::custom))
        if (std::find(before.begin(), before.end(), row) == before.end())
            copy = row;
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->opacity(), 0);
    for (auto* row : before)
        EXPECT_EQ(row->opacity(), 1);
    // The rows after the copy and the "Theme Colors" group slide down to their new places.
    ASSERT_EQ(p.row(Kind::custom, 2), accentRow);
    EXPECT_EQ(accentRow->y(), accentWas); // where it stood, the copy now under it
    EXPECT_EQ(copy->y(), accentWas);
    animations.advance(50);
    // At 50 of 100 ms. The full distance is the copy's height plus the gap of 4 between rows: for
    // a row 46 high that is 50, and easing out puts accent more than 25 down.
    EXPECT_GT(accentRow->y(), accentWas + (copy->height() + 4) / 2);
    EXPECT_LT(accentRow->y(), accentWas + copy->height() + 4);
    // The group below slides by the same distance, so the gap between the groups doesn't open or
    // close abruptly.
    EXPECT_GT(themeGroup->y(), groupWas);
    EXPECT_LT(themeGroup->y(), groupWas + copy->height() + 4);
    EXPECT_GT(copy->opacity(), 0.5);
    EXPECT_LT(copy->opacity(), 1);
    EXPECT_TRUE(copy->graphicsEffect());
    animations.advance(50);
    EXPECT_EQ(copy->opacity(), 1);
    EXPECT_FALSE(copy->graphicsEffect());
    EXPECT_EQ(accentRow->y(), accentWas + copy->height() + 4);

    // Remove: the row goes at once and its picture fades where it stood, then is gone.
    const QRect stood = copy->geometry();
    // The geometry was saved first because the copy must not be used once its row has been
    // removed.
    copy->editor()->controls()->removeButton()->click();
    p.settle();
    ASSERT_EQ(p.view->rows(Kind::custom).size(), 2u);
    auto pictures = picturesOfRemovedRows();
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0]->geometry(), stood);
    // QRect::bottom() is the last row of pixels inside, so one more is the first below, plus the
    // gap of 4. With y 100 and height 46, bottom is 145 and the next row starts at 150.
    EXPECT_EQ(accentRow->y(), stood.bottom() + 1 + 4); // the next row slides up into the removed one's place
    EXPECT_TRUE(pictures[0]->testAttribute(Qt::WA_TransparentForMouseEvents));
    animations.advance(50);
    // The picture is found as a plain QWidget, so its opacity is read through the property system.
    EXPECT_GT(pictures[0]->property("opacity").toDouble(), 0);
    EXPECT_LT(pictures[0]->property("opacity").toDouble(), 0.5);
    EXPECT_GT(accentRow->y(), stood.y());
    // Upwards the curve is the same: halfway through the time, less than half the distance is
    // left.
    EXPECT_LT(accentRow->y(), stood.y() + (stood.height() + 4) / 2);
    animations.advance(50);
    // Deferred deletions wait for the event loop, so they are delivered by hand here; otherwise a
    // finished picture could still be found as a child.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(accentRow->y(), accentWas);
    EXPECT_TRUE(picturesOfRemovedRows().empty());

    // Adding runs without animation, and so does a remove refused by the base lock followed by an add.
    p.view->header(Kind::custom)->addButton()->click();
    p.settle();
    EXPECT_EQ(p.view->rows(Kind::custom).back()->opacity(), 1);
    // click() also works on a hidden button, so the request does arrive and the lock has to turn
    // it down. An animation prepared for it must not carry over to the add that follows.
    p.row(Kind::theme, 0)->editor()->controls()->removeButton()->click(); // hidden while locked: refused
    p.view->header(Kind::custom)->addButton()->click();
    p.settle();
    EXPECT_EQ(p.view->rows(Kind::custom).back()->opacity(), 1);
    EXPECT_TRUE(picturesOfRemovedRows().empty());
}

TEST(PageEditorView, BoxesFollowTheBaseLockLive)
{
    PaneEnvironment environment;
    auto theme = environment.theme();
    auto model = TailwindEditorUIModel::make();
    PageEditorView view(theme, model);
    // Both boxes must exist before their controls are read.
    ASSERT_TRUE(view.customBox()->box() && view.themeBox()->box());
    EXPECT_FALSE(view.customBox()->lightControl()->strip()->isInteractive() == false);
    EXPECT_FALSE(view.themeBox()->lightControl()->strip()->isInteractive());
    EXPECT_FALSE(view.themeBox()->darkControl()->strip()->isInteractive());
    // No events are processed between this assignment and the checks, so the controls must follow
    // the theme directly.
    theme->canEditBaseSettings = true;
    EXPECT_TRUE(view.themeBox()->lightControl()->strip()->isInteractive());
    EXPECT_TRUE(view.themeBox()->darkControl()->strip()->isInteractive());
    theme->canEditBaseSettings = false;
    EXPECT_FALSE(view.themeBox()->darkControl()->strip()->isInteractive());
    EXPECT_EQ(view.themeBox()->lightControl()->height(), 28);
    // Opening wrote nothing.
    EXPECT_FALSE(theme->page.value()->backgroundColor());

    // A detached model shows no box.
    PageBackgroundModel detached;
    // Only the first argument is null; the page is a real one, so it is the missing first argument
    // that leaves the view without a box.
    detached.setup(nullptr, theme->page.value());
    BackgroundColorView empty(detached, "Detached", 150, 150);
    EXPECT_FALSE(empty.box());
}

TEST(ColorEditorView, IdleShowsNoTimers)
{
    // Installed on the application, this sees events before the objects they are meant for, and
    // the class name in the failure points to the widget whose timer is running.
    struct TimerCounter : QObject {
        int count = 0;
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (event->type() == QEvent::Timer) {
                ++count;
                ADD_FAILURE() << "timer event for a " << object->metaObject()->className();
            }
            // Returning false passes the event on, so counting doesn't change how the widgets
            // behave.
            return false;
        }
    };
    Palette editor;
    editor.view->show();
    Palette inspector(ColorEditorStyle::inspector);
    inspector.view->show();
    PageEditorView page(editor.theme, TailwindEditorUIModel::make());
    page.show();
    // Showing the views may start short timers of its own; these get time to run out before
    // counting begins.
    processEventsFor(50);
    // A focused text field blinks its cursor with a timer, which would be counted although the
    // editors themselves are idle.
    if (auto* focused = QApplication::focusWidget())
        focused->clearFocus();
    TimerCounter counter;
    qApp->installEventFilter(&counter);
    processEventsFor(1000);
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.count, 0);
}
