/*
 * Finds desktop theme icons for content types, files and filename extensions. A type is turned
 * into a list of icon names from the most specific to the most general, and the first name that
 * loads gives the icon. Names are looked up in the icon themes below the XDG data folders, and
 * each outcome is remembered for the rest of the run, under a mutex.
 */
#include "TNZelvoExtensions/SystemIcons.h"

#include <Platform/Image.h>
#include <Platform/UTType.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace TNZelvoExtensions::SystemIcons {

namespace {

// Lists the data folders in order of precedence. An unset or empty variable gives the two default
// folders, and empty entries are dropped: "/a::/b" yields /a and /b.
std::vector<std::filesystem::path> dataFolders()
{
    std::vector<std::filesystem::path> folders;
    const char* variable = std::getenv("XDG_DATA_DIRS");
    std::string_view list = variable && *variable ? variable : "/usr/local/share:/usr/share";
    while (!list.empty()) {
        const auto colon = list.find(':');
        const auto entry = list.substr(0, colon);
        if (!entry.empty())
            folders.emplace_back(entry);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return folders;
}

std::optional<Platform::Data> readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return Platform::Data(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The largest bitmap first: icons are drawn up to 240 points, often on screens of two pixels per point.
std::optional<Platform::Image> loadIcon(const std::string& name)
{
    // Folder and theme outrank size: a 48x48 Adwaita icon in the first data folder wins over a
    // 512x512 hicolor one, or over any icon in a later folder. Files that do not decode are passed
    // over.
    static const char* const themes[] = { "Adwaita", "hicolor" };
    static const char* const sizes[] = { "512x512", "256x256", "128x128", "96x96", "64x64", "48x48" };
    static const char* const contexts[] = { "mimetypes", "places", "devices" };
    for (const auto& data : dataFolders())
        for (const char* theme : themes) {
            for (const char* size : sizes)
                for (const char* context : contexts)
                    if (auto bytes = readFile(data / "icons" / theme / size / context / (name + ".png")))
                        if (auto image = Platform::Image::fromData(*bytes))
                            return image;
            // The scalable icons are tried only when the theme has no bitmap of this name in any
            // listed size.
            for (const char* context : contexts)
                if (auto bytes = readFile(data / "icons" / theme / "scalable" / context / (name + ".svg")))
                    if (auto image = Platform::Image::fromSVG(*bytes, 512))
                        return image;
        }
    return std::nullopt;
}

std::optional<Platform::Image> icon(const std::string& name)
{
    static std::mutex mutex;
    // Failures are kept as well, as empty values, so a name the themes lack is not searched for on
    // disk again.
    static std::map<std::string, std::optional<Platform::Image>> loaded;
    {
        std::lock_guard lock(mutex);
        if (auto found = loaded.find(name); found != loaded.end())
            return found->second;
    }
    // Loaded without the lock, so slow reads do not hold up other names. Two threads may load the
    // same name; emplace() keeps the first result and both return it.
    auto image = loadIcon(name);
    std::lock_guard lock(mutex);
    return loaded.emplace(name, std::move(image)).first->second;
}

// shared-mime-info's "generic-icons": lines of "<MIME type>:<icon name>".
std::optional<std::string> genericIconName(std::string_view mimeType)
{
    static const std::map<std::string, std::string, std::less<>> table = [] {
        std::map<std::string, std::string, std::less<>> names;
        for (const auto& data : dataFolders()) {
            std::ifstream file(data / "mime" / "generic-icons");
            std::string line;
            while (std::getline(file, line)) {
                const auto colon = line.find(':');
                // The first entry for a type wins, so earlier data folders take precedence over
                // later ones.
                if (colon != std::string::npos)
                    names.emplace(line.substr(0, colon), line.substr(colon + 1));
            }
        }
        return names;
    }();
    if (auto found = table.find(mimeType); found != table.end())
        return found->second;
    return std::nullopt;
}

// For image/png the list begins with image-png, then the table's generic name if it has one, then
// image-x-generic, and ends with application-x-generic. Repeated names cost little, because icon()
// remembers them.
std::vector<std::string> iconNames(const Platform::UTType& type)
{
    using Platform::UTType;
    if (type.conforms(UTType::directory()) || type.conforms(UTType::folder()))
        return { "folder" };
    std::vector<std::string> names;
    // The catch-all type is skipped: its own generic name, application-x-generic, would otherwise
    // come before the family names below.
    if (auto mime = type.preferredMIMEType(); mime && *mime != "application/octet-stream") {
        std::string dashed = *mime;
        for (char& character : dashed)
            if (character == '/')
                character = '-';
        names.push_back(dashed);
        if (auto generic = genericIconName(*mime))
            names.push_back(*generic);
        names.push_back(mime->substr(0, mime->find('/')) + "-x-generic");
    }
    // A type adds a name for each family it conforms to, so narrower families must come first:
    // HTML is also text, and would get the plain text icon if the two were swapped.
    const std::pair<UTType, const char*> families[] = {
        { UTType::image(), "image-x-generic" },
        { UTType::movie(), "video-x-generic" },
        { UTType::audio(), "audio-x-generic" },
        { UTType::font(), "font-x-generic" },
        { UTType::zip(), "package-x-generic" },
        { UTType::html(), "text-html" },
        { UTType::text(), "text-x-generic" },
    };
    for (const auto& [family, name] : families)
        if (type.conforms(family))
            names.emplace_back(name);
    names.emplace_back("application-x-generic");
    return names;
}

}

std::optional<Platform::Image> iconForContentType(const Platform::UTType& type)
{
    for (const auto& name : iconNames(type))
        if (auto image = icon(name))
            return image;
    return std::nullopt;
}

std::optional<Platform::Image> iconForFile(const std::filesystem::path& path)
{
    // With an error code the test does not throw; a path that is missing or unreadable counts as
    // no directory and is judged by its extension alone.
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return iconForContentType(Platform::UTType::folder());
    auto extension = path.extension().string();
    // Drops the leading dot: "a.tar.gz" gives "gz". A name ending in a dot leaves nothing and gets
    // the icon for plain data.
    if (!extension.empty())
        extension.erase(0, 1);
    if (auto type = extension.empty() ? std::nullopt : Platform::UTType::fromFilenameExtension(extension))
        return iconForContentType(*type);
    return iconForContentType(Platform::UTType::data());
}

std::optional<Platform::Image> iconForFileType(std::string_view extension)
{
    if (extension.empty())
        return iconForContentType(Platform::UTType::item());
    if (auto type = Platform::UTType::fromFilenameExtension(extension))
        return iconForContentType(*type);
    return iconForContentType(Platform::UTType::data());
}

}
