/*
 * Supplies what the image generators share: sorting resources by extension, reading thumbnail
 * bytes under a length limit, finding icons, and fitting and centring bitmaps. It also gives video
 * decoders a path to open, through an object that deletes the file afterwards if it had to write
 * one. Failures are reported as empty optionals, so callers choose their own fallback.
 */
#include "ResourceMedia.h"

#include "files/NewFile.h"
#include "TNZelvoExtensions/FileWrapperHelpers.h"
#include "TNZelvoExtensions/StringHelpers.h"
#include "TNZelvoExtensions/SystemIcons.h"
#include "TNZelvoExtensions/TemporaryFolders.h"

#include <Platform/FileWrapper.h>
#include <Platform/URLLoader.h>
#include <Platform/UTType.h>
#include <Platform/UUID.h>

#include <algorithm>
#include <array>
#include <utility>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace TNZelvoExtensions::ResourceMedia {

namespace {

}

// These three kinds are treated as JPEG pictures whatever their name says.
std::string extensionRule(const TNResource& resource)
{
    if (resource.kind == SiteResourceKind::youtube || resource.kind == SiteResourceKind::vimeo || resource.kind == SiteResourceKind::smartFolder)
        return "jpg";
    return pathExtension(resource.name());
}

// The comparison is exact, so the extension must come in lower case and without its dot. The same
// holds for isFontExtension.
bool isVideoExtension(std::string_view extension)
{
    return extension == "mp4" || extension == "m4v" || extension == "webm" || extension == "mov" || extension == "avi";
}

bool isFontExtension(std::string_view extension)
{
    return extension == "ttf" || extension == "woff" || extension == "woff2" || extension == "otf" || extension == "eot";
}

std::optional<Platform::Data> readThumbnailURL(const TNResource& resource, const Platform::URL& url)
{
    if (url.isFileURL()) {
        // Local files are read for the photos kind alone; other kinds get nothing from a file URL.
        if (resource.kind != SiteResourceKind::photos)
            return std::nullopt;
        std::ifstream file(url.fileSystemPath(), std::ios::binary);
        if (!file)
            return std::nullopt;
        Platform::Data bytes;
        std::array<char, 65536> buffer {};
        // The last, partial read sets the fail state but still delivers bytes, hence the gcount
        // test. A file of 100000 bytes arrives as 65536 and then 34464, and the next read yields 0
        // and ends the loop.
        while (file.read(buffer.data(), buffer.size()) || file.gcount() > 0) {
            bytes.insert(bytes.end(), buffer.data(), buffer.data() + file.gcount());
            // Checked after each chunk, so the buffer exceeds the limit by at most one chunk
            // before the read is abandoned.
            if (bytes.size() > TNResource::remoteImageMaximumLength)
                return std::nullopt;
        }
        return bytes;
    }
    if (url.scheme() != "http" && url.scheme() != "https")
        return std::nullopt;
    try {
        Platform::URLRequest request { url, TNResource::remoteImageTimeout, TNResource::remoteImageMaximumLength };
        request.allowedSchemes = { "http", "https" };
        auto response = Platform::URLLoader::load(request);
        if (!response.isSuccess())
            return std::nullopt;
        // The explicit move is needed because returning a member of a local object would copy it.
        return std::move(response.data);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Platform::Image> systemIcon(const TNResource& resource)
{
    // Once the type is recognised its lookup is final, even without an icon; the original file is
    // then not consulted.
    if (resource.typeIdentifier)
        if (auto type = Platform::UTType::fromIdentifier(*resource.typeIdentifier))
            return SystemIcons::iconForContentType(*type);
    if (resource.wrapper())
        if (auto original = originalContentURL(*resource.wrapper()); original && original->isFileURL())
            return SystemIcons::iconForFile(original->fileSystemPath());
    return std::nullopt;
}

std::optional<VideoFile> VideoFile::make(const TNResource& resource)
{
    if (!resource.wrapper())
        return std::nullopt;
    // The original file is used in place when there is no encryption key. Otherwise the content is
    // read through the resource and written to a temporary file.
    if (!resource.encryptionKey)
        if (auto original = originalContentURL(*resource.wrapper()); original && original->isFileURL()) {
            std::error_code error;
            if (std::filesystem::is_regular_file(original->fileSystemPath(), error))
                return VideoFile(original->fileSystemPath(), false);
        }
    std::exception_ptr error;
    auto bytes = resource.wrapperFileContent(error);
    if (!bytes)
        return std::nullopt;
    // The reader picks the container by its content, so the name needs no extension from outside.
    auto path = applicationTempDir().fileSystemPath() / ("video-" + Platform::UUID::random().uuidString());
    // Mode 0600 lets just the owning user read and write the copy.
    if (!writeNewFile(path, *bytes, 0600))
        return std::nullopt;
    return VideoFile(std::move(path), true);
}

VideoFile::VideoFile(VideoFile&& other) noexcept
    : path_(std::move(other.path_))
    , temporary_(std::exchange(other.temporary_, false))
{
}

VideoFile::~VideoFile()
{
    if (temporary_) {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove(path_, ignored);
    }
}

Platform::Image centredOnCanvas(const Platform::Image& content, int width, int height)
{
    std::vector<std::uint8_t> canvas(std::size_t(width) * std::size_t(height) * 4, 0);
    const int left = (width - content.pixelWidth()) / 2;
    const int top = (height - content.pixelHeight()) / 2;
    const auto& pixels = content.rgba();
    for (int y = 0; y < content.pixelHeight(); ++y) {
        const int row = top + y;
        if (row < 0 || row >= height)
            continue;
        const int from = std::max(0, -left);
        // Clips content wider than the canvas: width 100 on 80 gives left = -10, from = 10 and to
        // = 90, so the middle 80 pixels land at column 0. Rows are clipped by the check above.
        const int to = std::min(content.pixelWidth(), width - left);
        if (from >= to)
            continue;
        std::memcpy(&canvas[(std::size_t(row) * width + std::size_t(left + from)) * 4], &pixels[(std::size_t(y) * content.pixelWidth() + from) * 4],
            std::size_t(to - from) * 4);
    }
    return Platform::Image(width, height, std::move(canvas));
}

std::optional<Platform::Image> fittedInto(const Platform::Image& picture, double box)
{
    double width = picture.size().width, height = picture.size().height;
    if (width <= 0 || height <= 0)
        width = height = 1; // a picture without a size counts as square
    // The longer side becomes the box, enlarging small pictures too: 400 x 200 in a box of 240
    // gives 240 x 120. Very thin pictures keep at least one pixel per side.
    const double scale = box / std::max(width, height);
    const int fittedWidth = std::max(1, int(std::lround(width * scale)));
    const int fittedHeight = std::max(1, int(std::lround(height * scale)));
    return picture.rendered(fittedWidth, fittedHeight);
}

}
