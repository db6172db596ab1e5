/*
 * Scales, places, recolours and encodes pictures. Most functions take a FilterImage and return a
 * new one; tinting is the one that also changes its argument. For fit and fill, placedRect picks a
 * target rectangle and placed maps the picture's extent onto it. Looks are 4 by 4 colour matrices,
 * which blended lays over the untouched picture when a strength is given. The colour, blur,
 * sharpen and mask steps return their input when the filter gives an empty result.
 */
#include "TNZelvoExtensions/ImageProcessing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace TNZelvoExtensions::ImageProcessing {

namespace {

using Platform::Rect;

double minX(const Rect& r) { return r.origin.x; }
double minY(const Rect& r) { return r.origin.y; }
double midX(const Rect& r) { return r.origin.x + r.size.width / 2; }
double midY(const Rect& r) { return r.origin.y + r.size.height / 2; }

// Scaling can leave a fractional edge, so the result is cut to whole units: 1001 wide at 0.5 is
// 500.5 and is cropped to 500. The crop rectangle starts at the zero origin. If the crop comes out
// empty, as when a side truncates to 0, the uncropped result is returned.
FilterImage lanczos(const FilterImage& image, double scale)
{
    auto scaled = image.scaled(scale, scale, FilterImage::Kernel::lanczos3);
    if (scaled.isEmpty())
        return image;
    const auto& extent = image.extent();
    double width = std::trunc(extent.size.width * scale), height = std::trunc(extent.size.height * scale);
    auto cut = scaled.cropped({ {}, { width, height } });
    return cut.isEmpty() ? scaled : cut;
}

// Each row makes one output channel from red, green, blue and alpha. Three equal rows give grey,
// and since the weights add up to 1, a contrast of 1 leaves existing greys as they are. The last
// row passes alpha through.
std::array<double, 16> greyMatrix(double contrast)
{
    const double r = 0.299 * contrast, g = 0.587 * contrast, b = 0.114 * contrast;
    return { r, g, b, 0, r, g, b, 0, r, g, b, 0, 0, 0, 0, 1 };
}

// The look composed over the receiver at `amount` opacity.
FilterImage blended(const FilterImage& image, const FilterImage& look, double amount)
{
    // On opaque pixels an amount of 0.25 gives a quarter of the look and three quarters of the
    // picture.
    return opacity(look, amount).over(image);
}

// Fit takes the smaller of the two ratios and fill the larger. An extent of 400 by 200 in a 100 by
// 100 rectangle at the origin has ratios 0.25 and 0.5: fit gives 100 by 50 at (0, 25), fill gives
// 200 by 100 at (-50, 0). Only the size of the extent matters, not its origin.
Rect placedRect(const Rect& extent, const Rect& rect, bool filling)
{
    double k = rect.size.width / extent.size.width;
    double other = rect.size.height / extent.size.height;
    // A width ratio of 0/0 is NaN and would make both comparisons false, so the height ratio is
    // used instead.
    if (std::isnan(k) || (filling ? other > k : other < k))
        k = other;
    Rect result;
    result.size.width = std::floor(k * extent.size.width);
    result.size.height = std::floor(k * extent.size.height);
    // Centre and origin are both rounded down to keep the rectangle on whole units: a height of 75
    // inside 100 starts at floor(50 - 37.5) = 12.
    result.origin.x = std::floor(std::floor(midX(rect)) - result.size.width / 2);
    result.origin.y = std::floor(std::floor(midY(rect)) - result.size.height / 2);
    return result;
}

// Maps the extent onto `target` by its corner (fit) or centre (fill).
FilterImage placed(const FilterImage& image, const Rect& target, bool byCentre)
{
    const auto& extent = image.extent();
    // The two factors are computed separately because the target sides were rounded down on their
    // own and may no longer have exactly the extent's proportions.
    double sx = target.size.width / extent.size.width, sy = target.size.height / extent.size.height;
    // The picture is moved to the zero origin before scaling, as its offset would otherwise be
    // scaled along with it.
    if (byCentre)
        return image.translated(-midX(extent), -midY(extent)).scaled(sx, sy).translated(midX(target), midY(target));
    return image.translated(-minX(extent), -minY(extent)).scaled(sx, sy).translated(minX(target), minY(target));
}

}

std::optional<FilterImage> ciImage(const Image& image)
{
    if (image.isEmpty())
        return std::nullopt;
    return FilterImage::fromImage(image);
}

std::optional<Image> cgImage(const Image& image)
{
    if (image.isEmpty())
        return std::nullopt;
    // Only pixel dimensions and bytes are handed over, so a template flag or display size set on
    // the source is not passed on.
    return Image(image.pixelWidth(), image.pixelHeight(), image.rgba());
}

Image resizingTo(const Image& image, double side)
{
    return image.withSize({ side, side });
}

Image resizingTo(const Image& image, Platform::Size size)
{
    return image.withSize(size);
}

Image roundedRect(int width, int height, double cornerRadius, const Color& color)
{
    // Negative sides count as 0, and an empty shape returns before any cairo surface is made.
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
    if (width == 0 || height == 0)
        return Image(width, height, std::move(rgba));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(surface);
    // The radius is limited to half the shorter side, or the corner arcs would overlap: 100 by 40
    // with radius 50 uses 20, which turns the short ends into half circles.
    double r = std::clamp(cornerRadius, 0.0, std::min(width, height) / 2.0);
    cairo_new_sub_path(cairo);
    // The arcs run clockwise from the top right corner, with y pointing down. cairo_arc draws a
    // line from the current point to the start of its arc, which supplies the straight sides.
    cairo_arc(cairo, width - r, r, r, -M_PI / 2, 0);
    cairo_arc(cairo, width - r, height - r, r, 0, M_PI / 2);
    cairo_arc(cairo, r, height - r, r, M_PI / 2, M_PI);
    cairo_arc(cairo, r, r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cairo);
    cairo_set_source_rgba(cairo, color[0], color[1], color[2], color[3]);
    cairo_fill(cairo);
    cairo_destroy(cairo);
    // Cairo requires a flush before the pixel memory is read directly. That memory belongs to the
    // surface, which is therefore destroyed only after the loop.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are stride bytes apart, which can be more than width * 4. Each pixel is a
            // native-endian 32-bit value with alpha in the top byte.
            std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride))[x];
            std::uint32_t alpha = pixel >> 24;
            // Cairo stores colours multiplied by alpha, while the output holds them undivided by
            // coverage, so this reverses the multiplication with rounding: 64 at alpha 128 gives
            // (64 * 255 + 64) / 128 = 128. Alpha 0 gives 0 and avoids a division by zero.
            auto straight = [alpha](std::uint32_t c) -> std::uint8_t { return alpha ? std::uint8_t((c * 255 + alpha / 2) / alpha) : 0; };
            auto* out = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            out[0] = straight((pixel >> 16) & 0xFF);
            out[1] = straight((pixel >> 8) & 0xFF);
            out[2] = straight(pixel & 0xFF);
            out[3] = std::uint8_t(alpha);
        }
    cairo_surface_destroy(surface);
    return Image(width, height, std::move(rgba));
}

Image tinting(Image& receiver, const Color& color)
{
    // The flag is set on the caller's own picture and stays set, even when that picture is empty;
    // only the tinted result below has it cleared.
    if (!receiver.isTemplate())
        receiver.setTemplate(true);
    if (receiver.isEmpty())
        return receiver;
    // Source-in: the colour where the picture is, weighted by its coverage.
    std::vector<std::uint8_t> rgba(receiver.rgba().size());
    const auto& source = receiver.rgba();
    const auto channel = [](double value) { return std::uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = channel(color[0]);
        rgba[i + 1] = channel(color[1]);
        rgba[i + 2] = channel(color[2]);
        // Every pixel gets the same colour and only alpha follows the picture: a source alpha of
        // 200 with a colour alpha of 0.5 gives 100.
        rgba[i + 3] = std::uint8_t(std::lround(source[i + 3] * std::clamp(color[3], 0.0, 1.0)));
    }
    // The constructor receives pixel dimensions, so withSize puts the receiver's display size
    // back.
    Image tinted = Image(receiver.pixelWidth(), receiver.pixelHeight(), std::move(rgba)).withSize(receiver.size());
    tinted.setTemplate(false);
    return tinted;
}

FilterImage resizeTo(const FilterImage& image, double maximum)
{
    const auto& size = image.extent().size;
    double longer = std::max(size.width, size.height);
    // Only shrinks: 4000 by 3000 with a maximum of 1000 is scaled by 0.25 to 1000 by 750, while a
    // picture already within the limit comes back unchanged.
    if (maximum < longer)
        return lanczos(image, maximum / longer);
    return image;
}

FilterImage resize(const FilterImage& image, double, double scale)
{
    return lanczos(image, scale);
}

FilterImage stretchToFill(const FilterImage& image, const Platform::Rect& rect)
{
    const auto& extent = image.extent();
    auto scaled = image.scaled(rect.size.width / extent.size.width, rect.size.height / extent.size.height);
    // The shift is measured from the scaled extent, because scaling also moves an origin that is
    // not zero.
    return scaled.translated(minX(rect) - minX(scaled.extent()), minY(rect) - minY(scaled.extent()));
}

FilterImage stretchToMatch(const FilterImage& image, const FilterImage& other)
{
    return stretchToFill(image, other.extent());
}

FilterImage scaleToFit(const FilterImage& image, const Platform::Rect& rect)
{
    const auto& extent = image.extent();
    // Each axis has its own factor, so proportions can change, and nothing is moved to the
    // rectangle's origin. fit keeps the proportions, apart from rounding, and does the placing.
    return image.scaled(rect.size.width / extent.size.width, rect.size.height / extent.size.height);
}

FilterImage alignTo(const FilterImage& image, const Platform::Rect& rect)
{
    return image.translated(minX(rect) - minX(image.extent()), minY(rect) - minY(image.extent()));
}

FilterImage scaleBy(const FilterImage& image, double x, double y)
{
    return image.scaled(x, y);
}

FilterImage scaleBy(const FilterImage& image, double factor)
{
    return image.scaled(factor, factor);
}

FilterImage moveBy(const FilterImage& image, double x, double y)
{
    return image.translated(x, y);
}

FilterImage rotateBy(const FilterImage& image, double radians)
{
    return image.rotated(radians);
}

FilterImage rotate(const FilterImage& image, double degrees)
{
    const auto& extent = image.extent();
    // The centre is moved to the zero origin first so that the picture turns about its middle. It
    // is not moved back, so the result stays centred on the origin; rotateBy turns without any
    // shift.
    return image.translated(-midX(extent), -midY(extent)).rotated(degrees * M_PI / 180);
}

double scaledTo(const FilterImage& image, const FilterImage& other, Direction direction)
{
    // Gives the factor, not a picture: a 200 wide image against a 50 wide other yields 0.25
    // horizontally.
    return direction == Direction::horizontal ? other.extent().size.width / image.extent().size.width
                                              : other.extent().size.height / image.extent().size.height;
}

Platform::Rect fittedRect(const Platform::Rect& extent, const Platform::Rect& rect)
{
    return placedRect(extent, rect, false);
}

Platform::Rect fillingRect(const Platform::Rect& extent, const Platform::Rect& rect)
{
    return placedRect(extent, rect, true);
}

FilterImage fit(const FilterImage& image, const Platform::Rect& rect)
{
    return placed(image, fittedRect(image.extent(), rect), false);
}

FilterImage fill(const FilterImage& image, const Platform::Rect& rect)
{
    return placed(image, fillingRect(image.extent(), rect), true);
}

FilterImage mono(const FilterImage& image)
{
    auto result = image.colorMatrix(greyMatrix(1));
    return result.isEmpty() ? image : result;
}

FilterImage photoEffectNoir(const FilterImage& image)
{
    // Grey with more contrast: stretched about the middle.
    auto result = image.colorMatrix(greyMatrix(1.35), { -0.175, -0.175, -0.175, 0 });
    return result.isEmpty() ? image : result;
}

FilterImage photoEffectProcess(const FilterImage& image)
{
    // A cool, slightly crossed look: blue and green lifted, red held back.
    auto result = image.colorMatrix({ 0.88, 0.05, 0.0, 0, 0.02, 0.95, 0.05, 0, 0.0, 0.08, 1.0, 0, 0, 0, 0, 1 }, { 0.0, 0.02, 0.06, 0 });
    return result.isEmpty() ? image : result;
}

FilterImage photoEffectInstant(const FilterImage& image)
{
    // A warm, faded print: lifted blacks, yellowed whites.
    auto result = image.colorMatrix({ 0.95, 0.05, 0.0, 0, 0.02, 0.9, 0.03, 0, 0.0, 0.05, 0.78, 0, 0, 0, 0, 1 }, { 0.05, 0.04, 0.03, 0 });
    return result.isEmpty() ? image : result;
}

FilterImage sepia(const FilterImage& image, double intensity)
{
    if (intensity == 0)
        return image;
    const double k = std::clamp(intensity, 0.0, 1.0);
    // Moves each entry from the identity matrix towards the sepia one: at 0.5 the first entry is
    // 0.5 * 0.393 + 0.5 * 1 = 0.6965. A negative intensity is clamped to 0 and yields the
    // identity.
    auto mix = [k](double sepiaValue, double identity) { return k * sepiaValue + (1 - k) * identity; };
    std::array<double, 16> matrix {
        mix(0.393, 1), mix(0.769, 0), mix(0.189, 0), 0,
        mix(0.349, 0), mix(0.686, 1), mix(0.168, 0), 0,
        mix(0.272, 0), mix(0.534, 0), mix(0.131, 1), 0,
        0, 0, 0, 1,
    };
    auto result = image.colorMatrix(matrix);
    return result.isEmpty() ? image : result;
}

FilterImage blur(const FilterImage& image, double radius)
{
    if (radius == 0)
        return image;
    auto result = image.gaussianBlur(radius);
    return result.isEmpty() ? image : result;
}

FilterImage sharpen(const FilterImage& image, double radius)
{
    if (radius == 0)
        return image;
    auto result = image.sharpened(radius, radius);
    return result.isEmpty() ? image : result;
}

FilterImage vibrance(const FilterImage& image, double intensity)
{
    // Saturation raised (or lowered) about the luminance.
    const double s = 1 + intensity;
    // Each row adds up to 1, so greys keep their value. An intensity of 0 gives the identity, and
    // -1 gives the same matrix as mono.
    const double r = 0.299 * (1 - s), g = 0.587 * (1 - s), b = 0.114 * (1 - s);
    auto result = image.colorMatrix({ r + s, g, b, 0, r, g + s, b, 0, r, g, b + s, 0, 0, 0, 0, 1 });
    return result.isEmpty() ? image : result;
}

FilterImage opacity(const FilterImage& image, double alpha)
{
    // Multiplies the existing alpha, so pixels that are already half transparent become a quarter
    // at 0.5.
    auto result = image.colorMatrix({ 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, alpha });
    return result.isEmpty() ? image : result;
}

FilterImage desaturate(const FilterImage& image, double amount)
{
    if (amount == 0)
        return image;
    return blended(image, mono(image), amount);
}

FilterImage noir(const FilterImage& image, double intensity)
{
    return blended(image, photoEffectNoir(image), intensity);
}

FilterImage vintage(const FilterImage& image, double intensity)
{
    // The sign picks the look and the magnitude its strength: 0.4 is the warm look at 0.4, -0.4
    // the cool one at 0.4. Zero takes the second path with strength 0.
    if (intensity > 0)
        return blended(image, photoEffectInstant(image), intensity);
    return blended(image, photoEffectProcess(image), std::fabs(intensity));
}

FilterImage padding(const FilterImage& image, double width, double height)
{
    const auto& extent = image.extent();
    // The clear background is what enlarges the extent: 100 by 50 padded by 10 and 5 becomes 120
    // by 60. It starts at the zero origin, so a picture that also starts there gets equal margins
    // on opposite sides.
    auto background = FilterImage::filled({ 0, 0, 0, 0 }, { {}, { extent.size.width + 2 * width, extent.size.height + 2 * height } });
    return image.translated(width, height).over(background);
}

FilterImage padding(const FilterImage& image, double percent)
{
    const auto& extent = image.extent();
    // Each side takes the percentage of its own length: 10 percent of 100 by 50 adds 10 left and
    // right and 5 above and below.
    return padding(image, extent.size.width * percent / 100, extent.size.height * percent / 100);
}

FilterImage backgroundColor(const FilterImage& image, const Color& color)
{
    // The fill has the picture's own extent, so the size stays the same and the colour shows only
    // where the picture is not opaque.
    return image.over(FilterImage::filled(color, image.extent()));
}

FilterImage roundedCorners(const FilterImage& image, double radius)
{
    const auto& extent = image.extent();
    // Rounded up so that the mask also covers a fractional edge: a width of 99.5 gets a mask 100
    // wide.
    int width = static_cast<int>(std::ceil(extent.size.width)), height = static_cast<int>(std::ceil(extent.size.height));
    if (width <= 0 || height <= 0)
        return image;
    // The rounded rectangle's coverage, in the red channel that scales the receiver's alpha.
    auto shape = roundedRect(width, height, radius, { 1, 1, 1, 1 });
    std::vector<std::uint8_t> coverage = shape.rgba();
    // In the white shape red is 255 wherever alpha is above 0, so the soft corner edge exists only
    // in alpha until it is copied over.
    for (std::size_t i = 0; i < coverage.size(); i += 4)
        coverage[i] = coverage[i + 1] = coverage[i + 2] = coverage[i + 3];
    auto mask = FilterImage::fromImage(Image(width, height, std::move(coverage)));
    // The mask is built at the zero origin and has to be moved to where the picture lies.
    auto placedMask = mask.translated(extent.origin.x, extent.origin.y);
    auto result = image.maskedBy(placedMask);
    return result.isEmpty() ? image : result;
}

FilterImage roundedCornersPercent(const FilterImage& image, double percent)
{
    const auto& size = image.extent().size;
    // 50 percent of the shorter side already gives fully round ends; roundedRect limits anything
    // larger to that.
    return roundedCorners(image, std::min(size.width, size.height) * percent / 100);
}

std::optional<Platform::Data> pngData(const FilterImage& image, double)
{
    return image.encoded(FilterImage::Format::png);
}

std::optional<Platform::Data> jpegData(const FilterImage& image, double quality, bool progressive)
{
    return image.encoded(FilterImage::Format::jpeg, quality, progressive);
}

std::optional<Platform::Data> heifData(const FilterImage& image, double quality)
{
    // Quality has a floor of 0.5 here, so 0.2 is encoded as 0.5; jpegData passes its value on
    // unchanged.
    return image.encoded(FilterImage::Format::heif, std::max(0.5, quality));
}

std::optional<Platform::Data> tiffData(const FilterImage& image, double)
{
    return image.encoded(FilterImage::Format::tiff);
}

std::optional<Image> cgImage(const FilterImage& image)
{
    return image.render();
}

}
