#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TNZelvoExtensions {

/// The process's one inotify instance, shared by every file and folder monitor (the kernel allows a user
/// only a few instances but many watches). A reader thread reads the kernel's queue and hands each client
/// the events of its watches, one call per read batch. All calls run on that one thread, one after another,
/// so a client's handler never overlaps itself or another client's.
class FileSystemEvents {
public:
    struct Event {
        int watch = -1;         ///< the watch it concerns; -1 for a queue overflow
        std::uint32_t mask = 0; ///< IN_* bits
        std::uint32_t cookie = 0;
        std::string name;       ///< the entry's name, for events inside a watched folder
    };
    using Handler = std::function<void(const std::vector<Event>&)>;

    /// One client: its watches and its handler. Every client receives IN_Q_OVERFLOW (watch -1) when the
    /// kernel dropped events, and IN_IGNORED when one of its watches ended (item deleted, file system gone).
    class Client {
    public:
        explicit Client(Handler handler);
        /// Removes the client's watches. When the reader thread is delivering to this client, waits until
        /// that call has returned (unless called from within it), so no handler call follows destruction.
        ~Client();
        Client(const Client&) = delete;
        Client& operator=(const Client&) = delete;

        /// Watches the item at `path` (links followed unless `mask` has IN_DONT_FOLLOW) for the events in
        /// `mask`, and gives the watch. Throws std::system_error when the kernel refuses.
        int addWatch(const std::string& path, std::uint32_t mask);
        void removeWatch(int watch);

    private:
        std::uint64_t id_;
    };

    /// True on the reader thread, where every handler runs.
    static bool isDeliveryThread();
};

}
