/*
 * Reads pack children that may be sealed or plain, and rewrites decoding errors so that they name
 * the child and say whether the key had opened it.
 */
#include "ChildDecoding.h"

namespace TNElement::detail {

Platform::DecodingError childDecodingError(const Platform::DecodingError& error, const std::string& path, bool opened)
{
    std::string why = opened ? "\"" + path + "\" opens with this key but is no valid record"
                             : "\"" + path + "\" cannot be opened with this key or is damaged";
    return Platform::DecodingError(error.kind(), error.codingPath(), why + ": " + error.debugDescription(), path);
}

Platform::Data openChild(const Platform::Data& bytes, const TNZelvoExtensions::EncryptionKey& key, const std::string& path)
{
    try {
        return TNZelvoExtensions::decrypted(bytes, key);
    } catch (const std::exception&) {
    }
    // Decoded only as a test that the bytes are JSON; the parsed value is dropped and the original
    // bytes are returned.
    try {
        Platform::JSONDecoder().decode<Platform::JSON>(bytes);
    } catch (const Platform::DecodingError& error) {
        throw childDecodingError(error, path, false);
    }
    return bytes;
}

}
