#pragma once

#include "Platform/Data.h"
#include "Platform/URL.h"

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

/// A request for the resource at a URL.
struct URLRequest {
    URLRequest() = default;
    URLRequest(URL url, double timeoutInterval = 60, std::size_t maximumLength = 64 * 1024 * 1024)
        : url(std::move(url))
        , timeoutInterval(timeoutInterval)
        , maximumLength(maximumLength)
    {
    }

    URL url;
    /// Seconds the transfer may stand still (while connecting, or with no byte arriving) before it fails.
    double timeoutInterval = 60;
    /// Bodies longer than this fail with dataLengthExceedsMaximum, however the server announced them.
    std::size_t maximumLength = 64 * 1024 * 1024;
    /// "GET", "HEAD" (no body is read), "POST", or any other token.
    std::string httpMethod = "GET";
    /// Extra request header fields, sent in order.
    std::vector<std::pair<std::string, std::string>> headers;
    /// Sent as the request body (with methods other than GET and HEAD).
    std::optional<Data> httpBody;
    /// The schemes the request and its redirects may use, among "http", "https" and "file" (redirects never
    /// go to "file").
    std::vector<std::string> allowedSchemes { "http", "https", "file" };
    /// False answers a redirect with the redirect itself instead of following it: a request that carries
    /// credentials must not take them to another host.
    bool followsRedirects = true;
    /// True sends the request over a kept connection (opening one when none fits; requests under way at once
    /// each have their own) and keeps the connection open afterwards, so a series of requests to one server
    /// pays the TCP and TLS set-up once, whichever threads send them. False opens a connection for this
    /// request alone.
    bool reusesConnection = false;
    /// True asks for a compressed body (each coding libcurl can decode) and decodes it; false asks for the body
    /// as it is, for small answers, where the extra request field costs the server more than compression saves.
    bool acceptsCompression = true;
    /// False leaves the answer's header fields out (URLResponse::headers stays empty), for callers that read
    /// none: collecting them costs a call and a few allocations per field on every request.
    bool collectsResponseHeaders = true;
    /// A stop requested on this token ends the transfer at once (while connecting too) with URLError cancelled.
    /// A request that can be stopped runs over a connection of its own, whatever reusesConnection says.
    std::stop_token stopToken;

    void setValue(std::string value, std::string field) { headers.emplace_back(std::move(field), std::move(value)); }
};

struct URLResponse {
    /// The HTTP status of the last response (after redirects); absent for file URLs.
    std::optional<int> statusCode;
    Data data;
    /// The header fields of the last response (after redirects), in order, names as sent; empty when the
    /// request did not collect them.
    std::vector<std::pair<std::string, std::string>> headers;

    /// The first header field of that name, compared without letter case.
    std::optional<std::string> value(std::string_view field) const;

    bool isSuccess() const { return !statusCode || (*statusCode >= 200 && *statusCode < 300); }
};

/// Loads http, https and file URLs with libcurl, following up to ten redirects (to http and https only) unless
/// the request says otherwise. The
/// body is returned whatever the status: callers decide what a status means. Blocks the calling thread.
/// HTTPS servers are always verified against the system's authorities and, when the setting
/// ZELVO_EXTRA_CA_FILE names a PEM file, its certificates as well.
class URLLoader {
public:
    URLLoader() = delete;

    /// Throws URLError: cancelled when the request's stop token was or is triggered, unsupportedURL for a scheme that is not allowed, badURL for a header or method holding
    /// a line break or a method that is no token, fileDoesNotExist, cannotFindHost,
    /// cannotConnectToHost, timedOut, dataLengthExceedsMaximum, networkConnectionLost for transfers cut off,
    /// serverCertificateUntrusted, secureConnectionFailed for a TLS handshake that failed otherwise, unknown for anything else (also a ZELVO_EXTRA_CA_FILE without a
    /// certificate, found when a TLS connection is opened); the message carries libcurl's description.
    static URLResponse load(const URLRequest& request);
};

}
