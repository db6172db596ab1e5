#pragma once

#include "TNZelvoExtensions/Geometry.h"

#include <Platform/Data.h>
#include <Platform/FilterImage.h>
#include <Platform/Image.h>

#include <array>
#include <optional>

// Operations on pictures and filter images for exports, previews and the inspector. Each returns a new
// value (only `tinting` also marks its receiver). Geometry follows the filter plane: y points up, extents
// may sit at negative or fractional origins. The photo effects are looks approximated by colour matrices.
namespace TNZelvoExtensions::ImageProcessing {

using Platform::FilterImage;
using Platform::Image;
/// Straight RGBA, 0 to 1.
using Color = std::array<double, 4>;

// Pictures ---------------------------------------------------------------------------------------------

/// The picture as a filter image at the origin; none for an empty picture.
std::optional<FilterImage> ciImage(const Image& image);
/// The picture's bitmap; none for an empty picture.
std::optional<Image> cgImage(const Image& image);
/// A copy drawn at side x side points (pixels untouched).
Image resizingTo(const Image& image, double side);
Image resizingTo(const Image& image, Platform::Size size);
/// A width x height picture filled by a rounded rectangle of the colour (drawn by cairo).
Image roundedRect(int width, int height, double cornerRadius, const Color& color);
/// Marks `receiver` a template, and gives a copy (not a template) filled with the colour wherever the
/// receiver is opaque (source-in).
Image tinting(Image& receiver, const Color& color);

// Geometry of filter images ----------------------------------------------------------------------------

/// Lanczos-scaled so the larger side is `maximum` when it exceeds it; sides of the result cut to whole
/// pixels. Otherwise the receiver.
FilterImage resizeTo(const FilterImage& image, double maximum);
/// Lanczos-scaled by `scale`. The aspect ratio has no effect (kept for callers that pass one).
FilterImage resize(const FilterImage& image, double aspectRatio, double scale);
FilterImage stretchToFill(const FilterImage& image, const Platform::Rect& rect);
FilterImage stretchToMatch(const FilterImage& image, const FilterImage& other);
FilterImage scaleToFit(const FilterImage& image, const Platform::Rect& rect);
FilterImage alignTo(const FilterImage& image, const Platform::Rect& rect);
FilterImage scaleBy(const FilterImage& image, double x, double y);
FilterImage scaleBy(const FilterImage& image, double factor);
FilterImage moveBy(const FilterImage& image, double x, double y);
FilterImage rotateBy(const FilterImage& image, double radians);
/// Centred on the origin, then turned by `degrees`.
FilterImage rotate(const FilterImage& image, double degrees);
double scaledTo(const FilterImage& image, const FilterImage& other, Direction direction);
/// The rectangle of `extent` fitted into (or filling) `rect`: centred, aspect kept, sides floored.
Platform::Rect fittedRect(const Platform::Rect& extent, const Platform::Rect& rect);
Platform::Rect fillingRect(const Platform::Rect& extent, const Platform::Rect& rect);
FilterImage fit(const FilterImage& image, const Platform::Rect& rect);
FilterImage fill(const FilterImage& image, const Platform::Rect& rect);

// Photo effects --------------------------------------------------------------------------------------------

FilterImage mono(const FilterImage& image);
FilterImage photoEffectProcess(const FilterImage& image);
FilterImage photoEffectInstant(const FilterImage& image);
FilterImage photoEffectNoir(const FilterImage& image);
/// 0 gives the receiver.
FilterImage sepia(const FilterImage& image, double intensity);
FilterImage blur(const FilterImage& image, double radius);
FilterImage sharpen(const FilterImage& image, double radius);
FilterImage vibrance(const FilterImage& image, double intensity);
/// Alpha multiplied by `alpha`.
FilterImage opacity(const FilterImage& image, double alpha);
FilterImage desaturate(const FilterImage& image, double amount);
FilterImage noir(const FilterImage& image, double intensity);
/// Instant look above 0, process look below, at the intensity's absolute value.
FilterImage vintage(const FilterImage& image, double intensity);

// Composition ------------------------------------------------------------------------------------------

/// A transparent border of w and h around the picture, which moves to (w, h).
FilterImage padding(const FilterImage& image, double width, double height);
FilterImage padding(const FilterImage& image, double percent);
FilterImage backgroundColor(const FilterImage& image, const Color& color);
/// Transparent outside a rounded rectangle over the extent.
FilterImage roundedCorners(const FilterImage& image, double radius);
FilterImage roundedCornersPercent(const FilterImage& image, double percent);

// Encoders (none when the bitmap or the encoding fails) -----------------------------------------------------

/// Quality has no effect on PNG (it is lossless).
std::optional<Platform::Data> pngData(const FilterImage& image, double quality);
std::optional<Platform::Data> jpegData(const FilterImage& image, double quality, bool progressive);
/// Quality at least 0.5.
std::optional<Platform::Data> heifData(const FilterImage& image, double quality);
/// Quality has no effect on TIFF.
std::optional<Platform::Data> tiffData(const FilterImage& image, double quality);
/// The bitmap of the extent, sides cut to whole pixels.
std::optional<Image> cgImage(const FilterImage& image);

}
