#include <TNMarketplace/MarketplaceModel.h>
#include <TNMarketplace/MarketplacePictures.h>
#include <TNMarketplace/views/MarketplaceItemView.h>
#include <TNMarketplace/views/MarketplaceView.h>

#include <TNZelvoExtensionsUI/QtMainExecutor.h>
#include <TNZelvoUITesting/Harness.h>

#include <Platform/Clock.h>
#include <Platform/Data.h>
#include <Platform/FileWrapper.h>
#include <Platform/Image.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace TNMarketplace;

namespace {

Platform::Data thumbnail(int seed)
{
    std::vector<std::uint8_t> rgba(297 * 167 * 4, std::uint8_t(seed * 37));
    return Platform::Image(297, 167, std::move(rgba)).pngData();
}

// A rebuild of 300 tiles as a signal from the host causes it: the model lists the Empty Project, 299 pack
// projects with their thumbnails, and the grid hands the new records to its tiles and lays them out again.
// The pictures were decoded once before: a rebuild finds them in memory.
void BM_GridRebuild300(benchmark::State& state)
{
    TNZelvoUITesting::application();
    TNZelvoExtensionsUI::QtMainExecutor::install();
    auto model = MarketplaceModel::make(std::make_shared<Platform::ManualClock>());
    std::vector<TNZelvoExtensions::TNProjectFile> files;
    for (int i = 0; i < 299; ++i) {
        TNZelvoExtensions::TNProjectFile file { "p.zelvo", "Pack project " + std::to_string(i), "A project of a pack", "p.png" };
        file.thumbnailWrapper = Platform::FileWrapper::regularFile(thumbnail(i % 16));
        files.push_back(std::move(file));
    }
    model->getPackProjectFiles = [&] { return std::optional(files); };
    MarketplaceView grid(model, MarketplacePictures::make());
    grid.resize(1000, 800);
    model->rebuildProjects();
    QElapsedTimer waited;
    waited.start();
    auto allShown = [&] {
        auto tiles = grid.tiles();
        for (std::size_t i = 1; i < tiles.size(); ++i)
            if (!tiles[i]->hasPicture())
                return false;
        return true;
    };
    while (!allShown() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!allShown())
        state.SkipWithError("the thumbnails were not decoded");

    for (auto _ : state) {
        model->rebuildProjects();
        benchmark::DoNotOptimize(grid.tiles().back()->frame());
    }
    state.counters["tiles"] = double(grid.tiles().size());
}
BENCHMARK(BM_GridRebuild300)->Unit(benchmark::kMillisecond);

}
