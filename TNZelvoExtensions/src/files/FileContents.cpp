/*
 * Reads a file to its end into memory. The path version owns the descriptor it opens and closes it
 * on success and on failure, while the descriptor version does the reading and leaves closing to
 * its caller.
 */
#include "files/FileContents.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace TNZelvoExtensions {

Platform::Data readFileContents(const std::string& path)
{
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        throw std::system_error(errno, std::generic_category(), "cannot read " + path);
    try {
        Platform::Data data = readFileContents(descriptor, path);
        close(descriptor);
        return data;
    } catch (...) {
        close(descriptor);
        throw;
    }
}

Platform::Data readFileContents(int descriptor, const std::string& path)
{
    Platform::Data data;
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        ssize_t length = read(descriptor, buffer, sizeof buffer);
        // A signal may interrupt the call before any byte arrives; that is no error, so the read
        // is repeated.
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0)
            throw std::system_error(errno, std::generic_category(), "cannot read " + path);
        if (length == 0)
            break;
        // A read may deliver less than the buffer holds, so only a length of 0 ends the loop.
        data.insert(data.end(), buffer, buffer + length);
    }
    return data;
}

}
