#pragma once

#include "TNZelvoExtensions/EncryptionKey.h"

#include <Platform/Data.h>

#include <cstdint>
#include <exception>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>

namespace TNZelvoExtensions {

/// A failure of the AES-GCM cipher itself.
class CryptoError : public std::runtime_error {
public:
    enum class Kind {
        incorrectKeySize, ///< the key is not 16, 24 or 32 bytes
        incorrectParameterSize, ///< an envelope shorter than nonce and tag
        authenticationFailure, ///< the tag does not verify: wrong key, altered or never sealed
        underlyingFailure, ///< the cipher library failed otherwise
    };

    CryptoError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) { }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

/// The sealed envelope: nonce (12 bytes) ‖ AES-GCM ciphertext ‖ tag (16 bytes), no additional
/// authenticated data. The AES variant follows from the key length (16, 24 or 32 bytes).
/// Stateless; callable from any thread.
class TNZelvoEncryption {
public:
    TNZelvoEncryption() = delete;

    static constexpr std::size_t nonceSize = 12;
    static constexpr std::size_t tagSize = 16;
    static constexpr std::size_t overhead = nonceSize + tagSize;

    class EncryptionError : public std::runtime_error {
    public:
        enum class Kind { invalidData };

        EncryptionError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) { }
        Kind kind() const { return kind_; }

    private:
        Kind kind_;
    };

    class DecryptError : public std::runtime_error {
    public:
        struct CryptoFailed {
            std::int32_t status;
        };
        struct DecodeFailed {
            std::exception_ptr error;
            Platform::Data data;
        };
        struct InvalidData { };
        struct InvalidPlist { };
        struct InvalidKeyData { };
        using Case = std::variant<CryptoFailed, DecodeFailed, InvalidData, InvalidPlist, InvalidKeyData>;

        explicit DecryptError(Case value);
        const Case& value() const { return value_; }

    private:
        Case value_;
    };

    /// Seals `data` under `encryptionKey.key` with a fresh random nonce; returns data.size() + 28 bytes.
    /// Throws DecryptError (InvalidKeyData) for a key text with a non-hexadecimal pair,
    /// CryptoError (incorrectKeySize) for a key of the wrong length, EncryptionError when the cipher fails.
    static Platform::Data encryptData(std::span<const std::uint8_t> data, const EncryptionKey& encryptionKey);

    /// Opens and authenticates an envelope; returns nothing partial.
    /// Throws DecryptError (InvalidKeyData) or CryptoError (incorrectKeySize) for an unusable key,
    /// CryptoError (incorrectParameterSize) for fewer than 28 bytes, CryptoError (authenticationFailure)
    /// when the tag does not verify.
    static Platform::Data decryptData(std::span<const std::uint8_t> envelope, const EncryptionKey& encryptionKey);
};

/// The same as TNZelvoEncryption::encryptData.
inline Platform::Data encrypted(std::span<const std::uint8_t> data, const EncryptionKey& encryptionKey)
{
    return TNZelvoEncryption::encryptData(data, encryptionKey);
}

/// The same as TNZelvoEncryption::decryptData.
inline Platform::Data decrypted(std::span<const std::uint8_t> envelope, const EncryptionKey& encryptionKey)
{
    return TNZelvoEncryption::decryptData(envelope, encryptionKey);
}

}
