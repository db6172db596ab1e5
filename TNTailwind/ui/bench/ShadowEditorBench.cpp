// The shadow editor at a drag step: the model's snapping and publish, the write-back into the theme shadow and
// the theme's notifications to ten observers; and the preview's repaint with five layers of blur 40 at pixel
// ratios 1 and 2 (the masks made once, then only placed).

#include "BenchApplication.h"

#include <TNTailwindUI/ShadowEditor.h>

#include <TNTailwind/ZelvoTheme.h>

#include <TNZelvoExtensionsUI/QtMainExecutor.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace TNTailwind;
using namespace TNTailwindUI;

namespace {

// Joins a theme shadow and an editor model as a drag uses them: the model publishes, the
// write-back copies into the theme's shadow, and the theme notifies the observers. The observers
// capture this object's address, so it must stay where it was built. Subscriptions are declared
// last and therefore end before the model and theme go.
struct EditedShadow {
    std::shared_ptr<ZelvoTheme> theme = ZelvoTheme::make();
    std::shared_ptr<Shadow> themeShadow;
    std::shared_ptr<ShadowModel> model = ShadowModel::make();
    Platform::AnyCancellable writeBack;
    std::vector<Platform::AnyCancellable> observers;
    int notifications = 0;

    explicit EditedShadow(double blur)
    {
        // Bounded to 100 rounds of at most 5 ms each, so a load that does not finish cannot hang
        // the benchmark.
        for (int i = 0; i < 100 && !theme->themeIsLoaded; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        themeShadow = theme->addShadow();
        // Drops whatever layers a new shadow starts with, so that exactly the five below are
        // measured.
        themeShadow->shadows.clear();
        for (int i = 0; i < 5; ++i)
            themeShadow->shadows.push_back(std::make_shared<ShadowLayer>(i == 4, i * 3.0, 5.0, blur, Platform::Color { 0, 0, 0.2 * i, 0.4 }, std::nullopt));
        // The theme follows a new shadow once it has renewed its subscriptions (on the event loop, unless asked).
        theme->subscribeToItems();
        // Lets queued work finish before the observers are attached, so it does not add to their
        // count.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ShadowModel::Layers layers;
        for (const auto& layer : themeShadow->shadows)
            layers.push_back(std::make_shared<ShadowModel::Shadow>(*layer));
        model->shadows = layers;
        model->select(layers[1]);
        auto target = themeShadow;
        // The model's own signal stores this sink, so a strong pointer in it would keep the model
        // alive through itself.
        std::weak_ptr<ShadowModel> weak = model;
        // The layers are a plain container, so replacing them tells nobody; the explicit send is
        // what makes the theme pass the change on. It must follow the assignment, or listeners
        // would read the old layers.
        writeBack = model->shadowValueChanged.sink([target, weak](const std::shared_ptr<Shadow>& value) {
            target->shadows = value->shadows;
            target->shadowChanged.send(target);
            if (auto self = weak.lock())
                self->resyncWell();
        });
        for (int i = 0; i < 10; ++i) {
            observers.push_back(theme->themeChanged.sink([this] { ++notifications; }));
            observers.push_back(theme->shadowsChanged.sink([this] { ++notifications; }));
        }
    }
};

void BM_ShadowDragStep(benchmark::State& state)
{
    bench::application();
    EditedShadow edited(10);
    double step = 0;
    for (auto _ : state) {
        // Climbs by 0.7 to 40.6 and then restarts at 0, so no step repeats the position before it.
        step = step > 40 ? 0 : step + 0.7;
        edited.model->dragChanged(step, -step / 2, false);
    }
    // Each of the ten rounds attached two sinks, so a step on which the theme sends both signals
    // once counts 20.
    state.counters["notifications"] = benchmark::Counter(edited.notifications, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShadowDragStep)->Unit(benchmark::kMicrosecond);

void BM_ShadowPreviewRepaintAtADragStep(benchmark::State& state)
{
    bench::application();
    const double ratio = double(state.range(0));
    EditedShadow edited(40);
    ShadowPreview preview(edited.model, edited.theme);
    // Sized in device pixels, while the ratio set below keeps drawing in logical units; ratio 2
    // therefore means four times the pixels.
    QImage canvas((preview.size() * ratio), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    double step = 0;
    for (auto _ : state) {
        step = step > 40 ? 0 : step + 0.7;
        edited.model->dragChanged(step, step / 2, false);
        // The image has an alpha channel, so without clearing, each frame would blend over the
        // last.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        preview.render(painter, ratio);
    }
    // Read after all steps: a number that does not grow with the iterations shows that moving a
    // layer reuses its masks.
    state.counters["masks"] = double(preview.masks().size());
}
BENCHMARK(BM_ShadowPreviewRepaintAtADragStep)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}
