// The row list's share of an inspector rebuild: reloading 40 light rows (label and line edit), cold and warm, and
// the set-up of an animated apply that shows 10 more rows among 40. Anchor: the same 40 row widgets built into a
// QVBoxLayout in a QScrollArea and laid out. Offscreen platform.

#include <TNZelvoInspector/view/InspectorRowList.h>
#include <TNZelvoInspector/view/InspectorLabel.h>
#include <TNZelvoInspector/view/ItemView.h>

#include "BenchApplication.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace TNZelvoInspector;

namespace {

QApplication& application() { return TNZelvoInspectorBench::application(); }

// The least a row model needs: always visible, with no properties to watch and a fixed height. Its
// identifier has to equal the name under which list() registers lightRow.
class Row final : public BaseContextModel {
public:
    std::string itemIdentifier() const override { return "InputsVC"; }
    bool isVisible(const std::vector<std::string>&) override { return true; }
    std::vector<std::string> visibilityPropertyNames() const override { return {}; }
    double height(double) const override { return 21; }

private:
    Row()
        : BaseContextModel(VCModelParams {})
    {
        // Together with the height of 21 this makes 31 for a row, the fixed height the anchor
        // gives its widgets.
        bottomPadding = 10;
    }
    // The constructor is private, so makeModel needs this friendship to create a Row.
    template <class T, class... Args>
    friend std::shared_ptr<T> TNZelvoInspector::makeModel(Args&&... args);
};

// Each call makes new model objects, so two lists of equal length have no model in common.
RowModels rows(int count)
{
    RowModels list;
    for (int i = 0; i < count; ++i)
        list.push_back(makeModel<Row>());
    return list;
}

// Used both as the list's row factory and by the anchor, so the two sides build identical widgets.
// The parent may be null, as in the anchor, where the layout assigns one later.
QWidget* lightRow(QWidget* parent)
{
    auto* row = new InspectorItemVC(parent);
    row->label->setText("Title");
    row->layoutLabelAndContent(new QLineEdit, InspectorItemVC::TrailingInset::on);
    return row;
}

std::unique_ptr<InspectorRowList> list()
{
    auto made = std::make_unique<InspectorRowList>();
    made->registerRow("InputsVC", lightRow);
    // The cast is unchecked and holds because lightRow, the one factory registered here, returns
    // an InspectorItemVC.
    made->configure = [](QWidget& row, const RowModel&) { static_cast<InspectorItemVC&>(row).label->setText("Title"); };
    // 40 rows of 31 take 1240, which fits into the height of 1400.
    made->resize(300, 1400); // every row visible
    made->show();
    QApplication::processEvents();
    return made;
}

void BM_ReloadFortyRowsCold(benchmark::State& state)
{
    application();
    auto models = rows(40);
    for (auto _ : state) {
        // The list itself exists before the first reload, as the anchor's scroll area does not count its own
        // event processing: cold means no row widget yet.
        state.PauseTiming();
        auto fresh = list();
        state.ResumeTiming();
        fresh->reloadData(models);
        // Asks for the last of the 40 rows, so the result of the reload is used.
        benchmark::DoNotOptimize(fresh->rowWidget(39));
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReloadFortyRowsCold)->Unit(benchmark::kMicrosecond);

void BM_ReloadFortyRowsWarm(benchmark::State& state)
{
    application();
    auto warm = list();
    // Two separate sets of models, used in turn. The list starts out with lists[1] and the first
    // timed reload brings lists[0], so no pass reloads the models already shown.
    const RowModels lists[] = { rows(40), rows(40) };
    warm->reloadData(lists[1]);
    int n = 0;
    for (auto _ : state) {
        warm->reloadData(lists[n++ % 2]);
        benchmark::DoNotOptimize(warm->rowWidget(39));
    }
}
BENCHMARK(BM_ReloadFortyRowsWarm)->Unit(benchmark::kMicrosecond);

void BM_AnchorFortyRowsInAVBoxLayout(benchmark::State& state)
{
    application();
    for (auto _ : state) {
        QScrollArea area;
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 40; ++i) {
            QWidget* row = lightRow(nullptr);
            // The 21 of the row model plus its padding of 10, so the anchor's content is as tall
            // as the list's.
            row->setFixedHeight(31);
            layout->addWidget(row);
        }
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(300, 1400);
        area.show();
        // Carries out the layout at once instead of waiting for the event loop, which does not run
        // in this benchmark.
        layout->activate();
        benchmark::DoNotOptimize(content->height());
    }
}
BENCHMARK(BM_AnchorFortyRowsInAVBoxLayout)->Unit(benchmark::kMicrosecond);

void BM_AnimatedApplySetUpExpandingTenRows(benchmark::State& state)
{
    application();
    auto shown = rows(30);
    auto extra = rows(10);
    RowModels expanded = shown;
    // The new rows go in at indexes 10 to 19, so 10 of the old rows stay above them and 20 move
    // down.
    expanded.insert(expanded.begin() + 10, extra.begin(), extra.end());
    auto animated = list();
    for (auto _ : state) {
        state.PauseTiming();
        // Goes back to the 30 rows with the timer paused, since a second apply of the same 40
        // would have nothing to insert.
        animated->reloadData(shown);
        state.ResumeTiming();
        // No events are processed inside the loop, so the timing covers the set-up of the
        // animation and not its course.
        animated->apply(expanded, true);
        benchmark::DoNotOptimize(animated->isAnimating());
    }
}
BENCHMARK(BM_AnimatedApplySetUpExpandingTenRows)->Unit(benchmark::kMicrosecond);

}
