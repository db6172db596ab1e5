/*
 * Drives the theme list editor through its real widgets, then checks the theme, the view's model
 * and the widgets against each other. A Pane builds the theme data first and the matching editor
 * view on top of it. Tests then click, type or assign to the theme, let the event loop run, and
 * look rows up by id. A custom row and an unlocked base row are found with itemRow(), a locked
 * base row with themeRow(), so the lookup itself shows which kind of row was built.
 */
#include "support/PaneFixture.h"

#include <TNTailwindUI/EditorKit.h>
#include <TNTailwindUI/ThemeListEditorView.h>

#include <TNZelvoExtensionsUI/Stepper.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace TNTailwind;
using namespace TNTailwindUI;
using namespace TNTailwindUITests;
using namespace TNZelvoUITesting;

namespace {

// Members are built top to bottom: theme is taken from environment, so environment has to stay
// above it.
struct Pane {
    PaneEnvironment environment;
    std::shared_ptr<ZelvoTheme> theme = environment.theme();
    std::unique_ptr<ThemeListEditorView> view;

    explicit Pane(ThemeListMember member = ThemeListMember::spacing)
    {
        // The border lists are filled before the view exists, so the rows "sm" and "md" are there
        // without a settle().
        if (member == ThemeListMember::borderWidth)
            theme->baseBorderWidths = steps<BorderWidth>({ { "sm", 0.125 }, { "md", 0.25 } });
        if (member == ThemeListMember::borderRadius)
            theme->baseBorderRadii = steps<BorderRadius>({ { "sm", 0.125 }, { "md", 0.25 } });
        // A further member needs its own case: without one, view stays null and the resize below
        // dereferences it.
        switch (member) {
        case ThemeListMember::spacing: view = std::make_unique<SpacingEditorView>(theme); break;
        case ThemeListMember::borderWidth: view = std::make_unique<BorderWidthEditorView>(theme); break;
        case ThemeListMember::borderRadius: view = std::make_unique<BorderRadiusEditorView>(theme); break;
        }
        view->resize(800, 600);
    }
    // The view goes first, while the theme and the environment it was built on are still alive.
    ~Pane() { view.reset(); }

    // Row widgets and labels follow a theme change through the event loop, so call this between a
    // change and a check of the view. Values in the theme itself can be read at once.
    void settle() { processEventsFor(1); }
    std::vector<ThemeListRow> custom() const { return view->model().customRows(); }
    std::vector<ThemeListRow> base() const { return view->model().baseRows(); }
    // Gives the id of the first base row with this name, or an empty string when there is none.
    std::string baseId(std::string_view name) const
    {
        for (const auto& row : base())
            if (row.name == name)
                return row.id;
        return {};
    }
};

// Divider has no meta-object of its own, so findChildren would also count labels (QFrames).
int dividers(const QWidget& content)
{
    int count = 0;
    // Looks at direct children alone, so a divider nested inside a row would not be counted.
    for (auto* child : content.children())
        count += dynamic_cast<Divider*>(child) != nullptr;
    return count;
}

// Separators appear as "-" and keep their place, so a position in this list is also the index into
// actions().
QStringList menuTexts(QMenu& menu)
{
    QStringList texts;
    for (auto* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

}

TEST(ThemeListEditorView, SectionsAndDividers)
{
    Pane pane;
    EXPECT_EQ(pane.view->customHeader()->titleLabel()->text(), "Custom Spacing");
    EXPECT_FALSE(pane.view->customHeader()->addButton()->isHidden());
    EXPECT_TRUE(pane.view->themeHeader()->addButton()->isHidden());
    // An empty custom list: header and add button only, no divider.
    EXPECT_EQ(dividers(*pane.view->customContent()), 0);
    // 35 theme rows, each with its divider, under the heading and its divider.
    EXPECT_EQ(dividers(*pane.view->themeContent()), 36);
    // The step named "4" is 1 rem, shown as 16 pixels; the gauge takes the pixel number, not the
    // rem.
    auto four = pane.view->themeRow(pane.baseId("4"));
    ASSERT_TRUE(four);
    EXPECT_EQ(four->remLabel()->text(), "1.00");
    EXPECT_EQ(four->pixelLabel()->text(), "16px");
    EXPECT_EQ(four->gauge()->value(), 16);

    pane.view->customHeader()->addButton()->click();
    pane.settle();
    ASSERT_EQ(pane.custom().size(), 1u);
    auto* added = pane.view->itemRow(pane.custom()[0].id);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->nameField()->text(), "new");
    EXPECT_EQ(added->remField()->text(), "1.00");
    EXPECT_EQ(added->pixelLabel()->text(), "16px");
    EXPECT_EQ(dividers(*pane.view->customContent()), 2); // under the header, and after the row

    // Base editing never shows in the spacing pane.
    pane.theme->canEditBaseSettings = true;
    // The same themeRow lookup must still succeed after unlocking, which shows that the spacing
    // rows did not turn into editable ones.
    pane.settle();
    EXPECT_TRUE(pane.view->themeHeader()->addButton()->isHidden());
    EXPECT_TRUE(pane.view->themeRow(pane.baseId("4")));
}

TEST(ThemeListEditorView, NameFieldKeepsFocusAndCursorWhileTyping)
{
    Pane pane;
    // Keyboard focus needs an active window, so a plain show() may not be enough for the
    // hasFocus() check.
    showActive(*pane.view);
    pane.theme->addSpacing();
    pane.settle();
    // The id is kept because the name changes during the test and could not find the row again.
    auto id = pane.custom()[0].id;
    auto* row = pane.view->itemRow(id);
    auto* field = row->nameField();
    auto* baseFour = pane.view->themeRow(pane.baseId("4"));
    // Taken before typing, so the later comparison proves that a refresh really ran; otherwise
    // kept focus and cursor would prove nothing.
    int before = pane.view->refreshCount();

    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "4");
    EXPECT_EQ(pane.theme->spacings.value()[0]->name.value(), "4"); // written on the keystroke
    pane.settle();
    EXPECT_GT(pane.view->refreshCount(), before);
    EXPECT_EQ(pane.view->itemRow(id), row); // the same widgets
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), "4");
    EXPECT_EQ(field->cursorPosition(), 1);
    EXPECT_EQ(pane.view->themeRow(pane.baseId("4")), baseFour);
    EXPECT_EQ(baseFour->gauge()->opacity(), 0.25); // dimmed at once

    // The custom name is now "40", which no longer matches the base step "4", so that row goes
    // back to full opacity.
    QTest::keyClicks(field, "0");
    pane.settle();
    EXPECT_EQ(field->cursorPosition(), 2);
    EXPECT_EQ(baseFour->gauge()->opacity(), 1.0);

    // A rem text that does not read stores 1.0, and the field shows it once editing ends.
    auto* rem = row->remField();
    rem->setFocus();
    rem->selectAll();
    QTest::keyClicks(rem, "abc");
    pane.settle();
    EXPECT_EQ(rem->text(), "abc");
    EXPECT_EQ(pane.theme->spacings.value()[0]->remValue.value(), 1.0);
    // Moving the focus away is what ends the edit; the settle() before it showed that a refresh
    // alone leaves "abc" standing.
    field->setFocus();
    pane.settle();
    EXPECT_EQ(rem->text(), "1.00");
}

TEST(ThemeListEditorView, StepperAndSlider)
{
    Pane pane(ThemeListMember::borderRadius);
    pane.theme->addBorderRadius();
    pane.settle();
    auto item = pane.theme->borderRadii.value()[0];
    auto* row = pane.view->itemRow(item->id);
    int writes = 0;
    // The sink captures writes by reference, so the counter is declared first and outlives the
    // token.
    auto token = item->borderRadiusChanged.sink([&](const auto&) { ++writes; });

    row->stepper()->upButton()->click();
    pane.settle();
    // Compared with a tolerance, because adding decimal steps in binary can be off in the last
    // digit.
    EXPECT_NEAR(item->remValue.value(), 1.1, 1e-9);
    EXPECT_EQ(row->remField()->text(), "1.10");

    // Both ends: the stepper keeps the range and turns its button off.
    item->remValue = 36.0;
    pane.settle();
    EXPECT_FALSE(row->stepper()->upButton()->isEnabled());
    // Just above the lower end: the step down has to stop at 0.06 instead of going below it.
    item->remValue = 0.1;
    pane.settle();
    row->stepper()->downButton()->click();
    pane.settle();
    EXPECT_EQ(item->remValue.value(), 0.06);
    EXPECT_FALSE(row->stepper()->downButton()->isEnabled());

    // A drag writes at each step; showing a value writes nothing.
    writes = 0;
    // While the slider is down, Qt reports new positions as moves, as in a mouse drag. Positions
    // are hundredths of a rem, so 200 stores 2.0, and the release adds no fourth write.
    row->slider()->setSliderDown(true);
    for (int position : { 100, 150, 200 })
        row->slider()->setSliderPosition(position);
    row->slider()->setSliderDown(false);
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(item->remValue.value(), 2.0);

    // Beyond the range: the slider sits at its end and writes nothing until moved.
    writes = 0;
    // 50 rem lies above the upper end of 36, so the slider rests at 3600. Writing that position
    // back would cut the stored value to 36 and raise the count to 2.
    item->remValue = 50.0;
    pane.settle();
    EXPECT_EQ(writes, 1); // the assignment itself
    EXPECT_EQ(row->slider()->value(), 3600);
    EXPECT_EQ(item->remValue.value(), 50.0);
}

TEST(ThemeListEditorView, MenusAndHover)
{
    Pane pane;
    pane.theme->addSpacing();
    pane.settle();
    auto id = pane.custom()[0].id;
    auto* row = pane.view->itemRow(id);

    // The row owns the menu, so the test must not delete it; QPointer turns null if the row takes
    // the menu with it.
    QPointer<QMenu> itemMenu = row->makeMenu(); // a child of its row
    EXPECT_EQ(menuTexts(*itemMenu), (QStringList { "Duplicate new", "-", "Remove new" }));
    EXPECT_FALSE(itemMenu->actions()[0]->icon().isNull());
    EXPECT_FALSE(itemMenu->actions()[2]->icon().isNull());
    itemMenu->actions()[0]->trigger();
    pane.settle();
    ASSERT_EQ(pane.custom().size(), 2u);
    EXPECT_EQ(pane.custom()[1].name, "new-copy");

    // Despite its name, lg holds the base row "8". Overriding adds a custom "8" at the end of the
    // list, and the shared name dims this row.
    auto* lg = pane.view->themeRow(pane.baseId("8"));
    QPointer<QMenu> themeMenu = lg->makeMenu(); // a child of its row
    EXPECT_EQ(menuTexts(*themeMenu), (QStringList { "Override 8" }));
    EXPECT_FALSE(themeMenu->actions()[0]->icon().isNull());
    themeMenu->actions()[0]->trigger();
    pane.settle();
    EXPECT_EQ(pane.custom().back().name, "8");
    EXPECT_EQ(lg->gauge()->opacity(), 0.25);

    QPointer<QMenu> removeMenu = pane.view->itemRow(pane.custom().back().id)->makeMenu(); // a child of its row
    // Index 2 is "Remove": the separator takes index 1.
    removeMenu->actions()[2]->trigger();
    pane.settle();
    EXPECT_EQ(lg->gauge()->opacity(), 1.0);

    // Hover: the background on enter, clear again on leave.
    row->resize(600, 40);
    QColor clear = row->grab().toImage().pixelColor(590, 2);
    sendEnter(*row);
    EXPECT_TRUE(row->isHovered());
    QColor hovered = row->grab().toImage().pixelColor(590, 2);
    EXPECT_NE(hovered, clear);
    sendLeave(*row);
    EXPECT_FALSE(row->isHovered());
    EXPECT_EQ(row->grab().toImage().pixelColor(590, 2), clear);
}

TEST(ThemeListEditorView, BaseEditingInABorderPane)
{
    for (auto member : { ThemeListMember::borderWidth, ThemeListMember::borderRadius }) {
        Pane pane(member);
        EXPECT_TRUE(pane.view->themeHeader()->addButton()->isHidden());
        EXPECT_TRUE(pane.view->themeRow(pane.baseId("sm")));

        pane.theme->canEditBaseSettings = true;
        pane.settle();
        EXPECT_FALSE(pane.view->themeHeader()->addButton()->isHidden());
        EXPECT_TRUE(pane.view->itemRow(pane.baseId("sm")));
        pane.view->themeHeader()->addButton()->click();
        pane.settle();
        // A snapshot in the order "new", "sm", "md"; it keeps the id of "sm" for the check after
        // that row is removed.
        auto base = pane.base();
        ASSERT_EQ(base.size(), 3u);
        EXPECT_EQ(base[0].name, "new");
        EXPECT_TRUE(pane.view->itemRow(base[0].id));
        EXPECT_EQ(dividers(*pane.view->themeContent()), 1); // the heading's only

        // Remove on a base item row takes it out of the base list.
        QPointer<QMenu> menu = pane.view->itemRow(pane.baseId("sm"))->makeMenu(); // a child of its row
        menu->actions()[2]->trigger();
        pane.settle();
        EXPECT_EQ(pane.base().size(), 2u);
        EXPECT_FALSE(pane.view->rowWidget(base[1].id));

        pane.theme->canEditBaseSettings = false;
        pane.settle();
        EXPECT_TRUE(pane.view->themeHeader()->addButton()->isHidden());
        EXPECT_TRUE(pane.view->themeRow(pane.baseId("md")));
        // "new" and "md" are left, so two row dividers and the heading's one make 3. The editable
        // rows before had none of their own.
        EXPECT_EQ(dividers(*pane.view->themeContent()), 3);
    }
}

TEST(ThemeListEditorView, IdleShowsNoTimers)
{
    class TimerCounter : public QObject {
    public:
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Installed on the application, the filter sees events for objects throughout the GUI
            // thread; returning false lets them through.
            count += event->type() == QEvent::Timer;
            return false;
        }
    };
    for (auto member : { ThemeListMember::spacing, ThemeListMember::borderWidth, ThemeListMember::borderRadius }) {
        Pane pane(member);
        // Border width stays locked while the other two are unlocked, so both kinds of base row
        // are measured.
        pane.theme->canEditBaseSettings = member != ThemeListMember::borderWidth;
        pane.view->show();
        processEventsFor(50);
        // A focused text field blinks its cursor with a timer, which would count as idle work.
        if (auto* focused = QApplication::focusWidget())
            focused->clearFocus();
        TimerCounter counter;
        qApp->installEventFilter(&counter);
        processEventsFor(1000);
        qApp->removeEventFilter(&counter);
        EXPECT_EQ(counter.count, 0) << int(member);
    }
}
