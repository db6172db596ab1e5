#pragma once

#include "map/IconSnippets.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <optional>
#include <string_view>
#include <vector>

namespace TNZelvoFontAwesome {

/// The matches of "<(.*?)</(.*?)>" (case-insensitive) found by ICU itself, as byte ranges of the UTF-8 text;
/// absent when ICU gives up (its time limit, in steps of about a millisecond, reached).
inline std::optional<std::vector<SnippetRange>> expressionMatches(std::string_view text, int timeLimit = 0)
{
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    // UTF-16 index to UTF-8 offset, for valid UTF-8 input.
    std::vector<std::size_t> offsets;
    std::size_t byte = 0;
    for (int32_t i = 0; i < unicode.length(); ++i) {
        offsets.push_back(byte);
        UChar unit = unicode.charAt(i);
        if (U16_IS_LEAD(unit))
            continue; // the trail unit completes the four bytes
        byte += unit < 0x80 ? 1 : unit < 0x800 ? 2 : U16_IS_TRAIL(unit) ? 4 : 3;
    }
    offsets.push_back(byte);

    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher matcher(icu::UnicodeString::fromUTF8("<(.*?)</(.*?)>"), unicode, UREGEX_CASE_INSENSITIVE, status);
    if (timeLimit)
        matcher.setTimeLimit(timeLimit, status);
    std::vector<SnippetRange> ranges;
    while (matcher.find(status) && U_SUCCESS(status))
        ranges.push_back({ offsets[matcher.start(status)], offsets[matcher.end(status)] });
    if (U_FAILURE(status))
        return std::nullopt;
    return ranges;
}

}
