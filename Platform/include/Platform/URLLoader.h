#pragma once

#include "Platform/Data.h"
#include "Platform/URL.h"

#include <cstddef>
#include <optional>

namespace Platform {

/// A request for the resource at a URL.
struct URLRequest {
    URL url;
    /// Seconds the transfer may stand still (while connecting, or with no byte arriving) before it fails.
    double timeoutInterval = 60;
    /// Bodies longer than this fail with dataLengthExceedsMaximum, however the server announced them.
    std::size_t maximumLength = 64 * 1024 * 1024;
};

struct URLResponse {
    /// The HTTP status of the last response (after redirects); absent for file URLs.
    std::optional<int> statusCode;
    Data data;

    bool isSuccess() const { return !statusCode || (*statusCode >= 200 && *statusCode < 300); }
};

/// Loads http, https and file URLs with libcurl, following up to ten redirects (to http and https only). The
/// body is returned whatever the status: callers decide what a status means. Blocks the calling thread.
/// HTTPS servers are always verified against the system's authorities and, when the setting
/// ZELVO_EXTRA_CA_FILE names a PEM file, its certificates as well.
class URLLoader {
public:
    URLLoader() = delete;

    /// Throws URLError: unsupportedURL for other schemes, fileDoesNotExist, cannotFindHost,
    /// cannotConnectToHost, timedOut, dataLengthExceedsMaximum, networkConnectionLost for transfers cut off,
    /// serverCertificateUntrusted, unknown for anything else (also a ZELVO_EXTRA_CA_FILE without a
    /// certificate); the message carries libcurl's description.
    static URLResponse load(const URLRequest& request);
};

}
