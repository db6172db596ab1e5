#pragma once

#include <Platform/Data.h>
#include <Platform/Date.h>
#include <Platform/FileWrapper.h>
#include <Platform/Forward.h>
#include <Platform/URL.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Operations on file-wrapper trees (packs, elements, resources, imported projects): building wrappers
// with a name, looking up children and their bytes, sizes, dates, checksums, JSON, and the location
// each wrapper's content came from.
//
// childWrapper, childWrapperContent and wrapperContent run one at a time across the whole process,
// under the lock "com.ostrand.tavrin.fileWrapperLockQueue"; the other operations take no lock.
namespace TNZelvoExtensions {

using Platform::FileWrapper;

/// What the file-wrapper reads below throw. Readers treat fileNotFound from childWrapperContent as
/// "the optional file is absent" and pass the other cases on.
class FileWrapperError : public std::exception {
public:
    enum class Kind { fileNotFound, noDataFound, noContent };

    static FileWrapperError fileNotFound(std::string filename) { return FileWrapperError(Kind::fileNotFound, std::move(filename)); }
    static FileWrapperError noDataFound() { return FileWrapperError(Kind::noDataFound, {}); }
    static FileWrapperError noContent() { return FileWrapperError(Kind::noContent, {}); }

    Kind kind() const { return kind_; }
    /// The child name asked for (fileNotFound only).
    const std::string& filename() const { return filename_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    FileWrapperError(Kind kind, std::string filename);

    Kind kind_;
    std::string filename_;
    std::string message_;
};

/// A regular-file wrapper holding the bytes, with the preferred file name `named`.
std::shared_ptr<FileWrapper> regularFileWrapper(Platform::Data contents, std::string named);

/// Reads the file or folder at the URL (FileWrapper::read) and gives it the preferred file name
/// `named`. Throws the reading error (std::filesystem::filesystem_error).
std::shared_ptr<FileWrapper> fileWrapper(const Platform::URL& url, FileWrapper::ReadingOptions options, std::string named);

/// The child stored under exactly that name; null when the wrapper has no children or none of it. (locked)
std::shared_ptr<FileWrapper> childWrapper(const FileWrapper& wrapper, std::string_view name);

/// The bytes of the named child. Throws FileWrapperError::fileNotFound with the name when there is no
/// such child or it holds no bytes (a folder). (locked)
Platform::Data childWrapperContent(const FileWrapper& wrapper, std::string_view name);

/// The bytes of the wrapper. Throws FileWrapperError::noDataFound when it holds none. (locked)
Platform::Data wrapperContent(const FileWrapper& wrapper);

/// The wrapper's bytes parsed as JSON (a value the caller may change). Throws FileWrapperError::noContent
/// when it holds no bytes, Platform::DecodingError (dataCorrupted) when they are not JSON.
Platform::JSON JSONObject(const FileWrapper& wrapper);

/// The wrapper has a child stored under exactly that name.
bool contains(const FileWrapper& wrapper, std::string_view name);

/// Sets the preferred file name and returns the same wrapper, for chaining.
std::shared_ptr<FileWrapper> named(std::shared_ptr<FileWrapper> wrapper, std::string name);

/// The file-size attribute of a regular file. Throws FileWrapperError::noContent when the wrapper is no
/// regular file or the attribute is missing or no integer.
std::int64_t contentSize(const FileWrapper& wrapper);

/// The modification-date attribute of a regular file. Throws FileWrapperError::noContent when the
/// wrapper is no regular file or the attribute is missing or no date (as for bytes made in memory).
Platform::Date contentModificationDate(const FileWrapper& wrapper);

/// The MD5 digest (16 raw bytes) of a regular file's bytes. Throws FileWrapperError::noContent when the
/// wrapper is no regular file.
Platform::Data contentChecksum(const FileWrapper& wrapper);

/// The location last attached by updateOriginalContentURL. Never written to disk.
std::optional<Platform::URL> originalContentURL(const FileWrapper& wrapper);

/// Attaches to the wrapper and every wrapper below it the location its content has inside `folder`:
/// folder/name for the wrapper, folder/name/child for its children, and so on. Does nothing without a
/// folder; a wrapper without a preferred file name is skipped with everything below it. Not safe
/// against concurrent updates of the same tree.
void updateOriginalContentURL(FileWrapper& wrapper, const std::optional<Platform::URL>& folder);

}
