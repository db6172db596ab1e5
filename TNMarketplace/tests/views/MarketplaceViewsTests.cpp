/*
 * Tests the marketplace widgets by rendering them, sending them mouse events and reading back
 * their state. Tiles take their pictures from a shared MarketplacePictures, and the grid takes its
 * tiles from a MarketplaceModel and rebuilds when the model does. Three kinds of time are in play:
 * real time for downloads and decoding, a ManualClock for the ticking of the loading dots, and an
 * AnimationClock for hover and size changes. Tests that expect nothing to happen pump the event
 * loop for a while before they look.
 */
#include "views/OpenedURLs.h"
#include "views/ViewTesting.h"

#include <TNMarketplace/MarketplaceModel.h>
#include <TNMarketplace/MarketplacePictures.h>
#include <TNMarketplace/views/MarketplaceItemView.h>
#include <TNMarketplace/views/MarketplaceStatusViews.h>
#include <TNMarketplace/views/MarketplaceView.h>

#include <TNZelvoExtensionsUI/QtMainExecutor.h>

#include <TestSupport/LoopbackServer.h>

#include <Platform/Clock.h>
#include <Platform/FileWrapper.h>

#include <QApplication>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace TNMarketplace;
using namespace MarketplaceTesting;
using namespace std::chrono_literals;
using Addon = Marketplace::Addon;
using TestSupport::HTTPReply;
using TestSupport::LoopbackServer;
using TNZelvoUITesting::Appearance;

namespace {

struct MarketplaceViewsTest : ::testing::Test {
    // The application object comes first because the executor and the image coders are set up on
    // top of Qt.
    static void SetUpTestSuite()
    {
        TNZelvoUITesting::application();
        TNZelvoExtensionsUI::QtMainExecutor::install();
        openImageCoders();
    }
    // The appearance outlives a test, so it is set back to light even when a test ends in dark or
    // fails half-way.
    void TearDown() override { TNZelvoUITesting::setAppearance(Appearance::light); }

    std::shared_ptr<MarketplacePictures> pictures = MarketplacePictures::make();

    // Builds a shown tile without a grid. The frame is the visible tile inside the widget and is
    // placed one margin in from the corner; its height follows from the width and the font.
    std::unique_ptr<MarketplaceItemView> tile(const Addon& project, int width = 198)
    {
        auto view = std::make_unique<MarketplaceItemView>(pictures);
        view->setFrame(QRect(MarketplaceItemView::margin, MarketplaceItemView::margin, width, MarketplaceItemView::heightForWidth(width, view->font())));
        view->setProject(project);
        view->show();
        return view;
    }
};

// Without a preview or a page the whole images or links member stays unset, which the tile must
// cope with.
Addon marketplaceAddon(std::string title, std::optional<std::string> preview, std::optional<std::string> page)
{
    Addon addon;
    addon.title = std::move(title);
    addon.developer = "Beans";
    addon.kind = Addon::Kind::project;
    addon.zelvoCloudId = "c1";
    if (preview)
        addon.images = Addon::Images { std::nullopt, preview };
    if (page)
        addon.links = Addon::Links { page, std::nullopt, std::nullopt, std::nullopt };
    return addon;
}

// A point of the tile's label area clear of text and button, and one inside the picture.
QColor labelBackground(MarketplaceItemView& view)
{
    QRect frame = view.frame();
    return view.grab().toImage().pixelColor(frame.left() + 5, frame.bottom() - 3);
}
QColor pictureMiddle(MarketplaceItemView& view)
{
    QRect frame = view.frame();
    // The picture area has the proportions 297 to 167. For a tile 198 wide it is 198 * 167 / 297 =
    // 111 high in whole numbers, so the sample lies 55 pixels below the top.
    return view.grab().toImage().pixelColor(frame.center().x(), frame.top() + frame.width() * 167 / 297 / 2);
}

}

TEST_F(MarketplaceViewsTest, TileBackgroundFollowsTheAppearance)
{
    for (auto [appearance, brightness] : { std::pair { Appearance::light, 250 }, std::pair { Appearance::dark, 61 } }) {
        TNZelvoUITesting::setAppearance(appearance);
        auto view = tile(Addon::emptyProject());
        QColor color = labelBackground(*view);
        EXPECT_NEAR(color.red(), brightness, 1);
        // Equal channels mean a neutral grey without a tint, in both appearances.
        EXPECT_EQ(color.red(), color.green());
        EXPECT_EQ(color.green(), color.blue());
    }
}

TEST_F(MarketplaceViewsTest, TilesWithoutAPictureShowTheGreyRectangle)
{
    auto textThumbnail = TNZelvoExtensions::TNProjectFile { "a.zelvo", "Text", "d", "a.png" };
    textThumbnail.thumbnailWrapper = Platform::FileWrapper::regularFile(Platform::dataFromString("hello, not a picture"));
    const Addon rows[] = { marketplaceAddon("No images", std::nullopt, std::nullopt), Addon::packProject(textThumbnail) };
    for (const auto& project : rows) {
        SCOPED_TRACE(project.title);
        auto view = tile(project);
        pumpUntil([] { return false; }, 200); // a decode that fails ends quickly
        EXPECT_FALSE(view->hasPicture());
        // The grey rectangle over the tile's background, not the bare background.
        QColor picture = pictureMiddle(*view), label = labelBackground(*view);
        EXPECT_NE(picture.rgb(), label.rgb());
        // The rectangle is only a faint shade over the background: it must differ, but by no more
        // than 20 levels.
        EXPECT_NEAR(picture.red(), label.red(), 20);
    }
}

TEST_F(MarketplaceViewsTest, APreviewShowsAndAMissingOneStaysGrey)
{
    // The same proportions as the picture area, so the picture fills it and the middle sample
    // lands on its colour.
    const std::string png = pngOf(297, 167, 20, 200, 60);
    LoopbackServer server([&](const TestSupport::HTTPRequest& request) {
        return request.target == "/ok.png" ? HTTPReply::make(200, png, "image/png") : HTTPReply::make(404, "", "text/plain");
    });
    auto shown = tile(marketplaceAddon("Shown", server.url("/ok.png"), std::nullopt));
    auto missing = tile(marketplaceAddon("Missing", server.url("/missing.png"), std::nullopt));
    ASSERT_TRUE(pumpUntil([&] { return shown->hasPicture(); }));
    QColor middle = pictureMiddle(*shown);
    EXPECT_NEAR(middle.green(), 200, 3);
    ASSERT_EQ(server.waitForRequests(2).size(), 2u);
    // Both requests have arrived, but the 404 still has to be handled. The extra time lets a
    // wrongly shown picture appear.
    pumpUntil([] { return false; }, 300);
    EXPECT_FALSE(missing->hasPicture());
}

TEST_F(MarketplaceViewsTest, ALongTitleIsCutToOneLine)
{
    // Forty wide letters already overflow a tile of 198 pixels, so the cut falls within them and
    // the result, ellipsis included, is shorter than 40 characters.
    auto view = tile(marketplaceAddon(std::string(40, 'W') + " and more words that never fit", std::nullopt, std::nullopt));
    QString shown = view->shownTitle();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_LT(shown.size(), 40);
}

TEST_F(MarketplaceViewsTest, TextsFromTheServiceArePlainText)
{
    LoopbackServer server(200, pngOf(4, 4, 1, 2, 3), "image/png");
    // If the title were treated as rich text, the image tag would give it an address to load and
    // the shown text would lose its tags. The server's empty request list covers the first.
    const std::string markup = "<img src=\"" + server.url("/tracker.png") + "\"><b>Bold</b>";
    Addon addon = marketplaceAddon(markup, std::nullopt, std::nullopt);
    addon.developer = "<i>dev</i>";
    // Wide enough for the title to fit uncut, so that it can be compared in full.
    auto view = tile(addon, 600);
    view->grab();
    EXPECT_EQ(view->shownTitle().toStdString(), markup);
    EXPECT_EQ(view->shownSecondLine(), "<i>dev</i>");
    pumpUntil([] { return false; }, 200);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(MarketplaceViewsTest, TheInfoButtonOpensOnlyWebPagesAndNeverTheProject)
{
    struct Row {
        const char* link;
        bool opens;
    };
    const Row rows[] = {
        { "https://example.com/addons/c1", true },
        { "http://example.com/addons/c1", true },
        { "file:///etc/passwd", false },
        { "zelvo://open?project=c1", false },
        { "javascript:alert(1)", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.link);
        // Made anew for each row, so the list of opened addresses starts empty, and in place
        // before the click.
        OpenedURLs opened;
        auto view = tile(marketplaceAddon("With page", std::nullopt, row.link));
        int projectsOpened = 0;
        view->onOpen = [&](const Addon&) { ++projectsOpened; };
        // The button exists for any link, even one that is not a web page; only the click is
        // without effect then. Without a link there is no button, as the last check shows.
        ASSERT_NE(view->infoButton(), nullptr);
        view->infoButton()->click();
        EXPECT_EQ(projectsOpened, 0);
        ASSERT_EQ(opened.urls.size(), row.opens ? 1u : 0u);
        if (row.opens)
            EXPECT_EQ(opened.urls[0].toString().toStdString(), row.link);
    }
    EXPECT_EQ(tile(marketplaceAddon("No page", std::nullopt, std::nullopt))->infoButton(), nullptr);
}

TEST_F(MarketplaceViewsTest, HoverZoomsAndARebuildStartsUnhovered)
{
    TNZelvoUITesting::AnimationClock animations;
    auto view = tile(Addon::emptyProject());
    // The child widget that takes the mouse is found by its object name, so renaming it breaks
    // this lookup.
    auto* hitArea = view->findChild<QWidget*>("tileHitArea");
    TNZelvoUITesting::sendEnter(*hitArea);
    EXPECT_TRUE(view->isHovering());
    EXPECT_EQ(hitArea->cursor().shape(), Qt::PointingHandCursor);
    animations.advance(100);
    EXPECT_GT(view->hoverProgress(), 0.5); // ease-out: past half-way at half the time
    EXPECT_LT(view->hoverProgress(), 1.0);
    // 100 + 150 = 250 ms is past the end of the animation, so the progress rests at exactly 1.
    animations.advance(150);
    EXPECT_EQ(view->hoverProgress(), 1.0);

    // Setting a project resets the hover state even when the project is the same as before.
    view->setProject(Addon::emptyProject());
    EXPECT_FALSE(view->isHovering());
    EXPECT_EQ(view->hoverProgress(), 0.0);
}

TEST_F(MarketplaceViewsTest, LoadingDotsTickOnlyWhileShown)
{
    auto clock = std::make_shared<Platform::ManualClock>();
    MarketplaceLoadingView dots(clock);
    EXPECT_FALSE(dots.isTicking());
    dots.show();
    ASSERT_TRUE(dots.isTicking());
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        clock->advance(300ms);
        seen.push_back(dots.dots().activeDot);
    }
    // Dot 0 is active at first. Each 300 ms tick moves on by one and turns round at either end, so
    // 0 is followed by 1, 2, 1, 0, 1, 2.
    EXPECT_EQ(seen, (std::vector<int> { 1, 2, 1, 0, 1, 2 }));
    dots.hide();
    EXPECT_FALSE(dots.isTicking());
    // Hiding also withdraws the wait for the next tick, so a hidden view leaves nothing behind on
    // the clock.
    EXPECT_EQ(clock->pendingCount(), 0u);
    dots.show();
    EXPECT_TRUE(dots.isTicking());
}

TEST_F(MarketplaceViewsTest, DotsChangeSizeOverHalfASecond)
{
    TNZelvoUITesting::AnimationClock animations;
    auto clock = std::make_shared<Platform::ManualClock>();
    MarketplaceLoadingView dots(clock);
    dots.show();
    EXPECT_EQ(dots.shownSize(0), 12);
    // The tick makes dot 1 active, and dot 0 starts to shrink from 12 to 8. At 250 ms it is in
    // between; at 250 + 300 = 550 ms the half second is over and both dots have their final size.
    clock->advance(300ms);
    animations.advance(250);
    EXPECT_GT(dots.shownSize(0), 8);
    EXPECT_LT(dots.shownSize(0), 12);
    animations.advance(300);
    EXPECT_EQ(dots.shownSize(0), 8);
    EXPECT_EQ(dots.shownSize(1), 12);
}

TEST_F(MarketplaceViewsTest, TheGridFollowsTheWidthAndReusesItsTiles)
{
    auto clock = std::make_shared<Platform::ManualClock>();
    auto model = MarketplaceModel::make(clock);
    std::vector<TNZelvoExtensions::TNProjectFile> files;
    for (int i = 0; i < 7; ++i)
        files.push_back({ "p.zelvo", "Pack " + std::to_string(i), "d", "p.png" });
    // Captures the list by reference, so resizing it further down changes what the next rebuild
    // sees.
    model->getPackProjectFiles = [&] { return std::optional(files); };
    model->rebuildProjects();

    MarketplaceView grid(model, pictures);
    grid.resize(700, 500);
    grid.relayout();
    // Three columns share the width: 700 / 3 - 32 = 201.33, and the frame takes the whole part,
    // 201. At 1000 wide there are four, with 1000 / 4 - 32 = 218.
    EXPECT_EQ(grid.columns(), (MarketplaceColumns { 3, 700.0 / 3 - 32 }));
    auto tiles = grid.tiles();
    // The empty project plus seven pack projects.
    ASSERT_EQ(tiles.size(), 8u);
    EXPECT_EQ(tiles[0]->frame().width(), 201);
    EXPECT_EQ(tiles[1]->geometry().left() - tiles[0]->geometry().left(), 201 + 16);
    EXPECT_EQ(tiles[3]->geometry().left(), tiles[0]->geometry().left());
    EXPECT_GT(tiles[3]->geometry().top(), tiles[0]->geometry().top());
    // The dots take the cell after the last tile while loading.
    ASSERT_NE(grid.loadingView(), nullptr);
    // Eight tiles in three columns leave the third cell of the third row free, so the dots line up
    // under tiles[2].
    EXPECT_EQ(grid.loadingView()->geometry().center().x(), tiles[2]->geometry().center().x());

    grid.resize(1000, 500); // a hidden widget hears of no resize
    grid.relayout();
    EXPECT_EQ(grid.columns().count, 4);
    EXPECT_EQ(grid.tiles()[0]->frame().width(), 218);

    model->rebuildProjects();
    // Compares widget pointers: a rebuild fills the existing tiles with new projects instead of
    // making new ones.
    EXPECT_EQ(grid.tiles(), tiles);
    files.resize(2);
    model->rebuildProjects();
    EXPECT_EQ(grid.tiles().size(), 3u);
    files.resize(7);
    model->rebuildProjects();
    // Shrinking to three tiles kept the other five widgets, and growing again brings the same ones
    // back in the same order. The total therefore stays at eight.
    EXPECT_EQ(grid.tiles(), tiles);
    EXPECT_EQ(grid.tileWidgetCount(), 8u);
    EXPECT_EQ(grid.tiles()[1]->project().title, "Pack 0");
}

TEST_F(MarketplaceViewsTest, AClickOnATileOpensItThroughTheModel)
{
    auto model = MarketplaceModel::make(std::make_shared<Platform::ManualClock>());
    std::vector<std::string> opened;
    // The click travels from the hit area through the tile and the grid to this callback on the
    // model, which receives the tile's addon.
    model->openProject = [&](const Addon& tile) { opened.push_back(tile.title); };
    MarketplaceView grid(model, pictures);
    grid.resize(460, 400);
    grid.relayout();
    auto* hitArea = grid.tiles()[0]->findChild<QWidget*>("tileHitArea");
    TNZelvoUITesting::sendClick(*hitArea, QPoint(10, 10));
    EXPECT_EQ(opened, (std::vector<std::string> { "Empty Project" }));
    // Pressed on the tile, released outside: no click.
    TNZelvoUITesting::sendDrag(*hitArea, QPoint(10, 10), QPoint(-40, 10));
    EXPECT_EQ(opened.size(), 1u);
}
