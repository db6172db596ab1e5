/*
 * Renders SVG documents into straight RGBA images and produces other sizes of existing images.
 * Both fromSVG forms open the bytes with openSVG, require a usable intrinsicSize and rasterise
 * through draw, then attach a copy of the source to the Image. rendered() relies on that copy:
 * with it the document is drawn again at the new size, and without it the pixels are resampled by
 * scaledPixels. Input that cannot be parsed, measured or drawn gives an empty optional.
 */
#include "Platform/Image.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Platform {

namespace {

struct HandleDeleter {
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleDeleter>;

// Opened from the bytes with no base file: librsvg then refuses every external reference (images, styles,
// entities), so a picture cannot read local files or reach the network.
Handle openSVG(const Data& svg)
{
    if (svg.empty())
        return nullptr;
    // The stream borrows the bytes without copying them. That is enough because the synchronous
    // load has finished reading before the stream is released.
    GInputStream* stream = g_memory_input_stream_new_from_data(svg.data(), gssize(svg.size()), nullptr);
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
    g_object_unref(stream);
    if (error)
        g_error_free(error);
    // A failed load leaves a null handle, which the callers test for.
    return Handle(handle);
}

// Prefers the size the document states in pixels and falls back to its viewBox. A document without
// width and height but with viewBox 0 0 24 24 is taken as 24 x 24; with neither, there is no size
// to work from.
std::optional<Size> intrinsicSize(RsvgHandle* handle)
{
    double width = 0, height = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) && width > 0 && height > 0)
        return Size { width, height };
    gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
    RsvgLength lengthWidth {}, lengthHeight {};
    RsvgRectangle viewBox {};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &lengthWidth, &hasHeight, &lengthHeight, &hasViewBox, &viewBox);
    if (hasViewBox && viewBox.width > 0 && viewBox.height > 0)
        return Size { viewBox.width, viewBox.height };
    return std::nullopt;
}

// Draws the document into a width x height viewport (fitted, centred) and returns straight RGBA.
std::optional<std::vector<std::uint8_t>> draw(RsvgHandle* handle, int width, int height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports failure through the surface's status, not a null pointer, so even a failed
    // surface has to be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_t* cairo = cairo_create(surface);
    const RsvgRectangle viewport { 0, 0, double(width), double(height) };
    GError* error = nullptr;
    const bool drawn = rsvg_handle_render_document(handle, cairo, &viewport, &error);
    if (error)
        g_error_free(error);
    cairo_destroy(cairo);
    if (!drawn) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    // Pending drawing must reach the surface's memory before it is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo may pad its rows, so the source advances by stride while the output is packed at width
    // * 4 bytes.
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
        std::uint8_t* out = rgba.data() + std::size_t(y) * std::size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            // Cairo keeps native-endian premultiplied ARGB.
            const std::uint32_t pixel = row[x];
            const unsigned alpha = pixel >> 24;
            // Undoes the premultiplication with rounding: channel 64 at alpha 128 gives (64 * 255
            // + 64) / 128 = 128. Zero alpha yields 0 instead of dividing by zero, and the cap
            // stops a channel larger than its alpha from wrapping around in the byte.
            auto straight = [alpha](unsigned channel) { return std::uint8_t(alpha ? std::min(255u, (channel * 255 + alpha / 2) / alpha) : 0); };
            out[x * 4 + 0] = straight((pixel >> 16) & 0xff);
            out[x * 4 + 1] = straight((pixel >> 8) & 0xff);
            out[x * 4 + 2] = straight(pixel & 0xff);
            out[x * 4 + 3] = std::uint8_t(alpha);
        }
    }
    cairo_surface_destroy(surface);
    return rgba;
}

// Fits width x height inside the side cap, keeping the aspect; sides never below 1.
std::pair<int, int> capped(double width, double height)
{
    // The 1.0 means this never enlarges; a longer side of twice the cap gives scale 0.5. Very thin
    // pictures can round to nothing, so 300 x 0.4 within the cap becomes 300 x 1.
    const double scale = std::min(1.0, double(Image::maximumSVGSide) / std::max(width, height));
    return { std::max(1, int(std::lround(width * scale))), std::max(1, int(std::lround(height * scale))) };
}

std::optional<Image> scaledPixels(const Image& image, int width, int height)
{
    startImageLibrary();
    // Wraps the pixels without copying, so image must stay alive until source is released at the
    // end.
    VipsImage* source = vips_image_new_from_memory(image.rgba().data(), image.rgba().size(), image.pixelWidth(), image.pixelHeight(), 4, VIPS_FORMAT_UCHAR);
    if (!source) {
        vips_error_clear();
        return std::nullopt;
    }
    // Raw memory carries no colour meaning; the tag marks the bands as sRGB with the fourth as
    // alpha.
    source->Type = VIPS_INTERPRETATION_sRGB;
    // The thumbnailer scales premultiplied (transparent pixels lend no colour to the edges) to exactly the size.
    VipsImage* resized = nullptr;
    std::optional<Image> result;
    if (!vips_thumbnail_image(source, &resized, width, "height", height, "size", VIPS_SIZE_FORCE, nullptr)) {
        std::size_t length = 0;
        void* memory = vips_image_write_to_memory(resized, &length);
        // The shape is checked first because the Image constructor throws on a mismatch, whereas
        // this function reports failure as an empty result.
        if (memory && vips_image_get_width(resized) == width && vips_image_get_height(resized) == height
            && vips_image_get_bands(resized) == 4 && length == std::size_t(width) * std::size_t(height) * 4)
            result = Image(width, height, std::vector<std::uint8_t>(static_cast<std::uint8_t*>(memory), static_cast<std::uint8_t*>(memory) + length));
        // Runs after a failed write as well, since g_free accepts null.
        g_free(memory);
        g_object_unref(resized);
    }
    vips_error_clear();
    g_object_unref(source);
    return result;
}

}

std::optional<Image> Image::fromSVG(const Data& svg, int maxPixelSize)
{
    Handle handle = openSVG(svg);
    if (!handle)
        return std::nullopt;
    auto size = intrinsicSize(handle.get());
    if (!size)
        return std::nullopt;
    double width = size->width, height = size->height;
    // A positive maxPixelSize sets the longer side, up or down: 24 x 12 with 96 is scaled by 4 to
    // 96 x 48. Zero or less keeps the intrinsic size. The cap applies afterwards, so the result
    // can be smaller than asked.
    if (maxPixelSize > 0) {
        const double scale = double(maxPixelSize) / std::max(width, height);
        width *= scale;
        height *= scale;
    }
    const auto [pixelWidth, pixelHeight] = capped(width, height);
    auto pixels = draw(handle.get(), pixelWidth, pixelHeight);
    if (!pixels)
        return std::nullopt;
    Image image(pixelWidth, pixelHeight, std::move(*pixels));
    // Keeps the document with the image so that rendered() can redraw it sharply.
    image.svg_ = std::make_shared<const Data>(svg);
    return image;
}

std::optional<Image> Image::fromSVG(const Data& svg, int pixelWidth, int pixelHeight)
{
    // Exact sizes beyond the limit are refused, not shrunk, so a returned image has precisely the
    // requested sides.
    if (pixelWidth < 1 || pixelHeight < 1 || pixelWidth > maximumSVGSide || pixelHeight > maximumSVGSide)
        return std::nullopt;
    Handle handle = openSVG(svg);
    // The intrinsic size serves as a check here; its value does not affect the drawing.
    if (!handle || !intrinsicSize(handle.get()))
        return std::nullopt;
    auto pixels = draw(handle.get(), pixelWidth, pixelHeight);
    if (!pixels)
        return std::nullopt;
    Image image(pixelWidth, pixelHeight, std::move(*pixels));
    image.svg_ = std::make_shared<const Data>(svg);
    return image;
}

std::optional<Image> Image::rendered(int pixelWidth, int pixelHeight) const
{
    if (isEmpty() || pixelWidth < 1 || pixelHeight < 1 || pixelWidth > maximumSVGSide || pixelHeight > maximumSVGSide)
        return std::nullopt;
    std::optional<Image> result;
    // The document takes precedence even when the size is unchanged, so an image with SVG source
    // is always drawn anew.
    if (svg_) {
        Handle handle = openSVG(*svg_);
        if (!handle)
            return std::nullopt;
        auto pixels = draw(handle.get(), pixelWidth, pixelHeight);
        if (!pixels)
            return std::nullopt;
        result = Image(pixelWidth, pixelHeight, std::move(*pixels));
    } else if (pixelWidth == width_ && pixelHeight == height_) {
        // The copy shares the immutable pixel buffer. Its point size is dropped because the other
        // branches do not carry one over either.
        result = Image(*this);
        result->pointSize_.reset();
    } else {
        result = scaledPixels(*this, pixelWidth, pixelHeight);
    }
    if (result) {
        // Images built from bare pixels know neither of these. Without svg_, a further rendered()
        // call on the result would resample pixels instead of redrawing the document.
        result->isTemplate_ = isTemplate_;
        result->svg_ = svg_;
    }
    return result;
}

}
