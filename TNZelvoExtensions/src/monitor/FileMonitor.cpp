#include "TNZelvoExtensions/FileMonitor.h"

#include "TNZelvoExtensions/URLHelpers.h"

#include "files/FileContents.h"
#include "monitor/FileSystemEvents.h"
#include "text/Unicode.h"

#include <Platform/Diagnostics.h>
#include <Platform/CurrentValueSubject.h>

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

constexpr std::uint32_t fileEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;

}

/// One watch of the file: the inotify watch of the item found at the path when it started, and the
/// stream of its contents, which ends with a failure when that item is moved away, deleted or replaced.
class FileMonitor::Monitor : public std::enable_shared_from_this<Monitor> {
public:
    explicit Monitor(Platform::URL url) : m_url(std::move(url)), m_path(m_url.fileSystemPath().string()) { }

    ~Monitor()
    {
        // The client goes first: its destruction waits for a delivery in progress.
        m_client.reset();
    }

    Platform::AnyPublisher<std::optional<Platform::Data>> start()
    {
        if (!exists(m_url))
            throw FileMonitorError(FileMonitorError::Kind::fileMissing, m_path);
        std::weak_ptr<Monitor> weakSelf = weak_from_this();
        m_client = std::make_unique<FileSystemEvents::Client>([weakSelf](const std::vector<FileSystemEvents::Event>& events) {
            if (auto self = weakSelf.lock())
                self->handle(events);
        });

        std::lock_guard lock(m_mutex);
        // Watch exactly the item the descriptor names, so the identity kept below is the watched one's.
        int descriptor = open(m_path.c_str(), O_PATH | O_CLOEXEC);
        if (descriptor < 0)
            throw FileMonitorError(FileMonitorError::Kind::fileMissing, m_path);
        struct stat info {};
        fstat(descriptor, &info);
        m_device = info.st_dev;
        m_inode = info.st_ino;
        try {
            try {
                m_client->addWatch("/proc/self/fd/" + std::to_string(descriptor), fileEvents);
            } catch (const std::system_error&) {
                m_client->addWatch(m_path, fileEvents); // without /proc
            }
        } catch (const std::system_error&) {
            close(descriptor);
            throw FileMonitorError(FileMonitorError::Kind::fileMissing, m_path);
        }
        close(descriptor);

        try {
            m_content.send(readFileContents(m_path));
        } catch (const std::system_error& error) {
            printLine("FILE MONITOR ERROR", error.what());
        }
        return m_content.eraseToAnyPublisher();
    }

private:
    // On the event thread.
    void handle(const std::vector<FileSystemEvents::Event>& events)
    {
        std::lock_guard lock(m_mutex);
        if (m_ended)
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
            m_ended = true;
            m_content.send(Platform::Completion::failed(std::make_exception_ptr(FileMonitorError(*end, m_path))));
            return;
        }
        if (!changed)
            return;
        try {
            Platform::Data data = readFileContents(m_path);
            if (m_content.value() != data)
                m_content.send(std::move(data));
        } catch (const std::system_error& error) {
            printLine("FILE MONITOR ERROR", error.what());
        }
    }

    bool isStillAtPath() const
    {
        struct stat info {};
        return stat(m_path.c_str(), &info) == 0 && info.st_dev == m_device && info.st_ino == m_inode;
    }

    Platform::URL m_url;
    std::string m_path;
    std::mutex m_mutex; // one read-and-publish at a time
    Platform::CurrentValueSubject<std::optional<Platform::Data>> m_content { std::nullopt };
    std::unique_ptr<FileSystemEvents::Client> m_client;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    bool m_ended = false;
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
    auto monitor = std::make_shared<Monitor>(m_url);
    std::shared_ptr<Monitor> previous;
    Platform::AnyCancellable previousSub;
    {
        std::lock_guard lock(m_mutex);
        previous = std::exchange(m_monitor, monitor);
        previousSub = std::move(m_monitorSub);
    }
    // Outside the lock: cancelling waits for a delivery in progress, which may itself come here.
    previousSub.cancel();
    previous.reset();

    auto content = monitor->start();
    std::weak_ptr<FileMonitor> weakSelf = weak_from_this();
    auto token = content.filter([](const std::optional<Platform::Data>& data) { return data.has_value(); })
                     .sink([onData](const std::optional<Platform::Data>& data) { (*onData)(*data); },
                         [weakSelf, onData, onGone](const Platform::Completion&) {
                             auto self = weakSelf.lock();
                             if (!self)
                                 return;
                             if (exists(self->m_url)) {
                                 try {
                                     self->subscribe(onData, onGone);
                                 } catch (const std::exception& error) {
                                     printLine("FileMonitor REATTACH FAILED", error.what());
                                 }
                                 return;
                             }
                             (*onGone)();
                             Platform::AnyCancellable ended;
                             {
                                 std::lock_guard lock(self->m_mutex);
                                 ended = std::move(self->m_monitorSub);
                             }
                         });
    std::lock_guard lock(m_mutex);
    if (m_monitor == monitor)
        m_monitorSub = std::move(token);
}

std::string FileMonitor::utf8TextOrEmpty(const Platform::Data& data)
{
    std::string text = Platform::stringFromData(data);
    return Unicode::isValidUTF8(text) ? text : std::string();
}

std::shared_ptr<FileMonitor> fileMonitor(const Platform::URL& url)
{
    if (!exists(url))
        return nullptr;
    return std::shared_ptr<FileMonitor>(new FileMonitor(url));
}

}
