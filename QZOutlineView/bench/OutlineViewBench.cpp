/*
 * Measures what a user feels in a large outline: scrolling, typing into the filter and changing
 * the selection. Scrolling and filtering each have a counterpart built from Qt's own models and
 * view, fed with similar data and driven by the same steps, so the figures can be set side by
 * side. Trees are built and first shown before the timed loop, and repaint() inside it makes
 * painting part of the result.
 */
#include "support/TestItems.h"

#include "QZOutlineView/OutlineItemModel.h"
#include "QZOutlineView/OutlineVC.h"
#include "QZOutlineView/OutlineView.h"
#include "view/OutlineCellDelegate.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

using namespace QZOutlineView;
using namespace QZOutlineView::testing;

namespace {

// Creates the application once, on the first call, and keeps it to the end of the process. The
// icon font is added after construction, since the font database needs a running application.
void application()
{
    static QApplication* app = [] {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = { name, nullptr };
        auto* made = new QApplication(argc, argv);
        QFontDatabase::addApplicationFont(ZELVO_SOURCE_DIR "/node_modules/font-awesome/fonts/fontawesome-webfont.ttf");
        return made;
    }();
    (void)app;
}

// Two icon tags give the delegate markup to deal with in each row, and the word "tab" lets the
// filter in ScrollOutline keep every row.
std::string title(int i)
{
    return "Page " + std::to_string(i) + " <i class=\"fa fa-home\"></i> with a tab <i class=\"fa fa-star\"></i> end";
}

class OptionsItem : public Leaf {
public:
    using Leaf::Leaf;
    QPointer<QWidget> outlineViewItemOptionsView() override { return options; }
    // Not owned here: the pointer turns null by itself when the widget is deleted elsewhere.
    QPointer<QWidget> options;
};

/// One scroll step (three rows) and its repaint, over and over through the list.
void scrollSteps(benchmark::State& state, QTreeView& view)
{
    view.resize(400, 600);
    view.show();
    QApplication::processEvents();
    // Paints once before the loop, so first-time costs stay out of the timing.
    view.viewport()->repaint();
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : state) {
        int next = bar->value() + 78;
        // Starts again from the top when a step would pass the end: with a maximum of 100 the bar
        // goes 0, 78, 0. The loop can thus run for as many iterations as the library asks for.
        bar->setValue(next > bar->maximum() ? 0 : next);
        view.viewport()->repaint();
    }
}

void ScrollOutline(benchmark::State& state)
{
    application();
    int rows = int(state.range(0));
    bool withOptions = state.range(1);
    auto group = std::make_shared<Folder>("group");
    // Owns the widgets, while the items only refer to them.
    std::vector<std::unique_ptr<QWidget>> options;
    for (int i = 0; i < rows; ++i) {
        auto item = std::make_shared<OptionsItem>("item" + std::to_string(i), title(i));
        if (withOptions) {
            options.push_back(std::make_unique<QWidget>());
            options.back()->setFixedSize(20, 16);
            item->options = options.back().get();
        }
        group->children.push_back(item);
    }
    OutlineItemModel model;
    OutlineView view;
    view.cellDelegate().enableFontAwesome = true;
    view.setModel(&model);
    model.setView(&view);
    model.setItems({ group }, std::string("tab"));
    view.expandAll();
    scrollSteps(state, view);
    view.hide();
    // Must come before the function ends: the view is declared later and so destroyed earlier, and
    // a widget it had taken as a child would then be deleted twice. Deleting a child first removes
    // it from its parent.
    options.clear();
}

void ScrollStandardItemModelAnchor(benchmark::State& state)
{
    application();
    int rows = int(state.range(0));
    QStandardItemModel model;
    auto* group = new QStandardItem("group");
    model.appendRow(group);
    QList<QStandardItem*> items;
    for (int i = 0; i < rows; ++i)
        items.append(new QStandardItem(QString::fromStdString(title(i))));
    group->appendRows(items);
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setHeaderHidden(true);
    // Scrolling by item would read the step of 78 as 78 rows; by pixel it is the same distance as
    // in the outline.
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setModel(&model);
    view.expandAll();
    scrollSteps(state, view);
}

/// 100 folders of leaves; one leaf in ten matches "är", the others share the letters typed before.
std::shared_ptr<Folder> bigTree(int nodes)
{
    auto root = std::make_shared<Folder>("root");
    for (int f = 0; f < 100; ++f) {
        auto folder = std::make_shared<Folder>("folder" + std::to_string(f));
        // Identifiers are the folder number times 1000 plus the leaf number, so they stay unique
        // up to 1000 leaves in a folder. SelectIdentifiers relies on this pattern.
        for (int i = 0; i < nodes / 100; ++i)
            folder->children.push_back(std::make_shared<Leaf>("p" + std::to_string(f * 1000 + i), "Page " + std::to_string(f * 1000 + i) + (i % 10 == 0 ? " Ärger" : " Arbeit")));
        root->children.push_back(folder);
    }
    return root;
}

// Narrows twice, widens again, then switches to the rare word. Ignoring case, "a" is found in each
// leaf through "Page", "arb" in the nine of ten with "Arbeit", and "är" in the tenth.
const char* const keystrokes[] = { "a", "ar", "arb", "ar", "är" };

void FilterKeystrokes(benchmark::State& state)
{
    application();
    auto root = bigTree(int(state.range(0)));
    OutlineVC controller;
    controller.resize(400, 600);
    controller.setItems({ root });
    controller.show();
    QApplication::processEvents();
    std::size_t next = 0;
    for (auto _ : state) {
        controller.setFilter(std::string(keystrokes[next++ % 5]));
        // Paints at once, so an iteration covers the whole way from keystroke to picture.
        controller.outlineView().viewport()->repaint();
    }
}

void FilterProxyAnchor(benchmark::State& state)
{
    application();
    int nodes = int(state.range(0));
    QStandardItemModel model;
    auto* root = new QStandardItem("root");
    model.appendRow(root);
    for (int f = 0; f < 100; ++f) {
        auto* folder = new QStandardItem("folder" + QString::number(f));
        QList<QStandardItem*> leaves;
        for (int i = 0; i < nodes / 100; ++i)
            leaves.append(new QStandardItem("Page " + QString::number(f * 1000 + i) + (i % 10 == 0 ? QString::fromUtf8(" Ärger") : " Arbeit")));
        folder->appendRows(leaves);
        root->appendRow(folder);
    }
    QSortFilterProxyModel proxy;
    // Keeps the folders above a matching leaf; otherwise their own text would fail the filter and
    // hide the leaf with them.
    proxy.setRecursiveFilteringEnabled(true);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setSourceModel(&model);
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(&proxy);
    view.resize(400, 600);
    view.show();
    QApplication::processEvents();
    std::size_t next = 0;
    for (auto _ : state) {
        proxy.setFilterFixedString(QString::fromUtf8(keystrokes[next++ % 5]));
        // Rows that return after being filtered out come back collapsed, so the tree has to be
        // expanded again after each keystroke.
        view.expandAll();
        view.viewport()->repaint();
    }
}

void SelectIdentifiers(benchmark::State& state)
{
    application();
    auto root = bigTree(10000);
    OutlineVC controller;
    controller.resize(400, 600);
    controller.setItems({ root });
    controller.show();
    QApplication::processEvents();
    std::vector<std::string> wanted;
    // Spreads 1000 choices over 100 folders, ten leaves in each: i = 305 gives folder 5, leaf 21,
    // so "p5021". The highest leaf is 63, within the 100 that each folder has.
    for (int i = 0; i < 1000; ++i)
        wanted.push_back("p" + std::to_string((i % 100) * 1000 + (i / 100) * 7));
    std::vector<std::string> other(wanted.begin() + 500, wanted.end());
    bool flip = false;
    for (auto _ : state) {
        // Switches between 1000 identifiers and the last 500 of them, so each call after the first
        // really has to select or deselect 500 rows.
        controller.setSelectedItemIdentifiers((flip = !flip) ? wanted : other);
    }
}

}

// The first pair matches the anchor's 5000 rows. The other two differ only in the options widgets,
// so their gap is the cost of those.
BENCHMARK(ScrollOutline)->Args({ 5000, 0 })->Args({ 1000, 0 })->Args({ 1000, 1 })->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollStandardItemModelAnchor)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterKeystrokes)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterProxyAnchor)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectIdentifiers)->Unit(benchmark::kMillisecond);
