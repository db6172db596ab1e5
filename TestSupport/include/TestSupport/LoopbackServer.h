#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A scripted HTTP or HTTPS server on a loopback address, for tests of clients.
//
//   TestSupport::LoopbackServer server([](const TestSupport::HTTPRequest& request) {
//       return TestSupport::HTTPReply::make(200, "{}", "application/json");
//   });                                                       // or LoopbackServer(handler, {.scheme = https})
//   load(server.url("/path"));
//   auto requests = server.waitForRequests(1);                // what the client sent, in arrival order
//
// Each connection is served on its own thread; the handler is called for one request at a time. A reply may
// be held until the test releases it (`reply.gate = gate`, later `gate->open()`), to test timing, cancelling
// and concurrency of the client. Replies are written as given, so a test can send malformed ones (`raw`).
//
// HTTPS servers present a certificate for 127.0.0.1, ::1 and localhost issued by the test certificate
// authority made for this process (TestCertificates.h); point the client at `TestCertificates::authorityFile()`
// (for Platform's URL loader: the ZELVO_EXTRA_CA_FILE setting).
namespace TestSupport {

struct HTTPRequest {
    std::string method;
    std::string target;
    std::string head;                           ///< Everything before the blank line, as sent.
    std::map<std::string, std::string> headers; ///< Lower-case names.
    std::string body;                           ///< Read by Content-Length.

    bool has(const std::string& header) const { return headers.count(header) != 0; }
    std::string header(const std::string& name) const;
};

/// Holds the replies given to it until opened. Opening is final.
class ReplyGate {
public:
    void open();
    bool isOpen() const;
    /// True once open; false when `timeout` passed first.
    bool wait(std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable opened_;
    bool open_ = false;
};

struct HTTPReply {
    std::string bytes;                ///< Written as they stand: status line, headers, body.
    bool keepOpen = false;            ///< Leave the connection open after the reply (until the server stops).
    std::shared_ptr<ReplyGate> gate;  ///< When set, the reply is written only once the gate opens.

    /// A reply of the given status with an optional body and extra header lines ("Name: value\r\n").
    static HTTPReply make(int status, const std::string& body = "", const std::string& contentType = "application/octet-stream",
        const std::string& extraHeaders = "");
    static HTTPReply raw(std::string bytes, bool keepOpen = false) { return { std::move(bytes), keepOpen, nullptr }; }
};

class LoopbackServer {
public:
    using Handler = std::function<HTTPReply(const HTTPRequest&)>;
    enum class Scheme { http, https };
    struct Options {
        Scheme scheme = Scheme::http;
        std::string address = "127.0.0.1"; ///< An IPv4 or IPv6 loopback address.
        int port = 0;                      ///< 0 picks a free port.
    };

    explicit LoopbackServer(Handler handler);
    LoopbackServer(Handler handler, Options options);
    /// Answers every request with one reply.
    explicit LoopbackServer(HTTPReply reply);
    LoopbackServer(HTTPReply reply, Options options);
    /// Answers every request with `status` and `body`, then closes the connection.
    LoopbackServer(int status, std::string body, std::string contentType = "application/octet-stream");
    /// Opens every gate, ends every connection and waits for the server's threads.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    /// False when the address or port could not be bound (for example a fixed port already in use).
    bool isListening() const { return listener_ >= 0; }
    int port() const { return port_; }
    /// "http://127.0.0.1:<port><path>" (https for an HTTPS server, brackets around IPv6 addresses).
    std::string url(const std::string& path = "/") const;

    /// Waits until at least `count` requests arrived; returns all seen so far.
    std::vector<HTTPRequest> waitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::vector<HTTPRequest> requests() const;

private:
    struct Connection;
    void serve();
    void handle(std::shared_ptr<Connection> connection);

    Handler handler_;
    Options options_;
    void* tls_ = nullptr; // SSL_CTX of an HTTPS server
    int listener_ = -1;
    int wake_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex handlerMutex_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<HTTPRequest> requests_;
    std::vector<std::shared_ptr<Connection>> connections_;
    std::vector<std::shared_ptr<ReplyGate>> gates_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
};

}
