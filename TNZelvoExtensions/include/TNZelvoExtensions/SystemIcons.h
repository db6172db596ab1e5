#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace Platform {
class Image;
class UTType;
}

// File-type icons from the desktop's icon theme (freedesktop layout): a type's MIME type names the icon
// ("video/mp4" -> "video-mp4"), else shared-mime-info's generic icon for it, else its family's generic icon
// ("video-x-generic"), else "application-x-generic"; each looked up in Adwaita, then hicolor, under
// $XDG_DATA_DIRS/icons (default /usr/local/share:/usr/share). Icons are read once per name and kept.
namespace TNZelvoExtensions::SystemIcons {

/// The icon of a content type; folders take the folder icon. Absent when the theme has no fitting icon.
std::optional<Platform::Image> iconForContentType(const Platform::UTType& type);
/// The icon of a file by what is at the path: a folder's icon for a folder, else the icon of the type of
/// the name's extension (public.data when the extension is unknown or missing).
std::optional<Platform::Image> iconForFile(const std::filesystem::path& path);
/// The icon of the file type of an extension (without dot); public.item's icon for an empty extension.
std::optional<Platform::Image> iconForFileType(std::string_view extension);

}
