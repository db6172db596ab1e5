/*
 * Saves a file's path with its device and inode numbers as JSON bytes, and later finds the item
 * again by that path. The stored numbers only tell whether the path still leads to the same item;
 * they are not used to search for a moved one. Both directions give nullopt when stat fails on the
 * path.
 */
#include "Platform/Bookmark.h"

#include "Platform/JSONCoding.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace Platform {

namespace {

constexpr const char* formatKey = "fileBookmark";
constexpr int formatVersion = 1;

}

std::optional<Data> bookmarkData(const URL& url)
{
    if (!url.isFileURL())
        return std::nullopt;
    std::string path = url.path();
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    nlohmann::json bookmark {
        { formatKey, formatVersion },
        { "path", path },
        { "directory", S_ISDIR(status.st_mode) },
        { "device", static_cast<std::uint64_t>(status.st_dev) },
        { "inode", static_cast<std::uint64_t>(status.st_ino) },
    };
    return dataFromString(bookmark.dump());
}

std::optional<ResolvedBookmark> resolveBookmark(std::span<const std::uint8_t> bytes)
{
    JSON bookmark;
    try {
        bookmark = parseJSON(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const DecodingError&) {
        return std::nullopt;
    }
    if (!bookmark.is_object())
        return std::nullopt;
    auto field = [&](const char* key) -> const JSON* {
        auto found = bookmark.find(key);
        return found == bookmark.end() ? nullptr : &*found;
    };
    auto format = field(formatKey), path = field("path"), directory = field("directory"), device = field("device"), inode = field("inode");
    // Types are checked first because the get calls below throw on a string or boolean mismatch.
    if (!format || *format != formatVersion || !path || !path->is_string() || !directory || !directory->is_boolean()
        || !device || !device->is_number_unsigned() || !inode || !inode->is_number_unsigned())
        return std::nullopt;
    const auto& text = path->get_ref<const std::string&>();
    // stat would stop at an embedded NUL and so examine a shorter path than the one put into the
    // URL.
    if (text.empty() || text.front() != '/' || text.find('\0') != std::string::npos)
        return std::nullopt;

    struct stat status;
    if (::stat(text.c_str(), &status) != 0)
        return std::nullopt;
    bool isDirectory = S_ISDIR(status.st_mode);
    bool sameFile = status.st_dev == device->get<std::uint64_t>() && status.st_ino == inode->get<std::uint64_t>();
    // The second value is true when the device, inode or directory flag differs from the saved
    // one; the URL is returned either way.
    return ResolvedBookmark {
        URL::fileURL(std::string_view(text), isDirectory ? URL::DirectoryHint::isDirectory : URL::DirectoryHint::notDirectory),
        !sameFile || isDirectory != directory->get<bool>(),
    };
}

}
