// Picture facts of an image resource from its file: size from the image source's header, camera settings,
// author, caption and capture date from Exif, TIFF (IFD0) and IPTC through exiv2.
#include "TNZelvoExtensions/TNResource.h"

#include <Platform/Image.h>

#include <exiv2/exiv2.hpp>

#include <charconv>
#include <cmath>
#include <mutex>

namespace TNZelvoExtensions {

namespace {

// The shortest text that reads back as the same double, always with a fraction: 4 is "4.0".
std::string decimalText(double value)
{
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return {};
    std::string text(buffer, end);
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

std::optional<double> number(const Exiv2::Value& value)
{
    if (value.count() == 0)
        return std::nullopt;
    switch (value.typeId()) {
    case Exiv2::unsignedRational:
    case Exiv2::signedRational: {
        auto rational = value.toRational(0);
        if (rational.second == 0)
            return std::nullopt;
        return static_cast<double>(rational.first) / static_cast<double>(rational.second);
    }
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
        return static_cast<double>(value.toLong(0));
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble:
        return static_cast<double>(value.toFloat(0));
    default:
        return std::nullopt;
    }
}

std::optional<double> exifNumber(const Exiv2::ExifData& exif, const char* key)
{
    auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found == exif.end())
        return std::nullopt;
    return number(found->value());
}

std::optional<std::string> exifText(const Exiv2::ExifData& exif, const char* key)
{
    auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found == exif.end() || found->typeId() != Exiv2::asciiString)
        return std::nullopt;
    std::string text = found->toString();
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// IPTC stores every dataset as bytes; a reader of image properties hands a number-only text over as a
// number, which is no text for the author and caption rules.
std::optional<std::string> iptcText(const Exiv2::IptcData& iptc, const char* key)
{
    auto found = iptc.findKey(Exiv2::IptcKey(key));
    if (found == iptc.end())
        return std::nullopt;
    std::string text = found->toString();
    bool numeric = !text.empty() && text.find_first_not_of("0123456789+-.") == std::string::npos
        && text.find_first_of("0123456789") != std::string::npos;
    if (numeric)
        return std::nullopt;
    return text;
}

std::optional<std::string> shutterText(double seconds)
{
    if (!std::isfinite(seconds) || seconds == 0)
        return std::nullopt;
    if (seconds >= 1) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%0.1f", seconds); // the C locale: this library never sets another
        return std::string(buffer);
    }
    double inverse = 1 / seconds;
    // Beyond the 64-bit range there is no whole number to write.
    if (!std::isfinite(inverse) || std::fabs(inverse) >= 9223372036854775807.0)
        return std::nullopt;
    return "1/" + std::to_string(static_cast<long long>(inverse)) + "th";
}

void startExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
}

}

std::shared_ptr<TNResource::Metadata> TNResource::readImageMetadata() const
{
    if (kind != SiteResourceKind::internalResource)
        return nullptr;
    auto source = cgImageSourceRef();
    if (!source)
        return nullptr;
    auto properties = source->properties();
    if (!properties)
        return nullptr;
    auto record = std::make_shared<Metadata>();
    record->width = properties->pixelWidth;
    record->height = properties->pixelHeight;
    if (properties->pixelWidth > 0 && properties->pixelHeight > 0)
        record->aspect = double(properties->pixelWidth) / double(properties->pixelHeight);

    startExiv2();
    const auto& bytes = source->data();
    try {
        auto image = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
        if (!image.get())
            return record;
        image->readMetadata();
        const auto& exif = image->exifData();
        const auto& iptc = image->iptcData();
        record->author = iptcText(iptc, "Iptc.Application2.Writer");
        if (!record->author)
            record->author = exifText(exif, "Exif.Image.Artist");
        record->caption = iptcText(iptc, "Iptc.Application2.Caption");
        if (!record->caption)
            record->caption = exifText(exif, "Exif.Image.ImageDescription");
        record->created = exifText(exif, "Exif.Photo.DateTimeOriginal");
        if (auto fNumber = exifNumber(exif, "Exif.Photo.FNumber"))
            record->aperture = decimalText(*fNumber);
        if (auto exposure = exifNumber(exif, "Exif.Photo.ExposureTime"))
            record->shutter = shutterText(*exposure);
        // "ISOSpeedRatings" would replace it only as a list of text values; Exif stores it as numbers.
        if (auto iso = exifNumber(exif, "Exif.Photo.ISOSpeed"))
            record->iso = decimalText(*iso);
        record->lens = exifText(exif, "Exif.Photo.LensModel");
        if (auto focalLength = exifNumber(exif, "Exif.Photo.FocalLength"))
            record->focalLength = decimalText(*focalLength);
    } catch (const std::exception&) {
        // Damaged metadata leaves the facts read so far; the picture's size is known all the same.
    }
    return record;
}

}
