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

#include <cmath>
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

enum class Moving { none, lastBlock, firstBlock };

// Repaints of one board: unchanged (the layer keeps the blocks drawn), with its last block moving one cell a
// frame (the falling piece: the blocks before it stay kept), or with its first block moving (every block is
// drawn anew every frame, as before any was kept).
void paintBlockLayer500(benchmark::State& state, Moving moving)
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
    auto& mover = moving == Moving::firstBlock ? pieces.front() : pieces.back();
    const Platform::Rect start = mover->rect.value();
    int frame = 0;
    for (auto _ : state) {
        if (moving != Moving::none) {
            Platform::Rect moved = start;
            ++frame;
            moved.origin.y = std::fmod(start.origin.y + frame, 18 - start.size.height + 1);
            mover->rect = moved;
        }
        image.fill(Qt::transparent);
        QPainter painter(&image);
        layer.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
void BM_PaintBlockLayer500(benchmark::State& state) { paintBlockLayer500(state, Moving::none); }
void BM_PaintBlockLayer500FallingPiece(benchmark::State& state) { paintBlockLayer500(state, Moving::lastBlock); }
void BM_PaintBlockLayer500AllRedrawn(benchmark::State& state) { paintBlockLayer500(state, Moving::firstBlock); }
BENCHMARK(BM_PaintBlockLayer500)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintBlockLayer500FallingPiece)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintBlockLayer500AllRedrawn)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}
