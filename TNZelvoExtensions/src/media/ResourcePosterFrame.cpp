/*
 * Hands out a resource's preview, made on first request, and produces the poster PNG of a video
 * resource. The poster is the video's first frame or, failing that, the system icon for its type.
 * What comes out is kept on the resource for later calls.
 */
#include "ResourceMedia.h"

#include "TNZelvoExtensions/SystemIcons.h"
#include "TNZelvoExtensions/TNResourcePreview.h"

#include <Platform/VideoFrame.h>

namespace TNZelvoExtensions {

namespace {

constexpr int posterIconSide = 256;

std::optional<Platform::Data> framePNG(const Platform::URL& location)
{
    // A failure thrown while reading the video becomes none, which sends the caller on to the
    // icon.
    try {
        return Platform::VideoFrame::firstFrame(location).pngData();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}

std::shared_ptr<TNResourcePreview> TNResource::preview()
{
    // Held while the preview is made, so callers arriving together share one object.
    std::lock_guard lock(previewLock_);
    if (!preview_)
        preview_ = TNResourcePreview::make(self());
    return preview_;
}

void TNResource::setPreview(std::shared_ptr<TNResourcePreview> preview)
{
    std::lock_guard lock(previewLock_);
    preview_ = std::move(preview);
}

std::optional<Platform::Data> TNResource::generatePosterImageData()
{
    const std::string extension = ResourceMedia::extensionRule(*this);
    if (!ResourceMedia::isVideoExtension(extension))
        return std::nullopt;
    if (cachedPosterImageData)
        return cachedPosterImageData;

    std::optional<Platform::Data> poster;
    if (url && url->isFileURL()) {
        poster = framePNG(*url);
    } else if (webSafeExt()) {
        // The copy made for the reader (possibly decrypted) is removed right after the frame.
        if (auto file = ResourceMedia::VideoFile::make(*this))
            poster = framePNG(Platform::URL::fileURL(file->path()));
    }
    if (!poster) {
        std::string iconExtension = webSafeExt().value_or(extension);
        // With an empty extension iconForFileType() would pick the icon of a plain item.
        if (iconExtension.empty())
            iconExtension = "mp4";
        if (auto icon = SystemIcons::iconForFileType(iconExtension))
            if (auto bitmap = icon->rendered(posterIconSide, posterIconSide))
                poster = bitmap->pngData();
    }
    // An icon is kept like a frame, so the frame is not tried again; none leaves the next call
    // free to retry.
    cachedPosterImageData = poster;
    return poster;
}

}
