#pragma once

#include "TNZelvoExtensions/Brightness.h"

#include <Platform/Forward.h>
#include <Platform/URL.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace Platform {
class Image;
class ImageSource;
}

namespace TNZelvoExtensions {

/// One layer picture of an element's banner, tied to a colour name and a shade by its file name
/// ("bannerLayer-<colour>-<shade>.png"). The picture's header is checked when the layer is made; its
/// pixels are decoded on first use of `image()`. Copies share the file and the decoded picture.
struct BannerLayer {
    class BannerLayerError : public std::runtime_error {
    public:
        enum class Kind { notAnImage };
        explicit BannerLayerError(Kind kind)
            : std::runtime_error("the banner layer is no image")
            , kind_(kind)
        {
        }
        Kind kind() const { return kind_; }
        bool operator==(const BannerLayerError& other) const { return kind_ == other.kind_; }

    private:
        Kind kind_;
    };

    std::string filename;
    /// Empty when the file name carries none.
    std::string colorName;
    /// 500 when the file name carries none.
    Brightness shade = Brightness::fiveHunred;
    std::shared_ptr<Platform::FileWrapper> wrapper;

    /// Reads the file whole; colour and shade from its name. Throws the reading error
    /// (std::filesystem::filesystem_error) or BannerLayerError (notAnImage) for a folder or bytes that are
    /// no picture.
    static BannerLayer fromURL(const Platform::URL& url);
    /// Keeps the four values as given. Throws BannerLayerError (notAnImage) when the wrapper holds no
    /// bytes or they are no picture.
    BannerLayer(std::string filename, std::string colorName, Brightness shade, std::shared_ptr<Platform::FileWrapper> wrapper);
    /// A layer read from JSON: no wrapper, no picture.
    BannerLayer(std::string filename, std::string colorName, Brightness shade);

    /// The decoded picture; none for a layer read from JSON or when decoding fails.
    std::optional<Platform::Image> image() const;

    /// The colour name and shade a layer file name carries: ("", 500) unless the name without extension is
    /// three dash-separated pieces whose third is a whole number on the shade scale.
    static std::pair<std::string, Brightness> colorAndShade(std::string_view filename);

    /// "filename", "colorName", "shade". Throws Platform::DecodingError for a missing key, a wrong type or
    /// a shade off the scale.
    static BannerLayer decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;

private:
    struct Picture;
    std::shared_ptr<Picture> picture_;
};

}
