#pragma once

#include <cstdint>
#include <string>

namespace TNZelvoExtensions {

/// Diagnostics about the process's open file descriptors.
struct FileSystemInfo {
    /// The soft limit on open descriptors (RLIMIT_NOFILE); 0 when it cannot be read.
    static std::uint64_t maximumAllowedOpenFiles();
    /// The descriptors below the size of the descriptor table that are open.
    static int currentlyOpenFiles();
    /// "Open files: <open>, limit: <limit>".
    static std::string openFilesDescription();
};

}
