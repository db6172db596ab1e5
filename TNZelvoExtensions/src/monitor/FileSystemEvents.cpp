#include "monitor/FileSystemEvents.h"

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <set>
#include <sys/inotify.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace TNZelvoExtensions {

namespace {

class Center {
public:
    static Center& shared()
    {
        // Never destroyed: the reader thread runs until the process ends.
        static Center* center = new Center();
        return *center;
    }

    std::uint64_t addClient(FileSystemEvents::Handler handler)
    {
        std::lock_guard lock(m_mutex);
        std::uint64_t id = ++m_lastClient;
        m_clients[id].handler = std::make_shared<FileSystemEvents::Handler>(std::move(handler));
        return id;
    }

    void removeClient(std::uint64_t id)
    {
        std::unique_lock lock(m_mutex);
        auto client = m_clients.find(id);
        if (client == m_clients.end())
            return;
        for (int watch : client->second.watches)
            dropWatch(watch, id);
        m_clients.erase(client);
        if (std::this_thread::get_id() != m_readerThread)
            m_delivered.wait(lock, [&] { return m_delivering != id; });
    }

    int addWatch(std::uint64_t id, const std::string& path, std::uint32_t mask)
    {
        std::lock_guard lock(m_mutex);
        // IN_MASK_ADD: several clients may watch one item; the kernel keeps the union of their masks and
        // each client is handed only the events it asked for.
        int watch = inotify_add_watch(m_descriptor, path.c_str(), mask | IN_MASK_ADD);
        if (watch < 0)
            throw std::system_error(errno, std::generic_category(), "cannot watch " + path);
        m_watches[watch][id] |= mask;
        m_clients[id].watches.insert(watch);
        return watch;
    }

    void removeWatch(std::uint64_t id, int watch)
    {
        std::lock_guard lock(m_mutex);
        auto client = m_clients.find(id);
        if (client == m_clients.end() || !client->second.watches.erase(watch))
            return;
        dropWatch(watch, id);
    }

    bool isReaderThread() const { return std::this_thread::get_id() == m_readerThread; }

private:
    struct ClientState {
        std::shared_ptr<FileSystemEvents::Handler> handler;
        std::set<int> watches;
    };

    Center()
    {
        m_descriptor = inotify_init1(IN_CLOEXEC);
        if (m_descriptor < 0)
            throw std::system_error(errno, std::generic_category(), "cannot start file system events");
        std::thread reader([this] { run(); });
        m_readerThread = reader.get_id();
        reader.detach();
    }

    // Called with the mutex held.
    void dropWatch(int watch, std::uint64_t id)
    {
        auto found = m_watches.find(watch);
        if (found == m_watches.end())
            return;
        found->second.erase(id);
        if (found->second.empty()) {
            inotify_rm_watch(m_descriptor, watch); // fails harmlessly when the kernel already dropped it
            m_watches.erase(found);
        }
    }

    void run()
    {
        alignas(inotify_event) char buffer[256 * 1024];
        for (;;) {
            ssize_t length = read(m_descriptor, buffer, sizeof buffer);
            if (length <= 0) {
                if (length < 0 && errno == EINTR)
                    continue;
                return;
            }
            deliver(sort(buffer, static_cast<size_t>(length)));
        }
    }

    using Batches = std::vector<std::pair<std::uint64_t, std::vector<FileSystemEvents::Event>>>;

    // The events of one read, grouped by client; clients in the order of their first event, so a client
    // whose events all came after another's is called after it.
    Batches sort(const char* buffer, size_t length)
    {
        Batches batches;
        std::unordered_map<std::uint64_t, size_t> batchOf;
        auto add = [&](std::uint64_t id, const FileSystemEvents::Event& event) {
            auto [found, isNew] = batchOf.try_emplace(id, batches.size());
            if (isNew)
                batches.emplace_back(id, std::vector<FileSystemEvents::Event>());
            batches[found->second].second.push_back(event);
        };
        std::lock_guard lock(m_mutex);
        for (size_t offset = 0; offset < length;) {
            auto* raw = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += sizeof(inotify_event) + raw->len;
            FileSystemEvents::Event event { raw->wd, raw->mask, raw->cookie, raw->len ? std::string(raw->name) : std::string() };
            if (raw->mask & IN_Q_OVERFLOW) {
                event.watch = -1;
                for (auto& [id, client] : m_clients)
                    add(id, event);
                continue;
            }
            auto watch = m_watches.find(raw->wd);
            if (watch == m_watches.end())
                continue;
            for (auto [id, mask] : watch->second) {
                if (raw->mask & (mask | IN_IGNORED))
                    add(id, event);
            }
            if (raw->mask & IN_IGNORED) {
                for (auto& [id, mask] : watch->second)
                    m_clients[id].watches.erase(raw->wd);
                m_watches.erase(watch);
            }
        }
        return batches;
    }

    void deliver(const Batches& batches)
    {
        for (const auto& [id, events] : batches) {
            std::shared_ptr<FileSystemEvents::Handler> handler;
            {
                std::lock_guard lock(m_mutex);
                auto client = m_clients.find(id);
                if (client == m_clients.end())
                    continue;
                handler = client->second.handler;
                m_delivering = id;
            }
            (*handler)(events);
            {
                std::lock_guard lock(m_mutex);
                m_delivering = 0;
            }
            m_delivered.notify_all();
        }
    }

    int m_descriptor = -1;
    std::thread::id m_readerThread;
    std::mutex m_mutex;
    std::condition_variable m_delivered;
    std::uint64_t m_lastClient = 0;
    std::uint64_t m_delivering = 0;
    std::unordered_map<int, std::unordered_map<std::uint64_t, std::uint32_t>> m_watches;
    std::unordered_map<std::uint64_t, ClientState> m_clients;
};

}

FileSystemEvents::Client::Client(Handler handler)
    : m_id(Center::shared().addClient(std::move(handler)))
{
}

FileSystemEvents::Client::~Client() { Center::shared().removeClient(m_id); }

int FileSystemEvents::Client::addWatch(const std::string& path, std::uint32_t mask)
{
    return Center::shared().addWatch(m_id, path, mask);
}

void FileSystemEvents::Client::removeWatch(int watch) { Center::shared().removeWatch(m_id, watch); }

bool FileSystemEvents::isDeliveryThread() { return Center::shared().isReaderThread(); }

}
