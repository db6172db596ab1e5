/*
 * Publishes payloads on the internal EventHub and checks which of them reach a handler registered
 * through startHub, and as which HubEvent. Delivery happens on another thread, so the tests call
 * drain before they look at what was recorded. It publishes a marker event and waits for it,
 * relying on events arriving in the order they were published. Each test ends its own
 * registrations with stopHub, because the hub is shared by the whole process.
 */
#include "hub/EventHub.h"

#include "QZCloudLink/Hub.h"

#include <TestSupport/Waiting.h>

#include <gtest/gtest.h>

#include <thread>

using namespace QZCloudLink;
using detail::EventHub;
using detail::HubPayload;

namespace {

// An event on a channel that nobody else uses, published last: once it arrived, every earlier one did.
void drain()
{
    TestSupport::Event done;
    auto token = EventHub::shared().listen(EventHub::Channel::auth, [&](const HubPayload& payload) {
        if (payload.eventName == "Test.drain")
            done.set();
    });
    EventHub::shared().publish(EventHub::Channel::auth, { "Test.drain", {} });
    EXPECT_TRUE(done.wait());
    // Must happen before returning, since the callback refers to the local done.
    EventHub::shared().remove(token);
}

// Collects what a handler receives, in recorders because the hub calls from its own thread while
// the test reads. The handler keeps a pointer to this object, which must therefore stay in place
// until stopHub.
struct Received {
    TestSupport::Recorder<HubEvent> events;
    TestSupport::Recorder<std::thread::id> threads;
    std::function<void(const HubEvent&)> handler()
    {
        return [this](const HubEvent& event) {
            threads.add(std::this_thread::get_id());
            events.add(event);
        };
    }
};

}

TEST(Hub, EventsThatMatchReachTheHandler)
{
    // Before configure: the hub exists from the start.
    Received received;
    HubTokens tokens = startHub(received.handler());
    struct Row {
        EventHub::Channel channel;
        HubPayload payload;
        // Empty when the payload must not reach the handler.
        std::optional<HubEvent> expected;
    };
    // The rows without an expected event differ from a matching one by an unknown name, by letter
    // case, by absent data, by a plain bool in place of NetworkStatus, or by the channel.
    std::vector<Row> rows {
        { EventHub::Channel::auth, { "Auth.signedIn", {} }, HubEvents::SignedIn {} },
        { EventHub::Channel::auth, { "Auth.signedOut", {} }, HubEvents::SignedOut {} },
        { EventHub::Channel::auth, { "Auth.sessionExpired", {} }, HubEvents::SessionExpired {} },
        { EventHub::Channel::auth, { "Auth.signInWithRedirect", {} }, std::nullopt },
        { EventHub::Channel::auth, { "auth.signedin", {} }, std::nullopt },
        { EventHub::Channel::dataStore, { "DataStore.networkStatus", detail::NetworkStatus { false } }, HubEvents::NetworkOnline { false } },
        { EventHub::Channel::dataStore, { "DataStore.networkStatus", detail::NetworkStatus { true } }, HubEvents::NetworkOnline { true } },
        { EventHub::Channel::dataStore, { "DataStore.networkStatus", {} }, std::nullopt },
        { EventHub::Channel::dataStore, { "DataStore.networkStatus", true }, std::nullopt },
        { EventHub::Channel::dataStore, { "DataStore.ready", detail::NetworkStatus { true } }, std::nullopt },
        { EventHub::Channel::auth, { "DataStore.networkStatus", detail::NetworkStatus { true } }, std::nullopt },
    };
    // Filled in publishing order, so the comparison checks the order of delivery as well.
    std::vector<HubEvent> expected;
    for (const auto& row : rows) {
        EventHub::shared().publish(row.channel, row.payload);
        if (row.expected)
            expected.push_back(*row.expected);
    }
    drain();
    EXPECT_EQ(received.events.items(), expected);
    for (auto thread : received.threads.items())
        EXPECT_NE(thread, std::this_thread::get_id()) << "delivered away from the publisher";
    stopHub(tokens);
}

TEST(Hub, TwoStartsDeliverTwiceAndStopEndsDelivery)
{
    Received first;
    HubTokens a = startHub(first.handler());
    HubTokens b = startHub(first.handler());
    EventHub::shared().publish(EventHub::Channel::auth, { "Auth.signedIn", {} });
    drain();
    // One event times two registrations gives 2; after stopHub(a) the next event adds one, giving
    // 3.
    EXPECT_EQ(first.events.count(), 2u);

    stopHub(a);
    EventHub::shared().publish(EventHub::Channel::auth, { "Auth.signedOut", {} });
    drain();
    EXPECT_EQ(first.events.count(), 3u) << "the pair still registered delivers once";
    stopHub(b);
    EventHub::shared().publish(EventHub::Channel::auth, { "Auth.signedOut", {} });
    EventHub::shared().publish(EventHub::Channel::dataStore, { "DataStore.networkStatus", detail::NetworkStatus { true } });
    drain();
    EXPECT_EQ(first.events.count(), 3u) << "nothing after stopHub";
}

TEST(Hub, DeliveriesNeverOverlap)
{
    std::atomic<int> inside { 0 };
    std::atomic<bool> overlapped { false };
    HubTokens tokens = startHub([&](const HubEvent&) {
        // fetch_add returns the value before the addition, so anything but 0 means another
        // delivery is still inside.
        if (inside.fetch_add(1) != 0)
            overlapped = true;
        // Keeps each delivery inside long enough for an overlap to show.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        inside.fetch_sub(1);
    });
    std::vector<std::thread> publishers;
    // Four threads publish 20 events each, 80 in all. They are joined before drain, so that its
    // marker is published last.
    for (int i = 0; i < 4; ++i)
        publishers.emplace_back([] {
            for (int j = 0; j < 20; ++j)
                EventHub::shared().publish(EventHub::Channel::auth, { "Auth.signedIn", {} });
        });
    for (auto& publisher : publishers)
        publisher.join();
    drain();
    EXPECT_FALSE(overlapped);
    stopHub(tokens);
}
