#pragma once

// Text comparison as the platform's strings compare: under Unicode canonical equivalence, so that "é"
// written precomposed equals "e" followed by a combining acute accent. Pure ASCII texts take a byte
// comparison; others are compared in their NFC forms, code point by code point.

#include <compare>
#include <string>
#include <string_view>

namespace Platform {

/// True when the two UTF-8 texts are canonically equivalent.
bool canonicallyEqual(std::string_view a, std::string_view b);

/// Order of the texts' NFC forms by code point; `equal` exactly when canonicallyEqual.
std::strong_ordering canonicalCompare(std::string_view a, std::string_view b);

/// The NFC form of a UTF-8 text; ill-formed bytes are kept as they are.
std::string nfcNormalized(std::string_view text);

}
