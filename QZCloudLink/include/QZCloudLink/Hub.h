#pragma once

// Session events for the host, from the client's in-process event hub. Usable before configure. The handler
// runs on the hub's serial delivery queue (one event at a time), never inside the publisher's call.

#include <cstdint>
#include <functional>
#include <variant>

namespace QZCloudLink {

namespace HubEvents {
struct NetworkOnline {
    bool online;
    friend bool operator==(const NetworkOnline&, const NetworkOnline&) = default;
};
struct SignedIn {
    friend bool operator==(const SignedIn&, const SignedIn&) = default;
};
struct SignedOut {
    friend bool operator==(const SignedOut&, const SignedOut&) = default;
};
struct SessionExpired {
    friend bool operator==(const SessionExpired&, const SessionExpired&) = default;
};
}

using HubEvent = std::variant<HubEvents::NetworkOnline, HubEvents::SignedIn, HubEvents::SignedOut, HubEvents::SessionExpired>;

/// The two listener tokens of one startHub; only the library reads them.
class HubTokens {
private:
    std::uint64_t auth_ = 0;
    std::uint64_t dataStore_ = 0;
    friend HubTokens startHub(std::function<void(const HubEvent&)> handler);
    friend void stopHub(const HubTokens& tokens);
};

HubTokens startHub(std::function<void(const HubEvent&)> handler);
void stopHub(const HubTokens& tokens);

}
