#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// AWS Signature Version 4 (HMAC-SHA256), as a service that is not S3 expects it: the path normalised and
// encoded once more than it was sent, the query sorted, header values trimmed.
namespace QZCloudLink::detail {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct SigningKeys {
    std::string accessKeyId;
    std::string secretAccessKey;
};

struct SigningRequest {
    std::string method;
    /// The path as sent (percent-encoded where it is), without the query.
    std::string path;
    /// Query parameters, decoded.
    Fields query;
    /// Every header to sign, names in any case.
    Fields headers;
    std::string payload;
};

struct SigningScope {
    std::string amzDate; ///< "20150830T123600Z"
    std::string region;
    std::string service;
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

}
