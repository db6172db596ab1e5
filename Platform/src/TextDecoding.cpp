/*
 * Converts encoded bytes to Unicode through ICU, with UTF-16 as the common middle form. The strict
 * entry points reject malformed input with nullopt and return UTF-8, while the lenient one
 * substitutes bad sequences and returns the UTF-16 itself.
 */
#include "Platform/TextDecoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/unistr.h>

#include <memory>

namespace Platform {

namespace {

struct ConverterDeleter {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterDeleter>;

std::optional<std::u16string> toUTF16(std::string_view bytes, const char* encoding, bool strict)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(encoding, &status));
    if (U_FAILURE(status) || !converter)
        return std::nullopt;
    if (strict) {
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    } else {
        // U+FFFD rather than the converter's own substitution character (which may be a control character).
        static const UChar replacement = 0xFFFD;
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
        ucnv_setSubstString(converter.get(), &replacement, 1, &status);
        // ICU calls do nothing once status holds a failure, so a setup call that failed above must
        // not stop the conversion below.
        status = U_ZERO_ERROR;
    }
    // Three input bytes get 3 * 2 + 2 = 8 units. Output that does not fit sets a failure status
    // and ends in nullopt.
    std::u16string out(bytes.size() * 2 + 2, u'\0');
    const char* source = bytes.data();
    UChar* target = reinterpret_cast<UChar*>(out.data());
    // Passing true marks the end of input, so a character cut off there counts as malformed
    // instead of waiting for more bytes.
    ucnv_toUnicode(converter.get(), &target, target + out.size(), &source, bytes.data() + bytes.size(), nullptr, true, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(static_cast<std::size_t>(target - reinterpret_cast<UChar*>(out.data())));
    return out;
}

std::string toUTF8(const std::u16string& text)
{
    std::string out;
    // The false argument makes a read-only alias of text, which avoids a copy and needs no
    // terminator.
    icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size())).toUTF8String(out);
    return out;
}

}

std::optional<std::string> decodeText(std::string_view bytes, const char* encoding)
{
    std::optional<std::u16string> text = toUTF16(bytes, encoding, true);
    if (!text)
        return std::nullopt;
    return toUTF8(*text);
}

// A leading byte order mark picks the byte order and is cut off before decoding: FE FF 00 41 gives
// "A". Without one the bytes are read as little-endian.
std::optional<std::string> decodeUTF16(std::string_view bytes)
{
    if (bytes.size() >= 2) {
        auto first = static_cast<unsigned char>(bytes[0]), second = static_cast<unsigned char>(bytes[1]);
        if (first == 0xFE && second == 0xFF)
            return decodeText(bytes.substr(2), "UTF-16BE");
        if (first == 0xFF && second == 0xFE)
            return decodeText(bytes.substr(2), "UTF-16LE");
    }
    return decodeText(bytes, "UTF-16LE");
}

std::optional<std::u16string> decodeTextLeniently(std::string_view bytes, const char* encoding)
{
    return toUTF16(bytes, encoding, false);
}

}
