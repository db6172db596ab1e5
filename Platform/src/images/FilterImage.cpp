/*
 * Image filters on top of libvips, where a value pairs a shared bitmap with its extent, a
 * rectangle in a plane whose y axis points up while bitmap rows run down. Filters leave their
 * source alone and build a new bitmap and extent, or share the bitmap when only the position
 * changes. A failed step gives an empty image, which most later filters pass on as empty, so a
 * chain needs checking just at its end. libvips mostly records operations and computes pixels on
 * demand, which render() asks for; encoded() starts from render()'s result. Extents may be
 * fractional while bitmaps have whole pixels, so the two can differ slightly in size.
 */
#include "Platform/FilterImage.h"

#include "Platform/Image.h"

#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Platform {

// An 8-bit sRGB RGBA image whose pixel (0, 0) is the top-left corner of the extent.
struct FilterImage::State {
    // Owns one reference, taken over from the creator without adding another. Images share the
    // State through shared_ptr, so it is released once, with the last of them.
    VipsImage* image = nullptr;
    explicit State(VipsImage* i) : image(i) { }
    ~State()
    {
        if (image)
            g_object_unref(image);
    }
    int width() const { return vips_image_get_width(image); }
    int height() const { return vips_image_get_height(image); }
};

namespace {

using State = FilterImage::State;

// Owns the output of one libvips call, so every early return releases what was built so far.
// Intermediate images may go when a filter returns, because libvips operations keep their own
// references to their inputs.
struct Holder {
    VipsImage* image = nullptr;
    ~Holder()
    {
        if (image)
            g_object_unref(image);
    }
    VipsImage** out() { return &image; }
    VipsImage* take() { return std::exchange(image, nullptr); }
};

// Moves the reference out of the holder, which is left empty and releases nothing.
std::shared_ptr<const State> adopt(Holder& holder)
{
    return std::make_shared<const State>(holder.take());
}

// Back to 8-bit RGBA after an operation that may have widened the format.
bool toUchar(VipsImage* in, Holder& out)
{
    // The cast clips to 0..255 and drops the fraction: 127.5 becomes 127, and 300 becomes 255.
    if (vips_cast_uchar(in, out.out(), nullptr)) {
        vips_error_clear();
        return false;
    }
    return true;
}

int pixels(double length)
{
    // At least 1, because libvips has no zero-sized images: 0.2 gives 1 and 2.5 gives 3.
    return std::max(1, static_cast<int>(std::lround(length)));
}

Rect unionOf(const Rect& a, const Rect& b)
{
    // Sizes cannot be merged directly; the far edges are compared and the size is derived from
    // them.
    double minX = std::min(a.origin.x, b.origin.x), minY = std::min(a.origin.y, b.origin.y);
    double maxX = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    double maxY = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return { { minX, minY }, { maxX - minX, maxY - minY } };
}

// `state` placed on a transparent canvas of `canvas` (both extents in the same plane).
bool embedded(const State& state, const Rect& extent, const Rect& canvas, Holder& out)
{
    int x = static_cast<int>(std::lround(extent.origin.x - canvas.origin.x));
    // Rows count from the top edge, so this is the distance between the two top edges. On a canvas
    // from y = 0 to 100, an extent at y = 10 with height 20 ends at 30 and starts at row 70. One
    // plane unit counts as one pixel here.
    int y = static_cast<int>(std::lround((canvas.origin.y + canvas.size.height) - (extent.origin.y + extent.size.height)));
    VipsArrayDouble* transparent = vips_array_double_newv(4, 0.0, 0.0, 0.0, 0.0);
    int failed = vips_embed(state.image, out.out(), x, y, pixels(canvas.size.width), pixels(canvas.size.height), "extend", VIPS_EXTEND_BACKGROUND,
        "background", transparent, nullptr);
    // The call holds its own reference to the array, so the local one is dropped whether it failed
    // or not.
    vips_area_unref(VIPS_AREA(transparent));
    if (failed)
        vips_error_clear();
    return !failed;
}

}

FilterImage::FilterImage() = default;
FilterImage::~FilterImage() = default;
FilterImage::FilterImage(const FilterImage&) = default;
FilterImage& FilterImage::operator=(const FilterImage&) = default;

FilterImage::FilterImage(std::shared_ptr<const State> state, Rect extent)
    : state_(std::move(state))
    , extent_(extent)
{
}

FilterImage FilterImage::fromImage(const Image& image)
{
    startImageLibrary();
    if (image.isEmpty())
        return {};
    Holder copy;
    // The pixels are copied, so the result does not depend on the lifetime of `image`.
    copy.image = vips_image_new_from_memory_copy(image.rgba().data(), image.rgba().size(), image.pixelWidth(), image.pixelHeight(), 4, VIPS_FORMAT_UCHAR);
    if (!copy.image)
        return {};
    // Raw memory says nothing about its colour space; later operations that convert colours go by
    // this tag.
    copy.image->Type = VIPS_INTERPRETATION_sRGB;
    // Starts at the plane's origin with one unit per pixel.
    return FilterImage(adopt(copy), { {}, { double(image.pixelWidth()), double(image.pixelHeight()) } });
}

FilterImage FilterImage::filled(const std::array<double, 4>& rgba, const Rect& extent)
{
    startImageLibrary();
    // Written as a negated test so that a NaN size is refused too; an infinite one has no pixel
    // count.
    if (!(extent.size.width > 0 && extent.size.height > 0) || !std::isfinite(extent.size.width) || !std::isfinite(extent.size.height))
        return {};
    Holder black, coloured;
    if (vips_black(black.out(), pixels(extent.size.width), pixels(extent.size.height), "bands", 4, nullptr)) {
        vips_error_clear();
        return {};
    }
    // Each band becomes in * a + b. With a = 0 only the colour remains: a component of 0.5 gives
    // 127.5, stored as 127.
    double a[4] = { 0, 0, 0, 0 };
    double b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = std::clamp(rgba[std::size_t(i)], 0.0, 1.0) * 255;
    if (vips_linear(black.image, coloured.out(), a, b, 4, nullptr)) {
        vips_error_clear();
        return {};
    }
    Holder result;
    if (!toUchar(coloured.image, result))
        return {};
    result.image->Type = VIPS_INTERPRETATION_sRGB;
    // Keeps the exact extent: a width of 10.4 stays 10.4 over a bitmap 10 pixels wide.
    return FilterImage(adopt(result), extent);
}

FilterImage FilterImage::translated(double dx, double dy) const
{
    if (!state_)
        return {};
    // Only the position changes, so the bitmap is shared and fractional offsets lose nothing until
    // images are combined.
    return FilterImage(state_, { { extent_.origin.x + dx, extent_.origin.y + dy }, extent_.size });
}

FilterImage FilterImage::scaled(double sx, double sy, Kernel kernel) const
{
    // Refuses zero, negative, NaN and infinite factors, so scaling cannot mirror.
    if (!state_ || !(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy))
        return {};
    // Premultiplied, so transparent pixels do not bleed their colour into the edges.
    Holder premultiplied, resized, straight, result;
    if (vips_premultiply(state_->image, premultiplied.out(), nullptr)
        || vips_resize(premultiplied.image, resized.out(), sx, "vscale", sy, "kernel",
            kernel == Kernel::lanczos3 ? VIPS_KERNEL_LANCZOS3 : VIPS_KERNEL_LINEAR, nullptr)
        || vips_unpremultiply(resized.image, straight.out(), nullptr)) {
        vips_error_clear();
        return {};
    }
    if (!toUchar(straight.image, result))
        return {};
    // Scales about the plane's origin, not the image's corner: with sx = 2, an extent at x = 10 of
    // width 20 moves to x = 20 with width 40.
    Rect extent { { extent_.origin.x * sx, extent_.origin.y * sy }, { extent_.size.width * sx, extent_.size.height * sy } };
    return FilterImage(adopt(result), extent);
}

FilterImage FilterImage::rotated(double radians) const
{
    if (!state_ || !std::isfinite(radians))
        return {};
    const double c = std::cos(radians), s = std::sin(radians);
    // The new extent is the box around the four corners turned about the plane's origin. A quarter
    // turn of a 4 by 2 extent at the origin sends (x, y) to (-y, x), giving x from -2 to 0 and y
    // from 0 to 4. The infinities make the first corner set all four limits.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (double x : { extent_.origin.x, extent_.origin.x + extent_.size.width })
        for (double y : { extent_.origin.y, extent_.origin.y + extent_.size.height }) {
            double rx = x * c - y * s, ry = x * s + y * c;
            minX = std::min(minX, rx);
            maxX = std::max(maxX, rx);
            minY = std::min(minY, ry);
            maxY = std::max(maxY, ry);
        }
    VipsArrayDouble* transparent = vips_array_double_newv(4, 0.0, 0.0, 0.0, 0.0);
    Holder turned, result;
    // Rows run downwards in the bitmap: a counter-clockwise turn in the plane is clockwise there.
    int failed = vips_rotate(state_->image, turned.out(), -radians * 180 / M_PI, "background", transparent, nullptr);
    vips_area_unref(VIPS_AREA(transparent));
    if (failed) {
        vips_error_clear();
        return {};
    }
    if (!toUchar(turned.image, result))
        return {};
    return FilterImage(adopt(result), { { minX, minY }, { maxX - minX, maxY - minY } });
}

FilterImage FilterImage::cropped(const Rect& rect) const
{
    if (!state_)
        return {};
    // Intersects the two rectangles; without an overlap of positive area the result is empty.
    double minX = std::max(rect.origin.x, extent_.origin.x), minY = std::max(rect.origin.y, extent_.origin.y);
    double maxX = std::min(rect.origin.x + rect.size.width, extent_.origin.x + extent_.size.width);
    double maxY = std::min(rect.origin.y + rect.size.height, extent_.origin.y + extent_.size.height);
    if (!(maxX > minX) || !(maxY > minY))
        return {};
    // Pixels per plane unit. This is not always 1, since the bitmap size was rounded and the
    // extent was not.
    const double sx = state_->width() / extent_.size.width, sy = state_->height() / extent_.size.height;
    // Floor and ceil widen the cut to whole pixels, and the clamps keep at least one column and
    // row inside the bitmap. For a 10 by 10 image at the origin, x from 2.5 to 5.5 gives columns 2
    // up to but not including 6. Rows count from the top edge, so y from 1 to 4 gives rows 6 up to
    // 9.
    int left = std::clamp(static_cast<int>(std::floor((minX - extent_.origin.x) * sx)), 0, state_->width() - 1);
    int right = std::clamp(static_cast<int>(std::ceil((maxX - extent_.origin.x) * sx)), left + 1, state_->width());
    int top = std::clamp(static_cast<int>(std::floor((extent_.origin.y + extent_.size.height - maxY) * sy)), 0, state_->height() - 1);
    int bottom = std::clamp(static_cast<int>(std::ceil((extent_.origin.y + extent_.size.height - minY) * sy)), top + 1, state_->height());
    Holder part;
    if (vips_crop(state_->image, part.out(), left, top, right - left, bottom - top, nullptr)) {
        vips_error_clear();
        return {};
    }
    // The extent is the intersection itself; the pixels cover it, at most a pixel wider.
    return FilterImage(adopt(part), { { minX, minY }, { maxX - minX, maxY - minY } });
}

FilterImage FilterImage::over(const FilterImage& background) const
{
    // An empty image on either side changes nothing: the other one is returned as it is.
    if (!state_)
        return background;
    if (!background.state_)
        return *this;
    // Both images are put on canvases of the same size so that their pixels line up. With this
    // image at (5, 5) and the background at (0, 0), both 10 by 10, the canvas is 15 by 15. This
    // image lands at column 5, row 0 and the background at column 0, row 5.
    Rect canvas = unionOf(extent_, background.extent_);
    Holder top, bottom, composed, result;
    if (!embedded(*state_, extent_, canvas, top) || !embedded(*background.state_, background.extent_, canvas, bottom))
        return {};
    // The first argument is the base and the second goes on top of it.
    if (vips_composite2(bottom.image, top.image, composed.out(), VIPS_BLEND_MODE_OVER, nullptr)) {
        vips_error_clear();
        return {};
    }
    if (!toUchar(composed.image, result))
        return {};
    return FilterImage(adopt(result), canvas);
}

FilterImage FilterImage::colorMatrix(const std::array<double, 16>& matrix, const std::array<double, 4>& bias) const
{
    if (!state_)
        return {};
    Holder coefficients, mixed, shifted, result;
    // Row i of the matrix holds the weights of the four input bands for output band i, so the
    // fourth row makes alpha.
    coefficients.image = vips_image_new_matrix_from_array(4, 4, matrix.data(), 16);
    double ones[4] = { 1, 1, 1, 1 };
    double offsets[4];
    // The bias is given on a 0..1 scale and the bands run to 255. With a red row of { 0.5, 0, 0, 0
    // } and a bias of 0.1, red 200 gives 100 + 25.5, stored as 125.
    for (int i = 0; i < 4; ++i)
        offsets[i] = bias[std::size_t(i)] * 255;
    if (!coefficients.image || vips_recomb(state_->image, mixed.out(), coefficients.image, nullptr)
        || vips_linear(mixed.image, shifted.out(), ones, offsets, 4, nullptr)) {
        vips_error_clear();
        return {};
    }
    if (!toUchar(shifted.image, result))
        return {};
    result.image->Type = VIPS_INTERPRETATION_sRGB;
    return FilterImage(adopt(result), extent_);
}

FilterImage FilterImage::gaussianBlur(double radius) const
{
    // Nothing to blur: a radius of zero, below zero or NaN returns the image unchanged, not an
    // empty one.
    if (!state_ || !(radius > 0))
        return *this;
    Holder blurred, result;
    // The radius is passed as the Gaussian's sigma, so the blur reaches further than `radius`
    // pixels. The bitmap keeps its size and so the extent stays valid.
    if (vips_gaussblur(state_->image, blurred.out(), radius, nullptr)) {
        vips_error_clear();
        return {};
    }
    if (!toUchar(blurred.image, result))
        return {};
    return FilterImage(adopt(result), extent_);
}

FilterImage FilterImage::sharpened(double radius, double amount) const
{
    if (!state_ || !(radius > 0))
        return *this;
    Holder sharp, srgb, result;
    // m2 is the gain in areas of strong change. An amount of 1 gives 3, the library's default, and
    // a negative amount counts as 0.
    if (vips_sharpen(state_->image, sharp.out(), "sigma", radius, "m2", std::max(0.0, amount) * 3, nullptr)
        || vips_colourspace(sharp.image, srgb.out(), VIPS_INTERPRETATION_sRGB, nullptr)) {
        vips_error_clear();
        return {};
    }
    if (!toUchar(srgb.image, result))
        return {};
    return FilterImage(adopt(result), extent_);
}

FilterImage FilterImage::maskedBy(const FilterImage& mask) const
{
    if (!state_ || !mask.state_)
        return {};
    // The mask's first band scales this image's alpha; the mask's own alpha is not read. Where the
    // mask does not reach, embedding fills in zeros, so the image becomes transparent there.
    Holder placed, coverage, colour, alpha, scaledAlpha, joined, result;
    if (!embedded(*mask.state_, mask.extent_, extent_, placed))
        return {};
    // The mask may have been embedded at the pixel size of this image's extent; match it exactly.
    Holder sized;
    if (vips_crop(placed.image, sized.out(), 0, 0, std::min(state_->width(), vips_image_get_width(placed.image)),
            std::min(state_->height(), vips_image_get_height(placed.image)), nullptr)
        || vips_extract_band(sized.image, coverage.out(), 0, nullptr) || vips_extract_band(state_->image, colour.out(), 0, "n", 3, nullptr)
        || vips_extract_band(state_->image, alpha.out(), 3, nullptr)) {
        vips_error_clear();
        return {};
    }
    Holder product, fitted;
    // The product of two 8-bit bands gets a wider format, so it does not overflow before the
    // division. Alpha 200 under mask value 128 gives 25600 / 255, about 100.4, stored as 100. The
    // embed then ensures the full bitmap size, with zero alpha where the mask fell short.
    if (vips_multiply(alpha.image, coverage.image, product.out(), nullptr) || vips_linear1(product.image, scaledAlpha.out(), 1.0 / 255, 0, nullptr)
        || vips_embed(scaledAlpha.image, fitted.out(), 0, 0, state_->width(), state_->height(), nullptr)
        || vips_bandjoin2(colour.image, fitted.image, joined.out(), nullptr)) {
        vips_error_clear();
        return {};
    }
    if (!toUchar(joined.image, result))
        return {};
    result.image->Type = VIPS_INTERPRETATION_sRGB;
    return FilterImage(adopt(result), extent_);
}

std::optional<Image> FilterImage::render() const
{
    if (!state_)
        return std::nullopt;
    // Takes the smaller of extent and bitmap and cuts fractions off, so no row or column beyond
    // the extent shows: 10.4 units over 11 pixels give 10. An extent under one unit gives 0 and no
    // image.
    int width = static_cast<int>(std::min<double>(extent_.size.width, state_->width()));
    int height = static_cast<int>(std::min<double>(extent_.size.height, state_->height()));
    if (width <= 0 || height <= 0)
        return std::nullopt;
    Holder part;
    if (vips_crop(state_->image, part.out(), 0, 0, width, height, nullptr)) {
        vips_error_clear();
        return std::nullopt;
    }
    std::size_t length = 0;
    // The recorded operations run here, so their errors can surface now. The buffer belongs to the
    // caller and must go back through g_free once copied.
    void* memory = vips_image_write_to_memory(part.image, &length);
    if (!memory) {
        vips_error_clear();
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(memory), static_cast<std::uint8_t*>(memory) + length);
    g_free(memory);
    return Image(width, height, std::move(bytes));
}

std::optional<Data> FilterImage::encoded(Format format, double quality, bool progressive) const
{
    // Encoding the rendered bitmap gives files the same size and pixels that render() returns,
    // before any lossy compression.
    auto bitmap = render();
    if (!bitmap)
        return std::nullopt;
    Holder image;
    image.image = vips_image_new_from_memory_copy(bitmap->rgba().data(), bitmap->rgba().size(), bitmap->pixelWidth(), bitmap->pixelHeight(), 4,
        VIPS_FORMAT_UCHAR);
    if (!image.image)
        return std::nullopt;
    image.image->Type = VIPS_INTERPRETATION_sRGB;
    // Maps 0..1 to the encoders' 1..100: 0.85 gives 85, 0 gives 1 and 1.5 gives 100. PNG and TIFF
    // do not use it.
    const int q = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
    void* buffer = nullptr;
    std::size_t length = 0;
    int failed = 0;
    switch (format) {
    case Format::png:
        failed = vips_pngsave_buffer(image.image, &buffer, &length, nullptr);
        break;
    case Format::jpeg: {
        // JPEG has no alpha, so the image is blended onto white first; a fully transparent pixel
        // comes out as 255, 255, 255. The background has three values because flattening removes
        // the fourth band.
        Holder flat;
        VipsArrayDouble* white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
        failed = vips_flatten(image.image, flat.out(), "background", white, nullptr);
        vips_area_unref(VIPS_AREA(white));
        if (!failed)
            failed = vips_jpegsave_buffer(flat.image, &buffer, &length, "Q", q, "interlace", progressive ? TRUE : FALSE, nullptr);
        break;
    }
    case Format::heif:
        failed = vips_heifsave_buffer(image.image, &buffer, &length, "Q", q, nullptr);
        break;
    case Format::tiff:
        failed = vips_tiffsave_buffer(image.image, &buffer, &length, nullptr);
        break;
    }
    if (failed || !buffer) {
        vips_error_clear();
        return std::nullopt;
    }
    // Copied before the release, since the encoder's buffer comes from GLib's allocator and Data
    // manages its own memory.
    Data data(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
    g_free(buffer);
    return data;
}

}
