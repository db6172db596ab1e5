#pragma once

#include "Platform/Date.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace Platform {

enum class FileType { regular, directory, symbolicLink, other };

/// What the file system says about one item, as the file manager reports it (a final symbolic link is
/// described itself, not followed).
struct FileAttributes {
    FileType type = FileType::other;
    std::uint64_t size = 0;
    Date modificationDate;
    /// Absent where the file system keeps no creation (birth) time.
    std::optional<Date> creationDate;
    std::uint32_t posixPermissions = 0;
    std::uint32_t ownerAccountID = 0;

    /// Throws std::filesystem::filesystem_error (with the path and the system's error code) when the
    /// item cannot be examined, for instance when nothing exists there.
    static FileAttributes ofItem(const std::filesystem::path& path);
};

}
