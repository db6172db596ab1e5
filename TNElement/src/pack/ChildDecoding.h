#pragma once

#include <TNZelvoExtensions/EncryptionKey.h>
#include <TNZelvoExtensions/TNZelvoEncryption.h>

#include <Platform/CodingError.h>
#include <Platform/Data.h>
#include <Platform/JSONCoding.h>

#include <string>

// Reading the children of a pack package, sealed or plain, with errors that name the child's path in
// the package and never any key material.
namespace TNElement::detail {

/// The error of a child that could not be read: the decoding error, found in `path`, saying why.
Platform::DecodingError childDecodingError(const Platform::DecodingError& error, const std::string& path, bool opened);

/// Opens the bytes with the key and decodes T from them; when they do not open, decodes T from the bytes
/// as plain JSON. `sealed` tells which. Throws the decoding error (of the opened bytes, or else of the
/// plain reading) as childDecodingError.
template <typename T>
T decodeChild(const Platform::Data& bytes, const TNZelvoExtensions::EncryptionKey& key, const std::string& path, bool* sealed = nullptr)
{
    Platform::Data opened;
    bool didOpen = false;
    try {
        opened = TNZelvoExtensions::decrypted(bytes, key);
        didOpen = true;
    } catch (const std::exception&) {
    }
    try {
        T value = Platform::JSONDecoder().decode<T>(didOpen ? opened : bytes);
        if (sealed)
            *sealed = didOpen;
        return value;
    } catch (const Platform::DecodingError& error) {
        throw childDecodingError(error, path, didOpen);
    }
}

/// The bytes opened with the key, or else the bytes themselves when they are plain JSON. Throws
/// childDecodingError when they are neither.
Platform::Data openChild(const Platform::Data& bytes, const TNZelvoExtensions::EncryptionKey& key, const std::string& path);

}
