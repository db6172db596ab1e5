#include "TNElement/DevPackContext.h"

#include <Platform/SerialExecutor.h>
#include <Platform/ThreadPool.h>

#include <climits>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <optional>
#include <string>
#include <string_view>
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

// The next component of `path` from `position` on, separators skipped; empty at the end.
std::string_view nextComponent(std::string_view path, std::size_t& position)
{
    while (position < path.size() && path[position] == '/')
        ++position;
    const std::size_t begin = position;
    while (position < path.size() && path[position] != '/')
        ++position;
    return path.substr(begin, position - begin);
}

// Compared component by component, as text: every entry of a pack is checked, most more than once.
bool isWithin(std::string_view path, std::string_view root)
{
    if (path.starts_with('/') != root.starts_with('/'))
        return false;
    std::size_t inner = 0, outer = 0;
    for (;;) {
        const auto component = nextComponent(root, outer);
        if (component.empty())
            return true;
        if (nextComponent(path, inner) != component)
            return false;
    }
}

// Where `path` really lies, every link resolved. The kernel resolves it in one walk when the path is opened;
// the process's descriptor link then names the result. Absent when it does not resolve.
std::optional<std::string> realLocation(const std::string& path)
{
    // Most entries have no link on their way: a path without "." or ".." that opens with links refused
    // is where it lies.
    bool plain = path.starts_with('/');
    for (std::size_t position = 0; plain;) {
        const auto component = nextComponent(path, position);
        if (component.empty())
            break;
        plain = component != "." && component != "..";
    }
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
            return std::string(target);
    } else if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) {
        return std::nullopt;
    }
    std::error_code error;
    auto target = std::filesystem::canonical(path, error);
    if (error)
        return std::nullopt;
    return target.native();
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
    const auto path = entry.path();
    // Resolved whole, so an entry below a linked folder is judged by where it really lies.
    if (auto target = realLocation(path))
        return isWithin(*target, root.native());
    // Gone already, nothing is read from it; a link that leads nowhere is not followed.
    struct stat item;
    return ::lstat(path.c_str(), &item) != 0;
}

}
