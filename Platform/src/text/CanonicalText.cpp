/*
 * Normalises UTF-8 text to NFC and compares texts by that form, so different encodings of the same
 * characters count as equal. Both comparisons try cheap byte and ASCII checks first and turn to
 * ICU only for what remains. If ICU reports a failure, the original bytes are used instead.
 */
#include "Platform/CanonicalText.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>

#include <algorithm>
#include <optional>

namespace Platform {

namespace {

bool isASCII(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

const icu::Normalizer2* nfc()
{
    // ICU owns this shared instance; it must not be deleted.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    return U_SUCCESS(status) ? normalizer : nullptr;
}

// The NFC form, or nothing when the text already is in NFC (the common case: no copy).
std::optional<std::string> normalizedIfNeeded(std::string_view text)
{
    // ASCII text is unchanged by NFC.
    if (isASCII(text))
        return std::nullopt;
    const icu::Normalizer2* normalizer = nfc();
    if (!normalizer)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::StringPiece piece(text.data(), static_cast<int32_t>(text.size()));
    if (normalizer->isNormalizedUTF8(piece, status) && U_SUCCESS(status))
        return std::nullopt;
    // ICU functions return at once when handed a failed status, so an error from the check must
    // not carry over.
    status = U_ZERO_ERROR;
    std::string out;
    icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(text.size()));
    normalizer->normalizeUTF8(0, piece, sink, nullptr, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return out;
}

}

std::string nfcNormalized(std::string_view text)
{
    auto normalized = normalizedIfNeeded(text);
    return normalized ? std::move(*normalized) : std::string(text);
}

std::strong_ordering canonicalCompare(std::string_view a, std::string_view b)
{
    if (a == b)
        return std::strong_ordering::equal;
    // UTF-8 byte order is code point order, so normalised texts compare as bytes.
    auto left = normalizedIfNeeded(a);
    auto right = normalizedIfNeeded(b);
    // These views may point into left and right, which must stay alive until the comparison is
    // done.
    std::string_view l = left ? std::string_view(*left) : a;
    std::string_view r = right ? std::string_view(*right) : b;
    // For é, C3 A9 and the decomposed 65 CC 81 both become C3 A9 and compare equal.
    return l.compare(r) <=> 0;
}

bool canonicallyEqual(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    // Two ASCII texts are both in NFC already, so differing bytes settle the answer.
    if (isASCII(a) && isASCII(b))
        return false;
    return canonicalCompare(a, b) == std::strong_ordering::equal;
}

}
