/*
 * Checks that the item model keeps Qt's view of the rows in step with a changing host tree. A
 * seeded random tree publishes changes, and now and then a difference that does not fit, while a
 * recursive comparison runs after each step. Unfiltered rows are compared with the host's items,
 * filtered ones with the model's own nodes. QAbstractItemModelTester watches the model's signals
 * alongside and aborts on a broken sequence. The last test follows expansion between items and a
 * tree view.
 */
#include "support/TestItems.h"

#include "QZOutlineView/OutlineItemModel.h"

#include "QZOutlineView/OutlineUpdateDiagnostics.h"
#include "TNZelvoUITesting/Harness.h"

#include "Platform/Diagnostics.h"

#include <QAbstractItemModelTester>
#include <QTreeView>

#include <gtest/gtest.h>

#include <random>

using namespace QZOutlineView;
using namespace QZOutlineView::testing;

namespace {

/// The host's tree under `items` against the model's rows under `parent`, titles and all.
void expectSameTree(const OutlineItemModel& model, const QModelIndex& parent, const std::vector<std::shared_ptr<ItemProtocol>>& items, std::string path)
{
    // A failed ASSERT leaves only this call, not the test, so callers ask HasFatalFailure before
    // they go on.
    ASSERT_EQ(model.rowCount(parent), int(items.size())) << path;
    for (int row = 0; row < int(items.size()); ++row) {
        QModelIndex index = model.index(row, 0, parent);
        ASSERT_TRUE(index.isValid()) << path << "/" << row;
        EXPECT_EQ(model.parent(index), parent);
        EXPECT_EQ(model.data(index).toString().toStdString(), items[row]->outlineViewItemTitle()) << path << "/" << row;
        // Anything that is not a folder is compared with an empty list, so a leaf with rows under
        // it fails too.
        auto* folder = dynamic_cast<Folder*>(items[row].get());
        expectSameTree(model, index, folder ? folder->children : std::vector<std::shared_ptr<ItemProtocol>> {},
            path + "/" + items[row]->outlineViewItemIdentifier());
    }
}

/// The model's rows under `parent` against the nodes' visible children.
void expectRowsOfNodes(const OutlineItemModel& model, const QModelIndex& parent, const std::vector<ItemNode*>& nodes)
{
    ASSERT_EQ(model.rowCount(parent), int(nodes.size()));
    for (int row = 0; row < int(nodes.size()); ++row) {
        QModelIndex index = model.index(row, 0, parent);
        ASSERT_EQ(model.nodeFor(index), nodes[row]);
        // A node without a children list counts as one with no rows.
        const auto& children = nodes[row]->children();
        expectRowsOfNodes(model, index, children ? *children : std::vector<ItemNode*> {});
    }
}

// Builds three roots and changes them step by step from one seeded generator, so a failing seed
// can be run again. Folders stay in folders_ after they leave the tree, so a step may also change
// a folder that no node listens to.
class RandomTree {
public:
    explicit RandomTree(unsigned seed) : random_(seed)
    {
        for (int r = 0; r < 3; ++r) {
            auto root = std::make_shared<Folder>("root" + std::to_string(r));
            for (int i = 0; i < 4; ++i)
                root->children.push_back(makeChild(1));
            roots.push_back(root);
        }
    }

    /// One random change of one folder's children, published.
    void step()
    {
        auto& folder = *folders_[random_() % folders_.size()];
        // The new list is built on a copy, because change() needs the old children still in place
        // to work out the difference.
        auto after = folder.children;
        int removals = int(random_() % 3);
        for (int i = 0; i < removals && !after.empty(); ++i)
            after.erase(after.begin() + long(random_() % after.size()));
        int insertions = int(random_() % 3);
        for (int i = 0; i < insertions; ++i) {
            // Limits the depth: a root's children may be folders, but whatever goes into a nested
            // folder is at level 2 and becomes a leaf.
            int level = folder.outlineViewItemIdentifier().starts_with("root") ? 1 : 2;
            // The extra 1 allows a position behind the last child, and keeps the modulus above
            // zero for an empty folder.
            after.insert(after.begin() + long(random_() % (after.size() + 1)), makeChild(level));
        }
        if (after.size() > 1 && random_() % 4 == 0) // a move: out of one place, into another
            std::swap(after.front(), after.back());
        folder.change(std::move(after));
    }

    /// The model changes without telling, then sends a difference that does not fit: the node rebuilds.
    void desync()
    {
        auto& folder = *folders_[random_() % folders_.size()];
        folder.children.push_back(std::make_shared<Leaf>("quiet" + std::to_string(next_++)));
        ChildrenDifference difference;
        // The offset lies past the end on purpose: four children become five with the quiet one,
        // and the removal names offset 10.
        difference.removals.push_back({ folder.children.size() + 5, folder.children.front() });
        // Sent directly on the publisher, since change() would have produced a difference that
        // fits.
        folder.changes.send(difference);
    }

    std::vector<std::shared_ptr<ItemProtocol>> roots;

private:
    std::shared_ptr<ItemProtocol> makeChild(int level)
    {
        // The running number keeps names unique over the whole tree, so no two items share an
        // identifier.
        std::string name = "n" + std::to_string(next_++);
        if (level >= 2 || random_() % 2)
            return std::make_shared<Leaf>(name);
        auto folder = std::make_shared<Folder>(name, random_() % 3 == 0 ? std::optional(false) : std::nullopt);
        for (int i = int(random_() % 3); i > 0; --i)
            folder->children.push_back(makeChild(level + 1));
        // Only nested folders are listed here; the roots join through collectRoots().
        folders_.push_back(folder);
        return folder;
    }

    std::mt19937 random_;
    std::vector<std::shared_ptr<Folder>> folders_;
    int next_ = 0;

public:
    // Call once before the first step. Until then the roots cannot be picked, and folders_ may be
    // empty, which would make the modulus in step() zero.
    void collectRoots()
    {
        for (const auto& root : roots)
            folders_.push_back(std::static_pointer_cast<Folder>(root));
    }
};

}

TEST(OutlineItemModel, RandomDifferencesKeepQtInStep)
{
    TNZelvoUITesting::application();
    Platform::ScopedDiagnosticsSink quiet([](std::string_view) { });
    // Clears what earlier tests recorded, so the count at the end comes from this test.
    OutlineUpdateDiagnostics::reset();
    for (unsigned seed : { 1u, 2u, 3u }) {
        SCOPED_TRACE(seed);
        RandomTree tree(seed);
        tree.collectRoots();
        OutlineItemModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QTreeView view;
        view.setModel(&model);
        model.setView(&view);
        model.setItems(tree.roots);
        view.resize(300, 600);
        view.show();
        // A generator of its own, so that opening and closing rows does not shift the tree's
        // random sequence.
        std::mt19937 viewRandom(seed);
        for (int step = 0; step < 200; ++step) {
            // Every 25th step, so 8 of the 200, publishes the difference that does not fit.
            if (step % 25 == 24)
                tree.desync();
            else
                tree.step();
            expectSameTree(model, {}, tree.roots, "");
            if (::testing::Test::HasFatalFailure())
                return;
            if (step % 7 == 0) { // the user opens or closes a row now and then
                QModelIndex root = model.index(int(viewRandom() % 3), 0);
                view.setExpanded(root, !view.isExpanded(root));
            }
        }
    }
    // Folders no longer in the tree have no node to hear them; the others rebuilt and recorded it.
    EXPECT_GT(OutlineUpdateDiagnostics::recent().size(), 0u);
}

TEST(OutlineItemModel, FilteredRowsFollowTheNodes)
{
    TNZelvoUITesting::application();
    Platform::ScopedDiagnosticsSink quiet([](std::string_view) { });
    RandomTree tree(11);
    tree.collectRoots();
    OutlineItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setItems(tree.roots, "1");
    // Collected once, before the loop: steps change the children of folders and never the list of
    // roots.
    std::vector<ItemNode*> roots;
    for (const auto& root : model.rootNodes())
        roots.push_back(root.get());
    for (int step = 0; step < 300; ++step) {
        if (step % 25 == 24)
            tree.desync();
        else
            tree.step();
        // Items hidden by the filter have no row, so the rows are compared with the nodes' visible
        // children instead of the host's lists.
        expectRowsOfNodes(model, {}, roots);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(OutlineItemModel, ExpansionFollowsTheView)
{
    TNZelvoUITesting::application();
    auto inner = std::make_shared<Folder>("inner");
    inner->children = leaves({ "x" });
    auto root = std::make_shared<Folder>("root");
    root->children = { inner };
    OutlineItemModel model;
    QTreeView view;
    view.setModel(&model);
    model.setView(&view);
    model.setItems({ root });
    QModelIndex rootIndex = model.index(0, 0);
    // The root was created without an expansion state, and its row starts closed.
    EXPECT_FALSE(view.isExpanded(rootIndex));
    root->publishExpanded(true);
    EXPECT_TRUE(view.isExpanded(rootIndex));
    // A new folder under the expanded root opens with it; its state is unset.
    auto added = std::make_shared<Folder>("added");
    added->children = leaves({ "y" });
    root->insert(added, 1);
    EXPECT_TRUE(view.isExpanded(model.index(1, 0, rootIndex)));
    // Reads down from the root: its row 1 is the added folder, and row 0 of that is "y".
    EXPECT_EQ(model.data(model.index(0, 0, model.index(1, 0, rootIndex))).toString(), "y");
}
