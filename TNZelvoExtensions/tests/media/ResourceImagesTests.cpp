#include "MediaFixtures.h"

#include "TNZelvoExtensions/SFIcons.h"
#include "TNZelvoExtensions/TNResourceImages.h"
#include "TNZelvoExtensions/TNZelvoEncryption.h"

#include <Platform/TaskHandle.h>
#include <Platform/WhenAll.h>

#include <TestSupport/Diagnostics.h>
#include <TestSupport/LoopbackServer.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace TNZelvoExtensions;
using namespace MediaFixtures;
using TestSupport::HTTPReply;
using TestSupport::HTTPRequest;
using TestSupport::LoopbackServer;
using TestSupport::ScratchFolder;

namespace {

using CachedImage = TNResource::CachedImage;

int longerSide(const Platform::Image& image) { return std::max(image.pixelWidth(), image.pixelHeight()); }

bool isWarning(const CachedImage& result)
{
    auto warning = SymbolImages::warningImage();
    return result.image && warning && samePixels(*result.image, *warning) && !result.imageRef;
}

// Serves `body` honouring "Range: bytes=a-b" and "bytes=a-" as a file server does.
HTTPReply rangedReply(const HTTPRequest& request, const std::string& body)
{
    const std::string range = request.header("range");
    if (request.method == "HEAD")
        return HTTPReply::make(200, "", "video/mp4", "Accept-Ranges: bytes\r\n");
    if (range.rfind("bytes=", 0) != 0)
        return HTTPReply::make(200, body, "video/mp4", "Accept-Ranges: bytes\r\n");
    const auto dash = range.find('-');
    const std::size_t first = std::stoull(range.substr(6, dash - 6));
    std::size_t last = body.size() - 1;
    if (dash + 1 < range.size())
        last = std::min(last, std::size_t(std::stoull(range.substr(dash + 1))));
    if (first >= body.size())
        return HTTPReply::make(416, "", "video/mp4", "Content-Range: bytes */" + std::to_string(body.size()) + "\r\n");
    return HTTPReply::make(206, body.substr(first, last - first + 1), "video/mp4",
        "Accept-Ranges: bytes\r\nContent-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(body.size()) + "\r\n");
}

std::shared_ptr<TNResource> remoteResource(const std::string& name, const std::string& url, std::optional<std::string> typeIdentifier = std::nullopt)
{
    auto resource = TNResource::make();
    resource->kind = SiteResourceKind::remoteResource;
    resource->setName(name);
    resource->thumbnailURL = *Platform::URL::parse(url);
    resource->typeIdentifier = std::move(typeIdentifier);
    return resource;
}

}

TEST(ResourceImages, ConcurrentRequestsShareOneGenerationOfAThumbnailOfAtMost360Pixels)
{
    ScratchFolder folder;
    const auto jpeg = largeJPEG(folder, "large.jpg", 6000, 4000);
    ASSERT_FALSE(jpeg.empty()) << "the vips tool made no JPEG";
    auto resource = fileResource(jpeg, "public.jpeg");
    auto& cache = TNResource::thumbnailCache();
    std::vector<Platform::Task<CachedImage>> requests;
    requests.push_back(cache[resource]);
    requests.push_back(cache[resource]);
    auto results = Platform::syncWait(Platform::whenAll(std::move(requests)));
    ASSERT_EQ(results.size(), 2u);
    auto& first = results[0];
    auto& second = results[1];
    ASSERT_TRUE(first.image && second.image);
    EXPECT_EQ(first.image->pixelWidth(), 360);
    EXPECT_EQ(first.image->pixelHeight(), 240);
    EXPECT_EQ(first.imageSize, (Platform::Size { 360, 240 }));
    EXPECT_EQ(first.imageFormat, TNResource::ImageType::jpeg);
    // One generation: both hold the very same pixels.
    EXPECT_EQ(first.image->rgba().data(), second.image->rgba().data());
    EXPECT_EQ(cache.entryState(resource->identifier), TNResource::ImageCache::EntryState::generated);
    auto third = Platform::syncWait(cache[resource]);
    EXPECT_EQ(third.image->rgba().data(), first.image->rgba().data()) << "kept";
}

TEST(ResourceImages, SizesAreBoundedAndGifsShareTheFullSizeCache)
{
    auto wide = fileResource("wide.png", gradient(5000, 50).pngData(), "public.png");
    auto cache = TNResource::ImageCache::make(10000);
    auto bounded = Platform::syncWait(cache->image(wide));
    ASSERT_TRUE(bounded.image);
    EXPECT_EQ(bounded.image->pixelWidth(), 4096);

    auto& dynamic = TNResource::dynamicSizeCache();
    auto png = fileResource("picture.png", gradient(300, 200).pngData(), "public.png");
    auto small = Platform::syncWait(dynamic.image(png, 64));
    auto larger = Platform::syncWait(dynamic.image(png, 128));
    ASSERT_TRUE(small && small->image && larger && larger->image);
    EXPECT_EQ(longerSide(*small->image), 64);
    EXPECT_EQ(longerSide(*larger->image), 128);

    auto gif = fileResource("moving.gif", gradient(90, 30).pngData(), "com.compuserve.gif");
    for (int size : { 64, 128 }) {
        auto full = Platform::syncWait(dynamic.image(gif, size));
        ASSERT_TRUE(full && full->image);
        EXPECT_EQ(full->image->pixelWidth(), 90) << "the full-size picture";
        EXPECT_EQ(full->imageSize, (Platform::Size { 90, 30 }));
    }
    const auto sizes = dynamic.sizes();
    for (int size : { 0, 64, 128 })
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), size), sizes.end()) << size;
}

TEST(ResourceImages, AResultWithoutAPictureIsNotKept)
{
    auto folderResource = TNResource::folder("Gallery");
    auto cache = TNResource::ImageCache::make(80);
    auto result = Platform::syncWait(cache->image(folderResource));
    EXPECT_FALSE(result.image);
    EXPECT_EQ(result.imageSize, (Platform::Size {}));
    EXPECT_EQ(cache->entryState(folderResource->identifier), TNResource::ImageCache::EntryState::none);
}

TEST(ResourceImages, WhatEachKindOfResourceGives)
{
    struct Row {
        const char* what;
        std::shared_ptr<TNResource> resource;
        bool warning;
        bool picture;
        std::optional<TNResource::ImageType> format;
        Platform::Size size;
    };
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><rect width="20" height="10" fill="red"/></svg>)";
    const Row rows[] = {
        { "woff2 with the identifier the table knows", fileResource("font.woff2", Platform::dataFromString("wOF2"), "org.w3c.woff2"), false, true,
            TNResource::ImageType::png, {} },
        { "a font with an unknown identifier", fileResource("font.woff2", Platform::dataFromString("wOF2"), "com.example.font"), true, true,
            TNResource::ImageType::png, {} },
        { "a font without identifier", fileResource("font.ttf", Platform::dataFromString("true")), true, true, TNResource::ImageType::png, {} },
        { "an SVG drawn on the square canvas", fileResource("drawing.svg", Platform::dataFromString(svg), "public.svg-image"), false, true,
            TNResource::ImageType::png, { 80, 80 } },
        { "a text file: its type's icon", fileResource("notes.txt", Platform::dataFromString("hello"), "public.plain-text"), false, true,
            TNResource::ImageType::png, { 80, 80 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto result = row.resource->generateCachedImage(80);
        EXPECT_EQ(isWarning(result), row.warning);
        EXPECT_EQ(result.image.has_value(), row.picture);
        EXPECT_EQ(result.imageFormat, row.format);
        EXPECT_EQ(result.imageSize, row.size);
    }
    auto svgResult = rows[3].resource->generateCachedImage(80);
    ASSERT_TRUE(svgResult.image);
    EXPECT_EQ(svgResult.image->pixelWidth(), 80);
    EXPECT_EQ(svgResult.image->pixelHeight(), 80);
}

TEST(ResourceImages, FileTypeIconsAreFittedInto80PercentOfTheCanvasUpTo240Points)
{
    struct Row {
        int size;
        int canvas;
        int box;
    };
    for (const Row row : { Row { 100, 100, 80 }, Row { 1000, 1000, 240 }, Row { 9000, 4096, 240 } }) {
        SCOPED_TRACE(row.size);
        auto icon = TNResource::fileTypeIconImage("mp4", row.size);
        ASSERT_FALSE(icon.isEmpty());
        EXPECT_EQ(icon.pixelWidth(), row.canvas);
        EXPECT_FALSE(icon.isTemplate());
        // Opaque pixels stay inside the centred box.
        int left = row.canvas, right = -1;
        for (int x = 0; x < row.canvas; ++x)
            if ((icon.pixel(x, row.canvas / 2) & 0xff) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        EXPECT_GE(left, (row.canvas - row.box) / 2);
        EXPECT_LE(right, (row.canvas + row.box) / 2);
    }
    EXPECT_FALSE(TNResource::fileTypeIconImage("", 64).isEmpty()) << "any item";
}

TEST(ResourceImages, ClearingTheCachesDuringAGenerationKeepsNothing)
{
    auto gate = std::make_shared<TestSupport::ReplyGate>();
    const std::string png = [] {
        auto bytes = gradient(40, 20).pngData();
        return std::string(bytes.begin(), bytes.end());
    }();
    LoopbackServer server([&](const HTTPRequest&) {
        auto reply = HTTPReply::make(200, png, "image/png");
        reply.gate = gate;
        return reply;
    });
    auto resource = remoteResource("remote.png", server.url("/remote.png"), "public.png");
    auto& cache = TNResource::thumbnailCache();
    auto pending = Platform::spawn(cache[resource]);
    server.waitForRequests(1);
    EXPECT_EQ(cache.entryState(resource->identifier), TNResource::ImageCache::EntryState::inProgress);
    Platform::syncWait(resource->clearCachedImages());
    gate->open();
    auto result = pending.wait();
    ASSERT_TRUE(result.image) << "the generation ran to its end";
    EXPECT_EQ(result.image->pixelWidth(), 40);
    EXPECT_EQ(cache.entryState(resource->identifier), TNResource::ImageCache::EntryState::none) << "and was not kept";
}

TEST(ResourceImages, TheRangeProbe)
{
    struct Row {
        const char* what;
        HTTPReply head;
        HTTPReply get;
        bool accepts;
    };
    const Row rows[] = {
        { "Accept-Ranges: bytes on HEAD", HTTPReply::make(200, "", "video/mp4", "Accept-Ranges: Bytes\r\n"), HTTPReply::make(500), true },
        { "206 on the ranged GET", HTTPReply::make(405), HTTPReply::make(206, "ab", "video/mp4", "Content-Range: bytes 0-1/10\r\n"), true },
        { "200 with Content-Range", HTTPReply::make(200, "", "video/mp4", "Accept-Ranges: none\r\n"),
            HTTPReply::make(200, "abc", "video/mp4", "Content-Range: bytes 0-2/3\r\n"), true },
        { "200 without Content-Range", HTTPReply::make(200), HTTPReply::make(200, "whole body"), false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        LoopbackServer server([&](const HTTPRequest& request) { return request.method == "HEAD" ? row.head : row.get; });
        EXPECT_EQ(TNResource::remoteURLAcceptsRanges(*Platform::URL::parse(server.url("/clip.mp4")), 5), row.accepts);
        const auto requests = server.requests();
        if (!row.accepts || requests.size() > 1) {
            ASSERT_EQ(requests.size(), 2u);
            EXPECT_EQ(requests[1].method, "GET");
            EXPECT_EQ(requests[1].header("range"), "bytes=0-1");
        }
    }
    EXPECT_FALSE(TNResource::remoteURLAcceptsRanges(*Platform::URL::parse("ftp://127.0.0.1/clip.mp4"), 5));
}

TEST(ResourceImages, RemoteVideosGiveTheirFrameOrThePlayPlaceholder)
{
    ScratchFolder folder;
    const auto mp4 = clip(folder, "clip.mp4", 160, 90, "-movflags +faststart");
    ASSERT_FALSE(mp4.empty()) << "ffmpeg made no clip";
    const std::string body = TestSupport::readFile(mp4);
    LoopbackServer ranged([&](const HTTPRequest& request) { return rangedReply(request, body); });
    auto served = remoteResource("clip.mp4", ranged.url("/clip.mp4"));
    auto frame = served->generateCachedImage(80);
    ASSERT_TRUE(frame.image && frame.imageRef);
    EXPECT_EQ(frame.imageSize, (Platform::Size { 80, 45 }));

    LoopbackServer whole(200, body, "video/mp4");
    auto unranged = remoteResource("clip.mp4", whole.url("/clip.mp4"));
    auto placeholder = unranged->generateCachedImage(80);
    ASSERT_TRUE(placeholder.image);
    EXPECT_TRUE(placeholder.image->isTemplate());
    EXPECT_EQ(placeholder.image->pixelWidth(), 80);
    EXPECT_FALSE(placeholder.imageRef);
    EXPECT_EQ(placeholder.imageSize, (Platform::Size {}));
}

TEST(ResourceImages, LocalVideosGiveTheirFirstFrameAndLeaveNoCopyBehind)
{
    ScratchFolder folder;
    const auto mp4 = clip(folder, "clip.mp4", 320, 180);
    ASSERT_FALSE(mp4.empty()) << "ffmpeg made no clip";
    auto inMemory = fileResource("clip.mp4", Platform::dataFromString(TestSupport::readFile(mp4)), "public.mpeg-4");
    auto frame = inMemory->generateCachedImage(100);
    ASSERT_TRUE(frame.imageRef);
    EXPECT_EQ(frame.imageSize, (Platform::Size { 100, 56 }));
    auto full = inMemory->generateFullSizeCachedImage();
    ASSERT_TRUE(full.imageRef);
    EXPECT_EQ(full.imageSize, (Platform::Size { 320, 180 }));

    TestSupport::CapturedLines lines;
    auto broken = fileResource("broken.mp4", Platform::dataFromString("no video here"), "public.mpeg-4");
    auto failed = broken->generateCachedImage(100);
    EXPECT_FALSE(failed.image);
    EXPECT_EQ(failed.imageFormat, TNResource::ImageType::jpeg);
    const std::string text = lines.take();
    EXPECT_EQ(text.rfind("Thumbnail generation failed: ", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

// Writes the generated pictures to <build>/media-previews as PNG, to be looked at.
TEST(ResourceImages, WritesItsPicturesForALook)
{
    const auto out = std::filesystem::path(ZELVO_BINARY_DIR) / "media-previews";
    std::filesystem::create_directories(out);
    auto save = [&](const std::string& name, const std::optional<Platform::Image>& image) {
        ASSERT_TRUE(image && !image->isEmpty()) << name;
        const auto png = image->pngData();
        std::ofstream(out / (name + ".png"), std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    };
    for (int i = 0; i < sfIconsCount; i += 7)
        save("symbol-" + std::string(symbolNames(SFIcons(i)).front()), SymbolImages::sfIconImage(SFIcons(i))->rendered(96, 96));
    for (const char* extension : { "", "mp4", "txt", "png", "woff2", "zip", "html" })
        save(std::string("type-icon-") + (*extension ? extension : "item"), TNResource::fileTypeIconImage(extension, 256));
    auto font = fileResource("font.woff2", Platform::dataFromString("wOF2"), "org.w3c.woff2")->generateCachedImage(128);
    save("font-icon", font.image->rendered(128, 128));
    ScratchFolder folder;
    const auto mp4 = clip(folder, "clip.mp4", 320, 180, "", 90);
    ASSERT_FALSE(mp4.empty());
    save("video-frame-portrait", fileResource(mp4, "public.mpeg-4")->generateCachedImage(200).imageRef);
    save("jpeg-thumbnail", fileResource("photo.png", gradient(1200, 800).pngData(), "public.png")->generateCachedImage(360).imageRef);
    LoopbackServer whole(200, "not ranged", "video/mp4");
    save("remote-video-placeholder", remoteResource("clip.mp4", whole.url("/clip.mp4"))->generateCachedImage(200).image);
}

TEST(ResourceImages, SealedContentIsOpenedAndThumbnailAddressesFollowTheRemoteRule)
{
    ScratchFolder folder;
    // A pack resource: the file on disk is sealed; its thumbnail comes from the opened content.
    const EncryptionKey key { std::string(64, 'a'), std::string(24, 'b') };
    const auto png = gradient(200, 100).pngData();
    const auto sealed = TNZelvoEncryption::encryptData(png, key);
    const auto file = folder.write("sealed.png", std::string(sealed.begin(), sealed.end()));
    auto packResource = fileResource(file, "public.png");
    packResource->encryptionKey = key;
    auto opened = packResource->generateCachedImage(100);
    ASSERT_TRUE(opened.imageRef);
    EXPECT_EQ(opened.imageSize, (Platform::Size { 100, 50 }));
    auto frame = packResource->generateFullSizeCachedImage();
    ASSERT_TRUE(frame.imageRef);
    EXPECT_EQ(frame.imageSize, (Platform::Size { 200, 100 }));

    // A local thumbnail address is read only for a Photos resource.
    const auto local = folder.write("thumbnail.png", std::string(png.begin(), png.end()));
    for (auto kind : { SiteResourceKind::photos, SiteResourceKind::remoteResource }) {
        SCOPED_TRACE(int(kind));
        auto resource = TNResource::make();
        resource->kind = kind;
        resource->setName("thumbnail.png");
        resource->typeIdentifier = "public.png";
        resource->thumbnailURL = Platform::URL::fileURL(local);
        auto result = resource->generateCachedImage(100);
        EXPECT_EQ(result.imageRef.has_value(), kind == SiteResourceKind::photos);
    }
}
