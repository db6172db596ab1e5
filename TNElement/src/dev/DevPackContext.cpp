#include "TNElement/DevPackContext.h"

#include <Platform/SerialExecutor.h>
#include <Platform/ThreadPool.h>

#include <climits>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <optional>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace TNElement::Dev {

std::shared_ptr<Platform::SerialExecutor> makePackExecutor()
{
    return std::shared_ptr<Platform::SerialExecutor>(new Platform::SerialExecutor(), [](Platform::SerialExecutor* executor) {
        // Its destructor waits for the queue to drain, which cannot happen from inside one of its jobs.
        if (executor->isCurrent())
            Platform::ThreadPool::shared().execute([executor] { delete executor; });
        else
            delete executor;
    });
}

namespace {

std::filesystem::path resolved(const std::filesystem::path& path)
{
    std::error_code error;
    auto canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path.lexically_normal() : canonical;
}

bool isWithin(const std::filesystem::path& path, const std::filesystem::path& root)
{
    auto inner = path.begin();
    for (auto outer = root.begin(); outer != root.end(); ++outer, ++inner) {
        if (outer->empty() && std::next(outer) == root.end())
            break; // a root written with a trailing separator
        if (inner == path.end() || *inner != *outer)
            return false;
    }
    return true;
}

// Where `path` really lies, every link resolved. The kernel resolves it in one walk when the path is opened;
// the process's descriptor link then names the result. Absent when it does not resolve.
std::optional<std::filesystem::path> realLocation(const std::filesystem::path& path)
{
    // Most entries have no link on their way: a path without "." or ".." that opens with links refused
    // is where it lies.
    bool plain = path.is_absolute();
    for (const auto& component : path)
        plain = plain && component != "." && component != "..";
    if (plain) {
        open_how how {};
        how.flags = O_PATH | O_CLOEXEC;
        how.resolve = RESOLVE_NO_SYMLINKS;
        const long descriptor = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
        if (descriptor >= 0) {
            ::close(int(descriptor));
            return path;
        }
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        // ELOOP (a link on the way) or no openat2 here: the long way.
    }
    const int descriptor = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (descriptor >= 0) {
        char buffer[PATH_MAX];
        const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
        const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
        ::close(descriptor);
        const std::string_view target(buffer, length > 0 ? std::size_t(length) : 0);
        // Anything else (no /proc, an item deleted meanwhile) goes the long way.
        if (length > 0 && std::size_t(length) < sizeof buffer && target.starts_with('/') && !target.ends_with(" (deleted)"))
            return std::filesystem::path(target);
    } else if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) {
        return std::nullopt;
    }
    std::error_code error;
    auto target = std::filesystem::canonical(path, error);
    if (error)
        return std::nullopt;
    return target;
}

}

PackContext PackContext::make(const Platform::URL& packFolder)
{
    return PackContext { makePackExecutor(), resolved(packFolder.fileSystemPath()) };
}

PackContext PackContext::completed(const Platform::URL& ownFolder) const
{
    PackContext context = *this;
    if (!context.executor)
        context.executor = makePackExecutor();
    if (context.root.empty())
        context.root = resolved(ownFolder.fileSystemPath());
    return context;
}

bool PackContext::admits(const Platform::URL& entry) const
{
    if (root.empty())
        return true;
    const auto path = entry.fileSystemPath();
    // Resolved whole, so an entry below a linked folder is judged by where it really lies.
    if (auto target = realLocation(path))
        return isWithin(*target, root);
    // Gone already, nothing is read from it; a link that leads nowhere is not followed.
    struct stat item;
    return ::lstat(path.c_str(), &item) != 0;
}

}
