/*
 * Listens on a loopback socket and plays scripted replies to whatever connects. The constructor
 * binds and starts one accepting thread, which hands each connection to a worker of its own; the
 * worker reads a single request, asks the handler for a reply, records the request, waits for the
 * reply's gate if it has one, and writes the bytes. The request, connection, gate and worker lists
 * are shared under mutex_, while handlerMutex_ keeps handler calls one at a time and is taken
 * before mutex_. Shutdown depends on order: accepting ends first, then gates and sockets are
 * released, then the workers are joined.
 */
#include "TestSupport/LoopbackServer.h"

#include <csignal>

#include "TestSupport/TestCertificates.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace TestSupport {

namespace {

std::string lowercased(std::string text)
{
    // tolower is undefined for negative values, so bytes above 127 go through unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

SSL_CTX* makeServerContext()
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    BIO* certificate = BIO_new_mem_buf(TestCertificates::serverCertificatePEM().data(), -1);
    BIO* key = BIO_new_mem_buf(TestCertificates::serverKeyPEM().data(), -1);
    X509* x509 = PEM_read_bio_X509(certificate, nullptr, nullptr, nullptr);
    EVP_PKEY* privateKey = PEM_read_bio_PrivateKey(key, nullptr, nullptr, nullptr);
    bool ready = context && x509 && privateKey && SSL_CTX_use_certificate(context, x509) == 1
        && SSL_CTX_use_PrivateKey(context, privateKey) == 1;
    // The context holds its own references to the certificate and key, so the local ones are
    // released on success and failure alike; these free functions accept null.
    X509_free(x509);
    EVP_PKEY_free(privateKey);
    BIO_free(certificate);
    BIO_free(key);
    if (!ready) {
        SSL_CTX_free(context);
        throw std::runtime_error("loopback server: cannot set up TLS");
    }
    return context;
}

}

// Looks the name up exactly as given, so pass it in lower case. A missing header and an empty one
// both give an empty string; has() tells them apart.
std::string HTTPRequest::header(const std::string& name) const
{
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

void ReplyGate::open()
{
    std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
}

bool ReplyGate::isOpen() const
{
    std::lock_guard lock(mutex_);
    return open_;
}

bool ReplyGate::wait(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return opened_.wait_for(lock, timeout, [&] { return open_; });
}

// Content-Length is written even for an empty body, so a client knows where the reply ends.
// make(200, "{}", "application/json") gives the status line, the Content-Type line,
// "Content-Length: 2", a blank line and "{}". Extra header lines must bring their own line
// endings.
HTTPReply HTTPReply::make(int status, const std::string& body, const std::string& contentType, const std::string& extraHeaders)
{
    std::string bytes = "HTTP/1.1 " + std::to_string(status) + " Scripted\r\n";
    if (!body.empty())
        bytes += "Content-Type: " + contentType + "\r\n";
    bytes += extraHeaders;
    bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return { bytes, false, nullptr };
}

// One accepted connection, plain or TLS. Reads and writes wait at most five seconds, so a silent client
// cannot stall the server; the TLS handshake a minute: a client under a sanitizer on a busy machine can take
// seconds to verify the server's certificate against the system's authorities before it answers.
struct LoopbackServer::Connection {
    int fd;
    SSL* tls = nullptr;

    explicit Connection(int descriptor) : fd(descriptor) { limitWaits(5); }
    ~Connection()
    {
        if (tls)
            SSL_free(tls);
        ::close(fd);
    }

    void limitWaits(long seconds)
    {
        timeval limit { seconds, 0 };
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }

    // After a failed handshake tls stays set and the destructor frees it. The longer wait applies
    // to the handshake only.
    bool startTLS(SSL_CTX* context)
    {
        tls = SSL_new(context);
        SSL_set_fd(tls, fd);
        limitWaits(60);
        bool accepted = SSL_accept(tls) == 1;
        limitWaits(5);
        ERR_clear_error();
        return accepted;
    }

    bool readSome(std::string& into)
    {
        char buffer[65536];
        long count = tls ? SSL_read(tls, buffer, sizeof buffer) : ::recv(fd, buffer, sizeof buffer, 0);
        // Zero is the client closing its side, a negative count an error or a wait that ran out;
        // callers treat them alike.
        if (count <= 0) {
            ERR_clear_error();
            return false;
        }
        into.append(buffer, static_cast<size_t>(count));
        return true;
    }

    // A single call may accept only part of the bytes, so the loop goes on from where the last one
    // stopped. A client that has gone away ends it silently.
    void writeAll(const std::string& bytes)
    {
        for (size_t sent = 0; sent < bytes.size();) {
            long count = tls ? SSL_write(tls, bytes.data() + sent, static_cast<int>(bytes.size() - sent))
                             : ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count <= 0) {
                ERR_clear_error();
                return;
            }
            sent += static_cast<size_t>(count);
        }
    }
};

LoopbackServer::LoopbackServer(Handler handler, Options options)
    : handler_(std::move(handler))
    , options_(std::move(options))
{
    if (options_.scheme == Scheme::https) {
        // OpenSSL writes with write(), not send(MSG_NOSIGNAL): a reply to a client that already hung up (a
        // cancelled transfer) would otherwise end the whole test program with SIGPIPE.
        static std::once_flag ignoreBrokenPipes;
        std::call_once(ignoreBrokenPipes, [] { std::signal(SIGPIPE, SIG_IGN); });
        tls_ = makeServerContext();
    }
    // A colon occurs only in IPv6 addresses, so it picks the address family here and the brackets
    // in url().
    bool v6 = options_.address.find(':') != std::string::npos;
    int listener = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage storage {};
    socklen_t length;
    if (v6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(static_cast<uint16_t>(options_.port));
        ::inet_pton(AF_INET6, options_.address.c_str(), &in6->sin6_addr);
        length = sizeof *in6;
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(static_cast<uint16_t>(options_.port));
        ::inet_pton(AF_INET, options_.address.c_str(), &in4->sin_addr);
        length = sizeof *in4;
    }
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(listener, 64) != 0) {
        if (listener >= 0)
            ::close(listener);
        // listener_ stays -1 and no thread starts, which is what isListening() reports and what
        // makes the destructor skip its shutdown steps.
        return;
    }
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&storage), &length);
    // With port 0 the system chose a free port at bind, so the real number is read back from the
    // socket.
    port_ = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    listener_ = listener;
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    // Started last, because serve() reads listener_ and wake_ without a lock.
    thread_ = std::thread([this] { serve(); });
}

LoopbackServer::LoopbackServer(Handler handler)
    : LoopbackServer(std::move(handler), Options {})
{
}

LoopbackServer::LoopbackServer(HTTPReply reply)
    : LoopbackServer(std::move(reply), Options {})
{
}

LoopbackServer::LoopbackServer(HTTPReply reply, Options options)
    : LoopbackServer([reply](const HTTPRequest&) { return reply; }, std::move(options))
{
}

LoopbackServer::LoopbackServer(int status, std::string body, std::string contentType)
    : LoopbackServer(HTTPReply::make(status, body, contentType, "Connection: close\r\n"))
{
}

LoopbackServer::~LoopbackServer()
{
    if (listener_ >= 0) {
        uint64_t one = 1;
        // Makes wake_ readable, which brings serve() out of its endless poll. Once that thread is
        // joined, no connection or worker can be added.
        [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
        thread_.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            // Set under the same lock as the gates are opened, so a worker registering a gate
            // later sees the flag and opens it itself.
            stopping_ = true;
            for (auto& gate : gates_)
                gate->open();
            for (auto& connection : connections_)
                ::shutdown(connection->fd, SHUT_RDWR);
            // Workers lock mutex_ to record requests and to finish, so joining them while holding
            // it would deadlock; they are moved out and joined after the lock is released.
            workers.swap(workers_);
        }
        for (auto& worker : workers)
            worker.join();
        // Drops the connections left open by keepOpen replies, which closes their sockets.
        connections_.clear();
        ::close(listener_);
        ::close(wake_);
    }
    SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
}

std::string LoopbackServer::url(const std::string& path) const
{
    std::string host = options_.address.find(':') != std::string::npos ? "[" + options_.address + "]" : options_.address;
    return std::string(options_.scheme == Scheme::https ? "https" : "http") + "://" + host + ":" + std::to_string(port_) + path;
}

void LoopbackServer::serve()
{
    for (;;) {
        pollfd fds[2] = { { listener_, POLLIN, 0 }, { wake_, POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0)
            continue;
        // Checked before the listener, so a stop wins over a client that is still waiting to be
        // accepted.
        if (fds[1].revents)
            return;
        int descriptor = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (descriptor < 0)
            continue;
        auto connection = std::make_shared<Connection>(descriptor);
        // The connection is listed before its worker starts, so the worker's finish step always
        // finds it there to remove.
        std::lock_guard lock(mutex_);
        connections_.push_back(connection);
        workers_.emplace_back([this, connection] { handle(connection); });
    }
}

void LoopbackServer::handle(std::shared_ptr<Connection> connection)
{
    auto finish = [&](bool keepOpen) {
        if (keepOpen)
            return; // closed when the server stops
        if (connection->tls)
            SSL_shutdown(connection->tls);
        std::lock_guard lock(mutex_);
        // Removes only the list's reference; the socket closes when the worker's own copies go. A
        // listed connection therefore still owns its descriptor, and the destructor's shutdown
        // cannot hit a number reused elsewhere.
        std::erase(connections_, connection);
    };
    if (tls_ && !connection->startTLS(static_cast<SSL_CTX*>(tls_)))
        return finish(false);
    std::string received;
    size_t endOfHead;
    // The head may arrive in pieces, and the last read may already contain the start of the body,
    // which stays in received.
    while ((endOfHead = received.find("\r\n\r\n")) == std::string::npos)
        if (!connection->readSome(received))
            return finish(false);
    HTTPRequest request;
    request.head = received.substr(0, endOfHead);
    size_t lineEnd = request.head.find("\r\n");
    std::string requestLine = request.head.substr(0, lineEnd);
    request.method = requestLine.substr(0, requestLine.find(' '));
    // The target lies between the first and last space: in "GET /a HTTP/1.1" these are at 3 and 6,
    // giving 6 - 3 - 1 = 2 characters, "/a". Without a version both are the same space, and the
    // length wraps to npos and takes the rest. Without any space the target stays empty.
    if (request.method.size() < requestLine.size())
        request.target = requestLine.substr(request.method.size() + 1, requestLine.rfind(' ') - request.method.size() - 1);
    // start rests on the line break before the next header, hence the step of 2. A head with only
    // a request line has no break and skips the loop. When a header is repeated, the last value
    // wins.
    for (size_t start = lineEnd; start != std::string::npos && start < request.head.size();) {
        start += 2;
        size_t end = request.head.find("\r\n", start);
        std::string line = request.head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (auto colon = line.find(':'); colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers[lowercased(line.substr(0, colon))] = value;
        }
        start = end;
    }
    size_t contentLength = 0;
    try {
        contentLength = request.has("content-length") ? std::stoul(request.header("content-length")) : 0;
    } catch (const std::exception&) {
        // A length that is not a number or does not fit closes the connection without calling the
        // handler or recording the request.
        return finish(false);
    }
    // The 4 is the blank line's "\r\n\r\n". If the client stops sending early, the request goes on
    // with the shorter body.
    while (received.size() - endOfHead - 4 < contentLength)
        if (!connection->readSome(received))
            break;
    request.body = received.substr(endOfHead + 4, contentLength);

    HTTPReply reply;
    {
        std::lock_guard handling(handlerMutex_);
        // Runs without mutex_, so a handler may itself call requests(). The request is recorded
        // only after the handler returns, so the current one is not in that list yet.
        reply = handler_(request);
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        if (reply.gate)
            gates_.push_back(reply.gate);
        // The destructor may have opened the known gates before this one was listed; opening it
        // here keeps the join from waiting for the time-out below.
        if (stopping_ && reply.gate)
            reply.gate->open();
    }
    arrived_.notify_all();
    // No lock is held here, so other connections are served while this reply is held back. If the
    // gate is still closed after five minutes, the reply is written anyway.
    if (reply.gate)
        reply.gate->wait(std::chrono::minutes(5));
    connection->writeAll(reply.bytes);
    finish(reply.keepOpen);
}

std::vector<HTTPRequest> LoopbackServer::waitForRequests(size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // The result is ignored: after a time-out the list may be shorter than count, so callers
    // should check its size before indexing.
    arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
    return requests_;
}

std::vector<HTTPRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

}
