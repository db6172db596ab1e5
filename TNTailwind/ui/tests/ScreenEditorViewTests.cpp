/*
 * Checks that ScreenEditorView and the screens of a theme stay in step in both directions. The
 * Editor fixture takes the theme from its environment and builds the view on it; tests then type,
 * click and send picker signals, or change the theme directly. Model values are mostly read
 * straight after an input, while widgets are read after settle has let the event loop bring them
 * up to date.
 */
#include "support/PaneFixture.h"

#include <TNTailwindUI/EditorKit.h>
#include <TNTailwindUI/ScreenEditorView.h>

#include <TNZelvoExtensionsUI/Stepper.h>
#include <TNZelvoExtensionsUI/Switch.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace TNTailwind;
using namespace TNTailwindUI;
using namespace TNTailwindUITests;
using namespace TNZelvoUITesting;

namespace {

struct Editor {
    PaneEnvironment environment;
    std::shared_ptr<ZelvoTheme> theme = environment.theme();
    std::unique_ptr<ScreenEditorView> view = std::make_unique<ScreenEditorView>(theme);

    Editor() { view->resize(900, 500); }
    ~Editor() { view.reset(); }
    void settle() { processEventsFor(1); }
    std::shared_ptr<Screen> screen(std::string_view name) const { return theme->screen(name); }
    // Rows are found by the screen's id, not by its name. The name has to exist in the theme, as
    // the result of the lookup is dereferenced unchecked.
    ScreenRowView* row(std::string_view name) const { return view->row(screen(name)->id); }
};

// Replaces the whole text by key events, as a user would. An empty string has no keys to send, so
// the selected text is deleted with Backspace instead.
void type(QLineEdit& field, const QString& text)
{
    field.setFocus();
    field.selectAll();
    if (text.isEmpty())
        QTest::keyClick(&field, Qt::Key_Backspace);
    else
        QTest::keyClicks(&field, text);
}

}

TEST(ScreenEditorView, RowsAndTheScreenOfWidthZero)
{
    Editor editor;
    QStringList labels;
    for (auto* row : editor.view->rows())
        labels << row->label()->text();
    EXPECT_EQ(labels, (QStringList { "Mobile", "SM", "MD", "LG", "XL", "2XL" }));

    auto* mobile = editor.view->rows().front();
    // The view is never shown in this test, so isVisible would be false throughout; isHidden reads
    // the widget's own flag.
    EXPECT_FALSE(mobile->belowSmallLabel()->isHidden());
    EXPECT_EQ(mobile->belowSmallLabel()->text(), "Screens below SM");
    // isHidden says nothing about a hidden parent, so either the field or the widget around it may
    // be the hidden one.
    EXPECT_TRUE(mobile->pixelsField()->isHidden() || mobile->pixelsField()->parentWidget()->isHidden());
    EXPECT_TRUE(mobile->enabledSwitch()->isHidden());
    EXPECT_TRUE(mobile->icon()->hasPicture());

    auto* sm = editor.row("sm");
    EXPECT_TRUE(sm->belowSmallLabel()->isHidden());
    EXPECT_FALSE(sm->enabledSwitch()->isHidden());
    EXPECT_EQ(sm->pixelsField()->text(), "640");
    EXPECT_FALSE(sm->containerField()->isEnabled()); // auto
    EXPECT_EQ(sm->containerField()->text(), "640");
    QStringList units;
    for (int i = 0; i < sm->unitPicker()->count(); ++i)
        units << sm->unitPicker()->itemText(i);
    // The next test picks units by these positions: 1 is "Pixels", 2 is "View Width".
    EXPECT_EQ(units, (QStringList { "Auto", "Pixels", "View Width", "%" }));

    // An icon name without a picture keeps its room and draws nothing.
    editor.screen("sm")->sfIcon = "no.such.symbol";
    editor.settle();
    EXPECT_FALSE(sm->icon()->hasPicture());
    EXPECT_EQ(sm->icon()->width(), 30);

    // An empty list: the header and one divider.
    editor.theme->screens = ZelvoTheme::List<Screen> {};
    editor.settle();
    EXPECT_TRUE(editor.view->rows().empty());
    int dividers = 0;
    for (auto* child : editor.view->content()->children())
        dividers += dynamic_cast<Divider*>(child) != nullptr;
    EXPECT_EQ(dividers, 1);
}

TEST(ScreenEditorView, FieldsStepperUnitsAndSwitch)
{
    Editor editor;
    // Typing relies on keyboard focus, which needs an active window.
    showActive(*editor.view);
    auto* sm = editor.row("sm");
    auto screen = editor.screen("sm");

    struct Row {
        QString text;
        std::int64_t expected;
    };
    // The inputs run in order on one field, so rejected text leaves the last accepted value.
    // "+640" reads as 640 and "5000" is taken although it is above the stepper's range. Zero, a
    // negative number, a leading blank, empty text and letters all leave 5000.
    for (const auto& row : { Row { "+640", 640 }, Row { "5000", 5000 }, Row { "0", 5000 }, Row { "-5", 5000 }, Row { " 640", 5000 },
             Row { "", 5000 }, Row { "abc", 5000 } }) {
        type(*sm->pixelsField(), row.text);
        EXPECT_EQ(screen->pixels.value(), row.expected) << row.text.toStdString();
    }
    EXPECT_EQ(sm->pixelsField()->text(), "abc"); // kept while typing
    // Moving the focus away ends the editing, after which the field drops the unreadable "abc" and
    // shows the stored value.
    sm->unitPicker()->setFocus();
    editor.settle();
    EXPECT_EQ(sm->pixelsField()->text(), "5000");

    // The stepper stays within 1...2048.
    sm->pixelsStepper()->downButton()->click();
    // The typed 5000 is first brought down to 2048 and then lowered by one. Lowering it first
    // would give 4999 and end at 2048.
    EXPECT_EQ(screen->pixels.value(), 2047);

    // Units from the picker; the container field follows.
    auto* mobile = editor.view->rows().front();
    mobile->unitPicker()->setCurrentIndex(1);
    emit mobile->unitPicker()->activated(1);
    editor.settle();
    EXPECT_EQ(editor.screen("mobile")->maxContainerWidth.value(), 400);
    EXPECT_TRUE(mobile->containerField()->isEnabled());
    EXPECT_EQ(mobile->containerField()->text(), "400");
    // Only the signal is sent here; its index 2 is enough to store 100 for "View Width".
    emit sm->unitPicker()->activated(2);
    editor.settle();
    EXPECT_EQ(screen->maxContainerWidth.value(), 100);

    // Other rules than for the pixels field: unreadable or empty text stores 0 instead of keeping
    // the old value, and negative numbers are accepted.
    for (const auto& row : { Row { "", 0 }, Row { "abc", 0 }, Row { "-20", -20 }, Row { "1200", 1200 } }) {
        type(*sm->containerField(), row.text);
        EXPECT_EQ(screen->maxContainerWidth.value(), row.expected) << row.text.toStdString();
    }

    // The switch: off leaves the screen in the editor but not in the configuration.
    sm->enabledSwitch()->click();
    editor.settle();
    EXPECT_FALSE(screen->enabled.value());
    EXPECT_FALSE(editor.theme->getScreens().contains("sm"));
    EXPECT_EQ(editor.view->rows().size(), 6u);

    // Showing a value writes nothing back.
    int sends = 0;
    // The token holds the subscription for the rest of the test. A refresh that wrote its values
    // back through the fields would be counted as a change of the screen.
    auto token = screen->screenChanged.sink([&](const auto&) { ++sends; });
    editor.view->refresh();
    EXPECT_EQ(sends, 0);
}

TEST(ScreenEditorView, IdleShowsNoTimers)
{
    struct TimerCounter : QObject {
        int count = 0;
        bool eventFilter(QObject* receiver, QEvent* event) override
        {
            if (event->type() == QEvent::Timer) {
                ++count;
                // Collects the class names of the receivers, so that a failure message tells which
                // widget kept a timer running.
                receivers << QString::fromLatin1(receiver->metaObject()->className());
            }
            return false;
        }
        QStringList receivers;
    };
    Editor editor;
    editor.view->show();
    // The pickers' popups start one timer each as they are made on the first show; idle means after that.
    processEventsFor(500);
    if (auto* focused = QApplication::focusWidget())
        focused->clearFocus();
    TimerCounter counter;
    qApp->installEventFilter(&counter);
    processEventsFor(1000);
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.count, 0) << counter.receivers.join(", ").toStdString();
}
