/*
 * Lowercases UTF-8 text, with a plain byte loop for pure ASCII and ICU's Unicode mapping
 * otherwise; the root locale keeps the result independent of the user's language, so "I" does not
 * follow Turkish rules.
 */
#include "Platform/TextCase.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace Platform {

std::string lowercased(std::string_view text)
{
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string ascii(text);
        for (char& c : ascii)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return ascii;
    }
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

}
