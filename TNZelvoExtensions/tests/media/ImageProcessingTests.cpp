/*
 * Checks the geometry, effects, picture helpers and encoders of ImageProcessing on small synthetic
 * gradients. Geometry is mostly judged by the extent of the filter image, while colours and
 * transparency need cgImage to turn it into pixels first. Effects are compared with the untouched
 * gradient by direction, warmer or greyer, rather than by exact values. Some results are also
 * saved as PNG files for viewing, and no test reads those back.
 */
#include "TNZelvoExtensions/ImageProcessing.h"

#include <Platform/Image.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using TNZelvoExtensions::Direction;
using namespace TNZelvoExtensions::ImageProcessing;
using Platform::Rect;
using Platform::Size;

namespace {

// A picture with a colour gradient, opaque.
Image gradient(int width, int height)
{
    // Rows follow one another from the top, with red, green, blue and alpha as one byte each.
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t(width) * std::size_t(height) * 4);
    // Red grows with x and green with y, while blue stays at 200. The integer division keeps red
    // below 210 and green below 190, so nothing overflows a byte. In a 40 x 20 picture the pixel
    // (20, 10) is 60 + 20 * 150 / 40 = 135 red and 90 + 10 * 100 / 20 = 140 green.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(), { std::uint8_t(60 + x * 150 / width), std::uint8_t(90 + y * 100 / height), 200, 255 });
    return Image(width, height, std::move(pixels));
}

FilterImage filterOf(int width, int height)
{
    return FilterImage::fromImage(gradient(width, height));
}

// Splits a packed pixel with red in the top byte and alpha in the lowest: 0xFF0000FF gives 255, 0,
// 0, 255. Index 3 is therefore the alpha that the transparency checks look at.
std::array<int, 4> channels(std::uint32_t pixel)
{
    return { int(pixel >> 24), int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF) };
}

// Creates the folder when it is needed and replaces a picture of the same name from an earlier
// run.
void save(const Image& image, const std::string& name)
{
    auto folder = std::filesystem::path(ZELVO_BINARY_DIR) / "image-previews";
    std::filesystem::create_directories(folder);
    auto png = image.pngData();
    std::ofstream(folder / (name + ".png"), std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

}

TEST(ImageProcessing, Geometry)
{
    struct Row {
        const char* description;
        FilterImage result;
        Rect extent;
    };
    // Padding adds 10 percent of each side at both ends: 200 + 2 * 20 = 240 and 100 + 2 * 10 =
    // 120. Fit scales 100 x 50 by 3, the smaller ratio, and centres it at y = (300 - 150) / 2 =
    // 75. Fill scales by 6, the larger one, and starts at x = (300 - 600) / 2 = -150. Resizing 99
    // x 50 by 0.25 gives 24.75 x 12.5, cut to 24 x 12. scaleToFit stretches by 2 and 0.5, which
    // also moves the origin from (1, 1) to (2, 0.5), and ignores the origin of the target.
    Row rows[] = {
        { "resizeTo 400 on 1000 x 500", resizeTo(filterOf(1000, 500), 400), { {}, { 400, 200 } } },
        { "resizeTo 2000 leaves it", resizeTo(filterOf(1000, 500), 2000), { {}, { 1000, 500 } } },
        { "resize by 0.25, cut to whole pixels", resize(filterOf(99, 50), 7, 0.25), { {}, { 24, 12 } } },
        { "padding 10 percent of 200 x 100", padding(filterOf(200, 100), 10), { {}, { 240, 120 } } },
        { "fit 100 x 50 in 300 x 300", fit(filterOf(100, 50), { {}, { 300, 300 } }), { { 0, 75 }, { 300, 150 } } },
        { "fill 100 x 50 in 300 x 300", fill(filterOf(100, 50), { {}, { 300, 300 } }), { { -150, 0 }, { 600, 300 } } },
        { "alignTo", alignTo(filterOf(10, 10).translated(-3.5, 2), { { 5, 6 }, { 1, 1 } }), { { 5, 6 }, { 10, 10 } } },
        { "stretchToFill", stretchToFill(filterOf(10, 20), { { 4, -2 }, { 30, 10 } }), { { 4, -2 }, { 30, 10 } } },
        { "scaleToFit keeps the origin", scaleToFit(filterOf(10, 20).translated(1, 1), { { 100, 100 }, { 20, 10 } }), { { 2, 0.5 }, { 20, 10 } } },
        { "rotate by 90 degrees: centred on the origin", rotate(filterOf(40, 20), 90), { { -10, -20 }, { 20, 40 } } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // An empty image has no extent worth comparing. The assertion ends the whole test, so
        // later rows do not run after it.
        ASSERT_FALSE(row.result.isEmpty());
        const auto& extent = row.result.extent();
        // Compared with a tolerance, since scaling and rotating in floating point need not land
        // exactly on the expected value.
        EXPECT_NEAR(extent.origin.x, row.extent.origin.x, 1e-6);
        EXPECT_NEAR(extent.origin.y, row.extent.origin.y, 1e-6);
        EXPECT_NEAR(extent.size.width, row.extent.size.width, 1e-6);
        EXPECT_NEAR(extent.size.height, row.extent.size.height, 1e-6);
    }
    // The rows above look at the extent alone. This renders the image and checks that the bitmap
    // has the same whole-pixel size.
    auto resized = cgImage(resizeTo(filterOf(1000, 500), 400));
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->size(), (Size { 400, 200 }));
    // The factor is the second image's side divided by the first's along the given direction: 30 /
    // 10 = 3 across and 10 / 20 = 0.5 down. Both are exact in binary, so no tolerance is needed.
    EXPECT_EQ(scaledTo(filterOf(10, 20), filterOf(30, 10), Direction::horizontal), 3);
    EXPECT_EQ(scaledTo(filterOf(10, 20), filterOf(30, 10), Direction::vertical), 0.5);
}

TEST(ImageProcessing, PaddingPlacesThePictureAndRoundedCornersAreTransparent)
{
    auto padded = cgImage(padding(filterOf(200, 100), 10));
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->size(), (Size { 240, 120 }));
    // Rows of the bitmap run down: the picture at (20, 10) in the plane starts at row 10 from the top too.
    EXPECT_EQ(channels(padded->pixel(19, 50))[3], 0);
    // The picture covers columns 20 to 219 and rows 10 to 109. The checks sit in pairs on either
    // side of its edges, so a shift by a single pixel fails one of them.
    EXPECT_EQ(channels(padded->pixel(20, 50))[3], 255);
    EXPECT_EQ(channels(padded->pixel(100, 9))[3], 0);
    EXPECT_EQ(channels(padded->pixel(100, 10))[3], 255);
    EXPECT_EQ(channels(padded->pixel(219, 109))[3], 255);
    EXPECT_EQ(channels(padded->pixel(220, 110))[3], 0);
    save(*padded, "padded");

    auto rounded = cgImage(roundedCornersPercent(filterOf(200, 100), 25));
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->size(), (Size { 200, 100 }));
    // The first pair names its type so that the list's element type can be deduced; the others
    // follow it. These points lie one pixel in from the corners, where the rounding must have cut
    // the picture away.
    for (auto [x, y] : { std::pair { 1, 1 }, { 198, 1 }, { 1, 98 }, { 198, 98 } })
        EXPECT_EQ(channels(rounded->pixel(x, y))[3], 0) << x << "," << y;
    // The centre and points beside the top and left edges stay opaque, so it is the corners that
    // are cut and not a whole border.
    for (auto [x, y] : { std::pair { 100, 50 }, { 100, 1 }, { 1, 50 } })
        EXPECT_EQ(channels(rounded->pixel(x, y))[3], 255) << x << "," << y;
    save(*rounded, "rounded");
}

TEST(ImageProcessing, EffectsIdentitiesAndDirections)
{
    auto image = filterOf(40, 20);
    // A strength of 0 has to hand back the same image, which is checked by identity and not by
    // comparing pixels.
    EXPECT_TRUE(sepia(image, 0).isSameImage(image));
    EXPECT_TRUE(blur(image, 0).isSameImage(image));
    EXPECT_TRUE(sharpen(image, 0).isSameImage(image));
    EXPECT_TRUE(desaturate(image, 0).isSameImage(image));

    // Renders the image and reads its middle pixel. The argument must be 40 x 20, as all images
    // passed to it here are, for (20, 10) to be the middle.
    auto centre = [](const FilterImage& filtered) { return channels(cgImage(filtered)->pixel(20, 10)); };
    auto original = centre(image);
    auto grey = centre(mono(image));
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_EQ(grey[1], grey[2]);
    auto noirGrey = centre(photoEffectNoir(image));
    EXPECT_EQ(noirGrey[0], noirGrey[2]);
    // The gradient's middle has less red than blue, so more red than blue can only come from the
    // effect.
    auto warm = centre(sepia(image, 1));
    EXPECT_GT(warm[0], warm[2]) << "sepia is warm";
    EXPECT_LT(original[0], original[2]) << "the original is cool";
    auto instant = centre(photoEffectInstant(image));
    EXPECT_LT(instant[2], original[2]) << "the instant look yellows";
    auto process = centre(photoEffectProcess(image));
    EXPECT_LT(process[0], original[0]) << "the process look cools";
    auto vivid = centre(vibrance(image, 0.8));
    // Blue minus red serves as the measure of saturation: it is 0 for grey and widens as the
    // colour gets stronger.
    EXPECT_GT(vivid[2] - vivid[0], original[2] - original[0]) << "more saturated";
    // Half of 255 is 127.5, hence 128 with room for rounding either way.
    EXPECT_NEAR(centre(opacity(image, 0.5))[3], 128, 1);
    // Half the strength must land strictly between the grey and the original, so neither a full
    // effect nor none would pass.
    auto halfGrey = centre(desaturate(image, 0.5));
    EXPECT_GT(halfGrey[2] - halfGrey[0], grey[2] - grey[0]);
    EXPECT_LT(halfGrey[2] - halfGrey[0], original[2] - original[0]);
    // A negative amount is accepted and still gives an image.
    EXPECT_FALSE(vintage(image, -0.5).isEmpty());
    auto blurred = cgImage(blur(image, 3));
    ASSERT_TRUE(blurred);
    // A blur spreads colour past the edges, yet the result must keep the size of its input.
    EXPECT_EQ(blurred->size(), (Size { 40, 20 }));
    save(*cgImage(sepia(filterOf(120, 80), 1)), "sepia");
    save(*cgImage(mono(filterOf(120, 80))), "mono");
}

TEST(ImageProcessing, Pictures)
{
    Image picture = gradient(8, 4);
    EXPECT_FALSE(picture.isTemplate());
    // Tinting has a side effect on its argument: the picture becomes a template while the result
    // does not. The check that it was no template has to come before this call.
    Image tinted = tinting(picture, { 1, 0, 0, 1 });
    EXPECT_TRUE(picture.isTemplate()) << "the receiver is marked";
    EXPECT_FALSE(tinted.isTemplate());
    // The tint replaces the colour instead of mixing with it: the gradient held 116, 140, 200 at
    // this pixel.
    EXPECT_EQ(channels(tinted.pixel(3, 2)), (std::array<int, 4> { 255, 0, 0, 255 }));

    // The new size is a square although the picture is twice as wide as high, so proportions are
    // not kept. The size changes but the pixels do not, which is why the two are checked
    // separately.
    Image resized = resizingTo(picture, 32);
    EXPECT_EQ(resized.size(), (Size { 32, 32 }));
    EXPECT_EQ(resized.pixelWidth(), 8) << "pixels untouched";

    // A radius of 10 is half the height, so the short ends are half circles and the corner pixel
    // is transparent. The green of 0.5 becomes 127.5 and is rounded to 128.
    Image pill = roundedRect(60, 20, 10, { 0, 0.5, 1, 1 });
    EXPECT_EQ(channels(pill.pixel(0, 0))[3], 0);
    EXPECT_EQ(channels(pill.pixel(30, 10)), (std::array<int, 4> { 0, 128, 255, 255 }));
    save(pill, "rounded-rect");
    EXPECT_FALSE(ciImage(Image()));
    EXPECT_TRUE(ciImage(picture));
}

TEST(ImageProcessing, Encoders)
{
    auto image = filterOf(64, 48);
    auto png = pngData(image, 0.2);
    ASSERT_TRUE(png);
    EXPECT_EQ(Platform::Image::fromData(*png)->size(), (Size { 64, 48 }));

    // The last argument selects a progressive file, and the markers are checked for that further
    // down.
    auto low = jpegData(image, 0.2, false);
    auto high = jpegData(image, 0.95, true);
    ASSERT_TRUE(low && high);
    EXPECT_LT(low->size(), high->size()) << "quality is used as given";
    // Looks for 0xFF followed by the given byte. The bound is written as i + 1 < size because size
    // - 1 would wrap round for empty data. 0xC2 is the JPEG marker that starts a progressive
    // frame.
    auto hasMarker = [](const Platform::Data& data, std::uint8_t marker) {
        for (std::size_t i = 0; i + 1 < data.size(); ++i)
            if (data[i] == 0xFF && data[i + 1] == marker)
                return true;
        return false;
    };
    EXPECT_TRUE(hasMarker(*high, 0xC2)) << "progressive";
    EXPECT_FALSE(hasMarker(*low, 0xC2));

    auto heif = heifData(image, 0.1);
    ASSERT_TRUE(heif);
    auto decoded = Platform::Image::fromData(*heif);
    ASSERT_TRUE(decoded) << "the HEIF decodes again";
    // HEIF is lossy at this quality, so the size is compared and not the pixels.
    EXPECT_EQ(decoded->size(), (Size { 64, 48 }));

    auto tiff = tiffData(image, 0);
    ASSERT_TRUE(tiff);
    EXPECT_EQ(Platform::Image::fromData(*tiff)->size(), (Size { 64, 48 }));
    // An empty image gives no data instead of an empty file.
    EXPECT_FALSE(pngData(FilterImage(), 1));
}
