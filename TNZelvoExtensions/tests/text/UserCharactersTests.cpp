/*
 * Checks, over one table of byte strings, whether the ASCII byte at a given offset forms a
 * user-perceived character by itself, and how many such characters the whole string holds.
 */
#include "TNZelvoExtensions/UserCharacters.h"

#include <gtest/gtest.h>

#include <string>

using namespace TNZelvoExtensions;

TEST(UserCharacters, WholeASCIIAndCount)
{
    struct Row {
        const char* description;
        std::string text;
        std::size_t pos;
        bool whole;
        std::size_t count;
    };
    // Positions count bytes, not characters: the emoji row has 4 + 3 + 4 bytes before the
    // exclamation mark, hence position 11, yet those bytes join into one character and the total
    // is 2.
    const Row rows[] {
        { "plain", "a[b", 1, true, 3 },
        { "combining mark joins", "[\xCC\x81", 0, false, 1 },
        { "zero-width joiner joins", "[\xE2\x80\x8D", 0, false, 1 },
        { "spacing mark joins", "[\xE0\xA4\xBE", 0, false, 1 },
        { "prepend mark joins the next", "\xD8\x80[", 2, false, 1 },
        { "other letters do not", "\xC3\xA9[\xC3\xA9", 2, true, 3 },
        { "CR LF is one character", "a\r\nb", 0, true, 3 },
        { "lone CR, then CR LF", "\r\r\nb", 0, true, 3 },
        { "ASCII, then a combining mark", "ab\xCC\x81", 0, true, 2 },
        { "emoji sequence", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB!", 11, true, 2 },
        { "invalid bytes stand alone", "\xFF[", 1, true, 2 },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(isWholeASCIIAt(row.text, row.pos), row.whole) << row.description;
        EXPECT_EQ(characterCount(row.text), row.count) << row.description;
    }
}
