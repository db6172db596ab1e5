/*
 * Tests temporary file folders, zip packing and unpacking, and the shell-style wrappers around
 * them, all on real files. Helpers list an archive's entries, list a folder tree as text, and
 * build archives entry by entry with libzip, so that inputs can be made which the normal packing
 * code would not produce. Most tests work in a scratch folder of their own and compare whole
 * listings, which also reveals files that should not be there.
 */
#include "TNZelvoExtensions/Shell.h"
#include "TNZelvoExtensions/VolatileFileURL.h"
#include "TNZelvoExtensions/ZipArchive.h"

#include <TestSupport/Files.h>

#include <TestSupport/Diagnostics.h>
#include <gtest/gtest.h>

#include <zip.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <unistd.h>

using TestSupport::readFile;
using TestSupport::ScratchFolder;

using namespace TNZelvoExtensions;
using Platform::URL;
namespace fs = std::filesystem;

namespace {

URL file(const fs::path& path) { return URL::fileURL(path); }

// Returns names in archive order, which lets a test check what comes first. A failed open is
// recorded as a test failure and gives an empty list.
std::vector<std::string> entryNames(const fs::path& archive)
{
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    EXPECT_NE(zip, nullptr) << archive;
    std::vector<std::string> names;
    if (!zip)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names.push_back(zip_get_name(zip, static_cast<zip_uint64_t>(i), 0));
    // Closes the archive without writing anything back. The names were copied into strings before
    // this, as libzip owns the originals.
    zip_discard(zip);
    return names;
}

// Everything below `folder`, as relative paths ("a/", "a/b.txt", "link -> target").
std::vector<std::string> treeOf(const fs::path& folder)
{
    std::vector<std::string> items;
    // The iterator doesn't follow links to folders by default, so such a link is listed once and
    // its target isn't walked through it.
    for (auto entry = fs::recursive_directory_iterator(folder); entry != fs::recursive_directory_iterator(); ++entry) {
        std::string name = entry->path().lexically_relative(folder).native();
        // Links have to be tested first, because is_directory follows them and would list a link
        // to a folder as a plain folder.
        if (entry->is_symlink())
            name += " -> " + fs::read_symlink(entry->path()).native();
        else if (entry->is_directory())
            name += "/";
        items.push_back(name);
    }
    // Directory order is unspecified, so the list is sorted to be comparable with a fixed
    // expectation.
    std::sort(items.begin(), items.end());
    return items;
}

// An archive written entry by entry, as an attacker would craft it.
struct CraftedEntry {
    std::string name;
    std::string content;
    // When set, content holds the path the link points to.
    bool isLink = false;
};

// The ASSERT macros leave only this helper when they fail; the calling test carries on.
void craft(const fs::path& archive, const std::vector<CraftedEntry>& entries)
{
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const auto& entry : entries) {
        // The final 0 tells libzip not to free the buffer. It reads the data only in zip_close, so
        // the entries must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(zip, entry.content.data(), entry.content.size(), 0);
        zip_int64_t index = zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << entry.name << ": " << zip_strerror(zip);
        // For Unix entries the file mode sits in the upper 16 bits of the external attributes, and
        // this is what marks the entry as a symbolic link.
        if (entry.isLink)
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    ASSERT_EQ(zip_close(zip), 0) << zip_strerror(zip);
}

// Polls for up to 20 seconds, so the folder need not have vanished by the time the object's
// release returns. The steady clock keeps the limit independent of changes to the system time.
bool waitUntilGone(const fs::path& path)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (fs::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

}

TEST(VolatileFileURL, EachObjectHasItsOwnFolderUntilReleased)
{
    // Held by pointer so that it can be released in the middle of the test while the second object
    // lives on.
    auto first = std::make_unique<VolatileFileURL>("pack.zelvopack");
    VolatileFileURL second("pack.zelvopack");
    EXPECT_NE(first->tmpURL(), second.tmpURL());
    EXPECT_NE(first->url(), second.url());
    EXPECT_EQ(first->url().lastPathComponent(), "pack.zelvopack");
    EXPECT_FALSE(first->originalURL());
    EXPECT_EQ(first->fileSize(), 0u);
    EXPECT_EQ(first->prettySize(), "No file");

    auto folder = first->tmpURL().fileSystemPath();
    EXPECT_TRUE(fs::is_directory(folder));
    // Turns the item into a folder with nested content, so the cleanup has to remove a whole tree
    // and not just a single file.
    fs::create_directories(first->url().fileSystemPath() / "Contents");
    std::ofstream(first->url().fileSystemPath() / "Contents/x.json") << "{}";
    first.reset();
    EXPECT_TRUE(waitUntilGone(folder));
    // Both objects use the same file name, so this shows that releasing one leaves the other's
    // folder alone.
    EXPECT_TRUE(fs::is_directory(second.tmpURL().fileSystemPath()));

    URL original = *URL::parse("file:///somewhere/else/theme.json");
    // Building from a URL takes over its last path component as the file name and remembers the
    // URL, but creates nothing at the original place.
    VolatileFileURL forURL(original);
    EXPECT_EQ(forURL.originalURL(), original);
    EXPECT_EQ(forURL.filename(), "theme.json");
    EXPECT_FALSE(fs::exists("/somewhere/else"));
}

TEST(VolatileFileURL, ZipsAFolderUnderItsOwnNameAndUnzipsBesideTheTarget)
{
    VolatileFileURL source("site");
    auto site = source.url().fileSystemPath();
    fs::create_directories(site / "assets");
    std::ofstream(site / "index.html") << "<h1>Hi</h1>";
    // A hidden file and, below, a symbolic link are included because both are easily missed when
    // walking a folder.
    std::ofstream(site / ".htaccess") << "deny";
    // A long run of one character compresses very well, so the limit of 10000 bytes further down
    // can be met only if the data was really compressed.
    std::ofstream(site / "assets/app.js") << std::string(100000, 'x');
    fs::create_symlink("index.html", site / "home.html");

    auto archive = source.zipped();
    EXPECT_EQ(archive->filename(), "site.zip");
    EXPECT_EQ(archive->originalURL(), source.url().appendingPathExtension("zip"));
    EXPECT_NE(archive->tmpURL(), source.tmpURL());
    EXPECT_GT(archive->fileSize(), 0u);
    EXPECT_LT(archive->fileSize(), 10000u); // deflated
    auto names = entryNames(archive->url().fileSystemPath());
    ASSERT_FALSE(names.empty());
    // The folder's own entry comes first, ahead of its contents.
    EXPECT_EQ(names.front(), "site/");
    for (const auto& name : names)
        EXPECT_TRUE(name.starts_with("site/")) << name;

    // The target already has a file of its own. The unpacked tree has to land next to it in the
    // temporary folder, without replacing it.
    VolatileFileURL target("own-item");
    std::ofstream(target.url().fileSystemPath()) << "mine";
    VolatileFileURL::unzip(archive->url(), target);
    auto extracted = target.tmpURL().fileSystemPath();
    // The list is in byte order, so ".htaccess" sorts before "assets/". The link is expected to
    // come back as a link and not as a copy of index.html.
    EXPECT_EQ(treeOf(extracted), (std::vector<std::string> { "own-item", "site/", "site/.htaccess", "site/assets/",
                                     "site/assets/app.js", "site/home.html -> index.html", "site/index.html" }));
    EXPECT_EQ(readFile(extracted / "site/assets/app.js"), std::string(100000, 'x'));
    EXPECT_EQ(readFile(extracted / "own-item"), "mine");
}

TEST(VolatileFileURL, ZippingNothingFails)
{
    // The object gets a folder, but nothing is ever written at its url, so there is no item to
    // pack.
    VolatileFileURL empty("missing");
    try {
        empty.zipped();
        ADD_FAILURE() << "no error";
    } catch (const ArchiveError& error) {
        EXPECT_EQ(error.kind(), ArchiveError::Kind::missingItem);
    }
}

TEST(ZipArchive, RefusesEntriesThatLeadOutsideAndWritesNothingThere)
{
    ScratchFolder scratch;
    // The absolute path lies inside the scratch folder, so a file written there would be noticed
    // and cleaned up.
    std::string absolute = (scratch / "absolute-target").native();
    struct Row {
        const char* what;
        std::vector<CraftedEntry> entries;
    };
    // The climbing paths are counted so as to end beside the target: "a/b/../../../x" goes two
    // levels down and three up, which leads to x in the scratch folder. In the row with two links,
    // "a/.." looks harmless as text, but a points to the target itself, so going up from it leaves
    // the target.
    const Row rows[] = {
        { "a path climbing out", { { "ok.txt", "fine" }, { "../x", "escaped" } } },
        { "a deeper climb", { { "a/b/../../../x", "escaped" } } },
        { "an absolute path", { { "ok.txt", "fine" }, { absolute, "escaped" } } },
        { "a link to an absolute path", { { "link", "/etc", true } } },
        { "a link climbing out", { { "sub/link", "../../x", true } } },
        { "links that climb out together", { { "a", ".", true }, { "b", "a/..", true } } },
        { "a file written through a link", { { "dir", "inside", true }, { "inside/", "" }, { "dir/x", "through the link" } } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The target is made anew for each row and removed at the end of the pass, so leftovers of
        // one row can't affect the next.
        auto target = scratch.makeFolder("target");
        auto archive = scratch / "crafted.zip";
        craft(archive, row.entries);
        try {
            ZipArchive::extract(file(archive), file(target));
            ADD_FAILURE() << "extracted";
        } catch (const ArchiveError& error) {
            // The kind is checked as well, since an archive that fails for some other reason would
            // prove nothing about the path rules.
            EXPECT_EQ(error.kind(), ArchiveError::Kind::unsafeEntry) << error.what();
        }
        EXPECT_FALSE(fs::exists(scratch / "x"));
        EXPECT_FALSE(fs::exists(absolute));
        // Looks at the whole scratch folder, so that a file written under an unexpected name is
        // caught too.
        for (const auto& item : treeOf(scratch.path))
            EXPECT_TRUE(item == "crafted.zip" || item.starts_with("target/")) << item;
        for (const auto& item : treeOf(target))
            EXPECT_EQ(item.find(" -> /"), std::string::npos) << item; // no link to outside was left behind
        fs::remove_all(target);
    }
}

TEST(ZipArchive, RefusesDamagedData)
{
    ScratchFolder scratch;
    auto archive = scratch / "damaged.zip";
    std::string content(64, 'Q');
    {
        int error = 0;
        zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        zip_int64_t index = zip_file_add(zip, "data.bin", zip_source_buffer(zip, content.data(), content.size(), 0), 0);
        // Stored without compression, so that the content appears unchanged in the archive and can
        // be found by a plain search.
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        ASSERT_EQ(zip_close(zip), 0);
    }
    std::string bytes = readFile(archive);
    size_t stored = bytes.find(content);
    ASSERT_NE(stored, std::string::npos);
    // Changes one byte of the 64 and keeps the length, so the archive still has a valid structure
    // and only the entry's recorded checksum no longer fits.
    bytes[stored + 10] = 'R';
    std::ofstream(archive, std::ios::binary) << bytes;

    auto target = scratch.makeFolder("target");
    try {
        ZipArchive::extract(file(archive), file(target));
        ADD_FAILURE() << "extracted";
    } catch (const ArchiveError& error) {
        EXPECT_EQ(error.kind(), ArchiveError::Kind::damaged) << error.what();
    }
    // A missing file and a file that isn't an archive need only raise some ArchiveError; the kind
    // is left open.
    EXPECT_THROW(ZipArchive::extract(file(scratch / "missing.zip"), file(target)), ArchiveError);
    std::ofstream(scratch / "not.zip") << "not an archive";
    EXPECT_THROW(ZipArchive::extract(file(scratch / "not.zip"), file(target)), ArchiveError);
}

TEST(Shell, ArchivesAndUnarchivesBesideItself)
{
    ScratchFolder scratch;
    // The spaces in the names and the quotes in the content would expose quoting mistakes on the
    // way through.
    scratch.write("My Site/index.html", "<p>it's \"quoted\"</p>");
    auto archive = scratch / "dl folder" / "My Site.zip";
    fs::create_directories(archive.parent_path());
    ASSERT_TRUE(Shell::archiveURL(file(scratch / "My Site"), file(archive)));
    EXPECT_EQ(entryNames(archive), (std::vector<std::string> { "My Site/", "My Site/index.html" }));

    // Unpacks into "dl folder", where the archive lies, and not next to the original "My Site"
    // folder, so the file read below can only come from the archive.
    ASSERT_TRUE(Shell::unarchiveURL(file(archive)));
    EXPECT_EQ(readFile(scratch / "dl folder/My Site/index.html"), "<p>it's \"quoted\"</p>");
}

TEST(Shell, ReportsFailure)
{
    ScratchFolder scratch;
    TestSupport::CapturedLines captured;
    auto status = Shell::unarchiveURL(file(scratch / "missing.zip"));
    std::string printed = captured.take();
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.errorText.empty());
    // The expected line has no space after the colon, and the printed text must equal the one
    // returned in the status.
    EXPECT_EQ(printed, "Unexpected error:" + status.errorText + "\n");

    EXPECT_FALSE(Shell::archiveURL(file(scratch / "missing"), file(scratch / "a.zip")));
    EXPECT_FALSE(Shell::createIcnsFromIconset(file(scratch / "Missing.iconset")));
    // Takes the lines printed by the two failing calls, whose wording isn't checked.
    captured.take();
}

namespace {

// Builds just the start of a PNG: the signature and a header chunk with the given size. There is
// no image data, and "CRC!" merely fills the place of the checksum, so the icon code must get by
// with the header.
std::string fakePNG(std::uint32_t size)
{
    std::string png = "\x89PNG\r\n\x1a\n";
    // The length is passed explicitly because the text starts with zero bytes, at which a plain C
    // string would end.
    png += std::string("\0\0\0\x0dIHDR", 8);
    // Writes width and then height, both equal to size, with the highest byte first: 1024 becomes
    // 0, 0, 4, 0.
    for (int i = 0; i < 2; ++i)
        png += { char(size >> 24), char(size >> 16), char(size >> 8), char(size) };
    png += std::string("\x08\x06\0\0\0", 5) + "CRC!";
    return png;
}

}

TEST(Shell, MakesAnIconFileFromAnIconSet)
{
    ScratchFolder scratch;
    scratch.write("App.iconset/icon_16x16.png", fakePNG(16));
    scratch.write("App.iconset/icon_16x16@2x.png", fakePNG(32));
    scratch.write("App.iconset/icon_512x512@2x.png", fakePNG(1024));
    ASSERT_TRUE(Shell::createIcnsFromIconset(file(scratch / "App.iconset")));

    std::string icns = readFile(scratch / "App.icns");
    // Reads a 32-bit number with the highest byte first. Each char passes through uint8_t because
    // a signed char above 127 would otherwise spread its sign bits over the result.
    auto be32 = [&](size_t at) {
        return (std::uint32_t(std::uint8_t(icns[at])) << 24) | (std::uint32_t(std::uint8_t(icns[at + 1])) << 16)
            | (std::uint32_t(std::uint8_t(icns[at + 2])) << 8) | std::uint32_t(std::uint8_t(icns[at + 3]));
    };
    ASSERT_GE(icns.size(), 8u);
    EXPECT_EQ(icns.substr(0, 4), "icns");
    // The length in the file header counts the whole file, including the 8 header bytes.
    EXPECT_EQ(be32(4), icns.size());
    std::vector<std::string> types;
    // Each entry has a 4-byte type, a 4-byte length and then its data. The length includes those 8
    // bytes, so adding it leads straight to the next entry.
    for (size_t at = 8; at + 8 <= icns.size(); at += be32(at + 4)) {
        types.push_back(icns.substr(at, 4));
        EXPECT_EQ(icns.substr(at + 8, 4), "\x89PNG");
    }
    // Expected in order for 16x16, 16x16@2x and 512x512@2x. The 32-pixel image gets ic11 since it
    // was supplied as the double-resolution version of 16x16.
    EXPECT_EQ(types, (std::vector<std::string> { "icp4", "ic11", "ic10" }));

    scratch.write("Bad.iconset/icon_32x32.png", fakePNG(16)); // wrong size for its name
    TestSupport::CapturedLines captured;
    auto status = Shell::createIcnsFromIconset(file(scratch / "Bad.iconset"));
    captured.take();
    EXPECT_FALSE(status);
    // The message must state the size found in the image, 16x16, and not just the file name, which
    // says 32x32.
    EXPECT_NE(status.errorText.find("16x16"), std::string::npos) << status.errorText;
    // A rejected icon set must not leave an output file behind.
    EXPECT_FALSE(fs::exists(scratch / "Bad.icns"));
}
