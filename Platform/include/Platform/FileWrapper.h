#pragma once

#include "Platform/Data.h"
#include "Platform/Date.h"
#include "Platform/URL.h"

#include <any>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace Platform {

/// Names of the file attributes a wrapper carries, as the platform spells them.
namespace FileAttributeKey {
inline constexpr const char* size = "NSFileSize"; ///< integer, regular files only
inline constexpr const char* modificationDate = "NSFileModificationDate"; ///< Date
inline constexpr const char* posixPermissions = "NSFilePosixPermissions"; ///< integer, applied when written
}

using FileAttributeValue = std::variant<std::int64_t, Date, std::string>;

/// A file, a folder or a symbolic link held in memory: a regular file holds bytes, a directory maps
/// child names to child wrappers, a symbolic link holds its destination. Shared (held by
/// std::shared_ptr, as trees share children) and not synchronised: callers that share a tree between
/// threads guard it themselves.
class FileWrapper {
public:
    enum class Kind { regularFile, directory, symbolicLink };
    using Children = std::map<std::string, std::shared_ptr<FileWrapper>, std::less<>>;
    using Attributes = std::map<std::string, FileAttributeValue>;

    /// Options of callers written for a platform that may read lazily; here every read is immediate.
    enum class ReadingOptions : unsigned { none = 0, immediate = 1, withoutMapping = 2 };

    /// A regular file holding `contents`, without a preferred file name.
    static std::shared_ptr<FileWrapper> regularFile(Data contents, Attributes attributes = {});
    /// A directory of the given children, keyed by their names; a child without a preferred file name
    /// takes its key as one.
    static std::shared_ptr<FileWrapper> directory(Children children = {});
    static std::shared_ptr<FileWrapper> symbolicLink(std::filesystem::path destination);

    /// Reads the item at the path whole: a regular file with its size, modification date and
    /// permissions; a folder with all its items; a symbolic link (not followed, here or inside folders).
    /// The preferred file name becomes the last path component. Throws std::filesystem::filesystem_error
    /// when an item cannot be read or is neither file, folder nor link (a socket, a device).
    static std::shared_ptr<FileWrapper> read(const std::filesystem::path& path, ReadingOptions = ReadingOptions::none);
    /// As above for a file URL; a URL of another scheme is a filesystem_error (invalid argument).
    static std::shared_ptr<FileWrapper> read(const URL& url, ReadingOptions = ReadingOptions::none);

    Kind kind() const { return kind_; }
    bool isRegularFile() const { return kind_ == Kind::regularFile; }
    bool isDirectory() const { return kind_ == Kind::directory; }
    bool isSymbolicLink() const { return kind_ == Kind::symbolicLink; }

    const std::optional<std::string>& preferredFilename() const { return preferredFilename_; }
    void setPreferredFilename(std::optional<std::string> name) { preferredFilename_ = std::move(name); }

    /// The bytes of a regular file; null for directories and links.
    const Data* regularFileContents() const { return isRegularFile() ? &contents_ : nullptr; }

    /// The children of a directory by name (empty for other kinds).
    const Children& fileWrappers() const { return children_; }
    /// Adds a child under its preferred file name; when that name is taken the key gets a prefix
    /// ("2__name", "3__name", ...) so that no child is replaced. Returns the key. Throws
    /// std::logic_error when this is no directory or the child has no preferred file name.
    std::string addFileWrapper(std::shared_ptr<FileWrapper> child);
    /// Adds a new regular file; as addFileWrapper.
    std::string addRegularFile(Data contents, std::string preferredFilename);
    /// Removes the child (compared by identity); nothing happens when it is not a child.
    void removeFileWrapper(const FileWrapper& child);
    /// The key under which the child (compared by identity) is stored.
    std::optional<std::string> keyForFileWrapper(const FileWrapper& child) const;

    /// The destination of a symbolic link, as written in the link (empty for other kinds).
    const std::filesystem::path& symbolicLinkDestination() const { return destination_; }

    const Attributes& fileAttributes() const { return attributes_; }
    void setFileAttributes(Attributes attributes) { attributes_ = std::move(attributes); }

    /// Writes the wrapper (a directory with all its children, under their keys) to the path by first
    /// writing it beside the path under a temporary name and then renaming it into place, so the path
    /// holds either the old item or the whole new one. An existing item there is replaced, a folder
    /// too. Permissions in the attributes are applied. Throws std::filesystem::filesystem_error; the
    /// temporary item is removed then.
    void write(const std::filesystem::path& path) const;
    void write(const URL& url) const;

    /// Values other layers attach to this wrapper object, each under the address of a tag of theirs.
    /// They are not content: never written, copied or compared.
    std::any* associatedObject(const void* key);
    const std::any* associatedObject(const void* key) const;
    void setAssociatedObject(const void* key, std::any value);

private:
    struct MadeByFactory {
        explicit MadeByFactory() = default;
    };

public:
    FileWrapper(MadeByFactory, Kind kind)
        : kind_(kind)
    {
    }

private:
    void writeItem(const std::filesystem::path& path) const;

    Kind kind_;
    std::optional<std::string> preferredFilename_;
    Data contents_;
    Children children_;
    std::filesystem::path destination_;
    Attributes attributes_;
    std::map<const void*, std::any> associated_;
};

constexpr FileWrapper::ReadingOptions operator|(FileWrapper::ReadingOptions a, FileWrapper::ReadingOptions b)
{
    return FileWrapper::ReadingOptions(unsigned(a) | unsigned(b));
}

}
