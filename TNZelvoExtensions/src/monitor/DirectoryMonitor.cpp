/*
 * Reports how the visible entries of one folder change, as a Difference between successive
 * listings. An inotify event makes Monitor read the whole folder again and send the sorted listing
 * through its subject. The subscription made in onChange passes it to receive, which filters it,
 * compares it with the previous content and calls the handler. Nothing is watched until onChange
 * is called, and the callbacks hold weak pointers, so the caller must keep the DirectoryMonitor
 * alive.
 */
#include "TNZelvoExtensions/DirectoryMonitor.h"

#include "TNZelvoExtensions/URLHelpers.h"

#include "monitor/FileSystemEvents.h"

#include <Platform/CurrentValueSubject.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TNZelvoExtensions {

namespace {

namespace fs = std::filesystem;

// Writes to an existing file are not in the mask, as they leave the list of entries unchanged.
constexpr std::uint32_t entryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

// The visible entries, sorted; absent when the folder cannot be read. Read straight from the kernel's
// entries: a listing is taken at every change of every watched folder, and the folder's type comes with
// each entry (only links and entries of unknown type cost a look-up, links followed).
std::optional<std::vector<Platform::URL>> listEntries(const fs::path& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    std::vector<std::pair<std::string, bool>> names;
    alignas(dirent64) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = ::getdents64(descriptor, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0) {
            ::close(descriptor);
            return std::nullopt;
        }
        if (length == 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            // Records vary in length, so the step is the kernel's d_reclen. It is taken before any
            // continue; otherwise a skipped name would loop forever.
            offset += entry->d_reclen;
            std::string_view name(entry->d_name);
            if (name.starts_with('.'))
                continue;
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                struct stat item;
                // A link whose target is missing fails this call and is listed as a non-folder.
                isFolder = ::fstatat(descriptor, entry->d_name, &item, 0) == 0 && S_ISDIR(item.st_mode);
            }
            names.emplace_back(std::string(name), isFolder);
        }
    }
    ::close(descriptor);
    // receive depends on this order, because betweenSorted compares two lists sorted by name.
    std::sort(names.begin(), names.end());
    std::vector<Platform::URL> list;
    list.reserve(names.size());
    for (const auto& [name, isFolder] : names)
        list.push_back(Platform::URL::fileURL(folder / name, isFolder ? Platform::URL::DirectoryHint::isDirectory
                                                                       : Platform::URL::DirectoryHint::notDirectory));
    return list;
}

}

/// The watch of the folder and the stream of its listings.
class DirectoryMonitor::Monitor : public std::enable_shared_from_this<Monitor> {
public:
    explicit Monitor(fs::path folder) : folder_(std::move(folder)) { }
    ~Monitor() { client_.reset(); }

    /// Throws when the folder cannot be watched.
    Platform::AnyPublisher<std::optional<std::vector<Platform::URL>>> start()
    {
        // The handler is owned by client_, which this object owns; a strong pointer in it would
        // form a cycle and keep both alive.
        std::weak_ptr<Monitor> weakSelf = weak_from_this();
        client_ = std::make_unique<FileSystemEvents::Client>([weakSelf](const std::vector<FileSystemEvents::Event>&) {
            // Every event this client receives means the entries may have changed (or events were lost).
            if (auto self = weakSelf.lock())
                self->publish();
        });
        // The watch comes before the first listing, so an entry made around that time is caught by
        // the event or by the listing.
        client_->addWatch(folder_.string(), entryEvents);
        publish();
        return listing_.eraseToAnyPublisher();
    }

private:
    void publish()
    {
        // Held over both reading and sending, so that two overlapping calls cannot deliver an
        // older listing after a newer one.
        std::lock_guard lock(mutex_);
        // An unreadable folder sends nothing, so subscribers keep the last listing instead of
        // seeing all entries vanish.
        if (auto list = listEntries(folder_))
            listing_.send(std::move(list));
    }

    fs::path folder_;
    std::mutex mutex_;
    Platform::CurrentValueSubject<std::optional<std::vector<Platform::URL>>> listing_ { std::nullopt };
    std::unique_ptr<FileSystemEvents::Client> client_;
};

DirectoryMonitor::DirectoryMonitor(Platform::URL url, Entries entries)
    : url_(std::move(url))
    , entries_(entries)
{
}

DirectoryMonitor::~DirectoryMonitor()
{
    monitorSub_.cancel();
    monitor_.reset();
}

std::shared_ptr<DirectoryMonitor> DirectoryMonitor::onChange(Handler handler)
{
    auto monitor = std::make_shared<Monitor>(url_.fileSystemPath());
    std::optional<Platform::AnyPublisher<std::optional<std::vector<Platform::URL>>>> listings;
    try {
        listings = monitor->start();
    } catch (const std::exception&) {
        return shared_from_this();
    }
    std::weak_ptr<DirectoryMonitor> weakSelf = weak_from_this();
    // Subscribed before mutex_ is taken, since receive locks it and may run during the
    // subscription. The filter drops the subject's initial nullopt, which the dereference of list
    // relies on.
    auto token = listings->filter([](const auto& list) { return list.has_value(); })
                     .sink([weakSelf, handler = std::move(handler)](const std::optional<std::vector<Platform::URL>>& list) {
                         if (auto self = weakSelf.lock())
                             self->receive(*list, handler);
                     });
    std::lock_guard lock(mutex_);
    monitor_ = std::move(monitor);
    monitorSub_ = std::move(token);
    return shared_from_this();
}

void DirectoryMonitor::receive(const std::vector<Platform::URL>& list, const Handler& handler)
{
    std::vector<Platform::URL> current;
    if (entries_ == Entries::directoriesOnly) {
        // The listing marks folders (links to folders included) as it reads them.
        for (const auto& url : list) {
            if (url.hasDirectoryPath())
                current.push_back(url);
        }
    } else {
        current = list;
    }
    Difference difference;
    {
        std::lock_guard lock(mutex_);
        // In the order the listing sorts by: the name, then the URL (a file and a folder of one name).
        auto byName = [](const Platform::URL& a, const Platform::URL& b) {
            auto nameA = a.lastPathComponent(), nameB = b.lastPathComponent();
            return nameA != nameB ? nameA < nameB : a < b;
        };
        // Both lists must be in byName order, which the filtering above preserves. Comparing and
        // replacing previousContent_ under one lock makes each difference start where the last one
        // ended.
        difference = Difference::betweenSorted(previousContent_, current, byName);
        previousContent_ = current;
    }
    // Called with the lock released, so a slow handler does not hold mutex_. An empty difference
    // is passed on too.
    handler(difference);
}

std::shared_ptr<DirectoryMonitor> directoryMonitor(const Platform::URL& url, DirectoryMonitor::Entries entries)
{
    if (!isDirectoryURL(url))
        return nullptr;
    return std::shared_ptr<DirectoryMonitor>(new DirectoryMonitor(url, entries));
}

std::shared_ptr<DirectoryMonitor> listedDirectoryMonitor(const Platform::URL& url, DirectoryMonitor::Entries entries)
{
    if (!url.isFileURL())
        return nullptr;
    // Tests only that this is a file URL, unlike directoryMonitor; a path that is no folder shows
    // up later, when onChange cannot start the watch.
    return std::shared_ptr<DirectoryMonitor>(new DirectoryMonitor(url, entries));
}

}
