/*
 * Produces the cached picture of a resource, either fitted to a requested side or at full size
 * when the side is 0. The sized path tries SVG, font, local video and wrapped content in that
 * order, then falls back to the thumbnail URL; the first branch with an answer returns. The
 * full-size path works from the resource's content and never reads the thumbnail URL. Small
 * helpers assemble the results, so a failed read or decode usually ends as a warning picture, an
 * icon or a result without a picture. Reading, fitting and icon lookup are shared through
 * ResourceMedia and SystemIcons.
 */
#include "ResourceMedia.h"

#include "TNZelvoExtensions/SFIcons.h"
#include "TNZelvoExtensions/StringHelpers.h"
#include "TNZelvoExtensions/SystemIcons.h"
#include "TNZelvoExtensions/TNResourceImages.h"

#include <Platform/Diagnostics.h>
#include <Platform/FileWrapper.h>
#include <Platform/URLLoader.h>
#include <Platform/UTType.h>
#include <Platform/VideoFrame.h>

#include <algorithm>
#include <cctype>

namespace TNZelvoExtensions {

namespace {

using CachedImage = TNResource::CachedImage;
using Platform::Image;
using Platform::Size;
using Platform::UTType;

// Bounds the memory for one canvas: 4096 x 4096 pixels at 4 bytes each are 64 MiB.
constexpr int maximumSide = 4096;
// Remote videos: the probe gives up after this long; the frame itself may take longer to arrive.
constexpr double rangeProbeTimeout = 5;
constexpr double remoteFrameTimeout = 30;

// Sets no format and no size. Callers that need a format, such as the font branch, add it
// themselves.
CachedImage warningResult()
{
    CachedImage result;
    if (auto warning = SymbolImages::warningImage())
        result.image = *warning;
    return result;
}

Size pixelSize(const Image& image) { return { double(image.pixelWidth()), double(image.pixelHeight()) }; }

CachedImage pictureResult(std::optional<Image> picture, Size size, TNResource::ImageType format)
{
    CachedImage result;
    // Copied here and moved on the next line; the order matters because the move empties the
    // parameter.
    result.image = picture;
    result.imageRef = std::move(picture);
    result.imageSize = size;
    result.imageFormat = format;
    return result;
}

CachedImage emptyResult(std::optional<TNResource::ImageType> format, Size size = {})
{
    CachedImage result;
    result.imageSize = size;
    result.imageFormat = format;
    return result;
}

// Fills just the displayed image and the format. imageRef and imageSize stay at their defaults,
// unlike in pictureResult.
CachedImage iconResult(std::optional<Image> icon, int side)
{
    CachedImage result;
    if (icon)
        result.image = icon->withSize({ double(side), double(side) });
    result.imageFormat = TNResource::ImageType::png;
    return result;
}

// The "TNSVG" picture: the drawing fitted on a square canvas.
CachedImage svgResult(const std::optional<Platform::Data>& data, int side, TNResource::ImageType format)
{
    if (!data)
        return warningResult();
    auto picture = Image::fromSVG(*data, side, side);
    return pictureResult(std::move(picture), { double(side), double(side) }, format);
}

std::optional<Platform::Data> content(const TNResource& resource)
{
    // Receives the read error and drops it, so callers can see that the content is unavailable but
    // not why.
    std::exception_ptr error;
    return resource.wrapperFileContent(error);
}

// The remote placeholder: the play symbol on a transparent side x side canvas.
Image playPlaceholder(int side)
{
    std::optional<Image> symbol;
    // The symbol fills 80 percent of the side but stops growing at 240 pixels: side 100 gives a
    // box of 80, and side 300 or 1000 gives 240. Without a usable symbol the canvas stays fully
    // transparent.
    if (auto play = SymbolImages::playRectangleFillImage(); play && !play->isEmpty())
        symbol = ResourceMedia::fittedInto(*play, 0.8 * std::min(side, 300));
    Image placeholder = symbol ? ResourceMedia::centredOnCanvas(*symbol, side, side)
                               : Image(side, side, std::vector<std::uint8_t>(std::size_t(side) * side * 4, 0));
    placeholder.setTemplate(true);
    return placeholder;
}

CachedImage frameResult(const std::filesystem::path& path, int side, TNResource::ImageType format)
{
    try {
        auto frame = Platform::VideoFrame::firstFrame(Platform::URL::fileURL(path), side);
        // Measured before the frame is moved into the result.
        const Size size = pixelSize(frame);
        return pictureResult(std::move(frame), size, format);
    } catch (const std::exception& error) {
        Platform::printLine(std::string("Thumbnail generation failed: ") + error.what());
        return emptyResult(format);
    }
}

// A content without a bitmap: the type's icon, drawn at side.
CachedImage iconFallback(const TNResource& resource, int side)
{
    std::optional<Image> icon = ResourceMedia::systemIcon(resource);
    if (!icon) {
        Image drawn = TNResource::fileTypeIconImage(ResourceMedia::extensionRule(resource), side);
        if (!drawn.isEmpty())
            icon = std::move(drawn);
    }
    if (!icon)
        return emptyResult(TNResource::ImageType::png);
    CachedImage result;
    result.image = icon->withSize({ double(side), double(side) });
    result.imageFormat = TNResource::ImageType::png;
    // The icon drawn at side x side points, then bounded by side pixels.
    if (auto bitmap = icon->rendered(side, side)) {
        result.imageSize = pixelSize(*bitmap);
        result.imageRef = std::move(bitmap);
    }
    return result;
}

std::optional<UTType> fontTypeForWoff2()
{
    // Tried in order, and the first type the platform knows wins, so the TrueType type comes
    // before the WOFF2 ones.
    for (auto type : { UTType::fromMIMEType("font/ttf"), UTType::fromMIMEType("font/woff2"), UTType::fromFilenameExtension("woff2"),
             UTType::fromIdentifier("public.woff2") })
        if (type)
            return type;
    return std::nullopt;
}

}

// Asks with HEAD first, which transfers no body. A HEAD that fails, or whose answer does not
// settle the matter, is followed by a small ranged GET.
bool TNResource::remoteURLAcceptsRanges(const Platform::URL& url, double timeout)
{
    if (url.scheme() != "http" && url.scheme() != "https")
        return false;
    auto request = [&](const char* method) {
        Platform::URLRequest made { url, timeout, 1024 * 1024 };
        made.httpMethod = method;
        made.allowedSchemes = { "http", "https" };
        return made;
    };
    try {
        auto head = Platform::URLLoader::load(request("HEAD"));
        if (head.statusCode)
            if (auto ranges = head.value("Accept-Ranges")) {
                std::string lowered = *ranges;
                // The parameter is unsigned char because std::tolower is undefined for negative
                // values. After lowering, "Bytes" matches and "none" does not, which leads on to
                // the GET.
                std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return char(std::tolower(c)); });
                if (lowered == "bytes")
                    return true;
            }
    } catch (const std::exception&) {
    }
    try {
        auto get = request("GET");
        // Requests the first two bytes. Status 206 means the server honoured the range; otherwise
        // a Content-Range header is accepted as proof.
        get.setValue("bytes=0-1", "Range");
        auto response = Platform::URLLoader::load(get);
        if (!response.statusCode)
            return false;
        if (*response.statusCode == 206)
            return true;
        return response.value("Content-Range").has_value();
    } catch (const std::exception&) {
        return false;
    }
}

// Centres the icon on a square canvas, at most 240 pixels large: size 100 gives a box of 80, size
// 512 one of 240. The generic data icon stands in just for an empty extension. When no icon is
// found the image is empty, so callers must check isEmpty().
Platform::Image TNResource::fileTypeIconImage(std::string_view extension, int size)
{
    const int canvas = std::clamp(size, 1, maximumSide);
    std::optional<Image> icon = SystemIcons::iconForFileType(extension);
    if (!icon && extension.empty())
        icon = SystemIcons::iconForContentType(UTType::data());
    if (!icon || icon->isEmpty())
        return {};
    auto fitted = ResourceMedia::fittedInto(*icon, 0.8 * std::min(canvas, 300));
    if (!fitted)
        return {};
    return ResourceMedia::centredOnCanvas(*fitted, canvas, canvas);
}

TNResource::CachedImage TNResource::generateCachedImage(int size)
{
    // Exactly 0 selects full size. A negative size passes on and is clamped to 1.
    if (size == 0)
        return generateFullSizeCachedImage();
    const int side = std::clamp(size, 1, maximumSide);
    const ImageType format = editorImageFormat();
    const std::string extension = ResourceMedia::extensionRule(*this);

    if (isSVG()) {
        // A remote SVG with a thumbnail URL is read from there alone; if that read fails the
        // result is the warning picture, and the content is not tried.
        if (kind == SiteResourceKind::remoteResource && thumbnailURL)
            return svgResult(ResourceMedia::readThumbnailURL(*this, *thumbnailURL), side, format);
        return svgResult(content(*this), side, format);
    }
    if (ResourceMedia::isFontExtension(extension)) {
        if (!typeIdentifier)
            return [] {
                auto result = warningResult();
                result.imageFormat = ImageType::png;
                return result;
            }();
        if (auto type = UTType::fromIdentifier(*typeIdentifier))
            return iconResult(SystemIcons::iconForContentType(*type), side);
        // Reached when the platform does not know the identifier. WOFF2 then borrows the icon of a
        // related font type, and other identifiers get the warning picture.
        if (*typeIdentifier == "org.w3c.woff2") {
            auto type = fontTypeForWoff2();
            return iconResult(type ? SystemIcons::iconForContentType(*type) : std::nullopt, side);
        }
        auto result = warningResult();
        result.imageFormat = ImageType::png;
        return result;
    }
    if (ResourceMedia::isVideoExtension(extension) && wrapper() && webSafeExt())
        if (auto file = ResourceMedia::VideoFile::make(*this))
            return frameResult(file->path(), side, format);
    if (wrapper()) {
        auto data = content(*this);
        if (!data)
            return warningResult();
        if (auto source = Platform::ImageSource::create(std::move(*data)))
            if (auto thumbnail = source->thumbnail(side)) {
                const Size size = pixelSize(*thumbnail);
                return pictureResult(std::move(thumbnail), size, format);
            }
        // The content was readable but is no bitmap that can be decoded, so an icon represents it.
        return iconFallback(*this, side);
    }
    // From here on the resource has no wrapper, and the thumbnail URL is the one remaining source.
    if (!thumbnailURL)
        return emptyResult(format);
    if (ResourceMedia::isVideoExtension(extension)) {
        // Without range support, or when decoding the frame throws, the play placeholder is
        // returned instead.
        if (remoteURLAcceptsRanges(*thumbnailURL, rangeProbeTimeout)) {
            try {
                auto frame = Platform::VideoFrame::firstFrame(*thumbnailURL, side, remoteFrameTimeout);
                const Size size = pixelSize(frame);
                return pictureResult(std::move(frame), size, format);
            } catch (const std::exception&) {
            }
        }
        CachedImage result;
        result.image = playPlaceholder(side);
        result.imageFormat = format;
        return result;
    }
    auto type = UTType::fromIdentifier(typeIdentifier.value_or(""));
    if (type && type->conforms(UTType::image())) {
        auto data = ResourceMedia::readThumbnailURL(*this, *thumbnailURL);
        auto source = data ? Platform::ImageSource::create(std::move(*data)) : nullptr;
        if (!source)
            return emptyResult(format);
        auto thumbnail = source->thumbnail(side);
        if (!thumbnail)
            return emptyResult(ImageType::png);
        const Size size = pixelSize(*thumbnail);
        return pictureResult(std::move(thumbnail), size, format);
    }
    // The extension in the URL's path takes precedence over the one derived from the resource.
    std::string iconExtension = TNZelvoExtensions::pathExtension(thumbnailURL->path());
    if (iconExtension.empty())
        iconExtension = extension;
    Image icon = fileTypeIconImage(iconExtension, side);
    CachedImage result;
    if (!icon.isEmpty())
        result.image = std::move(icon);
    result.imageFormat = ImageType::png;
    return result;
}

TNResource::CachedImage TNResource::generateFullSizeCachedImage()
{
    const ImageType format = editorImageFormat();
    const std::string extension = ResourceMedia::extensionRule(*this);
    // A drawing has no pixel size of its own to use here, so 512 x 512 is the fixed full size. The
    // icon fallback at the end uses the same canvas.
    if (isSVG())
        return svgResult(content(*this), 512, format);
    if (ResourceMedia::isVideoExtension(extension) && wrapper() && webSafeExt())
        if (auto file = ResourceMedia::VideoFile::make(*this))
            return frameResult(file->path(), 0, format);
    if (!wrapper())
        return emptyResult(format);
    auto data = content(*this);
    if (!data)
        return warningResult();
    if (auto source = Platform::ImageSource::create(std::move(*data))) {
        if (auto image = source->image()) {
            const auto properties = source->properties();
            // The size stated by the source's properties is preferred; the decoded bitmap is
            // measured when there are none.
            const Size size = properties ? Size { double(properties->pixelWidth), double(properties->pixelHeight) } : pixelSize(*image);
            return pictureResult(std::move(image), size, format);
        }
    }
    std::optional<Image> icon = ResourceMedia::systemIcon(*this);
    if (!icon) {
        Image drawn = fileTypeIconImage(extension, 512);
        if (!drawn.isEmpty())
            icon = std::move(drawn);
    }
    const Size canvas { 512, 512 };
    if (!icon)
        return emptyResult(ImageType::png, canvas);
    CachedImage result;
    result.imageFormat = ImageType::png;
    result.imageSize = canvas;
    // The displayed image is set to the 512-point canvas, while imageRef keeps the icon as it was
    // found.
    result.image = icon->withSize(canvas);
    result.imageRef = *icon;
    return result;
}

}
