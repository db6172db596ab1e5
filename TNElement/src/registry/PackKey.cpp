/*
 * Supplies the pack encryption key and nonce as hexadecimal text, each read from an environment
 * variable when that is set and not empty, and otherwise from the value compiled in. Either source
 * passes the same check.
 */
#include "TNElement/PackKey.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#ifndef ZELVO_PACK_KEY_DEFAULT
// A development key, so that a fresh checkout builds and tests; release builds pass their own.
#define ZELVO_PACK_KEY_DEFAULT "9a35e2f4b0c1d87e6f2a4b9c0d3e5f71a2b4c6d8e0f1a3b5c7d9e1f3a5b7c9d1"
#endif
#ifndef ZELVO_PACK_NONCE_DEFAULT
#define ZELVO_PACK_NONCE_DEFAULT "5c2e8a1f7b3d9e0c4a6f2b8d"
#endif

namespace TNElement {

namespace {

std::string setting(const char* name, const char* fallback, std::size_t digits)
{
    const char* value = std::getenv(name);
    std::string text = value && *value ? value : fallback;
    bool hex = std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
    // An empty text passes the digit test, so the length has to be compared as well.
    if (text.size() != digits || !hex)
        throw PackKeyError(std::string(name) + " must be " + std::to_string(digits) + " hexadecimal digits");
    return text;
}

}

TNZelvoExtensions::EncryptionKey packKey()
{
    return { setting("ZELVO_PACK_KEY", ZELVO_PACK_KEY_DEFAULT, 64), setting("ZELVO_PACK_NONCE", ZELVO_PACK_NONCE_DEFAULT, 24) };
}

}
