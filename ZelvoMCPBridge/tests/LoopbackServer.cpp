/*
 * Answers scripted HTTP requests on one background thread, so that a test can inspect exactly what
 * a client sent. The constructor binds and listens before it starts the thread, which runs serve()
 * until the destructor writes to an eventfd. Connections are taken one after another: handle()
 * reads a request, asks the handler for the reply, records the request under m_mutex and then
 * sends the bytes. Test threads get copies of the record through waitForRequests() and requests().
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace ZelvoMCPBridgeTests {

namespace {

std::string lowercased(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Reads from a connection with a bound on the wait, so a silent client cannot stall the server.
bool readSome(int fd, std::string& into)
{
    // The 5000 ms bound one read, not the whole request. False covers a time-out, an error and a
    // closed connection alike.
    pollfd descriptor { fd, POLLIN, 0 };
    if (::poll(&descriptor, 1, 5000) <= 0)
        return false;
    char buffer[65536];
    ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
    if (count <= 0)
        return false;
    into.append(buffer, static_cast<size_t>(count));
    return true;
}

} // namespace

LoopbackServer::LoopbackServer(Handler handler, const std::string& address, int port)
    : m_handler(std::move(handler))
    , m_address(address)
{
    bool v6 = address.find(':') != std::string::npos;
    int listener = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage storage {};
    socklen_t length;
    if (v6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET6, address.c_str(), &in6->sin6_addr);
        length = sizeof *in6;
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, address.c_str(), &in4->sin_addr);
        length = sizeof *in4;
    }
    // On failure m_listener stays -1 and neither eventfd nor thread exists; isListening() and the
    // destructor rely on that.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(listener, 64) != 0) {
        ::close(listener);
        return;
    }
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&storage), &length);
    // With port 0 the kernel picks a free port, so the real number is known only after bind() and
    // is read back here.
    m_port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                      : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    m_listener = listener;
    m_wake = ::eventfd(0, EFD_CLOEXEC);
    m_thread = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer()
{
    if (m_listener < 0)
        return;
    uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(m_wake, &one, sizeof one);
    // The join comes first because the thread polls the descriptors closed below and fills
    // m_heldConnections without a lock.
    m_thread.join();
    for (int fd : m_heldConnections)
        ::close(fd);
    ::close(m_listener);
    ::close(m_wake);
}

std::string LoopbackServer::url(const std::string& path) const
{
    std::string host = m_address.find(':') != std::string::npos ? "[" + m_address + "]" : m_address;
    return "http://" + host + ":" + std::to_string(m_port) + path;
}

void LoopbackServer::serve()
{
    for (;;) {
        pollfd fds[2] = { { m_listener, POLLIN, 0 }, { m_wake, POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0)
            continue;
        // Checked before the listener, so a stop wins over a connection that is still waiting.
        if (fds[1].revents)
            return;
        int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            handle(connection);
    }
}

void LoopbackServer::handle(int connection)
{
    std::string received;
    size_t endOfHead;
    while ((endOfHead = received.find("\r\n\r\n")) == std::string::npos)
        if (!readSome(connection, received)) {
            ::close(connection);
            return;
        }
    RecordedRequest request;
    request.head = received.substr(0, endOfHead);
    size_t lineEnd = request.head.find("\r\n");
    std::string requestLine = request.head.substr(0, lineEnd);
    request.method = requestLine.substr(0, requestLine.find(' '));
    request.target = requestLine.substr(request.method.size() + 1, requestLine.rfind(' ') - request.method.size() - 1);
    // Each round starts at the CR LF in front of a header line. A head with a request line alone
    // has lineEnd at npos and skips the loop.
    for (size_t start = lineEnd; start != std::string::npos && start < request.head.size();) {
        start += 2;
        size_t end = request.head.find("\r\n", start);
        std::string line = request.head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (auto colon = line.find(':'); colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            // A repeated header keeps its last value.
            request.headers[lowercased(line.substr(0, colon))] = value;
        }
        start = end;
    }
    size_t contentLength = std::stoul(request.header("content-length").empty() ? "0" : request.header("content-length"));
    // The 4 is the blank line: with endOfHead 100 and 110 bytes received, 6 body bytes are in. If
    // the client stops early, the body is recorded as far as it came.
    while (received.size() - endOfHead - 4 < contentLength)
        if (!readSome(connection, received))
            break;
    request.body = received.substr(endOfHead + 4, contentLength);

    ScriptedReply reply = m_handler(request);
    {
        std::lock_guard guard(m_mutex);
        // Recorded before the reply goes out, so a client that holds its reply can rely on the
        // request being in the record.
        m_requests.push_back(request);
    }
    m_arrived.notify_all();
    for (size_t sent = 0; sent < reply.bytes.size();) {
        // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a vanished
        // client an error return instead of a SIGPIPE that would end the process.
        ssize_t count = ::send(connection, reply.bytes.data() + sent, reply.bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            break;
        sent += static_cast<size_t>(count);
    }
    if (reply.keepOpen)
        m_heldConnections.push_back(connection);
    else
        ::close(connection);
}

std::vector<RecordedRequest> LoopbackServer::waitForRequests(size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock guard(m_mutex);
    // After a time-out fewer than `count` requests may come back, so callers check the size.
    m_arrived.wait_for(guard, timeout, [&] { return m_requests.size() >= count; });
    return m_requests;
}

std::vector<RecordedRequest> LoopbackServer::requests()
{
    std::lock_guard guard(m_mutex);
    return m_requests;
}

ScriptedReply LoopbackServer::reply(int status, const std::string& body, const std::string& extraHeaders,
                                    const std::string& contentType)
{
    std::string bytes = "HTTP/1.1 " + std::to_string(status) + " Scripted\r\n";
    if (!body.empty())
        bytes += "Content-Type: " + contentType + "\r\n";
    bytes += extraHeaders;
    // Written even as 0, so the client can tell where the reply ends without waiting for the
    // connection to close.
    bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return { bytes, false };
}

} // namespace ZelvoMCPBridgeTests
