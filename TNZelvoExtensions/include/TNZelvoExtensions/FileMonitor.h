#pragma once

#include <Platform/Cancellable.h>
#include <Platform/CodingError.h>
#include <Platform/Data.h>
#include <Platform/JSONCoding.h>
#include <Platform/URL.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

namespace TNZelvoExtensions {

/// Watches one file and hands its owner the whole content at once and again after every change of it.
/// When the file is renamed or deleted, it re-attaches to the file then standing at the same path (an
/// editor that saves by writing a new file and moving it into place is followed). When no file stands
/// there, it looks once more after a short grace period (an editor that moves the file away to a backup
/// and then writes a new one is followed too) and otherwise tells the owner once that the file is gone.
///
/// A change is any completed write, append or truncation; a change that leaves the content as it was is
/// not handed over. The first content arrives during `onChange` on the caller's thread, later ones on the
/// monitors' event thread; callbacks of one monitor never overlap. Once the last reference is released no
/// callback runs any more (release waits for one in progress, unless it happens inside that callback).
class FileMonitor : public std::enable_shared_from_this<FileMonitor> {
public:
    using DataHandler = std::function<void(const Platform::Data&)>;
    using GoneHandler = std::function<void()>;

    ~FileMonitor();

    const Platform::URL& url() const { return url_; }

    /// Starts watching with these callbacks (replacing earlier ones) and gives the monitor back. When the
    /// file cannot be watched, prints "FILE MONITOR ERROR" and the reason and gives the monitor back idle.
    std::shared_ptr<FileMonitor> onChange(DataHandler onData, GoneHandler onGone);

    /// As above, with the content decoded: std::string takes the bytes as UTF-8 text (the empty text when
    /// they are not UTF-8); other types are decoded from JSON or, when the bytes are no JSON, from a
    /// property list (see `decodableJSON`); content that does not decode is skipped.
    template <class T>
    std::shared_ptr<FileMonitor> onChange(std::function<void(const T&)> onValue, GoneHandler onGone)
    {
        return onChange(
            [onValue = std::move(onValue)](const Platform::Data& data) {
                if constexpr (std::is_same_v<T, std::string>) {
                    onValue(utf8TextOrEmpty(data));
                } else {
                    auto json = decodableJSON(data);
                    if (!json)
                        return;
                    std::optional<T> value;
                    try {
                        value.emplace(Platform::JSONDecoder().decode<T>(*json));
                    } catch (const Platform::DecodingError&) {
                        return;
                    }
                    onValue(*value);
                }
            },
            std::move(onGone));
    }

    /// The bytes as a JSON value: parsed as JSON text or, when they are none, read as a property list
    /// (binary or XML) whose dictionaries, arrays, strings, numbers and booleans become their JSON
    /// counterparts, dates their seconds since 2001 and data its Base64 text. Nothing when neither reads.
    static std::optional<Platform::JSON> decodableJSON(const Platform::Data& data);

    /// How long a monitor whose file went away waits before it looks for a new file at the path for the
    /// last time; 100 ms unless set (process-wide, for tests).
    static void setReattachGracePeriod(std::chrono::milliseconds period);

private:
    class Monitor;
    friend std::shared_ptr<FileMonitor> fileMonitor(const Platform::URL& url);
    friend std::shared_ptr<FileMonitor> listedFileMonitor(const Platform::URL& url);

    explicit FileMonitor(Platform::URL url) : url_(std::move(url)) { }
    /// Watches afresh; throws when the file cannot be watched.
    void subscribe(const std::shared_ptr<DataHandler>& onData, const std::shared_ptr<GoneHandler>& onGone);
    void ended(const std::shared_ptr<DataHandler>& onData, const std::shared_ptr<GoneHandler>& onGone, bool afterGracePeriod);
    static std::string utf8TextOrEmpty(const Platform::Data& data);

    Platform::URL url_;
    std::mutex mutex_;
    std::shared_ptr<Monitor> monitor_;
    Platform::AnyCancellable monitorSub_;
};

/// An idle monitor for the file at the URL; none when nothing exists at its path (a folder is accepted:
/// reading it fails when the watch starts).
std::shared_ptr<FileMonitor> fileMonitor(const Platform::URL& url);

/// As `fileMonitor`, for a file the caller has just found in a folder's listing: nothing is looked up
/// before the watch starts (none only for a URL that is no file URL). A file gone meanwhile makes the
/// start fail, printed as above, and leaves the monitor idle.
std::shared_ptr<FileMonitor> listedFileMonitor(const Platform::URL& url);

}
