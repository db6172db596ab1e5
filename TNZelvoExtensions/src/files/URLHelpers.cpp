/*
 * Answers questions about URLs and the files behind them: names and extensions, existence and
 * type, folder listings, sizes and dates, and video links. Listings share one sorted reader of a
 * single folder, and the recursive walk builds on it. Some checks follow symbolic links and others
 * look at the link itself, a difference that decides what is listed as a folder and what is
 * entered. Size and date lookups mostly turn a missing item into an empty or zero result, while
 * operations that change the disk throw. Video links are recognised by their text and host alone.
 */
#include "TNZelvoExtensions/URLHelpers.h"

#include "TNZelvoExtensions/WebLinks.h"

#include <Platform/Diagnostics.h>
#include <Platform/URLError.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace TNZelvoExtensions {

namespace {

using Hint = URL::DirectoryHint;
namespace fs = std::filesystem;

// The user. prefix is the namespace in which Linux lets ordinary programs keep their own extended
// attributes.
constexpr const char* packageAttribute = "user.com.dizadivevazezor.package";

bool hasExtension(const URL& url, std::initializer_list<std::string_view> extensions)
{
    std::string extension = url.pathExtension();
    // The extension is compared exactly as the URL gives it; no case is folded here.
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

bool isHidden(const fs::path& path) { return path.filename().native().starts_with('.'); }

// Entries of a folder sorted by name; `follow` decides whether a link to a folder counts as a folder.
struct Entry {
    fs::path path;
    // Also true for a link that leads to a folder.
    bool isFolder;
    bool isRealFolder; // a folder, not a link to one
};

// Reads one level of a folder. Failure to open the folder throws a filesystem_error, which each
// caller treats in its own way.
std::vector<Entry> listFolder(const fs::path& folder, bool skipHidden)
{
    std::vector<Entry> entries;
    for (const auto& item : fs::directory_iterator(folder)) {
        if (skipHidden && isHidden(item.path()))
            continue;
        // With an error code, an entry that cannot be examined, such as one deleted meanwhile, is
        // kept as a non-folder instead of ending the whole listing.
        std::error_code error;
        bool isFolder = item.is_directory(error);
        bool isRealFolder = item.symlink_status(error).type() == fs::file_type::directory;
        entries.push_back({ item.path(), isFolder, isRealFolder });
    }
    // The directory iterator promises no order, so sorting is what makes the results repeatable.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });
    return entries;
}

URL urlOf(const Entry& entry) { return URL::fileURL(entry.path, entry.isFolder ? Hint::isDirectory : Hint::notDirectory); }

// Walks depth first and puts a folder before its contents: a folder a holding b.txt, next to
// c.txt, gives a, a/b.txt, c.txt. Hidden entries are left out, and hidden folders are not entered.
void collectAll(const fs::path& folder, std::vector<URL>& into)
{
    std::vector<Entry> entries;
    try {
        entries = listFolder(folder, true);
    } catch (const fs::filesystem_error&) {
        return; // an unreadable sub-folder is skipped, as an enumerator does
    }
    for (const auto& entry : entries) {
        into.push_back(urlOf(entry));
        // A linked folder is listed but not entered; a link back to a parent would otherwise send
        // the walk round in circles.
        if (entry.isRealFolder)
            collectAll(entry.path, into);
    }
}

// Splits the direct entries into real folders and everything else, so a link to a folder counts as
// a file. Hidden entries are included, unlike in the other listings. A URL that is no file URL
// throws badURL, and an unreadable folder throws a filesystem_error.
std::vector<URL> directEntries(const URL& url, bool folders)
{
    if (!url.isFileURL())
        throw Platform::URLError(Platform::URLError::Code::badURL, url.absoluteString());
    std::vector<URL> result;
    for (const auto& entry : listFolder(url.fileSystemPath(), false)) {
        std::error_code error;
        bool isFolder = fs::symlink_status(entry.path, error).type() == fs::file_type::directory;
        if (isFolder == folders)
            result.push_back(URL::fileURL(entry.path, isFolder ? Hint::isDirectory : Hint::notDirectory));
    }
    return result;
}

std::optional<Platform::FileAttributes> readableAttributes(const URL& url)
{
    if (!exists(url))
        return std::nullopt;
    // The item can vanish or be refused between the check above and this read, so a failure here
    // is also reported as no attributes.
    try {
        return attributes(url);
    } catch (const fs::filesystem_error&) {
        return std::nullopt;
    }
}

bool isICURegexWhiteSpace(UChar32 c)
{
    // These four are control characters to Unicode, not separators, so the category test below
    // would miss them. The vertical tab is deliberately absent from both tests, while a no-break
    // space passes as a space separator.
    if (c == '\t' || c == '\n' || c == '\f' || c == '\r')
        return true;
    int category = u_charType(c);
    return category == U_SPACE_SEPARATOR || category == U_LINE_SEPARATOR || category == U_PARAGRAPH_SEPARATOR;
}

bool containsText(const std::optional<std::string>& text, const std::string& part)
{
    // An empty part would be found in every text, so it is ruled out explicitly.
    return text && !part.empty() && text->find(part) != std::string::npos;
}

// The last component of the path as an identifier: none for an empty path or the root alone.
std::optional<std::string> lastComponentId(const URL& url)
{
    std::string last = url.lastPathComponent();
    if (last.empty() || last == "/")
        return std::nullopt;
    return last;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}

URL Contents(const URL& url) { return url.appendingPathComponent("Contents"); }
URL Resources(const URL& url) { return url.appendingPathComponent("Resources"); }
URL components(const URL& url) { return url.appendingPathComponent("components"); }
URL componentAssets(const URL& url) { return url.appendingPathComponent("componentAssets"); }
URL shared(const URL& url) { return url.appendingPathComponent("shared"); }
URL assets(const URL& url) { return url.appendingPathComponent("assets"); }
URL page(const URL& url) { return url.appendingPathComponent("page"); }
URL site(const URL& url) { return url.appendingPathComponent("site"); }
URL Zelvo(const URL& url) { return url.appendingPathComponent("Zelvo"); }
URL ElementPacks(const URL& url) { return url.appendingPathComponent("ElementPacks"); }
URL CustomElementPresets(const URL& url) { return url.appendingPathComponent("Custom Element Presets"); }

bool isElementPack(const URL& url) { return hasExtension(url, { "zelvopack" }); }
bool isDevPack(const URL& url) { return hasExtension(url, { "zelvodevpack" }); }
bool isHTML(const URL& url) { return hasExtension(url, { "htm", "html" }); }
bool isPHP(const URL& url) { return hasExtension(url, { "php" }); }
bool isCSS(const URL& url) { return hasExtension(url, { "css" }); }
bool isSCSS(const URL& url) { return hasExtension(url, { "scss" }); }
bool isJS(const URL& url) { return hasExtension(url, { "js" }); }
bool isBannerLayer(const URL& url) { return url.lastPathComponent().starts_with("bannerLayer"); }

std::string basename(const URL& url) { return url.deletingPathExtension().lastPathComponent(); }

// Gives what follows the first white space of the last path component: "12 Big Button" becomes
// "Big Button". A name without white space comes back whole, and one whose only white space is at
// its end gives an empty title.
std::string customElementTitle(const URL& url)
{
    std::string name = url.lastPathComponent();
    int32_t offset = 0;
    int32_t length = static_cast<int32_t>(name.size());
    while (offset < length) {
        UChar32 c;
        // Moves the offset past the character it reads, so the offset already points behind the
        // white space when the rest is cut out. Malformed UTF-8 gives a negative value and is
        // skipped.
        U8_NEXT(name.data(), offset, length, c);
        if (c >= 0 && isICURegexWhiteSpace(c))
            return name.substr(static_cast<size_t>(offset));
    }
    return name;
}

// Makes the folder with any missing parents and accepts one that already exists. The result is the
// caller's own URL by reference, so it must not be kept longer than the argument lives.
const URL& create(const URL& url)
{
    auto path = url.fileSystemPath();
    std::error_code error;
    fs::create_directories(path, error);
    if (error)
        throw fs::filesystem_error("cannot create the folder", path, error);
    // Makes sure that success means a folder is there, even if something else occupied the path
    // without an error being reported.
    if (!fs::is_directory(path))
        throw fs::filesystem_error("cannot create the folder", path, std::make_error_code(std::errc::file_exists));
    return url;
}

void remove(const URL& url)
{
    auto path = url.fileSystemPath();
    std::error_code error;
    // remove_all treats a missing path as success, so absence has to be detected first. The status
    // is that of the link itself, so a dangling link can still be removed, and removing a link
    // leaves its target alone.
    if (fs::symlink_status(path, error).type() == fs::file_type::not_found)
        throw fs::filesystem_error("cannot remove", path, std::make_error_code(std::errc::no_such_file_or_directory));
    fs::remove_all(path);
}

// These two run for every entry a folder monitor meets: the path goes to the kernel as it stands, without
// being taken apart into a std::filesystem::path first.
bool fileExists(const URL& url)
{
    struct stat item;
    // stat follows links, so a link whose target is gone counts as not existing.
    return url.isFileURL() && ::stat(url.path().c_str(), &item) == 0;
}

bool exists(const URL& url) { return fileExists(url); }

bool isDirectoryURL(const URL& url)
{
    struct stat item;
    return url.isFileURL() && ::stat(url.path().c_str(), &item) == 0 && S_ISDIR(item.st_mode);
}

// A folder is a package either by the type registered for its extension or by the attribute that
// setRepresentsPackage writes. Anything that is not a folder is never one.
bool isPackage(const URL& url)
{
    if (!isDirectoryURL(url))
        return false;
    if (Platform::UTType::fromFilenameExtension(url.pathExtension(), Platform::UTType::package()))
        return true;
    // With no buffer and size 0 the call only reports the length of the value, so the attribute's
    // presence counts and its content does not; a missing attribute gives -1.
    return getxattr(url.fileSystemPath().c_str(), packageAttribute, nullptr, 0) >= 0;
}

void setRepresentsPackage(const URL& url)
{
    if (!isDirectoryURL(url))
        return;
    auto path = url.fileSystemPath();
    // Flags of 0 create the attribute or replace it, so marking a folder twice does no harm.
    if (setxattr(path.c_str(), packageAttribute, "1", 1, 0) != 0)
        throw fs::filesystem_error("cannot mark the folder as a package", path, std::error_code(errno, std::generic_category()));
}

bool isAlias(const URL&) { return false; }

// Looks at the entry itself, so a link to a folder is false here but true for isDirectoryURL.
bool isDirectory(const URL& url)
{
    std::error_code error;
    return url.isFileURL() && fs::symlink_status(url.fileSystemPath(), error).type() == fs::file_type::directory;
}

URL resolvedURL(const URL& url) { return url; }

std::optional<URL> startAccessing(const URL& url) { return url; }

// A file or a package stands for itself, and any other folder is replaced by its visible entries.
// A folder that cannot be read is reported on the diagnostic output and gives an empty list.
std::vector<URL> topLevelURLs(const URL& url)
{
    if (!isDirectoryURL(url) || isPackage(url))
        return { url };
    try {
        std::vector<URL> result;
        // Resolving the folder first means the URLs returned lie below its real path, which
        // differs from the given one when that runs through a link.
        for (const auto& entry : listFolder(fs::canonical(url.fileSystemPath()), true))
            result.push_back(urlOf(entry));
        return result;
    } catch (const fs::filesystem_error& error) {
        Platform::printLine(error.what());
        return {};
    }
}

// Gives everything visible below a folder, without the folder itself, so an empty folder yields an
// empty list. Packages are entered like other folders, unlike in topLevelURLs.
std::vector<URL> allURLs(const URL& url)
{
    if (!isDirectoryURL(url))
        return { url };
    std::error_code error;
    auto folder = fs::canonical(url.fileSystemPath(), error);
    if (error)
        return { url };
    try {
        // The result is discarded on purpose: collectAll swallows read errors, so without this
        // trial an unreadable folder would look like an empty one.
        listFolder(folder, true); // a folder that cannot be read at all gives the URL itself
    } catch (const fs::filesystem_error&) {
        return { url };
    }
    std::vector<URL> result;
    collectAll(folder, result);
    return result;
}

Platform::AnyPublisher<URL> eachURL(const URL& url)
{
    return Platform::AnyPublisher<URL>([url](Platform::Subscriber<URL> subscriber) {
        // The whole list is gathered before the first value goes out, and completion follows
        // before the handler returns. The empty cancellable therefore has nothing left to stop.
        for (const auto& item : allURLs(url))
            subscriber.receiveValue(item);
        if (subscriber.receiveCompletion)
            subscriber.receiveCompletion(Platform::Completion::finished());
        return Platform::AnyCancellable();
    });
}

std::vector<URL> directories(const URL& url) { return directEntries(url, true); }
std::vector<URL> files(const URL& url) { return directEntries(url, false); }

Platform::FileAttributes attributes(const URL& url) { return Platform::FileAttributes::ofItem(url.fileSystemPath()); }

std::uint64_t fileSize(const URL& url)
{
    auto found = readableAttributes(url);
    // A missing item and an empty file both give 0; prettySize tells them apart by answering "No
    // file" for the former.
    return found ? found->size : 0;
}

std::string prettySize(const URL& url)
{
    auto found = readableAttributes(url);
    return found ? formatByteCount(found->size) : "No file";
}

// Divides by 1024 until the value fits its unit, then trims needless zeros. For 1572864 bytes the
// steps are 1536 KB and 1.5 MB, printed as "1.5 MB"; 5242880 bytes become "5.0" and end as "5 MB".
std::string formatByteCount(std::uint64_t bytes)
{
    if (bytes == 1)
        return "1 byte";
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";
    static constexpr const char* units[] = { "KB", "MB", "GB", "TB", "PB", "EB" };
    double value = static_cast<double>(bytes) / 1024;
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    // KB shows whole numbers, MB one decimal and the larger units up to two.
    int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
    char buffer[64];
    // to_chars ignores the locale, so the separator is always the point searched for below. It
    // writes no terminator, which is why the end pointer is needed.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    std::string text(buffer, end);
    // Zeros may go only after a decimal point; without this test 102400 bytes would shrink from
    // "100 KB" to "1 KB".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text + " " + units[unit];
}

std::optional<Platform::Date> fileCreationDate(const URL& url)
{
    auto found = readableAttributes(url);
    // Empty both when the attributes cannot be read and when they hold no creation date.
    return found ? found->creationDate : std::nullopt;
}

std::optional<Platform::Date> fileModificationDate(const URL& url)
{
    auto found = readableAttributes(url);
    if (!found)
        return std::nullopt;
    return found->modificationDate;
}

// Unlike fileModificationDate, this throws: badURL when the item does not exist, and whatever
// attributes throws when it cannot be read.
Platform::Date getFileModificationDate(const URL& url)
{
    if (!exists(url))
        throw Platform::URLError(Platform::URLError::Code::badURL, url.absoluteString());
    return attributes(url).modificationDate;
}

std::string mimeType(const URL& url)
{
    if (auto type = Platform::UTType::fromFilenameExtension(url.pathExtension())) {
        if (auto mime = type->preferredMIMEType())
            return *mime;
    }
    return "application/octet-stream";
}

// Goes from the extension to a MIME type and from there to a type, so a file with an unknown
// extension is judged as application/octet-stream.
bool contains(const URL& url, const Platform::UTType& type)
{
    auto found = Platform::UTType::fromMIMEType(mimeType(url));
    return found && found->conforms(type);
}

bool isYoutubeVideo(const URL& url)
{
    auto hosts = videoHosts();
    std::string text = url.absoluteString();
    // Searches the whole URL text, so v has to be the first query parameter to match here, whereas
    // youtubeVideoId finds it at any position.
    return text.find(hosts.youtube + "/watch?v=") != std::string::npos || text.find(hosts.youtubeShort + "/") != std::string::npos;
}

bool isYoutubePlaylist(const URL& url)
{
    std::string text = url.absoluteString();
    std::string pattern = videoHosts().youtube + "/playlist?list=";
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1)) {
        // Something must follow "list="; an occurrence at the very end of the text does not count,
        // and the search moves on to the next one.
        if (at + pattern.size() < text.size())
            return true;
    }
    return false;
}

// On the main host with a query, the first item named v decides, and its absence means no
// identifier. The short host carries the identifier in its path, so /abc gives "abc".
std::optional<std::string> youtubeVideoId(const URL& url)
{
    auto hosts = videoHosts();
    auto host = url.host();
    if (!host)
        return std::nullopt;
    auto items = url.queryItems();
    if (containsText(host, hosts.youtube) && !items.empty()) {
        for (const auto& item : items) {
            if (item.name == "v")
                return item.value;
        }
        return std::nullopt;
    }
    if (containsText(host, hosts.youtubeShort))
        return lastComponentId(url);
    return std::nullopt;
}

std::optional<std::string> youtubePlaylistId(const URL& url)
{
    if (!containsText(url.host(), videoHosts().youtube))
        return std::nullopt;
    for (const auto& item : url.queryItems()) {
        if (item.name == "list")
            return item.value;
    }
    return std::nullopt;
}

// Accepts a number at the start of any path part after the host, so both /123 and
// /channels/name/123 match. Scanning starts at the slash that ends the pattern.
bool isVimeoVideo(const URL& url)
{
    std::string text = url.absoluteString();
    std::string pattern = videoHosts().vimeo + "/";
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1)) {
        // A digit right after the host's slash or after any later slash.
        for (size_t i = at + pattern.size() - 1; i + 1 < text.size(); ++i) {
            if (text[i] == '/' && isDigit(text[i + 1]))
                return true;
        }
    }
    return false;
}

bool isVimeoPlaylist(const URL& url)
{
    std::string text = url.absoluteString();
    std::string pattern = videoHosts().vimeo + "/showcase/";
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1)) {
        // The digit must come directly after "/showcase/", and the length is tested first so that
        // nothing past the end is read.
        if (at + pattern.size() < text.size() && isDigit(text[at + pattern.size()]))
            return true;
    }
    return false;
}

// Takes the last path component without checking that it is a number; isVimeoVideo is the stricter
// test.
std::optional<std::string> vimeoVideoId(const URL& url)
{
    if (!containsText(url.host(), videoHosts().vimeo))
        return std::nullopt;
    return lastComponentId(url);
}

// A showcase link also ends in its number, so /showcase/123 gives "123" by the same route.
std::optional<std::string> vimeoPlaylistId(const URL& url) { return vimeoVideoId(url); }

}
