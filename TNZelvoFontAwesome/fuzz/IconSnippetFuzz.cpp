// fontAwesomeStringFor never crashes and returns promptly; its snippet scan finds what the expression finds.
#include "../tests/map/ExpressionMatches.h"
#include "TNZelvoFontAwesome/FAMap.h"
#include "map/IconSnippets.h"

#include "Platform/Diagnostics.h"

#include <unicode/utf8.h>

#include <cstdlib>

// U8_NEXT moves i past one sequence and sets c negative when it is ill-formed. The byte offsets in
// expressionMatches hold only for valid UTF-8, so other input skips the comparison.
static bool isValidUTF8(std::string_view text)
{
    int32_t i = 0;
    while (i < int32_t(text.size())) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, int32_t(text.size()), c);
        if (c < 0)
            return false;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so one sink stays installed across runs and swallows the line written for each
    // snippet.
    static Platform::ScopedDiagnosticsSink quiet([](std::string_view) { });
    std::string_view text(reinterpret_cast<const char*>(data), size);
    TNZelvoFontAwesome::FAMap::fontAwesomeStringFor(text);
    if (isValidUTF8(text)) {
        auto expected = TNZelvoFontAwesome::expressionMatches(text, 50);
        // An absent result means ICU gave up, which says nothing about the scan.
        if (expected && *expected != TNZelvoFontAwesome::iconSnippetRanges(text))
            std::abort();
    }
    return 0;
}
