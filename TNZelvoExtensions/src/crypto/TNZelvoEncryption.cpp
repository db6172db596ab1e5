/*
 * Seals and opens data with AES-GCM under a key given as hexadecimal text. The envelope is the
 * nonce, the ciphertext and the tag in a row, 28 bytes longer than the data. Both directions read
 * the key, choose the cipher by its length and pass the data through OpenSSL in pieces. Decryption
 * returns nothing until the tag has been verified.
 */
#include "TNZelvoExtensions/TNZelvoEncryption.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace TNZelvoExtensions {

namespace {

// EVP takes int lengths; larger buffers go through in pieces.
constexpr std::size_t maxChunk = std::size_t(1) << 30;

// Key bytes are wiped when they go out of scope.
struct KeyBytes {
    unsigned char bytes[32] {};
    // The number of pairs read, which may exceed 32; cipherFor() then refuses the key.
    std::size_t size = 0;
    ~KeyBytes() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

int hexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads count / 2 pairs of hexadecimal digits from the start of the text, count being the
// number of characters (code points): an odd last character is ignored, fewer than two give no bytes.
void readKey(const std::string& text, KeyBytes& out)
{
    std::size_t characters = 0;
    for (unsigned char c : text)
        characters += (c & 0xC0) != 0x80;
    // There are never more characters than bytes, so 2 * count stays within the text. 64 digits
    // give 32 bytes, and 33 digits give 16.
    std::size_t count = characters / 2;
    // A pair is read from single-byte characters only, so the first 2 * count bytes are the pairs.
    for (std::size_t i = 0; i < count; ++i) {
        int high = hexDigit(static_cast<unsigned char>(text[2 * i]));
        int low = hexDigit(static_cast<unsigned char>(text[2 * i + 1]));
        // Bytes of a multi-byte character are no hexadecimal digits either, so they end here too.
        if (high < 0 || low < 0)
            throw TNZelvoEncryption::DecryptError(TNZelvoEncryption::DecryptError::InvalidKeyData {});
        // Pairs beyond the buffer are still checked as digits but not stored.
        if (i < sizeof out.bytes)
            out.bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    out.size = count;
}

const EVP_CIPHER* cipherFor(const KeyBytes& key)
{
    // Fetched once: an implicit fetch on every init costs a lookup in the provider store.
    static EVP_CIPHER* aes128 = EVP_CIPHER_fetch(nullptr, "AES-128-GCM", nullptr);
    static EVP_CIPHER* aes192 = EVP_CIPHER_fetch(nullptr, "AES-192-GCM", nullptr);
    static EVP_CIPHER* aes256 = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    const EVP_CIPHER* cipher = nullptr;
    switch (key.size) {
    case 16: cipher = aes128; break;
    case 24: cipher = aes192; break;
    case 32: cipher = aes256; break;
    default:
        throw CryptoError(CryptoError::Kind::incorrectKeySize,
            "AES-GCM key must be 16, 24 or 32 bytes, got " + std::to_string(key.size));
    }
    // A failed fetch shows up only when a key of that size is used.
    if (!cipher)
        throw CryptoError(CryptoError::Kind::underlyingFailure, "AES-GCM is not available from OpenSSL");
    return cipher;
}

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

Context newContext()
{
    Context context(EVP_CIPHER_CTX_new());
    if (!context)
        throw std::bad_alloc();
    return context;
}

std::string openSSLReason()
{
    // Takes the earliest error in this thread's queue and clears the rest, so that a later failure
    // does not report a leftover.
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (!code)
        return "unknown error";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

}

// The base class is initialised first, so the message is made from the value before it is moved
// into the member.
TNZelvoEncryption::DecryptError::DecryptError(Case value)
    : std::runtime_error(std::visit(
        [](const auto& c) -> std::string {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, CryptoFailed>)
                return "decryption failed with status " + std::to_string(c.status);
            else if constexpr (std::is_same_v<T, DecodeFailed>)
                return "decrypted data could not be decoded";
            else if constexpr (std::is_same_v<T, InvalidData>)
                return "invalid encrypted data";
            else if constexpr (std::is_same_v<T, InvalidPlist>)
                return "decrypted data is no valid property list";
            else
                return "encryption key is not hexadecimal text";
        },
        value))
    , value_(std::move(value))
{
}

Platform::Data TNZelvoEncryption::encryptData(std::span<const std::uint8_t> data, const EncryptionKey& encryptionKey)
{
    KeyBytes key;
    readKey(encryptionKey.key, key);
    const EVP_CIPHER* cipher = cipherFor(key);

    auto fail = [](const char* step) {
        throw EncryptionError(EncryptionError::Kind::invalidData, std::string("AES-GCM sealing failed (") + step + "): " + openSSLReason());
    };

    // Sized once; the cipher writes straight into it.
    Platform::Data envelope(data.size() + overhead);
    unsigned char* nonce = envelope.data();
    unsigned char* out = nonce + nonceSize;
    // A fresh nonce for each call is essential: repeating one under the same key breaks GCM's
    // secrecy and authentication.
    if (RAND_bytes(nonce, nonceSize) != 1)
        fail("random nonce");

    Context context = newContext();
    if (EVP_EncryptInit_ex2(context.get(), cipher, key.bytes, nonce, nullptr) != 1)
        fail("init");
    for (std::size_t offset = 0; offset < data.size();) {
        // GCM output is as long as its input, so one offset serves both buffers. 2.5 GiB goes
        // through in three calls, the last with half a GiB, and each length fits an int. Empty
        // data skips the loop and still gets a nonce and a tag.
        std::size_t chunk = std::min(maxChunk, data.size() - offset);
        int written = 0;
        if (EVP_EncryptUpdate(context.get(), out + offset, &written, data.data() + offset, static_cast<int>(chunk)) != 1)
            fail("update");
        offset += chunk;
    }
    int finalWritten = 0;
    // Adds no bytes of ciphertext but completes the tag, so it has to come before the tag is
    // fetched.
    if (EVP_EncryptFinal_ex(context.get(), out + data.size(), &finalWritten) != 1)
        fail("final");
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_GET_TAG, tagSize, out + data.size()) != 1)
        fail("tag");
    return envelope;
}

Platform::Data TNZelvoEncryption::decryptData(std::span<const std::uint8_t> envelope, const EncryptionKey& encryptionKey)
{
    KeyBytes key;
    readKey(encryptionKey.key, key);
    const EVP_CIPHER* cipher = cipherFor(key);
    // Without this check the subtraction below would wrap around to a huge size. Exactly 28 bytes
    // is allowed and opens to empty data.
    if (envelope.size() < overhead)
        throw CryptoError(CryptoError::Kind::incorrectParameterSize,
            "sealed data must be at least 28 bytes, got " + std::to_string(envelope.size()));

    auto fail = [](const char* step) {
        throw CryptoError(CryptoError::Kind::underlyingFailure, std::string("AES-GCM opening failed (") + step + "): " + openSSLReason());
    };

    const unsigned char* nonce = envelope.data();
    const unsigned char* in = nonce + nonceSize;
    std::size_t size = envelope.size() - overhead;
    // EVP wants a writable tag buffer.
    unsigned char tag[tagSize];
    std::copy_n(in + size, tagSize, tag);

    Platform::Data plaintext(size);
    Context context = newContext();
    if (EVP_DecryptInit_ex2(context.get(), cipher, key.bytes, nonce, nullptr) != 1)
        fail("init");
    for (std::size_t offset = 0; offset < size;) {
        std::size_t chunk = std::min(maxChunk, size - offset);
        int written = 0;
        if (EVP_DecryptUpdate(context.get(), plaintext.data() + offset, &written, in + offset, static_cast<int>(chunk)) != 1)
            fail("update");
        offset += chunk;
    }
    // The expected tag must be set before the final step, which compares it with the one computed.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_TAG, tagSize, tag) != 1)
        fail("tag");
    int finalWritten = 0;
    unsigned char unused[16]; // GCM writes nothing at the end
    // Until this succeeds the plaintext is unverified. On a mismatch, from a wrong key or altered
    // data, the exception discards the buffer.
    if (EVP_DecryptFinal_ex(context.get(), unused, &finalWritten) != 1) {
        // This failure has its own message, so OpenSSL's queue is emptied lest a later
        // openSSLReason() pick up the entry.
        ERR_clear_error();
        throw CryptoError(CryptoError::Kind::authenticationFailure, "AES-GCM authentication failed");
    }
    return plaintext;
}

}
