/*
 * Tests the outline view without its controller: how keys, input method text, mouse presses and
 * palette changes become filter text, selection, editing or requests to the owner. KeyedOutline
 * shows three rows and collects what the view sends out, so the checks compare plain lists of
 * strings. Each case starts from a fresh outline and sets the filter and the current row before it
 * sends events, because the same key can do different things depending on both.
 */
#include "support/ShownOutline.h"

#include "QZOutlineView/OutlineViewTextField.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace QZOutlineView;
using namespace QZOutlineView::testing;

namespace {

// The rows are "apple" 0, "banana" 1 and "avocado" 2. The callbacks capture this, so the object
// has to stay where it was built.
struct KeyedOutline : ShownOutline {
    KeyedOutline()
        : ShownOutline(leaves({ "apple", "banana", "avocado" }))
    {
        QObject::connect(&view, &OutlineView::filterChanged, [this](const QString& filter) { pushed.push_back(filter.toStdString()); });
        view.quicklookItem = [this](const TreeNode& node) { quicklooked.push_back(nameOf(node)); };
        // Only notes the name and removes nothing, so the row numbers still hold after the key.
        view.removeItems = [this](const TreeNode& node) { removed.push_back(nameOf(node)); };
    }
    std::vector<std::string> pushed;
    std::vector<std::string> quicklooked;
    std::vector<std::string> removed;
};

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

}

TEST(OutlineView, KeysEditTheFilterOrActOnTheSelectedRow)
{
    struct Row {
        const char* description;
        std::string filter; // written in by the owner, so not pushed
        int selected; // -1: none
        std::vector<Key> keys;
        std::vector<std::string> pushed;
        std::string finalFilter;
        std::vector<std::string> quicklooked;
        std::vector<std::string> removed;
        // The row that must be current at the end, or -1 to skip the check. In the arrow case it
        // goes from 0 to 1, 2 and back to 1, and Left and Right leave it there.
        int currentAfter;
    } rows[] = {
        { "typing pushes each step and jumps to no row", "", 1, { { Qt::Key_A }, { Qt::Key_B } }, { "a", "ab" }, "ab", {}, {}, 1 },
        { "escape clears the filter", "ab", 1, { { Qt::Key_Escape } }, { "" }, "", {}, {}, 1 },
        { "a second escape goes to the tree", "ab", 1, { { Qt::Key_Escape }, { Qt::Key_Escape } }, { "" }, "", {}, {}, 1 },
        { "space without a filter previews the row", "", 1, { { Qt::Key_Space } }, {}, "", { "banana" }, {}, 1 },
        { "space with a filter is text", "a", 1, { { Qt::Key_Space } }, { "a " }, "a ", {}, {}, 1 },
        { "space without a selected row is text", "", -1, { { Qt::Key_Space } }, { " " }, " ", {}, {}, -1 },
        { "backspace without a filter removes the row", "", 2, { { Qt::Key_Backspace } }, {}, "", {}, { "avocado" }, 2 },
        { "backspace with a filter drops a character", "ab", 2, { { Qt::Key_Backspace } }, { "a" }, "a", {}, {}, 2 },
        { "backspace on nothing pushes the empty filter", "", -1, { { Qt::Key_Backspace } }, { "" }, "", {}, {}, -1 },
        { "ctrl+backspace is swallowed", "ab", 1, { { Qt::Key_Backspace, Qt::ControlModifier } }, {}, "ab", {}, {}, 1 },
        { "arrows move the selection, never the filter", "x", 0, { { Qt::Key_Down }, { Qt::Key_Down }, { Qt::Key_Up }, { Qt::Key_Left }, { Qt::Key_Right } }, {}, "x", {}, {}, 1 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        KeyedOutline outline;
        outline.view.setFilter(QString::fromStdString(row.filter));
        // In the other branch, clear() drops the current index along with the selection, so no row
        // is left for a key to act on.
        if (row.selected >= 0)
            outline.view.setCurrentIndex(outline.row(row.selected));
        else
            outline.view.selectionModel()->clear();
        // All keys go to the same view, so each meets the state left by the one before: with "ab",
        // the first Escape pushes an empty filter and the second pushes nothing more.
        for (const auto& key : row.keys)
            QTest::keyClick(&outline.view, key.key, key.modifiers);
        EXPECT_EQ(outline.pushed, row.pushed);
        EXPECT_EQ(outline.view.filter().toStdString(), row.finalFilter);
        EXPECT_EQ(outline.quicklooked, row.quicklooked);
        EXPECT_EQ(outline.removed, row.removed);
        if (row.currentAfter >= 0) {
            EXPECT_EQ(outline.view.currentIndex(), outline.row(row.currentAfter));
        }
    }
}

TEST(OutlineView, InputMethodCommitsAppendToTheFilter)
{
    KeyedOutline outline;
    QInputMethodEvent event;
    // Committed text arrives without a key press, and both characters must come out in one push.
    event.setCommitString(QString::fromUtf8("日本"));
    QApplication::sendEvent(&outline.view, &event);
    EXPECT_EQ(outline.pushed, std::vector<std::string> { "日本" });
}

TEST(OutlineView, ReturnEditsTheSelectedRowOnly)
{
    for (bool selected : { true, false }) {
        SCOPED_TRACE(selected);
        KeyedOutline outline;
        if (selected)
            outline.view.setCurrentIndex(outline.row(1));
        else
            outline.view.selectionModel()->clear();
        QTest::keyClick(&outline.view, Qt::Key_Return);
        auto* editor = outline.view.findChild<OutlineViewTextField*>();
        // Without a selected row, a missing editor and a hidden one both count as not editing.
        EXPECT_EQ(editor != nullptr && editor->isVisible(), selected);
        if (editor && selected) {
            EXPECT_EQ(editor->text().toStdString(), "banana");
        }
    }
}

TEST(OutlineView, PressInEmptySpaceClearsTheSelectionUnlessTurnedOff)
{
    for (bool allows : { true, false }) {
        SCOPED_TRACE(allows);
        KeyedOutline outline;
        outline.view.allowsDeselection = allows;
        outline.view.setCurrentIndex(outline.row(1));
        // A point 40 pixels under the last row, where no row can be hit.
        QPoint below(20, outline.view.visualRect(outline.row(2)).bottom() + 40);
        TNZelvoUITesting::sendClick(*outline.view.viewport(), below);
        if (allows) {
            EXPECT_FALSE(outline.view.selectionModel()->hasSelection());
        }
        EXPECT_EQ(outline.view.clickedTreeNode(), nullptr);

        // A drag that starts in empty space selects rows only when the tree view saw its press.
        outline.view.selectionModel()->clear();
        TNZelvoUITesting::sendDrag(*outline.view.viewport(), below, outline.view.visualRect(outline.row(0)).center());
        // With deselection on, the press does not reach the tree view and the drag to the first
        // row selects nothing; with it off, the same drag selects.
        EXPECT_EQ(outline.view.selectionModel()->hasSelection(), !allows);
    }
}

TEST(OutlineView, PaletteChangeReloadsOnce)
{
    KeyedOutline outline;
    int reloads = 0;
    // Set after the outline is built, so its first load is not counted.
    outline.view.outlineViewDidReloadData = [&] { ++reloads; };
    outline.view.setPalette(TNZelvoUITesting::palette(TNZelvoUITesting::Appearance::dark));
    // Runs the queued events before the count is read, so a second reload waiting in the queue
    // would show up as 2.
    QApplication::processEvents();
    EXPECT_EQ(reloads, 1);
}
