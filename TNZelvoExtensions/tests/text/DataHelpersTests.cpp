/*
 * Checks helpers that turn bytes into hexadecimal, UTF-8 text and digests, and that turn bookmark
 * bytes back into a file URL. The conversions are compared with fixed tables. The bookmark tests
 * work on real files in a temporary folder made for each test, because a bookmark depends on the
 * file itself as well as on its path.
 */
#include "TNZelvoExtensions/DataHelpers.h"

#include <Platform/Bookmark.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace TNZelvoExtensions;
using Platform::Data;
namespace fs = std::filesystem;

TEST(DataHelpers, HexadecimalWritesTwoLowerCaseDigitsPerByte)
{
    EXPECT_EQ(hexadecimal(Data { 0x00, 0xAB, 0x10 }), "00ab10");
    EXPECT_EQ(hexadecimal(Data { 0xFF, 0x0F, 0xF0, 0x7E }), "ff0ff07e");
    EXPECT_EQ(hexadecimal(Data {}), "");
}

TEST(DataHelpers, Utf8StringOnlyFromWellFormedBytes)
{
    struct Row {
        const char* description;
        std::string bytes;
        bool valid;
    };
    // The second row passes its length, since a string built from the bare literal would end at
    // the NUL. The rejected rows cover separate UTF-8 rules: C0 AF spells U+002F in two bytes
    // instead of one, and ED A0 80 would be U+D800.
    const Row rows[] = {
        { "empty", "", true },
        { "ASCII with a NUL inside", std::string("a\0b", 3), true },
        { "two-, three- and four-byte forms", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true },
        { "a byte order mark is kept", "\xEF\xBB\xBFx", true },
        { "a lone 0xFF", "\xFF", false },
        { "a lone continuation byte", "\x80", false },
        { "an overlong slash", "\xC0\xAF", false },
        { "a UTF-16 surrogate", "\xED\xA0\x80", false },
        { "past U+10FFFF", "\xF4\x90\x80\x80", false },
        { "a truncated sequence at the end", "ok\xE2\x82", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto text = asUtf8String(Platform::dataFromString(row.bytes));
        EXPECT_EQ(text.has_value(), row.valid);
        // A wrong has_value() above doesn't end the test, so the optional is tested before it is
        // read.
        if (text) {
            EXPECT_EQ(*text, row.bytes);
        }
    }
}

TEST(DataHelpers, DigestsAreLowerCaseHexadecimal)
{
    struct Row {
        std::string text, sha256, md5;
    };
    // The third literal is split before "e" because a hexadecimal escape takes every hex digit
    // that follows it, and \x9Fe would be one oversized character.
    const Row rows[] = {
        { "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", "d41d8cd98f00b204e9800998ecf8427e" },
        { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", "900150983cd24fb0d6963f7d28e17f72" },
        { "Gr\xC3\xBC\xC3\x9F" "e, \xE4\xB8\x96\xE7\x95\x8C \xF0\x9F\x8E\x89",
            "df186b58f657bef2d11821854b808630ead566dd619bb87f99e9cc4855316ef3", "ba3fc94507b33514dbbec9f41dba716c" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(sha256(row.text), row.sha256);
        EXPECT_EQ(hash(row.text), row.sha256);
        EXPECT_EQ(md5(row.text), row.md5);
    }
}

class BookmarkURL : public testing::Test {
protected:
    void SetUp() override
    {
        // A writable array is needed because mkdtemp puts the real name in place of the Xs.
        char pattern[] = "/tmp/zelvo-bookmark-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(BookmarkURL, LeadsBackToTheFolder)
{
    // The space in the name shows that the path comes back in plain form, not percent-encoded.
    fs::path pack = folder_ / "My Pack";
    fs::create_directory(pack);
    auto bookmark = Platform::bookmarkData(Platform::URL::fileURL(pack));
    ASSERT_TRUE(bookmark);
    auto resolved = url(*bookmark);
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(resolved->isFileURL());
    EXPECT_TRUE(resolved->hasDirectoryPath());
    EXPECT_EQ(resolved->path(), pack.string());
}

TEST_F(BookmarkURL, GivesNothingForGoneReplacedOrForeignBytes)
{
    fs::path file = folder_ / "a.json";
    std::ofstream(file) << "{}";
    auto bookmark = Platform::bookmarkData(Platform::URL::fileURL(file));
    ASSERT_TRUE(bookmark);

    // Replaced by another file at the same path: the bookmark is stale.
    fs::path other = folder_ / "b.json";
    // Written while a.json still exists, so the two files can't share an inode number; the rename
    // then puts a different file at the bookmarked path.
    std::ofstream(other) << "[]";
    fs::rename(other, file);
    auto resolved = Platform::resolveBookmark(*bookmark);
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(resolved->isStale);
    // Resolving still succeeds for a stale bookmark, but url() gives nothing for it.
    EXPECT_FALSE(url(*bookmark));

    fs::remove(file);
    EXPECT_FALSE(url(*bookmark));

    // The last entry is well-formed JSON with a relative path, so being parseable is not enough.
    for (std::string bytes : { "", "not a bookmark", "\xFF\xFE", "{}", R"({"fileBookmark":1,"path":"relative","directory":false,"device":1,"inode":1})" }) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(url(Platform::dataFromString(bytes)));
    }
    EXPECT_FALSE(Platform::bookmarkData(Platform::URL::fileURL(folder_ / "missing")));
    EXPECT_FALSE(Platform::bookmarkData(*Platform::URL::parse("https://example.com/a")));
}
