/*
 * Delivers named events to the listeners of a channel on a serial queue, away from the publisher's
 * call. publish only queues a job, which collects the matching listeners under the mutex and calls
 * them with it released, so a handler may itself listen, remove or publish. startHub registers one
 * host handler on both channels and translates event names into typed HubEvents; stopHub undoes
 * both registrations by token.
 */
#include "hub/EventHub.h"

#include "QZCloudLink/Hub.h"

#include <Platform/DispatchQueue.h>

#include <vector>

namespace QZCloudLink {

namespace detail {

EventHub::EventHub()
    : queue_(std::make_unique<Platform::DispatchQueue>("com.ostrand.qzcloudlink.hub"))
{
}

EventHub& EventHub::shared()
{
    // Never destroyed: a delivery may still run while the process ends.
    static EventHub* hub = new EventHub();
    return *hub;
}

std::uint64_t EventHub::listen(Channel channel, Listener listener)
{
    std::lock_guard lock(mutex_);
    // Tokens only count up, so an old one cannot remove a later listener, and the map's order
    // delivers events in order of registration.
    std::uint64_t token = nextToken_++;
    listeners_.emplace(token, Entry { channel, std::make_shared<Listener>(std::move(listener)) });
    return token;
}

void EventHub::remove(std::uint64_t token)
{
    std::lock_guard lock(mutex_);
    listeners_.erase(token);
}

void EventHub::publish(Channel channel, HubPayload payload)
{
    // Listeners are looked up when the job runs, so one added after publish() returns may still
    // get this event.
    queue_->async([this, channel, payload = std::move(payload)] {
        std::vector<std::pair<std::uint64_t, std::shared_ptr<Listener>>> targets;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [token, entry] : listeners_)
                if (entry.channel == channel)
                    targets.emplace_back(token, entry.listener);
        }
        for (const auto& [token, listener] : targets) {
            {
                std::lock_guard lock(mutex_);
                // Checked again before each call: if listener 1 removes listener 2 while handling
                // this event, 2 is skipped although already collected.
                if (!listeners_.count(token))
                    continue;
            }
            try {
                (*listener)(payload);
            } catch (...) {
                // A host handler that throws loses that event; the hub goes on.
            }
        }
    });
}

}

HubTokens startHub(std::function<void(const HubEvent&)> handler)
{
    using detail::EventHub;
    auto shared = std::make_shared<std::function<void(const HubEvent&)>>(std::move(handler));
    HubTokens tokens;
    tokens.dataStore_ = EventHub::shared().listen(EventHub::Channel::dataStore, [shared](const detail::HubPayload& payload) {
        if (payload.eventName != "DataStore.networkStatus")
            return;
        // The pointer form gives null for data of another type, so such an event is dropped
        // without throwing.
        if (const auto* status = std::any_cast<detail::NetworkStatus>(&payload.data))
            (*shared)(HubEvents::NetworkOnline { status->active });
    });
    tokens.auth_ = EventHub::shared().listen(EventHub::Channel::auth, [shared](const detail::HubPayload& payload) {
        if (payload.eventName == "Auth.signedIn")
            (*shared)(HubEvents::SignedIn {});
        else if (payload.eventName == "Auth.signedOut")
            (*shared)(HubEvents::SignedOut {});
        else if (payload.eventName == "Auth.sessionExpired")
            (*shared)(HubEvents::SessionExpired {});
    });
    return tokens;
}

void stopHub(const HubTokens& tokens)
{
    detail::EventHub::shared().remove(tokens.auth_);
    detail::EventHub::shared().remove(tokens.dataStore_);
}

}
