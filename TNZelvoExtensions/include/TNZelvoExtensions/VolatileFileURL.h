#pragma once

#include <Platform/URL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace TNZelvoExtensions {

/// A private temporary folder with one item name in it; the folder and everything in it go away by
/// themselves once the object is released (deleted on a background queue; release returns at once).
/// Move or copy out anything needed longer. One object is used by one caller at a time.
class VolatileFileURL {
public:
    /// Makes a new folder (a random UUID) in the application's temporary folder for the item `filename`;
    /// nothing is written into it. Throws std::filesystem::filesystem_error when the folder cannot be made.
    explicit VolatileFileURL(std::string filename);
    /// As above, named after the last component of `url`, which is kept as `originalURL` and never touched.
    explicit VolatileFileURL(const Platform::URL& url);
    ~VolatileFileURL();
    VolatileFileURL(const VolatileFileURL&) = delete;
    VolatileFileURL& operator=(const VolatileFileURL&) = delete;

    const std::optional<Platform::URL>& originalURL() const { return originalURL_; }
    const Platform::URL& tmpURL() const { return tmpURL_; }
    const std::string& filename() const { return filename_; }
    /// Where the caller writes and reads the item: `tmpURL` with `filename` appended.
    Platform::URL url() const;

    /// A new object holding a ZIP archive of the item at `url`, named after it with ".zip" appended; a
    /// folder is stored under its own name as the archive's top entry. Throws ArchiveError (for instance
    /// when nothing exists at `url`), and then leaves no archive object behind.
    std::shared_ptr<VolatileFileURL> zipped() const;
    /// Extracts the archive into the target's folder (beside, not into, the target's own item). Throws
    /// ArchiveError for a missing or damaged archive or an entry that would land outside the folder.
    static void unzip(const Platform::URL& archive, const VolatileFileURL& target);

    /// The size of the item; 0 when there is none.
    std::uint64_t fileSize() const;
    /// The size as 1024-based text, or "No file".
    std::string prettySize() const;

private:
    VolatileFileURL(std::optional<Platform::URL> originalURL, std::string filename);

    std::optional<Platform::URL> originalURL_;
    Platform::URL tmpURL_;
    std::string filename_;
};

}
