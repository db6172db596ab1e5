#pragma once

#include <Platform/FileAttributes.h>
#include <Platform/Publisher.h>
#include <Platform/URL.h>
#include <Platform/UTType.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Operations shared by every library on file and web URLs: names, kinds, listings, attributes, types and
// video links. Operations that can fail throw std::filesystem::filesystem_error (the file system's error,
// with the path) or Platform::URLError; the others turn unreadable values into false, 0 or nothing.
namespace TNZelvoExtensions {

using Platform::URL;

// Folder names inside packs, dev packs and the application's folders: each appends one component.
URL Contents(const URL& url);             ///< "Contents"
URL Resources(const URL& url);            ///< "Resources"
URL components(const URL& url);           ///< "components"
URL componentAssets(const URL& url);      ///< "componentAssets"
URL shared(const URL& url);               ///< "shared"
URL assets(const URL& url);               ///< "assets"
URL page(const URL& url);                 ///< "page"
URL site(const URL& url);                 ///< "site"
URL Zelvo(const URL& url);                ///< "Zelvo"
URL ElementPacks(const URL& url);         ///< "ElementPacks"
URL CustomElementPresets(const URL& url); ///< "Custom Element Presets"

// File kinds by path extension, compared exactly (with case): "page.HTML" is not HTML.
bool isElementPack(const URL& url); ///< "zelvopack"
bool isDevPack(const URL& url);     ///< "zelvodevpack"
bool isHTML(const URL& url);        ///< "htm", "html"
bool isPHP(const URL& url);
bool isCSS(const URL& url);
bool isSCSS(const URL& url);
bool isJS(const URL& url);
/// The last component begins with "bannerLayer" (with case).
bool isBannerLayer(const URL& url);

/// The last component without its last extension ("a.tar.gz" gives "a.tar").
std::string basename(const URL& url);
/// The last component with its first word and the one white-space character after it removed
/// ("hero Big Banner.json" gives "Big Banner.json"); the whole component when it has no such word.
std::string customElementTitle(const URL& url);
/// Creates the folder and missing parents; an existing folder is no error. Throws the file system's error.
const URL& create(const URL& url);
/// Removes the file, or the folder with everything in it. Throws the file system's error.
void remove(const URL& url);

/// An item (file or folder) exists at the path; a final symbolic link counts when it resolves.
bool fileExists(const URL& url);
bool exists(const URL& url);
/// A file URL with an existing folder at its path (links followed).
bool isDirectoryURL(const URL& url);
/// A folder shown as one file: its extension names a package type, or it carries the package flag
/// that `setRepresentsPackage` sets (an extended attribute). False when unreadable.
bool isPackage(const URL& url);
/// For a file URL naming an existing folder, sets its package flag; otherwise does nothing. Throws the
/// file system's error when the flag cannot be set (for instance on a file system without user attributes).
void setRepresentsPackage(const URL& url);
/// This platform has no alias files: always false.
bool isAlias(const URL& url);
/// The file system's folder flag of the item itself: a link, even to a folder, is no folder; false when
/// that cannot be read. `isDirectoryURL` follows links.
bool isDirectory(const URL& url);
/// The URL itself (no alias files here).
URL resolvedURL(const URL& url);
/// This platform has no security-scoped access: the URL itself.
std::optional<URL> startAccessing(const URL& url);

/// The direct contents of a folder that is not a package (links in its path resolved, hidden items
/// skipped, sorted by name); the URL itself for anything else. A listing failure prints one line and
/// gives the empty list.
std::vector<URL> topLevelURLs(const URL& url);
/// Everything below a folder at any depth, folders too, hidden items skipped but packages entered, each
/// folder's entries sorted and listed before its sub-folders' contents are; the URL itself for anything else.
std::vector<URL> allURLs(const URL& url);
/// Hands each subscriber the `allURLs` items one by one, synchronously, then finishes; it never fails.
Platform::AnyPublisher<URL> eachURL(const URL& url);
/// The direct entries of a folder that are folders, hidden ones included. Throws URLError badURL for a URL
/// that is not a file URL, and the file system's error when the folder cannot be listed.
std::vector<URL> directories(const URL& url);
/// The direct entries of a folder that are not folders; failures as for `directories`.
std::vector<URL> files(const URL& url);

/// The file system's attributes of the item. Throws the file system's error.
Platform::FileAttributes attributes(const URL& url);
/// The size of the item; 0 when it does not exist or cannot be read.
std::uint64_t fileSize(const URL& url);
/// The size in 1024-based units ("512 bytes", "1 KB", "1.5 MB", "2.25 GB"); "No file" when there is no
/// readable item.
std::string prettySize(const URL& url);
/// Sizes formatted as `prettySize` does.
std::string formatByteCount(std::uint64_t bytes);
std::optional<Platform::Date> fileCreationDate(const URL& url);
std::optional<Platform::Date> fileModificationDate(const URL& url);
/// Throws URLError badURL when nothing exists at the path; other reading errors are passed on.
Platform::Date getFileModificationDate(const URL& url);

/// The preferred MIME type of the path extension's data type; "application/octet-stream" when none is known.
std::string mimeType(const URL& url);
/// The type of `mimeType(url)` conforms to `type`.
bool contains(const URL& url, const Platform::UTType& type);

// Video links. Matching of host names is exact and with case.
bool isYoutubeVideo(const URL& url);
bool isYoutubePlaylist(const URL& url);
std::optional<std::string> youtubeVideoId(const URL& url);
std::optional<std::string> youtubePlaylistId(const URL& url);
bool isVimeoVideo(const URL& url);
bool isVimeoPlaylist(const URL& url);
std::optional<std::string> vimeoVideoId(const URL& url);
std::optional<std::string> vimeoPlaylistId(const URL& url);

}
