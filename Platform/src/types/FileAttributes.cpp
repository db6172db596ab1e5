/*
 * Reads the type, size, dates, mode bits and owner of one path with a single statx call. A
 * symbolic link is described itself, not its target, and a failed call throws a filesystem_error
 * carrying errno.
 */
#include "Platform/FileAttributes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace Platform {

namespace {

Date dateOf(const struct statx_timestamp& time)
{
    return Date::fromUnixTime(static_cast<double>(time.tv_sec) + time.tv_nsec / 1e9);
}

}

FileAttributes FileAttributes::ofItem(const std::filesystem::path& path)
{
    struct statx info {};
    unsigned mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BTIME | STATX_UID;
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &info) != 0)
        throw std::filesystem::filesystem_error("cannot read the attributes", path, std::error_code(errno, std::generic_category()));

    FileAttributes attributes;
    switch (info.stx_mode & S_IFMT) {
    case S_IFREG: attributes.type = FileType::regular; break;
    case S_IFDIR: attributes.type = FileType::directory; break;
    case S_IFLNK: attributes.type = FileType::symbolicLink; break;
    default: attributes.type = FileType::other; break;
    }
    attributes.size = info.stx_size;
    attributes.modificationDate = dateOf(info.stx_mtime);
    // Not every filesystem records a birth time; the returned mask tells whether this field was
    // filled in.
    if (info.stx_mask & STATX_BTIME)
        attributes.creationDate = dateOf(info.stx_btime);
    // Keeps the permission bits with setuid, setgid and sticky, and drops the file type bits.
    attributes.posixPermissions = info.stx_mode & 07777;
    attributes.ownerAccountID = info.stx_uid;
    return attributes;
}

}
