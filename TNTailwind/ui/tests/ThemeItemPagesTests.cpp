/*
 * These tests run the theme pages for font families, font styles and shadows through one shared
 * fixture, which fills a theme, builds the page on it and offers clicks, menus and row names as
 * helpers. An action goes in through the list, the toolbar or the detail form, and the result is
 * read from the theme, from the editor model's selection and from the widgets. Rows and detail
 * follow the theme on the next event turn, so a change has to be settled before the widgets are
 * read. Several tests also check that overriding a base item gives an independent copy and that
 * locked base items cannot be edited.
 */
#include "support/PaneFixture.h"

#include <TNTailwindUI/FontFamilyEditorView.h>
#include <TNTailwindUI/FontFilesView.h>
#include <TNTailwindUI/FontStyleEditorView.h>
#include <TNTailwindUI/GoogleFontView.h>
#include <TNTailwindUI/ShadowEditor.h>
#include <TNTailwindUI/ShadowEditorView.h>
#include <TNTailwindUI/ThemeItemListView.h>

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/TailwindEditorUIModel.h>

#include <TNZelvoExtensionsUI/Stepper.h>
#include <TNZelvoExtensionsUI/Switch.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace TNTailwind;
using namespace TNTailwindUI;
using namespace TNTailwindUITests;
using namespace TNZelvoUITesting;
using Kind = ThemeSection::Kind;

namespace {

// A shown page over a small theme, for any of the page views. The view must offer list(), detail()
// and noSelectionLabel() and take the theme and the model in its constructor.
template <class View>
struct TestPage {
    // Stays the first member: the initializer of theme calls it, and members are initialised in
    // the order they are declared.
    PaneEnvironment environment;
    std::shared_ptr<ZelvoTheme> theme = environment.theme();
    std::shared_ptr<TailwindEditorUIModel> model = TailwindEditorUIModel::make();
    std::unique_ptr<View> view;

    TestPage()
    {
        auto font = std::make_shared<GoogleFont>();
        font->family = "Inter";
        auto heading = std::make_shared<FontFamily>("heading", std::shared_ptr<const GoogleFont>(font));
        // The null pointer is typed so that the web font constructor is chosen over the one taking
        // font names. The result is a google family with no web font attached.
        auto detached = std::make_shared<FontFamily>("display", std::shared_ptr<const GoogleFont>());
        theme->baseFontFamilies = { heading, detached, std::make_shared<FontFamily>("body", "Georgia, serif") };
        // "lg" has a line height and "xl" has none, so both forms of the optional value are in the
        // theme.
        auto lg = std::make_shared<FontStyle>("lg", 1.125);
        lg->lineHeight = 1.75;
        theme->baseFontStyles = { lg, std::make_shared<FontStyle>("xl", 1.25) };
        // "md" has two layers and "lg" one, so copying the first shadow has to carry over more
        // than one layer.
        theme->baseShadows = { Shadow::fromCSS("md", "0 4px 6px -1px rgb(0 0 0 / 0.1), 0 2px 4px -2px rgb(0 0 0 / 0.1)"),
            Shadow::fromCSS("lg", "0 10px 15px -3px rgb(0 0 0 / 0.1)") };
        view = std::make_unique<View>(theme, model);
        view->resize(900, 620);
        view->show();
        settle();
    }
    // Takes the view down while the theme, the model and the environment it was built on still
    // exist.
    ~TestPage() { view.reset(); }

    // Runs the event loop briefly, so that updates queued by the last change reach the rows and
    // the detail.
    void settle() { processEventsFor(1); }
    ThemeItemListView& list() { return *view->list(); }
    ThemeItemSectionsModel& rows() { return list().itemModel(); }
    // Reads the titles through the item model, in row order, so a test compares what the list
    // would show and not what the theme holds.
    std::vector<std::string> names(Kind kind)
    {
        std::vector<std::string> result;
        auto parent = rows().sectionIndex(kind);
        for (int row = 0; row < rows().rowCount(parent); ++row)
            result.push_back(rows().index(row, 0, parent).data().toString().toStdString());
        return result;
    }
    std::string idAt(Kind kind, int row) { return rows().idAt(rows().index(row, 0, rows().sectionIndex(kind))); }
    // Goes through a real mouse click on the row, so selection takes the same path as for a user.
    void click(Kind kind, int row)
    {
        auto index = rows().index(row, 0, rows().sectionIndex(kind));
        // The row has to be in view first, since the click goes to its place in the viewport.
        list().scrollTo(index);
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().visualRect(index).center());
        settle();
    }
    // Returns the entries' texts, or an empty list when there is no menu for the id. It also fails
    // the test for an entry without an icon.
    std::vector<std::string> menu(const std::string& id)
    {
        std::vector<std::string> texts;
        // makeMenu() hands the menu over to the caller, so it is held here and deleted on return.
        std::unique_ptr<QMenu> made(list().makeMenu(id));
        if (made)
            for (auto* action : made->actions()) {
                EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
                texts.push_back(action->text().toStdString());
            }
        return texts;
    }
    // Triggers the entry without opening the menu, because a menu that is executed would block the
    // test until it closes.
    void runMenu(const std::string& id, int entry)
    {
        std::unique_ptr<QMenu> made(list().makeMenu(id));
        made->actions().at(entry)->trigger();
        settle();
    }
    // Both halves are needed: the label must be visible and the detail gone, so a page showing
    // both at once does not pass.
    bool showsNoSelection() { return view->noSelectionLabel()->isVisible() && !view->detail(); }
};

// Enters the text key by key, so the field reports every stage in between. Typing "12" over a
// selection passes through "1".
void type(QLineEdit& field, const QString& text)
{
    field.setFocus();
    field.selectAll();
    // keyClicks() with no text would send nothing and leave the selected content in place, so an
    // empty text is entered by deleting the selection.
    if (text.isEmpty())
        QTest::keyClick(&field, Qt::Key_Backspace);
    else
        QTest::keyClicks(&field, text);
}

// The whole text in one edit, as a paste gives it.
void paste(QLineEdit& field, const QString& text)
{
    field.setFocus();
    field.selectAll();
    field.insert(text);
}

// Stands for a user's choice in a combo box. A missing title fails the test and returns from this
// helper, but the calling test goes on.
void choose(QComboBox& picker, const QString& title)
{
    const int index = picker.findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    picker.setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which marks a choice by the user. Emitting it
    // by hand also covers choosing the item that is already shown.
    emit picker.activated(index);
}

}

// Follows the family list through its ways of adding, then overriding and removing. The counts and
// row numbers below depend on the families added before.
TEST(FontFamilyEditorView, AddsRemovalAndOverrides)
{
    TestPage<FontFamilyEditorView> page;
    EXPECT_TRUE(page.showsNoSelection());
    EXPECT_EQ(page.view->noSelectionLabel()->text(), "No selection");
    EXPECT_EQ(page.view->toolbarAction()->text(), "Add Font");

    page.view->toolbarAction()->trigger();
    page.settle();
    ASSERT_EQ(page.theme->fontFamilies.value().size(), 1u);
    EXPECT_EQ(page.theme->fontFamilies.value()[0]->name.value(), "sans");
    EXPECT_EQ(page.theme->fontFamilies.value()[0]->fontNames(), "Arial, sans-serif");
    EXPECT_EQ(page.names(Kind::custom), (std::vector<std::string> { "sans" }));
    // Adding from the toolbar leaves the selection empty, unlike the section's own button below.
    EXPECT_TRUE(page.showsNoSelection());

    // The custom "plus.app" adds and selects, showing kind "Font Names" with the names pane.
    QTest::mouseClick(page.list().addButton(Kind::custom), Qt::LeftButton);
    page.settle();
    // New custom families go to the end of the list, so the last one is the one just added.
    auto added = page.theme->fontFamilies.value().back();
    EXPECT_EQ(page.model->selectedFontFamily.value(), added);
    auto* detail = page.view->familyDetail();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->header()->kindPicker()->currentText(), "Font Names");
    // This check makes the static_cast on the next line valid.
    ASSERT_TRUE(dynamic_cast<FontNameList*>(detail->pane()));
    EXPECT_EQ(static_cast<FontNameList*>(detail->pane())->namesField()->text(), "Arial, sans-serif");
    EXPECT_EQ(page.list().selectedId(), added->id);

    // The theme "plus.app" only with base editing, at the top of the theme section.
    EXPECT_TRUE(page.list().addButton(Kind::theme)->isHidden());
    page.theme->canEditBaseSettings = true;
    page.settle();
    EXPECT_FALSE(page.list().addButton(Kind::theme)->isHidden());
    QTest::mouseClick(page.list().addButton(Kind::theme), Qt::LeftButton);
    page.settle();
    // The new base family went to the front, so "heading" is now at row 1 and "display" at row 2,
    // the rows used below.
    EXPECT_EQ(page.names(Kind::theme), (std::vector<std::string> { "sans", "heading", "display", "body" }));
    EXPECT_EQ(page.model->selectedFontFamily.value(), page.theme->baseFontFamilies.value().front());
    page.theme->canEditBaseSettings = false;
    page.settle();

    // Override keeps the web font and its names; twice makes two copies.
    const std::string heading = page.idAt(Kind::theme, 1);
    EXPECT_EQ(page.menu(heading), (std::vector<std::string> { "Override heading" }));
    page.runMenu(heading, 0);
    page.runMenu(heading, 0);
    auto custom = page.theme->fontFamilies.value();
    // Two families called "sans" were added before, so the two overrides make four and stand at
    // indices 2 and 3.
    ASSERT_EQ(custom.size(), 4u);
    for (auto index : { 2, 3 }) {
        EXPECT_EQ(custom[std::size_t(index)]->name.value(), "heading");
        EXPECT_EQ(custom[std::size_t(index)]->kind.value(), FontFamily::FontKind::google);
        ASSERT_TRUE(custom[std::size_t(index)]->googleFont.value());
        EXPECT_EQ(custom[std::size_t(index)]->googleFont.value()->family, "Inter");
        EXPECT_EQ(custom[std::size_t(index)]->fontNames(), "Inter");
        // The copy needs an id of its own, or the list could not tell it from the base family.
        EXPECT_NE(custom[std::size_t(index)]->id, heading);
    }
    // An override selects the copy it makes, so after two of them the second is selected.
    EXPECT_EQ(page.model->selectedFontFamily.value(), custom[3]);
    // A google family whose web font is not attached gives a copy without names.
    page.runMenu(page.idAt(Kind::theme, 2), 0);
    EXPECT_EQ(page.theme->fontFamilies.value().back()->name.value(), "display");
    EXPECT_EQ(page.theme->fontFamilies.value().back()->fontNames(), "");

    // Remove of another family than the selected one clears the selection all the same.
    const std::string first = page.idAt(Kind::custom, 0);
    EXPECT_EQ(page.menu(first), (std::vector<std::string> { "Remove sans" }));
    page.runMenu(first, 0);
    // The selected family was the last override and the removed one was the first "sans", so this
    // is not just the selection following its own item.
    EXPECT_FALSE(page.model->selectedFontFamily.value());
    EXPECT_TRUE(page.showsNoSelection());
    // Only the first of the two families called "sans" is gone, so removal goes by id and not by
    // name.
    EXPECT_EQ(page.names(Kind::custom), (std::vector<std::string> { "sans", "heading", "heading", "display" }));
}

// Switches one family between its kinds and checks what survives the change, in the data and in
// the widgets.
TEST(FontFamilyEditorView, KindsSwapThePaneUnderTheHeader)
{
    TestPage<FontFamilyEditorView> page;
    // Adding through the section also selects the new family, which is why the detail is there
    // after settling.
    page.list().sections().add(Kind::custom);
    page.settle();
    auto family = page.model->selectedFontFamily.value();
    auto* detail = page.view->familyDetail();
    ASSERT_TRUE(detail);
    // Header and divider are kept to be compared at the end: only the pane below them may be
    // replaced when the kind changes.
    auto* header = detail->header();
    auto* divider = detail->divider();

    choose(*header->kindPicker(), "Google Font");
    page.settle();
    // Changing to a web font drops the names, and going back to names below starts empty instead
    // of bringing the old ones back.
    EXPECT_EQ(family->fontNames(), "");
    EXPECT_TRUE(dynamic_cast<GoogleFontView*>(detail->pane()));
    choose(*header->kindPicker(), "Font Names");
    page.settle();
    ASSERT_TRUE(dynamic_cast<FontNameList*>(detail->pane()));
    EXPECT_EQ(static_cast<FontNameList*>(detail->pane())->namesField()->text(), "");

    // Choosing the kind shown again keeps the names.
    type(*static_cast<FontNameList*>(detail->pane())->namesField(), "Inter, sans-serif");
    EXPECT_EQ(family->fontNames(), "Inter, sans-serif");
    choose(*header->kindPicker(), "Font Names");
    EXPECT_EQ(family->fontNames(), "Inter, sans-serif");

    choose(*header->kindPicker(), "Font Resources");
    family->addResource("a");
    family->addResource("b");
    page.settle();
    ASSERT_TRUE(dynamic_cast<FontFilesView*>(detail->pane()));
    EXPECT_EQ(static_cast<FontFilesView*>(detail->pane())->rows().size(), 2u);
    // Going away and back must not lose the files, which are kept in the family whatever kind is
    // shown.
    choose(*header->kindPicker(), "Font Names");
    page.settle();
    choose(*header->kindPicker(), "Font Resources");
    page.settle();
    EXPECT_EQ(family->resources.value(), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(static_cast<FontFilesView*>(detail->pane())->rows().size(), 2u);
    // The same pointers prove that the header was not rebuilt, so focus and a half-typed name in
    // it can survive a change of kind.
    EXPECT_EQ(detail->header(), header);
    EXPECT_EQ(detail->divider(), divider);
    EXPECT_EQ(page.view->familyDetail(), detail); // the same family: the detail stays

    // A name typed in the detail shows in its row; names may repeat.
    showActive(*page.view);
    type(*header->nameField(), "body");
    EXPECT_EQ(family->name.value(), "body");
    page.settle();
    EXPECT_EQ(page.names(Kind::custom), (std::vector<std::string> { "body" }));
    // The theme section already has a "body". The custom family takes the same name, and both rows
    // stay.
    EXPECT_EQ(page.names(Kind::theme).back(), "body");
}

// Works on an override of "lg" through the form and checks along the way that the base style keeps
// its own values.
TEST(FontStyleEditorView, TheForm)
{
    TestPage<FontStyleEditorView> page;
    EXPECT_EQ(page.view->toolbarAction()->text(), "Add Style");
    page.view->toolbarAction()->trigger();
    page.settle();
    ASSERT_EQ(page.theme->fontStyles.value().size(), 1u);
    EXPECT_EQ(page.theme->fontStyles.value()[0]->name.value(), "new");
    EXPECT_EQ(page.theme->fontStyles.value()[0]->fontSize.value(), 1.0);
    EXPECT_TRUE(page.showsNoSelection());

    // Override "lg": a custom "lg" with both values, selected; the theme style unchanged after edits.
    auto base = page.theme->baseFontStyles.value()[0];
    page.runMenu(base->id, 0);
    auto copy = page.model->selectedFontStyle.value();
    ASSERT_TRUE(copy);
    // The override goes to the end of the custom list, after the style added from the toolbar.
    EXPECT_EQ(copy, page.theme->fontStyles.value().back());
    EXPECT_EQ(copy->name.value(), "lg");
    EXPECT_EQ(copy->fontSize.value(), 1.125);
    EXPECT_EQ(copy->lineHeight.value(), 1.75);
    auto* form = page.view->form();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isEnabled());
    // 1.125 lies exactly halfway between two decimals and is shown as 1.12. Only the text is
    // rounded, and the style keeps 1.125.
    EXPECT_EQ(form->sizeField()->text(), "1.12");
    EXPECT_FALSE(form->lineHeightRow()->isHidden());
    EXPECT_EQ(form->lineHeightField()->text(), "1.75");

    form->advancedSwitch()->click(); // off
    page.settle();
    // Turning the switch off removes the line height altogether; it does not set it to a default.
    EXPECT_FALSE(copy->lineHeight.value());
    EXPECT_TRUE(form->lineHeightRow()->isHidden());
    EXPECT_EQ(form->lineHeightField()->text(), "1.00"); // read as 1.0 while absent
    EXPECT_EQ(base->lineHeight.value(), 1.75);

    showActive(*page.view);
    // These are pasted whole, because keying "1,5" would pass through "1", which is a valid size
    // and would be written. The list has a decimal comma, letters, a leading space, infinity and
    // an empty field.
    for (const char* ignored : { "1,5", "abc", " 1", "inf", "" }) {
        paste(*form->sizeField(), ignored);
        EXPECT_EQ(copy->fontSize.value(), 1.125) << '"' << ignored << '"';
    }
    type(*form->sizeField(), "12");
    // The size is written while typing. Return only tidies the text to two decimals.
    EXPECT_EQ(copy->fontSize.value(), 12.0);
    QTest::keyClick(form->sizeField(), Qt::Key_Return);
    page.settle();
    EXPECT_EQ(form->sizeField()->text(), "12.00");
    // The slider counts hundredths, so 12.0 would be 1200. It stops at its maximum of 1000 and
    // must not write that 10.0 back to the style.
    EXPECT_EQ(form->sizeSlider()->value(), 1000); // at the end of its range

    type(*form->sizeField(), "2");
    QTest::keyClick(form->sizeField(), Qt::Key_Return);
    form->advancedSwitch()->click(); // on at 2.00
    page.settle();
    // Switching on derives the line height from the size of 2.0. The small tolerance is there
    // because 2.4 has no exact binary form.
    EXPECT_NEAR(*copy->lineHeight.value(), 2.4, 1e-12);
    EXPECT_FALSE(form->lineHeightRow()->isHidden());
    EXPECT_EQ(form->lineHeightField()->text(), "2.40");

    // Slider and stepper write; showing their values writes nothing back.
    int sends = 0;
    auto token = copy->fontStyleChanged.sink([&](const auto&) { ++sends; });
    // 250 hundredths are a size of 2.5.
    form->sizeSlider()->setValue(250);
    EXPECT_EQ(copy->fontSize.value(), 2.5);
    QTest::mouseClick(form->lineHeightStepper()->upButton(), Qt::LeftButton);
    // One click up adds 0.1 to the 2.4 from before.
    EXPECT_NEAR(*copy->lineHeight.value(), 2.5, 1e-12);
    page.settle();
    // One send for the slider and one for the stepper. Settling first gives the fields time to
    // refresh, so an echo from them would be counted.
    EXPECT_EQ(sends, 2);
    EXPECT_EQ(base->fontSize.value(), 1.125);
}

// Covers adding, overriding and removing shadows, and the extra condition that the detail needs
// both the shadow and its editing model.
TEST(ShadowEditorView, AddsOverrideAndTheDetail)
{
    TestPage<ShadowEditorView> page;
    EXPECT_EQ(page.view->toolbarAction()->text(), "Add Shadow");
    page.click(Kind::theme, 1);
    auto selected = page.model->selectedShadow.value();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->name.value(), "lg");
    for (int i = 0; i < 2; ++i)
        page.view->toolbarAction()->trigger();
    page.settle();
    EXPECT_EQ(page.names(Kind::custom), (std::vector<std::string> { "new", "new" }));
    // Adding from the toolbar leaves an existing selection alone, just as it leaves an empty one
    // empty.
    EXPECT_EQ(page.model->selectedShadow.value(), selected);

    // Override "md": its layers, selected, and the base unchanged after a drag in the copy's editor.
    auto base = page.theme->baseShadows.value()[0];
    // This copies the list of layer pointers and not the layers, so the original x is kept as a
    // plain number on the next line for the comparison after the drag.
    const auto baseLayers = base->shadows;
    const double baseX = baseLayers[0]->x.value();
    page.runMenu(base->id, 0);
    auto copy = page.model->selectedShadow.value();
    ASSERT_EQ(copy, page.theme->shadows.value().back());
    EXPECT_EQ(copy->name.value(), "md");
    ASSERT_EQ(copy->shadows.size(), baseLayers.size());
    for (std::size_t i = 0; i < baseLayers.size(); ++i)
        EXPECT_EQ(copy->shadows[i]->y.value(), baseLayers[i]->y.value());
    auto* detail = page.view->shadowDetail();
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->isEnabled());
    auto& preview = *detail->editor()->preview();
    // Read before the press, because the handle moves with the shadow's offset.
    const QPointF handle = preview.handleCentre();
    QTest::mousePress(&preview, Qt::LeftButton, {}, handle.toPoint());
    // Made by hand so that the left button counts as held during the move, which the preview needs
    // to see a drag.
    QMouseEvent move(QEvent::MouseMove, handle + QPointF(30, 0), preview.mapToGlobal(handle + QPointF(30, 0)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&preview, &move);
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, (handle + QPointF(30, 0)).toPoint());
    page.settle();
    EXPECT_NE(copy->shadows[0]->x.value(), baseX);
    // The base must still hold the same layer objects, and the next line checks that their values
    // did not move either. Together they show that the copy shares no layer with it.
    EXPECT_EQ(base->shadows, baseLayers);
    EXPECT_EQ(baseLayers[0]->x.value(), baseX);

    // The detail shows only while both the shadow and its model are there.
    page.model->shadowModel = nullptr;
    page.settle();
    EXPECT_TRUE(page.showsNoSelection());
    // Assigning the shadow again is enough to get a model for it, and with that the detail comes
    // back.
    page.model->selectedShadow = copy;
    page.settle();
    EXPECT_TRUE(page.view->shadowDetail());

    // Remove of another shadow clears the selection.
    page.runMenu(page.idAt(Kind::custom, 0), 0);
    // The removed shadow is the first one called "new", while the override at the end of the list
    // was selected.
    EXPECT_FALSE(page.model->selectedShadow.value());
    EXPECT_TRUE(page.showsNoSelection());
}

// Runs the same check on all three page types. Only the text of the override entry differs between
// them.
TEST(ThemeItemPages, LockedThemeSections)
{
    auto check = [](auto& page, const std::string& overrideText) {
        // Adds the override text to failure messages, since the same lines run for three pages.
        SCOPED_TRACE(overrideText);
        // Two custom items are the least that lets one be dragged past the other.
        page.list().sections().add(Kind::custom);
        page.list().sections().add(Kind::custom);
        page.settle();
        const std::string base = page.idAt(Kind::theme, 0);
        // The locked base item offers nothing but the override, so it cannot be removed from here.
        EXPECT_EQ(page.menu(base), (std::vector<std::string> { overrideText }));
        EXPECT_TRUE(page.list().addButton(Kind::theme)->isHidden());
        auto& rows = page.rows();
        auto baseIndex = rows.indexOf(base);
        EXPECT_FALSE(rows.flags(baseIndex) & Qt::ItemIsDragEnabled);

        page.click(Kind::theme, 0);
        EXPECT_EQ(page.list().selectedId(), base);
        ASSERT_TRUE(page.view->detail());
        // A locked item can still be selected and looked at, but its fields are off. The word
        // template is required because the type of page is only known when the lambda is
        // instantiated.
        EXPECT_FALSE(page.view->detail()->template findChildren<QLineEdit*>().front()->isEnabled()); // the disabled look

        // A drag within the custom section moves; across sections, or in the locked theme section, it is refused.
        const std::string firstCustom = page.idAt(Kind::custom, 0);
        // mimeData() returns a new object that belongs to the caller.
        std::unique_ptr<QMimeData> customRow(rows.mimeData({ rows.indexOf(firstCustom) }));
        ASSERT_TRUE(customRow);
        EXPECT_FALSE(rows.canDropMimeData(customRow.get(), Qt::MoveAction, 0, 0, rows.sectionIndex(Kind::theme)));
        EXPECT_TRUE(rows.canDropMimeData(customRow.get(), Qt::MoveAction, 2, 0, rows.sectionIndex(Kind::custom)));
        // The target row counts before the dragged item is taken out, so 2 means the end of a
        // section with two rows and the item lands at index 1.
        rows.dropMimeData(customRow.get(), Qt::MoveAction, 2, 0, rows.sectionIndex(Kind::custom));
        page.settle();
        EXPECT_EQ(page.idAt(Kind::custom, 1), firstCustom);
        std::unique_ptr<QMimeData> themeRow(rows.mimeData({ rows.indexOf(base) }));
        EXPECT_FALSE(rows.canDropMimeData(themeRow.get(), Qt::MoveAction, 2, 0, rows.sectionIndex(Kind::theme)));
        // The locked base item may not leave for the custom section either. An override is the way
        // to get it there.
        EXPECT_FALSE(rows.canDropMimeData(themeRow.get(), Qt::MoveAction, 0, 0, rows.sectionIndex(Kind::custom)));

        // A custom item is never read-only; removal works while locked.
        page.click(Kind::custom, 0);
        ASSERT_TRUE(page.view->detail());
        EXPECT_TRUE(page.view->detail()->template findChildren<QLineEdit*>().front()->isEnabled());
        page.runMenu(page.idAt(Kind::custom, 0), 0);
        // One of the two custom items is left, so removal does not depend on base editing.
        EXPECT_EQ(page.rows().rowCount(page.rows().sectionIndex(Kind::custom)), 1);

        // With base editing and a developer's theme the theme rows move.
        page.theme->canEditBaseSettings = true;
        // Together with base editing this unlocks moving in the theme section, which was refused
        // above.
        page.theme->isDevTheme = true;
        page.settle();
        const std::string second = page.idAt(Kind::theme, 1);
        std::unique_ptr<QMimeData> movable(page.rows().mimeData({ page.rows().indexOf(second) }));
        ASSERT_TRUE(page.rows().canDropMimeData(movable.get(), Qt::MoveAction, 0, 0, page.rows().sectionIndex(Kind::theme)));
        page.rows().dropMimeData(movable.get(), Qt::MoveAction, 0, 0, page.rows().sectionIndex(Kind::theme));
        page.settle();
        // Dropping the second item at row 0 puts it before the first.
        EXPECT_EQ(page.idAt(Kind::theme, 0), second);
    };
    {
        TestPage<FontFamilyEditorView> page;
        check(page, "Override heading");
    }
    {
        TestPage<FontStyleEditorView> page;
        check(page, "Override lg");
    }
    {
        TestPage<ShadowEditorView> page;
        check(page, "Override md");
    }
}

// Changes the theme behind the page's back as well as through the form, and expects the list to
// track the selected style by its id and not by its row.
TEST(ThemeItemPages, RowsFollowTheThemeByIdAndKeepTheSelection)
{
    TestPage<FontStyleEditorView> page;
    for (int i = 0; i < 3; ++i)
        page.list().sections().toolbarAdd();
    page.settle();
    page.click(Kind::custom, 1);
    const std::string selected = page.idAt(Kind::custom, 1);
    EXPECT_EQ(page.model->selectedFontStyle.value()->id, selected);
    // Kept to show at the end that the detail was not rebuilt on the way.
    auto* detail = page.view->detail();

    // A name typed in the form updates its row; a move and an insertion elsewhere keep the selection and the
    // detail.
    showActive(*page.view);
    type(*page.view->form()->nameField(), "lead");
    page.settle();
    EXPECT_EQ(page.names(Kind::custom), (std::vector<std::string> { "new", "lead", "new" }));
    // Takes the style at index 1 and puts it before index 3, counted before the removal. That is
    // the end of three, so "lead" goes from the middle to the last place.
    page.theme->moveFontStyle({ 1 }, 3);
    page.theme->addFontStyle();
    page.settle();
    // The style added after the move stands behind "lead", which is now at row 2 instead of 1.
    EXPECT_EQ(page.names(Kind::custom), (std::vector<std::string> { "new", "new", "lead", "new" }));
    EXPECT_EQ(page.list().selectedId(), selected);
    EXPECT_EQ(page.view->detail(), detail);
    EXPECT_EQ(page.view->form()->nameField()->text(), "lead");
}

// Opens a detail on each of the three pages and then expects a second without timer events
// anywhere in the application.
TEST(ThemeItemPages, IdleShowsNoTimers)
{
    struct TimerCounter : QObject {
        int count = 0;
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (event->type() == QEvent::Timer) {
                ++count;
                // Naming the receiver's class tells which widget asked for the timer, which the
                // count alone would not.
                ADD_FAILURE() << "timer event for a " << object->metaObject()->className();
            }
            // The event goes on to its receiver, so counting does not stop the timer's work.
            return false;
        }
    };
    TestPage<FontFamilyEditorView> families;
    families.click(Kind::theme, 2);
    TestPage<FontStyleEditorView> styles;
    styles.click(Kind::theme, 0);
    TestPage<ShadowEditorView> shadows;
    shadows.click(Kind::theme, 0);
    // A click's delayed scroll to the row (double-click interval + 100 ms) is the click's, not idle work.
    processEventsFor(800);
    // A focused text field blinks its caret by timer, which would be counted although no page
    // asked for it.
    if (auto* focused = QApplication::focusWidget())
        focused->clearFocus();
    TimerCounter counter;
    // A filter on the application sees the events of every object in its thread, so widgets made
    // later are covered too.
    qApp->installEventFilter(&counter);
    processEventsFor(1000);
    // Taken off before the pages are torn down, so their closing work is not counted.
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.count, 0);
}

// A family can be edited if the theme's own list holds its id, or else if base settings may be
// edited. The table gives the starting state, and the lock is then flipped for every row.
TEST(FontFamilyDetailView, DisabledRule)
{
    PaneEnvironment environment;
    // Where the family is found: in the own list, in the base list only, or in the base list with
    // its id also in the own list.
    enum class Where { own, baseOnly, overridden };
    struct Row {
        const char* description;
        Where where;
        bool canEditBase;
        bool enabled;
    };
    const std::vector<Row> rows {
        { "own family, locked", Where::own, false, true },
        { "own family, unlocked", Where::own, true, true },
        { "base-only family, locked", Where::baseOnly, false, false },
        { "base-only family, unlocked", Where::baseOnly, true, true },
        { "base family whose id the own list holds, locked", Where::overridden, false, true },
    };
    for (const auto& row : rows) {
        // Puts the row's description into failure messages, as the expectations are shared by the
        // whole table.
        SCOPED_TRACE(row.description);
        auto theme = environment.theme();
        auto family = std::make_shared<FontFamily>("body", "Inter, sans-serif");
        if (row.where != Where::own)
            theme->baseFontFamilies = { family };
        if (row.where == Where::own)
            theme->fontFamilies = { family };
        // A different object with the same id. The detail below is given the base family, so it is
        // enabled only if the lookup goes by id and not by pointer.
        if (row.where == Where::overridden)
            theme->fontFamilies = { std::make_shared<FontFamily>(family->id, "body", "Inter") };
        theme->canEditBaseSettings = row.canEditBase;
        FontFamilyDetailView detail(theme, family, TailwindEditorUIModel::make());
        EXPECT_EQ(detail.isEnabled(), row.enabled);
        // The rule follows the lock live.
        theme->canEditBaseSettings = !row.canEditBase;
        processEventsFor(1);
        // For a base-only family the expected state is now the opposite of the row's canEditBase.
        // The other two stay enabled under either setting.
        EXPECT_EQ(detail.isEnabled(), row.where != Where::baseOnly || !row.canEditBase);
    }
}
