/*
 * Checks how OutlineDrop picks a drag operation, validates a target and carries out a drop, mostly
 * with tables of cases that each build a fresh Tree. The folder, the handler and the sink write
 * into one shared log through note(), so a test can compare the order of calls across all three. A
 * Tree must exist while a drop is logged, because its constructor connects the log and its
 * destructor takes it away. Moves really change the model, so results are also read from the
 * folder's children.
 */
#include "support/TestItems.h"

#include "QZOutlineView/OutlineDrop.h"
#include "QZOutlineView/OutlineViewHandler.h"

#include <gtest/gtest.h>

using namespace QZOutlineView;
using namespace QZOutlineView::testing;

namespace {

// Points at the log of the living Tree and is null between Trees. There is room for one Tree at a
// time: a second would take over the lines, and the first to go would switch logging off for both.
std::vector<std::string>* journal = nullptr;

void note(std::string line)
{
    if (journal)
        journal->push_back(std::move(line));
}

/// A folder whose model really moves children and says what it was asked.
class MovingFolder : public Folder {
public:
    using Folder::Folder;
    void outlineViewInsertItem(const std::shared_ptr<ItemProtocol>& item, int index) override
    {
        note("insert " + item->outlineViewItemIdentifier() + " at " + std::to_string(index));
        // Only the upper end is clamped: with three children, 4 becomes 3 and appends. A negative
        // index has to be resolved by the caller, since -1 would turn into a huge size_t.
        insert(item, std::size_t(std::min<int>(index, int(children.size()))));
    }
    void outlineViewRemoveItem(const std::shared_ptr<ItemProtocol>& item) override
    {
        note("remove " + item->outlineViewItemIdentifier());
        // Works on a copy because change() compares the new list with the current children;
        // erasing in place would leave no difference to publish.
        auto after = children;
        std::erase(after, item);
        change(after);
    }
    bool outlineViewItemValidateDrop(const DraggingInfo&, int index) override { return validates; }
    bool outlineViewAcceptDropWithDraggingInfo(const DraggingInfo&, int index, Qt::DropAction) override
    {
        note("item accept");
        return acceptsItself;
    }
    bool outlineViewItemAcceptsURL(const Platform::URL&) override { return true; }
    std::shared_ptr<ItemProtocol> outlineViewNewItemWithFileURL(const Platform::URL& url, int index) override
    {
        // No item is made, yet the acceptance table still expects the drop to count as taken.
        note("item new " + url.path() + " at " + std::to_string(index));
        return nullptr;
    }
    bool validates = true;
    bool acceptsItself = false;
};

class ScriptedHandler : public OutlineViewHandler {
public:
    std::optional<Qt::DropAction> validateDrop(const Item& item, Qt::DropAction operation, const DraggingInfo&, int index) override
    {
        note("validate " + item->outlineViewItemIdentifier() + " " + std::to_string(index));
        // A target without an entry gets no answer, which is different from an entry holding
        // Qt::IgnoreAction.
        auto answer = answers.find(item->outlineViewItemIdentifier());
        return answer == answers.end() ? std::nullopt : answer->second;
    }
    Qt::DropAction dragOperationForItem(const Item& item, const Item& from, const Item& to, int index, Qt::DropAction operation) override
    {
        note("operation " + item->outlineViewItemIdentifier() + " to " + std::to_string(index));
        return operation;
    }
    // Null means no answer, false a refusal and true that the handler has dealt with the drop; the
    // acceptance table expects the item to be asked after either of the first two.
    std::optional<bool> acceptDrop(const Item&, const DraggingInfo&, int, Qt::DropAction) override
    {
        note("handler accept");
        return takesDrops;
    }
    void willMoveItem(const Item& item, const Item&, const Item&, int index) override { note("will move " + item->outlineViewItemIdentifier()); }
    void didMoveItem(const Item& item, const Item&, const Item&, int index) override { note("did move " + item->outlineViewItemIdentifier()); }
    Item insertNewItemWithFileURL(const Platform::URL& url, const Item&, int) override
    {
        note("handler new " + url.path());
        return makesItems ? std::make_shared<Leaf>("made") : nullptr;
    }
    std::map<std::string, std::optional<Qt::DropAction>> answers;
    std::optional<bool> takesDrops;
    bool makesItems = false;
};

// Shares the log with the folder and the handler. The depth rises with each begin and falls with
// each end, so 0 after a drop means the block was closed, also on the paths that refuse it.
class RecordingDropSink : public DropSink {
public:
    void beginUpdates() override { ++depth; note("begin"); }
    void endUpdates() override { --depth; note("end"); }
    // Leaves no line, so the expected logs do not tell whether a node was reloaded.
    void reloadItem(const ItemNode& node) override { }
    void applySelection(const std::vector<std::string>& identifiers) override { note("select " + std::to_string(identifiers.size())); }
    void restoreExpandedItems() override { note("restore"); }
    int depth = 0;
};

/// group > [folder > [A, B, C, D], leaf]
struct Tree {
    Tree()
    {
        journal = &log;
        group = std::make_shared<MovingFolder>("group");
        folder = std::make_shared<MovingFolder>("folder");
        // Children are assigned directly, without change(), because no node exists yet that would
        // have to hear of a difference.
        folder->children = leaves({ "A", "B", "C", "D" });
        group->children = { folder, std::make_shared<Leaf>("leaf") };
        root = ItemNode::make(sink, group, true, nullptr, std::nullopt);
    }
    // Runs before the members are destroyed, so a line noted during their teardown is dropped and
    // not written into a dying log.
    ~Tree() { journal = nullptr; }
    // Flattens the tree and returns the first node with that identifier, or null if there is none.
    // Identifiers have to be unique in the tree, and callers that dereference the result must name
    // an existing item.
    ItemNode* node(const std::string& identifier)
    {
        std::vector<const TreeNode*> all;
        root->treeNode().appendSubtree(all);
        for (const TreeNode* tree : all)
            if (nameOf(*tree) == identifier)
                return tree->representedObject();
        return nullptr;
    }
    DropContext rowsOf(std::initializer_list<const char*> names)
    {
        DropContext context;
        context.rows.emplace();
        context.fromThisOutline = true;
        for (const char* name : names) {
            // The number is a filler. What is dragged is told by draggedNodes, and the move test
            // even leaves the rows empty.
            context.rows->push_back(0);
            context.draggedNodes.push_back(node(name)->shared_from_this());
        }
        return context;
    }

    std::vector<std::string> log;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::shared_ptr<MovingFolder> group;
    std::shared_ptr<MovingFolder> folder;
    std::shared_ptr<ItemNode> root;
};

}

// Needs no Tree, as both functions work from the context alone. They differ in one case: between
// two documents with an app window and no modifier, validation is expected to say copy and
// acceptance to say move.
TEST(OutlineDrop, OperationFollowsDocumentsModifierAndWindows)
{
    struct Row {
        const char* description;
        bool sameDocument;
        bool copyModifier;
        bool rowsFromElsewhere;
        bool appWindow;
        Qt::DropAction validation;
        Qt::DropAction acceptance;
    } rows[] = {
        { "one document", true, false, false, false, Qt::MoveAction, Qt::MoveAction },
        { "one document, modifier", true, true, false, false, Qt::CopyAction, Qt::CopyAction },
        { "two documents", false, false, false, false, Qt::CopyAction, Qt::CopyAction },
        { "two documents, modifier", false, true, false, false, Qt::CopyAction, Qt::CopyAction },
        { "rows of another outline", true, false, true, false, Qt::CopyAction, Qt::CopyAction },
        { "app window, two documents", false, false, false, true, Qt::CopyAction, Qt::MoveAction },
        { "app window, modifier", false, true, false, true, Qt::CopyAction, Qt::CopyAction },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        DropContext context;
        context.sameDocument = row.sameDocument;
        context.copyModifier = row.copyModifier;
        if (row.rowsFromElsewhere)
            context.rows = std::vector<int> { 1 };
        context.destinationInAppWindow = row.appWindow;
        EXPECT_EQ(OutlineDrop::validationOperation(context), row.validation);
        EXPECT_EQ(OutlineDrop::acceptanceOperation(context), row.acceptance);
        // The app window must count the same as source or as destination, so acceptance is asked
        // again with the flag moved over. For the cases without an app window both flags are false
        // and the answer simply repeats.
        context.destinationInAppWindow = false;
        context.sourceInAppWindow = row.appWindow;
        EXPECT_EQ(OutlineDrop::acceptanceOperation(context), row.acceptance);
    }
}

// A refusal leaves the target where it was, while a target that is passed over is replaced by the
// gap after it in its parent. The folder is child 0 of the group, so passing it over lands in the
// group at 0 + 1 = 1, whatever index was asked within the folder.
TEST(OutlineDrop, ValidationRefusesAndRetargets)
{
    struct Row {
        const char* description;
        std::vector<const char*> dragged;
        const char* target; // null: the root level
        int index;
        std::map<std::string, std::optional<Qt::DropAction>> answers;
        bool withHandler;
        bool folderValidates;
        Qt::DropAction operation;
        // Where the target points after the call. It is not compared for the root level, which has
        // no node to name.
        std::pair<std::string, int> landed;
    } rows[] = {
        { "root level", { "A" }, nullptr, 0, {}, false, true, Qt::IgnoreAction, { "", 0 } },
        { "on a leaf", { "A" }, "leaf", -1, {}, false, true, Qt::IgnoreAction, { "leaf", -1 } },
        { "on itself", { "folder" }, "folder", -1, {}, false, true, Qt::IgnoreAction, { "folder", -1 } },
        { "into its own subtree", { "folder" }, "B", 0, {}, false, true, Qt::IgnoreAction, { "B", 0 } },
        { "the item validates", { "A" }, "folder", 2, {}, false, true, Qt::MoveAction, { "folder", 2 } },
        { "the item refuses, its parent takes the gap after it", { "leaf" }, "folder", -1, {}, false, false, Qt::MoveAction, { "group", 1 } },
        { "the handler answers for the target", { "A" }, "folder", 1, { { "folder", Qt::CopyAction } }, true, true, Qt::CopyAction, { "folder", 1 } },
        { "the handler answers for the parent only: k + 1", { "leaf" }, "folder", 0, { { "group", Qt::MoveAction } }, true, true, Qt::MoveAction, { "group", 1 } },
        { "no parent to retarget to", { "A" }, "group", -1, {}, true, true, Qt::IgnoreAction, { "group", -1 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        Tree tree;
        tree.folder->validates = row.folderValidates;
        DropContext context;
        context.rows.emplace();
        context.fromThisOutline = true;
        for (const char* name : row.dragged)
            context.draggedNodes.push_back(tree.node(name)->shared_from_this());
        ScriptedHandler handler;
        handler.answers = row.answers;
        DropTarget target { row.target ? tree.node(row.target) : nullptr, row.index };
        // With a handler, its silence is not made up for by the item: the k + 1 case moves on to
        // the parent although the folder itself would validate.
        EXPECT_EQ(OutlineDrop::validate(context, target, row.withHandler ? &handler : nullptr), row.operation);
        if (row.target) {
            EXPECT_EQ(std::pair(nameOf(target.item->treeNode()), target.index), row.landed);
        }
    }
}

// The index names a gap among the children as they are before the drop, and a row leaving from
// above that gap shifts it down by one. For B and C dropped at 4, B is taken out and goes in at 3,
// giving A, C, D, B; C is then taken out and also goes in at 3, giving A, D, B, C.
TEST(OutlineDrop, MovesInOneParentKeepTheRowsOrder)
{
    struct Row {
        const char* description;
        std::vector<const char*> dragged;
        int index;
        std::vector<std::string> asked;
        std::vector<std::string> after;
    } rows[] = {
        { "B after D", { "B" }, 4, { "operation B to 3" }, { "A", "C", "D", "B" } },
        { "B into the gap just above itself", { "B" }, 1, { "operation B to 1" }, { "A", "B", "C", "D" } },
        { "B and C after D", { "B", "C" }, 4, { "operation B to 3", "operation C to 3" }, { "A", "D", "B", "C" } },
        { "B and C to the top", { "B", "C" }, 0, { "operation B to 0", "operation C to 1" }, { "B", "C", "A", "D" } },
        { "index -1 appends", { "A" }, -1, { "operation A to -1" }, { "B", "C", "D", "A" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        Tree tree;
        DropContext context;
        context.rows.emplace();
        context.fromThisOutline = true;
        for (const char* name : row.dragged)
            context.draggedNodes.push_back(tree.node(name)->shared_from_this());
        ScriptedHandler handler;
        RecordingDropSink sink;
        // Ends the whole test on failure, since the checks below make sense only after a drop that
        // was taken.
        ASSERT_TRUE(OutlineDrop::accept(context, { tree.node("folder"), row.index }, &handler, {}, sink));
        std::vector<std::string> asked;
        for (const auto& line : tree.log)
            if (line.starts_with("operation"))
                asked.push_back(line);
        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(identifiers(tree.folder->children), row.after);
        EXPECT_EQ(identifiers(tree.node("folder")->children()), row.after) << "the nodes follow the model";
        EXPECT_EQ(sink.depth, 0);
    }
}

// The expected order is the handler, then the item, then moving rows or making files, all between
// begin and end. The selection is given back only when the handler or the item took the drop;
// moved rows get just the expansion restored, and files get neither. A is asked for at -1 and,
// with three children left after its removal, goes in at 3.
TEST(OutlineDrop, AcceptanceAsksInOrderAndClosesTheBlock)
{
    struct Row {
        const char* description;
        std::optional<bool> handlerTakes;
        bool itemTakes;
        bool rows;
        bool rowsFromThisOutline;
        std::vector<std::string> urls;
        bool handlerMakes;
        bool taken;
        std::vector<std::string> log;
    } rows[] = {
        { "the handler takes it and the selection comes back", true, false, true, true, {}, false, true,
            { "begin", "handler accept", "select 1", "restore", "end" } },
        { "a handler's false asks the item, which takes it", false, true, false, false, {}, false, true,
            { "begin", "handler accept", "item accept", "select 1", "restore", "end" } },
        { "rows are moved, without the selection", std::nullopt, false, true, true, {}, false, true,
            { "begin", "handler accept", "item accept", "operation A to -1", "will move A", "remove A", "insert A at 3",
                "did move A", "restore", "end" } },
        { "rows of another outline stay put", std::nullopt, false, true, false, {}, false, false,
            { "begin", "handler accept", "item accept", "end" } },
        { "a file made by the handler", std::nullopt, false, false, false, { "/tmp/a" }, true, true,
            { "begin", "handler accept", "item accept", "handler new /tmp/a", "end" } },
        { "a file the handler leaves to the item", std::nullopt, false, false, false, { "/tmp/a" }, false, true,
            { "begin", "handler accept", "item accept", "handler new /tmp/a", "item new /tmp/a at -1", "end" } },
        { "nothing to take", std::nullopt, false, false, false, {}, false, false, { "begin", "handler accept", "item accept", "end" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        Tree tree;
        tree.folder->acceptsItself = row.itemTakes;
        DropContext context;
        if (row.rows) {
            context = tree.rowsOf({ "A" });
            // Overrides what rowsOf() set, so the same node can pose as a row of another outline.
            context.fromThisOutline = row.rowsFromThisOutline;
        }
        for (const auto& url : row.urls)
            context.fileURLs.push_back(Platform::URL::fileURL(url));
        ScriptedHandler handler;
        handler.takesDrops = row.handlerTakes;
        handler.makesItems = row.handlerMakes;
        RecordingDropSink sink;
        EXPECT_EQ(OutlineDrop::accept(context, { tree.node("folder"), -1 }, &handler, { "B" }, sink), row.taken);
        // The whole log is compared, so an extra call or one out of order fails the case as well.
        EXPECT_EQ(tree.log, row.log);
        EXPECT_EQ(sink.depth, 0);
    }
}

// The leaf is no folder and there is no handler, so nothing can take the file. The drop must fail
// and still close the block it opened.
TEST(OutlineDrop, FilesOnAnItemWithoutChildrenAreRefused)
{
    Tree tree;
    DropContext context;
    context.fileURLs.push_back(Platform::URL::fileURL(std::string("/tmp/a")));
    RecordingDropSink sink;
    EXPECT_FALSE(OutlineDrop::accept(context, { tree.node("leaf"), -1 }, nullptr, {}, sink));
    EXPECT_EQ(sink.depth, 0);
    EXPECT_EQ(tree.log, (std::vector<std::string> { "begin", "end" }));
}
