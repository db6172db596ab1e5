/*
 * Times how fast changes to a large tree reach a visible QTreeView, and how fast a filtered node
 * tree is built. Two benchmarks apply the same seeded plan of removals and insertions from
 * changes(), one through OutlineItemModel as a single difference, the other row by row through
 * Qt's own QStandardItemModel as a yardstick. Set-up runs with the timer paused, so the clock
 * covers the changes and the view's response. The third builds nodes against a sink that shows
 * nothing.
 */
#include "support/TestItems.h"

#include "QZOutlineView/OutlineItemModel.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>

using namespace QZOutlineView;
using namespace QZOutlineView::testing;

namespace {

// Makes the one QApplication on the first call and does nothing later, so a benchmark can call it
// freely. The object is never deleted and lives until the process ends.
void application()
{
    static QApplication* app = [] {
        // Has to happen before QApplication is constructed, which is when the platform is chosen.
        // A value already in the environment wins.
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Static because QApplication keeps references to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = { name, nullptr };
        return new QApplication(argc, argv);
    }();
    (void)app;
}

constexpr int folderSize = 10000;
constexpr int changeCount = 1000;

// The offset refers to the list as it stands when this change's turn comes, not to the original
// list.
struct Change {
    bool removal;
    int offset;
};

/// 500 removals (applied from the highest offset down) and 500 insertions (lowest up), the same every run.
std::vector<Change> changes()
{
    std::mt19937 random(7);
    std::vector<int> removals(folderSize);
    std::iota(removals.begin(), removals.end(), 0);
    std::shuffle(removals.begin(), removals.end(), random);
    // The first 500 of a shuffled run of 0 to 9999 are distinct, so no row is removed twice.
    // Sorting them downwards means a removal never shifts an offset still to come.
    removals.resize(changeCount / 2);
    std::sort(removals.begin(), removals.end(), std::greater<>());
    std::vector<Change> result;
    for (int offset : removals)
        result.push_back({ true, offset });
    std::vector<int> insertions;
    int size = folderSize - changeCount / 2;
    for (int i = 0; i < changeCount / 2; ++i)
        insertions.push_back(int(random() % (size + i + 1)));
    std::sort(insertions.begin(), insertions.end());
    // Adding i makes equal draws distinct: 5, 5, 8 becomes 5, 6, 10. The cap is the list's length
    // at that insertion, so the latest possible place is the end. Being strictly ascending, the
    // offsets are also the items' final positions.
    for (int i = 0; i < int(insertions.size()); ++i)
        insertions[i] = std::min(insertions[i] + i, size + i); // ascending offsets into the growing list
    for (int offset : insertions)
        result.push_back({ false, offset });
    return result;
}

void OutlineDifference(benchmark::State& state)
{
    application();
    auto plan = changes();
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_shared<Folder>("folder", true);
        for (int i = 0; i < folderSize; ++i)
            folder->children.push_back(std::make_shared<Leaf>("item" + std::to_string(i)));
        ChildrenDifference difference;
        for (const auto& change : plan) {
            // The plan runs from the highest offset down, so putting each removal in front leaves
            // them ascending. The children are untouched during this loop, so the offsets still
            // index the original list.
            if (change.removal)
                difference.removals.insert(difference.removals.begin(), { std::size_t(change.offset), folder->children[change.offset] });
            else
                difference.insertions.push_back({ std::size_t(change.offset), std::make_shared<Leaf>("new" + std::to_string(change.offset)) });
        }
        auto after = difference.applied(folder->children);
        OutlineItemModel model;
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setModel(&model);
        model.setView(&view);
        model.setItems({ folder });
        view.expand(model.index(0, 0));
        view.resize(400, 600);
        view.show();
        // Finishes the first layout and paint while the timer is paused.
        QCoreApplication::processEvents();
        state.ResumeTiming();

        // The folder holds its new children before the difference is sent, so a receiver that
        // looks at the folder finds the state the difference leads to.
        folder->children = after;
        folder->changes.send(difference);
        QCoreApplication::processEvents(); // the view lays out the changed rows
    }
}

void StandardItemModelAnchor(benchmark::State& state)
{
    application();
    auto plan = changes();
    for (auto _ : state) {
        state.PauseTiming();
        QStandardItemModel model;
        auto* folder = new QStandardItem("folder");
        model.appendRow(folder);
        QList<QStandardItem*> rows;
        for (int i = 0; i < folderSize; ++i)
            rows.append(new QStandardItem(QString("item%1").arg(i)));
        folder->appendRows(rows);
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setModel(&model);
        view.expand(model.index(0, 0));
        view.resize(400, 600);
        view.show();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        // The plan can be replayed as it stands: removals from the bottom up, then insertions from
        // the top down, each offset being valid at its turn. The view is told of every row
        // separately.
        for (const auto& change : plan) {
            if (change.removal)
                folder->removeRow(change.offset);
            else
                folder->insertRow(change.offset, new QStandardItem(QString("new%1").arg(change.offset)));
        }
        QCoreApplication::processEvents();
    }
}

/// Nothing to show: the cost of the node tree alone.
class NullSink : public OutlineSink {
public:
    // Items read as collapsed and row() gives -1, so the nodes are told that nothing is on
    // display.
    bool isItemExpanded(const TreeNode&) override { return false; }
    void beginUpdates() override { }
    void endUpdates() override { }
    void removeItem(int, const TreeNode&) override { }
    void insertItem(int, const TreeNode&) override { }
    void expandItem(const TreeNode&) override { }
    void collapseItem(const TreeNode&) override { }
    void reloadItem(const TreeNode&, bool) override { }
    int row(const TreeNode&) override { return -1; }
    void childrenWillInsert(const TreeNode&, int, int) override { }
    void childrenDidInsert(const TreeNode&) override { }
    void childrenWillRemove(const TreeNode&, int, int) override { }
    void childrenDidRemove(const TreeNode&) override { }
};

void FilteredTreeBuild(benchmark::State& state)
{
    int nodes = int(state.range(0));
    auto root = std::make_shared<Folder>("root");
    for (int f = 0; f < 100; ++f) {
        auto folder = std::make_shared<Folder>("folder" + std::to_string(f));
        // With 10000 nodes a folder gets 100 leaves, ten of them with the extra word. The filter
        // is in lower case, so finding them takes a match that ignores case beyond ASCII.
        for (int i = 0; i < nodes / 100; ++i)
            folder->children.push_back(std::make_shared<Leaf>("Page " + std::to_string(f * 1000 + i) + (i % 10 == 0 ? " Ärger" : "")));
        root->children.push_back(folder);
    }
    auto sink = std::make_shared<NullSink>();
    for (auto _ : state) {
        auto node = ItemNode::make(sink, root, true, nullptr, std::string("är"));
        benchmark::DoNotOptimize(node->count());
    }
    // Reports a rate per leaf; the 100 folders are not counted.
    state.SetItemsProcessed(state.iterations() * nodes);
}

}

BENCHMARK(OutlineDifference)->Unit(benchmark::kMillisecond);
BENCHMARK(StandardItemModelAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(FilteredTreeBuild)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
