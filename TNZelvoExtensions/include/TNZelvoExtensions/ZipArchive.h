#pragma once

#include <Platform/URL.h>

#include <stdexcept>
#include <string>

namespace TNZelvoExtensions {

/// A failure of writing or reading a ZIP archive, naming the archive and, where one is at fault, the entry.
class ArchiveError : public std::runtime_error {
public:
    enum class Kind {
        missingItem, ///< nothing to archive at the given location
        cannotOpen,  ///< the archive is missing or no ZIP archive
        damaged,     ///< an entry does not read back (checksum mismatch, truncated data)
        unsafeEntry, ///< an entry would land outside the destination (absolute path, "..", a link leading out)
        cannotWrite, ///< the archive or an extracted item could not be written
    };

    ArchiveError(Kind kind, std::string archive, std::string entry, const std::string& reason);

    Kind kind() const { return kind_; }
    const std::string& archive() const { return archive_; }
    const std::string& entry() const { return entry_; }

private:
    Kind kind_;
    std::string archive_;
    std::string entry_;
};

/// Deflate-compressed ZIP archives of files and folder trees.
namespace ZipArchive {

/// Writes an archive of the item at `item` to `archive` (replaced when it exists). The item is stored under
/// its own name: a folder "site" gives the entries "site/", "site/index.html", ...; a file is the only
/// entry. Symbolic links are stored as links, with Unix permissions and modification times. Throws ArchiveError.
void archive(const Platform::URL& item, const Platform::URL& archive);

/// Extracts the archive into the existing folder `destination`, checking each entry's CRC-32. Refuses,
/// before anything is written, an archive with an entry whose name is absolute or climbs out with "..", or
/// whose link target is absolute or leads out; extraction never follows a link, so nothing is written
/// outside the destination. Throws ArchiveError.
void extract(const Platform::URL& archive, const Platform::URL& destination);

}

}
