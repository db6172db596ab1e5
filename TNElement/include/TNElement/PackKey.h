#pragma once

#include <TNZelvoExtensions/EncryptionKey.h>

#include <stdexcept>

namespace TNElement {

/// The key settings are not in the form the envelope needs. The text names the setting, never its value.
class PackKeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The pack key: the key the pack tool seals packs with and the pack loader opens a location without a key
/// of its own with. `ZELVO_PACK_KEY` (64 hexadecimal digits) and `ZELVO_PACK_NONCE` (24), each falling
/// back to the value given at build time (CMake `ZELVO_PACK_KEY_DEFAULT` / `ZELVO_PACK_NONCE_DEFAULT`),
/// else to a development key. Anyone holding the program can read a built-in key: it keeps packs from
/// being read by accident, not secret. Throws PackKeyError for a setting of the wrong form.
TNZelvoExtensions::EncryptionKey packKey();

}
