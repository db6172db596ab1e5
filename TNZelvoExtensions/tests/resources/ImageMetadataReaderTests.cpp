/*
 * Checks what TNResource::readImageMetadata reports for pictures. The first test writes a small
 * PNG, turns it into a JPEG with vips, tags it with exiftool and compares the facts read back; it
 * is skipped where either tool is missing. The second needs no tools: it wraps a PNG made in
 * memory, then changes the resource's kind and contents to reach the cases that give nothing.
 */
#include "TNZelvoExtensions/TNResource.h"

#include <Platform/FileWrapper.h>
#include <Platform/Image.h>

#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

using namespace TNZelvoExtensions;
using TestSupport::ScratchFolder;

namespace {

// Runs a shell command with its output thrown away. WEXITSTATUS has a meaning only after a normal
// exit, so a command ended by a signal counts as failed too.
bool run(const std::string& command)
{
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A 40 x 20 JPEG made by the vips tool, tagged by exiftool with the given arguments.
std::shared_ptr<TNResource> taggedPhoto(const ScratchFolder& folder, const std::string& name, const std::string& exiftoolArguments)
{
    // Four bytes per pixel, so 40 * 20 * 4 = 3200 bytes of the same value.
    auto png = Platform::Image(40, 20, std::vector<std::uint8_t>(40 * 20 * 4, 128)).pngData();
    auto source = folder.write(name + ".png", std::string(png.begin(), png.end()));
    auto jpeg = folder / (name + ".jpg");
    // vips picks the output format from the .jpg ending. EXPECT is used because the fatal gtest
    // checks need a function that returns void.
    EXPECT_TRUE(run("vips copy " + source.string() + " " + jpeg.string()));
    // The arguments pass through a shell, so a caller must quote values that hold spaces.
    if (!exiftoolArguments.empty())
        EXPECT_TRUE(run("exiftool -overwrite_original " + exiftoolArguments + " " + jpeg.string()));
    auto resource = TNResource::make();
    resource->kind = SiteResourceKind::internalResource;
    resource->setName(name + ".jpg");
    resource->setWrapper(Platform::FileWrapper::read(jpeg));
    return resource;
}

}

TEST(ImageMetadataReader, CameraFactsFromExifTIFFAndIPTC)
{
    if (!run("command -v exiftool") || !run("command -v vips"))
        GTEST_SKIP() << "exiftool and vips come with scripts/setup";
    ScratchFolder folder;
    // Both an IPTC writer and an artist are set, and the author below must be Ann: the writer
    // comes first.
    auto photo = taggedPhoto(folder, "photo",
        "-ExposureTime=0.004 -FNumber=4 -FocalLength=4.25 '-LensModel=Zoom 24-70mm' '-DateTimeOriginal=2024:05:01 10:20:30' "
        "-IPTC:Writer-Editor=Ann -IPTC:Caption-Abstract=Harbour -Artist=Bob -ISO=100");
    auto metadata = photo->readImageMetadata();
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->width, 40);
    EXPECT_EQ(metadata->height, 20);
    // 40 / 20 = 2.
    EXPECT_EQ(metadata->aspect, 2);
    // 0.004 s is 1/250 of a second. The aperture below gains a decimal, 4 to "4.0", while 4.25
    // stays as it is.
    EXPECT_EQ(metadata->shutter, "1/250th");
    EXPECT_EQ(metadata->aperture, "4.0");
    EXPECT_EQ(metadata->focalLength, "4.25");
    EXPECT_EQ(metadata->lens, "Zoom 24-70mm");
    EXPECT_EQ(metadata->created, "2024:05:01 10:20:30");
    EXPECT_EQ(metadata->author, "Ann");
    EXPECT_EQ(metadata->caption, "Harbour");
    EXPECT_FALSE(metadata->alt);

    struct Row {
        const char* description;
        std::string arguments;
        std::optional<std::string> shutter;
        std::optional<std::string> author;
    };
    // Below one second the shutter is one over the rounded inverse: 1 / 0.3 = 3.33 gives "1/3th".
    // Two seconds is written as a plain number, and zero counts as no exposure time. In the last
    // row the writer is a number, so the artist is used instead.
    Row rows[] = {
        { "0.3 s", "-ExposureTime=0.3", "1/3th", std::nullopt },
        { "0.5 s", "-ExposureTime=0.5", "1/2th", std::nullopt },
        { "2 s", "-ExposureTime=2", "2.0", std::nullopt },
        { "no exposure time", "-ExposureTime=0", std::nullopt, std::nullopt },
        { "a numeric writer lets the artist fill in", "-IPTC:Writer-Editor=42 -Artist=Bob", std::nullopt, "Bob" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // The rows share one file name. vips writes the JPEG anew from the untagged PNG, so tags
        // from the row before do not carry over.
        auto read = taggedPhoto(folder, "row", row.arguments)->readImageMetadata();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->shutter, row.shutter);
        EXPECT_EQ(read->author, row.author);
    }
}

TEST(ImageMetadataReader, APlainPictureGivesItsSizeOnlyAndOtherKindsNothing)
{
    auto png = Platform::Image(30, 10, std::vector<std::uint8_t>(30 * 10 * 4, 1)).pngData();
    auto resource = TNResource::make();
    resource->kind = SiteResourceKind::internalResource;
    resource->setName("a.png");
    resource->setWrapper(Platform::FileWrapper::regularFile(png));
    auto metadata = resource->readImageMetadata();
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->width, 30);
    EXPECT_EQ(metadata->height, 10);
    EXPECT_EQ(metadata->aspect, 3);
    EXPECT_FALSE(metadata->aperture || metadata->shutter || metadata->iso || metadata->lens || metadata->focalLength || metadata->author
        || metadata->caption || metadata->created);

    // Name and contents stay the same, so the kind alone makes the reader give nothing.
    for (auto kind : { SiteResourceKind::folder, SiteResourceKind::remoteResource, SiteResourceKind::youtube }) {
        resource->kind = kind;
        EXPECT_FALSE(resource->readImageMetadata());
    }
    // The right kind with contents that do not decode as an image also gives nothing, not a size
    // of zero.
    auto text = TNResource::make();
    text->kind = SiteResourceKind::internalResource;
    text->setWrapper(Platform::FileWrapper::regularFile(Platform::dataFromString("not a picture")));
    EXPECT_FALSE(text->readImageMetadata());
}
