/*
 * Tests the free helper functions around FileWrapper: looking up children, reading content,
 * checksum, size and date, parsing JSON, naming wrappers and recording original URLs. Most tests
 * build small trees in memory; one reads a real file, because size and date exist only for
 * wrappers that carry file attributes. errorOf turns thrown errors into text so that they fit in a
 * table.
 */
#include "TNZelvoExtensions/FileWrapperHelpers.h"

#include <Platform/CodingError.h>
#include <Platform/JSONCoding.h>

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace TNZelvoExtensions;
using Platform::Data;
using Platform::dataFromString;
using Platform::URL;
namespace fs = std::filesystem;

namespace {

// Writes two digits per byte, high half first, so 0xd4 becomes "d4" and a digest can be compared
// with its usual text form.
std::string hex(const Data& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (auto byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// The error an operation throws, as "kind filename", or "none".
std::string errorOf(const std::function<void()>& body)
{
    // Only FileWrapperError is turned into text. Anything else leaves the function and fails the
    // test instead of passing for "none".
    try {
        body();
    } catch (const FileWrapperError& error) {
        switch (error.kind()) {
        case FileWrapperError::Kind::fileNotFound: return "fileNotFound " + error.filename();
        case FileWrapperError::Kind::noDataFound: return "noDataFound";
        case FileWrapperError::Kind::noContent: return "noContent";
        }
    }
    return "none";
}

// A folder with one JSON file and one empty subfolder. named hands back the wrapper it was given,
// so the result can be returned directly.
std::shared_ptr<FileWrapper> sampleFolder()
{
    return named(FileWrapper::directory({
                     { "data.json", regularFileWrapper(dataFromString(R"({"a":[1,2]})"), "data.json") },
                     { "sub", FileWrapper::directory() },
                 }),
        "folder");
}

}

TEST(FileWrapperHelpers, ErrorsTellAbsentFilesFromMissingContent)
{
    auto folder = sampleFolder();
    auto file = regularFileWrapper(dataFromString("x"), "x.txt"); // made in memory: no attributes
    struct Row {
        const char* description;
        std::function<void()> body;
        // Uses the format of errorOf, where only fileNotFound is followed by a file name.
        const char* expected;
    };
    // The error depends on the question asked. Reading a folder as a child's content gives
    // fileNotFound, reading it directly gives noDataFound, and asking for its checksum, size, date
    // or JSON gives noContent. Lookup is case-sensitive, so "Data.json" does not find "data.json".
    const Row rows[] = {
        { "child of a regular file", [&] { childWrapperContent(*file, "a"); }, "fileNotFound a" },
        { "missing child", [&] { childWrapperContent(*folder, "Data.json"); }, "fileNotFound Data.json" },
        { "child that is a folder", [&] { childWrapperContent(*folder, "sub"); }, "fileNotFound sub" },
        { "present child", [&] { childWrapperContent(*folder, "data.json"); }, "none" },
        { "content of a folder", [&] { wrapperContent(*folder); }, "noDataFound" },
        { "checksum of a folder", [&] { contentChecksum(*folder); }, "noContent" },
        { "size of a folder", [&] { contentSize(*folder); }, "noContent" },
        { "date of a folder", [&] { contentModificationDate(*folder); }, "noContent" },
        { "size of bytes made in memory", [&] { contentSize(*file); }, "noContent" },
        { "date of bytes made in memory", [&] { contentModificationDate(*file); }, "noContent" },
        { "JSON of a folder", [&] { JSONObject(*folder); }, "noContent" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(errorOf(row.body), row.expected) << row.description;

    // Unlike childWrapperContent, this lookup returns null for a missing child instead of
    // throwing, and it finds folders as well as files.
    EXPECT_EQ(childWrapper(*file, "a"), nullptr);
    EXPECT_EQ(childWrapper(*folder, "sub"), folder->fileWrappers().at("sub"));
    EXPECT_TRUE(contains(*folder, "sub"));
    EXPECT_FALSE(contains(*folder, "Sub"));
    EXPECT_STREQ(FileWrapperError::fileNotFound("a.json").what(), "fileNotFound: no file named \"a.json\"");
}

TEST(FileWrapperHelpers, ChecksumIsRawMD5)
{
    const std::pair<const char*, const char*> rows[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6" },
    };
    for (const auto& [text, digest] : rows) {
        auto checksum = contentChecksum(*regularFileWrapper(dataFromString(text), "f"));
        // The checksum is the 16 raw digest bytes, not their 32-character hex text; hex is applied
        // only for the comparison.
        EXPECT_EQ(checksum.size(), 16u);
        EXPECT_EQ(hex(checksum), digest) << '"' << text << '"';
    }
}

TEST(FileWrapperHelpers, JSONObjectParsesTheBytes)
{
    auto folder = sampleFolder();
    auto json = JSONObject(*childWrapper(*folder, "data.json"));
    // The parsed value has to be modifiable: adding 3 to [1,2] must show up in the dump.
    json["a"].push_back(3);
    EXPECT_EQ(json.dump(), R"({"a":[1,2,3]})");
    // Malformed JSON surfaces as the DecodingError of the parser, whereas a folder without bytes
    // gives a FileWrapperError.
    EXPECT_THROW(JSONObject(*regularFileWrapper(dataFromString("{"), "bad.json")), Platform::DecodingError);
}

TEST(FileWrapperHelpers, NamedReturnsTheSameWrapper)
{
    auto wrapper = FileWrapper::directory();
    auto result = named(wrapper, "components");
    // named changes the wrapper in place and returns the same pointer, so calls can be nested
    // while building a tree, and other holders see the new name.
    EXPECT_EQ(result.get(), wrapper.get());
    EXPECT_EQ(wrapper->preferredFilename(), "components");
}

TEST(FileWrapperHelpers, OriginalContentURLFollowsTheTree)
{
    auto c = regularFileWrapper(dataFromString("c"), "c.txt");
    auto b = named(FileWrapper::directory(), "b");
    b->addFileWrapper(c);
    auto a = named(FileWrapper::directory(), "a");
    a->addFileWrapper(b);
    auto unnamed = FileWrapper::directory();
    auto below = regularFileWrapper({}, "below.txt");
    unnamed->addFileWrapper(below);

    // The URL is that of the parent folder, not of `a` itself. Each level appends its own name and
    // passes the result down: /root, /root/a, /root/a/b, /root/a/b/c.txt.
    updateOriginalContentURL(*a, URL::fileURL(std::string_view("/root")));
    EXPECT_EQ(originalContentURL(*a)->path(), "/root/a");
    EXPECT_EQ(originalContentURL(*b)->path(), "/root/a/b");
    EXPECT_EQ(originalContentURL(*c)->path(), "/root/a/b/c.txt");

    // No URL: everything stays as it was.
    updateOriginalContentURL(*a, std::nullopt);
    EXPECT_EQ(originalContentURL(*c)->path(), "/root/a/b/c.txt");

    // A wrapper without a name stops the descent at itself only.
    updateOriginalContentURL(*unnamed, URL::fileURL(std::string_view("/other")));
    EXPECT_FALSE(originalContentURL(*unnamed));
    // below.txt has a name, but its folder has no URL to build on, so it gets none either.
    EXPECT_FALSE(originalContentURL(*below));
}

TEST(FileWrapperHelpers, ReadsFromDiskWithAttributes)
{
    std::string pattern = (fs::temp_directory_path() / "FileWrapperHelpers-XXXXXX").string();
    // mkdtemp overwrites the X characters inside the string, so root may only be taken from
    // pattern after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    fs::path root = pattern;
    // The temporary stream closes at the end of the statement, so all 6 bytes are on disk before
    // the wrapper reads them.
    std::ofstream(root / "logo.svg") << "<svg/>";

    auto wrapper = fileWrapper(URL::fileURL(root / "logo.svg"), FileWrapper::ReadingOptions::immediate, "icon.svg");
    EXPECT_EQ(wrapper->preferredFilename(), "icon.svg");
    EXPECT_EQ(contentSize(*wrapper), 6);
    auto modified = fs::last_write_time(root / "logo.svg");
    // The file clock may count from another epoch, so the time is converted to the system clock
    // before it is compared with seconds since 1970. The tolerance allows for rounding in a double
    // of that size.
    auto seconds = std::chrono::duration<double>(std::chrono::file_clock::to_sys(modified).time_since_epoch()).count();
    EXPECT_NEAR(contentModificationDate(*wrapper).timeIntervalSince1970(), seconds, 1e-6);
    EXPECT_EQ(Platform::stringFromData(wrapperContent(*wrapper)), "<svg/>");

    // A missing path on disk raises the filesystem error, not
    // FileWrapperError::Kind::fileNotFound, which is about children within a tree.
    EXPECT_THROW(fileWrapper(URL::fileURL(root / "missing"), FileWrapper::ReadingOptions::immediate, "x"), fs::filesystem_error);
    fs::remove_all(root);
}

TEST(FileWrapperHelpers, LockedReadsFromManyThreads)
{
    auto folder = sampleFolder();
    std::vector<std::thread> threads;
    // Atomic because all four threads increment it. A round counts only if both lookups succeed,
    // so 4 threads with 200 rounds must reach exactly 800.
    std::atomic<int> found { 0 };
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (childWrapper(*folder, "sub") && !childWrapperContent(*folder, "data.json").empty())
                    ++found;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(found, 800);
}
