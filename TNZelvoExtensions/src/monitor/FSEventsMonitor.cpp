#include "TNZelvoExtensions/FSEventsMonitor.h"

#include "TNZelvoExtensions/URLHelpers.h"

#include "monitor/FileSystemEvents.h"

#include <sys/inotify.h>

namespace TNZelvoExtensions {

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t treeEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE
    | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

bool isWithin(const fs::path& path, const fs::path& folder)
{
    auto [end, rest] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

}

/// A watch per folder of the tree, kept in step as folders come and go.
class FSEventsMonitor::Stream {
public:
    Stream(fs::path root, std::function<void()> onChange)
        : root_(std::move(root))
        , onChange_(std::move(onChange))
        , client_([this](const std::vector<FileSystemEvents::Event>& events) { handle(events); })
    {
        // The root follows a link; folders inside are entered only when they are real folders.
        std::lock_guard lock(mutex_);
        folders_[client_.addWatch(root_.string(), treeEvents)] = root_;
        watchBelow(root_);
    }

private:
    // On the event thread; the client's destruction (first member to go) waits for a call in progress.
    void handle(const std::vector<FileSystemEvents::Event>& events)
    {
        {
            std::lock_guard lock(mutex_);
            for (const auto& event : events)
                follow(event);
        }
        onChange_();
    }

    // Keeps the watches in step with one event. Called with the mutex held.
    void follow(const FileSystemEvents::Event& event)
    {
        if (event.watch < 0) { // events were lost: look for folders made meanwhile
            watchBelow(root_);
            return;
        }
        auto folder = folders_.find(event.watch);
        if (folder == folders_.end())
            return;
        if (event.mask & IN_IGNORED) {
            folders_.erase(folder);
            return;
        }
        if (!(event.mask & IN_ISDIR) || event.name.empty())
            return;
        fs::path path = folder->second / event.name;
        if (event.mask & IN_MOVED_FROM)
            unwatchBelow(path);
        if (event.mask & (IN_CREATE | IN_MOVED_TO))
            watchTree(path);
    }

    void watchTree(const fs::path& folder)
    {
        try {
            folders_[client_.addWatch(folder.string(), treeEvents | IN_DONT_FOLLOW)] = folder;
        } catch (const std::system_error&) {
            return; // gone already, or not a folder
        }
        // Folders made before the watch existed (mkdir -p) are found by looking.
        watchBelow(folder);
    }

    void watchBelow(const fs::path& folder)
    {
        std::error_code error;
        for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
            std::error_code kindError;
            if (entry->symlink_status(kindError).type() == fs::file_type::directory)
                watchTree(entry->path());
        }
    }

    void unwatchBelow(const fs::path& folder)
    {
        for (auto entry = folders_.begin(); entry != folders_.end();) {
            if (isWithin(entry->second, folder)) {
                client_.removeWatch(entry->first);
                entry = folders_.erase(entry);
            } else {
                ++entry;
            }
        }
    }

    fs::path root_;
    std::function<void()> onChange_;
    std::mutex mutex_;
    std::map<int, fs::path> folders_;
    FileSystemEvents::Client client_; // last member: destroyed first, before what its handler uses
};

FSEventsMonitor::FSEventsMonitor(Platform::URL url, std::function<void()> onChange)
    : url_(std::move(url))
    , onChange_(std::move(onChange))
{
    try {
        stream_ = std::make_unique<Stream>(url_.standardized().fileSystemPath(), [this] { onChange_(); });
    } catch (const std::system_error&) {
        stream_.reset();
    }
}

FSEventsMonitor::~FSEventsMonitor() { stream_.reset(); }

std::shared_ptr<FSEventsMonitor> fsEventsMonitor(const Platform::URL& url, std::function<void()> onChange)
{
    if (!isDirectoryURL(url))
        return nullptr;
    return std::shared_ptr<FSEventsMonitor>(new FSEventsMonitor(url, std::move(onChange)));
}

}
