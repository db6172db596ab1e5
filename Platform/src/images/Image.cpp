/*
 * Decodes encoded pictures through libvips into straight 8-bit RGBA and writes such pixels back
 * out as PNG. ImageSource::create checks the header and keeps the bytes encoded; image(),
 * thumbnail() and scaledDown() each decode afresh from those bytes and finish in toImage. The
 * Image that comes out holds its own pixels and no longer needs the source. libvips must be
 * running first, so create and pngData call startImageLibrary before anything else. Undecodable
 * input gives an empty result, while a failed start or a failed PNG encoding throws.
 */
#include "Platform/Image.h"

#include <vips/vips.h>

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

namespace Platform {

namespace {

// Owns one reference to a libvips image, so early returns and exceptions release it. Copying is
// deleted because two holders of the same reference would release it twice.
struct VipsImageHolder {
    VipsImage* image = nullptr;
    VipsImageHolder() = default;
    explicit VipsImageHolder(VipsImage* i) : image(i) { }
    ~VipsImageHolder()
    {
        if (image)
            g_object_unref(image);
    }
    VipsImageHolder(const VipsImageHolder&) = delete;
    VipsImageHolder& operator=(const VipsImageHolder&) = delete;
    // For libvips output arguments. Use it on an empty holder: the pointer is overwritten without
    // releasing what was there.
    VipsImage** out() { return &image; }
};

std::string lastVipsError()
{
    // libvips appends to one error buffer, so the text is copied and then cleared; otherwise the
    // next failure would repeat this one.
    std::string message = vips_error_buffer();
    vips_error_clear();
    return message;
}

// Turns any decoded picture into 8-bit sRGB with alpha and copies its pixels out.
std::optional<Image> toImage(VipsImage* source)
{
    VipsImageHolder srgb;
    if (vips_colourspace(source, srgb.out(), VIPS_INTERPRETATION_sRGB, nullptr)) {
        vips_error_clear();
        return std::nullopt;
    }
    VipsImageHolder withAlpha;
    // Both branches leave withAlpha owning a reference. When alpha is already there the same image
    // sits in two holders, so it needs the extra g_object_ref to balance their two releases.
    if (vips_image_hasalpha(srgb.image)) {
        g_object_ref(srgb.image);
        withAlpha.image = srgb.image;
    } else if (vips_addalpha(srgb.image, withAlpha.out(), nullptr)) {
        vips_error_clear();
        return std::nullopt;
    }
    VipsImageHolder eightBit;
    if (vips_cast_uchar(withAlpha.image, eightBit.out(), nullptr)) {
        vips_error_clear();
        return std::nullopt;
    }
    VipsImageHolder fourBands;
    // Keeps R, G, B and alpha and drops further bands, because the Image constructor insists on
    // exactly four bytes per pixel.
    if (vips_extract_band(eightBit.image, fourBands.out(), 0, "n", 4, nullptr)) {
        vips_error_clear();
        return std::nullopt;
    }
    std::size_t length = 0;
    void* memory = vips_image_write_to_memory(fourBands.image, &length);
    if (!memory) {
        vips_error_clear();
        return std::nullopt;
    }
    std::vector<std::uint8_t> pixels(static_cast<std::uint8_t*>(memory), static_cast<std::uint8_t*>(memory) + length);
    g_free(memory);
    return Image(vips_image_get_width(fourBands.image), vips_image_get_height(fourBands.image), std::move(pixels));
}

}

void startImageLibrary()
{
    // A start is tried once per process. A failure is remembered in started, so later calls throw
    // too instead of trying again.
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        if (VIPS_INIT("zelvo")) {
            started = false;
            return;
        }
        // Outside files must never reach loaders that shell out or parse formats nobody hardened.
        vips_block_untrusted_set(TRUE);
        for (const char* loader : { "VipsForeignLoadMagick", "VipsForeignLoadMat", "VipsForeignLoadFits", "VipsForeignLoadOpenslide" })
            vips_operation_block_set(loader, TRUE);
        // With a limit of 0 libvips keeps no finished operations for reuse, so results do not
        // linger in its cache between calls.
        vips_cache_set_max(0);
        started = true;
    });
    if (!started)
        throw std::runtime_error("the image library could not start");
}

Image::Image(int pixelWidth, int pixelHeight, std::vector<std::uint8_t> rgba)
    : width_(pixelWidth)
    , height_(pixelHeight)
{
    // The sign checks come first, since a negative side cast to size_t would become huge. A 2 x 3
    // image needs 2 * 3 * 4 = 24 bytes; 0 x 0 with no bytes is accepted.
    if (pixelWidth < 0 || pixelHeight < 0 || rgba.size() != std::size_t(pixelWidth) * std::size_t(pixelHeight) * 4)
        throw std::invalid_argument("image pixels do not match its size");
    pixels_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba));
}

const std::vector<std::uint8_t>& Image::rgba() const
{
    // An image without pixels still has to return a reference, so it points at one shared empty
    // vector.
    static const std::vector<std::uint8_t> none;
    return pixels_ ? *pixels_ : none;
}

std::uint32_t Image::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw std::out_of_range("pixel outside the image");
    // Rows are packed without padding: in an image 10 wide, pixel (2, 1) starts at byte (1 * 10 +
    // 2) * 4 = 48.
    const std::uint8_t* p = pixels_->data() + (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4;
    // Red ends up in the top byte and alpha in the lowest: bytes 255, 128, 0, 255 give 0xFF8000FF.
    // The casts keep the shift by 24 out of signed int.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::optional<Image> Image::fromData(const Data& data)
{
    auto source = ImageSource::create(data);
    if (!source)
        return std::nullopt;
    return source->image();
}

Data Image::pngData() const
{
    startImageLibrary();
    if (isEmpty())
        throw std::runtime_error("an empty image has no PNG form");
    // The pixels may have been passed straight to the constructor, so a raw four-band image is
    // built from a copy of them.
    VipsImageHolder image(vips_image_new_from_memory_copy(pixels_->data(), pixels_->size(), width_, height_, 4, VIPS_FORMAT_UCHAR));
    if (!image.image)
        throw std::runtime_error("PNG encoding failed: " + lastVipsError());
    image.image->Type = VIPS_INTERPRETATION_sRGB;
    void* buffer = nullptr;
    std::size_t length = 0;
    if (vips_pngsave_buffer(image.image, &buffer, &length, nullptr))
        throw std::runtime_error("PNG encoding failed: " + lastVipsError());
    // The encoder's buffer belongs to GLib, so it is copied into the result and then released with
    // g_free.
    Data result(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
    g_free(buffer);
    return result;
}

// Keeps the encoded bytes for as long as the source lives, because each decoding method starts
// from them again.
struct ImageSource::State {
    Data data;
    ImageProperties properties;
    std::string loader;
};

ImageSource::ImageSource(std::unique_ptr<State> state)
    : state_(std::move(state))
{
}

// Defined here because destroying the unique_ptr needs the complete State.
ImageSource::~ImageSource() = default;

std::shared_ptr<ImageSource> ImageSource::create(Data data)
{
    startImageLibrary();
    if (data.empty())
        return nullptr;
    // The format is recognised from the bytes themselves; when no loader claims them, the caller
    // gets null rather than an exception.
    const char* loader = vips_foreign_find_load_buffer(data.data(), data.size());
    if (!loader) {
        vips_error_clear();
        return nullptr;
    }
    // Opening reads the header only; pixels are decoded when the image is written out.
    VipsImageHolder header(vips_image_new_from_buffer(data.data(), data.size(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
    if (!header.image) {
        vips_error_clear();
        return nullptr;
    }
    auto state = std::make_unique<State>();
    // These are the stored sides, before orientation. A photo stored as 4000 x 3000 with
    // orientation 6 reports that size here, though image() returns it upright as 3000 x 4000.
    state->properties.pixelWidth = vips_image_get_width(header.image);
    state->properties.pixelHeight = vips_image_get_height(header.image);
    state->properties.hasAlpha = vips_image_hasalpha(header.image);
    int orientation = 1;
    // A missing, unreadable or out-of-range tag, such as 0 or 9, leaves the default orientation of
    // the properties in place.
    if (vips_image_get_typeof(header.image, VIPS_META_ORIENTATION) && !vips_image_get_int(header.image, VIPS_META_ORIENTATION, &orientation)
        && orientation >= 1 && orientation <= 8)
        state->properties.orientation = orientation;
    vips_error_clear();
    state->loader = loader;
    state->data = std::move(data);
    return std::make_shared<ImageSource>(std::move(state));
}

std::optional<ImageProperties> ImageSource::properties() const
{
    return state_->properties;
}

const Data& ImageSource::data() const
{
    return state_->data;
}

std::optional<Image> ImageSource::thumbnail(int maxPixelSize) const
{
    if (maxPixelSize <= 0)
        return std::nullopt;
    VipsImageHolder thumbnail;
    // vips_thumbnail_buffer shrinks on load (JPEG, WebP, HEIF, SVG) and applies the orientation.
    if (vips_thumbnail_buffer(const_cast<std::uint8_t*>(state_->data.data()), state_->data.size(), thumbnail.out(), maxPixelSize,
            "height", maxPixelSize, "size", VIPS_SIZE_DOWN, nullptr)) {
        vips_error_clear();
        return std::nullopt;
    }
    return toImage(thumbnail.image);
}

// Returns exactly the requested sides, measured on the upright picture, and enlarges if they
// exceed it. For 1000 x 667 scaled to 300 x 200, the exact height of 200.1 is forced to 200.
std::optional<Image> ImageSource::scaledDown(int pixelWidth, int pixelHeight) const
{
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return std::nullopt;
    VipsImageHolder scaled;
    // Forced to the box: the caller's sides keep the aspect, so this only settles the last fraction of a pixel.
    if (vips_thumbnail_buffer(const_cast<std::uint8_t*>(state_->data.data()), state_->data.size(), scaled.out(), pixelWidth,
            "height", pixelHeight, "size", VIPS_SIZE_FORCE, nullptr)) {
        vips_error_clear();
        return std::nullopt;
    }
    return toImage(scaled.image);
}

std::optional<Image> ImageSource::image() const
{
    VipsImageHolder loaded(vips_image_new_from_buffer(state_->data.data(), state_->data.size(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
    if (!loaded.image) {
        vips_error_clear();
        return std::nullopt;
    }
    VipsImageHolder rotated;
    // Turns the pixels upright according to the orientation tag, so that the result matches what
    // the thumbnail paths deliver.
    if (vips_autorot(loaded.image, rotated.out(), nullptr)) {
        vips_error_clear();
        return std::nullopt;
    }
    return toImage(rotated.image);
}

}
