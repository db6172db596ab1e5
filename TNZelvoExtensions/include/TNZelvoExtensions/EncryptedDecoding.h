#pragma once

// Reading JSON that may be sealed in the envelope or stored plain. Kept apart from
// TNZelvoEncryption.h so that sealing and opening do not pull in the JSON coding.

#include "TNZelvoExtensions/TNZelvoEncryption.h"

#include <Platform/CodingError.h>
#include <Platform/JSONCoding.h>

#include <exception>
#include <span>
#include <string_view>

namespace TNZelvoExtensions {

namespace detail {
/// Throws `plain` with a note of the sealed attempt in its description and `sealed` nested in it.
[[noreturn]] void throwPlainDecodingError(const Platform::DecodingError& plain, std::exception_ptr sealed);
}

/// Opens the buffer with the key and reads the opened bytes as JSON of type T; when either step fails,
/// reads the buffer itself as plain JSON. So a plain file reads with any key, and a sealed file when
/// the key opens it.
/// When both fail, throws the Platform::DecodingError of the plain reading (its kind and coding path
/// unchanged); the sealed attempt's error is nested in it (std::rethrow_if_nested) and named in its
/// description. Errors that are no DecodingError propagate unchanged.
template <typename T>
T decode(std::span<const std::uint8_t> data, const EncryptionKey& encryptionKey)
{
    std::exception_ptr sealedError;
    try {
        return Platform::JSONDecoder().decode<T>(TNZelvoEncryption::decryptData(data, encryptionKey));
    } catch (...) {
        sealedError = std::current_exception();
    }
    try {
        return Platform::JSONDecoder().decode<T>(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    } catch (const Platform::DecodingError& plainError) {
        detail::throwPlainDecodingError(plainError, sealedError);
    }
}

}
