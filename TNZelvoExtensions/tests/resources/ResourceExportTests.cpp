/*
 * Exercises picture export and resizing end to end: small generated pictures are encoded, wrapped
 * in resources, exported to a scratch folder or resized in memory, and the result is decoded again
 * to measure it. The helpers build those inputs, so the expected pixel sizes can be worked out by
 * hand. The last test drives the batch exporter over a small tree and depends on its order of
 * steps, since later exports reuse the folder that earlier ones filled.
 */
#include "TNZelvoExtensions/FileWrapperHelpers.h"
#include "TNZelvoExtensions/ImageProcessing.h"
#include "TNZelvoExtensions/TNExporterResources.h"
#include "TNZelvoExtensions/TNResource.h"

#include <Platform/Diagnostics.h>
#include <Platform/FileWrapper.h>
#include <Platform/Image.h>

#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace TNZelvoExtensions;
using TestSupport::ScratchFolder;
using Platform::Data;

namespace {

// Builds an opaque gradient, so neighbouring pixels differ and a scaled or re-encoded copy has
// real content. Red follows x and green follows y: at width 512, x = 511 gives 511 * 255 / 512 =
// 254.
Platform::Image picture(int width, int height)
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(), { std::uint8_t(x * 255 / width), std::uint8_t(y * 255 / height), 120, 255 });
    return Platform::Image(width, height, std::move(pixels));
}

// Types other than png take the JPEG path. Both encoder results are dereferenced at once, so the
// helper is meant for pictures that are known to encode.
Data encoded(const Platform::Image& image, TNResource::ImageType type)
{
    auto filter = Platform::FilterImage::fromImage(image);
    return type == TNResource::ImageType::png ? *ImageProcessing::pngData(filter, 1) : *ImageProcessing::jpegData(filter, 0.9, false);
}

std::shared_ptr<TNResource> imageResource(const std::string& name, const Data& bytes, const std::shared_ptr<TNResource>& parent = nullptr)
{
    auto resource = TNResource::make();
    resource->kind = SiteResourceKind::internalResource;
    resource->setName(name);
    // The suffix test is case-sensitive and has just two outcomes: "Photo.JPG" falls through to
    // public.jpeg, and so does "notes.txt", whose test must then set its own identifier.
    resource->typeIdentifier = name.ends_with(".png") ? "public.png" : "public.jpeg";
    resource->setWrapper(regularFileWrapper(bytes, name));
    if (parent)
        parent->append(resource);
    return resource;
}

// The JPEG marked "rotate 90 degrees clockwise" (EXIF orientation 6) by an APP1 segment after its start marker.
Data turnedJPEG(const Data& jpeg)
{
    const std::uint8_t exif[] = { 0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6,
        0, 0, 0, 0, 0, 0, 0 };
    // The first two bytes are the start marker, which has to stay in front of the inserted
    // segment. The stored pixels are not touched, so a decoder that ignores the mark still sees
    // the old width and height.
    Data turned(jpeg.begin(), jpeg.begin() + 2);
    turned.insert(turned.end(), std::begin(exif), std::end(exif));
    turned.insert(turned.end(), jpeg.begin() + 2, jpeg.end());
    return turned;
}

// A missing file yields empty data instead of an error, because a stream that failed to open is at
// its end from the start. Callers check for emptiness before decoding.
Data read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Data(std::istreambuf_iterator<char>(in), {});
}

}

TEST(ResourceExport, OneResourceAtATime)
{
    ScratchFolder folder;
    auto to = Platform::URL::fileURL(folder.path);
    const Data jpeg512 = encoded(picture(512, 512), TNResource::ImageType::jpeg);
    const Data png1000 = encoded(picture(1000, 500), TNResource::ImageType::png);

    struct Row {
        const char* description;
        std::string name;
        Data bytes;
        int size;
        std::string file;
        std::optional<bool> unchanged; // none: either is right
        // The size is a bound on the longer side and the proportions stay: 1000 x 500 at 400
        // scales by 0.4 to 400 x 200.
        Platform::Size pixels;
    };
    // The first three rows share the same bytes and size, so the spelling of the name alone
    // decides between copying and re-encoding.
    Row rows[] = {
        { "same size and extension: the bytes as they are", "photo.jpg", jpeg512, 512, "photo@512.jpg", true, { 512, 512 } },
        { "upper-case extension: re-encoded", "Photo.JPG", jpeg512, 512, "photo@512.jpg", false, { 512, 512 } },
        { "jpeg spelling: re-encoded", "Other.jpeg", jpeg512, 512, "other@512.jpg", false, { 512, 512 } },
        { "smaller request", "wide.png", png1000, 400, "wide@400.png", false, { 400, 200 } },
        { "never enlarged", "small.png", encoded(picture(30, 20), TNResource::ImageType::png), 64, "small@64.png", std::nullopt, { 30, 20 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto resource = imageResource(row.name, row.bytes);
        TNResource::exportResource(*resource, row.size, to);
        auto written = read(folder / row.file);
        ASSERT_FALSE(written.empty());
        // This asks whether an expectation is present, not whether it is true; a row holding false
        // is still compared and must differ from its source bytes.
        if (row.unchanged)
            EXPECT_EQ(written == row.bytes, *row.unchanged);
        EXPECT_EQ(Platform::Image::fromData(written)->size(), row.pixels);
        // The second export goes to the same path, so the file is read again and compared with the
        // bytes kept from the first.
        TNResource::exportResource(*resource, row.size, to);
        EXPECT_EQ(read(folder / row.file), written) << "two exports are byte-identical";
    }
}

TEST(ResourceExport, ResizedImageData)
{
    auto wide = imageResource("wide.png", encoded(picture(1000, 500), TNResource::ImageType::png));
    // The tighter side decides: 300 / 1000 = 0.3 and 100 / 500 = 0.2, so 0.2 applies and gives 200
    // x 100.
    auto bounded = TNResource::resizedImageData(*wide, { 300, 100 }, TNResource::ImageType::png, false);
    ASSERT_TRUE(bounded && bounded->data);
    EXPECT_EQ(Platform::Image::fromData(*bounded->data)->size(), (Platform::Size { 200, 100 })) << "bounded by both sides";

    // With the last argument true the canvas has exactly the size asked. The picture scales by 0.3
    // to 300 x 150, leaving 75 blank rows above and below, so row 10 is in the blank band and row
    // 150 in the picture. The low byte of a pixel is its alpha.
    auto exact = TNResource::resizedImageData(*wide, { 300, 300 }, TNResource::ImageType::png, true);
    auto centred = Platform::Image::fromData(*exact->data);
    ASSERT_TRUE(centred);
    EXPECT_EQ(centred->size(), (Platform::Size { 300, 300 }));
    EXPECT_EQ(centred->pixel(150, 10) & 0xFF, 0u) << "transparent above";
    EXPECT_EQ(centred->pixel(150, 150) & 0xFF, 255u) << "the picture in the middle";

    // Neither type is produced by resizing; the request still succeeds, and the result names JPEG
    // as the type really delivered.
    for (auto type : { TNResource::ImageType::ico, TNResource::ImageType::svg }) {
        auto result = TNResource::resizedImageData(*wide, { 64, 64 }, type, false);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->type, TNResource::ImageType::jpeg);
    }
    // Content that is no picture gives its type's icon at the size, as PNG whatever was asked.
    auto text = imageResource("notes.txt", Platform::dataFromString("not a picture"));
    text->typeIdentifier = "public.plain-text";
    auto icon = TNResource::resizedImageData(*text, { 64, 64 }, TNResource::ImageType::jpeg, false);
    ASSERT_TRUE(icon && icon->data);
    EXPECT_EQ(icon->type, TNResource::ImageType::png);
    EXPECT_EQ(Platform::Image::fromData(*icon->data)->size(), (Platform::Size { 64, 64 }));
    // Bytes and name stay the same, so the changed identifier alone accounts for the missing icon.
    text->typeIdentifier = "com.example.nothing-known";
    EXPECT_FALSE(TNResource::resizedImageData(*text, { 64, 64 }, TNResource::ImageType::png, false)) << "no type and no file: no icon";
    EXPECT_FALSE(wide->resize({ 10, 10 }));
}

TEST(ResourceExport, SizesAreThoseOfTheTurnedPicture)
{
    // Stored 300 x 100, shown 100 x 300: the bound and the unchanged case both go by what is shown.
    auto turned = imageResource("turned.jpg", turnedJPEG(encoded(picture(300, 100), TNResource::ImageType::jpeg)));
    // The shown 100 x 300 fits 60 x 60 at min(0.6, 0.2) = 0.2, giving 20 x 60. Measuring the
    // stored picture would give 60 x 20 instead.
    auto scaled = TNResource::resizedImageData(*turned, { 60, 60 }, TNResource::ImageType::jpeg, false);
    ASSERT_TRUE(scaled && scaled->data);
    EXPECT_EQ(Platform::Image::fromData(*scaled->data)->size(), (Platform::Size { 20, 60 }));
    auto same = TNResource::resizedImageData(*turned, { 100, 300 }, TNResource::ImageType::jpeg, false);
    ASSERT_TRUE(same && same->data);
    EXPECT_EQ(*same->data, turned->wrapperFileContent()) << "the shown size asked: the bytes as they are";
}

TEST(ResourceExport, Batches)
{
    ScratchFolder folder;
    auto to = Platform::URL::fileURL(folder.path);
    auto root = TNResource::folder("Resources");
    auto gallery = TNResource::folder("Gallery");
    root->append(gallery);
    // Appended before the photo, so the gallery's first child is a folder and the export has to
    // pass over it to reach photo.png.
    gallery->append(TNResource::folder("Sub"));
    auto photo = imageResource("photo.png", encoded(picture(600, 600), TNResource::ImageType::png), gallery);
    auto onlyFolders = TNResource::folder("Only folders");
    root->append(onlyFolders);
    onlyFolders->append(TNResource::folder("Inner"));
    auto loose = imageResource("loose.png", encoded(picture(40, 40), TNResource::ImageType::png), root);
    // Made in advance, so this directory is the single entry counted after the two empty batches
    // below.
    std::filesystem::create_directories(folder / "gallery");

    std::map<std::string, std::shared_ptr<TNResource>> resources { { "G", gallery }, { "F", onlyFolders }, { "L", loose }, { "P", photo } };
    auto exporter = TNExporterResources::shared();
    exporter->exportResources(std::nullopt, resources, to);
    exporter->exportResources(std::vector<TNExportResource> {}, resources, to);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1) << "nothing written";

    // Four cases in one call: no size falls back to 512, a folder without files is skipped, a
    // plain resource is exported at 32, and an identifier absent from the map is passed over
    // without an error.
    exporter->exportResources(std::vector<TNExportResource> { { "G", std::nullopt }, { "F", 64 }, { "L", 32 }, { "unknown", 10 } }, resources, to);
    EXPECT_TRUE(std::filesystem::exists(folder / "gallery" / "photo@512.png")) << "a folder exports its first non-folder child, at 512";
    EXPECT_TRUE(std::filesystem::exists(folder / "loose@32.png"));
    EXPECT_FALSE(std::filesystem::exists(folder / "only-folders"));

    // A failed write is reported, after the other requests ran.
    std::filesystem::remove_all(folder / "gallery");
    folder.write("gallery", "a file where the folder should be");
    // Removed so that its return after the next batch proves the second request ran despite the
    // failure of the first.
    std::filesystem::remove(folder / "loose@32.png");
    std::vector<std::string> lines;
    // The sink writes into lines by reference, so lines is declared first and outlives it.
    Platform::ScopedDiagnosticsSink sink([&](std::string_view line) { lines.emplace_back(line); });
    try {
        exporter->exportResources(std::vector<TNExportResource> { { "P", 100 }, { "L", 32 } }, resources, to);
        FAIL() << "the failed write went unreported";
    } catch (const ExportError& error) {
        EXPECT_EQ(error.failedIdentifiers, (std::vector<std::string> { "P" }));
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "loose@32.png"));
    // Stops the test here if the list is empty, since the next line reads its first element.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Error exporting resource"));
}
