/*
 * Shows outlines with small item trees and checks what their cells display, edit and load. Tests
 * with a ShownOutline get at a cell through the outline's delegate, act on the item, the inline
 * editor or the viewport, then let the event loop run before they look at the result. That wait
 * matters: title and image changes reach a cell through the event loop and not inside the call
 * that sends them. Text field selection and title elision are checked directly, without an
 * outline.
 */
#include "support/ShownOutline.h"

#include "QZOutlineView/OutlineViewHandler.h"
#include "QZOutlineView/OutlineViewTextField.h"
#include "view/OutlineCellDelegate.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace QZOutlineView;
using namespace QZOutlineView::testing;

namespace {

// Goes through the delegate for the cell of an item row. The cast gives nullptr when the cell
// there is of another type.
OutlineViewCellView* itemCell(ShownOutline& outline, int row)
{
    return dynamic_cast<OutlineViewCellView*>(outline.view.cellDelegate().cellFor(outline.row(row)));
}

class CountingHandler : public OutlineViewHandler {
public:
    // The title is copied at the moment of the call, so the list shows the state the handler saw.
    // A null item is recorded as "(gone)", which tells a call for a released item apart from no
    // call.
    void titleDidChange(const Item& item) override { told.push_back(item ? item->outlineViewItemTitle() : "(gone)"); }
    std::vector<std::string> told;
};

/// Counts timer events of the whole program while it lives.
class TimerCounter : public QObject {
public:
    // A filter on the application object sees events meant for other objects, so timers need not
    // be known by name to be counted.
    TimerCounter() { qApp->installEventFilter(this); }
    ~TimerCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 1 for a timer event and 0 for any other.
        count += event->type() == QEvent::Timer;
        // False passes the event on to its receiver; true would swallow it and change the
        // behaviour being measured.
        return false;
    }
    int count = 0;
};

}

TEST(OutlineViewTextField, SelectsTheBaseNameWhenFocused)
{
    TNZelvoUITesting::application();
    struct Row {
        QString title;
        // Start and length count UTF-16 units, as QString does: the emoji before ".png" is a
        // surrogate pair and gives 2, while "Über" gives 4. Only the last extension is left out,
        // so "archive.tar.gz" gives 7 + 1 + 3 = 11.
        int start;
        int length;
    } rows[] = {
        { "index.html", 0, 5 },
        { QString::fromUtf8("Über.html"), 0, 4 },
        { "archive.tar.gz", 0, 11 },
        { QString::fromUtf8("😀.png"), 0, 2 },
        // No extension: the selection the view made (all) stays.
        { "Notes", 0, 5 },
        { ".htaccess", 0, 9 },
        { "a.b/c", 0, 5 },
        { "trailing.", 0, 9 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title.toStdString());
        OutlineViewTextField field;
        field.setText(row.title);
        // Everything is selected before the focus arrives, so the rows that expect their full
        // length, such as "Notes" with 5, pass only if focusing leaves the selection alone.
        field.selectAll();
        QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
        // sendEvent delivers at once, so the selection can be read on the next line and the field
        // needs no real window focus.
        QApplication::sendEvent(&field, &focus);
        EXPECT_EQ(field.selectionStart(), row.start);
        EXPECT_EQ(field.selectedText().size(), row.length);
    }
}

TEST(OutlineViewCellView, EditingWritesEachKeystrokeAndEscapeRestores)
{
    auto item = std::make_shared<PictureItem>("page", "<i class=\"fa fa-home\"></i> Home.html");
    item->hasImage = false;
    ShownOutline outline({ item });
    auto handler = std::make_shared<CountingHandler>();
    outline.view.cellDelegate().enableFontAwesome = true;
    outline.view.cellDelegate().handler = handler;
    outline.view.cellDelegate().reload();

    outline.view.editRow(outline.row(0));
    auto* editor = outline.view.findChild<OutlineViewTextField*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().toStdString(), "<i class=\"fa fa-home\"></i> Home.html") << "the snippet, not the glyph";
    // Moves the cursor to the end with nothing selected, so that the typed character is appended
    // instead of replacing the title.
    editor->setSelection(editor->text().size(), 0);
    QTest::keyClicks(editor, "X");
    // Nothing has been committed yet: the keystroke alone has already changed the item.
    EXPECT_EQ(item->outlineViewItemTitle(), "<i class=\"fa fa-home\"></i> Home.htmlX");
    // QPointer turns null when the editor is destroyed, which a plain pointer could not show.
    QPointer<OutlineViewTextField> closed = editor;
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(item->outlineViewItemTitle(), "<i class=\"fa fa-home\"></i> Home.html");
    EXPECT_EQ(handler->told.size(), 2u) << "the keystroke and the restore";
    // A deferred deletion waits for the event loop, so it is delivered here by hand before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
}

TEST(OutlineViewCellView, AnEmptyTitleCannotBeCommitted)
{
    auto item = std::make_shared<PictureItem>("page", "Notes");
    ShownOutline outline({ item });
    outline.view.editRow(outline.row(0));
    auto* editor = outline.view.findChild<OutlineViewTextField*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    // The empty title does reach the item while typing; what is refused is closing the editor with
    // it.
    EXPECT_EQ(item->outlineViewItemTitle(), "");
    QTest::keyClick(editor, Qt::Key_Return);
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(editor, &focusOut);
    // Lets any queued closing of the editor run, so that the next check does not pass merely
    // because it came too early.
    QApplication::processEvents();
    ASSERT_EQ(outline.view.findChild<OutlineViewTextField*>(), editor) << "still open";
    // Closed by other means, the title goes back to where editing began.
    outline.view.setCurrentIndex(QModelIndex());
    QApplication::processEvents();
    EXPECT_EQ(item->outlineViewItemTitle(), "Notes");
}

TEST(OutlineViewCellView, HandlerHearsEveryChangeAlsoAfterTheItemWent)
{
    auto item = std::make_shared<PictureItem>("page", "Draft");
    ShownOutline outline({ item });
    auto handler = std::make_shared<CountingHandler>();
    outline.view.cellDelegate().handler = handler;
    outline.view.editRow(outline.row(0));
    auto* editor = outline.view.findChild<OutlineViewTextField*>();
    ASSERT_NE(editor, nullptr);
    editor->setSelection(editor->text().size(), 0);
    QTest::keyClicks(editor, "s");
    // The list is emptied directly and not through change(), so no difference is published and the
    // editor stays open on its item.
    outline.group->children.clear(); // the host lets the item go without telling
    // The test's own reference has to go as well, or the item would live on and the second call
    // would still carry a title.
    item.reset();
    QTest::keyClicks(editor, "!");
    EXPECT_EQ(handler->told, (std::vector<std::string> { "Drafts", "(gone)" }));
}

TEST(OutlineCellDelegate, LongTitlesLoseTheirMiddle)
{
    TNZelvoUITesting::application();
    QFont font = QApplication::font();
    QString title = "Beginning of a rather long title that only ends here";
    // Marks just the last character: the title has 52, so the format starts at 51 with length 1.
    QTextLayout::FormatRange last { int(title.size()) - 1, 1, {} };
    QList<QTextLayout::FormatRange> formats { last };
    // The formats are passed in and rewritten to positions in the shortened text, so the list must
    // be read again after the call.
    QString shown = OutlineCellDelegate::elidedTitle(title, formats, font, 120);
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("Beg")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("here")) << shown.toStdString();
    // One pixel more than the limit of 120 leaves room for fractional text widths.
    EXPECT_LE(QFontMetricsF(font).horizontalAdvance(shown), 121);
    ASSERT_EQ(formats.size(), 1);
    EXPECT_EQ(formats[0].start, shown.size() - 1) << "a format follows its characters";

    // A title that fits comes back unchanged, without an ellipsis.
    QList<QTextLayout::FormatRange> none;
    EXPECT_EQ(OutlineCellDelegate::elidedTitle("Short", none, font, 120), "Short");
}

TEST(OutlineViewCellView, TitlesFollowThePublisherOnTheGuiThreadUntilRelease)
{
    auto item = std::make_shared<PictureItem>("page", "First");
    item->hasImage = false;
    ShownOutline outline({ item });
    auto* cell = itemCell(outline, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->displayedTitle(), "First") << "the value at subscription is skipped, the title stays";
    // The join makes sure the send has finished, so the old title on the next line means that
    // delivery waits for the GUI thread, not that the sender was slow.
    std::thread([&] { item->titles.send("Second"); }).join();
    EXPECT_EQ(cell->displayedTitle(), "First") << "not changed on the sending thread";
    QApplication::processEvents();
    EXPECT_EQ(cell->displayedTitle(), "Second");

    // The group header follows its own title the same way.
    auto* header = outline.view.cellDelegate().cellFor(outline.model.index(0, 0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->displayedTitle(), "group");

    const TreeNode* node = cell->treeNode();
    // Emptying the group removes the row, after which the delegate should hold no cell for its
    // node.
    outline.group->change({});
    TNZelvoUITesting::processEventsFor(20);
    EXPECT_EQ(outline.view.cellDelegate().existingCell(*node), nullptr);
    // The item is still alive here and can publish. No expectation follows: the step is there to
    // run a send, and any delivery it queued, after the cell was released.
    std::thread([&] { item->titles.send("Third"); }).join();
    QApplication::processEvents();
}

TEST(OutlineViewCellView, SearchMatchIsFoundInTheShownText)
{
    TNZelvoUITesting::application();
    struct Row {
        const char* title;
        const char* filter;
        // Start and length of the match in the displayed title, or nothing for an empty filter.
        // The row with two "İ" expects 2: lower-casing turns each into two units, so a position
        // taken from the lower-cased text would be 4.
        std::optional<std::pair<int, int>> highlight;
    } rows[] = {
        { "Tab Bar", "ab", std::pair(1, 2) },
        { "Tab Bar", "AB", std::pair(1, 2) },
        { "İİab", "ab", std::pair(2, 2) },
        { "Tab Bar", "", std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.title) + " / " + row.filter);
        auto item = std::make_shared<PictureItem>("x", row.title);
        item->hasImage = false;
        ShownOutline outline({ item });
        outline.model.setItems({ outline.group }, std::string(row.filter));
        outline.view.expandAll();
        auto* cell = itemCell(outline, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->highlight(), row.highlight);
    }
}

TEST(OutlineViewCellView, ImagesWarningsAndLoading)
{
    QImage red = solidImage(Qt::red);
    auto none = std::make_shared<PictureItem>("none");
    none->hasImage = false;
    auto warned = std::make_shared<PictureItem>("warned");
    auto pictured = std::make_shared<PictureItem>("pictured");
    pictured->image = red;
    ShownOutline outline({ none, warned, pictured });

    auto* plain = itemCell(outline, 0);
    EXPECT_EQ(plain->imageWidth(), 0);
    EXPECT_EQ(plain->imageState(), OutlineViewCellView::ImageState::none);
    // An item that says it has no image must not even be asked for one.
    EXPECT_EQ(none->generations, 0) << "no image, no load";

    auto* warning = itemCell(outline, 1);
    TNZelvoUITesting::processEventsFor(20);
    // The width stays reserved when the load brings no image, unlike the 0 of an item without one.
    EXPECT_EQ(warning->imageWidth(), 20);
    EXPECT_EQ(warning->imageState(), OutlineViewCellView::ImageState::warning);
    EXPECT_TRUE(warning->hasWarningTint());
    warned->image = red;
    // Setting the image tells nobody; sending false on loading makes the cell request it again.
    warned->loading.send(false);
    TNZelvoUITesting::processEventsFor(20);
    EXPECT_EQ(warning->imageState(), OutlineViewCellView::ImageState::image);
    EXPECT_TRUE(warning->hasWarningTint()) << "the tint stays for a later image";

    auto* loading = itemCell(outline, 2);
    EXPECT_EQ(loading->imageState(), OutlineViewCellView::ImageState::image);
    pictured->loading.send(true);
    TNZelvoUITesting::processEventsFor(20);
    EXPECT_EQ(loading->imageState(), OutlineViewCellView::ImageState::loading);
    EXPECT_TRUE(loading->image().isNull());
    // Paints at once, so the loading row has been drawn before the spinner is checked.
    outline.view.viewport()->repaint();
    EXPECT_TRUE(outline.view.cellDelegate().isSpinning());
    pictured->loading.send(false);
    // A longer wait than elsewhere, since the spinner needs time to notice that no row is loading.
    TNZelvoUITesting::processEventsFor(250);
    EXPECT_FALSE(outline.view.cellDelegate().isSpinning()) << "no visible row loads any more";
}

TEST(OutlineViewCellView, NoCancelledOrStaleImageIsShown)
{
    // Declared before the items and the outline, so the gates are destroyed after them: locals go
    // in reverse order.
    ImageGate first, second, released;
    auto item = std::make_shared<PictureItem>("page");
    item->gate = &first;
    auto gone = std::make_shared<PictureItem>("gone");
    gone->gate = &released;
    ShownOutline outline({ item, gone });
    auto* cell = itemCell(outline, 0);
    // Called for its effect only: the second row needs a cell whose request then waits at its
    // gate.
    itemCell(outline, 1);
    TNZelvoUITesting::processEventsFor(20);
    ASSERT_TRUE(first.isWaiting());
    ASSERT_TRUE(released.isWaiting());

    // The running request keeps waiting at the first gate while the next one gets the second, so
    // the test can let them finish in the opposite order.
    item->gate = &second;
    item->loading.send(false); // a new request while the first still runs
    TNZelvoUITesting::processEventsFor(20);
    ASSERT_TRUE(second.isWaiting());
    second.open(solidImage(Qt::red));
    TNZelvoUITesting::processEventsFor(20);
    EXPECT_EQ(cell->image().pixelColor(0, 0), QColor(Qt::red));
    first.open(solidImage(Qt::blue)); // late, and cancelled
    TNZelvoUITesting::processEventsFor(20);
    EXPECT_EQ(cell->image().pixelColor(0, 0), QColor(Qt::red));

    outline.group->change({ item }); // the other row goes with its running request
    TNZelvoUITesting::processEventsFor(20);
    // Opened only after the row has gone, so the request ends with no cell left to take its image.
    released.open(solidImage(Qt::blue));
    TNZelvoUITesting::processEventsFor(20);
    EXPECT_EQ(cell->image().pixelColor(0, 0), QColor(Qt::red));
}

TEST(OutlineViewCellView, HoverReachesTheOptionsViewOncePerChange)
{
    TNZelvoUITesting::application();
    std::vector<std::shared_ptr<ItemProtocol>> items;
    // The items get plain pointers to these objects. The vector owns them and is declared before
    // the outline, so they outlive it.
    std::vector<std::unique_ptr<CountingOptions>> options;
    for (int i = 0; i < 40; ++i) {
        auto item = std::make_shared<PictureItem>("row" + std::to_string(i));
        item->hasImage = false;
        options.push_back(std::make_unique<CountingOptions>());
        item->options = options.back().get();
        items.push_back(item);
    }
    // Too low for 40 rows, which leaves something to scroll later.
    ShownOutline outline(items, QSize(300, 200));
    outline.view.viewport()->repaint();
    QApplication::processEvents();
    QPoint over = outline.view.visualRect(outline.row(1)).center();
    // The same position is sent twice; the second move stays on the row and must not count as
    // another entry.
    for (int i = 0; i < 2; ++i) {
        QMouseEvent move(QEvent::MouseMove, over, outline.view.viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(outline.view.viewport(), &move);
    }
    EXPECT_EQ(options[1]->overs, 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(outline.view.viewport(), &leave);
    EXPECT_EQ(options[1]->outs, 1);
    EXPECT_EQ(options[1]->overs, 1);

    // The pointer rests while the rows scroll under it: the row now there hears it at once.
    QCursor::setPos(outline.view.viewport()->mapToGlobal(over));
    // Scrolls by the height of five rows, so the point that was over row 1 is now over row 1 + 5 =
    // 6.
    outline.view.verticalScrollBar()->setValue(outline.view.visualRect(outline.row(5)).top() - outline.view.visualRect(outline.row(0)).top());
    outline.view.viewport()->repaint();
    QApplication::processEvents();
    // A row with more entries than exits still has the pointer. Row 1 had one of each after the
    // leave event and no longer counts.
    int hovered = -1;
    for (int i = 0; i < 40; ++i)
        if (options[i]->overs > options[i]->outs)
            hovered = i;
    EXPECT_EQ(hovered, 6);
}

TEST(OutlineView, IdleOutlineSetsNoTimer)
{
    auto item = std::make_shared<PictureItem>("page");
    item->image = solidImage(Qt::red);
    ShownOutline outline({ item, std::make_shared<Leaf>("plain") });
    // Lets loading and first painting settle before counting begins, so that only timers of the
    // idle outline are seen.
    TNZelvoUITesting::processEventsFor(300);
    TimerCounter timers;
    TNZelvoUITesting::processEventsFor(1000);
    EXPECT_EQ(timers.count, 0);
}
