#include "support/Cloud.h"

#include "QZCloudLink/Account.h"
#include "QZCloudLink/Subscriptions.h"
#include "client/CloudClient.h"

#include <TestSupport/Diagnostics.h>
#include <TestSupport/Waiting.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

using namespace QZCloudLinkTests;
using namespace QZCloudLink::SubscriptionEvents;

namespace {

struct Tick {
    int n = 0;
    // A subscription decodes the whole data object: {"tick": {"n": ...}}.
    static Tick decode(const Platform::Decoder& decoder) { return { decoder.container().nestedContainer("tick").decode<int>("n") }; }
};
using Event = QZCloudLink::SubscriptionEvent<Tick>;

// A tick with n = 3 becomes "data:3". The last return takes whatever is none of the kinds tested
// above it.
std::string describe(const Event& event)
{
    if (auto* data = std::get_if<Data<Tick>>(&event))
        return "data:" + std::to_string(data->value.n);
    if (std::holds_alternative<Connecting>(event))
        return "connecting";
    if (std::holds_alternative<Connected>(event))
        return "connected";
    return "disconnected";
}

// Reads up to `count` items; the last entry names the end when the stream ended first.
template<typename T, typename Describe>
Platform::Task<std::vector<std::string>> read(Platform::AsyncStream<T>& stream, std::size_t count, Describe describeItem)
{
    // Never grows beyond count: "end" and "failure:..." take a place like an item and finish the
    // list. A list filled with count items therefore says nothing about whether the stream has
    // ended. Exceptions other than GraphQLFailure leave the coroutine and reach whoever waits for
    // it.
    std::vector<std::string> seen;
    try {
        while (seen.size() < count) {
            auto item = co_await stream.next();
            if (!item) {
                seen.push_back("end");
                break;
            }
            seen.push_back(describeItem(*item));
        }
    } catch (const QZCloudLink::GraphQLFailure& failure) {
        seen.push_back("failure:" + failure.errorDescription());
    }
    co_return seen;
}

std::vector<std::string> readEvents(Platform::AsyncStream<Event>& stream, std::size_t count)
{
    return Platform::syncWait(read(stream, count, describe));
}

class Subscriptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        configureFor(standIn);
        // The 1 overwrites a value already in the environment. Nothing here unsets it, so it stays
        // for later tests in the same process.
        setenv("ZELVO_CLOUD_RECONNECT_DELAY_MS", "50", 1);
        ASSERT_EQ(run(QZCloudLink::signInWithCustomAuth("alice")), QZCloudLink::SignInStep::customChallenge);
        ASSERT_TRUE(run(QZCloudLink::confirmSignIn("1234")).isSignedIn);
        pointRealtimeAt(standIn.realtimePort());
    }
    void TearDown() override { run(QZCloudLink::signOut()); }

    // The GraphQL endpoint (and so its real-time endpoint) on `port`; the session stays signed in.
    void pointRealtimeAt(int port)
    {
        QZCloudLink::detail::CloudClient::shared().resetForTesting();
        auto config = configFor(standIn);
        config.appSyncEndpoint = "https://127.0.0.1:" + std::to_string(port) + "/graphql";
        QZCloudLink::detail::CloudClient::shared().configure(config);
    }

    // The client's messages on the last connection of the subscription `name`, once `last` arrived there.
    std::vector<std::string> clientMessages(const std::string& name, const std::string& last)
    {
        std::vector<std::string> events;
        TestSupport::eventually([&] {
            events.clear();
            auto state = standIn.state();
            for (const auto& connection : state["ws"])
                if (connection.value("name", "") == name)
                    events = connection["events"].get<std::vector<std::string>>();
            return !events.empty() && events.back().starts_with(last);
        }, std::chrono::seconds(10));
        return events;
    }

    StandIn& standIn = sharedStandIn();
};

}

TEST_F(Subscriptions, StatesThenDataInOrderAndDroppingStopsAtTheServer)
{
    {
        // The enclosing block matters: leaving it destroys the stream, and that is what makes the
        // client send "stop" and close.
        auto stream = QZCloudLink::subscribeEvents<Tick>("subscription Ticks { tick { n } }");
        EXPECT_EQ(readEvents(stream, 5), (std::vector<std::string> { "connecting", "connected", "data:1", "data:2", "data:3" }));
    }
    EXPECT_EQ(clientMessages("Ticks", "close"), (std::vector<std::string> { "connection_init", "start", "stop", "close:1000" }));
    EXPECT_EQ(standIn.state()["ws"].back()["subprotocol"], "graphql-ws");
}

TEST_F(Subscriptions, EventsSentBeforeReadingAreBuffered)
{
    auto stream = QZCloudLink::subscribeEvents<Tick>("subscription Ticks { tick { n } }");
    // Called for its waiting alone: it returns once the start has reached the server, without
    // taking anything from the stream.
    clientMessages("Ticks", "start");
    // The server sent everything at once after the start; reading begins only now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(readEvents(stream, 5), (std::vector<std::string> { "connecting", "connected", "data:1", "data:2", "data:3" }));
}

TEST_F(Subscriptions, ADroppedConnectionReconnectsAndTheStreamGoesOn)
{
    // Captures from before the subscription starts, so that output from both connections is
    // searched for secrets.
    TestSupport::CapturedLines captured;
    auto stream = QZCloudLink::subscribeEvents<Tick>("subscription Drop { tick { n } }");
    // Four items up to the drop and five after it make nine. The drop appears as a state within
    // the stream, neither as its end nor as a failure.
    EXPECT_EQ(readEvents(stream, 9), (std::vector<std::string> { "connecting", "connected", "data:1", "disconnected", "connecting",
                                         "connected", "data:2", "data:3", "data:4" }));
    // The real-time URL and every start carry the token.
    EXPECT_EQ(leakedSecrets(standIn.state(), captured.take()), std::vector<std::string> {});
}

TEST_F(Subscriptions, SilencePastTheAcknowledgedTimeOutIsADrop)
{
    // Lowered so that the silence after data:1 soon runs past the limit.
    standIn.control("set", { { "connectionTimeoutMs", 400 } });
    auto stream = QZCloudLink::subscribeEvents<Tick>("subscription Silent { tick { n } }");
    auto seen = readEvents(stream, 9);
    standIn.control("set", { { "connectionTimeoutMs", 2000 } });
    EXPECT_EQ(seen, (std::vector<std::string> { "connecting", "connected", "data:1", "disconnected", "connecting", "connected", "data:2",
                        "data:3", "data:4" }));
}

TEST_F(Subscriptions, ARealtimeServerWhoseCertificateDoesNotHoldIsNeverSpokenTo)
{
    using namespace TestSupport::TestCertificates;
    // Each certificate is wrong in one respect: the first names the right address but comes from a
    // foreign authority, the second comes from the test authority but names another host.
    struct Row {
        const char* what;
        IssuedCertificate certificate;
    } rows[] = {
        { "an authority nobody trusts", issue({ "IP:127.0.0.1" }, Issuer::foreignAuthority) },
        { "another host's certificate", issue({ "DNS:other.example" }, Issuer::testAuthority) },
    };
    for (const auto& row : rows) {
        // Declared before the stream, so the stream is destroyed first and the server outlives its
        // client within each round.
        StandIn other("cloud_standin.py", row.certificate);
        pointRealtimeAt(other.realtimePort());
        // Spoken to, this server would refuse the token it never issued and end the stream with a failure.
        auto stream = QZCloudLink::subscribeEvents<Tick>("subscription Ticks { tick { n } }");
        // Two rounds of connecting and disconnected show that the client tries again, and that
        // "connected" is not reported in between.
        EXPECT_EQ(readEvents(stream, 4), (std::vector<std::string> { "connecting", "disconnected", "connecting", "disconnected" })) << row.what;
    }
}

TEST_F(Subscriptions, DroppingTheStreamClosesAConnectionThatNeverAnswered)
{
    // A loopback listener that accepts and then says nothing: the client waits in its TLS handshake.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The port stays zero, so bind picks a free one; getsockname below writes it into this same
    // struct, in network byte order.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    pointRealtimeAt(ntohs(address.sin_port));

    int connection = -1;
    {
        auto stream = QZCloudLink::subscribeEvents<Tick>("subscription Ticks { tick { n } }");
        EXPECT_EQ(readEvents(stream, 1), std::vector<std::string> { "connecting" });
        // Waits up to ten seconds for the client's connection. Once poll reports the listener as
        // ready, accept has a connection to take.
        pollfd waiting { listener, POLLIN, 0 };
        ASSERT_EQ(poll(&waiting, 1, 10000), 1);
        connection = accept(listener, nullptr, nullptr);
        ASSERT_GE(connection, 0);
        // Leaves the client time to get into its handshake before the end of the block drops the
        // stream.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The client hangs up: its hello can be read, then the end.
    bool ended = false;
    char bytes[4096];
    // Reads on until read gives 0 for a closed connection or a negative value for an error such as
    // a reset. Each poll waits at most five seconds; when one times out the loop stops with ended
    // still false. The call means the POSIX read, since the template above takes an AsyncStream
    // first.
    for (pollfd waiting { connection, POLLIN, 0 }; !ended && poll(&waiting, 1, 5000) == 1;)
        ended = read(connection, bytes, sizeof bytes) <= 0;
    EXPECT_TRUE(ended) << "the connection is still open";
    close(connection);
    close(listener);
}

TEST_F(Subscriptions, EndingsOfTheStream)
{
    struct Row {
        const char* document;
        std::vector<std::string> expected;
    } rows[] = {
        { "subscription DataErrors { tick { n } }", { "connecting", "connected", "failure:E1\nE2" } },
        { "subscription StartError { tick { n } }", { "connecting", "failure:bad subscription" } },
        { "subscription Complete { tick { n } }", { "connecting", "connected", "data:1", "end" } },
    };
    for (const auto& row : rows) {
        auto stream = QZCloudLink::subscribeEvents<Tick>(row.document);
        // Ten is more than any row yields, so the reading runs into the ending itself.
        EXPECT_EQ(readEvents(stream, 10), row.expected) << row.document;
        // Three letters tell the endings apart, "end" from "fai", so a second failure passes
        // whatever its text says.
        EXPECT_EQ(readEvents(stream, 1).back().substr(0, 3), row.expected.back().substr(0, 3)) << "an ended stream stays ended";
    }
}

TEST_F(Subscriptions, ValuesOnlyAndTheConsumerEndsIt)
{
    // Cancelling the consumer's task.
    {
        auto stream = QZCloudLink::subscribe<Tick>("subscription Ticks { tick { n } }");
        TestSupport::Recorder<int> values;
        // The lambda captures nothing and takes both objects as parameters: captures would live in
        // the temporary closure, which is gone after this statement while the coroutine still
        // runs. The references stay valid because wait() below returns before the two locals are
        // destroyed.
        auto consumer = Platform::spawn([](Platform::AsyncStream<Tick>& stream, TestSupport::Recorder<int>& values) -> Platform::Task<void> {
            while (auto tick = co_await stream.next())
                values.add(tick->n);
        }(stream, values));
        ASSERT_TRUE(values.waitForCount(3));
        // All three values have been taken, so the consumer is waiting in next() or about to; the
        // cancellation must surface from wait().
        consumer.cancel();
        EXPECT_THROW(consumer.wait(), Platform::CancellationError);
        EXPECT_EQ(values.items(), (std::vector<int> { 1, 2, 3 })) << "never a connection state";
        // The stream object is still alive here, so "stop" and the close come from the
        // cancellation and not from its destructor.
        EXPECT_EQ(clientMessages("Ticks", "close"), (std::vector<std::string> { "connection_init", "start", "stop", "close:1000" }));
    }
    // Dropping the stream.
    auto before = standIn.state()["ws"].size();
    {
        auto stream = QZCloudLink::subscribe<Tick>("subscription Complete { tick { n } }");
        auto stream2 = QZCloudLink::subscribe<Tick>("subscription Ticks { tick { n } }");
        // Takes two of the three ticks, so this stream is dropped with one unread. It is read
        // first although it was opened second: the two streams must not hold each other up.
        std::vector<std::string> got = Platform::syncWait(read(stream2, 2, [](const Tick& tick) { return std::to_string(tick.n); }));
        EXPECT_EQ(got, (std::vector<std::string> { "1", "2" }));
        std::vector<std::string> done = Platform::syncWait(read(stream, 5, [](const Tick& tick) { return std::to_string(tick.n); }));
        EXPECT_EQ(done, (std::vector<std::string> { "1", "end" }));
    }
    // Confirms that connections were added since the first part, whose own Ticks connection had
    // already ended with the same four messages.
    EXPECT_GT(standIn.state()["ws"].size(), before);
    EXPECT_EQ(clientMessages("Ticks", "close"), (std::vector<std::string> { "connection_init", "start", "stop", "close:1000" }));
}

TEST_F(Subscriptions, SignedOutOrUnconfiguredEndWithAFailure)
{
    run(QZCloudLink::signOut());
    auto signedOut = QZCloudLink::subscribeEvents<Tick>("subscription Ticks { tick { n } }");
    auto seen = readEvents(signedOut, 5);
    // Two entries where five were asked for show that the stream finished with the failure.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "connecting");
    EXPECT_TRUE(seen[1].starts_with("failure:")) << seen[1];

    resetClient();
    auto unconfigured = QZCloudLink::subscribe<Tick>("subscription Ticks { tick { n } }");
    auto failed = Platform::syncWait(read(unconfigured, 5, [](const Tick& tick) { return std::to_string(tick.n); }));
    // A stream of values reports no "connecting", so the failure is the sole entry.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].find("not configured"), std::string::npos);
}
