#include "TNZelvoExtensions/DataHelpers.h"

#include <Platform/Bookmark.h>

#include <openssl/evp.h>
#include <stdexcept>
#include <unicode/utf8.h>

namespace TNZelvoExtensions {

namespace {

std::string digest(const EVP_MD* algorithm, std::string_view text)
{
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Fails only when OpenSSL itself is broken (no default provider): not a condition callers can handle.
    if (!algorithm || EVP_Digest(text.data(), text.size(), bytes, &size, algorithm, nullptr) != 1)
        throw std::runtime_error("OpenSSL digest unavailable");
    return hexadecimal(std::span(bytes, size));
}

// Fetched from the provider once: given the built-in method instead, EVP_Digest fetches the implementation anew
// at every call, some thirty allocations and lock round trips for each short text.
const EVP_MD* fetched(const char* name)
{
    return EVP_MD_fetch(nullptr, name, nullptr);
}

}

std::optional<std::string> asUtf8String(std::span<const std::uint8_t> data)
{
    const std::uint8_t* bytes = data.data();
    std::int64_t length = static_cast<std::int64_t>(data.size());
    for (std::int64_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return std::nullopt;
    }
    return std::string(data.begin(), data.end());
}

std::string hexadecimal(std::span<const std::uint8_t> data)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(data.size() * 2, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        text[2 * i] = digits[data[i] >> 4];
        text[2 * i + 1] = digits[data[i] & 0x0F];
    }
    return text;
}

std::optional<Platform::URL> url(std::span<const std::uint8_t> bookmark)
{
    auto resolved = Platform::resolveBookmark(bookmark);
    if (!resolved || resolved->isStale)
        return std::nullopt;
    return resolved->url;
}

std::string sha256(std::string_view text)
{
    static const EVP_MD* const algorithm = fetched("SHA256");
    return digest(algorithm, text);
}

std::string md5(std::string_view text)
{
    static const EVP_MD* const algorithm = fetched("MD5");
    return digest(algorithm, text);
}

}
