// One step of a very long game: `pieces` holds 10 000 blocks, most emptied by cleared rows, and the step
// moves the falling block and scans the rows. The fastest step interval is 0.135 s.
#include <QZDroplex/DroplexModel.h>
#include <QZDroplex/RandomSource.h>

#include <Platform/Clock.h>
#include <Platform/MainExecutor.h>

#include <benchmark/benchmark.h>

namespace {

void BM_StepWith10000Blocks(benchmark::State& state)
{
    auto loop = std::make_shared<Platform::MainLoopExecutor>();
    Platform::ScopedMainExecutor scope(loop);
    auto model = QZDroplex::DroplexModel::make({ std::make_shared<Platform::ManualClock>(), std::make_shared<QZDroplex::RandomSource>(1), nullptr });
    QZDroplex::Pieces pieces;
    for (int index = 0; index < 9900; ++index) {
        auto gone = std::make_shared<QZDroplex::GComponent>(Platform::Rect { { double(index % 17), 11 }, { 1, 0 } });
        gone->landed = true;
        pieces.push_back(gone);
    }
    // 99 landed blocks over the lower rows, none of them full.
    for (int index = 0; index < 99; ++index) {
        auto kept = std::make_shared<QZDroplex::GComponent>(Platform::Rect { { double(index % 16), double(3 + index / 16) }, { 1, 1 } });
        kept->landed = true;
        pieces.push_back(kept);
    }
    auto falling = std::make_shared<QZDroplex::GComponent>(Platform::Rect { { 16, 0 }, { 2, 1 } });
    pieces.push_back(falling);
    model->pieces = pieces;
    model->currentPiece = falling;
    model->state = QZDroplex::GameState::running;
    for (auto _ : state) {
        falling->rect = Platform::Rect { { 16, 0 }, { 2, 1 } };
        model->step();
    }
    if (falling->landed.value())
        state.SkipWithError("the falling block landed");
}
BENCHMARK(BM_StepWith10000Blocks)->Unit(benchmark::kMicrosecond);

}
