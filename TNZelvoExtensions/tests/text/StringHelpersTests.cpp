/*
 * Checks string helpers for paths, affixes, script wrapping, CSS lengths, web and file names,
 * escaping and timestamps. Most tests run tables of inputs through one or more functions, and many
 * rows hold edge cases such as empty text, invalid UTF-8 or combining marks. Some functions work
 * on whole characters and others on single scalars, so the same accent can give different results.
 * The last test writes files and starts a shell, and is skipped where node can't be found.
 */
#include "TNZelvoExtensions/StringHelpers.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace TNZelvoExtensions;

TEST(StringHelpers, PathText)
{
    struct Row {
        const char* path;
        const char* extension;
        const char* last;
        const char* deletingLast;
        const char* deletingExtension;
        const char* base;
    };
    // Trailing slashes are ignored and doubled ones collapse, while the root stays "/". A leading
    // dot starts a name, not an extension, so ".profile" and "..x" have none. "name." has no
    // extension either, yet deleting the extension still drops the dot. Only the last of several
    // extensions counts: "b.tar.gz" gives "gz" and "b.tar".
    const Row rows[] = {
        { "/tmp/scratch.tiff", "tiff", "scratch.tiff", "/tmp", "/tmp/scratch", "scratch" },
        { "/tmp/scratch", "", "scratch", "/tmp", "/tmp/scratch", "scratch" },
        { "/tmp/", "", "tmp", "/", "/tmp", "tmp" },
        { "scratch///", "", "scratch", "", "scratch", "scratch" },
        { "/", "", "/", "/", "/", "/" },
        { "", "", "", "", "", "" },
        { "a//b.tar.gz", "gz", "b.tar.gz", "a", "a/b.tar", "b.tar" },
        { "dir/.profile", "", ".profile", "dir", "dir/.profile", ".profile" },
        { "dir/..x", "", "..x", "dir", "dir/..x", "..x" },
        { "dir.d/file", "", "file", "dir.d", "dir.d/file", "file" },
        { "name.", "", "name.", "", "name", "name" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(pathExtension(row.path), row.extension);
        // True when the expected extension has a first character, which ties this function to the
        // result of pathExtension.
        EXPECT_EQ(hasPathExtension(row.path), *row.extension != 0);
        EXPECT_EQ(lastPathComponent(row.path), row.last);
        EXPECT_EQ(deletingLastPathComponent(row.path), row.deletingLast);
        EXPECT_EQ(deletingPathExtension(row.path), row.deletingExtension);
        // Qualified because the C library has a basename too, which system headers may make
        // visible here.
        EXPECT_EQ(TNZelvoExtensions::basename(row.path), row.base);
    }
}

TEST(StringHelpers, AppendingPathParts)
{
    EXPECT_EQ(appendingPathComponent("/tmp", "scratch.tiff"), "/tmp/scratch.tiff");
    EXPECT_EQ(appendingPathComponent("/tmp/", "scratch.tiff"), "/tmp/scratch.tiff");
    EXPECT_EQ(appendingPathComponent("/", "scratch.tiff"), "/scratch.tiff");
    EXPECT_EQ(appendingPathComponent("", "scratch.tiff"), "scratch.tiff");
    // Slashes on either side of the join merge into one, and the trailing one is dropped.
    EXPECT_EQ(appendingPathComponent("/tmp/", "/x/"), "/tmp/x");

    EXPECT_EQ(appendingPathExtension("/tmp/scratch.old", "tiff"), "/tmp/scratch.old.tiff");
    // The trailing slash goes first, so the extension lands on the folder's name.
    EXPECT_EQ(appendingPathExtension("/tmp/", "tiff"), "/tmp.tiff");
    // Refused: the first form keeps the text, the second gives the empty text.
    for (auto [path, extension] : { std::pair { "", "tiff" }, { "/", "tiff" }, { "a", "b/c" } }) {
        // An extension is refused when no name can carry it, as with "" and "/", or when it
        // contains a slash itself.
        EXPECT_EQ(appendingPathExtension(path, extension), path);
        EXPECT_EQ(appendingPathExtension(path, extension, RefusedExtension::emptyText), "");
    }
}

TEST(StringHelpers, PrefixAndSuffixWorkOnCharacters)
{
    struct Row {
        const char* text;
        const char* affix;
        const char* withoutPrefix;
        const char* withoutSuffix;
    };
    // An affix that is empty or longer than the text leaves the text unchanged. Matching by
    // characters means the affix and the removed part can differ in bytes, so the code can't just
    // cut off the affix's byte length.
    const Row rows[] = {
        { "abc", "ab", "c", "abc" },
        { "xabc", "ab", "xabc", "xabc" },
        { "abc", "bc", "abc", "a" },
        { "abc", "", "abc", "abc" },
        { "ab", "abc", "ab", "ab" },
        // Canonically equivalent: precomposed é against e + combining acute.
        { "\xc3\xa9t\xc3\xa9", "e\xcc\x81", "t\xc3\xa9", "\xc3\xa9t" },
        // "e" is not a prefix of the character "é" written decomposed.
        { "e\xcc\x81x", "e", "e\xcc\x81x", "e\xcc\x81x" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " / " + row.affix);
        EXPECT_EQ(removingPrefix(row.text, row.affix), row.withoutPrefix);
        EXPECT_EQ(removingSuffix(row.text, row.affix), row.withoutSuffix);
    }
}

TEST(StringHelpers, EmbedsScriptInNamespaceClosure)
{
    // The object is created first and passed in as componentId. The closure returns that same
    // object, so whatever the script sets on it is still there after the assignment.
    EXPECT_EQ(embededInClosure("x();", "a_b"),
        "\nTNZelvo.a_b = {};\nTNZelvo.a_b = (function(componentId) {\n    \nx();\n\nreturn componentId;})(TNZelvo.a_b);");
    EXPECT_EQ(jsFriendly("pack.card-ui.button"), "pack_card_ui_button");
}

TEST(StringHelpers, ReducesIdsThatAreNoIdentifier)
{
    struct Row {
        const char* id;
        const char* member;
    };
    // Dots and dashes become underscores and other characters that can't stand in an identifier
    // are dropped, so "a; alert(1); //" shrinks to "aalert1". A leading digit gets an underscore
    // in front, and an id with nothing left becomes "_".
    const Row rows[] = {
        { "pack_card", "pack_card" },
        { "$el", "$el" },
        { "caf\xc3\xa9", "caf\xc3\xa9" }, // a Unicode identifier is kept
        { "pack.card-ui", "pack_card_ui" },
        { "a; alert(1); //", "aalert1" },
        { "x\n}) ; evil(", "xevil" },
        { "9lives", "_9lives" },
        { "_0x9", "_0x9" }, // digits after the first character are kept
        { "", "_" },
        { "***", "_" },
    };
    for (const auto& row : rows) {
        auto wrapped = embededInClosure("", row.id);
        // Compares only the text up to the first " = {}", which is where the member name stands.
        EXPECT_EQ(wrapped.substr(0, wrapped.find(" = {}")), std::string("\nTNZelvo.") + row.member) << row.id;
    }
}

TEST(StringHelpers, SmallTextForms)
{
    EXPECT_EQ(libraryHeader("Library"), "//\n// Library\n//\n");
    // The text is emptied only when it equals DEFAULT as a whole, with case and spaces counting.
    EXPECT_EQ(removingDEFAULT("DEFAULT"), "");
    EXPECT_EQ(removingDEFAULT("default"), "default");
    EXPECT_EQ(removingDEFAULT("DEFAULT "), "DEFAULT ");
    EXPECT_EQ(tn_common, "tn");
    // Stops the test on failure, since the next line dereferences the result.
    ASSERT_TRUE(asURL("https://example.com/a?b=1"));
    EXPECT_EQ(asURL("https://example.com/a?b=1")->host(), "example.com");
    EXPECT_FALSE(asURL("not a url"));
}

TEST(StringHelpers, RemDoubleValue)
{
    struct Row {
        const char* text;
        double value;
    };
    // The number must fill the text up to an optional "rem" or "em"; anything else, even a space
    // at either end, gives the fallback 1. Exponents and hexadecimal floats are accepted: 0x1p1 is
    // 1 times 2 to the power 1, so 2.
    const Row rows[] = {
        { "1.5rem", 1.5 }, { "2em", 2 }, { "0.875", 0.875 }, { "12px", 1 }, { "", 1 }, { " 1rem", 1 },
        { "1rem ", 1 }, { "-0.5rem", -0.5 }, { "+3em", 3 }, { "0x1p1rem", 2 }, { "1e2", 100 }, { "rem", 1 },
        { "1,5rem", 1 },
    };
    for (const auto& row : rows)
        EXPECT_EQ(remDoubleValue(row.text), row.value) << '"' << row.text << '"';
    // Spelled-out infinity and NaN count as numbers and don't fall back to 1, so callers can
    // receive a non-finite value.
    EXPECT_TRUE(std::isinf(remDoubleValue("INFINITYrem")));
    EXPECT_TRUE(std::isnan(remDoubleValue("nan")));
}

TEST(StringHelpers, WebSafe)
{
    // Spaces become dashes rather than %20, while "#" is percent-encoded.
    EXPECT_EQ(webSafe("a b#c"), "a-b%23c");
    EXPECT_EQ(webSafe("q?x=1&y=/~z"), "q?x=1&y=/~z");
    // Non-ASCII characters are encoded byte by byte, and a literal percent sign becomes %25.
    EXPECT_EQ(webSafe("gr\xc3\xbc\xc3\x9f" "e 100%"), "gr%C3%BC%C3%9Fe-100%25");
    // Invalid UTF-8 returns the whole input untouched, so even the space stays.
    EXPECT_EQ(webSafe("bad \xff"), "bad \xff");
}

TEST(StringHelpers, SafeNames)
{
    struct Row {
        const char* text;
        const char* filename;
    };
    // Letters are lowered and each unsafe scalar becomes one dash, so "(1)" gives "-1-". Dashes
    // made this way are trimmed at the ends, which leaves "***" empty, but dashes the text already
    // had stay, as in "-keep-".
    const Row rows[] = {
        { "My File (1).txt", "my-file--1-.txt" },
        { "  hello  ", "hello" },
        { "-Keep-", "-keep-" },
        { "***", "" },
        { "Gr\xc3\xbc\xc3\x9f" "e", "gr--e" },
        { "Cafe\xcc\x81", "cafe" },       // e + combining accent: the accent becomes a dash, then trimmed
        { "a\xf0\x9f\x98\x80" "b", "a-b" }, // one scalar outside the Basic Multilingual Plane
        { "ok\xff", "ok" },               // an invalid byte counts as one unsafe scalar
    };
    for (const auto& row : rows)
        EXPECT_EQ(safeFilename(row.text), row.filename) << row.text;

    // The dot becomes a dash here, whereas safeFilename keeps it.
    EXPECT_EQ(safeTailwindName("Brand.Primary 2"), "brand-primary-2");
    // Capitals and underscores pass this check, although safeFilename would lower the capitals.
    EXPECT_TRUE(isSafeFilename("Read_Me-1.txt"));
    EXPECT_FALSE(isSafeFilename("read me"));
    // Empty text passes because it holds no character to object to; callers that need a name must
    // test for that themselves.
    EXPECT_TRUE(isSafeFilename(""));
    EXPECT_FALSE(isSafeFilename("caf\xc3\xa9"));
}

TEST(StringHelpers, Escaping)
{
    // The ampersands of the new references are not escaped again, so "<" ends as "&#60;".
    EXPECT_EQ(safeXMLString("'a<b & c'"), "&#39;a&#60;b &#38; c&#39;");
    // Characters in the list are left as they are; the others are still escaped.
    EXPECT_EQ(safeXMLStringIgnoring("'a<b & c'", { "&" }), "&#39;a&#60;b & c&#39;");
    // An entity already in the text gets no special treatment: its ampersand is escaped like any
    // other, so escaping twice changes the text.
    EXPECT_EQ(safeXMLString("\"x\">&amp;"), "&#34;x&#34;&#62;&#38;amp;");
    // A character made of "<" and a combining mark is escaped and keeps its mark.
    EXPECT_EQ(safeXMLString("<\xcc\xb8"), "&#60;\xcc\xb8");

    // Only the apostrophe and the backslash gain a backslash in front.
    EXPECT_EQ(safePHPString("it's a\\b"), "it\\'s a\\\\b");
    EXPECT_EQ(safePHPString("'\xcc\x81"), "'\xcc\x81"); // apostrophe + combining acute is one other character
    EXPECT_EQ(safePHPString("\r\n"), "\r\n");
}

TEST(StringHelpers, TimestampRoundTrips)
{
    auto before = Platform::Date::now();
    auto text = timestamp();
    auto after = Platform::Date::now();
    // Eight date digits, "T", six time digits, a point and four more digits make 20. The indexes
    // below rely on that length, so a mismatch ends the test here.
    ASSERT_EQ(text.size(), 20u) << text;
    EXPECT_EQ(text[8], 'T');
    EXPECT_EQ(text[15], '.');
    EXPECT_EQ(text.back(), '0'); // millisecond precision, four digits
    auto date = tad2Date(text);
    ASSERT_TRUE(date);
    // The text keeps milliseconds: the moment lies between the two readings, give or take one.
    EXPECT_GE(date->timeIntervalSinceReferenceDate, before.timeIntervalSinceReferenceDate - 0.0011);
    // The margin is one millisecond plus a little for floating-point error.
    EXPECT_LE(date->timeIntervalSinceReferenceDate, after.timeIntervalSinceReferenceDate + 0.0011);

    // In order: empty, no time part, a letter among the last digits, a form with dashes and
    // colons, and month 13.
    for (const char* bad : { "", "20240315", "20240315T142501.1230x", "2024-03-15T14:25:01.1230", "20241315T142501.1230" })
        EXPECT_FALSE(tad2Date(bad)) << bad;
}

TEST(StringHelpers, WrappedScriptParsesInNode)
{
    // The shell reports a non-zero status when it finds no node on the path.
    if (std::system("command -v node >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "node is not installed";
    // The process number keeps test runs at the same time out of each other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("closure-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // "class" is a reserved word but is allowed as a member name after a dot.
    const char* ids[] = { "pack_card_ui_button", "$el", "caf\xc3\xa9", "a; alert(1); //", "x\n}) ; evil(", "9lives", "", "class" };
    // One file for all ids keeps it to one node start; each wrapper is a complete statement list.
    auto file = folder / "scripts.js";
    {
        // The enclosing block closes the stream, so the text is on disk before node reads it.
        std::ofstream out(file);
        out << "var TNZelvo = {};\n";
        for (const char* id : ids)
            out << embededInClosure("componentId.ready = true;", id) << "\n";
    }
    // --check parses the file without running it, so this covers syntax only. The quotes keep a
    // path with spaces in one piece.
    auto command = "node --check '" + file.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::filesystem::remove_all(folder);
}
