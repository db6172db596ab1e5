/*
 * Tests sealing and opening with AES-GCM through the free functions encrypted and decrypted and
 * through the static calls of TNZelvoEncryption. An envelope is a 12-byte nonce, the ciphertext
 * and a 16-byte tag. The tests cover round trips, damaged or short envelopes, and how key text
 * turns into key bytes. Unusable keys fail in two ways: a wrong length gives CryptoError, a
 * non-hexadecimal character gives DecryptError.
 */
#include "TNZelvoExtensions/TNZelvoEncryption.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

using namespace TNZelvoExtensions;
using Platform::Data;

namespace {

// The three keys have 64, 48 and 32 hex digits, that is 32, 24 and 16 bytes, one for each AES key
// size. key128 is in upper case.
const EncryptionKey key256 { "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "000000000000000000000000" };
const EncryptionKey key192 { "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7", "" };
const EncryptionKey key128 { "F0E1D2C3B4A5968778695A4B3C2D1E0F", "" };

// Repeatable bytes 3, 10, 17 and so on, wrapping at 256 (index 37 gives 262, stored as 6). Tests
// can therefore call pattern again for the expected value instead of keeping a copy.
Data pattern(std::size_t size)
{
    Data data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return data;
}

// Returns the kind of the CryptoError thrown. Without a throw it records a failure and returns a
// kind that no test here expects; exceptions of other types pass through to GoogleTest.
template <typename Function>
CryptoError::Kind cryptoErrorOf(Function&& function)
{
    try {
        function();
    } catch (const CryptoError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no CryptoError thrown";
    return CryptoError::Kind::underlyingFailure;
}

}

TEST(TNZelvoEncryption, SealsToNonceCiphertextTagAndOpensAgain)
{
    for (const auto& key : { key128, key192, key256 }) {
        // The sizes sit on and around the 16-byte AES block, plus the empty input and a longer one
        // that ends in a partial block (4099 = 256 * 16 + 3).
        for (std::size_t size : { 0, 1, 15, 16, 17, 4099 }) {
            SCOPED_TRACE("key " + key.key + ", size " + std::to_string(size));
            Data plain = pattern(size);
            Data envelope = encrypted(plain, key);
            // GCM adds no padding, so the overhead is a constant 12 + 16 bytes: 17 bytes of input
            // give 45.
            ASSERT_EQ(envelope.size(), size + 28);
            // Shorter inputs are left out because a match could be chance: a single byte coincides
            // once in 256 tries, and an empty range is equal by definition.
            if (size >= 16) { // the ciphertext is not the plaintext
                EXPECT_FALSE(std::equal(plain.begin(), plain.end(), envelope.begin() + 12));
            }
            EXPECT_EQ(decrypted(envelope, key), plain);
        }
    }
}

TEST(TNZelvoEncryption, DrawsAFreshNonceForEverySeal)
{
    Data plain = pattern(64);
    Data first = TNZelvoEncryption::encryptData(plain, key256);
    Data second = TNZelvoEncryption::encryptData(plain, key256);
    // Compares the nonces alone. GCM must not use a nonce twice with one key, as the two
    // ciphertexts would then reveal the XOR of their plaintexts.
    EXPECT_FALSE(std::equal(first.begin(), first.begin() + 12, second.begin()));
    EXPECT_EQ(TNZelvoEncryption::decryptData(first, key256), plain);
    EXPECT_EQ(TNZelvoEncryption::decryptData(second, key256), plain);
}

TEST(TNZelvoEncryption, AnyAlteredByteFailsAuthentication)
{
    Data envelope = encrypted(pattern(20), key256);
    // Walks all 48 bytes: the nonce at 0 to 11, the ciphertext at 12 to 31 and the tag at 32 to
    // 47. Flipping one bit in any of them must be noticed.
    for (std::size_t i = 0; i < envelope.size(); ++i) {
        SCOPED_TRACE("byte " + std::to_string(i));
        Data altered = envelope;
        altered[i] ^= 0x01;
        EXPECT_EQ(cryptoErrorOf([&] { decrypted(altered, key256); }), CryptoError::Kind::authenticationFailure);
    }
    // 47 bytes still have room for nonce and tag, so the loss shows up as an authentication
    // failure and not as a size error.
    Data truncated(envelope.begin(), envelope.end() - 1);
    EXPECT_EQ(cryptoErrorOf([&] { decrypted(truncated, key256); }), CryptoError::Kind::authenticationFailure);
}

TEST(TNZelvoEncryption, WrongKeyFailsAuthentication)
{
    Data envelope = encrypted(pattern(20), key256);
    EncryptionKey other = key256;
    // Turns the first key byte from 0x00 into 0x10. The text stays valid hex of the same length,
    // so the failure can only come from authentication.
    other.key[0] = '1';
    EXPECT_EQ(cryptoErrorOf([&] { decrypted(envelope, other); }), CryptoError::Kind::authenticationFailure);
}

TEST(TNZelvoEncryption, RejectsEnvelopesShorterThanNonceAndTag)
{
    // 27 is one byte below the smallest envelope, the 28 bytes that an empty plaintext produces.
    EXPECT_EQ(cryptoErrorOf([] { decrypted(Data(27), key256); }), CryptoError::Kind::incorrectParameterSize);
    EXPECT_EQ(cryptoErrorOf([] { decrypted(Data(), key256); }), CryptoError::Kind::incorrectParameterSize);
}

TEST(TNZelvoEncryption, ReadsTheKeyText)
{
    const std::string digits64 = key256.key;
    std::string upper = digits64;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    Data sealedWithLower = encrypted(pattern(40), key256);

    struct Row {
        const char* description;
        std::string keyText;
        // Read only for the `usable` table; the other two tables share the struct and set it to
        // false.
        bool opens; // opens what the 64 lower-case digits sealed
    };
    // Digits are read in pairs, and a single character left over at the end is ignored. The
    // accented letter is two bytes but counts as one character, so the text still yields 32 bytes;
    // counted in bytes it would form a 33rd pair.
    const Row usable[] = {
        { "upper-case digits", upper, true },
        { "65 digits use the first 64", digits64 + "f", true },
        { "an odd last character is not read", digits64 + "z", true },
        { "an odd last non-ASCII character is not read", digits64 + "\xC3\xA9", true },
        { "32 digits make an AES-128 key", digits64.substr(0, 32), false },
        { "48 digits make an AES-192 key", digits64.substr(0, 48), false },
    };
    for (const auto& row : usable) {
        SCOPED_TRACE(row.description);
        EncryptionKey key { row.keyText, "" };
        // The 32 and 48 digit rows are valid keys but different from the one that sealed the data,
        // so they only have to open what they sealed themselves.
        if (row.opens) {
            EXPECT_EQ(decrypted(sealedWithLower, key), pattern(40));
        }
        EXPECT_EQ(decrypted(encrypted(pattern(5), key), key), pattern(5));
    }

    // None of these yields 16, 24 or 32 bytes. With 63 digits the last one has no partner and is
    // dropped, which leaves 31.
    const Row wrongSize[] = {
        { "empty", "", false },
        { "one character", "a", false },
        { "63 digits give 31 bytes", digits64.substr(0, 63), false },
        { "66 digits give 33 bytes", digits64 + "00", false },
        { "20 digits", digits64.substr(0, 20), false },
    };
    for (const auto& row : wrongSize) {
        SCOPED_TRACE(row.description);
        EncryptionKey key { row.keyText, "" };
        EXPECT_EQ(cryptoErrorOf([&] { encrypted(pattern(5), key); }), CryptoError::Kind::incorrectKeySize);
        EXPECT_EQ(cryptoErrorOf([&] { decrypted(sealedWithLower, key); }), CryptoError::Kind::incorrectKeySize);
    }

    // "+f" and " 1" are here because number parsers such as strtol accept a sign or leading space.
    // The NUL row passes an explicit length of 2, since a plain C string would end at the NUL.
    const Row notHex[] = {
        { "a letter past f", "g" + digits64.substr(1), false },
        { "a sign", "+f" + digits64.substr(2), false },
        { "a space", digits64.substr(0, 62) + " 1", false },
        { "non-ASCII inside", "\xC3\xA9" + digits64.substr(2), false },
        { "a NUL", std::string("0\0", 2) + digits64.substr(2), false },
    };
    for (const auto& row : notHex) {
        SCOPED_TRACE(row.description);
        EncryptionKey key { row.keyText, "" };
        auto isInvalidKeyData = [](const TNZelvoEncryption::DecryptError& error) {
            return std::holds_alternative<TNZelvoEncryption::DecryptError::InvalidKeyData>(error.value());
        };
        try {
            encrypted(pattern(5), key);
            ADD_FAILURE() << "sealed with a non-hexadecimal key";
        } catch (const TNZelvoEncryption::DecryptError& error) {
            EXPECT_TRUE(isInvalidKeyData(error));
        }
        try {
            decrypted(sealedWithLower, key);
            ADD_FAILURE() << "opened with a non-hexadecimal key";
        } catch (const TNZelvoEncryption::DecryptError& error) {
            EXPECT_TRUE(isInvalidKeyData(error));
        }
    }
}
