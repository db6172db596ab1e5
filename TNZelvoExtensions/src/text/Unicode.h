#pragma once

// Unicode building blocks over UTF-8 text, shared by the text helpers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TNZelvoExtensions::Unicode {

/// User-perceived characters (extended grapheme clusters) as views into the text.
std::vector<std::string_view> graphemeClusters(std::string_view text);

/// Equal under Unicode canonical equivalence (é precomposed equals e with a combining accent).
bool canonicallyEqual(std::string_view a, std::string_view b);

/// One scalar of the text: its code point (negative for an invalid byte sequence) and its bytes.
struct Scalar {
    std::int32_t codePoint;
    std::string_view bytes;
};
std::vector<Scalar> scalars(std::string_view text);

bool isValidUTF8(std::string_view text);

/// Appends the UTF-8 form of a code point.
void appendUTF8(std::string& out, std::int32_t codePoint);

}
