#pragma once

#include "Platform/Data.h"
#include "Platform/Geometry.h"

#include <array>
#include <memory>
#include <optional>

namespace Platform {

class Image;

/// A picture to be filtered and composed: pixels plus an extent in a plane whose y axis points up, with an
/// origin that may be negative or fractional. Operations compose lazily (the image library evaluates the
/// whole chain only when a bitmap or an encoding is asked for); each returns a new value and leaves the
/// receiver as it was. Copies share their pixels. Thread-safe as a value.
class FilterImage {
public:
    /// The empty image: no pixels, an empty extent.
    FilterImage();
    ~FilterImage();
    FilterImage(const FilterImage&);
    FilterImage& operator=(const FilterImage&);

    /// The picture with its bottom-left corner at the origin.
    static FilterImage fromImage(const Image& image);
    /// A constant colour (straight RGBA, 0 to 1) over `extent`.
    static FilterImage filled(const std::array<double, 4>& rgba, const Rect& extent);

    const Rect& extent() const { return extent_; }
    bool isEmpty() const { return !state_; }
    /// The same pixels over the same extent (a copy, or an operation that changed nothing).
    bool isSameImage(const FilterImage& other) const { return state_ == other.state_ && extent_ == other.extent_; }

    /// Moved; the pixels are not resampled.
    FilterImage translated(double dx, double dy) const;
    enum class Kernel { linear, lanczos3 };
    /// Scaled about the plane's origin (extent origin and size multiplied).
    FilterImage scaled(double sx, double sy, Kernel kernel = Kernel::linear) const;
    /// Rotated counter-clockwise by `radians` about the plane's origin; the extent bounds the result.
    FilterImage rotated(double radians) const;
    /// The part inside `rect`: the extent becomes the intersection (its pixels cut outwards to whole ones).
    FilterImage cropped(const Rect& rect) const;
    /// This image drawn over `background` (source over); the extent is the union of both.
    FilterImage over(const FilterImage& background) const;
    /// Each pixel's (r, g, b, a), in 0 to 1, multiplied by the rows of `matrix` (4 x 4, row-major) plus `bias`.
    FilterImage colorMatrix(const std::array<double, 16>& matrix, const std::array<double, 4>& bias = {}) const;
    FilterImage gaussianBlur(double radius) const;
    FilterImage sharpened(double radius, double amount) const;
    /// Alpha multiplied by `mask`'s red channel where their extents meet (zero elsewhere).
    FilterImage maskedBy(const FilterImage& mask) const;

    /// A bitmap of the extent, sides cut towards zero to whole pixels; none for an empty image or when the
    /// image library fails.
    std::optional<Image> render() const;

    enum class Format { png, jpeg, heif, tiff };
    /// Encodes the rendered extent. `quality` 0 to 1 is used by JPEG and HEIF (PNG and TIFF ignore it),
    /// `progressive` by JPEG; JPEG has no alpha and is drawn over white. None when encoding fails.
    std::optional<Data> encoded(Format format, double quality = 1, bool progressive = false) const;

    struct State;

private:
    FilterImage(std::shared_ptr<const State> state, Rect extent);

    std::shared_ptr<const State> state_;
    Rect extent_;
};

}
