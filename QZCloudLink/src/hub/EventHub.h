#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Platform {
class DispatchQueue;
}

namespace QZCloudLink::detail {

struct HubPayload {
    std::string eventName;
    std::any data;
};

/// The data of "DataStore.networkStatus".
struct NetworkStatus {
    bool active;
};

/// The client's in-process event hub: channels of listeners, each published event delivered to every
/// listener of its channel on one serial queue, never inside publish().
class EventHub {
public:
    enum class Channel { auth, dataStore };
    using Listener = std::function<void(const HubPayload&)>;

    static EventHub& shared();

    std::uint64_t listen(Channel channel, Listener listener);
    /// A listener removed gets no event whose delivery has not started.
    void remove(std::uint64_t token);
    void publish(Channel channel, HubPayload payload);

private:
    EventHub();
    struct Entry {
        Channel channel;
        std::shared_ptr<Listener> listener;
    };
    std::mutex mutex_;
    std::uint64_t nextToken_ = 1;
    std::map<std::uint64_t, Entry> listeners_;
    std::unique_ptr<Platform::DispatchQueue> queue_;
};

}
