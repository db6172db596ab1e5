/*
 * Carries a failure as an exception whose numeric code is kept for callers to branch on and is
 * also written into the what() text.
 */
#pragma once

#include <stdexcept>
#include <string>

namespace Platform {

/// The URL loading error of the platform: a numeric code in the domain "NSURLErrorDomain".
class URLError : public std::runtime_error {
public:
    static constexpr const char* domain = "NSURLErrorDomain";

    // These numbers appear in the message text, so renumbering an entry changes what() too.
    enum class Code : int {
        unknown = -1,
        cancelled = -999,
        badURL = -1000,
        timedOut = -1001,
        unsupportedURL = -1002,
        cannotFindHost = -1003,
        cannotConnectToHost = -1004,
        networkConnectionLost = -1005,
        notConnectedToInternet = -1009,
        badServerResponse = -1011,
        secureConnectionFailed = -1200,
        fileDoesNotExist = -1100,
        dataLengthExceedsMaximum = -1103,
        serverCertificateUntrusted = -1202,
    };

    // The base is built before code_, so the text uses the parameter: timedOut with detail "x"
    // gives "NSURLErrorDomain -1001: x", and an empty detail drops the colon too.
    explicit URLError(Code code, const std::string& detail = {})
        : std::runtime_error(std::string(domain) + " " + std::to_string(static_cast<int>(code)) + (detail.empty() ? "" : ": " + detail))
        , code_(code)
    {
    }

    Code code() const { return code_; }

private:
    Code code_;
};

}
