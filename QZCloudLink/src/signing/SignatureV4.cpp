#include "signing/SignatureV4.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <map>
#include <stdexcept>

namespace QZCloudLink::detail {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

std::string hex(const unsigned char* bytes, std::size_t length)
{
    std::string text;
    text.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        text.push_back(hexDigits[bytes[i] >> 4]);
        text.push_back(hexDigits[bytes[i] & 15]);
    }
    return text;
}

// SHA-256 looked up once: the one-shot HMAC() and SHA256() look the algorithm up in the provider tables on
// every call, which costs more than hashing the few hundred bytes of a request.
void sha256(std::initializer_list<std::string_view> parts, unsigned char* digest)
{
    static EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    thread_local std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    bool done = algorithm && context && EVP_DigestInit_ex2(context.get(), algorithm, nullptr);
    for (std::string_view part : parts)
        done = done && EVP_DigestUpdate(context.get(), part.data(), part.size());
    if (!done || !EVP_DigestFinal_ex(context.get(), digest, nullptr))
        throw std::runtime_error("SHA-256 failed");
}

std::string hmac(std::string_view key, std::string_view message)
{
    constexpr std::size_t blockSize = 64;
    unsigned char block[blockSize] = {};
    if (key.size() > blockSize)
        sha256({ key }, block);
    else
        std::copy(key.begin(), key.end(), block);
    char inner[blockSize], outer[blockSize];
    for (std::size_t i = 0; i < blockSize; ++i) {
        inner[i] = static_cast<char>(block[i] ^ 0x36);
        outer[i] = static_cast<char>(block[i] ^ 0x5c);
    }
    unsigned char innerDigest[SHA256_DIGEST_LENGTH], digest[SHA256_DIGEST_LENGTH];
    sha256({ std::string_view(inner, blockSize), message }, innerDigest);
    sha256({ std::string_view(outer, blockSize), std::string_view(reinterpret_cast<char*>(innerDigest), sizeof innerDigest) }, digest);
    OPENSSL_cleanse(block, sizeof block);
    OPENSSL_cleanse(inner, sizeof inner);
    OPENSSL_cleanse(outer, sizeof outer);
    return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

// The signing key changes with the day, region, service and secret only: derived once per thread and kept
// for the calls that follow.
std::string signingKey(const std::string& secret, const std::string& date, const std::string& region, const std::string& service)
{
    struct Derived {
        std::string secret, date, region, service, key;
    };
    thread_local Derived last;
    if (last.key.empty() || last.secret != secret || last.date != date || last.region != region || last.service != service) {
        std::string key = hmac("AWS4" + secret, date);
        key = hmac(key, region);
        key = hmac(key, service);
        last = { secret, date, region, service, hmac(key, "aws4_request") };
    }
    return last.key;
}

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
}

std::string lowercased(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c | 0x20);
    return text;
}

// Leading and trailing blanks removed, runs of blanks inside made one space; the lines of a folded value
// become comma-separated values.
std::string trimmedValue(std::string_view value)
{
    // Most values (dates, tokens, hosts) need nothing done: no blank at either end, no tab, no line break and
    // no two blanks in a row.
    bool plain = value.empty() || (value.front() != ' ' && value.back() != ' ');
    for (std::size_t i = 0; plain && i < value.size(); ++i) {
        char c = value[i];
        plain = c != '\t' && c != '\r' && c != '\n' && !(c == ' ' && value[i + 1] == ' ');
    }
    if (plain)
        return std::string(value);
    std::string text;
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
        if (!line.empty())
            text += (text.empty() ? "" : ",") + line;
        start = end + 1;
    }
    return text;
}

}

std::string uriEncode(std::string_view text, bool keepSlash)
{
    std::string encoded;
    encoded.reserve(text.size());
    for (unsigned char c : text) {
        if (isUnreserved(c) || (keepSlash && c == '/')) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back("0123456789ABCDEF"[c >> 4]);
            encoded.push_back("0123456789ABCDEF"[c & 15]);
        }
    }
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

std::string sha256Hex(std::string_view bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    sha256({ bytes }, digest);
    return hex(digest, sizeof digest);
}

Signature sign(const SigningRequest& request, const SigningKeys& keys, const SigningScope& scope)
{
    // Names in lower case, sorted; a repeated name joins its values with commas in the order given.
    std::map<std::string, std::string> headers;
    for (const auto& [name, value] : request.headers) {
        auto [entry, inserted] = headers.try_emplace(lowercased(name));
        if (!inserted)
            entry->second.push_back(',');
        entry->second += trimmedValue(value);
    }
    std::string canonicalHeaders, signedHeaders;
    for (const auto& [name, value] : headers) {
        canonicalHeaders += name + ":" + value + "\n";
        signedHeaders += (signedHeaders.empty() ? "" : ";") + name;
    }
    Signature result;
    result.canonicalRequest = request.method + "\n" + uriEncode(normalizedPath(request.path), true) + "\n"
        + canonicalQuery(request.query) + "\n" + canonicalHeaders + "\n" + signedHeaders + "\n" + sha256Hex(request.payload);
    std::string date = scope.amzDate.substr(0, 8);
    std::string credentialScope = date + "/" + scope.region + "/" + scope.service + "/aws4_request";
    result.stringToSign = "AWS4-HMAC-SHA256\n" + scope.amzDate + "\n" + credentialScope + "\n" + sha256Hex(result.canonicalRequest);
    std::string digest = hmac(signingKey(keys.secretAccessKey, date, scope.region, scope.service), result.stringToSign);
    result.signature = hex(reinterpret_cast<const unsigned char*>(digest.data()), digest.size());
    result.authorization = "AWS4-HMAC-SHA256 Credential=" + keys.accessKeyId + "/" + credentialScope
        + ", SignedHeaders=" + signedHeaders + ", Signature=" + result.signature;
    return result;
}

}
