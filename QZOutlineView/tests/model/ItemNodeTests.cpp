/*
 * Drives ItemNode with small folder trees and compares what it reports with exact lists. A folder
 * publishes a difference, the node applies it to its child lists, and RecordingSink keeps the
 * messages and the row notices that result. Refused differences show up in
 * OutlineUpdateDiagnostics, which is shared between tests and so is reset before each one. Further
 * tests cover filters, expansion, ancestry, comparison and the defaults of ItemProtocol.
 */
#include "support/TestItems.h"

#include "QZOutlineView/OutlineUpdateDiagnostics.h"

#include "Platform/Diagnostics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

using namespace QZOutlineView;
using namespace QZOutlineView::testing;

namespace {

// A root node for folder F with its sink. The folder is held here because nodes hold their items
// weakly; it also lets a test change the model without telling the node.
struct Tree {
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::shared_ptr<Folder> folder = std::make_shared<Folder>("F");
    std::shared_ptr<ItemNode> node;

    explicit Tree(std::vector<std::shared_ptr<ItemProtocol>> children, bool expanded = true, std::optional<std::string> filter = std::nullopt)
    {
        // The children go in before the node is made, so it starts with them and no difference is
        // published.
        folder->children = std::move(children);
        node = ItemNode::make(sink, folder, true, nullptr, std::move(filter));
        // The id exists only once the node does, so the expansion is entered after make.
        if (expanded)
            sink->expanded.insert(node->treeNode().id());
    }
};

class ItemNodeTest : public ::testing::Test {
protected:
    void SetUp() override { OutlineUpdateDiagnostics::reset(); }
    // Declared before the sink that appends to it, so it is destroyed after that sink.
    std::vector<std::string> lines;
    Platform::ScopedDiagnosticsSink captured { [this](std::string_view line) { lines.emplace_back(line); } };
};

}

TEST_F(ItemNodeTest, DifferenceDuringAnotherWaitsInTheQueue)
{
    Tree tree(leaves({ "a", "b" }));
    bool once = false;
    tree.sink->onMessage = [&](const std::string& message) {
        // The flag lets only the first insertion publish another. Without it the message for d
        // would insert again, and so on without end.
        if (message.starts_with("insert") && !std::exchange(once, true))
            tree.folder->insert(std::make_shared<Leaf>("d"), 3); // published while c is being applied
    };
    tree.folder->insert(std::make_shared<Leaf>("c"), 2);

    // The second difference starts only after the first one's end. Applied on the spot, its begin
    // would stand between "insert 2 in F" and "reload F".
    EXPECT_EQ(tree.sink->messages, (std::vector<std::string> {
        "begin", "insert 2 in F", "reload F", "end",
        "begin", "insert 3 in F", "reload F", "end" }));
    EXPECT_EQ(identifiers(tree.node->allChildren()), identifiers(tree.folder->children));
    EXPECT_EQ(identifiers(tree.node->children()), (std::vector<std::string> { "a", "b", "c", "d" }));
    EXPECT_EQ(tree.node->pendingUpdateCount(), 0u);
}

TEST_F(ItemNodeTest, RunawayQueueIsCutAndReloaded)
{
    Tree tree(leaves({ "a", "b" }));
    // While this flag is set, each difference is queued instead of applied, which builds a queue
    // of known length.
    tree.node->updateInProgress = true;
    for (int i = 0; i < 1001; ++i)
        tree.node->childrenChanged({});
    EXPECT_EQ(tree.node->pendingUpdateCount(), 1001u);
    tree.node->updateInProgress = false;
    tree.node->drainPendingChildUpdates();

    ASSERT_EQ(OutlineUpdateDiagnostics::recent().size(), 1u);
    // 1000 of the 1001 differences run and one is left, hence pending 1. Both counts stay 2
    // because empty differences change nothing.
    EXPECT_EQ(OutlineUpdateDiagnostics::recent()[0],
        (OutlineUpdateDiagnostic { "F", 2, 2, {}, 1, OutlineUpdateDiagnostic::Reason::runawayQueue }));
    EXPECT_EQ(tree.node->pendingUpdateCount(), 0u);
    // 1000 empty differences ran (begin, reload, end each), then the node reloaded from the model.
    ASSERT_EQ(tree.sink->messages.size(), 3001u);
    EXPECT_EQ(tree.sink->messages[2999], "end");
    EXPECT_EQ(tree.sink->messages.back(), "reload F with children");
    EXPECT_EQ(lines.back(), "[TNOutline] parent=F model=2 outline=2 offsets= pending=1 reason=runawayQueue");
}

TEST_F(ItemNodeTest, DifferenceOutOfRangeRebuildsFromTheModel)
{
    Tree tree(leaves({ "a", "b", "c" }));
    // Kept to show below that the rebuild makes new nodes even for children that stayed.
    const TreeNode* before = &(*tree.node->children())[0]->treeNode();
    // Pushed straight into the list, so nothing is published and the node still has 3 children.
    tree.folder->children.push_back(std::make_shared<Leaf>("x")); // the model has moved on: 4 children
    ChildrenDifference difference;
    // Offset 3 exists in the model's 4 children but not in the node's 3.
    difference.removals.push_back({ 3, tree.folder->children[3] });
    tree.folder->changes.send(difference);

    ASSERT_EQ(OutlineUpdateDiagnostics::recent().size(), 1u);
    EXPECT_EQ(OutlineUpdateDiagnostics::recent()[0],
        (OutlineUpdateDiagnostic { "F", 4, 3, { 3 }, 0, OutlineUpdateDiagnostic::Reason::offsetOutOfRange }));
    // No begin or end: the offsets are checked before anything is applied, so the rebuild is the
    // only message.
    EXPECT_EQ(tree.sink->messages, (std::vector<std::string> { "reload F with children" }));
    EXPECT_EQ(identifiers(tree.node->children()), (std::vector<std::string> { "a", "b", "c", "x" }));
    EXPECT_NE(&(*tree.node->children())[0]->treeNode(), before) << "fresh nodes";
    EXPECT_EQ(lines.back(), "[TNOutline] parent=F model=4 outline=3 offsets=3 pending=0 reason=offsetOutOfRange");
}

TEST_F(ItemNodeTest, OffsetsFitInOrder)
{
    // Removals count from the highest offset down: of 6 children, 5 and then 4 go, and 4 remain.
    // Taken upwards, 5 would be out of range once 4 had gone. Insertions are measured against what
    // is left, so 4 fits as the end and 6 does not.
    struct Row {
        const char* description;
        std::vector<std::size_t> removals;
        std::vector<std::size_t> insertions;
        bool fits;
    } rows[] = {
        { "removals 5 and 4 of 6", { 4, 5 }, {}, true },
        { "then an insertion at 4", { 4, 5 }, { 4 }, true },
        { "then an insertion at 6", { 4, 5 }, { 6 }, false },
        { "removal at the count", { 6 }, {}, false },
        { "insertion at the end", {}, { 6 }, true },
        { "insertion past the end", {}, { 7 }, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // SetUp runs once for the whole test, so each row has to clear the diagnostics itself.
        OutlineUpdateDiagnostics::reset();
        Tree tree(leaves({ "a", "b", "c", "d", "e", "f" }));
        ChildrenDifference difference;
        // Offset 6 has no child to name, so a new leaf fills the entry; the offset is what is
        // being tested.
        for (auto offset : row.removals)
            difference.removals.push_back({ offset, offset < 6 ? tree.folder->children[offset] : std::make_shared<Leaf>("none") });
        for (auto offset : row.insertions)
            difference.insertions.push_back({ offset, std::make_shared<Leaf>("new") });
        // Handed to the node directly while the folder stays as it was, so a count that differs
        // from the model's is not reported by itself; only the offsets decide.
        tree.node->childrenChanged(difference);
        EXPECT_EQ(OutlineUpdateDiagnostics::recent().empty(), row.fits);
    }
}

TEST_F(ItemNodeTest, CollapsedNodeChangesOnlyItsLists)
{
    Tree tree(leaves({ "a", "b", "c" }), false);
    // b leaves from 1, which puts c at 1, so d comes in at 2. The notices below carry these same
    // numbers.
    tree.folder->change({ tree.folder->children[0], tree.folder->children[2], std::make_shared<Leaf>("d") });
    EXPECT_EQ(tree.sink->messages, (std::vector<std::string> { "begin", "end" }));
    EXPECT_EQ(identifiers(tree.node->allChildren()), (std::vector<std::string> { "a", "c", "d" }));
    EXPECT_EQ(identifiers(tree.node->children()), (std::vector<std::string> { "a", "c", "d" }));
    EXPECT_EQ(tree.sink->notices, (std::vector<std::string> { "will remove 1-1 in F", "did remove", "will insert 2-2 in F", "did insert" }))
        << "a Qt model still hears of every change";
}

TEST_F(ItemNodeTest, FilteredInsertionLandsInAllChildrenOnly)
{
    Tree tree(leaves({ "Ärger", "apple", "grape" }), true, "är");
    EXPECT_EQ(identifiers(tree.node->children()), (std::vector<std::string> { "Ärger" })) << "full lower-casing";
    // kiwi does not match the filter, so it joins allChildren at 1 while the visible list stays as
    // it is.
    tree.folder->insert(std::make_shared<Leaf>("kiwi"), 1);
    EXPECT_EQ(identifiers(tree.node->allChildren()), (std::vector<std::string> { "Ärger", "kiwi", "apple", "grape" }));
    EXPECT_EQ(identifiers(tree.node->children()), (std::vector<std::string> { "Ärger" }));
    // The folder's own row is still reloaded, but no child row changed, so the notices stay empty.
    EXPECT_EQ(tree.sink->messages, (std::vector<std::string> { "begin", "reload F", "end" }));
    EXPECT_TRUE(tree.sink->notices.empty());

    // Offset 3 counts all children, hidden ones included. Only Ärger is visible before that place,
    // so the row goes in at 1.
    tree.folder->insert(std::make_shared<Leaf>("bärlauch"), 3); // matches: its row follows the visible ones
    EXPECT_EQ(identifiers(tree.node->children()), (std::vector<std::string> { "Ärger", "bärlauch" }));
    // Messages 0 to 2 belong to kiwi and 3 is the second begin, so the insertion is at 4.
    EXPECT_EQ(tree.sink->messages[4], "insert 1 in F");
}

TEST_F(ItemNodeTest, FilterKeepsFoldersWithMatchingDescendants)
{
    auto inner = std::make_shared<Folder>("inner");
    inner->children = leaves({ "ÄRGER" });
    auto empty = std::make_shared<Folder>("empty");
    auto other = std::make_shared<Folder>("other");
    other->children = leaves({ "nothing" });
    Tree tree({ inner, empty, other, std::make_shared<Leaf>("plain") }, true, "är");
    // inner stays for its child's sake, though its own name does not match. empty and other have
    // no matching child and go.
    EXPECT_EQ(identifiers(tree.node->children()), (std::vector<std::string> { "inner" }));
    EXPECT_EQ(identifiers((*tree.node->children())[0]->children()), (std::vector<std::string> { "ÄRGER" }));

    // An empty filter hides nothing, not even a folder without children.
    Tree unfiltered({ inner, empty }, true, "");
    EXPECT_EQ(identifiers(unfiltered.node->children()), (std::vector<std::string> { "inner", "empty" }));
}

TEST_F(ItemNodeTest, FilterRule)
{
    auto sink = std::make_shared<RecordingSink>();
    auto gone = std::make_shared<Leaf>("Ärger");
    auto goneNode = ItemNode::make(sink, gone, false, nullptr, std::nullopt);
    // The only owner lets go, so the node's weak hold on the item runs out.
    gone.reset();
    auto folder = std::make_shared<Folder>("folder");
    // The node for this folder is made without a filter, so x is a visible child although it does
    // not match "är", and that is enough to keep the folder.
    folder->children = leaves({ "x" });
    std::vector<std::shared_ptr<ItemProtocol>> held; // the host holds its items; nodes hold them weakly
    auto node = [&](std::shared_ptr<ItemProtocol> item, bool isGroup) {
        // The rows below pass temporaries, which would be gone before the loop if nothing else
        // held them.
        held.push_back(item);
        return ItemNode::make(sink, item, isGroup, nullptr, std::nullopt);
    };
    struct Row {
        const char* description;
        std::shared_ptr<ItemNode> node;
        const char* filter;
        bool kept;
    } rows[] = {
        { "a group row that does not match", node(std::make_shared<Leaf>("Pages"), true), "är", true },
        { "full lower-casing", node(std::make_shared<Leaf>("ÄRGER"), false), "är", true },
        { "no match", node(std::make_shared<Leaf>("Arger"), false), "är", false },
        { "a gone item has the empty text", goneNode, "är", false },
        { "a folder with a visible child", node(folder, false), "är", true },
    };
    for (const auto& row : rows)
        EXPECT_EQ(ItemNode::keptByFilter(*row.node, row.filter), row.kept) << row.description;
}

TEST_F(ItemNodeTest, ExpansionPublisherSkipsItsFirstValue)
{
    Tree tree(leaves({ "a" }), false);
    EXPECT_TRUE(tree.sink->messages.empty()) << "the current value on subscription is skipped";
    tree.folder->publishExpanded(true);
    EXPECT_EQ(tree.sink->messages, (std::vector<std::string> { "expand F" }));
    tree.folder->publishExpanded(true);
    EXPECT_EQ(tree.sink->messages.size(), 1u) << "already expanded";
    tree.node->updateInProgress = true;
    // The value is dropped, not queued: clearing the flag brings no collapse, and only publishing
    // false again does.
    tree.folder->publishExpanded(false);
    tree.node->updateInProgress = false;
    EXPECT_EQ(tree.sink->messages.size(), 1u) << "lost while the node updates";
    tree.folder->publishExpanded(std::nullopt);
    tree.folder->publishExpanded(false);
    EXPECT_EQ(tree.sink->messages.back(), "collapse F");
}

TEST_F(ItemNodeTest, NewFolderExpandsWithItsMarkedDescendants)
{
    // An unset state acts like true for a new folder; only a stored false keeps it closed, and
    // then its descendants stay closed as well.
    struct Row {
        const char* description;
        std::optional<bool> state;
        std::vector<std::string> expansions;
    } rows[] = {
        { "unset", std::nullopt, { "expand N", "expand N1", "expand N2", "expand N11" } },
        { "true", true, { "expand N", "expand N1", "expand N2", "expand N11" } },
        { "false", false, {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        Tree tree(leaves({ "a" }));
        auto n = std::make_shared<Folder>("N", row.state);
        auto n1 = std::make_shared<Folder>("N1");
        auto n2 = std::make_shared<Folder>("N2", true);
        auto n3 = std::make_shared<Folder>("N3", false);
        auto n11 = std::make_shared<Folder>("N11");
        auto n31 = std::make_shared<Folder>("N31"); // under a collapsed folder: left alone
        n1->children = { n11 };
        n3->children = { n31 };
        n->children = { n1, n2, n3 };
        // Inserted once the whole branch is linked, so a single difference brings in all its
        // levels.
        tree.folder->insert(n, 1);
        std::vector<std::string> expansions;
        for (const auto& message : tree.sink->messages)
            if (message.starts_with("expand"))
                expansions.push_back(message);
        // The order goes level by level: N11 comes after N2, not right after its parent N1.
        EXPECT_EQ(expansions, row.expansions);
    }
}

TEST_F(ItemNodeTest, DiagnosticsKeepTheLastFifty)
{
    // The counts 0 to 50 mark the records; the 51st pushes out the first, so 1 is the oldest left.
    for (long i = 0; i < 51; ++i)
        OutlineUpdateDiagnostics::record({ std::nullopt, i, 0, { 2, 1 }, 0, OutlineUpdateDiagnostic::Reason::offsetOutOfRange });
    ASSERT_EQ(OutlineUpdateDiagnostics::recent().size(), 50u);
    EXPECT_EQ(OutlineUpdateDiagnostics::recent().front().modelCount, 1);
    EXPECT_EQ(OutlineUpdateDiagnostics::recent().back().modelCount, 50);
    // A missing parent prints as nothing, and the offsets keep the order they were given in.
    EXPECT_EQ(lines.back(), "[TNOutline] parent= model=50 outline=0 offsets=2,1 pending=0 reason=offsetOutOfRange");
    auto json = OutlineUpdateDiagnostics::recent().back().jsonObject();
    // The JSON has an empty string for the missing parent, not null.
    EXPECT_EQ(json["parentIdentifier"], "");
    EXPECT_EQ(json["diffOffsets"], nlohmann::json::array({ 2, 1 }));
    EXPECT_EQ(json["reason"], "offsetOutOfRange");
    // A fixed size, so a field added to the JSON also needs a change here.
    EXPECT_EQ(json.size(), 6u);
}

TEST_F(ItemNodeTest, AncestorsDescendantsAndInsertion)
{
    auto inner = std::make_shared<Folder>("inner");
    auto deepest = std::make_shared<Folder>("deepest", false);
    deepest->children = leaves({ "x" });
    inner->children = { deepest, std::make_shared<Leaf>("leaf") };
    Tree tree({ inner });
    // References into the node's child lists; they hold because nothing below publishes a
    // difference that would rebuild them.
    auto& innerNode = *(*tree.node->children())[0];
    auto& deepestNode = *(*innerNode.children())[0];

    std::vector<std::string> names;
    for (auto* node : deepestNode.ancestors())
        names.push_back(nameOf(node->treeNode()));
    // Ancestors run from the root down to the direct parent and leave out the node itself.
    EXPECT_EQ(names, (std::vector<std::string> { "F", "inner" }));
    EXPECT_TRUE(tree.node->ancestors().empty());
    EXPECT_TRUE(deepestNode.isDescendant(*tree.node));
    EXPECT_TRUE(deepestNode.isDescendant(innerNode));
    EXPECT_FALSE(innerNode.isDescendant(deepestNode));
    EXPECT_FALSE(tree.node->isDescendant(innerNode));

    names.clear();
    for (auto* node : tree.node->descendantsToExpand())
        names.push_back(nameOf(node->treeNode()));
    EXPECT_EQ(names, (std::vector<std::string> { "inner" })) << "deepest is stored collapsed";

    std::vector<const TreeNode*> subtree;
    tree.node->treeNode().appendSubtree(subtree);
    // The node itself counts too: F, inner, deepest, x and leaf.
    EXPECT_EQ(subtree.size(), 5u);
    // The nearest ancestor stands last here as well.
    EXPECT_EQ(deepestNode.treeNode().ancestorTreeNodes().back(), &innerNode.treeNode());

    // insertChild passes the request on to the folder, which records the item and the index. inner
    // has 2 visible children, so -1 arrives as 2.
    innerNode.insertChild(deepestNode, -1);
    innerNode.insertChild(deepestNode, 0);
    ASSERT_EQ(inner->inserted.size(), 2u);
    EXPECT_EQ(inner->inserted[0].second, 2) << "a negative index means after the visible children";
    EXPECT_EQ(inner->inserted[1].second, 0);
    EXPECT_EQ(inner->inserted[0].first, deepest);
    EXPECT_TRUE(innerNode.children()->size() == 2) << "the lists wait for the model's difference";
}

TEST_F(ItemNodeTest, NodesCompareByItemIdentifier)
{
    // Two separate items with the same identifier, so comparing by identifier and comparing by
    // address give different answers.
    auto first = std::make_shared<Leaf>("same");
    auto second = std::make_shared<Leaf>("same");
    Tree tree({ first, second, std::make_shared<Leaf>("other") });
    const auto& nodes = *tree.node->children();
    EXPECT_TRUE(*nodes[0] == *nodes[1]);
    EXPECT_FALSE(*nodes[0] == *nodes[2]);
    EXPECT_NE(nodes[0]->treeNode().id(), nodes[1]->treeNode().id()) << "tree nodes keep their own identity";
    first.reset();
    // The folder holds the item too, so both references must go before the node loses it. Erasing
    // publishes nothing, so the node list and the references into it stay valid.
    tree.folder->children.erase(tree.folder->children.begin());
    EXPECT_FALSE(*nodes[0] == *nodes[1]) << "one item gone";
    second.reset();
    tree.folder->children.erase(tree.folder->children.begin());
    // With no identifiers left to compare, two nodes without items count as equal.
    EXPECT_TRUE(*nodes[0] == *nodes[1]) << "both gone";
}

TEST(ItemNodeDeathTest, DifferenceFromAnotherThreadIsABrokenPrecondition)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the precondition is an assertion, compiled out of this build";
#endif
    // This style runs the test program again for the death test instead of only forking, which
    // suits a statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The tree is built on one thread and changed from another. The text at the end must appear in
    // the failed assertion's output.
    EXPECT_DEATH(
        {
            Tree tree(leaves({ "a" }));
            std::thread([&] { tree.folder->insert(std::make_shared<Leaf>("b"), 1); }).join();
        },
        "outline's thread");
}

TEST(ItemProtocol, MinimalConformerTakesEveryDefault)
{
    // Leaf supplies an identifier and a title, and the answers below come from the protocol's
    // defaults.
    Leaf leaf("id", "Title");
    ItemProtocol& item = leaf;
    // Without text of its own for searching, an item is found by its title.
    EXPECT_EQ(item.outlineViewItemSearchableText(), "Title");
    EXPECT_FALSE(item.outlineViewTitlePublisher());
    EXPECT_FALSE(item.outlineViewItemTitleColor());
    EXPECT_FALSE(item.outlineViewItemHasImage());
    EXPECT_FALSE(item.outlineViewItemImage());
    EXPECT_TRUE(item.outlineViewItemOptionsView().isNull());
    // Dragging is allowed unless an item says no, while taking a URL, below, has to be opted into.
    EXPECT_TRUE(item.outlineViewItemAllowsDrag());
    EXPECT_TRUE(item.outlineViewItemAllowsInternalDrag());
    EXPECT_FALSE(item.outlineViewItemAcceptsURL(Platform::URL::fileURL("/tmp/x.png")));
    EXPECT_FALSE(item.outlineViewItemCreatesFilePromise());
    EXPECT_TRUE(item.outlineViewItemCustomDragTypes().empty());
    EXPECT_TRUE(item.isEqual(leaf));
    EXPECT_EQ(asChildren(&item), nullptr) << "a leaf";

    auto sink = std::make_shared<RecordingSink>();
    // The leaf is a temporary and nodes hold items weakly, so the node answers below without a
    // living item.
    auto node = ItemNode::make(sink, std::make_shared<Leaf>("id"), false, nullptr, std::nullopt);
    // A leaf has no list at all, rather than an empty one; count still answers 0.
    EXPECT_FALSE(node->allChildren());
    EXPECT_FALSE(node->children());
    EXPECT_TRUE(node->isLeaf());
    EXPECT_EQ(node->count(), 0);
}
