/*
 * Turns one inotify descriptor into per-client event delivery. Client objects hold just an id; the
 * shared Center keeps two tables that mirror each other, one from watch to interested clients and
 * one from client to its watches, and both change together under one mutex. A detached reader
 * thread blocks in read, groups each batch by client under the mutex, then calls the handlers with
 * the mutex released, so a handler may add or remove watches. Removing a client erases it first
 * and then waits out a call in progress.
 */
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
        std::lock_guard lock(mutex_);
        // Ids start at 1, which leaves 0 free in delivering_ to mean that no call is running.
        std::uint64_t id = ++lastClient_;
        clients_[id].handler = std::make_shared<FileSystemEvents::Handler>(std::move(handler));
        return id;
    }

    void removeClient(std::uint64_t id)
    {
        std::unique_lock lock(mutex_);
        auto client = clients_.find(id);
        if (client == clients_.end())
            return;
        for (int watch : client->second.watches)
            dropWatch(watch, id);
        clients_.erase(client);
        // The client is already erased, so deliver() skips its later batches and only a running
        // call is left to wait for. On the reader thread that call would be the caller's own, and
        // waiting for it would never end.
        if (std::this_thread::get_id() != readerThread_)
            delivered_.wait(lock, [&] { return delivering_ != id; });
    }

    int addWatch(std::uint64_t id, const std::string& path, std::uint32_t mask)
    {
        std::lock_guard lock(mutex_);
        // IN_MASK_ADD: several clients may watch one item; the kernel keeps the union of their masks and
        // each client is handed only the events it asked for.
        int watch = inotify_add_watch(descriptor_, path.c_str(), mask | IN_MASK_ADD);
        if (watch < 0)
            throw std::system_error(errno, std::generic_category(), "cannot watch " + path);
        // The kernel gives the same number for an item already watched, so repeated calls by one
        // client widen its mask and share one entry. A single removeWatch then drops them all.
        watches_[watch][id] |= mask;
        clients_[id].watches.insert(watch);
        return watch;
    }

    void removeWatch(std::uint64_t id, int watch)
    {
        std::lock_guard lock(mutex_);
        auto client = clients_.find(id);
        if (client == clients_.end() || !client->second.watches.erase(watch))
            return;
        dropWatch(watch, id);
    }

    bool isReaderThread() const { return std::this_thread::get_id() == readerThread_; }

private:
    struct ClientState {
        std::shared_ptr<FileSystemEvents::Handler> handler;
        std::set<int> watches;
    };

    Center()
    {
        descriptor_ = inotify_init1(IN_CLOEXEC);
        // When this throws, the static in shared() stays uninitialised and the next call tries
        // again.
        if (descriptor_ < 0)
            throw std::system_error(errno, std::generic_category(), "cannot start file system events");
        std::thread reader([this] { run(); });
        readerThread_ = reader.get_id();
        reader.detach();
    }

    // Called with the mutex held.
    void dropWatch(int watch, std::uint64_t id)
    {
        auto found = watches_.find(watch);
        if (found == watches_.end())
            return;
        // The kernel's watch stays as long as another client has an entry for it.
        found->second.erase(id);
        if (found->second.empty()) {
            inotify_rm_watch(descriptor_, watch); // fails harmlessly when the kernel already dropped it
            watches_.erase(found);
        }
    }

    void run()
    {
        alignas(inotify_event) char buffer[256 * 1024];
        for (;;) {
            ssize_t length = read(descriptor_, buffer, sizeof buffer);
            // An interrupted read is retried; any other failure, or an empty read, ends the loop
            // and the thread.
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
        // Holds positions, not pointers, because batches may reallocate as it grows.
        std::unordered_map<std::uint64_t, size_t> batchOf;
        auto add = [&](std::uint64_t id, const FileSystemEvents::Event& event) {
            auto [found, isNew] = batchOf.try_emplace(id, batches.size());
            if (isNew)
                batches.emplace_back(id, std::vector<FileSystemEvents::Event>());
            batches[found->second].second.push_back(event);
        };
        std::lock_guard lock(mutex_);
        for (size_t offset = 0; offset < length;) {
            auto* raw = reinterpret_cast<const inotify_event*>(buffer + offset);
            // Records vary in size: a 16-byte header with a name field of 16 bytes moves the
            // offset by 32. The field is padded with zero bytes, so the string is built up to the
            // first one.
            offset += sizeof(inotify_event) + raw->len;
            FileSystemEvents::Event event { raw->wd, raw->mask, raw->cookie, raw->len ? std::string(raw->name) : std::string() };
            if (raw->mask & IN_Q_OVERFLOW) {
                event.watch = -1;
                for (auto& [id, client] : clients_)
                    add(id, event);
                continue;
            }
            auto watch = watches_.find(raw->wd);
            if (watch == watches_.end())
                continue;
            for (auto [id, mask] : watch->second) {
                // If one client asked for IN_MODIFY and another for IN_ATTRIB, an IN_ATTRIB event
                // goes to the second alone. IN_IGNORED passes whatever the mask.
                if (raw->mask & (mask | IN_IGNORED))
                    add(id, event);
            }
            // The number is dead from here on. Its clients were queued the event above, before
            // both tables forget it.
            if (raw->mask & IN_IGNORED) {
                for (auto& [id, mask] : watch->second)
                    clients_[id].watches.erase(raw->wd);
                watches_.erase(watch);
            }
        }
        return batches;
    }

    void deliver(const Batches& batches)
    {
        for (const auto& [id, events] : batches) {
            std::shared_ptr<FileSystemEvents::Handler> handler;
            {
                std::lock_guard lock(mutex_);
                auto client = clients_.find(id);
                if (client == clients_.end())
                    continue;
                // This reference keeps the handler alive through the call even if the handler
                // destroys its own client.
                handler = client->second.handler;
                delivering_ = id;
            }
            (*handler)(events);
            {
                std::lock_guard lock(mutex_);
                delivering_ = 0;
            }
            delivered_.notify_all();
        }
    }

    int descriptor_ = -1;
    std::thread::id readerThread_;
    std::mutex mutex_;
    std::condition_variable delivered_;
    std::uint64_t lastClient_ = 0;
    std::uint64_t delivering_ = 0;
    // Watch number to client id to the event mask that client asked for.
    std::unordered_map<int, std::unordered_map<std::uint64_t, std::uint32_t>> watches_;
    std::unordered_map<std::uint64_t, ClientState> clients_;
};

}

FileSystemEvents::Client::Client(Handler handler)
    : id_(Center::shared().addClient(std::move(handler)))
{
}

FileSystemEvents::Client::~Client() { Center::shared().removeClient(id_); }

int FileSystemEvents::Client::addWatch(const std::string& path, std::uint32_t mask)
{
    return Center::shared().addWatch(id_, path, mask);
}

void FileSystemEvents::Client::removeWatch(int watch) { Center::shared().removeWatch(id_, watch); }

bool FileSystemEvents::isDeliveryThread() { return Center::shared().isReaderThread(); }

}
