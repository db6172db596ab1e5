// The inspector's shadow editor: one paint of the preview with five layers of radius 40, and one handle drag
// step from the mouse move through the published value, the item model and a recording page to the repaint.
// Offscreen; each goal is per operation.

#include "BenchApplication.h"
#include "support/InspectorFixture.h"

#include <TNZelvoInspector/ModelFactory.h>
#include <TNZelvoInspector/ShadowModel.h>
#include <TNZelvoInspector/ThemeShadowContextModel.h>
#include <TNZelvoInspector/view/ShadowView.h>

#include <TNTailwindUI/ShadowEditor.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace TNZelvoInspector;
using namespace TNZelvoInspectorTests;

namespace {

// Times the shadow editor on a five-layer model that both benchmarks build afresh. The paint
// benchmark writes an offset straight into a layer and renders the preview into an image. The drag
// benchmark shows the view, connects the model's edits to an item model bound to a page and a
// context, and sends mouse events to the preview. Setup, the press and the release stay outside
// the timed loops, and the application is obtained before a view is made.
std::shared_ptr<ShadowModel> fiveLayers()
{
    auto model = ShadowModel::make();
    ShadowModel::Layers layers;
    // The layers differ in flag, colour and offset: i = 3 gives true, a first colour component of
    // 0.3 and offsets 6 and 9. The radius stays 40.
    for (int i = 0; i < 5; ++i)
        layers.push_back(std::make_shared<ShadowModel::Shadow>(i % 2 == 1, Platform::Color { 0.1 * i, 0.2, 0.5, 0.5 }, std::nullopt, 40, 2.0 * i, 3.0 * i));
    model->setShadows(layers);
    return model;
}

void BM_ShadowPreviewPaint(benchmark::State& state)
{
    TNZelvoInspectorBench::application();
    InspectorEnvironment environment;
    auto model = fiveLayers();
    ShadowView view(model, environment.theme);
    view.resize(300, ShadowView::editorHeight);
    auto& preview = *view.preview();
    // Twice the preview's size at a device pixel ratio of 2 keeps painter coordinates equal to the
    // widget's: a preview 200 wide gets 400 pixels, addressed as 0 to 200.
    QImage target(preview.size() * 2, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2);
    int step = 0;
    for (auto _ : state) {
        // A new offset each time, as a drag gives; the masks stay cached as the preview keeps them.
        model->shadows()[0]->xDrag = (++step % 20) * 0.5;
        // Clearing belongs to the timed work, as the translucent layers would otherwise build up
        // over the previous frame.
        target.fill(Qt::transparent);
        QPainter painter(&target);
        preview.render(painter, 2);
    }
}
BENCHMARK(BM_ShadowPreviewPaint)->Unit(benchmark::kMicrosecond);

void BM_ShadowHandleDragStep(benchmark::State& state)
{
    TNZelvoInspectorBench::application();
    InspectorEnvironment environment;
    auto context = Context::make();
    auto page = std::make_shared<TestPage>();
    page->store = context;
    page->recording = false;
    auto shadowProperty = property(
        R"({"identifier":"S","title":"Shadow","responsive":true,"kind":"themeShadow","themeShadow":{"propertyName":"shadow","mode":"box"}})");
    auto item = makeModel<ThemeShadowContextModel>(environment.params(shadowProperty, context, page));
    auto model = fiveLayers();
    // The sink captures the item model by shared pointer and passes on each edit's phase together
    // with its value.
    auto sub = model->shadowEdited.sink([item](const ShadowEdit& edit) { item->setCurrentShadowValue(edit.value, edit.phase); });
    ShadowView view(model, environment.theme);
    view.resize(300, ShadowView::editorHeight);
    view.show();
    QApplication::processEvents();
    auto& preview = *view.preview();
    const QPointF start = preview.handleCentre();
    QMouseEvent press(QEvent::MouseButtonPress, start, preview.mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&preview, &press);
    int step = 0;
    for (auto _ : state) {
        // The pointer moves right by 0.7 per step up to 20.3 at step 29, then returns to the start
        // at step 30, so two moves in a row never share a position.
        const QPointF at = start + QPointF((++step % 30) * 0.7, 0);
        QMouseEvent move(QEvent::MouseMove, at, preview.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&preview, &move);
        // Posted events are delivered and the preview is painted at once, so that work is counted
        // in the step that caused it.
        QApplication::sendPostedEvents();
        preview.repaint();
    }
    QMouseEvent release(QEvent::MouseButtonRelease, start, preview.mapToGlobal(start), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&preview, &release);
}
BENCHMARK(BM_ShadowHandleDragStep)->Unit(benchmark::kMicrosecond);

}
