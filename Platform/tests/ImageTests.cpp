/*
 * Checks Image and ImageSource with small generated pictures, so the expected sizes and pixels can
 * be worked out by hand. Pictures go through PNG bytes and back, or through a JPEG made directly
 * with libvips, which can carry an orientation mark.
 */
#include "Platform/Image.h"

#include <gtest/gtest.h>

#include <vips/vips.h>

using namespace Platform;

namespace {

// Makes opaque RGBA pixels in squares of 2 by 2. Blue holds the column number, so a shifted or
// mirrored row is noticed even where the squares look alike.
Image checkerboard(int width, int height)
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Pixel (2, 0) gives 1 + 0 = 1, which is odd and so dark; pixel (2, 2) gives 1 + 1 = 2
            // and is light.
            bool dark = (x / 2 + y / 2) % 2;
            pixels.insert(pixels.end(), { std::uint8_t(dark ? 0 : 255), 0, std::uint8_t(x), 255 });
        }
    return Image(width, height, std::move(pixels));
}

}

TEST(Image, PNGRoundTripKeepsEveryPixelAndThePointSizeEqualsThePixels)
{
    Image original = checkerboard(7, 5);
    auto decoded = Image::fromData(original.pngData());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), (Size { 7, 5 }));
    EXPECT_EQ(decoded->rgba(), original.rgba());
    // pixel() packs red, green, blue and alpha from the highest byte down.
    EXPECT_EQ(decoded->pixel(2, 0), 0x000002FFu); // dark square: red 0, blue the column
}

TEST(Image, BytesThatAreNoPictureGiveNothing)
{
    EXPECT_FALSE(Image::fromData(dataFromString("plain text, not a picture")));
    EXPECT_FALSE(ImageSource::create({}));
    // A 2 by 2 picture needs 2 * 2 * 4 = 16 bytes, so 3 are refused.
    EXPECT_THROW(Image(2, 2, std::vector<std::uint8_t>(3)), std::invalid_argument);
}

TEST(ImageSource, ReadsTheHeaderAndMakesThumbnailsWithinTheBound)
{
    auto source = ImageSource::create(checkerboard(40, 10).pngData());
    ASSERT_TRUE(source);
    auto properties = source->properties();
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->pixelWidth, 40);
    EXPECT_EQ(properties->pixelHeight, 10);
    EXPECT_TRUE(properties->hasAlpha);
    auto thumbnail = source->thumbnail(20);
    ASSERT_TRUE(thumbnail);
    // The bound applies to the longer side: 40 becomes 20, and 10 shrinks by the same half to 5.
    EXPECT_EQ(thumbnail->size(), (Size { 20, 5 }));
    auto notEnlarged = source->thumbnail(400);
    ASSERT_TRUE(notEnlarged);
    EXPECT_EQ(notEnlarged->size(), (Size { 40, 10 }));
    // Keeping the proportions of 40 by 10 would give a height of 3.25; scaledDown takes both sides
    // as given.
    EXPECT_EQ(source->scaledDown(13, 3)->size(), (Size { 13, 3 })) << "exactly the sides asked";
    EXPECT_FALSE(source->scaledDown(0, 3));
}

TEST(ImageSource, ThumbnailsAndPicturesApplyTheRecordedOrientation)
{
    // A 30 x 10 JPEG marked "rotate 90 degrees clockwise" (orientation 6) is shown 10 wide and 30 high;
    // its header still gives the stored size.
    startImageLibrary();
    Data png = checkerboard(30, 10).pngData();
    // libvips does not copy this buffer and may decode from it later, so png has to stay alive
    // until stored is released.
    VipsImage* stored = vips_image_new_from_buffer(png.data(), png.size(), "", nullptr);
    ASSERT_TRUE(stored);
    VipsImage* marked = nullptr;
    // The orientation is set on a copy, because libvips images may be shared and their metadata
    // must not be changed in place.
    ASSERT_EQ(vips_copy(stored, &marked, nullptr), 0);
    vips_image_set_int(marked, VIPS_META_ORIENTATION, 6);
    void* buffer = nullptr;
    std::size_t length = 0;
    ASSERT_EQ(vips_jpegsave_buffer(marked, &buffer, &length, nullptr), 0);
    // The saved buffer belongs to the caller, so its bytes are copied out before g_free.
    Data jpeg(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
    g_free(buffer);
    g_object_unref(marked);
    g_object_unref(stored);

    auto source = ImageSource::create(jpeg);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->properties()->pixelWidth, 30);
    EXPECT_EQ(source->properties()->orientation, 6);
    // Turned upright the picture is 10 by 30, so a bound of 15 halves it to 5 by 15.
    EXPECT_EQ(source->thumbnail(15)->size(), (Size { 5, 15 }));
    EXPECT_EQ(source->image()->size(), (Size { 10, 30 }));
    EXPECT_EQ(source->scaledDown(5, 15)->size(), (Size { 5, 15 }));
}
