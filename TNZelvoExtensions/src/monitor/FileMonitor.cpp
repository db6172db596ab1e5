#include "TNZelvoExtensions/FileMonitor.h"

#include "TNZelvoExtensions/URLHelpers.h"

#include "files/FileContents.h"
#include "monitor/FileSystemEvents.h"
#include "text/Unicode.h"

#include <Platform/Base64.h>
#include <Platform/Diagnostics.h>
#include <Platform/DispatchQueue.h>
#include <Platform/PropertyList.h>
#include <Platform/CurrentValueSubject.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TNZelvoExtensions {

namespace {

// How a content stream ends, or why it could not start.
class FileMonitorError : public std::runtime_error {
public:
    enum class Kind { fileMissing, fileMoved, fileDeleted };
    FileMonitorError(Kind kind, const std::string& path)
        : std::runtime_error(describe(kind) + ": " + path)
        , kind(kind)
    {
    }
    Kind kind;

private:
    static std::string describe(Kind kind)
    {
        switch (kind) {
        case Kind::fileMissing: return "no file to watch";
        case Kind::fileMoved: return "the file was moved";
        case Kind::fileDeleted: return "the file was deleted";
        }
        return "";
    }
};

void printLine(const std::string& text, const std::string& error)
{
    Platform::printLine(text + " " + error);
}

std::atomic<std::int64_t> gracePeriodMilliseconds { 100 };

std::chrono::milliseconds reattachGracePeriod()
{
    return std::chrono::milliseconds(gracePeriodMilliseconds.load());
}

Platform::JSON jsonFromPropertyList(const Platform::PropertyList& value, std::size_t depth)
{
    using Platform::PropertyList;
    if (depth > PropertyList::maximumDepth)
        throw Platform::PropertyListError("the property list nests too deep");
    struct Visitor {
        std::size_t depth;
        Platform::JSON operator()(bool value) const { return value; }
        Platform::JSON operator()(std::int64_t value) const { return value; }
        Platform::JSON operator()(std::uint64_t value) const { return value; }
        Platform::JSON operator()(double value) const { return value; }
        Platform::JSON operator()(const Platform::Date& value) const { return value.timeIntervalSinceReferenceDate; }
        Platform::JSON operator()(const std::string& value) const { return value; }
        Platform::JSON operator()(const Platform::Data& value) const { return Platform::base64Encoded(value); }
        Platform::JSON operator()(const PropertyList::UID& value) const { return value.value; }
        Platform::JSON operator()(const PropertyList::Array& array) const
        {
            Platform::JSON result = Platform::JSON::array();
            for (const auto& element : array)
                result.push_back(jsonFromPropertyList(element, depth + 1));
            return result;
        }
        Platform::JSON operator()(const PropertyList::Dictionary& dictionary) const
        {
            Platform::JSON result = Platform::JSON::object();
            for (const auto& [key, element] : dictionary)
                result[key] = jsonFromPropertyList(element, depth + 1);
            return result;
        }
    };
    return std::visit(Visitor { depth }, value.value());
}

constexpr std::uint32_t fileEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;

}

/// One watch of the file: the inotify watch of the item found at the path when it started, and the
/// stream of its contents, which ends with a failure when that item is moved away, deleted or replaced.
class FileMonitor::Monitor : public std::enable_shared_from_this<Monitor> {
public:
    explicit Monitor(Platform::URL url) : url_(std::move(url)), path_(url_.fileSystemPath().string()) { }

    ~Monitor()
    {
        // The client goes first: its destruction waits for a delivery in progress.
        client_.reset();
    }

    Platform::AnyPublisher<std::optional<Platform::Data>> start()
    {
        std::weak_ptr<Monitor> weakSelf = weak_from_this();
        client_ = std::make_unique<FileSystemEvents::Client>([weakSelf](const std::vector<FileSystemEvents::Event>& events) {
            if (auto self = weakSelf.lock())
                self->handle(events);
        });

        std::lock_guard lock(mutex_);
        // One descriptor names the item that is watched, identified and first read, so the identity kept
        // below is the watched one's and the first content is that item's. It is opened for reading when it
        // can be (without waiting for a pipe's writer or taking a terminal), for its path only otherwise.
        int descriptor = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        const bool readable = descriptor >= 0;
        if (!readable)
            descriptor = open(path_.c_str(), O_PATH | O_CLOEXEC);
        if (descriptor < 0)
            throw FileMonitorError(FileMonitorError::Kind::fileMissing, path_);
        struct stat info {};
        fstat(descriptor, &info);
        device_ = info.st_dev;
        inode_ = info.st_ino;
        try {
            try {
                client_->addWatch("/proc/self/fd/" + std::to_string(descriptor), fileEvents);
            } catch (const std::system_error&) {
                client_->addWatch(path_, fileEvents); // without /proc
            }
        } catch (const std::system_error&) {
            close(descriptor);
            throw FileMonitorError(FileMonitorError::Kind::fileMissing, path_);
        }

        try {
            // Anything but a plain file is read through its path, as every later read is.
            if (readable && S_ISREG(info.st_mode))
                content_.send(readFileContents(descriptor, path_));
            else
                content_.send(readFileContents(path_));
        } catch (const std::system_error& error) {
            printLine("FILE MONITOR ERROR", error.what());
        }
        close(descriptor);
        return content_.eraseToAnyPublisher();
    }

private:
    // On the event thread.
    void handle(const std::vector<FileSystemEvents::Event>& events)
    {
        std::lock_guard lock(mutex_);
        if (ended_)
            return;
        bool changed = false;
        std::optional<FileMonitorError::Kind> end;
        for (const auto& event : events) {
            if (event.mask & IN_MOVE_SELF)
                end = FileMonitorError::Kind::fileMoved;
            else if (event.mask & (IN_DELETE_SELF | IN_IGNORED))
                end = end.value_or(FileMonitorError::Kind::fileDeleted);
            if (event.mask & (IN_MODIFY | IN_CLOSE_WRITE | IN_Q_OVERFLOW))
                changed = true;
            // A link count change or lost events: the item may have been unlinked or replaced while
            // someone still holds it open, which delays the deletion event.
            if ((event.mask & (IN_ATTRIB | IN_Q_OVERFLOW)) && !isStillAtPath())
                end = end.value_or(FileMonitorError::Kind::fileDeleted);
        }
        if (end) {
            ended_ = true;
            content_.send(Platform::Completion::failed(std::make_exception_ptr(FileMonitorError(*end, path_))));
            return;
        }
        if (!changed)
            return;
        try {
            Platform::Data data = readFileContents(path_);
            if (content_.value() != data)
                content_.send(std::move(data));
        } catch (const std::system_error& error) {
            printLine("FILE MONITOR ERROR", error.what());
        }
    }

    bool isStillAtPath() const
    {
        struct stat info {};
        return stat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
    }

    Platform::URL url_;
    std::string path_;
    std::mutex mutex_; // one read-and-publish at a time
    Platform::CurrentValueSubject<std::optional<Platform::Data>> content_ { std::nullopt };
    std::unique_ptr<FileSystemEvents::Client> client_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool ended_ = false;
};

FileMonitor::~FileMonitor()
{
    Platform::printLine("DEINIT FileMonitorController");
}

std::shared_ptr<FileMonitor> FileMonitor::onChange(DataHandler onData, GoneHandler onGone)
{
    try {
        subscribe(std::make_shared<DataHandler>(std::move(onData)), std::make_shared<GoneHandler>(std::move(onGone)));
    } catch (const std::exception& error) {
        printLine("FILE MONITOR ERROR", error.what());
    }
    return shared_from_this();
}

void FileMonitor::subscribe(const std::shared_ptr<DataHandler>& onData, const std::shared_ptr<GoneHandler>& onGone)
{
    auto monitor = std::make_shared<Monitor>(url_);
    std::shared_ptr<Monitor> previous;
    Platform::AnyCancellable previousSub;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(monitor_, monitor);
        previousSub = std::move(monitorSub_);
    }
    // Outside the lock: cancelling waits for a delivery in progress, which may itself come here.
    previousSub.cancel();
    previous.reset();

    auto content = monitor->start();
    std::weak_ptr<FileMonitor> weakSelf = weak_from_this();
    auto token = content.filter([](const std::optional<Platform::Data>& data) { return data.has_value(); })
                     .sink([onData](const std::optional<Platform::Data>& data) { (*onData)(*data); },
                         [weakSelf, onData, onGone](const Platform::Completion&) {
                             if (auto self = weakSelf.lock())
                                 self->ended(onData, onGone, false);
                         });
    std::lock_guard lock(mutex_);
    if (monitor_ == monitor)
        monitorSub_ = std::move(token);
}

void FileMonitor::ended(const std::shared_ptr<DataHandler>& onData, const std::shared_ptr<GoneHandler>& onGone, bool afterGracePeriod)
{
    if (exists(url_)) {
        try {
            subscribe(onData, onGone);
        } catch (const std::exception& error) {
            printLine("FileMonitor REATTACH FAILED", error.what());
        }
        return;
    }
    if (!afterGracePeriod) {
        // Some editors save by moving the file to a backup, writing a new file at the path and deleting
        // the backup: the new file may not be there yet. Look once more a little later; the event thread
        // is shared by every monitor, so it does not wait here.
        std::weak_ptr<FileMonitor> weakSelf = weak_from_this();
        Platform::DispatchQueue::global(Platform::QualityOfService::userInitiated)
            .asyncAfter(reattachGracePeriod(), [weakSelf, onData, onGone] {
                if (auto self = weakSelf.lock())
                    self->ended(onData, onGone, true);
            });
        return;
    }
    (*onGone)();
    Platform::AnyCancellable ended;
    {
        std::lock_guard lock(mutex_);
        ended = std::move(monitorSub_);
    }
}

std::string FileMonitor::utf8TextOrEmpty(const Platform::Data& data)
{
    std::string text = Platform::stringFromData(data);
    return Unicode::isValidUTF8(text) ? text : std::string();
}

std::optional<Platform::JSON> FileMonitor::decodableJSON(const Platform::Data& data)
{
    try {
        return Platform::parseJSON(data);
    } catch (const Platform::DecodingError&) {
    }
    try {
        return jsonFromPropertyList(Platform::PropertyList::read(data), 0);
    } catch (const Platform::PropertyListError&) {
        return std::nullopt;
    }
}

void FileMonitor::setReattachGracePeriod(std::chrono::milliseconds period)
{
    gracePeriodMilliseconds.store(period.count());
}

std::shared_ptr<FileMonitor> fileMonitor(const Platform::URL& url)
{
    if (!exists(url))
        return nullptr;
    return std::shared_ptr<FileMonitor>(new FileMonitor(url));
}

std::shared_ptr<FileMonitor> listedFileMonitor(const Platform::URL& url)
{
    if (!url.isFileURL())
        return nullptr;
    return std::shared_ptr<FileMonitor>(new FileMonitor(url));
}

}
