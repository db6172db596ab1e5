#pragma once

#include <Platform/URL.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace TNZelvoExtensions {

/// Watches a whole folder tree and calls its owner, without details, whenever anything below the folder
/// changes (the folder itself included: renamed or removed). Folders that appear inside are watched as
/// they come. One call per batch of changes, on the monitors' event thread; when the system dropped
/// events, one call for the tree. Once the last reference is released no call follows (release waits for
/// one in progress, unless made inside it).
class FSEventsMonitor {
public:
    ~FSEventsMonitor();
    FSEventsMonitor(const FSEventsMonitor&) = delete;
    FSEventsMonitor& operator=(const FSEventsMonitor&) = delete;

    const Platform::URL& url() const { return url_; }

private:
    class Stream;
    friend std::shared_ptr<FSEventsMonitor> fsEventsMonitor(const Platform::URL& url, std::function<void()> onChange);

    FSEventsMonitor(Platform::URL url, std::function<void()> onChange);

    Platform::URL url_;
    std::function<void()> onChange_;
    std::unique_ptr<Stream> stream_; // absent when watching could not start: then it never calls
};

/// A monitor of the tree at the URL, already watching; none unless it is a file URL naming an existing folder.
std::shared_ptr<FSEventsMonitor> fsEventsMonitor(const Platform::URL& url, std::function<void()> onChange);

}
