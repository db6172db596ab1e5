#pragma once

#include <optional>
#include <string>

namespace ZelvoMCPBridge {

/// The parts of an http URL that the bridge's HTTP client uses.
struct EndpointURL {
    std::string text;                ///< The URL as configured, used in messages.
    std::string host;                ///< Without the brackets of an IPv6 literal; empty when the URL has none.
    std::optional<std::string> port; ///< The port digits as written; absent when the URL names none.
    std::string path;                ///< Raw (still percent-encoded) path; may be empty.
    bool hostIsIPv6Literal = false;

    /// Parses an absolute "http" URL. Returns nothing for the empty text, a text with blanks, control or
    /// non-ASCII bytes, a malformed authority, or any scheme but "http" (the client speaks no TLS).
    /// A URL without a host, or with a port that is no usable TCP port, still parses: requests to it fail.
    static std::optional<EndpointURL> parse(const std::string& text);

    /// The value of the Host request header: the host (bracketed when IPv6) and ":port" when a port is named.
    std::string hostHeader() const;
};

} // namespace ZelvoMCPBridge
