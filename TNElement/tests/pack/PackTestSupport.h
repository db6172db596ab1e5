/*
 * Gives the pack tests a random key, one small IL record as JSON text and as a decoded value, and
 * file bytes as a string for comparison.
 */
#pragma once

#include <TNZelvoExtensions/EncryptionKey.h>
#include <TNZelvoIL/TNTemplate.h>

#include <Platform/JSONCoding.h>

#include <random>
#include <string>

namespace TNElementTests {

/// A key drawn for this run: no key value sits in the tests.
inline TNZelvoExtensions::EncryptionKey randomKey()
{
    static const char digits[] = "0123456789abcdef";
    std::random_device device;
    TNZelvoExtensions::EncryptionKey key;
    // 64 hex digits make a 32-byte key, and the 24 below a 12-byte nonce.
    for (int i = 0; i < 64; ++i)
        key.key += digits[device() % 16];
    for (int i = 0; i < 24; ++i)
        key.nonce += digits[device() % 16];
    return key;
}

// Keep it compact: tests compare encoder output with this text byte for byte.
inline constexpr const char* sampleILJSON = R"({"converter":{"version":"1"},"segments":[{"text":"<p>card</p>"}]})";

inline TNZelvoIL::TNTemplate sampleIL()
{
    return Platform::JSONDecoder().decode<TNZelvoIL::TNTemplate>(std::string_view(sampleILJSON));
}

inline std::string text(const Platform::Data& data)
{
    return std::string(data.begin(), data.end());
}

}
