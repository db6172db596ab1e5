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
    char* to = out.data() + at;
    for (std::size_t i = 0; i < length; ++i) {
        to[2 * i] = hexDigits[bytes[i] >> 4];
        to[2 * i + 1] = hexDigits[bytes[i] & 15];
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
    // One search per character sought (memchr), not a test of each character: a session token is a thousand.
    bool plain = value.empty() || (value.front() != ' ' && value.back() != ' ');
    plain = plain && value.find('\t') == std::string_view::npos && value.find('\n') == std::string_view::npos
        && value.find('\r') == std::string_view::npos;
    for (std::size_t space = value.find(' '); plain && space != std::string_view::npos; space = value.find(' ', space + 1))
        plain = value[space + 1] != ' ';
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
    // A path from the root without empty, "." or ".." segments (nearly every one) is its own normal form.
    bool normal = path.starts_with('/');
    for (std::size_t start = 1; normal && start < path.size();) {
        std::size_t end = std::min(path.find('/', start), path.size());
        std::string_view segment = path.substr(start, end - start);
        normal = (!segment.empty() || end == path.size()) && segment != "." && segment != "..";
        start = end + 1;
    }
    if (normal)
        return std::string(path);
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

namespace {

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

// Names compared as their lower-case forms, byte by byte as unsigned (as std::string compares).
int compareNames(std::string_view a, std::string_view b)
{
    std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        auto x = static_cast<unsigned char>(lowered(a[i])), y = static_cast<unsigned char>(lowered(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void appendLowered(std::string& out, std::string_view name)
{
    std::size_t at = out.size();
    out.append(name);
    for (std::size_t i = at; i < out.size(); ++i)
        out[i] = lowered(out[i]);
}

// Lays out the canonical request and the string to sign in the strings given (empty, their room kept) and
// appends the Authorization value to `authorization`, the signature last.
void signInto(const SigningRequest& request, const SigningKeys& keys, const SigningScope& scope, std::string& canonical,
    std::string& toSign, std::string& authorization)
{
    // Names in lower case, sorted; a repeated name joins its values with commas in the order given. The
    // request is signed on every call: the fields are sorted as views (on the stack for a call's few), and
    // everything is appended into the result's strings, each reserved once.
    using Header = const Fields::value_type*;
    constexpr std::size_t fewHeaders = 8;
    Header few[fewHeaders];
    std::vector<Header> many;
    Header* headers = few;
    const std::size_t count = request.headers.size();
    if (count > fewHeaders) {
        many.resize(count);
        headers = many.data();
    }
    std::size_t nameBytes = 0, valueBytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& [name, value] = request.headers[i];
        nameBytes += name.size();
        valueBytes += value.size();
        // Insertion keeps fields of one name in the order given; a request has a handful.
        std::size_t at = i;
        for (; at > 0 && compareNames(headers[at - 1]->first, name) > 0; --at)
            headers[at] = headers[at - 1];
        headers[at] = &request.headers[i];
    }

    std::string query = canonicalQuery(request.query);
    std::string path = normalizedPath(request.path);
    canonical.reserve(request.method.size() + path.size() * 3 + query.size() + nameBytes * 2 + valueBytes + count * 3 + 72);
    canonical.append(request.method).push_back('\n');
    appendURIEncoded(canonical, path, true);
    canonical.push_back('\n');
    canonical.append(query).push_back('\n');
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && compareNames(headers[i]->first, headers[i - 1]->first) == 0) {
            canonical.back() = ',';
        } else {
            appendLowered(canonical, headers[i]->first);
            canonical.push_back(':');
        }
        appendTrimmed(canonical, headers[i]->second);
        canonical.push_back('\n');
    }
    canonical.push_back('\n');
    const std::size_t signedHeadersStart = canonical.size();
    for (std::size_t i = 0; i < count; ++i)
        if (i == 0 || compareNames(headers[i]->first, headers[i - 1]->first) != 0) {
            if (i > 0)
                canonical.push_back(';');
            appendLowered(canonical, headers[i]->first);
        }
    const std::size_t signedHeadersLength = canonical.size() - signedHeadersStart;
    canonical.push_back('\n');
    // Calls without a body (every GET) sign the hash of nothing.
    static const std::string emptyPayloadHash = sha256Hex({});
    if (request.payload.empty())
        canonical.append(emptyPayloadHash);
    else
        appendSHA256Hex(canonical, request.payload);
    std::string_view signedHeaders = std::string_view(canonical).substr(signedHeadersStart, signedHeadersLength);

    std::string_view date = std::string_view(scope.amzDate).substr(0, 8);
    toSign.reserve(scope.amzDate.size() + date.size() + scope.region.size() + scope.service.size() + 120);
    toSign.append("AWS4-HMAC-SHA256\n").append(scope.amzDate).append("\n");
    const std::size_t scopeStart = toSign.size();
    toSign.append(date).append("/").append(scope.region).append("/").append(scope.service).append("/aws4_request");
    const std::size_t scopeLength = toSign.size() - scopeStart;
    toSign.append("\n");
    appendSHA256Hex(toSign, canonical);
    std::string_view credentialScope = std::string_view(toSign).substr(scopeStart, scopeLength);
    Digest digest = signingKey(keys.secretAccessKey, date, scope.region, scope.service).sign(toSign);
    authorization.reserve(keys.accessKeyId.size() + credentialScope.size() + signedHeaders.size() + digest.size() * 2 + 64);
    authorization.append("AWS4-HMAC-SHA256 Credential=").append(keys.accessKeyId).append("/").append(credentialScope);
    authorization.append(", SignedHeaders=").append(signedHeaders).append(", Signature=");
    appendHex(authorization, digest.data(), digest.size());
}

}

Signature sign(const SigningRequest& request, const SigningKeys& keys, const SigningScope& scope)
{
    Signature result;
    signInto(request, keys, scope, result.canonicalRequest, result.stringToSign, result.authorization);
    result.signature = result.authorization.substr(result.authorization.size() - 2 * SHA256_DIGEST_LENGTH);
    return result;
}

std::string authorization(const SigningRequest& request, const SigningKeys& keys, const SigningScope& scope)
{
    // The intermediate texts only in this thread's buffers, whose room the next call reuses.
    thread_local std::string canonical, toSign;
    canonical.clear();
    toSign.clear();
    std::string value;
    signInto(request, keys, scope, canonical, toSign, value);
    return value;
}

}
