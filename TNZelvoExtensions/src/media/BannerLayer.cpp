/*
 * Loads a banner picture from a file and keeps the colour and shade that its name spells out.
 * fromURL reads the file, has colorAndShade split the name, and builds a layer whose constructor
 * checks that the bytes are an image. The pixels are decoded later, on the first image() call.
 * encode and decode carry only name, colour and shade, so a decoded layer has no picture and its
 * image() gives nullopt.
 */
#include "TNZelvoExtensions/BannerLayer.h"

#include "TNZelvoExtensions/StringHelpers.h"

#include <Platform/FileWrapper.h>
#include <Platform/Image.h>
#include <Platform/JSONCoding.h>

#include <charconv>
#include <mutex>

namespace TNZelvoExtensions {

// Kept behind a shared_ptr because a once_flag can be neither copied nor moved.
struct BannerLayer::Picture {
    std::shared_ptr<Platform::ImageSource> source;
    std::once_flag decoded;
    std::optional<Platform::Image> image;
};

namespace {

std::shared_ptr<Platform::ImageSource> checkedSource(const std::shared_ptr<Platform::FileWrapper>& wrapper)
{
    // A missing wrapper, one without regular file contents and bytes that yield no source all
    // raise the same error, so a returned source is not null.
    const Platform::Data* bytes = wrapper ? wrapper->regularFileContents() : nullptr;
    if (!bytes)
        throw BannerLayer::BannerLayerError(BannerLayer::BannerLayerError::Kind::notAnImage);
    auto source = Platform::ImageSource::create(*bytes);
    if (!source)
        throw BannerLayer::BannerLayerError(BannerLayer::BannerLayerError::Kind::notAnImage);
    return source;
}

// Digits with one optional leading sign, nothing else.
std::optional<long long> wholeNumber(std::string_view text)
{
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // from_chars takes a leading minus but not a plus. A number too large for long long is
    // reported as an error and gives nullopt.
    if (text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}

std::pair<std::string, Brightness> BannerLayer::colorAndShade(std::string_view filename)
{
    std::string name = deletingPathExtension(filename);
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= name.size()) {
        auto dash = name.find('-', start);
        auto piece = name.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
        // Empty pieces are dropped, so banner--red-500 still counts as three.
        if (!piece.empty())
            pieces.push_back(piece);
        if (dash == std::string::npos)
            break;
        start = dash + 1;
    }
    // banner-red-500 gives the colour red and the raw value 500, used only if fromRawValue accepts
    // it. The range check must precede the cast to int. Anything else gets the default pair below.
    if (pieces.size() == 3)
        if (auto number = wholeNumber(pieces[2]); number && *number >= INT32_MIN && *number <= INT32_MAX)
            if (auto shade = Brightness::fromRawValue(static_cast<int>(*number)))
                return { pieces[1], *shade };
    return { "", Brightness::fiveHunred };
}

BannerLayer BannerLayer::fromURL(const Platform::URL& url)
{
    auto wrapper = Platform::FileWrapper::read(url, Platform::FileWrapper::ReadingOptions::immediate);
    std::string filename = url.lastPathComponent();
    // Must run before filename is moved from in the next statement.
    auto [colorName, shade] = colorAndShade(filename);
    return BannerLayer(std::move(filename), std::move(colorName), shade, std::move(wrapper));
}

BannerLayer::BannerLayer(std::string filename, std::string colorName, Brightness shade, std::shared_ptr<Platform::FileWrapper> wrapper)
    : filename(std::move(filename))
    , colorName(std::move(colorName))
    , shade(shade)
    , wrapper(std::move(wrapper))
    , picture_(std::make_shared<Picture>())
{
    // The parameter has already been moved from, hence the member through this. A throw here means
    // no layer is created.
    picture_->source = checkedSource(this->wrapper);
}

BannerLayer::BannerLayer(std::string filename, std::string colorName, Brightness shade)
    : filename(std::move(filename))
    , colorName(std::move(colorName))
    , shade(shade)
{
}

std::optional<Platform::Image> BannerLayer::image() const
{
    if (!picture_ || !picture_->source)
        return std::nullopt;
    // Concurrent callers wait for the first decode and share its result, even an empty one. If the
    // decode throws, the next call tries again.
    std::call_once(picture_->decoded, [&] { picture_->image = picture_->source->image(); });
    return picture_->image;
}

BannerLayer BannerLayer::decode(const Platform::Decoder& decoder)
{
    auto container = decoder.container();
    auto filename = container.decode<std::string>("filename");
    auto colorName = container.decode<std::string>("colorName");
    auto shade = container.decode<Brightness>("shade");
    return BannerLayer(std::move(filename), std::move(colorName), shade);
}

void BannerLayer::encode(Platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.encode("filename", filename);
    container.encode("colorName", colorName);
    container.encode("shade", shade);
}

}
