#pragma once

// Resources and files for the tests of previews, thumbnails and posters.

#include "TNZelvoExtensions/FileWrapperHelpers.h"
#include "TNZelvoExtensions/TNResource.h"

#include <Platform/FileWrapper.h>
#include <Platform/Image.h>

#include <TestSupport/Files.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace MediaFixtures {

using TNZelvoExtensions::SiteResourceKind;
using TNZelvoExtensions::TNResource;

inline Platform::Image gradient(int width, int height)
{
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(), { std::uint8_t(x * 255 / width), std::uint8_t(y * 255 / height), 120, 255 });
    return Platform::Image(width, height, std::move(pixels));
}

/// An internal resource holding `bytes` in memory under `name`.
inline std::shared_ptr<TNResource> fileResource(const std::string& name, const Platform::Data& bytes, std::optional<std::string> typeIdentifier = std::nullopt)
{
    auto resource = TNResource::make();
    resource->kind = SiteResourceKind::internalResource;
    resource->setName(name);
    resource->typeIdentifier = std::move(typeIdentifier);
    resource->setIsSVG(name.ends_with(".svg"));
    resource->setWrapper(TNZelvoExtensions::regularFileWrapper(bytes, name));
    return resource;
}

/// An internal resource read from a file (its wrapper keeps the file's address).
inline std::shared_ptr<TNResource> fileResource(const std::filesystem::path& file, std::optional<std::string> typeIdentifier = std::nullopt)
{
    auto resource = TNResource::make();
    resource->kind = SiteResourceKind::internalResource;
    resource->setName(file.filename().string());
    resource->typeIdentifier = std::move(typeIdentifier);
    auto wrapper = TNZelvoExtensions::named(Platform::FileWrapper::read(file), file.filename().string());
    TNZelvoExtensions::updateOriginalContentURL(*wrapper, Platform::URL::fileURL(file.parent_path()));
    resource->setWrapper(wrapper);
    return resource;
}

inline bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

/// Three frames of ffmpeg's test source at width x height, with extra output options; a rotation is written
/// into the container's display matrix by a second, copying pass. Empty when ffmpeg is missing or fails.
inline std::filesystem::path clip(const TestSupport::ScratchFolder& folder, const std::string& name, int width, int height,
    const std::string& options = "", int rotation = 0)
{
    const auto path = folder / name;
    const auto encoded = rotation ? folder / ("unturned-" + name) : path;
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=" + std::to_string(width) + "x" + std::to_string(height)
        + ":rate=10 -frames:v 3 -pix_fmt yuv420p " + options + " '" + encoded.string() + "'";
    if (!run(command))
        return {};
    if (rotation && !run("ffmpeg -nostdin -v error -y -i '" + encoded.string() + "' -c copy -metadata:s:v:0 rotate=" + std::to_string(rotation) + " '" + path.string() + "'"))
        return {};
    return path;
}

/// A JPEG of width x height made by the vips tool; empty when it fails.
inline std::filesystem::path largeJPEG(const TestSupport::ScratchFolder& folder, const std::string& name, int width, int height)
{
    const auto path = folder / name;
    const std::string command = "vips black '" + path.string() + "' " + std::to_string(width) + " " + std::to_string(height) + " --bands 3";
    return run(command) ? path : std::filesystem::path();
}

inline bool samePixels(const Platform::Image& a, const Platform::Image& b)
{
    return a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight() && a.rgba() == b.rgba();
}

}
