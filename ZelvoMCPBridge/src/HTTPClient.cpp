/*
 * Sends one HTTP/1.1 request over a fresh TCP connection and returns the parsed reply. A request
 * resolves and connects, writes the whole text, then collects bytes until the framing found in the
 * reply head says the reply is complete or the server closes. The sockets are non-blocking, and
 * waiting for them goes through a single poll helper, so one deadline and one optional
 * cancellation signal cover connecting, sending and receiving. Failures are thrown as HTTPFailure,
 * whose kind decides, for instance, whether another address is tried.
 */
#include "HTTPClient.h"

#include "Text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ZelvoMCPBridge {

namespace {

// The most that one recv takes. The buffer lives on the stack of sendHTTPRequest, so the calling
// thread needs room for it.
constexpr size_t receivePiece = 64 * 1024;

using Clock = std::chrono::steady_clock;

std::string lowercasedASCII(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Sole owner of a descriptor, which is closed on every way out, exceptions included. It can be
// moved but not copied, since two owners would close the same number twice; a moved-from socket
// holds -1 and closes nothing.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) { }
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) { }
    int fd() const { return fd_; }

private:
    int fd_;
};

// Frees the list from getaddrinfo on return as well as when a connection attempt throws.
struct AddressList {
    addrinfo* head = nullptr;
    ~AddressList()
    {
        if (head)
            freeaddrinfo(head);
    }
};

// Waits until `fd` has one of `events`, throwing on the deadline or on cancellation.
void waitFor(int fd, short events, Clock::time_point deadline, const CancellationSignal* cancel)
{
    for (;;) {
        // Rounded up, so that 0.4 ms left becomes a wait of 1 ms. Rounding down would give 0 and
        // report the time-out early.
        auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (remaining <= 0)
            throw HTTPFailure::timedOut();
        pollfd fds[2] = { { fd, events, 0 }, { cancel ? cancel->fileDescriptor() : -1, POLLIN, 0 } };
        // The cap keeps the wait within an int: 1 << 30 ms is about 12 days. If poll returns 0, no
        // flag is set and the loop goes round again, where the deadline check throws.
        int ready = ::poll(fds, cancel ? 2 : 1, static_cast<int>(std::min<long long>(remaining, 1 << 30)));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            throw HTTPFailure::fromErrno(errno, "waiting for the connection");
        }
        // Looked at before the socket, so cancellation wins when both are ready.
        if (cancel && fds[1].revents)
            throw HTTPFailure::cancelled();
        // Errors and hang-ups are reported by the following call on the socket itself.
        if (fds[0].revents)
            return;
    }
}

Socket connectTo(const addrinfo& address, Clock::time_point deadline, const CancellationSignal* cancel)
{
    Socket socket(::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                           address.ai_protocol));
    if (socket.fd() < 0)
        throw HTTPFailure::fromErrno(errno, "opening a socket");
    if (::connect(socket.fd(), address.ai_addr, address.ai_addrlen) == 0)
        return socket;
    // EINPROGRESS is the normal answer of a non-blocking connect. After EINTR the attempt also
    // carries on in the background, so it is waited for rather than started again.
    if (errno != EINPROGRESS && errno != EINTR)
        throw HTTPFailure::fromErrno(errno, "connecting");
    waitFor(socket.fd(), POLLOUT, deadline, cancel);
    int error = 0;
    socklen_t length = sizeof error;
    // Writable means only that the attempt is over, not that it succeeded; SO_ERROR holds the
    // outcome, with 0 for a connection.
    if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) < 0)
        error = errno;
    if (error)
        throw HTTPFailure::fromErrno(error, "connecting");
    return socket;
}

// Connects to the first address of the host that accepts. Refused, unreachable or unavailable addresses
// fail at once, so an assistant learns quickly that the host application is not running.
Socket connectToHost(const std::string& host, uint16_t port, Clock::time_point deadline,
                     const CancellationSignal* cancel)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    AddressList addresses;
    std::string service = std::to_string(port);
    // An address literal (the default endpoint is one) needs no resolver: asking glibc's for it anyway
    // costs a netlink query and several file reads per request.
    hints.ai_flags |= AI_NUMERICHOST;
    int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses.head);
    // With AI_NUMERICHOST this status means that the host is a name and not an address literal, so
    // the flag is dropped and the resolver asked.
    if (status == EAI_NONAME) {
        hints.ai_flags &= ~AI_NUMERICHOST;
        status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses.head);
    }
    if (status != 0) {
        // For EAI_SYSTEM the real cause is in errno; the other codes have their own texts.
        if (status == EAI_SYSTEM)
            throw HTTPFailure::fromErrno(errno, "resolving the host");
        throw HTTPFailure(HTTPFailure::Kind::connection, "", 0,
                          "cannot resolve host " + host + ": " + ::gai_strerror(status));
    }
    std::optional<HTTPFailure> lastFailure;
    for (const addrinfo* address = addresses.head; address; address = address->ai_next) {
        try {
            return connectTo(*address, deadline, cancel);
        } catch (const HTTPFailure& failure) {
            if (failure.kind() != HTTPFailure::Kind::connection)
                throw;
            lastFailure = failure;
        }
    }
    // Reached when no address accepted: the failure of the last one is thrown, or a general one if
    // the list was empty.
    throw lastFailure.value_or(HTTPFailure(HTTPFailure::Kind::connection, "", 0, "no address for host " + host));
}

// No port means 80. "080" gives 80, while "0", "65536" and a number too large for the variable
// give nothing.
std::optional<uint16_t> tcpPort(const EndpointURL& url)
{
    if (!url.port)
        return 80;
    unsigned value = 0;
    const std::string& digits = *url.port;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

// Decimal with an optional sign, digits only, within 64 bits.
std::optional<std::int64_t> parseDecimal(std::string_view text)
{
    // from_chars accepts a minus but no plus, so the plus is removed here. Without the second
    // check "+-5" would pass as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Knows from the head where a reply ends. Servers may keep the connection open despite
// "Connection: close" (the MCP SDK's server answers "Connection: keep-alive" and holds the socket until
// its idle time-out), so a reply framed by Content-Length or chunked coding ends when it is complete;
// only a reply without framing is read until the server closes.
class ReplyFraming {
public:
    // Expects everything received so far on each call, not just the newest piece. The head is
    // parsed once, when its blank line has arrived; later calls look only at the body.
    bool isComplete(std::string_view received)
    {
        if (!bodyStart_) {
            auto endOfHead = received.find("\r\n\r\n");
            if (endOfHead == std::string_view::npos)
                return false;
            bodyStart_ = endOfHead + 4;
            try {
                // Only the head is passed on, so the parser sees an empty body and just the status
                // and header fields matter.
                readHead(parseHTTPResponse(received.substr(0, *bodyStart_)));
            } catch (const HTTPFailure&) {
                kind_ = Kind::untilClose; // the parse after the close reports it
            }
        }
        std::string_view body = received.substr(*bodyStart_);
        switch (kind_) {
        case Kind::empty:
            return true;
        case Kind::length:
            return body.size() >= length_;
        case Kind::chunked:
            return chunkedBodyIsComplete(body);
        case Kind::untilClose:
            return false;
        }
        return false;
    }

private:
    enum class Kind { empty, length, chunked, untilClose };

    void readHead(const HTTPResponse& head)
    {
        // These two statuses never have a body, whatever their header fields announce, so waiting
        // for one would last until the server closes.
        if (head.status == 204 || head.status == 304) {
            kind_ = Kind::empty;
            return;
        }
        // Comes before Content-Length because Transfer-Encoding takes precedence when a reply has
        // both.
        if (auto encoding = head.headers.find("transfer-encoding"); encoding != head.headers.end()) {
            kind_ = lowercasedASCII(encoding->second).find("chunked") != std::string::npos ? Kind::chunked
                                                                                           : Kind::untilClose;
            return;
        }
        if (auto length = head.headers.find("content-length"); length != head.headers.end()) {
            const std::string& digits = length->second;
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length_);
            // The whole value must be one number. Something like "12, 12" is not used as a length,
            // and the reply is read until the close.
            if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size()) {
                kind_ = Kind::length;
                return;
            }
        }
        kind_ = Kind::untilClose;
    }

    // True once the last chunk and the end of the trailer section have arrived.
    static bool chunkedBodyIsComplete(std::string_view body)
    {
        // Walks the chunks from the start on each call. For "5\r\nhello\r\n0\r\n\r\n" it skips the
        // size line, then 5 + 2 bytes, then reads size 0 and finds the closing empty line. Had
        // only "0\r\n" arrived at the end, the answer would still be false.
        for (;;) {
            auto lineEnd = body.find("\r\n");
            if (lineEnd == std::string_view::npos)
                return false;
            // Without a ';' find returns npos, the largest value, so the minimum is the line end.
            // A ';' further on, inside the chunk data, is ignored in the same way.
            std::string_view sizeText = body.substr(0, std::min(lineEnd, body.find(';')));
            while (!sizeText.empty() && (sizeText.back() == ' ' || sizeText.back() == '\t'))
                sizeText.remove_suffix(1);
            while (!sizeText.empty() && (sizeText.front() == ' ' || sizeText.front() == '\t'))
                sizeText.remove_prefix(1);
            std::uint64_t size = 0;
            auto [end, error] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size, 16);
            if (sizeText.empty() || error != std::errc() || end != sizeText.data() + sizeText.size())
                return false; // damaged: let the server's close end it
            body.remove_prefix(lineEnd + 2);
            // Without trailer fields the empty line follows at once; with them it shows up as two
            // line ends in a row.
            if (size == 0) // trailer fields, then an empty line
                return body.substr(0, 2) == "\r\n" || body.find("\r\n\r\n") != std::string_view::npos;
            if (body.size() < size + 2)
                return false;
            body.remove_prefix(size + 2);
        }
    }

    // Kept as an offset rather than a view, because the caller's string may move to other memory
    // as it grows.
    std::optional<size_t> bodyStart_;
    Kind kind_ = Kind::untilClose;
    size_t length_ = 0;
};

} // namespace

// The domain and code identify the failure for detail(), the description is what what() returns,
// and the kind is for callers that branch on it.
HTTPFailure::HTTPFailure(Kind kind, std::string domain, long long code, const std::string& description)
    : std::runtime_error(description)
    , kind_(kind)
    , domain_(std::move(domain))
    , code_(code)
{
}

HTTPFailure HTTPFailure::badURL(const std::string& why)
{
    return HTTPFailure(Kind::badURL, "NSURLErrorDomain", -1000, "bad URL: " + why);
}

HTTPFailure HTTPFailure::timedOut()
{
    return HTTPFailure(Kind::timedOut, "NSURLErrorDomain", -1001, "the request timed out");
}

HTTPFailure HTTPFailure::badServerResponse(const std::string& why)
{
    return HTTPFailure(Kind::badServerResponse, "NSURLErrorDomain", -1011, "bad server response: " + why);
}

HTTPFailure HTTPFailure::cancelled()
{
    return HTTPFailure(Kind::cancelled, "NSURLErrorDomain", -999, "cancelled");
}

// strerrorname_np is a glibc extension that returns null for an unknown number, hence the
// fallback. A refused connection gets the domain "ECONNREFUSED".
HTTPFailure HTTPFailure::fromErrno(int error, const std::string& during)
{
    const char* name = ::strerrorname_np(error);
    return HTTPFailure(Kind::connection, name ? name : "errno", error, during + ": " + std::strerror(error));
}

// A code of 0 marks failures without a number, such as an unresolvable host; the message then has
// to do. Otherwise a time-out, for example, reads "NSURLErrorDomain -1001".
std::string HTTPFailure::detail() const
{
    if (code_ != 0)
        return domain_ + " " + std::to_string(code_);
    return what();
}

// An eventfd can be polled together with the socket, so a cancellation wakes a wait at once.
// Non-blocking mode keeps cancel() from ever hanging in its write.
CancellationSignal::CancellationSignal()
    : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

CancellationSignal::~CancellationSignal() { ::close(fd_); }

void CancellationSignal::cancel()
{
    std::uint64_t one = 1;
    // Stays readable once written: every later wait sees the cancellation too.
    [[maybe_unused]] auto written = ::write(fd_, &one, sizeof one);
}

HTTPResponse sendHTTPRequest(const EndpointURL& url, const std::string& method, HTTPHeaders headers,
                             std::string_view body, std::chrono::duration<double> timeout,
                             const CancellationSignal* cancel)
{
    // Fixed once at the start, so the steps share the time: with a 30 s time-out, 10 s spent
    // connecting leave 20 s for the rest.
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
    if (url.host.empty())
        throw HTTPFailure::badURL("the URL " + url.text + " has no host");
    auto port = tcpPort(url);
    if (!port)
        throw HTTPFailure::badURL("the port of " + url.text + " is no TCP port");

    // These three replace values the caller set under the same names. The headers are a by-value
    // copy, so the caller's own set stays as it was and can be reused.
    headers["Host"] = url.hostHeader();
    headers["Content-Length"] = std::to_string(body.size());
    headers["Connection"] = "close";
    // A request line needs a path, so an empty one becomes "/".
    std::string request = method + " " + (url.path.empty() ? "/" : url.path) + " HTTP/1.1\r\n";
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    request += "\r\n";
    request += body;

    Socket socket = connectToHost(url.host, *port, deadline, cancel);

    std::string_view unsent = request;
    while (!unsent.empty()) {
        // A send may take only part of the text, and the view then shrinks to what is left.
        // MSG_NOSIGNAL turns a connection closed by the server into an EPIPE error; otherwise
        // SIGPIPE could end the process.
        ssize_t sent = ::send(socket.fd(), unsent.data(), unsent.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            unsent.remove_prefix(static_cast<size_t>(sent));
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // The send buffer is full; wait until it has room, then try the same bytes again. An
            // EINTR needs no wait and simply repeats the send.
            waitFor(socket.fd(), POLLOUT, deadline, cancel);
        } else if (errno != EINTR) {
            throw HTTPFailure::fromErrno(errno, "sending the request");
        }
    }

    std::string received;
    ReplyFraming framing;
    char piece[receivePiece];
    for (;;) {
        // A server that never stops sending must not outlast the time-out either.
        if (Clock::now() >= deadline)
            throw HTTPFailure::timedOut();
        ssize_t count = ::recv(socket.fd(), piece, sizeof piece, 0);
        // The server closed the connection. That is the regular end of a reply without framing; if
        // no complete head has arrived by then, the parser below throws.
        if (count == 0)
            break;
        if (count > 0) {
            received.append(piece, static_cast<size_t>(count));
            if (framing.isComplete(received))
                break;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            waitFor(socket.fd(), POLLIN, deadline, cancel);
        } else if (errno != EINTR) {
            throw HTTPFailure::fromErrno(errno, "receiving the reply");
        }
    }
    return parseHTTPResponse(received);
}

// Throws for an unusable head or status line, but is lenient with header lines and the body.
// ReplyFraming calls it with the head alone, sendHTTPRequest with everything received.
HTTPResponse parseHTTPResponse(std::string_view received)
{
    auto endOfHead = received.find("\r\n\r\n");
    if (endOfHead == std::string_view::npos)
        throw HTTPFailure::badServerResponse("no end of the reply head");
    std::string_view head = received.substr(0, endOfHead);
    if (!isValidUTF8(head))
        throw HTTPFailure::badServerResponse("the reply head is not UTF-8");

    HTTPResponse response;
    bool statusLine = true;
    // The last head line has no line end of its own, so it runs up to the end of the head. The
    // step of 2 then puts lineStart past the size and ends the loop.
    for (size_t lineStart = 0; lineStart <= head.size();) {
        auto lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = head.size();
        std::string_view line = head.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;

        if (statusLine) {
            statusLine = false;
            std::vector<std::string_view> pieces;
            // Splits at runs of blanks, dropping empty pieces. "HTTP/1.1 200 OK" gives three
            // pieces, of which the second is the status; the reason phrase may be missing.
            for (size_t i = 0; i < line.size();) {
                auto space = line.find(' ', i);
                if (space == std::string_view::npos)
                    space = line.size();
                if (space > i)
                    pieces.push_back(line.substr(i, space - i));
                i = space + 1;
            }
            if (pieces.size() < 2)
                throw HTTPFailure::badServerResponse("malformed status line");
            auto status = parseDecimal(pieces[1]);
            if (!status)
                throw HTTPFailure::badServerResponse("status is not a number");
            response.status = *status;
            continue;
        }
        auto colon = line.find(':');
        if (line.empty() || colon == std::string_view::npos)
            continue; // folded continuation lines are not joined
        std::string_view value = line.substr(colon + 1);
        auto first = value.find_first_not_of(" \t");
        auto last = value.find_last_not_of(" \t");
        // A value of blanks only has no first character to cut from and becomes empty. " text/html
        // " becomes "text/html".
        value = first == std::string_view::npos ? std::string_view() : value.substr(first, last - first + 1);
        // Lower-case names let callers look fields up whatever spelling the server used. When a
        // name is repeated, the last value replaces the earlier ones.
        response.headers[lowercasedASCII(std::string(line.substr(0, colon)))] = std::string(value);
    }

    std::string_view body = received.substr(endOfHead + 4);
    auto encoding = response.headers.find("transfer-encoding");
    if (encoding != response.headers.end() && lowercasedASCII(encoding->second).find("chunked") != std::string::npos)
        response.body = decodeChunked(body);
    else
        response.body = std::string(body);
    return response;
}

// Never reports damage: at the first unusable size line or incomplete chunk it returns what was
// decoded so far. Trailer fields after the last chunk are not looked at.
std::string decodeChunked(std::string_view remaining)
{
    std::string result;
    while (!remaining.empty()) {
        auto lineEnd = remaining.find("\r\n");
        if (lineEnd == std::string_view::npos)
            return result;
        std::string_view sizeLine = remaining.substr(0, lineEnd);
        if (!isValidUTF8(sizeLine))
            return result;
        // The size is the first non-empty piece before any extension (";name=value").
        auto start = sizeLine.find_first_not_of(';');
        if (start == std::string_view::npos)
            return result;
        auto end = sizeLine.find(';', start);
        // If there is no ';' behind the size, end is npos and the length is cut to the rest of the
        // line. "1a;name=value" gives "1a", a chunk of 26 bytes.
        std::string_view sizeText = trimWhitespaceAndNewlines(sizeLine.substr(start, end - start));
        if (!sizeText.empty() && sizeText.front() == '+')
            sizeText.remove_prefix(1);
        // A sign left here (a second "+" or a "-") is as unusable as any other non-digit.
        std::uint64_t size = 0;
        auto [parsedEnd, error] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size, 16);
        // The whole text must be one hexadecimal number that also fits a signed 64-bit integer;
        // "5x" ends the decoding.
        if (sizeText.empty() || sizeText.front() == '-' || sizeText.front() == '+' || error != std::errc()
            || parsedEnd != sizeText.data() + sizeText.size() || size > INT64_MAX)
            return result;
        remaining.remove_prefix(lineEnd + 2);
        if (size == 0 || remaining.size() < size)
            return result; // the last chunk, or an incomplete one that is dropped
        result.append(remaining.substr(0, size));
        remaining.remove_prefix(size);
        // The line end after the data is skipped if present, but its absence is tolerated and the
        // next size line is read from there.
        if (remaining.substr(0, 2) == "\r\n")
            remaining.remove_prefix(2);
    }
    return result;
}

} // namespace ZelvoMCPBridge
