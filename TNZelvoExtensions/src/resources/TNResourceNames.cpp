// Derived names, paths and publishing forms of a resource: computed on every read, never stored.
#include "TNZelvoExtensions/TNResource.h"

#include "TNZelvoExtensions/StringHelpers.h"

#include <Platform/UTType.h>

#include <array>

namespace TNZelvoExtensions {

namespace {

// For these kinds the extension is taken to be "jpg" whatever the name says, as their names are
// titles rather than file names.
bool isOnlineKind(SiteResourceKind kind)
{
    return kind == SiteResourceKind::youtube || kind == SiteResourceKind::vimeo || kind == SiteResourceKind::smartFolder;
}

constexpr std::array<std::string_view, 5> videoExtensions { "mp4", "m4v", "webm", "mov", "avi" };

// An empty side adds no slash, so paths at the root do not begin with one: "" and "a" give "a",
// while "a" and "b" give "a/b".
std::string joined(std::string_view a, std::string_view b)
{
    if (a.empty())
        return std::string(b);
    if (b.empty())
        return std::string(a);
    return std::string(a) + "/" + std::string(b);
}

std::string lowered(std::string text)
{
    // Only ASCII letters change: 'A' is 0x41, and setting bit 0x20 gives 0x61, 'a'. The bytes of
    // other UTF-8 characters lie outside the range and stay as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c | 0x20);
    return text;
}

// A name of dots only is no name: "." and ".." would walk the published tree.
std::string safeComponent(std::string_view text)
{
    std::string safe = isSafeFilename(text) ? std::string(text) : safeFilename(text);
    // The search finds nothing for an empty text as well as for one of dots only. The empty result
    // tells safeBasename() to try its next source.
    if (safe.find_first_not_of('.') == std::string::npos)
        return {};
    return safe;
}

}

std::string TNResource::pathExtension() const
{
    if (isOnlineKind(kind))
        return "jpg";
    return TNZelvoExtensions::pathExtension(name());
}

// The name's own extension wins over the original name's. An original name without an extension
// gives an empty string, not nullopt, so callers have to allow for both.
std::optional<std::string> TNResource::webSafeExt() const
{
    if (isOnlineKind(kind))
        return "jpg";
    auto extension = TNZelvoExtensions::pathExtension(name());
    if (!extension.empty())
        return extension;
    if (originalName_)
        return TNZelvoExtensions::pathExtension(*originalName_);
    return std::nullopt;
}

// Unlike webSafeExt(), this names the video service instead of "jpg", gives smart folders no fixed
// answer, and lowers the case.
std::optional<std::string> TNResource::format() const
{
    if (kind == SiteResourceKind::youtube)
        return "youtube";
    if (kind == SiteResourceKind::vimeo)
        return "vimeo";
    auto extension = TNZelvoExtensions::pathExtension(name());
    if (!extension.empty())
        return lowered(extension);
    if (originalName_)
        return lowered(TNZelvoExtensions::pathExtension(*originalName_));
    return std::nullopt;
}

std::string TNResource::safeBasename() const
{
    // The name's safe form, then the outside id, then our own identifier, each made one safe component:
    // all three end up in published paths and export file names.
    auto base = safeComponent(safeFilename(deletingPathExtension(name())));
    if (base.empty() && resourceId)
        base = safeComponent(*resourceId);
    if (base.empty())
        base = safeComponent(identifier);
    // With this last step the result is never empty, so a path built from it has no missing
    // segment.
    if (base.empty())
        base = "resource";
    return base;
}

std::string TNResource::webSafeName() const
{
    auto extension = webSafeExt().value_or("");
    if (extension.empty())
        return safeBasename();
    return safeBasename() + "." + extension;
}

// Walks up the parents and adds one segment for each folder. The topmost item has no parent and
// adds nothing, so its name is not part of any path. A file gives the path of its folder: one in
// "img" inside "blog" gives "blog/img".
std::string TNResource::path() const
{
    auto parent = this->parent();
    if (!parent)
        return {};
    auto parentPath = parent->path();
    if (kind == SiteResourceKind::folder || kind == SiteResourceKind::smartFolder)
        return joined(parentPath, safeBasename());
    return parentPath;
}

// Differs from path() only for folders, whose own segment is left out here.
std::string TNResource::webSafePath() const
{
    auto parent = this->parent();
    return parent ? parent->path() : std::string();
}

std::string TNResource::siteResourcesPath() const
{
    return joined("resources", webSafePath());
}

// The file "photo.png" in "blog/img" gives "resources/blog/img/photo.png"; cmsResourcePath() gives
// the same without the leading "resources".
std::string TNResource::slug() const
{
    return joined(siteResourcesPath(), webSafeName());
}

std::string TNResource::cmsResourcePath() const
{
    return joined(webSafePath(), webSafeName());
}

// Other kinds have no macro. The text ends in the identifier instead of the file name, so it has
// the form "%resource(blog/img/identifier)%".
std::optional<std::string> TNResource::macro() const
{
    if (kind != SiteResourceKind::internalResource && kind != SiteResourceKind::remoteResource)
        return std::nullopt;
    return "%resource(" + joined(path(), identifier) + ")%";
}

// A jpg or png extension is returned in its own case, as is the extension of any other image type.
// The rest, such as videos, get "png". An image type with no extension at all gives nullopt, which
// posterSlug() turns into "png".
std::optional<std::string> TNResource::thumbnailImageExt() const
{
    auto extension = webSafeExt();
    if (extension) {
        auto lower = lowered(*extension);
        if (lower == "jpg" || lower == "png")
            return extension;
    }
    if (typeIdentifier)
        if (auto type = Platform::UTType::fromIdentifier(*typeIdentifier); type && type->conforms(Platform::UTType::image()))
            return extension;
    return "png";
}

// Only for videos kept as files: online kinds count as "jpg" here, which is not in the video list.
// "clip.mp4" in "blog" gives "resources/blog/clip-poster.png".
std::optional<std::string> TNResource::posterSlug() const
{
    std::string extension = isOnlineKind(kind) ? "jpg" : TNZelvoExtensions::pathExtension(name());
    if (std::find(videoExtensions.begin(), videoExtensions.end(), extension) == videoExtensions.end())
        return std::nullopt;
    return joined(siteResourcesPath(), safeBasename() + "-poster." + thumbnailImageExt().value_or("png"));
}

// Kind tests -----------------------------------------------------------------------------------------------

namespace {

// An online video therefore counts as "jpg" in the tests below, and isVideo() is false for it even
// if its title ends in ".mp4".
std::string testExtension(const TNResource& resource)
{
    return isOnlineKind(resource.kind) ? "jpg" : TNZelvoExtensions::pathExtension(resource.name());
}

template<std::size_t N>
bool among(const std::string& extension, const std::array<std::string_view, N>& list)
{
    return std::find(list.begin(), list.end(), extension) != list.end();
}

}

bool TNResource::isSmartItem() const
{
    return isOnlineKind(kind);
}

bool TNResource::isFolder() const
{
    return kind == SiteResourceKind::folder || kind == SiteResourceKind::smartFolder;
}

// Goes by the type identifier alone, not the extension: without one, or with one the platform does
// not know, the answer is no.
bool TNResource::isImage() const
{
    if (!typeIdentifier)
        return false;
    auto type = Platform::UTType::fromIdentifier(*typeIdentifier);
    return type && type->conforms(Platform::UTType::image());
}

bool TNResource::isGif() const
{
    return testExtension(*this) == "gif";
}

// smartFolderKind counts only together with the smart folder kind, so both are tested.
bool TNResource::isYoutubePlaylist() const
{
    return kind == SiteResourceKind::smartFolder && smartFolderKind == SiteResourceSmartFolderKind::youtubePlaylist;
}

bool TNResource::isVimeoPlaylist() const
{
    return kind == SiteResourceKind::smartFolder && smartFolderKind == SiteResourceSmartFolderKind::vimeoPlaylist;
}

bool TNResource::isFont() const
{
    return among(testExtension(*this), std::array<std::string_view, 5> { "ttf", "woff", "woff2", "otf", "eot" });
}

bool TNResource::isVideo() const
{
    return among(testExtension(*this), videoExtensions);
}

bool TNResource::isAudio() const
{
    return among(testExtension(*this), std::array<std::string_view, 7> { "mp3", "m4a", "aac", "wav", "aiff", "flac", "ogg" });
}

}
