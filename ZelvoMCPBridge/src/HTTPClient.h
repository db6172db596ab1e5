#pragma once

#include "EndpointURL.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ZelvoMCPBridge {

/// Why an exchange produced no reply. `code` is non-zero for the client's own failures (domain
/// "NSURLErrorDomain") and for socket errors (domain = the errno's name, code = errno); failures without
/// a code (a host name that does not resolve) carry only their description.
class HTTPFailure : public std::runtime_error {
public:
    enum class Kind { badURL, timedOut, badServerResponse, cancelled, connection };

    HTTPFailure(Kind kind, std::string domain, long long code, const std::string& description);

    static HTTPFailure badURL(const std::string& why);
    static HTTPFailure timedOut();
    static HTTPFailure badServerResponse(const std::string& why);
    static HTTPFailure cancelled();
    static HTTPFailure fromErrno(int error, const std::string& during);

    Kind kind() const { return kind_; }
    const std::string& domain() const { return domain_; }
    long long code() const { return code_; }
    /// "<domain> <code>" when there is a code, else the description.
    std::string detail() const;

private:
    Kind kind_;
    std::string domain_;
    long long code_;
};

/// Exact-case request header names to values.
using HTTPHeaders = std::map<std::string, std::string>;

struct HTTPResponse {
    std::int64_t status = 0;
    std::map<std::string, std::string> headers; ///< Names in lower case; a repeated header keeps its last value.
    std::string body;                           ///< De-chunked when the reply was chunked.
};

/// Lets another thread end an exchange that is waiting on the network (the keepalive's at shutdown).
class CancellationSignal {
public:
    CancellationSignal();
    ~CancellationSignal();
    CancellationSignal(const CancellationSignal&) = delete;
    CancellationSignal& operator=(const CancellationSignal&) = delete;

    void cancel();
    int fileDescriptor() const { return fd_; }

private:
    int fd_;
};

/// One complete HTTP/1.1 exchange over a fresh TCP connection with "Connection: close": writes the
/// request, reads the reply until its Content-Length or last chunk has arrived (or, for a reply without
/// either, until the server closes), parses it. Sets Host, Content-Length and Connection over the
/// caller's headers. Blocks the calling thread until then, the time-out or `cancel`.
/// Throws HTTPFailure: badURL (no host, unusable port) before connecting; connection failures
/// (refused, unreachable, reset) at once; timedOut when the reply has not ended in time;
/// badServerResponse when the bytes are not an HTTP reply.
HTTPResponse sendHTTPRequest(const EndpointURL& url, const std::string& method, HTTPHeaders headers,
                             std::string_view body, std::chrono::duration<double> timeout,
                             const CancellationSignal* cancel = nullptr);

/// Parses everything a server sent. Throws HTTPFailure::badServerResponse when there is no complete head,
/// the head is not UTF-8, or the status line has no decimal status.
HTTPResponse parseHTTPResponse(std::string_view received);

/// Undoes chunked transfer coding. Never fails: damage ends the decoding with the chunks before it.
std::string decodeChunked(std::string_view body);

} // namespace ZelvoMCPBridge
