#include "Platform/TextDecoding.h"

#include <gtest/gtest.h>

TEST(TextDecoding, DecodesStrictly)
{
    using Platform::decodeText;
    EXPECT_EQ(decodeText("caf\xC3\xA9", "UTF-8"), "café");
    EXPECT_EQ(decodeText("caf\xE9", "UTF-8"), std::nullopt);
    EXPECT_EQ(decodeText("\xED\xA0\x80", "UTF-8"), std::nullopt); // an encoded surrogate
    EXPECT_EQ(decodeText("caf\xE9 \x80", "windows-1252"), "café €");
    // The five bytes that code page 1252 leaves unassigned read as the C1 controls of the same value.
    EXPECT_EQ(decodeText("\x81", "windows-1252"), "\u0081");
    EXPECT_EQ(decodeText("a\xFF", "US-ASCII"), std::nullopt);
    EXPECT_EQ(decodeText("a", "no-such-encoding"), std::nullopt);
}

TEST(TextDecoding, ReadsUTF16ByItsByteOrderMark)
{
    using namespace std::string_literals;
    EXPECT_EQ(Platform::decodeUTF16("\xFE\xFF\0a\0\xE9"s), "aé");
    EXPECT_EQ(Platform::decodeUTF16("\xFF\xFE" "a\0\xE9\0"s), "aé");
    EXPECT_EQ(Platform::decodeUTF16("a\0\xE9\0"s), "aé");
    EXPECT_EQ(Platform::decodeUTF16("a\0b"s), std::nullopt); // an odd number of bytes
    EXPECT_EQ(Platform::decodeUTF16("\x00\xD8" "a\0"s), std::nullopt); // an unpaired surrogate
    EXPECT_EQ(Platform::decodeTextLeniently("a\xFF", "US-ASCII"), u"a\uFFFD");
}
