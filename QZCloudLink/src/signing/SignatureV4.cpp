#include "signing/SignatureV4.h"

// SHA-256's own functions, deprecated in favour of EVP since OpenSSL 3.0 but kept there (see SHA256 below).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <vector>

namespace QZCloudLink::detail {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendHex(std::string& out, const unsigned char* bytes, std::size_t length)
{
    std::size_t at = out.size();
    out.resize(at + length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        out[at + 2 * i] = hexDigits[bytes[i] >> 4];
        out[at + 2 * i + 1] = hexDigits[bytes[i] & 15];
    }
}

// SHA-256 through its own functions rather than EVP: its context is a plain struct (copied below from the kept
// key's HMAC pads), and each call skips the provider layer, whose code and tables cost more than hashing a
// request's few blocks, the more so with the caches cold after the network wait.
class SHA256 {
public:
    SHA256() { SHA256_Init(&context_); }
    ~SHA256() { OPENSSL_cleanse(&context_, sizeof context_); }
    SHA256(const SHA256&) = default;
    SHA256& operator=(const SHA256&) = default;

    SHA256& add(std::string_view bytes)
    {
        SHA256_Update(&context_, bytes.data(), bytes.size());
        return *this;
    }
    void finish(unsigned char* digest) { SHA256_Final(digest, &context_); }

private:
    SHA256_CTX context_;
};

using Digest = std::array<unsigned char, SHA256_DIGEST_LENGTH>;

std::string_view bytesOf(const Digest& digest) { return { reinterpret_cast<const char*>(digest.data()), digest.size() }; }

// A key's HMAC-SHA-256 with the key's padded blocks hashed once: the states after them are copied per message.
class HMACKey {
public:
    explicit HMACKey(std::string_view key)
    {
        constexpr std::size_t blockSize = 64;
        unsigned char block[blockSize] = {};
        if (key.size() > blockSize)
            SHA256().add(key).finish(block);
        else
            std::copy(key.begin(), key.end(), block);
        char inner[blockSize], outer[blockSize];
        for (std::size_t i = 0; i < blockSize; ++i) {
            inner[i] = static_cast<char>(block[i] ^ 0x36);
            outer[i] = static_cast<char>(block[i] ^ 0x5c);
        }
        inner_.add({ inner, blockSize });
        outer_.add({ outer, blockSize });
        OPENSSL_cleanse(block, sizeof block);
        OPENSSL_cleanse(inner, sizeof inner);
        OPENSSL_cleanse(outer, sizeof outer);
    }

    Digest sign(std::string_view message) const
    {
        Digest innerDigest, digest;
        SHA256(inner_).add(message).finish(innerDigest.data());
        SHA256(outer_).add(bytesOf(innerDigest)).finish(digest.data());
        OPENSSL_cleanse(innerDigest.data(), innerDigest.size());
        return digest;
    }

private:
    SHA256 inner_, outer_;
};

// The signing key changes with the day, region, service and secret only: derived once per thread and kept
// (as its HMAC states) for the calls that follow.
const HMACKey& signingKey(std::string_view secret, std::string_view date, std::string_view region, std::string_view service)
{
    struct Derived {
        std::string secret, date, region, service;
        HMACKey key;
    };
    thread_local std::optional<Derived> last;
    if (!last || last->secret != secret || last->date != date || last->region != region || last->service != service) {
        Digest key = HMACKey("AWS4" + std::string(secret)).sign(date);
        key = HMACKey(bytesOf(key)).sign(region);
        key = HMACKey(bytesOf(key)).sign(service);
        last.emplace(Derived { std::string(secret), std::string(date), std::string(region), std::string(service),
            HMACKey(bytesOf(HMACKey(bytesOf(key)).sign("aws4_request"))) });
    }
    return last->key;
}

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
}

// Appends `value` with leading and trailing blanks removed and runs of blanks inside made one space; the lines
// of a folded value become comma-separated values.
void appendTrimmed(std::string& out, std::string_view value)
{
    // Most values (dates, tokens, hosts) need nothing done: no blank at either end, no tab, no line break and
    // no two blanks in a row.
    bool plain = value.empty() || (value.front() != ' ' && value.back() != ' ');
    for (std::size_t i = 0; plain && i < value.size(); ++i) {
        char c = value[i];
        plain = c != '\t' && c != '\r' && c != '\n' && !(c == ' ' && value[i + 1] == ' ');
    }
    if (plain) {
        out += value;
        return;
    }
    bool first = true;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = value.size();
        std::string line;
        bool pendingSpace = false;
        for (char c : value.substr(start, end - start)) {
            if (c == ' ' || c == '\t') {
                pendingSpace = !line.empty();
                continue;
            }
            if (pendingSpace)
                line.push_back(' ');
            pendingSpace = false;
            line.push_back(c);
        }
        if (!line.empty()) {
            if (!first)
                out.push_back(',');
            out += line;
            first = false;
        }
        start = end + 1;
    }
}

}

void appendURIEncoded(std::string& out, std::string_view text, bool keepSlash)
{
    for (unsigned char c : text) {
        if (isUnreserved(c) || (keepSlash && c == '/')) {
            out.push_back(static_cast<char>(c));
        } else {
            char escape[3] = { '%', "0123456789ABCDEF"[c >> 4], "0123456789ABCDEF"[c & 15] };
            out.append(escape, 3);
        }
    }
}

std::string uriEncode(std::string_view text, bool keepSlash)
{
    std::string encoded;
    encoded.reserve(text.size());
    appendURIEncoded(encoded, text, keepSlash);
    return encoded;
}

std::string canonicalQuery(const Fields& query)
{
    std::vector<std::pair<std::string, std::string>> encoded;
    encoded.reserve(query.size());
    for (const auto& [name, value] : query)
        encoded.emplace_back(uriEncode(name, false), uriEncode(value, false));
    std::sort(encoded.begin(), encoded.end());
    std::string text;
    for (const auto& [name, value] : encoded) {
        if (!text.empty())
            text.push_back('&');
        text += name;
        text.push_back('=');
        text += value;
    }
    return text;
}

std::string normalizedPath(std::string_view path)
{
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string text;
    for (std::string_view segment : segments) {
        text.push_back('/');
        text += segment;
    }
    bool trailing = !path.empty() && (path.back() == '/' || path.ends_with("/.") || path.ends_with("/.."));
    if (text.empty() || trailing)
        text.push_back('/');
    return text;
}

namespace {

void appendSHA256Hex(std::string& out, std::string_view bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256().add(bytes).finish(digest);
    appendHex(out, digest, sizeof digest);
}

}

std::string sha256Hex(std::string_view bytes)
{
    std::string text;
    appendSHA256Hex(text, bytes);
    return text;
}

Signature sign(const SigningRequest& request, const SigningKeys& keys, const SigningScope& scope)
{
    // Names in lower case, sorted; a repeated name joins its values with commas in the order given. Everything
    // is appended into strings reserved once: the request is signed on every call.
    struct Header {
        std::string_view name;
        std::string_view value;
    };
    std::size_t nameBytes = 0, valueBytes = 0;
    for (const auto& [name, value] : request.headers) {
        nameBytes += name.size();
        valueBytes += value.size();
    }
    // One buffer for the lower-case names, never grown while the views into it live.
    std::string names;
    names.reserve(nameBytes);
    std::vector<Header> headers;
    headers.reserve(request.headers.size());
    for (const auto& [name, value] : request.headers) {
        std::size_t start = names.size();
        for (char c : name)
            names.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c);
        headers.push_back({ std::string_view(names).substr(start, name.size()), value });
    }
    std::stable_sort(headers.begin(), headers.end(), [](const Header& a, const Header& b) { return a.name < b.name; });
    std::string signedHeaders;
    signedHeaders.reserve(nameBytes + headers.size());
    for (std::size_t i = 0; i < headers.size(); ++i)
        if (i == 0 || headers[i].name != headers[i - 1].name) {
            if (!signedHeaders.empty())
                signedHeaders.push_back(';');
            signedHeaders += headers[i].name;
        }

    std::string query = canonicalQuery(request.query);
    std::string path = normalizedPath(request.path);
    Signature result;
    std::string& canonical = result.canonicalRequest;
    canonical.reserve(request.method.size() + path.size() * 3 + query.size() + nameBytes * 2 + valueBytes + headers.size() * 3 + 72);
    canonical.append(request.method).push_back('\n');
    appendURIEncoded(canonical, path, true);
    canonical.push_back('\n');
    canonical.append(query).push_back('\n');
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (i > 0 && headers[i].name == headers[i - 1].name) {
            canonical.back() = ',';
        } else {
            canonical.append(headers[i].name).push_back(':');
        }
        appendTrimmed(canonical, headers[i].value);
        canonical.push_back('\n');
    }
    canonical.push_back('\n');
    canonical.append(signedHeaders).push_back('\n');
    // Calls without a body (every GET) sign the hash of nothing.
    static const std::string emptyPayloadHash = sha256Hex({});
    if (request.payload.empty())
        canonical.append(emptyPayloadHash);
    else
        appendSHA256Hex(canonical, request.payload);

    std::string_view date = std::string_view(scope.amzDate).substr(0, 8);
    std::string credentialScope;
    credentialScope.reserve(date.size() + scope.region.size() + scope.service.size() + 16);
    credentialScope.append(date).append("/").append(scope.region).append("/").append(scope.service).append("/aws4_request");
    std::string& toSign = result.stringToSign;
    toSign.reserve(credentialScope.size() + scope.amzDate.size() + 88);
    toSign.append("AWS4-HMAC-SHA256\n").append(scope.amzDate).append("\n").append(credentialScope).append("\n");
    appendSHA256Hex(toSign, canonical);
    Digest digest = signingKey(keys.secretAccessKey, date, scope.region, scope.service).sign(toSign);
    appendHex(result.signature, digest.data(), digest.size());
    std::string& authorization = result.authorization;
    authorization.reserve(keys.accessKeyId.size() + credentialScope.size() + signedHeaders.size() + result.signature.size() + 64);
    authorization.append("AWS4-HMAC-SHA256 Credential=").append(keys.accessKeyId).append("/").append(credentialScope);
    authorization.append(", SignedHeaders=").append(signedHeaders).append(", Signature=").append(result.signature);
    return result;
}

}
