#pragma once

#include <Platform/URL.h>

#include <string>

namespace TNZelvoExtensions {

/// Icon files and ZIP archives of files and folders, made in-process (no outside tool is run). Every
/// operation blocks until done, may run on any thread, and reports how it went; a failure also prints
/// "Unexpected error:" followed by the reason on standard output.
struct Shell {
    struct Status {
        bool succeeded = true;
        std::string errorText; ///< empty on success
        explicit operator bool() const { return succeeded; }
    };

    /// Writes the icon file of an icon-set folder ("App.iconset" gives "App.icns" beside it) from its PNG
    /// images named icon_<size>x<size>[@2x].png (sizes 16, 32, 64, 128, 256, 512).
    static Status createIcnsFromIconset(const Platform::URL& iconset);
    /// Writes a ZIP archive of the item at `item` to `archive`, the item stored under its own name.
    static Status archiveURL(const Platform::URL& item, const Platform::URL& archive);
    /// Extracts the ZIP archive into the folder that holds it.
    static Status unarchiveURL(const Platform::URL& archive);
};

}
