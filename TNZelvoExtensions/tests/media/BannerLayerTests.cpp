/*
 * Checks how a banner layer gets its colour and shade from a file name, how it is loaded from disk
 * and how it survives JSON. The paths treat bad input differently: an unusable name quietly falls
 * back to no colour and shade 500, content that is not a picture raises BannerLayerError, and bad
 * JSON raises a decoding error. The tests share no state, and the files they need live in a
 * scratch folder.
 */
#include "TNZelvoExtensions/BannerLayer.h"
#include "TNZelvoExtensions/FileWrapperHelpers.h"

#include <Platform/FileWrapper.h>
#include <Platform/Image.h>
#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>

#include <TestSupport/Files.h>

using namespace TNZelvoExtensions;
using TestSupport::ScratchFolder;

TEST(BannerLayer, ColourAndShadeFromTheFileName)
{
    struct Row {
        const char* filename;
        std::string colorName;
        int shade;
    };
    // A name is accepted when, with the extension gone and empty pieces dropped, it has three
    // pieces and the last is a whole number that is a known shade. So "0300" reads as 300 and
    // "+50" as 50, while 250 is a number but no shade. "light-blue" makes four pieces and
    // "bannerLayer-300" two. A refused name loses its colour too, even where "sky" could be read,
    // and a number too large for an integer is refused in the same way.
    Row rows[] = {
        { "bannerLayer-sky-300.png", "sky", 300 },
        { "bannerLayer-sky-0300.png", "sky", 300 },
        { "bannerLayer-sky-+50.png", "sky", 50 },
        { "bannerLayer-sky-250.png", "", 500 },
        { "bannerLayer-sky--300.png", "sky", 300 }, // split at dashes, a piece never holds "-": the empty one is dropped
        { "bannerLayer-sky-x--300.png", "", 500 },
        { "bannerLayer-sky-300px.png", "", 500 },
        { "bannerLayer--sky-300.png", "sky", 300 },
        { "bannerLayer-light-blue-300.png", "", 500 },
        { "bannerLayer-300.png", "", 500 },
        { "bannerLayer-sky-950", "sky", 950 },
        { "bannerLayer-sky-99999999999999999999.png", "", 500 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.filename);
        auto [colorName, shade] = BannerLayer::colorAndShade(row.filename);
        EXPECT_EQ(colorName, row.colorName);
        EXPECT_EQ(shade.rawValue(), row.shade);
    }
}

TEST(BannerLayer, ReadsPicturesAndRefusesEverythingElse)
{
    ScratchFolder folder;
    // An opaque white picture of 4 x 2 pixels with four bytes each, 32 bytes in all.
    auto png = Platform::Image(4, 2, std::vector<std::uint8_t>(4 * 2 * 4, 255)).pngData();
    auto file = folder.write("bannerLayer-rose-700.png", std::string(png.begin(), png.end()));
    auto layer = BannerLayer::fromURL(Platform::URL::fileURL(file));
    EXPECT_EQ(layer.filename, "bannerLayer-rose-700.png");
    EXPECT_EQ(layer.colorName, "rose");
    EXPECT_EQ(layer.shade.rawValue(), 700);
    // Asserted because the next line dereferences the result.
    ASSERT_TRUE(layer.image());
    EXPECT_EQ(layer.image()->size(), (Platform::Size { 4, 2 }));

    // Returns false when the body throws nothing or reports another kind. Exceptions of other
    // types are not caught here and fail the test.
    auto notAnImage = [](const std::function<void()>& body) {
        try {
            body();
        } catch (const BannerLayer::BannerLayerError& error) {
            return error.kind() == BannerLayer::BannerLayerError::Kind::notAnImage;
        }
        return false;
    };
    auto text = folder.write("bannerLayer-rose-700.txt", "words");
    EXPECT_TRUE(notAnImage([&] { BannerLayer::fromURL(Platform::URL::fileURL(text)); }));
    // A folder exists and can be opened, yet gives the same error as a text file. A missing path
    // is a different case and surfaces as the file system's own exception.
    auto sub = folder.makeFolder("bannerLayer-folder");
    EXPECT_TRUE(notAnImage([&] { BannerLayer::fromURL(Platform::URL::fileURL(sub)); }));
    EXPECT_THROW(BannerLayer::fromURL(Platform::URL::fileURL(folder / "missing.png")), std::filesystem::filesystem_error);

    BannerLayer given("bannerLayer-rose-700.png", "teal", Brightness::fifty, regularFileWrapper(png, "x"));
    EXPECT_EQ(given.colorName, "teal") << "kept as given, not compared with the name";
    // The constructor checks the content too, so a layer cannot be built around bytes that are no
    // picture by skipping fromURL.
    EXPECT_TRUE(notAnImage([&] { BannerLayer("a.png", "c", Brightness::fifty, regularFileWrapper(Platform::dataFromString("no"), "a")); }));
}

TEST(BannerLayer, JSONRoundTrip)
{
    // Built without a wrapper, which the constructor accepts: such a layer has a name, colour and
    // shade but no picture.
    BannerLayer layer("bannerLayer-sky-300.png", "sky", Brightness::threeHunred);
    auto text = Platform::JSONEncoder {}.encodeToString(layer);
    // Compared as text, so the order of the keys and the shade written as a bare number are part
    // of the expectation.
    EXPECT_EQ(text, R"({"filename":"bannerLayer-sky-300.png","colorName":"sky","shade":300})");
    auto back = Platform::JSONDecoder {}.decode<BannerLayer>(text);
    EXPECT_EQ(back.filename, layer.filename);
    EXPECT_EQ(back.colorName, "sky");
    EXPECT_EQ(back.shade, Brightness::threeHunred);
    // The JSON has no key for the picture, so a decoded layer comes back without a wrapper and
    // image() gives nothing.
    EXPECT_FALSE(back.wrapper);
    EXPECT_FALSE(back.image());
    // 250 is refused here, whereas the same number in a file name falls back to 500.
    EXPECT_THROW(Platform::JSONDecoder {}.decode<BannerLayer>(std::string(R"({"filename":"a","colorName":"b","shade":250})")), Platform::DecodingError);
    // A missing colorName is an error and is not filled in from the file name.
    EXPECT_THROW(Platform::JSONDecoder {}.decode<BannerLayer>(std::string(R"({"filename":"a","shade":300})")), Platform::DecodingError);
}
