/*
 * Reports how many descriptors this process has open and the soft limit on them, with 0 standing
 * for a limit that cannot be read.
 */
#include "TNZelvoExtensions/FileSystemInfo.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace TNZelvoExtensions {

std::uint64_t FileSystemInfo::maximumAllowedOpenFiles()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    return limit.rlim_cur;
}

int FileSystemInfo::currentlyOpenFiles()
{
    int tableSize = getdtablesize();
    int open = 0;
    for (int descriptor = 0; descriptor < tableSize; ++descriptor) {
        // Asking for the descriptor flags changes nothing and fails for a number that is not open,
        // so each success is one open descriptor.
        if (fcntl(descriptor, F_GETFD) != -1)
            ++open;
    }
    return open;
}

std::string FileSystemInfo::openFilesDescription()
{
    return "Open files: " + std::to_string(currentlyOpenFiles()) + ", limit: " + std::to_string(maximumAllowedOpenFiles());
}

}
