/*
 * Delivers the events of a GraphQL subscription over a WebSocket as an asynchronous stream.
 * openSubscription builds a Subscription, ties the stream's end to its cancel and starts a
 * detached reader thread, which loops in run: connect, "connection_init", "start", then messages
 * until the end or a drop, after which it waits and tries again. Another thread ends it through
 * cancel, which shares a mutex-guarded flag and a stop function with the reader; the stop is
 * posted to the connection's io_context, so that socket work stays on the reader thread. A
 * process-wide registry of running readers ends them at exit.
 */
#include "graphql/Realtime.h"

#include "QZCloudLink/GraphQL.h"
#include "auth/AuthSession.h"
#include "client/CloudClient.h"
#include "graphql/Answers.h"

#include <Platform/Base64.h>
#include <Platform/TaskHandle.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace QZCloudLink::detail {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;

namespace {

struct Address {
    std::string scheme;
    std::string host;
    std::string port;
    std::string path;
};

// An authority of localhost:8443 followed by /graphql?x=1 gives the port 8443 and the path
// /graphql. Without a port it is 443, whatever the scheme, and without a path it is "/".
Address split(const std::string& url)
{
    Address address;
    std::size_t schemeEnd = url.find("://");
    address.scheme = schemeEnd == std::string::npos ? "" : url.substr(0, schemeEnd);
    std::size_t start = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    std::size_t pathStart = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, pathStart == std::string::npos ? std::string::npos : pathStart - start);
    std::size_t queryStart = pathStart == std::string::npos ? std::string::npos : url.find_first_of("?#", pathStart);
    address.path = pathStart == std::string::npos || url[pathStart] != '/' ? "/" : url.substr(pathStart, queryStart - pathStart);
    std::size_t colon = authority.rfind(':');
    // A "]" after the last colon means that the colon is inside a bracketed IPv6 address, as in
    // [::1], and not in front of a port.
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
        address.host = authority.substr(0, colon);
        address.port = authority.substr(colon + 1);
    } else {
        address.host = authority;
        address.port = "443";
    }
    return address;
}

std::string base64(const std::string& text)
{
    return Platform::base64Encoded(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// One second unless the setting holds text; zero, a negative number or text that is no number
// gives 1 millisecond, so that the wait is not empty.
std::chrono::milliseconds firstReconnectDelay()
{
    // A setting shortens the delays for tests; they still grow to thirty times the first.
    if (const char* value = std::getenv("ZELVO_CLOUD_RECONNECT_DELAY_MS"); value && *value)
        return std::chrono::milliseconds(std::max(1L, std::strtol(value, nullptr, 10)));
    return std::chrono::seconds(1);
}

using Continuation = Platform::AsyncStream<RealtimeEvent>::Continuation;

class Subscription;

// Reader threads are detached, so one may still be closing its connection when the process exits, while
// OpenSSL's exit handler frees the state that connection uses. Exit handlers run last registered first: this
// one is registered after OpenSSL's (initialising OpenSSL first makes sure of that), ends every subscription
// still running and waits a little for their threads.
class ReaderThreads {
public:
    static ReaderThreads& shared()
    {
        static ReaderThreads* readers = new ReaderThreads; // never destroyed: a late thread may still end
        return *readers;
    }

    // start calls this before it creates the thread, so that the entry exists by the time the
    // thread calls ended. The other order could leave an entry behind that endAll would wait for
    // in vain.
    void started(const std::shared_ptr<Subscription>& subscription)
    {
        static std::once_flag registered;
        std::call_once(registered, [] {
            OPENSSL_init_ssl(0, nullptr);
            std::atexit([] { shared().endAll(); });
        });
        std::lock_guard lock(mutex_);
        running_.push_back(subscription);
    }

    void ended(const Subscription* subscription)
    {
        std::lock_guard lock(mutex_);
        std::erase_if(running_, [&](const std::weak_ptr<Subscription>& candidate) {
            auto alive = candidate.lock();
            return !alive || alive.get() == subscription;
        });
        idle_.notify_all();
    }

    void endAll();

    // Set by the reader thread itself; endAll reads it to know whether the thread calling exit is
    // one of those it would wait for.
    static inline thread_local bool onReaderThread = false;

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    std::vector<std::weak_ptr<Subscription>> running_;
};

// One subscription: its reader thread connects, reads and reconnects until the stream ends.
class Subscription : public std::enable_shared_from_this<Subscription> {
public:
    Subscription(ClientSettings settings, std::string document, std::optional<Platform::JSON> variables, Continuation continuation)
        : settings_(std::move(settings))
        , document_(std::move(document))
        , variables_(std::move(variables))
        , continuation_(std::move(continuation))
    {
    }

    void start()
    {
        // The thread's copy of this pointer keeps the object alive until run has returned and the
        // entry is removed, even when the caller has let go. shared_from_this needs an object
        // already held by a shared_ptr, as openSubscription makes it.
        auto self = shared_from_this();
        ReaderThreads::shared().started(self);
        std::thread([self] {
            ReaderThreads::onReaderThread = true;
            self->run();
            ReaderThreads::shared().ended(self.get());
        }).detach();
    }

    /// Ends the subscription: "stop" and the close on an open connection, no reconnection.
    void cancel()
    {
        std::lock_guard lock(mutex_);
        if (cancelled_)
            return;
        // Set under the mutex that the reconnect wait uses, so a reader about to wait either sees
        // the flag or gets the wake-up.
        cancelled_ = true;
        wake_.notify_all();
        // While the mutex is held the reader cannot clear this function or destroy the io_context
        // behind it. The function just posts work, so the lock is short.
        if (stopConnection_)
            stopConnection_();
    }

private:
    enum class Outcome { dropped, ended };

    bool isCancelled()
    {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }

    void yield(RealtimeEvent::Kind kind, Platform::JSON data = nullptr) { continuation_.yield(RealtimeEvent { kind, std::move(data) }); }

    // With a first delay of 1 second, failed attempts are followed by waits of 1, 2, 4, 8, 16 and
    // then 30 seconds. A connection whose start was acknowledged sets the next wait back to the
    // first.
    void run()
    {
        auto delay = firstReconnectDelay();
        const auto longest = delay * 30;
        while (!isCancelled() && !continuation_.isTerminated()) {
            yield(RealtimeEvent::Kind::connecting);
            Outcome outcome = Outcome::dropped;
            bool established = false;
            try {
                outcome = connectAndRead(established);
            } catch (const GraphQLFailure&) {
                // A GraphQLFailure is final: it reaches the consumer through the stream, for
                // example when no access token can be had, and no reconnection follows.
                continuation_.finish(std::current_exception());
                return;
            } catch (const std::exception&) {
                outcome = Outcome::dropped; // no connection, or it broke: tried again below
            }
            // The stream is not finished here: an ended outcome comes from handle, which finished
            // it already, or from a cancel.
            if (outcome == Outcome::ended || isCancelled())
                return;
            yield(RealtimeEvent::Kind::disconnected);
            if (established)
                delay = firstReconnectDelay();
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, delay, [this] { return cancelled_; });
            delay = std::min(delay * 2, longest);
        }
    }

    // Makes one connection and stays with it: returns ended when there is nothing to retry and
    // throws when the connection fails. established is a reference because run needs its value
    // after a throw too.
    Outcome connectAndRead(bool& established)
    {
        std::string token;
        try {
            // Blocks this thread, and asks again for each connection, so that a reconnection uses
            // the session's current token. A cancel in the meantime is noticed at the check of
            // cancelled_ further down.
            token = Platform::syncWait(AuthSession::shared().accessToken());
        } catch (const std::exception& error) {
            throw GraphQLFailure({ error.what() });
        }
        Address api = split(settings_.config.appSyncEndpoint);
        Address realtime = split(realtimeURL(settings_.config.appSyncEndpoint));
        // The header names the API's host although the connection goes to the realtime host; the
        // default port is left out.
        std::string apiHost = api.host + (api.port == "443" ? "" : ":" + api.port);
        Platform::JSON header = { { "host", apiHost }, { "Authorization", token } };
        std::string target = realtime.path + "?header=" + base64(Platform::serializeJSON(header)) + "&payload=" + base64("{}");

        net::io_context io;
        ssl::context tls(ssl::context::tls_client);
        tls.set_default_verify_paths();
        if (const char* extra = std::getenv("ZELVO_EXTRA_CA_FILE"); extra && *extra)
            tls.load_verify_file(extra);
        // Set before the socket is made, because its TLS state takes the verify mode from the
        // context at that moment.
        tls.set_verify_mode(ssl::verify_peer);
        websocket::stream<beast::ssl_stream<beast::tcp_stream>> socket(io, tls);
        // SNI and the host name the certificate must name.
        if (!SSL_set_tlsext_host_name(socket.next_layer().native_handle(), realtime.host.c_str()))
            throw std::runtime_error("cannot set the TLS server name");
        socket.next_layer().set_verify_callback(ssl::host_name_verification(realtime.host));
        net::ip::tcp::resolver resolver(io);

        // Every step is an asynchronous operation on `io`, run from this thread: each has a time limit, and a
        // stop posted by cancel() reaches the connection whatever it is doing. Only this thread touches it.
        const std::string id = "1";
        bool open = false;         // the WebSocket handshake is done
        bool startSent = false;
        bool reading = false;      // a read is pending: the stop has to interrupt it
        bool stopRequested = false;
        bool closing = false;      // the stop's "stop" and close are under way
        // Shared, so that the text outlives the asynchronous write that onStop starts and does not
        // wait for.
        auto stopFrame = std::make_shared<std::string>(std::string(R"({"type":"stop","id":")") + id + "\"}");
        auto onStop = [&] {
            stopRequested = true;
            // Before the handshake is done there is no WebSocket to close, so the resolver and the
            // TCP connection are cut and the pending step fails with an error.
            if (!open) {
                resolver.cancel();
                beast::get_lowest_layer(socket).close();
            } else if (reading && !closing) {
                // "stop" first, then the close; the pending read ends with the close.
                closing = true;
                auto close = [&socket] { socket.async_close(websocket::close_code::normal, [](beast::error_code) { }); };
                if (startSent)
                    socket.async_write(net::buffer(*stopFrame), [close, stopFrame](beast::error_code, std::size_t) { close(); });
                else
                    close();
            }
            // Otherwise a write is under way: the steps below look at stopRequested after it.
        };
        {
            std::lock_guard lock(mutex_);
            // The check and the installation share one lock: an earlier cancel is seen here, a
            // later one finds the function. With a gap between them a cancel could be lost until
            // the connection drops.
            if (cancelled_)
                return Outcome::ended;
            stopConnection_ = [&io, &onStop] { net::post(io, onStop); };
        }
        // Declared after io and onStop, so it is destroyed before them on every way out: the
        // function is cleared while what it refers to still exists.
        struct Uninstall {
            Subscription& owner;
            ~Uninstall()
            {
                std::lock_guard lock(owner.mutex_);
                owner.stopConnection_ = nullptr;
            }
        } uninstall { *this };

        // Runs `io` until the operation that `begin` starts calls back; throws its error.
        auto await = [&io](auto begin) {
            std::optional<beast::error_code> result;
            begin([&result](beast::error_code error) { result = error; });
            // Running out of work leaves an io_context stopped, and run_one would then return 0 at
            // once.
            io.restart();
            while (!result && io.run_one()) { }
            if (!result)
                throw std::runtime_error("the connection stopped working");
            if (*result)
                throw beast::system_error(*result);
        };
        // Ends the connection politely after the consumer stopped: "stop" (once started), then the close.
        auto stopped = [&] {
            try {
                // onStop has started its own write and close by now; a second close must not be
                // started beside it.
                if (closing) {
                    io.restart();
                    io.run(); // the stop's own close, bounded by the close time-out
                } else if (open) {
                    if (startSent)
                        await([&](auto done) { socket.async_write(net::buffer(*stopFrame), [done](beast::error_code e, std::size_t) { done(e); }); });
                    await([&](auto done) { socket.async_close(websocket::close_code::normal, done); });
                }
            } catch (const std::exception&) {
                // The connection is gone either way.
            }
            return Outcome::ended;
        };
        auto write = [&](const std::string& text) {
            await([&](auto done) { socket.async_write(net::buffer(text), [done](beast::error_code e, std::size_t) { done(e); }); });
        };
        beast::flat_buffer buffer;
        // The next message's text; throws when the connection drops, times out or is closed by the stop.
        auto read = [&] {
            reading = true;
            try {
                await([&](auto done) { socket.async_read(buffer, [done](beast::error_code e, std::size_t) { done(e); }); });
            } catch (...) {
                reading = false;
                throw;
            }
            reading = false;
            std::string text = beast::buffers_to_string(buffer.data());
            buffer.consume(buffer.size());
            return text;
        };

        try {
            net::ip::tcp::resolver::results_type endpoints;
            await([&](auto done) {
                resolver.async_resolve(realtime.host, realtime.port, [&endpoints, done](beast::error_code e, net::ip::tcp::resolver::results_type found) {
                    endpoints = std::move(found);
                    done(e);
                });
            });
            beast::get_lowest_layer(socket).expires_after(std::chrono::seconds(10));
            await([&](auto done) {
                beast::get_lowest_layer(socket).async_connect(endpoints, [done](beast::error_code e, const net::ip::tcp::endpoint&) { done(e); });
            });
            beast::get_lowest_layer(socket).expires_after(std::chrono::seconds(10));
            await([&](auto done) { socket.next_layer().async_handshake(ssl::stream_base::client, done); });
            // The WebSocket layer keeps its own time-outs from here on; the TCP stream's timer,
            // left running, would cut a healthy connection after ten seconds.
            beast::get_lowest_layer(socket).expires_never();
            // Until the acknowledgement: its connectionTimeoutMs is the longest silence allowed afterwards.
            socket.set_option(websocket::stream_base::timeout { std::chrono::seconds(10), std::chrono::seconds(10), false });
            socket.set_option(websocket::stream_base::decorator([](websocket::request_type& request) {
                request.set(beast::http::field::sec_websocket_protocol, "graphql-ws");
            }));
            await([&](auto done) { socket.async_handshake(realtime.host + (realtime.port == "443" ? "" : ":" + realtime.port), target, done); });
            open = true;
            socket.text(true);
            write(R"({"type":"connection_init"})");
            // A stop that came during the write has just set the flag, so it is acted on here,
            // before the next read.
            if (stopRequested)
                return stopped();

            // Five minutes, kept when the acknowledgement gives no positive whole number.
            std::chrono::milliseconds silence(300000);
            for (;;) {
                auto message = readRealtimeMessage(read());
                if (stopRequested)
                    return stopped();
                if (!message)
                    continue;
                if (message->type == "connection_ack") {
                    if (auto timeout = message->payload.find("connectionTimeoutMs"); message->payload.is_object()
                        && timeout != message->payload.end() && timeout->is_number_integer() && timeout->get<long long>() > 0)
                        silence = std::chrono::milliseconds(timeout->get<long long>());
                    break;
                }
                if (message->type == "connection_error")
                    throw GraphQLFailure(std::get<GraphQLMessages>(classifyGraphQLValue(
                        message->payload.is_object() ? std::move(message->payload) : Platform::JSON::object({ { "errors", Platform::JSON::array() } })))
                                             .messages);
            }
            // Every message, "ka" included, restarts the clock of the silence.
            socket.set_option(websocket::stream_base::timeout { std::chrono::seconds(10), silence, false });

            Platform::JSON request = { { "query", document_ } };
            if (variables_)
                request["variables"] = *variables_;
            // The request goes in as a string of JSON, not as a nested object, and is therefore
            // serialised on its own first. The token and API host of the connection are repeated
            // for the start.
            Platform::JSON start = { { "id", id }, { "type", "start" },
                { "payload", { { "data", Platform::serializeJSON(request) },
                                 { "extensions", { { "authorization", { { "Authorization", token }, { "host", apiHost } } } } } } } };
            write(Platform::serializeJSON(start));
            // Set before the check for a stop, so that stopped sends "stop" for a subscription the
            // server may have begun.
            startSent = true;
            if (stopRequested)
                return stopped();

            for (;;) {
                auto message = readRealtimeMessage(read());
                if (stopRequested)
                    return stopped();
                if (message && handle(*message, id, established)) {
                    try {
                        await([&](auto done) { socket.async_close(websocket::close_code::normal, done); });
                    } catch (const std::exception&) {
                    }
                    return Outcome::ended;
                }
            }
        } catch (const GraphQLFailure&) {
            throw;
        } catch (const std::exception&) {
            // A stop makes the pending step fail, so an error after it is the expected end and not
            // a drop to retry.
            if (stopRequested)
                return stopped();
            throw;
        }
    }

    // True when the message ends the subscription.
    bool handle(RealtimeMessage& message, const std::string& id, bool& established)
    {
        if (message.type == "ka")
            return false;
        // A message without an id is taken as this subscription's; one with another id is skipped.
        if (!message.id.empty() && message.id != id)
            return false;
        if (message.type == "start_ack") {
            established = true;
            yield(RealtimeEvent::Kind::connected);
            return false;
        }
        if (message.type == "data") {
            // Errors in a data message end the subscription, even when data came with them.
            auto outcome = classifyGraphQLValue(std::move(message.payload));
            if (auto* messages = std::get_if<GraphQLMessages>(&outcome)) {
                continuation_.finish(std::make_exception_ptr(GraphQLFailure(messages->messages)));
                return true;
            }
            yield(RealtimeEvent::Kind::data, std::move(std::get<Platform::JSON>(outcome)));
            return false;
        }
        if (message.type == "error") {
            Platform::JSON answer = message.payload.is_object() && message.payload.contains("errors") ? message.payload
                                                                                                      : Platform::JSON { { "errors", Platform::JSON::array() } };
            auto outcome = classifyGraphQLValue(std::move(answer));
            auto* messages = std::get_if<GraphQLMessages>(&outcome);
            continuation_.finish(std::make_exception_ptr(GraphQLFailure(messages ? messages->messages : std::vector<std::string> { "The subscription failed" })));
            return true;
        }
        if (message.type == "complete") {
            continuation_.finish();
            return true;
        }
        return false;
    }

    ClientSettings settings_;
    std::string document_;
    std::optional<Platform::JSON> variables_;
    Continuation continuation_;
    // Guards cancelled_ and stopConnection_, which cancel and the reader share. The settings,
    // document and variables are set in the constructor and just read afterwards.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool cancelled_ = false;
    std::function<void()> stopConnection_;
};

}

std::string realtimeURL(const std::string& graphQLEndpoint)
{
    Address address = split(graphQLEndpoint);
    std::string host = address.host;
    bool appSync = false;
    // A host with this name in it is renamed and keeps its path. Otherwise the host stays and the
    // path grows: localhost:8443 with /graphql gets /graphql/realtime, and a bare "/" gives
    // /realtime.
    if (auto at = host.find("appsync-api"); at != std::string::npos) {
        host.replace(at, std::string("appsync-api").size(), "appsync-realtime-api");
        appSync = true;
    }
    std::string authority = host + (address.port == "443" ? "" : ":" + address.port);
    std::string path = address.path;
    if (!appSync)
        path = (path == "/" ? "" : path) + "/realtime";
    return "wss://" + authority + path;
}

// Text that is no JSON, no object or has no string "type" gives nothing, and the reader goes on to
// the next message. A missing or non-string id leaves the id empty, a missing payload leaves null.
std::optional<RealtimeMessage> readRealtimeMessage(std::string_view text)
{
    try {
        Platform::JSON json = Platform::parseJSON(text);
        if (!json.is_object())
            return std::nullopt;
        auto type = json.find("type");
        if (type == json.end() || !type->is_string())
            return std::nullopt;
        RealtimeMessage message { type->get<std::string>(), {}, nullptr };
        if (auto id = json.find("id"); id != json.end() && id->is_string())
            message.id = id->get<std::string>();
        if (auto payload = json.find("payload"); payload != json.end())
            message.payload = *payload;
        return message;
    } catch (const Platform::DecodingError&) {
        return std::nullopt;
    }
}

void ReaderThreads::endAll()
{
    // Strong references are collected under the lock and cancel is called after its release, so
    // that readers can meanwhile enter ended, which takes the same mutex.
    std::vector<std::shared_ptr<Subscription>> open;
    {
        std::lock_guard lock(mutex_);
        for (auto& candidate : running_)
            if (auto alive = candidate.lock())
                open.push_back(std::move(alive));
    }
    for (auto& subscription : open)
        subscription->cancel();
    open.clear();
    // A reader that calls exit itself is not waited for; a stop reaches the others within a turn of their loop.
    std::size_t self = onReaderThread ? 1 : 0;
    std::unique_lock lock(mutex_);
    // ended shrinks the list and wakes this wait. It gives up after five seconds, so that the exit
    // goes on even when a reader is stuck, for example in its token request.
    idle_.wait_for(lock, std::chrono::seconds(5), [&] { return running_.size() <= self; });
}

Platform::AsyncStream<RealtimeEvent> openSubscription(std::string document, std::optional<Platform::JSON> variables)
{
    auto [stream, continuation] = Platform::AsyncStream<RealtimeEvent>::make();
    auto settings = CloudClient::shared().settings();
    if (!settings) {
        // The failure travels through the stream, so the caller meets it while reading and not as
        // an exception from this call.
        continuation.finish(std::make_exception_ptr(
            GraphQLFailure({ "The cloud client is not configured: call configure before any other operation" })));
        return std::move(stream);
    }
    auto subscription = std::make_shared<Subscription>(*settings, std::move(document), std::move(variables), continuation);
    // The subscription holds a continuation, so a strong reference here could make the two keep
    // each other alive. Registered before start, so that the handler is in place when the first
    // event is sent.
    continuation.onTermination([weak = std::weak_ptr<Subscription>(subscription)] {
        if (auto alive = weak.lock())
            alive->cancel();
    });
    subscription->start();
    // A name from a structured binding is not moved implicitly on return.
    return std::move(stream);
}

}

