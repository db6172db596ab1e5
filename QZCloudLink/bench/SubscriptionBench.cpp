// Messages per second through subscribe (the stand-in sends a flood of data messages) beside the same frames
// read raw from a WebSocket of the same kind, and the CPU time the whole process spends on an idle
// subscription over 10 s of keep-alives.
#include "support/Cloud.h"

#include "QZCloudLink/Account.h"
#include "QZCloudLink/Subscriptions.h"
#include "client/CloudClient.h"

#include <Platform/Base64.h>
#include <TestSupport/TestCertificates.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <benchmark/benchmark.h>

#include <ctime>
#include <thread>

using namespace QZCloudLinkTests;

namespace {

// Decodes one message's data: {"tick":{"n":7}} gives n = 7.
struct Tick {
    int n = 0;
    static Tick decode(const Platform::Decoder& decoder) { return { decoder.container().nestedContainer("tick").decode<int>("n") }; }
};

void prepare()
{
    StandIn& standIn = sharedStandIn();
    configureFor(standIn);
    run(QZCloudLink::signInWithCustomAuth("alice"));
    run(QZCloudLink::confirmSignIn("1234"));
    // A configured client refuses a second configuration, so the first one has to go before the
    // changed endpoint can take effect.
    QZCloudLink::detail::CloudClient::shared().resetForTesting();
    auto config = configFor(standIn);
    config.appSyncEndpoint = "https://127.0.0.1:" + std::to_string(standIn.realtimePort()) + "/graphql";
    QZCloudLink::detail::CloudClient::shared().configure(config);
}

// Returns how many values arrived: less than count when the stream ends first, and 0 without
// waiting when count is 0. A stream that ends with an error throws out of next(). The caller keeps
// the stream alive until the task is done.
Platform::Task<int> readValues(Platform::AsyncStream<Tick>& stream, int count)
{
    int read = 0;
    while (read < count) {
        auto value = co_await stream.next();
        if (!value)
            break;
        ++read;
    }
    co_return read;
}

// Each iteration opens its own subscription, so the rate includes the opening, spread over count
// messages. Three iterations of 2000 are reported as 6000 items.
void BM_SubscribeMessages(benchmark::State& state)
{
    prepare();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto stream = QZCloudLink::subscribe<Tick>("subscription Flood { tick { n } }", QZCloudLink::GraphQLVariables { { "count", count } });
        if (Platform::syncWait(readValues(stream, count)) != count)
            state.SkipWithError("the stream ended early");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

std::string base64(const std::string& text)
{
    return Platform::base64Encoded(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The anchor: one verified TLS WebSocket, the same handshake, init, acknowledgement and start, then the
// frames of the flood read and counted as they are, without parsing.
void BM_FloodFramesRaw(benchmark::State& state)
{
    namespace net = boost::asio;
    namespace beast = boost::beast;
    namespace websocket = beast::websocket;
    prepare();
    const int count = static_cast<int>(state.range(0));
    // The token is present only because prepare() has signed in; a signed-out session would leave
    // this optional empty.
    const std::string token = *run(QZCloudLink::session()).accessToken;
    const std::string port = std::to_string(sharedStandIn().realtimePort());
    const std::string host = "127.0.0.1:" + port;
    const std::string target = "/graphql/realtime?header="
        + base64(Platform::serializeJSON(Platform::JSON { { "host", host }, { "Authorization", token } })) + "&payload=" + base64("{}");
    // The protocol wants the request as a JSON string inside the start message, so it is
    // serialised here on its own and then again as part of that message.
    const Platform::JSON request = { { "query", "subscription Flood { tick { n } }" }, { "variables", { { "count", count } } } };
    const std::string start = Platform::serializeJSON(Platform::JSON { { "id", "1" }, { "type", "start" },
        { "payload", { { "data", Platform::serializeJSON(request) },
                         { "extensions", { { "authorization", { { "Authorization", token }, { "host", host } } } } } } } });
    for (auto _ : state) {
        // The connection is built anew inside the timed loop, so each iteration pays for TCP, TLS
        // and WebSocket set-up as well as its frames.
        net::io_context io;
        net::ssl::context tls(net::ssl::context::tls_client);
        tls.load_verify_file(TestSupport::TestCertificates::authorityFile().string());
        tls.set_verify_mode(net::ssl::verify_peer);
        websocket::stream<beast::ssl_stream<beast::tcp_stream>> socket(io, tls);
        SSL_set_tlsext_host_name(socket.next_layer().native_handle(), "127.0.0.1");
        // verify_peer checks only the certificate chain; this callback also ties the certificate
        // to the address. It must be set before the TLS handshake.
        socket.next_layer().set_verify_callback(net::ssl::host_name_verification("127.0.0.1"));
        net::ip::tcp::resolver resolver(io);
        beast::get_lowest_layer(socket).connect(resolver.resolve("127.0.0.1", port));
        socket.next_layer().handshake(net::ssl::stream_base::client);
        // The decorator edits the upgrade request, so it has to be in place before the WebSocket
        // handshake.
        socket.set_option(websocket::stream_base::decorator([](websocket::request_type& r) {
            r.set(beast::http::field::sec_websocket_protocol, "graphql-ws");
        }));
        socket.handshake(host, target);
        socket.text(true);
        socket.write(net::buffer(std::string(R"({"type":"connection_init"})")));
        beast::flat_buffer buffer;
        socket.read(buffer); // connection_ack
        buffer.clear();
        socket.write(net::buffer(start));
        int frames = 0;
        while (frames < count) {
            socket.read(buffer);
            // Other frames, such as keep-alives, are read but not counted. The match includes the
            // space after the colon: frames written without it would leave the count at 0 and the
            // loop waiting.
            if (beast::buffers_to_string(buffer.data()).find(R"("type": "data")") != std::string::npos)
                ++frames;
            // read() appends to the buffer; without this, an earlier data frame would be found
            // again and counted twice.
            buffer.clear();
        }
        beast::error_code ignored;
        socket.close(websocket::close_code::normal, ignored);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

double processCPUSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// The three values read first prove that the subscription is running, so its set-up cost falls
// before the baseline. The sleeping thread uses next to no CPU time, and a difference of 0.012 s
// is reported as 12 ms.
void BM_IdleSubscriptionCPU(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        auto stream = QZCloudLink::subscribe<Tick>("subscription Ticks { tick { n } }");
        Platform::syncWait(readValues(stream, 3));
        double start = processCPUSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(10)); // the server sends a keep-alive every 0.5 s
        state.counters["cpu_ms_per_10s"] = (processCPUSeconds() - start) * 1000;
    }
}

}

BENCHMARK(BM_FloodFramesRaw)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_SubscribeMessages)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3);
// One iteration is enough: it takes over 10 s, and a further one would overwrite the counter, not
// add to it.
BENCHMARK(BM_IdleSubscriptionCPU)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
