/*
 * Drives the new-project window through its controller, with a loopback server answering the
 * marketplace requests and the fixture standing in as the host. The fixture's callbacks append
 * each choice to vectors and count closings, so a test acts on tiles, buttons or the controller
 * and then reads those records. Loading finishes through the Qt event loop, so a test must pump
 * until the model's loading flag changes before it looks at the grid. The server reads the
 * fixture's status and gate for each list request, which is how a test makes a load fail or hang.
 */
#include "support/MarketplaceServer.h"
#include "views/OpenedURLs.h"
#include "views/ViewTesting.h"

#include <TNMarketplace/TNNewProjectWC.h>
#include <TNMarketplace/views/MarketplaceItemView.h>
#include <TNMarketplace/views/MarketplaceStatusViews.h>
#include <TNMarketplace/views/MarketplaceView.h>
#include <TNMarketplace/views/TNNewProjectWindow.h>

#include <TNZelvoExtensionsUI/QtMainExecutor.h>

#include <Platform/CancellationError.h>
#include <Platform/Clock.h>
#include <Platform/FileWrapper.h>
#include <Platform/PassthroughSubject.h>
#include <Platform/URLError.h>

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace TNMarketplace;
using namespace MarketplaceTesting;
using TestSupport::HTTPReply;
using TestSupport::LoopbackServer;
using TNZelvoExtensions::TNProjectFile;

namespace {

// A free project "c1" (with a preview and a marketplace page), a free project with an empty cloud identifier,
// a paid project and a free theme.
std::string fourAddons(const std::string& site)
{
    // The three entries after the first each break one condition: an empty identifier, a price of
    // 900, the kind "theme". Only "Cafe" is expected in the grid, so an entry that slips through
    // shows up as an extra title.
    return R"({"per_page":20,"data":[)"
           R"({"title":"Cafe","version":"1","developer":"Beans","description":"d","descriptionHTML":"h","price":0,"priceForHumans":"Free","kind":"project","zelvoCloudId":"c1",)"
           R"("images":{"preview":")" + site + R"(/preview.png"},"links":{"marketplace":")" + site + R"(/addons/c1"}},)"
           R"({"title":"Empty id","version":"1","developer":"x","description":"d","descriptionHTML":"h","price":0,"priceForHumans":"Free","kind":"project","zelvoCloudId":""},)"
           R"({"title":"Paid","version":"1","developer":"x","description":"d","descriptionHTML":"h","price":900,"priceForHumans":"$9","kind":"project","zelvoCloudId":"c3"},)"
           R"({"title":"Theme","version":"1","developer":"x","description":"d","descriptionHTML":"h","price":0,"priceForHumans":"Free","kind":"theme","zelvoCloudId":"c4"}]})";
}

std::vector<TNProjectFile> packFiles()
{
    // The two files differ on purpose. The first has a picture that decodes, a project wrapper and
    // a key, so a test can check that all three reach the host; the second has thumbnail bytes
    // that no decoder accepts and neither project nor key.
    TNProjectFile portfolio { "portfolio.zelvo", "Portfolio", "Show your work", "portfolio.png" };
    portfolio.thumbnailWrapper = Platform::FileWrapper::regularFile(Platform::dataFromString(pngOf(60, 34, 30, 120, 200)));
    portfolio.projectWrapper = Platform::FileWrapper::regularFile(Platform::dataFromString("project"));
    portfolio.encryptionKey = TNZelvoExtensions::EncryptionKey { "key", "nonce" };
    TNProjectFile blog { "blog.zelvo", "Blog", "Write often", "blog.png" };
    blog.thumbnailWrapper = Platform::FileWrapper::regularFile(Platform::dataFromString("not a picture"));
    return { portfolio, blog };
}

std::vector<std::string> titles(const MarketplaceView& grid)
{
    std::vector<std::string> result;
    // Keeps the order of tiles(), so comparing the result checks the order of the grid as well as
    // its content.
    for (auto* tile : grid.tiles())
        result.push_back(tile->project().title);
    return result;
}

void click(MarketplaceItemView& tile)
{
    // The click goes to the child found by this object name, not to the tile itself. A failed
    // ASSERT returns from this helper only; the calling test carries on and fails at its own
    // checks.
    auto* hitArea = tile.findChild<QWidget*>("tileHitArea");
    ASSERT_NE(hitArea, nullptr);
    TNZelvoUITesting::sendClick(*hitArea, QPoint(20, 20));
}

struct NewProjectWindowTest : ::testing::Test {
    // Runs once, before the first fixture object exists, so the application and the executor are
    // in place when the member initialisers below make a controller.
    static void SetUpTestSuite()
    {
        TNZelvoUITesting::application();
        TNZelvoExtensionsUI::QtMainExecutor::install();
        openImageCoders();
    }

    // Read at each list request, so it has to be set before the load it should affect. Anything
    // but 200 also empties the body.
    int status = 200;
    // Shared with each list reply. Null in most tests; the closing test sets it to hold a reply
    // back until open().
    std::shared_ptr<TestSupport::ReplyGate> gate;
    std::string previewPNG = pngOf(297, 167, 220, 90, 40);
    LoopbackServer server { [this](const TestSupport::HTTPRequest& request) {
                               // Answered ahead of the status and gate, so neither a failing nor a
                               // held list changes how the picture is served.
                               if (request.target == "/preview.png")
                                   return HTTPReply::make(200, previewPNG, "image/png");
                               HTTPReply reply = HTTPReply::make(status, status == 200 ? fourAddons(siteOf(server)) : "", "application/json");
                               reply.gate = gate;
                               return reply;
                           },
        https() };
    // Needs the server's address, so it is declared after the server, and the controller is made
    // after both.
    ScopedMarketplace scope { siteOf(server) };
    OpenedURLs opened;

    std::shared_ptr<TNNewProjectWC> controller = TNNewProjectWC::make();
    std::vector<std::optional<std::string>> cloudOpened;
    std::vector<TNProjectFile> packOpened;
    int closed = 0;
    std::vector<TNProjectFile> files = packFiles();

    void SetUp() override
    {
        controller->openCloudProject = [this](const std::optional<std::string>& id) { cloudOpened.push_back(id); };
        controller->openPackProject = [this](const TNProjectFile& file) { packOpened.push_back(file); };
        controller->getPackProjectFiles = [this] { return files; };
        controller->windowClosed = [this] { ++closed; };
        // The width decides the number of columns, which the layout checks of the failed load
        // depend on.
        controller->window().resize(700, 560);
    }
    // The callbacks write to members declared after the controller, and those are destroyed before
    // it. Dropping the controller here keeps it from calling into them while the fixture is torn
    // down.
    void TearDown() override { controller.reset(); }

    MarketplaceView& grid() { return controller->window().grid(); }
    // Says only that no load is running. It holds after a failed or cancelled load too, so tests
    // that care check the error or the titles as well.
    bool loaded() { return !controller->model->loading.value(); }
    void showAndLoad()
    {
        controller->showWindow();
        ASSERT_TRUE(pumpUntil([&] { return loaded(); }));
    }
};

}

TEST_F(NewProjectWindowTest, ListsTheStartingPointsAndReportsTheChosenOne)
{
    showAndLoad();
    // The empty project comes first, then the host's files in the order given, then what the
    // marketplace sent.
    EXPECT_EQ(titles(grid()), (std::vector<std::string> { "Empty Project", "Portfolio", "Blog", "Cafe" }));
    EXPECT_EQ(grid().errorView(), nullptr);
    EXPECT_EQ(grid().loadingView(), nullptr);

    auto tiles = grid().tiles();
    click(*tiles[0]);
    ASSERT_EQ(cloudOpened.size(), 1u);
    // The empty project is reported as no identifier at all, which the host can tell apart from an
    // empty string.
    EXPECT_EQ(cloudOpened[0], std::nullopt);
    EXPECT_TRUE(packOpened.empty());

    click(*tiles[1]);
    ASSERT_EQ(packOpened.size(), 1u);
    EXPECT_EQ(packOpened[0].filename, "portfolio.zelvo");
    EXPECT_EQ(packOpened[0].thumbnailWrapper, files[0].thumbnailWrapper); // the same wrappers, not copies
    EXPECT_EQ(packOpened[0].projectWrapper, files[0].projectWrapper);
    EXPECT_EQ(packOpened[0].encryptionKey, files[0].encryptionKey);

    click(*tiles[3]);
    ASSERT_EQ(cloudOpened.size(), 2u);
    EXPECT_EQ(cloudOpened[1], std::optional<std::string>("c1"));

    // The window stays open: the host decides; closing it now reports nothing.
    EXPECT_TRUE(controller->window().isVisible());
    controller->window().close();
    EXPECT_EQ(closed, 0);
    // The choice outlasts the first closing: showing the window again and closing it without a
    // click still counts as chosen.
    controller->showWindow();
    controller->window().close();
    EXPECT_EQ(closed, 0);
}

TEST_F(NewProjectWindowTest, ClosingWithoutAChoiceReportsOnce)
{
    showAndLoad();
    controller->window().close();
    EXPECT_EQ(closed, 1);
    controller.reset(); // deleting the window reports nothing more
    EXPECT_EQ(closed, 1);
}

TEST_F(NewProjectWindowTest, AReleasedControllerIgnoresPendingTileCallbacks)
{
    // The model and copies of its closures are held here so that they outlive the controller, as a
    // callback still under way would. Calling them afterwards must reach neither the freed
    // controller nor the host.
    auto model = controller->model;
    auto open = model->openProject;
    auto list = model->getPackProjectFiles;
    controller.reset();
    open(Marketplace::Addon::emptyProject());
    open(Marketplace::Addon::packProject(files[0]));
    EXPECT_TRUE(cloudOpened.empty());
    EXPECT_TRUE(packOpened.empty());
    // No value, rather than an empty list: with the controller gone there is no host left to ask.
    EXPECT_EQ(list(), std::nullopt);
}

TEST_F(NewProjectWindowTest, OnlyTheLastPublisherRebuilds)
{
    Platform::PassthroughSubject<void> first, second;
    int asked = 0;
    // Replaces the fixture's callback with one that counts, so each rebuild shows as one more
    // request for the files.
    controller->getPackProjectFiles = [&] {
        ++asked;
        return files;
    };
    controller->setPackProjectsChangedPublisher(first.eraseToAnyPublisher());
    controller->setPackProjectsChangedPublisher(second.eraseToAnyPublisher());
    first.send();
    // The condition never holds, so this runs the event loop for the full 100 ms and gives an
    // unwanted rebuild the time to happen.
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(asked, 0);
    second.send();
    ASSERT_TRUE(pumpUntil([&] { return asked == 1; }));
    // The window is never shown in this test, so the rebuilt grid has the host's tiles without
    // "Cafe".
    EXPECT_EQ(titles(grid()), (std::vector<std::string> { "Empty Project", "Portfolio", "Blog" }));

    // Setting no publisher ends the subscription to the second one, so its next send leaves the
    // count at 1.
    controller->setPackProjectsChangedPublisher(std::nullopt);
    second.send();
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(asked, 1);
}

TEST_F(NewProjectWindowTest, AFailedLoadShowsTheErrorAfterTheLastPackTile)
{
    // A success code with no body, which the load must still treat as a failure.
    status = 204;
    showAndLoad();
    EXPECT_EQ(titles(grid()), (std::vector<std::string> { "Empty Project", "Portfolio", "Blog" }));
    auto* error = grid().errorView();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->headline(), "Failed to access marketplace");
    EXPECT_EQ(error->secondLine(), "Please check you're online");
    // 700 points give three columns: the error opens the second row, under the first tile.
    auto tiles = grid().tiles();
    // A tile's geometry includes a margin on each side; taking it off leaves the rectangle the
    // error is expected to line up with.
    QRect first = tiles[0]->geometry().adjusted(MarketplaceItemView::margin, MarketplaceItemView::margin, -MarketplaceItemView::margin, -MarketplaceItemView::margin);
    EXPECT_EQ(error->geometry().left(), first.left());
    EXPECT_GT(error->geometry().top(), first.bottom());
    EXPECT_EQ(error->width(), first.width());
    // The ratio is taken with 32 removed from both sides. An error 232 wide leaves 200, and 200 ×
    // 13/16 = 162.5, so its height should be near 194.5.
    EXPECT_NEAR(double(error->height() - 32) / (error->width() - 32), 13.0 / 16.0, 0.02);
}

TEST_F(NewProjectWindowTest, RefreshReturnsBeforeTheLoad)
{
    // Only the list requests: the shown tiles' preview download may reach the server at any point.
    const auto lists = [&] {
        std::size_t count = 0;
        for (const auto& request : server.requests())
            count += request.target == "/api/zelvo/addons";
        return count;
    };
    showAndLoad();
    ASSERT_EQ(lists(), 1u);
    controller->refresh();
    // refresh() only schedules the load, so the flag is still false here. Waiting for loaded() at
    // once would succeed before anything had started, hence the wait for true first.
    EXPECT_FALSE(controller->model->loading.value());
    ASSERT_TRUE(pumpUntil([&] { return controller->model->loading.value(); }));
    ASSERT_TRUE(pumpUntil([&] { return loaded(); }));
    EXPECT_EQ(lists(), 2u);

    controller->window().refreshButton().click();
    // Both conditions are needed: the flag alone holds right after the click, and the third
    // request is counted before its reply has been handled.
    ASSERT_TRUE(pumpUntil([&] { return lists() == 3 && loaded(); }));
}

TEST_F(NewProjectWindowTest, VisitMarketplaceOpensTheProjectsPage)
{
    controller->visitMarketplace();
    controller->window().visitMarketplaceButton().click();
    ASSERT_EQ(opened.urls.size(), 2u);
    EXPECT_EQ(opened.urls[0].toString().toStdString(), siteOf(server) + "/zelvo/projects");
    EXPECT_EQ(opened.urls[1], opened.urls[0]);
}

TEST_F(NewProjectWindowTest, ClosingWhileLoadingFailsAtOnceAndShowingAgainLoadsAnew)
{
    // Has to be set before the window is shown, because the reply takes the gate when the request
    // arrives.
    gate = std::make_shared<TestSupport::ReplyGate>();
    controller->showWindow();
    ASSERT_TRUE(pumpUntil([&] { return server.requests().size() == 1; }));
    ASSERT_NE(grid().loadingView(), nullptr);
    EXPECT_TRUE(grid().loadingView()->isTicking());

    controller->window().close();
    // The reply is still held, so only the closing can end the load, and it must do so within 3
    // seconds instead of the usual minute.
    ASSERT_TRUE(pumpUntil([&] { return loaded(); }, 3000));
    std::exception_ptr error = controller->model->error.value();
    ASSERT_TRUE(error);
    // Either form of cancellation is accepted, a URLError only with the cancelled code. Any other
    // exception leaves the block and fails the test.
    try {
        std::rethrow_exception(error);
    } catch (const Platform::URLError& failure) {
        EXPECT_EQ(failure.code(), Platform::URLError::Code::cancelled);
    } catch (const Platform::CancellationError&) {
    }

    gate->open();
    // The held reply keeps its own reference to the gate, so clearing this one affects later
    // replies only.
    gate = nullptr;
    controller->showWindow();
    ASSERT_TRUE(pumpUntil([&] { return controller->model->loading.value(); }));
    ASSERT_TRUE(pumpUntil([&] { return loaded(); }));
    EXPECT_FALSE(controller->model->error.value());
    EXPECT_EQ(titles(grid()).back(), "Cafe");
}

namespace {

// Installed on the application object, it sees events before their receivers do. Returning false
// passes each one on, so counting changes nothing.
class TimerEventCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        return false;
    }
};

}

TEST_F(NewProjectWindowTest, ALoadedWindowWakesNoTimer)
{
    showAndLoad();
    // The pictures arrive and their repaints settle.
    ASSERT_TRUE(pumpUntil([&] { return grid().tiles()[3]->hasPicture(); }));
    // A fixed wait with a condition that never holds, so that late repaints end before counting
    // starts.
    pumpUntil([] { return false; }, 300);

    auto* clock = dynamic_cast<Platform::SystemClock*>(Platform::Clock::system().get());
    ASSERT_NE(clock, nullptr);
    TimerEventCounter counter;
    qApp->installEventFilter(&counter);
    const auto wakesBefore = clock->wakeCount();
    // One second of idling in which neither a Qt timer event nor a wake of the system clock may
    // occur. The pump adds none itself, since QElapsedTimer only reads the time.
    pumpUntil([] { return false; }, 1000);
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(clock->wakeCount(), wakesBefore);
}
