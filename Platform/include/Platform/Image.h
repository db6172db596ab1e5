#pragma once

#include "Platform/Data.h"
#include "Platform/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Platform {

/// A decoded picture: 8-bit RGBA pixels, not premultiplied, rows top to bottom without padding. Its size
/// in points equals its size in pixels: the resolution recorded in a file (DPI) is ignored on purpose, so
/// a picture is always drawn one point per pixel. A value; copies share the pixels, which never change.
class Image {
public:
    /// An empty picture (no pixels).
    Image() = default;
    /// Takes `rgba` (width x height x 4 bytes). Throws std::invalid_argument when the length disagrees.
    Image(int pixelWidth, int pixelHeight, std::vector<std::uint8_t> rgba);

    /// Decodes the first picture of encoded bytes (any format the image library reads safely), with the
    /// orientation the file records applied. Absent when the bytes are no picture.
    static std::optional<Image> fromData(const Data& data);

    /// A vector picture: the SVG drawn (by librsvg, from the bytes alone, so external files and addresses
    /// are never loaded) at its own size, or with its longer side `maxPixelSize` when that is above 0. It
    /// keeps the SVG, so `rendered` draws it sharp at any size. Sides are capped at `maximumSVGSide`
    /// (aspect kept). Absent when the bytes are no SVG or it has no size (neither width and height nor a
    /// view box).
    static std::optional<Image> fromSVG(const Data& svg, int maxPixelSize = 0);
    /// The SVG drawn fitted and centred on a transparent canvas of exactly pixelWidth x pixelHeight (sides
    /// 1 to `maximumSVGSide`), kept as above. Absent when the bytes are no SVG or the size is out of range.
    static std::optional<Image> fromSVG(const Data& svg, int pixelWidth, int pixelHeight);
    static constexpr int maximumSVGSide = 8192;

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    /// The size in points: the pixel size unless `withSize` set another.
    Size size() const { return pointSize_ ? *pointSize_ : Size { double(width_), double(height_) }; }
    /// A copy drawn at `points` (the pixels are not touched).
    Image withSize(Size points) const
    {
        Image copy = *this;
        copy.pointSize_ = points;
        return copy;
    }
    /// A template picture is a shape: its colours are ignored and it is drawn in the colour of its place.
    bool isTemplate() const { return isTemplate_; }
    void setTemplate(bool isTemplate) { isTemplate_ = isTemplate; }
    bool isEmpty() const { return width_ == 0 || height_ == 0; }
    /// True for a picture made by `fromSVG` (and the copies and renderings of one).
    bool isVector() const { return svg_ != nullptr; }
    /// The SVG of a vector picture; null otherwise.
    const Data* svgData() const { return svg_.get(); }
    /// A bitmap of exactly `pixelWidth` x `pixelHeight`: a vector picture's SVG drawn anew at that size
    /// (centred, aspect kept), other pictures' pixels scaled to it. The result keeps the template flag and
    /// the SVG; its point size is its pixel size. Absent for an empty picture or a size below 1 or above
    /// `maximumSVGSide`.
    std::optional<Image> rendered(int pixelWidth, int pixelHeight) const;
    /// width x height x 4 bytes.
    const std::vector<std::uint8_t>& rgba() const;

    /// The pixel at (x, y) as red, green, blue, alpha. Throws std::out_of_range outside the picture.
    std::uint32_t pixel(int x, int y) const;

    /// PNG bytes of the picture. Throws std::runtime_error when the encoder fails (never for a valid picture).
    Data pngData() const;

private:
    int width_ = 0;
    int height_ = 0;
    std::optional<Size> pointSize_;
    bool isTemplate_ = false;
    std::shared_ptr<const std::vector<std::uint8_t>> pixels_;
    std::shared_ptr<const Data> svg_;
};

/// What the header of the first picture in a source tells without decoding pixels.
struct ImageProperties {
    int pixelWidth = 0;
    int pixelHeight = 0;
    /// The EXIF orientation, 1 (as stored) to 8.
    int orientation = 1;
    bool hasAlpha = false;
};

/// Encoded picture bytes, opened lazily: the header is read once when the source is made, pixels only when
/// a picture is asked for. Thread-safe: every operation may run on any thread.
///
/// Outside files reach only the image library's trusted loaders (JPEG, PNG, GIF, WebP, HEIF, TIFF, SVG, ...):
/// the loaders it marks as untrusted (ImageMagick, MATLAB, FITS, OpenSlide and others) are blocked for the
/// whole process the first time the library starts.
class ImageSource {
public:
    /// Absent when no trusted loader recognises the bytes.
    static std::shared_ptr<ImageSource> create(Data data);
    ~ImageSource();

    /// The header facts of picture 0. Absent when the header cannot be read after all.
    std::optional<ImageProperties> properties() const;
    /// Picture 0 fitted inside maxPixelSize x maxPixelSize (never enlarged), orientation applied, decoded
    /// with the loader's shrink-on-load where the format has one. Absent when decoding fails.
    std::optional<Image> thumbnail(int maxPixelSize) const;
    /// Picture 0 scaled down to exactly pixelWidth x pixelHeight (for sides that keep its aspect to within a
    /// pixel), orientation applied, with the loader's shrink-on-load as above. Absent when decoding fails or a
    /// side is below 1.
    std::optional<Image> scaledDown(int pixelWidth, int pixelHeight) const;
    /// Picture 0 whole, orientation applied. Absent when decoding fails.
    std::optional<Image> image() const;

    const Data& data() const;

    struct State;
    explicit ImageSource(std::unique_ptr<State> state);

private:
    std::unique_ptr<State> state_;
};

/// Starts the image library once for the process, with the untrusted loaders blocked. Called by the
/// operations above; a host may call it early. Throws std::runtime_error when the library cannot start.
void startImageLibrary();

}
