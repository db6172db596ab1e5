/*
 * Compares the New Project window, in light and dark, with stored reference pictures while it
 * loads, after a load, after a failed load and with a tile hovered. Each test makes a real
 * controller and window, whose model fetches from a loopback server and whose timers run on a
 * manual clock. `open` stops the window in its loading state and `finishLoad` takes it from there
 * to its final tiles, so `finishLoad` must follow `open`. The controller is dropped after each
 * picture, which closes that window before the next appearance is set.
 */
#include "support/MarketplaceServer.h"
#include "views/ViewTesting.h"

#include <TNMarketplace/MarketplaceModel.h>
#include <TNMarketplace/TNNewProjectWC.h>
#include <TNMarketplace/views/MarketplaceItemView.h>
#include <TNMarketplace/views/MarketplaceView.h>
#include <TNMarketplace/views/TNNewProjectWindow.h>

#include <TNZelvoExtensionsUI/QtMainExecutor.h>

#include <Platform/Clock.h>
#include <Platform/FileWrapper.h>

#include <gtest/gtest.h>

using namespace TNMarketplace;
using namespace MarketplaceTesting;
using namespace TNZelvoUITesting;
using namespace std::chrono_literals;
using TestSupport::HTTPReply;
using TestSupport::LoopbackServer;

namespace {

const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNMarketplace/tests/snapshots";
const std::filesystem::path pictures = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/TNMarketplace";

// Builds a reply holding one free project with a cloud identifier, which the model needs to list
// it as a tile. The picture address is on the same site, so the preview download also goes to the
// loopback server.
std::string addons(const std::string& site)
{
    return R"({"per_page":20,"data":[)"
           R"({"title":"Coffee House","version":"1","developer":"Bean Studio","description":"d","descriptionHTML":"h","price":0,"priceForHumans":"Free","kind":"project","zelvoCloudId":"c1",)"
           R"("images":{"preview":")" + site + R"(/preview.png"},"links":{"marketplace":")" + site + R"(/addons/c1"}}]})";
}

struct Snapshots : ::testing::Test {
    static void SetUpTestSuite()
    {
        application();
        TNZelvoExtensionsUI::QtMainExecutor::install();
    }
    // The loops end in dark, so light is restored here to keep that appearance from reaching the
    // next test.
    void TearDown() override { setAppearance(Appearance::light); }

    int status = 200;
    std::string preview = pngOf(297, 167, 225, 120, 50);
    // The handler reads `status` and `preview` when a request comes in, so both are declared
    // before the server and outlive it. The preview is answered with 200 whatever `status` is;
    // only the add-on list follows it.
    LoopbackServer server { [this](const TestSupport::HTTPRequest& request) {
                               if (request.target == "/preview.png")
                                   return HTTPReply::make(200, preview, "image/png");
                               return HTTPReply::make(status, status == 200 ? addons(siteOf(server)) : "", "application/json");
                           },
        https() };
    ScopedMarketplace scope { siteOf(server) };
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<TNNewProjectWC> controller;

    void open(Appearance appearance)
    {
        setAppearance(appearance);
        controller = TNNewProjectWC::make(clock);
        // Set before the window is shown, because showing it starts the load that later asks for
        // the pack's projects.
        controller->getPackProjectFiles = [] {
            TNZelvoExtensions::TNProjectFile file { "portfolio.zelvo", "Portfolio", "Show your work", "portfolio.png" };
            // The thumbnail is held in memory, so the pack tile gets its picture without a
            // download.
            file.thumbnailWrapper = Platform::FileWrapper::regularFile(Platform::dataFromString(pngOf(297, 167, 40, 110, 210)));
            return std::vector { file };
        };
        controller->window().resize(700, 480);
        controller->showWindow();
        // The load waits on the manual clock: its 0.1 s pause and the dots' timer are both scheduled.
        ASSERT_TRUE(pumpUntil([&] { return clock->pendingCount() >= 2; }));
    }
    void finishLoad()
    {
        ASSERT_TRUE(pumpUntil([&] { return !server.requests().empty(); }));
        // Moves the clock by exactly the model's 0.1 s wait; `loading` turns false once both the
        // wait and the fetch have ended.
        clock->advance(100ms);
        ASSERT_TRUE(pumpUntil([&] { return !controller->model->loading.value(); }));
        // Tile 0 is the empty project, tile 1 the pack project and tile 2 the marketplace project.
        // With status 200 all three must exist and the last two have pictures; with 204 the
        // marketplace tile never comes, so only the pack tile's picture is awaited.
        ASSERT_TRUE(pumpUntil([&] {
            auto tiles = controller->window().grid().tiles();
            return tiles.size() >= 2 && tiles[1]->hasPicture() && (status != 200 || (tiles.size() == 3 && tiles[2]->hasPicture()));
        }));
        processEventsFor(50);
    }
    static std::string suffix(Appearance appearance) { return appearance == Appearance::light ? "light" : "dark"; }
};

}

TEST_F(Snapshots, Loading)
{
    for (auto appearance : { Appearance::light, Appearance::dark }) {
        open(appearance);
        EXPECT_TRUE(matchesSnapshot(controller->window(), "loading-" + suffix(appearance), references, pictures));
        controller.reset();
    }
}

TEST_F(Snapshots, Loaded)
{
    for (auto appearance : { Appearance::light, Appearance::dark }) {
        open(appearance);
        finishLoad();
        EXPECT_TRUE(matchesSnapshot(controller->window(), "loaded-" + suffix(appearance), references, pictures));
        controller.reset();
    }
}

TEST_F(Snapshots, Failed)
{
    // A 204 is a success in HTTP terms, but the fetch accepts 200 alone, so the load ends in an
    // error.
    status = 204;
    for (auto appearance : { Appearance::light, Appearance::dark }) {
        open(appearance);
        finishLoad();
        EXPECT_TRUE(matchesSnapshot(controller->window(), "failed-" + suffix(appearance), references, pictures));
        controller.reset();
    }
}

TEST_F(Snapshots, HoveredTile)
{
    for (auto appearance : { Appearance::light, Appearance::dark }) {
        open(appearance);
        finishLoad();
        AnimationClock animations(AnimationClock::Mode::instant);
        // The marketplace tile, which has a marketplace link and therefore an information button.
        auto* tile = controller->window().grid().tiles()[2];
        sendEnter(*tile->findChild<QWidget*>("tileHitArea"));
        processEventsFor(50);
        EXPECT_TRUE(matchesSnapshot(controller->window(), "hovered-" + suffix(appearance), references, pictures));
        controller.reset();
    }
}
