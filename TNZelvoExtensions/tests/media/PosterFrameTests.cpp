/*
 * Checks the poster picture that a video resource generates: its format, its orientation, how long
 * it is kept and what replaces it when the video cannot be read. The clips come from ffmpeg
 * through the fixtures, and a test fails rather than skips when none can be made. A poster is
 * stored in cachedPosterImageData on first use and returned from there until the resource gets a
 * new wrapper. One test redirects the application's temporary folder, which is global, and sets it
 * back before its assertions.
 */
#include "MediaFixtures.h"

#include "TNZelvoExtensions/SystemIcons.h"
#include "TNZelvoExtensions/TemporaryFolders.h"

#include <gtest/gtest.h>

using namespace TNZelvoExtensions;
using namespace MediaFixtures;
using TestSupport::ScratchFolder;

namespace {

// Passes a missing poster on as a missing image, so callers can wrap generatePosterImageData
// directly and assert once.
std::optional<Platform::Image> decoded(const std::optional<Platform::Data>& png)
{
    if (!png)
        return std::nullopt;
    return Platform::Image::fromData(*png);
}

// The length is tested first, so the indexing stays inside the data. The letters PNG follow the
// first byte of the format's signature.
bool isPNG(const Platform::Data& data) { return data.size() > 8 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G'; }

// Counts regular files at any depth and leaves out folders. A folder that cannot be opened yields
// the end iterator and so counts as 0.
std::size_t filesIn(const std::filesystem::path& folder)
{
    std::size_t count = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error); it != std::filesystem::recursive_directory_iterator(); ++it)
        count += it->is_regular_file() ? 1 : 0;
    return count;
}

}

TEST(PosterFrame, TheFirstFrameAsPNGTurnedAsTheVideoIsShown)
{
    ScratchFolder folder;
    struct Row {
        const char* name;
        int rotation;
        int width, height;
    };
    // Both clips are encoded as 160 x 90. The second carries a rotation of 90 degrees, so its
    // poster must come out as 90 x 160.
    const Row rows[] = {
        { "landscape.mp4", 0, 160, 90 },
        { "portrait.mov", 90, 90, 160 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto file = clip(folder, row.name, 160, 90, "", row.rotation);
        ASSERT_FALSE(file.empty()) << "ffmpeg made no clip";
        // Linked by a file address, as a Photos video is.
        auto resource = TNResource::make();
        resource->kind = SiteResourceKind::photos;
        resource->setName(row.name);
        resource->url = Platform::URL::fileURL(file);
        auto poster = resource->generatePosterImageData();
        ASSERT_TRUE(poster);
        EXPECT_TRUE(isPNG(*poster));
        auto frame = decoded(poster);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->pixelWidth(), row.width);
        EXPECT_EQ(frame->pixelHeight(), row.height);
        EXPECT_EQ(resource->cachedPosterImageData, poster);

        // Kept: a changed file does not change the poster.
        std::filesystem::resize_file(file, 10);
        // Cut to 10 bytes, the file no longer holds a video, so an equal poster can only come from
        // the data kept on the resource.
        EXPECT_EQ(resource->generatePosterImageData(), poster);
    }
}

TEST(PosterFrame, ContentCopiedForTheReaderIsRemovedAndANewWrapperForgetsThePoster)
{
    ScratchFolder folder;
    const auto file = clip(folder, "clip.mp4", 64, 48);
    ASSERT_FALSE(file.empty()) << "ffmpeg made no clip";
    // The content is held in memory and the wrapper has no file address, unlike the linked clips
    // in the test above.
    auto resource = fileResource("clip.mp4", Platform::dataFromString(TestSupport::readFile(file)), "public.mpeg-4");
    // A temporary folder of this test's own, so other test programs' files do not count.
    const auto previous = applicationTempDir();
    const auto temporary = folder.makeFolder("temporary");
    setApplicationTempDir(Platform::URL::fileURL(temporary, Platform::URL::DirectoryHint::isDirectory));
    auto frame = decoded(resource->generatePosterImageData());
    // Counted while the redirected folder is still in use. The assertion waits until the old
    // folder is restored, so a failure cannot leave later tests with the wrong one.
    const auto left = filesIn(temporary);
    setApplicationTempDir(previous);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixelWidth(), 64);
    EXPECT_EQ(left, 0u) << "no copy left behind";

    // Replacing the content has to drop the kept poster, or the resource would go on showing a
    // frame of the old video.
    resource->setWrapper(regularFileWrapper(Platform::dataFromString("no video"), "clip.mp4"));
    EXPECT_FALSE(resource->cachedPosterImageData);
}

TEST(PosterFrame, OnlyVideosHavePostersAndAnUnreadableOneGivesItsTypesIcon)
{
    auto png = fileResource("photo.png", gradient(10, 10).pngData(), "public.png");
    // Planted to show that the type is checked before the cache: a picture gets no poster even
    // when data is already stored, and that data stays as it was.
    png->cachedPosterImageData = Platform::dataFromString("kept");
    EXPECT_FALSE(png->generatePosterImageData());
    EXPECT_EQ(png->cachedPosterImageData, Platform::dataFromString("kept"));

    auto youtube = TNResource::make();
    youtube->kind = SiteResourceKind::youtube;
    // The name ends in .mp4, yet the kind of the resource decides and there is no poster.
    youtube->setName("video.mp4");
    EXPECT_FALSE(youtube->generatePosterImageData());

    // Typed as a video but without video content. The result is a picture all the same, so a
    // caller cannot take a returned poster as proof that the video was read.
    auto unreadable = fileResource("broken.mp4", Platform::dataFromString("no video here"), "public.mpeg-4");
    auto icon = decoded(unreadable->generatePosterImageData());
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->pixelWidth(), 256);
    EXPECT_EQ(icon->pixelHeight(), 256);
    // Rendered at the same 256 x 256 as the fallback, because samePixels demands equal dimensions
    // and identical pixels.
    auto mp4Icon = SystemIcons::iconForFileType("mp4")->rendered(256, 256);
    EXPECT_TRUE(samePixels(*icon, *mp4Icon)) << "the mp4 type's icon";
}
