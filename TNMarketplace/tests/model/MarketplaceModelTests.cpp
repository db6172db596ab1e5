/*
 * Drives MarketplaceModel through loads, rebuilds and change signals and checks the tiles, the
 * loading flag and the error it publishes. Time has two sources here: the model waits on a
 * ManualClock that moves only when a test advances it, while replies and queued work need the main
 * loop to be pumped in real time. A load ends normally once its reply has arrived and the clock
 * has moved a tenth of a second, so tests start it, wait for the request, advance the clock and
 * pump. Tiles are the empty project, then pack projects, then marketplace projects.
 */
#include "support/MarketplaceServer.h"

#include <TNMarketplace/MarketplaceModel.h>

#include <Platform/CancellationError.h>
#include <Platform/Clock.h>
#include <Platform/MainExecutor.h>
#include <Platform/PassthroughSubject.h>
#include <Platform/TaskHandle.h>
#include <Platform/URLError.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace TNMarketplace;
using namespace MarketplaceTesting;
using namespace std::chrono_literals;
using Addon = Marketplace::Addon;
using TNZelvoExtensions::TNProjectFile;
using TestSupport::HTTPReply;
using TestSupport::LoopbackServer;

namespace {

// A free project "c1", a free project with an empty cloud identifier, a paid project and a free theme.
const std::string fourAddons = R"({"per_page":20,"data":[)"
    R"({"title":"Cafe","version":"1","developer":"Beans","description":"d","descriptionHTML":"h","price":0,"priceForHumans":"Free","kind":"project","zelvoCloudId":"c1"},)"
    R"({"title":"Empty id","version":"1","developer":"x","description":"d","descriptionHTML":"h","price":0,"priceForHumans":"Free","kind":"project","zelvoCloudId":""},)"
    R"({"title":"Paid","version":"1","developer":"x","description":"d","descriptionHTML":"h","price":900,"priceForHumans":"$9","kind":"project","zelvoCloudId":"c3"},)"
    R"({"title":"Theme","version":"1","developer":"x","description":"d","descriptionHTML":"h","price":0,"priceForHumans":"Free","kind":"theme","zelvoCloudId":"c4"}]})";

// The tests expect pack tiles in this order, and the description shows up as the tile's developer
// line.
std::vector<TNProjectFile> packFiles()
{
    return { { "portfolio.zelvo", "Portfolio", "Show your work", "portfolio.png" }, { "blog.zelvo", "Blog", "Write often", "blog.png" } };
}

std::vector<std::string> titles(const std::vector<Addon>& tiles)
{
    std::vector<std::string> result;
    for (const auto& tile : tiles)
        result.push_back(tile.title);
    return result;
}

// Member order matters: the loop must exist before the scope installs it as main executor, and the
// clock before the model that waits on it. Destruction runs the other way, so the model goes while
// its executor is still installed.
struct MarketplaceModelTest : ::testing::Test {
    std::shared_ptr<Platform::MainLoopExecutor> loop = std::make_shared<Platform::MainLoopExecutor>();
    Platform::ScopedMainExecutor scope { loop };
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<MarketplaceModel> model = MarketplaceModel::make(clock);

    // Runs queued main-loop work on the calling thread and returns false if the condition does not
    // hold within 20 seconds.
    bool pumpUntil(const std::function<bool()>& done) { return loop->runUntil(done, 20s); }
    // The condition is never true, so the loop runs for the full real time. The manual clock does
    // not move meanwhile.
    void pumpFor(std::chrono::milliseconds time) { loop->runUntil([] { return false; }, time); }

    // Starts a load and lets it reach its wait on the clock.
    Platform::TaskHandle<void> startLoad()
    {
        auto handle = Platform::spawn(model->load(), *loop);
        // Callers advance the clock next. If they did so before the load had registered its wait,
        // that advance could not release it and the load would stay stuck.
        EXPECT_TRUE(pumpUntil([&] { return clock->pendingCount() == 1; }));
        return handle;
    }
    // Runs a load to its end against a server answering at once.
    void loadToEnd(LoopbackServer& server, std::size_t requestsBefore)
    {
        // The server's request count runs on across loads, so the first load on a server passes 0
        // and the second passes 1. Waiting for the request before advancing the clock shows that
        // the load has really asked the server.
        auto handle = startLoad();
        ASSERT_EQ(server.waitForRequests(requestsBefore + 1).size(), requestsBefore + 1);
        clock->advance(100ms);
        ASSERT_TRUE(pumpUntil([&] { return handle.isFinished(); }));
        // A load that fails also ends normally here: its error is published in model->error and
        // not thrown from wait().
        handle.wait();
    }
};

}

TEST_F(MarketplaceModelTest, StartsWithTheEmptyProjectAndLoading)
{
    auto tiles = model->projects.value();
    ASSERT_EQ(tiles.size(), 1u);
    const Addon& empty = tiles[0];
    EXPECT_EQ(empty.title, "Empty Project");
    EXPECT_EQ(empty.developer, "Ooo, a fresh start\u2026");
    EXPECT_EQ(empty.kind, Addon::Kind::project);
    EXPECT_EQ(empty.shortDescription, "");
    EXPECT_FALSE(empty.projectFile);
    // Loading is already true although no load has been started, so a view shows progress from the
    // beginning.
    EXPECT_TRUE(model->loading.value());
    EXPECT_FALSE(model->error.value());
    EXPECT_TRUE(model->marketplaceProjects.value().empty());
}

TEST_F(MarketplaceModelTest, ListsEmptyProjectThenPackProjectsThenFreeMarketplaceProjects)
{
    LoopbackServer server(HTTPReply::make(200, fourAddons, "application/json"), https());
    ScopedMarketplace site(siteOf(server));
    model->getPackProjectFiles = [] { return std::optional(packFiles()); };
    loadToEnd(server, 0);

    EXPECT_FALSE(model->loading.value());
    EXPECT_FALSE(model->error.value());
    auto tiles = model->projects.value();
    // Of the four addons only Cafe gets a tile: the second has an empty cloud identifier, the
    // third costs 900 and the fourth is a theme.
    EXPECT_EQ(titles(tiles), (std::vector<std::string> { "Empty Project", "Portfolio", "Blog", "Cafe" }));
    EXPECT_EQ(tiles[0].developer, "Ooo, a fresh start\u2026");
    EXPECT_EQ(tiles[1].developer, "Show your work");
    ASSERT_TRUE(tiles[1].projectFile);
    EXPECT_EQ(tiles[1].projectFile->filename, "portfolio.zelvo");
    EXPECT_EQ(tiles[1].projectFile->thumbnail, "portfolio.png");
    EXPECT_EQ(tiles[2].projectFile->title, "Blog");
    EXPECT_FALSE(tiles[3].projectFile);
    EXPECT_EQ(tiles[3].zelvoCloudId, "c1");
    EXPECT_EQ(titles(model->marketplaceProjects.value()), (std::vector<std::string> { "Cafe" }));

    // A missing callback and a callback that returns nullopt both mean no pack projects; neither
    // is an error.
    model->getPackProjectFiles = nullptr;
    loadToEnd(server, 1);
    EXPECT_EQ(titles(model->projects.value()), (std::vector<std::string> { "Empty Project", "Cafe" }));
    model->getPackProjectFiles = [] { return std::optional<MarketplaceModel::PackProjectFiles>(); };
    model->rebuildProjects();
    EXPECT_EQ(titles(model->projects.value()), (std::vector<std::string> { "Empty Project", "Cafe" }));
}

TEST_F(MarketplaceModelTest, StaysLoadingUntilTheClockReachesATenthOfASecond)
{
    LoopbackServer server(HTTPReply::make(200, fourAddons, "application/json"), https());
    ScopedMarketplace site(siteOf(server));
    // The load is held by two things, the reply and the clock. The reply comes in during the 300
    // ms of real time, so from then on only the clock keeps it loading: 99 ms is too little, and 1
    // ms more makes the 100.
    auto handle = startLoad();
    ASSERT_EQ(server.waitForRequests(1).size(), 1u);
    pumpFor(300ms); // the reply has long arrived
    EXPECT_TRUE(model->loading.value());
    EXPECT_EQ(titles(model->projects.value()), (std::vector<std::string> { "Empty Project" }));
    clock->advance(99ms);
    pumpFor(50ms);
    EXPECT_TRUE(model->loading.value());
    clock->advance(1ms);
    ASSERT_TRUE(pumpUntil([&] { return !model->loading.value(); }));
    EXPECT_EQ(titles(model->projects.value()), (std::vector<std::string> { "Empty Project", "Cafe" }));
}

TEST_F(MarketplaceModelTest, AFailedLoadAfterASuccessfulOneRemovesTheMarketplaceTiles)
{
    std::atomic<int> served = 0;
    LoopbackServer server(
        [&](const TestSupport::HTTPRequest&) {
            // The failing reply carries the same valid document as the first, so the tiles go
            // because of the status and not because of the body.
            return ++served == 1 ? HTTPReply::make(200, fourAddons, "application/json") : HTTPReply::make(500, fourAddons);
        },
        https());
    ScopedMarketplace site(siteOf(server));
    model->getPackProjectFiles = [] { return std::optional(packFiles()); };
    loadToEnd(server, 0);
    ASSERT_EQ(model->projects.value().size(), 4u);

    std::vector<bool> loadingSeen;
    // A new sink receives the current value first. That gives false from the finished load, then
    // true and false from the second one.
    auto watch = model->loading.sink([&](bool value) { loadingSeen.push_back(value); });
    loadToEnd(server, 1);
    EXPECT_EQ(titles(model->projects.value()), (std::vector<std::string> { "Empty Project", "Portfolio", "Blog" }));
    EXPECT_TRUE(model->marketplaceProjects.value().empty());
    EXPECT_FALSE(model->loading.value());
    EXPECT_EQ(loadingSeen, (std::vector<bool> { false, true, false }));
    ASSERT_TRUE(model->error.value());
    try {
        std::rethrow_exception(model->error.value());
    } catch (const Platform::URLError& error) {
        EXPECT_EQ(error.code(), Platform::URLError::Code::badServerResponse);
    }
}

TEST_F(MarketplaceModelTest, ASignalDuringALoadRebuildsAtOnceAndCancellingEndsTheLoadInFailure)
{
    auto gate = std::make_shared<TestSupport::ReplyGate>();
    HTTPReply held = HTTPReply::make(200, fourAddons, "application/json");
    held.gate = gate;
    LoopbackServer server(held, https());
    ScopedMarketplace site(siteOf(server));
    model->getPackProjectFiles = [] { return std::optional(packFiles()); };
    Platform::PassthroughSubject<void> packsChanged;
    model->setPackProjectsChangedPublisher(packsChanged.eraseToAnyPublisher());

    auto handle = startLoad();
    ASSERT_EQ(server.waitForRequests(1).size(), 1u);
    // Setting the callback and the publisher rebuilds nothing by itself; the pack tiles wait for a
    // signal or the end of a load.
    EXPECT_EQ(model->projects.value().size(), 1u);
    // The signal is sent from another thread, while the rebuild it causes runs when the main loop
    // is pumped.
    std::thread host([&] { packsChanged.send(); });
    host.join();
    ASSERT_TRUE(pumpUntil([&] { return model->projects.value().size() == 3; }));
    EXPECT_TRUE(model->loading.value());

    handle.cancel();
    ASSERT_TRUE(pumpUntil([&] { return handle.isFinished(); }));
    EXPECT_FALSE(gate->isOpen()) << "the load ended without its reply";
    EXPECT_FALSE(model->loading.value());
    EXPECT_EQ(titles(model->projects.value()), (std::vector<std::string> { "Empty Project", "Portfolio", "Blog" }));
    ASSERT_TRUE(model->error.value());
    // Cancelling reaches both the transfer and the wait on the clock. Either may report first, as
    // a URLError or as a CancellationError, so both count.
    bool cancelled = false;
    try {
        std::rethrow_exception(model->error.value());
    } catch (const Platform::URLError& error) {
        cancelled = error.code() == Platform::URLError::Code::cancelled;
    } catch (const Platform::CancellationError&) {
        cancelled = true;
    }
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(clock->pendingCount(), 0u) << "the wait was dropped";
}

TEST_F(MarketplaceModelTest, RebuildsDrawNewIdentities)
{
    model->getPackProjectFiles = [] { return std::optional(packFiles()); };
    model->rebuildProjects();
    auto first = model->projects.value();
    model->rebuildProjects();
    auto second = model->projects.value();
    ASSERT_EQ(first.size(), 3u);
    // The tiles have the same content but new identifiers, so an id must not be used to find a
    // tile again after a rebuild.
    for (std::size_t index = 0; index < first.size(); ++index)
        EXPECT_NE(first[index].id, second[index].id) << index;
}

TEST_F(MarketplaceModelTest, SignalsReachOnlyTheLiveSubscriptionOfALiveModel)
{
    int rebuilds = 0;
    // Counts rebuilds from inside, since a rebuild asks for the pack files once. It captures the
    // local counter and not the model, which would otherwise keep itself alive.
    model->getPackProjectFiles = [&] {
        ++rebuilds;
        return std::optional(packFiles());
    };
    Platform::PassthroughSubject<void> first, second;
    model->setPackProjectsChangedPublisher(first.eraseToAnyPublisher());
    model->setPackProjectsChangedPublisher(second.eraseToAnyPublisher());
    first.send();
    EXPECT_EQ(loop->runPending(), 0) << "a replaced subscription delivers nothing";
    second.send();
    loop->runPending();
    EXPECT_EQ(rebuilds, 1);
    model->setPackProjectsChangedPublisher(std::nullopt);
    EXPECT_FALSE(model->followsPackProjectsChanged());
    second.send();
    EXPECT_EQ(loop->runPending(), 0);

    // A signal whose rebuild is still queued when the model goes away, then one after: neither does anything.
    model->setPackProjectsChangedPublisher(second.eraseToAnyPublisher());
    second.send();
    std::weak_ptr<MarketplaceModel> weak = model;
    model.reset();
    EXPECT_TRUE(weak.expired()) << "the subscription does not keep the model";
    // The queued job still runs, hence 1, but it finds the model gone and leaves the rebuild count
    // as it was.
    EXPECT_EQ(loop->runPending(), 1);
    second.send();
    EXPECT_EQ(loop->runPending(), 0);
    EXPECT_EQ(rebuilds, 1);
}
