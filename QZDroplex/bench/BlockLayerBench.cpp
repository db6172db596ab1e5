// Painting the board with 500 blocks into an offscreen picture, at device pixel ratios 1 and 2. Goal: a
// quarter of a 60 Hz frame (4 ms).
#include "views/BoardLayer.h"

#include <QZDroplex/DroplexModel.h>
#include <QZDroplex/RandomSource.h>

#include <Platform/Clock.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QApplication& application()
{
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = { name, nullptr };
        return new QApplication(argc, argv);
    }();
    return *app;
}

void BM_PaintBlockLayer500(benchmark::State& state)
{
    application();
    double ratio = double(state.range(0));
    auto model = QZDroplex::DroplexModel::make({ std::make_shared<Platform::ManualClock>(), std::make_shared<QZDroplex::RandomSource>(1), nullptr });
    model->setGridSize(18, 18);
    QZDroplex::RandomSource random(9);
    QZDroplex::Pieces pieces;
    for (int index = 0; index < 500; ++index) {
        double width = 1 + random.below(4);
        double height = 1 + random.below(4);
        auto piece = std::make_shared<QZDroplex::GComponent>(
            Platform::Rect { { double(random.below(18 - int(width) + 1)), double(random.below(18 - int(height) + 1)) }, { width, height } });
        piece->highlight = index % 50 == 0;
        pieces.push_back(piece);
    }
    model->pieces = pieces;
    QZDroplex::BoardLayer layer(model, nullptr);
    layer.resize(460, 460);
    QImage image(QSize(460, 460) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        layer.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintBlockLayer500)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}
