/*
 * Creates a file and writes all bytes to it, removing it again when a later step fails.
 */
#include "files/NewFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TNZelvoExtensions {

bool writeNewFile(const std::filesystem::path& path, const Platform::Data& bytes, mode_t mode)
{
    // O_EXCL makes an existing path fail here, before the unlink below could touch a file this
    // call did not create.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    bool ok = true;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // The umask applies when the file is opened: with 022, a mode of 0666 creates 0644, and this
    // call restores 0666.
    if (ok && ::fchmod(fd, mode) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

}
