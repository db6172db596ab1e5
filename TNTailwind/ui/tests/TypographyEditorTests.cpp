/*
 * Works the typography page as a user does, with clicks, keys, menu entries and combo choices, and
 * reads the result from the theme, the UI model, the list and the detail pane. TypographyPage sets
 * up the theme and shows the view; a test usually adds custom typographies, settles, clicks a row
 * so that a pane exists, and then chooses a style. Choosing "List" swaps the style pane for a list
 * pane, and the accessor of the absent one returns null. A rule that runs through the tests is
 * that user input writes to the theme while showing a value does not, so several of them count
 * change signals.
 */
#include "support/PaneFixture.h"

#include <TNTailwindUI/ThemeItemListView.h>
#include <TNTailwindUI/TypographyEditorView.h>
#include <TNTailwindUI/TypographySpacingView.h>

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/TailwindEditorUIModel.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace TNTailwind;
using namespace TNTailwindUI;
using namespace TNTailwindUITests;
using namespace TNZelvoUITesting;
using Kind = ThemeSection::Kind;
using Choice = TailwindEditorUIModel::TypographyStyle;
using SliderField = TNTailwind::TypographyEditor::SliderField;
using TNZelvoExtensions::Brightness;

namespace {

// The view is declared last because it is built on the theme and the model above it. article is
// kept as a member so that tests can compare the selected object by pointer.
struct TypographyPage {
    PaneEnvironment environment;
    std::shared_ptr<ZelvoTheme> theme = environment.theme();
    std::shared_ptr<TailwindEditorUIModel> model = TailwindEditorUIModel::make();
    std::shared_ptr<TNTailwind::Typography> article = TNTailwind::Typography::make("article");
    std::unique_ptr<TypographyEditorView> view;

    TypographyPage()
    {
        // Filled before the view is made. "article" comes first, so row 0 of the theme section is
        // the typography that tests reach as page.article.
        theme->baseTypographies = { article, TNTailwind::Typography::make("prose") };
        theme->colorStrips = { std::make_shared<ColorStrip>("brand", "#336699") };
        view = std::make_unique<TypographyEditorView>(theme, model);
        view->resize(1100, 760);
        // The page has to be on screen: isVisible() is false in a hidden window, and the simulated
        // clicks need laid-out widgets.
        view->show();
        settle();
    }
    // Ends the view before the theme and the model it works on.
    ~TypographyPage() { view.reset(); }

    void settle() { processEventsFor(1); }
    TypographyListView& list() { return *view->list(); }
    ThemeItemSectionsModel& rows() { return list().itemModel(); }
    // Sections are parent indexes and typographies their children, so row counts from 0 within the
    // section of that kind.
    std::string idAt(Kind kind, int row) { return rows().idAt(rows().index(row, 0, rows().sectionIndex(kind))); }
    int count(Kind kind) { return rows().rowCount(rows().sectionIndex(kind)); }
    void click(Kind kind, int row)
    {
        auto index = rows().index(row, 0, rows().sectionIndex(kind));
        // A row outside the visible part has its rectangle outside the viewport, and the click
        // would miss it. The click goes to the viewport because that is the widget on which an
        // item view takes mouse input.
        list().scrollTo(index);
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().visualRect(index).center());
        settle();
    }
    // Returns the entry texts in order, or an empty list when makeMenu() gives no menu. It also
    // expects an icon on each action, so a separator would fail here.
    std::vector<std::string> menu(const std::string& id)
    {
        std::vector<std::string> texts;
        // The caller owns the menu here, unlike a menu parented to its row, so it is deleted on
        // leaving the function.
        std::unique_ptr<QMenu> made(list().makeMenu(id));
        if (made)
            for (auto* action : made->actions()) {
                EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
                texts.push_back(action->text().toStdString());
            }
        return texts;
    }
    // entry counts from 0 in the order menu() returns. The id must have a menu, since the pointer
    // is used without a check.
    void runMenu(const std::string& id, int entry)
    {
        std::unique_ptr<QMenu> made(list().makeMenu(id));
        made->actions().at(entry)->trigger();
        settle();
    }
    // Needs a selected typography, because the segment is reached through the detail pane.
    void choose(Choice choice)
    {
        QTest::mouseClick(view->pane()->choiceSegment(choice), Qt::LeftButton);
        settle();
    }
    // Both halves matter: the label must show, and no detail may be left behind.
    bool showsNoSelection() { return view->noSelectionLabel()->isVisible() && !view->detail(); }
};

// setCurrentIndex() alone does not emit activated(), which Qt keeps for a choice by the user, so
// it is emitted by hand. A missing title ends this helper before index -1 is used, but the calling
// test runs on.
void choose(QComboBox& picker, const QString& title)
{
    const int index = picker.findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    picker.setCurrentIndex(index);
    emit picker.activated(index);
}

}

TEST(TypographyEditor, AddDuplicateOverrideRemove)
{
    TypographyPage page;
    EXPECT_TRUE(page.showsNoSelection());
    EXPECT_EQ(page.view->toolbarAction()->text(), ""); // this page has no toolbar add
    EXPECT_FALSE(page.view->actions().contains(page.view->toolbarAction()));

    // Two adds in the custom header: two typographies at the end, the last one selected and shown.
    QTest::mouseClick(page.list().addButton(Kind::custom), Qt::LeftButton);
    // Clicked again without a settle() between, so the second add must work before the page has
    // caught up with the first.
    QTest::mouseClick(page.list().addButton(Kind::custom), Qt::LeftButton);
    page.settle();
    // A snapshot: later adds and removals do not change it, so custom[0] stays the typography that
    // was added first.
    auto custom = page.theme->typographies.value();
    ASSERT_EQ(custom.size(), 2u);
    EXPECT_EQ(page.model->selectedTypography.value(), custom[1]);
    EXPECT_EQ(page.list().selectedId(), custom[1]->id);
    ASSERT_TRUE(page.view->pane());
    EXPECT_EQ(page.view->pane()->nameField()->text().toStdString(), custom[1]->name.value());

    // Duplicate: "<name> Copy", selected; a copy of the copy adds " Copy" again.
    custom[0]->name = "Article";
    // Entry 1 is "Duplicate"; entry 0 of a custom typography removes it.
    page.runMenu(custom[0]->id, 1);
    auto copy = page.theme->typographies.value().back();
    EXPECT_EQ(copy->name.value(), "Article Copy");
    EXPECT_EQ(page.model->selectedTypography.value(), copy);
    page.runMenu(copy->id, 1);
    EXPECT_EQ(page.theme->typographies.value().back()->name.value(), "Article Copy Copy");
    EXPECT_EQ(page.view->pane()->nameField()->text(), "Article Copy Copy");

    // Override "article" while locked: a custom "article", new id, selected and editable; the base stays.
    EXPECT_EQ(page.menu(page.article->id), (std::vector<std::string> { "Override article" }));
    page.runMenu(page.article->id, 0);
    auto overridden = page.theme->typographies.value().back();
    EXPECT_EQ(overridden->name.value(), "article");
    // An override is tied to its base by name alone: the name is the same, but the id is its own.
    EXPECT_NE(overridden->id, page.article->id);
    EXPECT_EQ(page.model->selectedTypography.value(), overridden);
    EXPECT_TRUE(page.view->pane()->isEnabled());
    EXPECT_EQ(page.theme->baseTypographies.value()[0], page.article);

    // Removing another typography than the selected one still leaves "No selection".
    EXPECT_EQ(page.menu(custom[0]->id), (std::vector<std::string> { "Remove Article", "Duplicate Article" }));
    // The overriding typography is selected at this point, not custom[0], yet the removal clears
    // the selection in the model, the list and the detail.
    page.runMenu(custom[0]->id, 0);
    EXPECT_TRUE(page.showsNoSelection());
    EXPECT_EQ(page.model->selectedTypography.value(), nullptr);
    EXPECT_EQ(page.list().selectedId(), "");

    // A base add (unlocked) goes to the top of the base list.
    page.theme->canEditBaseSettings = true;
    // The add button of the theme section is hidden while the base is locked, so the page must
    // catch up before the click.
    page.settle();
    QTest::mouseClick(page.list().addButton(Kind::theme), Qt::LeftButton);
    page.settle();
    EXPECT_EQ(page.idAt(Kind::theme, 0), page.theme->baseTypographies.value()[0]->id);
    EXPECT_EQ(page.model->selectedTypography.value(), page.theme->baseTypographies.value()[0]);
}

TEST(TypographyEditor, LockedBaseTypography)
{
    TypographyPage page;
    page.click(Kind::theme, 0);
    ASSERT_EQ(page.model->selectedTypography.value(), page.article);
    auto* pane = page.view->pane();
    ASSERT_TRUE(pane);
    auto& rows = page.rows();
    // Runs the same checks for both states. pane is captured once and used after each switch, so
    // the pane has to survive locking and unlocking instead of being rebuilt.
    auto locked = [&](bool expected) {
        EXPECT_EQ(!pane->isEnabled(), expected);
        EXPECT_EQ(!pane->nameField()->isEnabled(), expected);
        EXPECT_EQ(!pane->choiceSegment(Choice::h3)->isEnabled(), expected);
        EXPECT_EQ(!pane->stylePane()->italicSwitch()->isEnabled(), expected);
        EXPECT_EQ(page.list().addButton(Kind::theme)->isVisible(), !expected);
        EXPECT_EQ(rows.flags(rows.indexOf(page.article->id)).testFlag(Qt::ItemIsDragEnabled), !expected);
        // A locked base typography offers "Override" alone; unlocking puts "Remove" in front of
        // it.
        EXPECT_EQ(page.menu(page.article->id).size(), expected ? 1u : 2u);
    };
    locked(true);
    page.theme->canEditBaseSettings = true;
    page.settle();
    locked(false);
    EXPECT_EQ(page.menu(page.article->id), (std::vector<std::string> { "Remove article", "Override article" }));
    // Locking again checks the way back too, with the typography still selected.
    page.theme->canEditBaseSettings = false;
    page.settle();
    locked(true);
}

TEST(TypographyEditor, DragAndNames)
{
    TypographyPage page;
    for (const char* name : { "one", "two", "A&B" })
        page.theme->addTypography()->name = name;
    page.settle();
    auto first = page.theme->typographies.value()[0];
    auto& rows = page.rows();
    // mimeData() hands its result to the caller, hence the unique_ptr.
    std::unique_ptr<QMimeData> dragged(rows.mimeData({ rows.indexOf(first->id) }));
    ASSERT_TRUE(dragged);
    // A custom typography may be moved within its own section but not dropped into the theme
    // section.
    EXPECT_FALSE(rows.canDropMimeData(dragged.get(), Qt::MoveAction, 0, 0, rows.sectionIndex(Kind::theme)));
    // Row 3 is the gap after the last of three rows. Moving "one" there turns one, two, A&B into
    // two, A&B, one, so it ends at index 2.
    rows.dropMimeData(dragged.get(), Qt::MoveAction, 3, 0, rows.sectionIndex(Kind::custom));
    page.settle();
    EXPECT_EQ(page.theme->typographies.value().back(), first);
    EXPECT_EQ(page.idAt(Kind::custom, 2), first->id);

    // Names are plain: the row shows "A&B", and the menu doubles the "&" so it is no shortcut mark.
    const auto named = page.theme->typographies.value()[1];
    EXPECT_EQ(rows.index(1, 0, rows.sectionIndex(Kind::custom)).data().toString(), "A&B");
    std::unique_ptr<QMenu> menu(page.list().makeMenu(named->id));
    EXPECT_EQ(menu->actions()[0]->text(), "Remove A&&B");
    EXPECT_EQ(menu->actions()[1]->text(), "Duplicate A&&B");
    // Qt reads "&&" as a literal ampersand, so no shortcut may come out of the text.
    EXPECT_TRUE(QKeySequence::mnemonic(menu->actions()[0]->text()).isEmpty());
}

TEST(TypographyEditor, SelectingAndShowingWritesNothing)
{
    TypographyPage page;
    auto own = page.theme->addTypography();
    page.settle();
    // Declared before the subscriptions that capture them by reference, so they are destroyed
    // after those.
    int typographiesChanged = 0, themeChanged = 0, partsChanged = 0;
    auto a = page.theme->typographiesChanged.sink([&] { ++typographiesChanged; });
    auto b = page.theme->themeChanged.sink([&] { ++themeChanged; });
    std::vector<Platform::AnyCancellable> parts;
    for (const auto& typography : { own, page.article })
        parts.push_back(typography->typographyChanged.sink([&](const auto&) { ++partsChanged; }));

    // Goes from custom to base and back, so the pane is loaded again with a typography it has
    // shown before, through the whole list of styles.
    for (auto [kind, row] : { std::pair { Kind::custom, 0 }, std::pair { Kind::theme, 0 }, std::pair { Kind::custom, 0 } }) {
        page.click(kind, row);
        for (auto choice : TailwindEditorUIModel::allTypographyStyles)
            page.choose(choice);
    }
    // With the base locked, its pane was disabled. Once unlocked, its controls could write, so
    // selecting and choosing is tried again in that state.
    page.theme->canEditBaseSettings = true;
    page.click(Kind::theme, 0);
    page.choose(Choice::h4);
    EXPECT_EQ(typographiesChanged, 0);
    // Stays 0 although canEditBaseSettings was switched above: unlocking does not count as a
    // change of the theme.
    EXPECT_EQ(themeChanged, 0);
    EXPECT_EQ(partsChanged, 0);
}

TEST(TypographyEditor, StylePaneRebindsOneManager)
{
    TypographyPage page;
    auto own = page.theme->addTypography();
    page.settle();
    page.click(Kind::custom, 0);
    page.choose(Choice::h1);
    auto* stylePane = page.view->pane()->stylePane();
    ASSERT_TRUE(stylePane);
    // The address is kept to tell a manager that was pointed at another style from one that was
    // made anew.
    auto* manager = &stylePane->colorManager();
    EXPECT_EQ(manager->style(), own->h1);

    page.choose(Choice::h2);
    EXPECT_EQ(page.view->pane()->stylePane(), stylePane);
    EXPECT_EQ(&stylePane->colorManager(), manager);
    EXPECT_EQ(manager->style(), own->h2);
    // The color must land in h2 and leave h1 empty, which shows that the manager let go of the
    // style it had before.
    manager->colorModel->chooseColorStrip(page.theme->colorStrips.value()[0]);
    EXPECT_TRUE(own->h2->color.value());
    EXPECT_FALSE(own->h1->color.value());

    // "List" and back: a new pane with a new manager.
    page.choose(Choice::list);
    EXPECT_FALSE(page.view->pane()->stylePane());
    ASSERT_TRUE(page.view->pane()->listPane());
    page.choose(Choice::quote);
    ASSERT_TRUE(page.view->pane()->stylePane());
    EXPECT_EQ(page.view->pane()->stylePane()->colorManager().style(), own->quote);
}

TEST(TypographyEditor, StyleControlsWriteOnUserSignals)
{
    TypographyPage page;
    auto own = page.theme->addTypography();
    // The two names differ in case alone. QComboBox::findText() is case-sensitive by default, so
    // choosing "Body" cannot pick "body".
    auto body = std::make_shared<FontFamily>("body", "Georgia, serif");
    auto Body = std::make_shared<FontFamily>("Body", "Georgia, serif");
    page.theme->fontFamilies = { body, Body };
    page.settle();
    page.click(Kind::custom, 0);
    auto* pane = page.view->pane()->stylePane();
    ASSERT_TRUE(pane);
    auto style = own->body;

    auto* lineHeight = pane->slider(SliderField::lineHeight);
    // The slider counts in tenths, and an absent line height rests at 10. Two steps up give 12,
    // stored as 1.2; the minimum of 8 stores 0.8.
    EXPECT_EQ(lineHeight->value(), 10);
    EXPECT_EQ(pane->valueText(SliderField::lineHeight)->text(), "None");
    // triggerAction() emits actionTriggered as user input does; setValue() would not.
    lineHeight->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    lineHeight->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(style->lineHeight.value(), 1.2);
    EXPECT_EQ(pane->valueText(SliderField::lineHeight)->text(), "1.20");
    lineHeight->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(style->lineHeight.value(), 0.8);

    auto* weight = pane->slider(SliderField::fontWeight);
    weight->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(style->fontWeight.value(), 500.0);
    EXPECT_EQ(pane->valueText(SliderField::fontWeight)->text(), "500");
    // Stepping back to the resting position clears the value instead of storing a number for it.
    weight->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(style->fontWeight.value(), std::nullopt);

    auto* spacing = pane->slider(SliderField::letterSpacing);
    for (int i = 0; i < 3; ++i)
        spacing->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The comparison is exact. Adding 0.05 three times in doubles gives 0.15000000000000002, so a
    // running sum would fail here.
    EXPECT_EQ(style->letterSpacing.value(), 0.15);
    EXPECT_EQ(pane->valueText(SliderField::letterSpacing)->text(), "0.15");

    // Fonts: "body" stores its name, "Body" its id, "None" absent; custom items come first.
    auto* family = pane->fontFamilyPicker();
    choose(*family, "Body");
    EXPECT_EQ(style->fontFamily.value(), Body->id);
    choose(*family, "body");
    EXPECT_EQ(style->fontFamily.value(), std::optional<std::string>("body"));
    choose(*family, "None");
    EXPECT_EQ(style->fontFamily.value(), std::nullopt);

    QTest::mouseClick(pane->alignmentSegment(2), Qt::LeftButton);
    EXPECT_EQ(style->alignment.value(), std::optional<std::string>("center"));
    // Segment 0 stands for no alignment of its own: it clears the value instead of storing a name.
    QTest::mouseClick(pane->alignmentSegment(0), Qt::LeftButton);
    EXPECT_EQ(style->alignment.value(), std::nullopt);
    // The title shown and the text stored differ: "Small Caps" is kept as "small-caps", and
    // "Normal" clears the value.
    choose(*pane->transformPicker(), "Small Caps");
    EXPECT_EQ(style->transform.value(), std::optional<std::string>("small-caps"));
    choose(*pane->transformPicker(), "Normal");
    EXPECT_EQ(style->transform.value(), std::nullopt);
    pane->italicSwitch()->click();
    EXPECT_EQ(style->italic.value(), std::optional(true));
    pane->linkUnderlineSwitch(1)->click();
    EXPECT_EQ(style->linkUnderlineHover.value(), std::optional(true));

    // A change made elsewhere shows without being written back.
    int writes = 0;
    // The assignment below accounts for one signal; a second would mean that the slider wrote the
    // value back while showing it.
    auto sub = style->styleChanged.sink([&](const auto&) { ++writes; });
    style->lineHeight = 1.5;
    page.settle();
    EXPECT_EQ(lineHeight->value(), 15);
    EXPECT_EQ(pane->valueText(SliderField::lineHeight)->text(), "1.50");
    EXPECT_EQ(writes, 1);

    // The name field stores every edit.
    auto* name = page.view->pane()->nameField();
    showActive(*page.view);
    name->setFocus();
    // Selecting first makes the typed text replace the default name instead of adding to it.
    name->selectAll();
    QTest::keyClicks(name, "Lead");
    EXPECT_EQ(own->name.value(), "Lead");
}

TEST(TypographyEditor, ListPane)
{
    TypographyPage page;
    auto first = page.theme->addTypography();
    auto second = page.theme->addTypography();
    for (const auto& typography : { first, second }) {
        // Both values start absent, so anything found in them later must have been stored by the
        // pane.
        typography->list->indent = std::nullopt;
        typography->list->itemSpacing = std::nullopt;
    }
    second->list->unorderedType = TNTailwind::TypographyListStyle::UnorderedType::square;
    TNZelvoExtensions::TNThemeSpacingValue indent;
    indent.useCustomSpacing = true;
    // The fraction is deliberate: the spacing model works in whole numbers and shows 12 for it.
    indent.left = 12.7f;
    second->list->indent = indent;
    page.settle();
    page.click(Kind::custom, 0);
    page.choose(Choice::list);
    auto* listPane = page.view->pane()->listPane();
    ASSERT_TRUE(listPane);
    auto model = listPane->spacingModel();
    // With no indent stored, the model shows defaults of its own: custom spacing off and the right
    // spacing id "0".
    EXPECT_FALSE(model->useCustomSpacing.value());
    EXPECT_EQ(model->rightSpacingId.value(), std::optional<std::string>("0"));
    EXPECT_FALSE(first->list->indent.value()); // nothing stored by showing
    EXPECT_EQ(listPane->unorderedPicker()->currentText(), "Disc");
    EXPECT_TRUE(listPane->positionSegment(0)->isChecked());
    EXPECT_FALSE(listPane->positionSegment(1)->isChecked());

    choose(*listPane->orderedPicker(), "Upper Roman");
    EXPECT_EQ(first->list->orderedType.value(), TNTailwind::TypographyListStyle::OrderedType::upperRoman);
    QTest::mouseClick(listPane->positionSegment(1), Qt::LeftButton);
    EXPECT_EQ(first->list->markerPosition.value(), TNTailwind::TypographyListStyle::MarkerPosition::inside);

    // Another typography while "List" shows: the same pane, loaded from its settings; edits reach it only.
    page.click(Kind::custom, 1);
    EXPECT_EQ(page.view->pane()->listPane(), listPane);
    EXPECT_EQ(listPane->listStyle(), second->list);
    EXPECT_EQ(listPane->unorderedPicker()->currentText(), "Square");
    EXPECT_EQ(model->left.value(), 12);
    EXPECT_TRUE(model->useCustomSpacing.value());
    // One edit stores both parts: top goes to the item spacing as 8, and left goes to the indent
    // as the model's 12, replacing 12.7. Until then the stored fraction was untouched.
    model->setTop(8);
    ASSERT_TRUE(second->list->itemSpacing.value());
    EXPECT_EQ(second->list->itemSpacing.value()->top, 8.f);
    EXPECT_EQ(second->list->indent.value()->left, 12.f);
    // The first typography was shown in this same pane, so a leftover binding would have filled
    // these two.
    EXPECT_FALSE(first->list->indent.value());
    EXPECT_FALSE(first->list->itemSpacing.value());
}

TEST(TypographyEditor, IdleShowsNoTimers)
{
    struct TimerCounter : QObject {
        int count = 0;
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (event->type() == QEvent::Timer) {
                ++count;
                // Names the class of the receiving object, so a failure tells where the timer
                // lives; the count alone would not.
                ADD_FAILURE() << "timer event for a " << object->metaObject()->className();
            }
            return false;
        }
    };
    TypographyPage page;
    page.click(Kind::theme, 0);
    page.choose(Choice::h1);
    // A click's delayed scroll to the row (double-click interval + 100 ms) is the click's, not idle work.
    processEventsFor(800);
    // Takes the focus away because a blinking text cursor runs on a timer.
    if (auto* focused = QApplication::focusWidget())
        focused->clearFocus();
    TimerCounter counter;
    // Installed after the waiting above, so timers from the click and from showing the page are
    // not counted.
    qApp->installEventFilter(&counter);
    processEventsFor(1000);
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.count, 0);
}
