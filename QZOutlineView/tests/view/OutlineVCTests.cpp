/*
 * Drives an outline controller through its public calls and through Qt events, then checks the
 * rows, the selection, the filter and the host's own tree. Each test builds a fresh Controller,
 * gives it items, usually from sampleTree, and then shows it, because a selection set earlier
 * takes effect only at that point. HostFolder stands for the host model and edits its own
 * children, while RecordingHandler writes the removal calls into a log owned by the test. Rows are
 * looked up by identifier just before use, since a filter or a reload can change the nodes behind
 * an index.
 */
#include "support/ShownOutline.h"

#include "QZOutlineView/OutlineVC.h"
#include "QZOutlineView/OutlineViewHandler.h"
#include "QZOutlineView/OutlineViewTextField.h"

#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace QZOutlineView;
using namespace QZOutlineView::testing;

namespace {

/// A folder that removes a child when asked, as a host model does.
class HostFolder : public Folder {
public:
    using Folder::Folder;
    // The edit is made on a copy and handed to change() whole, so children keeps the old list
    // until then. std::erase compares shared pointers, so only this very object goes; another item
    // with an equal identifier would stay.
    void outlineViewRemoveItem(const std::shared_ptr<ItemProtocol>& item) override
    {
        log.push_back("remove " + item->outlineViewItemIdentifier());
        auto after = children;
        std::erase(after, item);
        change(after);
    }
    std::vector<std::string> log;
};

// Turns each handler call into one line of text, so a test can compare both the calls and their
// order with a plain list. The log is held by reference and has to be alive whenever the handler
// is called.
class RecordingHandler : public OutlineViewHandler {
public:
    explicit RecordingHandler(std::vector<std::string>& log) : log_(log) { }
    // Puts the whole question on one line, such as "should a b" for two items, which tells one
    // question about the selection apart from one question per item.
    bool shouldRemoveItems(const std::vector<Item>& items) override
    {
        std::string line = "should";
        for (const auto& item : items)
            line += " " + item->outlineViewItemIdentifier();
        log_.push_back(line);
        return allowRemoval;
    }
    void willRemoveItem(const Item& item, const Item& from) override { log_.push_back("will " + item->outlineViewItemIdentifier() + " from " + from->outlineViewItemIdentifier()); }
    void didRemoveItem(const Item& item, const Item& from) override { log_.push_back("did " + item->outlineViewItemIdentifier() + " from " + from->outlineViewItemIdentifier()); }
    // The answer shouldRemoveItems returns; a test that wants a refusal sets it to false before it
    // triggers the removal.
    bool allowRemoval = true;

private:
    std::vector<std::string>& log_;
};

// The order of the members matters: they are built from top to bottom and destroyed in reverse, so
// vc comes last and goes first, while the application and the executor are still there.
struct Controller {
    // The tests rely on this fixed size: 100 rows have to overflow it for the scrolling test, and
    // the few rows of sampleTree have to leave empty space below them for the context menu test.
    Controller() { vc.resize(300, 400); }
    void show()
    {
        vc.show();
        // Waiting for activation lets focus settle before a test sends keys. The result of the
        // wait is dropped, so a window that never becomes active only costs time here, and the
        // last call runs the events still queued from showing.
        vc.activateWindow();
        (void)QTest::qWaitForWindowActive(&vc);
        QApplication::processEvents();
    }
    // Searches the controller's current nodes in order and returns the index of the first match,
    // so with two equal identifiers the earlier row wins. Nodes without an item are passed over,
    // and an identifier not found gives an invalid index.
    QModelIndex indexOf(const std::string& identifier)
    {
        for (const TreeNode* node : vc.allTreeNodes()) {
            auto item = node->representedObject()->item();
            if (item && item->outlineViewItemIdentifier() == identifier)
                return static_cast<const OutlineItemModel*>(vc.outlineView().model())->indexFor(*node);
        }
        return {};
    }
    std::vector<std::string> selected() { return identifiers(vc.currentlySelectedItems()); }

    // The comma expression makes the call for its effect and stores true. As the first member it
    // runs before vc is built, because Qt needs an application object before any widget.
    bool application = (TNZelvoUITesting::application(), true);
    std::shared_ptr<QtLoopExecutor> executor = std::make_shared<QtLoopExecutor>();
    Platform::ScopedMainExecutor main { executor };
    OutlineVC vc;
};

/// group > [folder (state) > [deep, other], a, b]
std::shared_ptr<HostFolder> sampleTree(std::optional<bool> folderState = false)
{
    auto group = std::make_shared<HostFolder>("group");
    // The state is stored in the folder as given: false starts it collapsed, true expanded, and no
    // value leaves the choice to the outline.
    auto folder = std::make_shared<HostFolder>("folder", folderState);
    folder->children = leaves({ "deep", "other" });
    group->children = { folder, std::make_shared<Leaf>("a"), std::make_shared<Leaf>("b") };
    return group;
}

}

TEST(OutlineVC, ItemsAndSelectionGivenBeforeTheWindowApplyAfterTheFirstReload)
{
    Controller controller;
    auto group = sampleTree(false);
    controller.vc.setItems({ group });
    controller.vc.setSelectedItemIdentifiers({ "deep" });
    // The identifier is already set, but nothing counts as selected until the window has been
    // shown.
    EXPECT_TRUE(controller.selected().empty());
    controller.show();
    EXPECT_EQ(controller.selected(), std::vector<std::string> { "deep" });
    // The folder was stored as collapsed, so it is open here only because the selected "deep" lies
    // inside it.
    EXPECT_TRUE(controller.vc.outlineView().isExpanded(controller.indexOf("folder"))) << "ancestors revealed";
}

TEST(OutlineVC, SearchFieldHidesAndShowsWithTheFilter)
{
    TNZelvoUITesting::AnimationClock clock(TNZelvoUITesting::AnimationClock::Mode::instant);
    Controller controller;
    controller.vc.setAutoHideSearchField(true);
    controller.vc.setItems({ sampleTree() });
    controller.show();
    EXPECT_EQ(controller.vc.searchFieldRoom(), 0);
    EXPECT_EQ(controller.vc.searchFieldOpacity(), 0);
    // Instant animations end at a later turn of the event loop, which a slow (sanitized, loaded) run may
    // not reach within one short wait.
    auto settleAt = [&](int room) {
        // Gives up after 100 turns of 20 ms, about two seconds. Running out is not reported here;
        // the expectations after the call then fail.
        for (int turns = 0; turns < 100 && controller.vc.searchFieldRoom() != room; ++turns)
            TNZelvoUITesting::processEventsFor(20);
    };
    // The key goes to the outline and not to the search field, so the text has to travel from the
    // outline through the controller into the field.
    QTest::keyClick(&controller.vc.outlineView(), Qt::Key_D);
    settleAt(32);
    EXPECT_EQ(controller.vc.filter(), "d");
    EXPECT_EQ(controller.vc.searchField().text(), "d") << "written into the field";
    EXPECT_EQ(controller.vc.searchFieldRoom(), 32);
    EXPECT_EQ(controller.vc.searchFieldOpacity(), 1);
    // Takes away the only character, so the filter goes from "d" to empty and the field hides
    // again.
    QTest::keyClick(&controller.vc.outlineView(), Qt::Key_Backspace);
    settleAt(0);
    EXPECT_EQ(controller.vc.searchFieldRoom(), 0);
    EXPECT_EQ(controller.vc.searchFieldOpacity(), 0);
}

TEST(OutlineVC, FilterShowsMatchesTheirPathsOrNothingFound)
{
    struct Row {
        const char* description;
        bool enableSearch;
        std::string filter;
        std::vector<std::string> shown;
        bool nothingFound;
    } rows[] = {
        { "a match keeps its path", true, "dee", { "group", "folder", "deep" }, false },
        { "a match in a group title alone finds nothing", true, "grou", { "group" }, true },
        { "search off shows the whole tree", false, "dee", { "group", "folder", "deep", "other", "a", "b" }, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        Controller controller;
        controller.vc.setEnableSearch(row.enableSearch);
        controller.vc.setItems({ sampleTree(true) });
        controller.show();
        if (!row.enableSearch) {
            EXPECT_FALSE(controller.vc.searchField().isEnabled());
            EXPECT_EQ(controller.vc.searchFieldRoom(), 0);
        }
        // Set in every case, even with search off: there "dee" must leave all six rows, while with
        // search on it leaves only "deep" and the two rows above it.
        controller.vc.setFilter(row.filter);
        std::vector<std::string> shown;
        for (const TreeNode* node : controller.vc.allTreeNodes())
            shown.push_back(nameOf(*node));
        EXPECT_EQ(shown, row.shown);
        // Exactly one of the two views is visible. For "grou" the node list still holds the group,
        // yet the outline gives way to the nothing-found view.
        EXPECT_EQ(controller.vc.nothingFoundView().isVisible(), row.nothingFound);
        EXPECT_EQ(controller.vc.outlineView().isVisible(), !row.nothingFound);
    }
}

TEST(OutlineVC, ExpansionIsWrittenBackOnlyWithoutAFilter)
{
    Controller controller;
    auto group = sampleTree(std::nullopt);
    auto folder = std::static_pointer_cast<HostFolder>(group->children[0]);
    controller.vc.setItems({ group });
    controller.show();
    EXPECT_EQ(folder->outlineViewItemIsExpanded(), true) << "an unset state shown expanded is written as true";
    // Back to unset, so that any write during the filtered steps below would show as a value.
    folder->setOutlineViewItemIsExpanded(std::nullopt);

    // "folder", "deep" and "other" all contain an "e", so the folder stays in the filtered tree
    // and can be collapsed and expanded.
    controller.vc.setFilter("e");
    controller.vc.outlineView().collapse(controller.indexOf("folder"));
    controller.vc.outlineView().expand(controller.indexOf("folder"));
    EXPECT_EQ(folder->outlineViewItemIsExpanded(), std::nullopt) << "nothing written under a filter";
    controller.vc.setFilter(std::nullopt);
    // Without the filter the folder is shown expanded again while its state is unset, so true is
    // written just as on the first load.
    EXPECT_EQ(folder->outlineViewItemIsExpanded(), true);
    controller.vc.outlineView().collapse(controller.indexOf("folder"));
    EXPECT_EQ(folder->outlineViewItemIsExpanded(), false);
    controller.vc.outlineView().collapse(controller.indexOf("group"));
    EXPECT_TRUE(controller.vc.outlineView().isExpanded(controller.indexOf("group"))) << "groups stay open";
}

TEST(OutlineVC, RemovalAsksTheHandlerAndKeepsRoots)
{
    struct Row {
        const char* description;
        bool allow;
        std::vector<std::string> select;
        std::vector<std::string> log;
        std::vector<std::string> left;
    } rows[] = {
        { "refused: nothing removed, nothing told", false, { "a", "b" }, { "should a b" }, { "folder", "a", "b" } },
        { "allowed: will, the host's removal, did", true, { "a", "b" },
            { "should a b", "will a from group", "did a from group", "will b from group", "did b from group" }, { "folder" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        Controller controller;
        std::vector<std::string> log;
        auto handler = std::make_shared<RecordingHandler>(log);
        handler->allowRemoval = row.allow;
        auto group = sampleTree();
        controller.vc.setHandler(handler);
        controller.vc.setItems({ group });
        controller.show();
        controller.vc.setSelectedItemIdentifiers(row.select);
        controller.vc.outlineView().setFocus();
        // No filter is set, so Backspace acts on the selected rows instead of editing text. The
        // expected log shows the items handled one at a time: "a" is finished before "b" begins.
        QTest::keyClick(&controller.vc.outlineView(), Qt::Key_Backspace);
        EXPECT_EQ(log, row.log);
        // Reads the host's own list, so it proves that the model changed and not just the rows on
        // screen.
        EXPECT_EQ(identifiers(group->children), row.left);
    }
}

TEST(OutlineVC, RootRowsAreNeverRemoved)
{
    Controller controller;
    auto group = sampleTree();
    controller.vc.setItems({ group });
    controller.show();
    controller.vc.removeSelectedItems(); // nothing selected
    controller.vc.setSelectedItemIdentifiers({ "group", "a" });
    // The selection mixes a root with a child: "a" goes, while "group" is left in place. No
    // handler is set in this test, so the removal goes ahead without a question.
    controller.vc.removeSelectedItems();
    EXPECT_EQ(identifiers(group->children), (std::vector<std::string> { "folder", "b" }));
    EXPECT_EQ(controller.vc.items().size(), 1u);
}

TEST(OutlineVC, OnlyUserSelectionsArePublished)
{
    Controller controller;
    controller.vc.setItems({ sampleTree() });
    controller.show();
    std::vector<std::vector<std::string>> published;
    auto token = controller.vc.selectionChanged.sink([&](const OutlineVC::Items& items) { published.push_back(identifiers(items)); });
    controller.vc.setSelectedItemIdentifiers({ "a" });
    EXPECT_TRUE(published.empty());
    QRect b = controller.vc.outlineView().visualRect(controller.indexOf("b"));
    QTest::mouseClick(controller.vc.outlineView().viewport(), Qt::LeftButton, Qt::NoModifier, b.center());
    // A single entry means that press and release together publish once, and that "b" has replaced
    // "a" in the selection.
    EXPECT_EQ(published, (std::vector<std::vector<std::string>> { { "b" } }));
}

TEST(OutlineVC, ContextMenuGetsTheClickedItemAndTheSelection)
{
    Controller controller;
    controller.vc.setItems({ sampleTree() });
    controller.show();
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
    controller.vc.updateMenu = [&](QMenu& menu, const OutlineVC::Item& clicked, const OutlineVC::Items& items) {
        EXPECT_TRUE(menu.isEmpty());
        menu.addAction("Host action");
        calls.emplace_back(clicked ? clicked->outlineViewItemIdentifier() : "none", identifiers(items));
    };
    // The mouse click sends only press and release, so the context menu event is sent by hand at
    // the same point. The menu is hidden afterwards so that no popup is open when the next click
    // comes.
    auto menuAt = [&](QPoint at) {
        QTest::mouseClick(controller.vc.outlineView().viewport(), Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, controller.vc.outlineView().viewport()->mapToGlobal(at));
        QApplication::sendEvent(controller.vc.outlineView().viewport(), &event);
        if (auto* menu = controller.vc.findChild<QMenu*>())
            menu->hide();
    };
    menuAt(controller.vc.outlineView().visualRect(controller.indexOf("a")).center());
    // Five pixels above the bottom of the viewport there is no row, so the clicked item is null
    // and the selection comes out empty.
    menuAt(QPoint(10, controller.vc.outlineView().viewport()->height() - 5));
    controller.vc.setSelectedItemIdentifiers({ "b" });
    // With "b" selected, a click on "a" reports "a" as clicked but still passes "b" as the
    // selection. In the first call nothing was selected, and "a" was passed as both.
    menuAt(controller.vc.outlineView().visualRect(controller.indexOf("a")).center());
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, std::vector<std::string>>> {
                         { "a", { "a" } }, { "none", {} }, { "a", { "b" } } }));
}

TEST(OutlineVC, ScrollToSelectionStaysWithinBounds)
{
    Controller controller;
    auto group = std::make_shared<HostFolder>("group");
    for (int i = 0; i < 100; ++i)
        group->children.push_back(std::make_shared<Leaf>("row" + std::to_string(i)));
    controller.vc.setItems({ group });
    controller.show();
    QScrollBar* bar = controller.vc.outlineView().verticalScrollBar();
    // Centring a row this near the end would mean scrolling past it, so the bar has to stop at its
    // maximum; "row1" checks the same at the top.
    controller.vc.setSelectedItemIdentifiers({ "row98" });
    controller.vc.scrollToSelection();
    EXPECT_EQ(bar->value(), bar->maximum());
    controller.vc.setSelectedItemIdentifiers({ "row1" });
    controller.vc.scrollToSelection();
    EXPECT_EQ(bar->value(), 0);
    controller.vc.setSelectedItemIdentifiers({ "row50" });
    controller.vc.scrollToSelection();
    QRect row = controller.vc.outlineView().visualRect(controller.indexOf("row50"));
    // A row in the middle has room on both sides, so it lands at half the viewport's height, give
    // or take two pixels.
    EXPECT_NEAR(row.center().y(), controller.vc.outlineView().viewport()->height() / 2, 2);
}

TEST(OutlineVC, EditingTakesTheFirstShownRowOfTheItem)
{
    Controller controller;
    auto group = sampleTree(false);
    auto twin = std::make_shared<Leaf>("a", "twin");
    group->children.push_back(twin);
    controller.vc.setItems({ group });
    controller.show();

    // A new object with the identifier of a row that is not shown: no editor opens and nothing
    // becomes selected.
    controller.vc.editItem(std::make_shared<Leaf>("deep")); // inside the collapsed folder
    EXPECT_EQ(controller.vc.outlineView().findChild<OutlineViewTextField*>(), nullptr);
    EXPECT_FALSE(controller.vc.outlineView().selectionModel()->hasSelection());

    controller.vc.setSelectedItemIdentifiers({ "a" });
    EXPECT_EQ(controller.vc.outlineView().selectionModel()->selectedRows().size(), 2) << "both rows of the identifier";
    // Passes the second object, yet the editor opens with "a", so the row is found by identifier
    // and not by object.
    controller.vc.editItem(twin);
    auto* editor = controller.vc.outlineView().findChild<OutlineViewTextField*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "a") << "the first of the two rows";
}

TEST(OutlineVC, AfterItsAnimationsTheControllerSetsNoTimer)
{
    // Filters events for the whole application, so it sees timer events sent to other objects too.
    // It returns false to let each one through, and counts from its construction to its
    // destruction.
    class TimerCounter : public QObject {
    public:
        TimerCounter() { qApp->installEventFilter(this); }
        ~TimerCounter() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Timer;
            return false;
        }
        int count = 0;
    };
    Controller controller;
    controller.vc.setAutoHideSearchField(true);
    controller.vc.setItems({ sampleTree() });
    controller.show();
    controller.vc.outlineView().setFocus(); // a focused text field blinks its cursor, which is no timer of ours
    QTest::keyClick(&controller.vc.outlineView(), Qt::Key_D);
    // No instant clock is used in this test, so the animation runs in real time and the wait
    // covers its full length plus a margin.
    TNZelvoUITesting::processEventsFor(OutlineVC::searchFieldAnimationMilliseconds + 250);
    EXPECT_EQ(controller.vc.searchFieldRoom(), 32);
    // Built only now, so the timers of the finished animation are not counted.
    TimerCounter timers;
    TNZelvoUITesting::processEventsFor(1000);
    EXPECT_EQ(timers.count, 0);
}
