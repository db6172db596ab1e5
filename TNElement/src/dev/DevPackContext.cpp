#include "TNElement/DevPackContext.h"

#include <Platform/SerialExecutor.h>
#include <Platform/ThreadPool.h>

#include <system_error>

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
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (error || !std::filesystem::exists(status))
        return true; // gone already: nothing is read from it
    // Resolved whole, so an entry below a linked folder is judged by where it really lies.
    auto target = std::filesystem::canonical(path, error);
    return !error && isWithin(target, root);
}

}
