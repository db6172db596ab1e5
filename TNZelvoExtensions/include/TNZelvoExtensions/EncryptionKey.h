#pragma once

#include <string>

namespace TNZelvoExtensions {

/// An AES key and a nonce, both as hexadecimal text, kept in memory only (no JSON form).
/// Neither text is validated here; the envelope operations reject a key they cannot use.
/// The envelope never reads `nonce`: sealing draws a fresh one for every envelope.
struct EncryptionKey {
    std::string key;
    std::string nonce;

    bool operator==(const EncryptionKey&) const = default;
};

}
