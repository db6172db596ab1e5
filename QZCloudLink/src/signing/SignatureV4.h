#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// AWS Signature Version 4 (HMAC-SHA256), as a service that is not S3 expects it: the path normalised and
// encoded once more than it was sent, the query sorted, header values trimmed.
namespace QZCloudLink::detail {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The views of these three refer to texts the caller keeps until signing returns: a call is signed every time
// it is made, without copying its keys, scope or body.
struct SigningKeys {
    std::string_view accessKeyId;
    std::string_view secretAccessKey;
};

struct SigningRequest {
    std::string_view method;
    /// The path as sent (percent-encoded where it is), without the query.
    std::string_view path;
    /// Query parameters, decoded.
    Fields query;
    /// Every header to sign, names in any case.
    Fields headers;
    std::string_view payload;
};

struct SigningScope {
    std::string_view amzDate; ///< "20150830T123600Z"
    std::string_view region;
    std::string_view service;
};

struct Signature {
    std::string canonicalRequest;
    std::string stringToSign;
    std::string signature; ///< Lower-case hexadecimal.
    std::string authorization;
};

/// Every byte but the unreserved ones (A-Z a-z 0-9 - _ . ~) as %XX in upper case; '/' kept when asked.
std::string uriEncode(std::string_view text, bool keepSlash);
/// "a=1&b=2": each name and value encoded, sorted by name, then by value.
std::string canonicalQuery(const Fields& query);
/// Dot segments resolved and empty segments dropped; a trailing slash kept.
std::string normalizedPath(std::string_view path);
std::string sha256Hex(std::string_view bytes);

Signature sign(const SigningRequest& request, const SigningKeys& keys, const SigningScope& scope);
/// The Authorization value alone, as sign() gives it, for calls that need nothing else.
std::string authorization(const SigningRequest& request, const SigningKeys& keys, const SigningScope& scope);

}
