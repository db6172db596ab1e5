#pragma once

// Helpers the resource's picture makers share: the preview, the thumbnail generator and the poster frame.

#include "TNZelvoExtensions/TNResource.h"

#include <Platform/Data.h>
#include <Platform/Image.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace TNZelvoExtensions::ResourceMedia {

/// "jpg" for online videos and smart folders, else the extension of the resource's name.
std::string extensionRule(const TNResource& resource);
bool isVideoExtension(std::string_view extension);
bool isFontExtension(std::string_view extension);

/// The bytes at a resource's thumbnail address: http and https only, at most
/// TNResource::remoteImageMaximumLength bytes, failing when the transfer stands still for
/// TNResource::remoteImageTimeout seconds; a file address only for a Photos resource (whose thumbnails are
/// local files). None on any failure or refusal.
std::optional<Platform::Data> readThumbnailURL(const TNResource& resource, const Platform::URL& url);

/// The system icon for the resource's type identifier when the platform knows it, else for the file at
/// its wrapper's original address; none otherwise.
std::optional<Platform::Image> systemIcon(const TNResource& resource);

/// A file holding the resource's content for a video reader, removed when the object goes. Content read
/// from a file without a key is read there; otherwise (sealed or in-memory content) a private copy
/// (mode 0600) is written to the application's temporary folder.
class VideoFile {
public:
    /// None without readable content.
    static std::optional<VideoFile> make(const TNResource& resource);
    VideoFile(VideoFile&& other) noexcept;
    VideoFile& operator=(VideoFile&&) = delete;
    ~VideoFile();
    const std::filesystem::path& path() const { return path_; }

private:
    VideoFile(std::filesystem::path path, bool temporary)
        : path_(std::move(path))
        , temporary_(temporary)
    {
    }
    std::filesystem::path path_;
    bool temporary_ = false;
};

/// `content` centred on a transparent canvas of width x height (cut at the edges when larger).
Platform::Image centredOnCanvas(const Platform::Image& content, int width, int height);
/// The picture drawn fitted into box x box pixels (aspect kept; a vector picture drawn anew).
std::optional<Platform::Image> fittedInto(const Platform::Image& picture, double box);

}
