/*
 * Splits UTF-8 text into grapheme clusters or scalars and compares or encodes characters, with ICU
 * doing the Unicode work. The splitting functions return views into the caller's text, not copies,
 * so that text must outlive the results and stay unchanged. Malformed bytes are kept as pieces of
 * their own with a negative code point in scalars, which is what isValidUTF8 looks for.
 */
#include "text/Unicode.h"

#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/ubrk.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace TNZelvoExtensions::Unicode {

std::vector<std::string_view> graphemeClusters(std::string_view text)
{
    std::vector<std::string_view> clusters;
    if (text.empty())
        return clusters;
    // Within ASCII every character stands alone but CR LF (all joining marks lie above it): opening a break
    // iterator costs far more than the common short texts (hex colours, names) it would split.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        clusters.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            // "a\r\nb" gives three clusters: "a", the CR LF pair, and "b". A CR without an LF
            // after it stands alone.
            std::size_t length = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            clusters.push_back(text.substr(i, length));
            i += length - 1;
        }
        return clusters;
    }
    UErrorCode status = U_ZERO_ERROR;
    // The owning pointers close both ICU handles on each way out, including the failure return
    // below.
    std::unique_ptr<UText, decltype(&utext_close)> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), &utext_close);
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> breaks(
        ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status), &ubrk_close);
    if (U_SUCCESS(status))
        ubrk_setUText(breaks.get(), utext.get(), &status);
    if (U_FAILURE(status)) {
        // Without break data every byte stands alone; never lose text.
        for (std::size_t i = 0; i < text.size(); ++i)
            clusters.push_back(text.substr(i, 1));
        return clusters;
    }
    // Over UTF-8 text the iterator reports byte offsets.
    int32_t start = ubrk_first(breaks.get());
    // Each boundary is the end of one cluster and the start of the next, so the views cover the
    // text without gaps.
    for (int32_t end = ubrk_next(breaks.get()); end != UBRK_DONE; start = end, end = ubrk_next(breaks.get()))
        clusters.push_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    return clusters;
}

// Identical bytes are settled without ICU. Otherwise both sides are fully decomposed and compared,
// so U+00E9 equals "e" followed by U+0301. If ICU reports an error the answer is false.
bool canonicallyEqual(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return false;
    auto left = nfd->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size()))), status);
    auto right = nfd->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), static_cast<int32_t>(b.size()))), status);
    return U_SUCCESS(status) && left == right;
}

std::vector<Scalar> scalars(std::string_view text)
{
    std::vector<Scalar> result;
    result.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        int32_t start = i;
        UChar32 c;
        // Moves i past the scalar, or past at least one byte of a malformed sequence, so the loop
        // ends on any input.
        U8_NEXT(bytes, i, length, c);
        result.push_back({ c, text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)) });
    }
    return result;
}

bool isValidUTF8(std::string_view text)
{
    for (const auto& scalar : scalars(text))
        if (scalar.codePoint < 0)
            return false;
    return true;
}

// Surrogates and values outside the Unicode range set the error flag, and then nothing is
// appended.
void appendUTF8(std::string& out, std::int32_t codePoint)
{
    uint8_t buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(buffer, length, U8_MAX_LENGTH, codePoint, error);
    if (!error)
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

}
