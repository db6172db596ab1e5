#pragma once

#include <Platform/Cancellable.h>
#include <Platform/CollectionDifference.h>
#include <Platform/URL.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace TNZelvoExtensions {

/// Watches the entries of one folder and hands its owner the difference between the previous and the new
/// list of entries whenever entries are added, removed or renamed. Lists are shallow, skip hidden entries
/// (names beginning with ".") and are sorted by name, so a difference holds only real arrivals and departures.
///
/// The first call comes during `onChange` on the caller's thread and lists every entry as an insertion;
/// later calls come on the monitors' event thread, one per batch of changes, and may hold an empty
/// difference (a hidden entry came or went). A listing that fails is not handed over, so a folder that
/// cannot be read never looks emptied. Removing the watched folder itself is not reported. Once the last
/// reference is released no call follows (release waits for one in progress, unless made inside it).
class DirectoryMonitor : public std::enable_shared_from_this<DirectoryMonitor> {
public:
    enum class Entries { all, directoriesOnly };
    using Difference = Platform::CollectionDifference<Platform::URL>;
    using Handler = std::function<void(const Difference&)>;

    ~DirectoryMonitor();

    const Platform::URL& url() const { return url_; }

    /// Starts watching and gives the monitor back; when the folder cannot be watched, gives it back idle
    /// and never calls. Meant to be called once.
    std::shared_ptr<DirectoryMonitor> onChange(Handler handler);

private:
    class Monitor;
    friend std::shared_ptr<DirectoryMonitor> directoryMonitor(const Platform::URL& url, Entries entries);
    friend std::shared_ptr<DirectoryMonitor> listedDirectoryMonitor(const Platform::URL& url, Entries entries);

    DirectoryMonitor(Platform::URL url, Entries entries);
    void receive(const std::vector<Platform::URL>& list, const Handler& handler);

    Platform::URL url_;
    Entries entries_;
    std::shared_ptr<Monitor> monitor_;
    Platform::AnyCancellable monitorSub_;
    std::mutex mutex_;
    std::vector<Platform::URL> previousContent_;
};

/// An idle monitor of the folder at the URL; none unless it is a file URL naming an existing folder.
std::shared_ptr<DirectoryMonitor> directoryMonitor(const Platform::URL& url,
    DirectoryMonitor::Entries entries = DirectoryMonitor::Entries::all);

/// As `directoryMonitor`, for a folder the caller has just found in a folder's listing: nothing is looked
/// up before the watch starts (none only for a URL that is no file URL). A folder gone meanwhile leaves
/// the monitor idle.
std::shared_ptr<DirectoryMonitor> listedDirectoryMonitor(const Platform::URL& url,
    DirectoryMonitor::Entries entries = DirectoryMonitor::Entries::all);

}
