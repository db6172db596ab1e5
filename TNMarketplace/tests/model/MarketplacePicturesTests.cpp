/*
 * Checks how MarketplacePictures turns a tile's thumbnail or preview address into a picture that
 * fits a given size. A source is tried thumbnail first, then preview; downloads are shared between
 * requests and results are kept in a bounded memory cache. Completions arrive through the main
 * loop, so a test must pump it and hold the token returned by load until then. A source that
 * yields nothing still completes, with an empty image.
 */
#include <TNMarketplace/MarketplacePictures.h>

#include <TestSupport/LoopbackServer.h>

#include <Platform/Data.h>
#include <Platform/FileWrapper.h>
#include <Platform/Image.h>
#include <Platform/MainExecutor.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using namespace TNMarketplace;
using namespace std::chrono_literals;
using TestSupport::HTTPReply;
using TestSupport::LoopbackServer;

namespace {

// Makes a real PNG of one opaque colour. The cast comes first so that the whole product is
// computed as size_t; 400 by 200 gives 320000 bytes of RGBA.
std::string pngOf(int width, int height, std::uint8_t red = 200)
{
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = red;
        rgba[i + 1] = 40;
        rgba[i + 2] = 90;
        rgba[i + 3] = 255;
    }
    return Platform::stringFromData(Platform::Image(width, height, std::move(rgba)).pngData());
}

Marketplace::Addon addonWithPreview(std::string preview)
{
    Marketplace::Addon addon;
    addon.images = Marketplace::Addon::Images { std::nullopt, std::move(preview) };
    return addon;
}

struct MarketplacePicturesTest : ::testing::Test {
    std::shared_ptr<Platform::MainLoopExecutor> loop = std::make_shared<Platform::MainLoopExecutor>();
    // Installed before the pictures object is made, so that completions are delivered on the loop
    // that load() pumps.
    Platform::ScopedMainExecutor scope { loop };
    std::shared_ptr<MarketplacePictures> pictures = MarketplacePictures::make();

    // Loads and pumps the main loop until the completion ran.
    Platform::Image load(const TilePictureSource& source, int size)
    {
        std::optional<Platform::Image> got;
        // The token has to outlive the pumping below, because dropping it cancels the request and
        // the completion would never run.
        auto token = pictures->load(source, size, [&](const Platform::Image& picture) { got = picture; });
        EXPECT_TRUE(loop->runUntil([&] { return got.has_value(); }, 20s));
        return got.value_or(Platform::Image {});
    }
};

}

TEST_F(MarketplacePicturesTest, APreviewIsFetchedOnceFittedAndThenServedFromMemory)
{
    // The closed gate holds the download open, so the second request is sure to arrive while the
    // first is still unfinished.
    auto gate = std::make_shared<TestSupport::ReplyGate>();
    const std::string png = pngOf(400, 200);
    LoopbackServer server([&](const TestSupport::HTTPRequest&) {
        HTTPReply reply = HTTPReply::make(200, png, "image/png");
        reply.gate = gate;
        return reply;
    });
    auto source = TilePictureSource::of(addonWithPreview(server.url("/preview.png")));
    ASSERT_TRUE(source.previewURL);

    // Two tiles ask while the download is under way: one request serves both.
    std::optional<Platform::Image> first, second;
    auto a = pictures->load(source, 128, [&](const Platform::Image& picture) { first = picture; });
    auto b = pictures->load(source, 128, [&](const Platform::Image& picture) { second = picture; });
    ASSERT_EQ(server.waitForRequests(1).size(), 1u);
    gate->open();
    ASSERT_TRUE(loop->runUntil([&] { return first && second; }, 20s));
    // The 400 by 200 picture is scaled by 128 / 400 = 0.32 to fit, which gives 128 by 64.
    EXPECT_EQ(first->pixelWidth(), 128);
    EXPECT_EQ(first->pixelHeight(), 64);
    EXPECT_EQ(second->pixelWidth(), 128);

    // A rebuild (the same size) and a resize (another size) fetch nothing again.
    ASSERT_TRUE(pictures->cached(source, 128));
    EXPECT_EQ(pictures->cached(source, 128)->pixelWidth(), 128);
    // Pictures are not enlarged, so a width of 256 cannot come from the cached 128 version. The
    // downloaded picture itself must still be at hand.
    EXPECT_EQ(load(source, 256).pixelWidth(), 256);
    EXPECT_EQ(pictures->downloadCount(), 1u);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(MarketplacePicturesTest, PreviewsThatGiveNoPictureStayEmpty)
{
    // One byte over the limit, the shortest body that exceeds it.
    const std::string big(MarketplacePictures::maximumPreviewLength + 1, 'x');
    LoopbackServer server([&](const TestSupport::HTTPRequest& request) {
        if (request.target == "/missing.png")
            return HTTPReply::make(404, "no", "text/plain");
        if (request.target == "/text.png")
            return HTTPReply::make(200, "<html>not a picture</html>", "text/html");
        return HTTPReply::make(200, big, "image/png");
    });
    for (const char* path : { "/missing.png", "/text.png", "/huge.png" }) {
        SCOPED_TRACE(path);
        auto source = TilePictureSource::of(addonWithPreview(server.url(path)));
        // Failure is reported as an empty image. The completion must still run, or load() would
        // time out and fail by itself.
        EXPECT_TRUE(load(source, 64).isEmpty());
    }
}

TEST_F(MarketplacePicturesTest, OnlyWebAddressesAreSources)
{
    struct Row {
        const char* preview;
        bool kept;
    };
    const Row rows[] = {
        { "https://example.com/a.png", true },
        { "http://example.com/a.png", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "zelvo://thing", false },
        { "not a url", false },
        { "", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.preview);
        EXPECT_EQ(TilePictureSource::of(addonWithPreview(row.preview)).previewURL.has_value(), row.kept);
    }
    // No source at all answers at once, without a download.
    EXPECT_TRUE(pictures->cached(TilePictureSource {}, 64).value().isEmpty());
    EXPECT_TRUE(load(TilePictureSource {}, 64).isEmpty());
    EXPECT_EQ(pictures->downloadCount(), 0u);
}

TEST_F(MarketplacePicturesTest, AThumbnailThatIsNoPictureFallsBackToThePreview)
{
    const std::string png = pngOf(40, 20, 10);
    LoopbackServer server(200, png, "image/png");

    TilePictureSource textOnly;
    textOnly.thumbnail = Platform::FileWrapper::regularFile(Platform::dataFromString("just some text"));
    EXPECT_TRUE(load(textOnly, 64).isEmpty());
    // cached() returns an optional that holds an empty image: the failure is remembered. nullopt
    // would mean that nothing is known yet about this source and size.
    EXPECT_TRUE(pictures->cached(textOnly, 64).value().isEmpty());

    // The same unusable thumbnail, now with a preview to fall back on. This is the one load in the
    // test that reaches the server, which the request count at the end confirms.
    TilePictureSource withPreview = textOnly;
    withPreview.previewURL = server.url("/p.png");
    EXPECT_EQ(load(withPreview, 64).pixelWidth(), 40); // never enlarged

    TilePictureSource folder;
    // A directory wrapper has no contents of its own to decode, so it ends like the text file.
    folder.thumbnail = Platform::FileWrapper::directory();
    EXPECT_TRUE(load(folder, 64).isEmpty());

    TilePictureSource good;
    good.thumbnail = Platform::FileWrapper::regularFile(Platform::dataFromString(pngOf(300, 100)));
    Platform::Image picture = load(good, 96);
    // 300 by 100 is scaled by 96 / 300 = 0.32, which gives 96 by 32.
    EXPECT_EQ(picture.pixelWidth(), 96);
    EXPECT_EQ(picture.pixelHeight(), 32);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(MarketplacePicturesTest, TheCacheStaysWithinItsBound)
{
    const std::string png = pngOf(64, 64);
    LoopbackServer server(200, png, "image/png");
    // Counted as raw RGBA, a 64 by 64 picture takes 16384 bytes, so twelve come to 196608, three
    // times this bound of 65536. Older pictures have to make room along the way.
    pictures = MarketplacePictures::make(64 * 1024);
    for (int i = 0; i < 12; ++i) {
        auto source = TilePictureSource::of(addonWithPreview(server.url("/p" + std::to_string(i) + ".png")));
        EXPECT_EQ(load(source, 64).pixelWidth(), 64);
        EXPECT_LE(pictures->cost(), 64u * 1024);
    }
    // The oldest went first; the newest is still there.
    EXPECT_FALSE(pictures->cached(TilePictureSource::of(addonWithPreview(server.url("/p0.png"))), 64));
    // The source is built anew from the same address and still hits, so lookup goes by the
    // source's content and the size, not by object.
    EXPECT_TRUE(pictures->cached(TilePictureSource::of(addonWithPreview(server.url("/p11.png"))), 64));
}

TEST_F(MarketplacePicturesTest, ACancelledLoadReportsNothing)
{
    const std::string png = pngOf(8, 8);
    LoopbackServer server(200, png, "image/png");
    auto source = TilePictureSource::of(addonWithPreview(server.url("/p.png")));
    bool called = false;
    {
        // The token dies at the end of this block, before the loop has run once, and that cancels
        // the request.
        auto token = pictures->load(source, 64, [&](const Platform::Image&) { called = true; });
    }
    Platform::Image after = load(source, 64); // the same download ends; only the live request hears it
    EXPECT_EQ(after.pixelWidth(), 8);
    // Runs whatever is still queued, so that a late completion would show up in the check below.
    loop->runPending();
    EXPECT_FALSE(called);
}
