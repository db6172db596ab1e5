/*
 * Checks how SVG bytes become an image that holds both pixels and the source they were drawn from.
 * The pixel size comes from the drawing itself, from a longer side asked for, or from an exact
 * canvas, and it is capped at a maximum side. An input that cannot be drawn gives an empty result
 * instead of an exception, so the tests assert a result before they dereference it. Pixels are
 * compared as RGBA values, mostly on both sides of the edge in the half red drawing.
 */
#include "Platform/Image.h"

#include <TestSupport/Files.h>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// A red square over the left half of a 20 x 10 drawing.
const std::string halfRed = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">)"
                            R"(<rect x="0" y="0" width="10" height="10" fill="#ff0000"/></svg>)";

// A pixel is packed as RGBA with alpha in the lowest byte: 0xFF0000FF is opaque red, and the mask
// leaves 0xFF.
std::uint8_t alphaAt(const Image& image, int x, int y) { return std::uint8_t(image.pixel(x, y) & 0xff); }

}

TEST(SVGImage, DrawsAtItsOwnSizeOrWithTheLongerSideAsked)
{
    struct Row {
        const char* what;
        std::string svg;
        // 0 keeps the drawing's own size. Another value sets the longer side and the other
        // follows: 20 x 10 becomes 100 x 50 for 100, and 4 x 2 for 4.
        int maxPixelSize;
        int width, height;
    };
    const Row rows[] = {
        { "width and height", halfRed, 0, 20, 10 },
        { "longer side asked, enlarged", halfRed, 100, 100, 50 },
        { "longer side asked, reduced", halfRed, 4, 4, 2 },
        { "view box only", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 60"><rect width="30" height="60"/></svg>)", 0, 30, 60 },
        { "huge size capped, aspect kept",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="100000" height="50000"><rect width="10" height="10"/></svg>)", 0,
            Image::maximumSVGSide, Image::maximumSVGSide / 2 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto image = Image::fromSVG(dataFromString(row.svg), row.maxPixelSize);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), row.width);
        EXPECT_EQ(image->pixelHeight(), row.height);
        EXPECT_TRUE(image->isVector());
        ASSERT_TRUE(image->svgData());
        // The source is kept byte for byte, whatever size the pixels were drawn at.
        EXPECT_EQ(*image->svgData(), dataFromString(row.svg));
    }
    auto drawn = Image::fromSVG(dataFromString(halfRed));
    // Column 2 lies in the red left half, column 15 in the right half where nothing is drawn.
    EXPECT_EQ(drawn->pixel(2, 5), 0xFF0000FFu);
    EXPECT_EQ(alphaAt(*drawn, 15, 5), 0);
}

TEST(SVGImage, BytesWithoutADrawingOrASizeGiveNothing)
{
    EXPECT_FALSE(Image::fromSVG({}));
    EXPECT_FALSE(Image::fromSVG(dataFromString("not svg at all")));
    // This one is well-formed, but without width, height and view box there is no size to draw it
    // at.
    EXPECT_FALSE(Image::fromSVG(dataFromString(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)")));
    EXPECT_FALSE(Image().isVector());
}

TEST(SVGImage, ExternalFilesAreNeverLoaded)
{
    TestSupport::ScratchFolder folder;
    // 4 x 4 pixels of four bytes make 64. With every byte at 255, any part of this picture that
    // got drawn would show up as alpha.
    Image opaque(4, 4, std::vector<std::uint8_t>(64, 255));
    const auto png = folder / "opaque.png";
    {
        const Data bytes = opaque.pngData();
        folder.write("opaque.png", std::string(bytes.begin(), bytes.end()));
    }
    // The file exists under both spellings, so a transparent pixel cannot be put down to a missing
    // file.
    for (const std::string& href : { "file://" + png.string(), png.string() }) {
        SCOPED_TRACE(href);
        const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="4" height="4">)"
                                R"(<image width="4" height="4" xlink:href=")"
            + href + R"("/></svg>)";
        auto image = Image::fromSVG(dataFromString(svg));
        // Both outcomes are accepted: no image at all, or one in which the reference left nothing.
        if (image) {
            EXPECT_EQ(alphaAt(*image, 2, 2), 0);
        }
    }
}

TEST(SVGImage, RenderedDrawsTheVectorAnewAndScalesBitmaps)
{
    auto vector = Image::fromSVG(dataFromString(halfRed), 4);
    ASSERT_TRUE(vector);
    Image shape = *vector;
    shape.setTemplate(true);
    // Drawn anew at 200 x 100 the edge is sharp at x = 100; scaling the 4 x 2 pixels would blur it.
    auto large = shape.rendered(200, 100);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->pixelWidth(), 200);
    EXPECT_EQ(large->pixelHeight(), 100);
    // Half of the 200 columns are red, so 99 is the last red one and 100 the first transparent
    // one.
    EXPECT_EQ(large->pixel(99, 50), 0xFF0000FFu);
    EXPECT_EQ(alphaAt(*large, 100, 50), 0);
    EXPECT_TRUE(large->isTemplate());
    EXPECT_TRUE(large->isVector());

    // Two opaque blue pixels: with both the same, scaling cannot mix in another colour, and the
    // middle must stay 0x0000FFFF.
    Image bitmap(2, 1, { 0, 0, 255, 255, 0, 0, 255, 255 });
    auto scaled = bitmap.rendered(6, 3);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->pixelWidth(), 6);
    EXPECT_EQ(scaled->pixelHeight(), 3);
    EXPECT_EQ(scaled->pixel(3, 1), 0x0000FFFFu);
    EXPECT_FALSE(scaled->isVector());

    EXPECT_FALSE(bitmap.rendered(0, 3));
    EXPECT_FALSE(bitmap.rendered(3, Image::maximumSVGSide + 1));
    EXPECT_FALSE(Image().rendered(3, 3));
}

TEST(SVGImage, DrawnOnACanvasOfExactlyTheSizeAskedFittedAndCentred)
{
    auto square = Image::fromSVG(dataFromString(halfRed), 40, 40);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->pixelWidth(), 40);
    EXPECT_EQ(square->pixelHeight(), 40);
    // The 20 x 10 drawing fills 40 x 20 in the middle: rows 10 to 29.
    EXPECT_EQ(alphaAt(*square, 5, 5), 0);
    EXPECT_EQ(square->pixel(5, 20), 0xFF0000FFu);
    EXPECT_EQ(alphaAt(*square, 30, 20), 0);
    // With an exact canvas a width of 0 is refused; it does not mean the drawing's own size here.
    EXPECT_FALSE(Image::fromSVG(dataFromString(halfRed), 0, 40));
    EXPECT_FALSE(Image::fromSVG(dataFromString("no svg"), 40, 40));
}
