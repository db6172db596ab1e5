/*
 * Checks the URL helpers, temporary folders and web links against real files in a scratch folder
 * and against literal URLs. Most tests are tables: a row pairs an input with its expected result,
 * often with the function to call, and the loop prints the input or a description when a row
 * fails. The listing tests share a fixture that builds a small tree and turns the returned URLs
 * back into names relative to its root. The folder and link tests further down work on the file
 * system directly, and the last test puts back the shared link it replaces.
 */
#include "TNZelvoExtensions/TemporaryFolders.h"
#include "TNZelvoExtensions/URLHelpers.h"
#include "TNZelvoExtensions/WebLinks.h"

#include "files/PrivateFolder.h"
#include <TestSupport/Files.h>

#include <Platform/URLError.h>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using TestSupport::ScratchFolder;

using namespace TNZelvoExtensions;
using Platform::URL;
namespace fs = std::filesystem;

namespace {

// The parse result is dereferenced without a check, so the text must be a URL that parses.
URL web(const char* text) { return *URL::parse(text); }
// The disk decides on the trailing slash: an existing folder gets one, a file or missing path does
// not. Create the item before building its URL wherever the slash matters.
URL file(const fs::path& path) { return URL::fileURL(path, URL::DirectoryHint::checkFileSystem); }

// root/{a.txt, .hidden, .hiddenFolder/x, sub/inner.txt, Pack.zelvopack/Contents/x.json}
struct ListingFixture {
    // Members are initialized in declaration order, so scratch has to stay above root, whose
    // initializer calls it.
    ScratchFolder scratch;
    fs::path root = scratch.makeFolder("root");
    // The nested writes name folders that nothing here makes first, so they count on write
    // creating the missing parents.
    ListingFixture()
    {
        scratch.write("root/a.txt", "a");
        scratch.write("root/.hidden", "h");
        scratch.write("root/.hiddenFolder/x", "x");
        scratch.write("root/sub/inner.txt", "i");
        scratch.write("root/Pack.zelvopack/Contents/x.json", "{}");
    }
    // Paths relative to root; a trailing "/" marks a folder.
    std::vector<std::string> relative(const std::vector<URL>& urls) const
    {
        std::vector<std::string> names;
        // root exists by now, so the prefix ends in "/" and root/a.txt comes out as "a.txt" rather
        // than "/a.txt".
        std::string prefix = file(root).absoluteString();
        for (const auto& url : urls) {
            std::string text = url.absoluteString();
            // Text outside root is kept whole, which is how the web link row can expect its full
            // address.
            names.push_back(text.starts_with(prefix) ? text.substr(prefix.size()) : text);
        }
        return names;
    }
};

}

// The lists are compared element by element, so the rows fix the order as well as the contents:
// "Pack.zelvopack/" precedes "a.txt" because capitals sort first. A URL that cannot be listed,
// whether a file, a missing path, a package or a web link, yields itself as the one entry.
TEST(URLHelpers, ListsFolders)
{
    ListingFixture fixture;
    const auto& root = fixture.root;
    using Lister = std::function<std::vector<URL>(const URL&)>;
    struct Row {
        const char* what;
        Lister list;
        URL url;
        std::vector<std::string> expected;
    };
    std::string missing = file(root / "missing").absoluteString();
    std::string pack = file(root / "Pack.zelvopack").absoluteString();
    const Row rows[] = {
        { "top level skips hidden items", topLevelURLs, file(root), { "Pack.zelvopack/", "a.txt", "sub/" } },
        { "top level of a file is the file", topLevelURLs, file(root / "a.txt"), { "a.txt" } },
        { "top level of a missing path is the path", topLevelURLs, file(root / "missing"), { "missing" } },
        { "top level of a package is the package", topLevelURLs, file(root / "Pack.zelvopack"), { "Pack.zelvopack/" } },
        { "top level of a web link is the link", topLevelURLs, web("https://example.com/a"), { "https://example.com/a" } },
        { "all enters packages, skips hidden items", allURLs, file(root),
            { "Pack.zelvopack/", "Pack.zelvopack/Contents/", "Pack.zelvopack/Contents/x.json", "a.txt", "sub/", "sub/inner.txt" } },
        { "all of a file is the file", allURLs, file(root / "a.txt"), { "a.txt" } },
        { "all of a missing path is the path", allURLs, file(root / "missing"), { "missing" } },
        { "directories include hidden ones", directories, file(root), { ".hiddenFolder/", "Pack.zelvopack/", "sub/" } },
        { "files include hidden ones", files, file(root), { ".hidden", "a.txt" } },
    };
    for (const auto& row : rows)
        EXPECT_EQ(fixture.relative(row.list(row.url)), row.expected) << row.what;
}

// The expectations run as soon as sink returns, so the whole listing and its completion must
// arrive synchronously. The flag turns true only on a completion without failure.
TEST(URLHelpers, EachURLEmitsTheListingThenFinishes)
{
    ListingFixture fixture;
    std::vector<URL> emitted;
    bool finished = false;
    auto token = eachURL(file(fixture.root)).sink([&](const URL& url) { emitted.push_back(url); },
        [&](const Platform::Completion& completion) { finished = !completion.isFailure(); });
    EXPECT_EQ(emitted, allURLs(file(fixture.root)));
    EXPECT_TRUE(finished);
}

// The entries must come back under the target. Had they been named through the link, relative
// would find no matching prefix and leave them as full URLs.
TEST(URLHelpers, ListingFollowsALinkedFolderToItsTarget)
{
    ListingFixture fixture;
    fs::create_directory_symlink(fixture.root, fixture.scratch / "link");
    EXPECT_EQ(fixture.relative(topLevelURLs(file(fixture.scratch / "link"))),
        (std::vector<std::string> { "Pack.zelvopack/", "a.txt", "sub/" }));
}

TEST(URLHelpers, FolderEntriesOfAWebLinkFailWithBadURL)
{
    for (auto list : { directories, files }) {
        // A try block is used instead of EXPECT_THROW because the error code has to be read.
        // ADD_FAILURE covers the case where nothing is thrown, which would otherwise pass
        // unnoticed.
        try {
            list(web("https://example.com/folder/"));
            ADD_FAILURE() << "no error";
        } catch (const Platform::URLError& error) {
            EXPECT_EQ(error.code(), Platform::URLError::Code::badURL);
        }
    }
    // A file URL gets past the badURL case, so a missing folder surfaces as an error of the file
    // system instead.
    EXPECT_THROW(files(URL::fileURL(std::string_view("/nonexistent-folder-for-test"))), fs::filesystem_error);
}

// A folder counts as a package either by its extension or by the flag that setRepresentsPackage
// stores. The extension alone is not enough: the plain file "file.zelvopack" is no package.
TEST(URLHelpers, PackageFlag)
{
    ScratchFolder scratch;
    auto folder = scratch.makeFolder("Plain");
    EXPECT_FALSE(isPackage(file(folder)));
    EXPECT_TRUE(isPackage(file(scratch.makeFolder("x.zelvopack"))));
    EXPECT_FALSE(isPackage(file(scratch.write("file.zelvopack", ""))));
    EXPECT_NO_THROW(setRepresentsPackage(file(scratch / "missing")));
    // Storing the flag needs user attributes, so a probe is written first. The checks above have
    // already run when the test skips here.
    if (setxattr(folder.c_str(), "user.probe", "1", 1, 0) != 0)
        GTEST_SKIP() << "this file system keeps no user attributes";
    setRepresentsPackage(file(folder));
    EXPECT_TRUE(isPackage(file(folder)));
    // Once flagged, the folder is opaque to the top-level listing and is returned itself, like a
    // folder with the package extension.
    EXPECT_EQ(topLevelURLs(file(folder)), std::vector<URL> { file(folder) });
}

TEST(URLHelpers, FileKinds)
{
    using Test = bool (*)(const URL&);
    struct Row {
        const char* name;
        Test test;
        bool expected;
    };
    // The extension must follow a dot and match in case, so "html" and "index.HTML" are both
    // refused. The banner row goes by the start of the name, again with case: "bannerLayer-1.png"
    // passes, "BannerLayer.png" does not.
    const Row rows[] = {
        { "index.htm", isHTML, true },
        { "index.html", isHTML, true },
        { "index.HTML", isHTML, false },
        { "index.xhtml", isHTML, false },
        { "html", isHTML, false },
        { "a.php", isPHP, true },
        { "a.css", isCSS, true },
        { "a.scss", isSCSS, true },
        { "a.css", isSCSS, false },
        { "a.js", isJS, true },
        { "a.json", isJS, false },
        { "Basic.zelvopack", isElementPack, true },
        { "Basic.zelvopack", isDevPack, false },
        { "Basic.zelvodevpack", isDevPack, true },
        { "bannerLayer-1.png", isBannerLayer, true },
        { "BannerLayer.png", isBannerLayer, false },
    };
    for (const auto& row : rows) {
        // Nothing is created under /site, because these kinds are decided by the name alone.
        // isPackage differs in that it wants a real folder.
        URL url = URL::fileURL(fs::path("/site") / row.name);
        EXPECT_EQ(row.test(url), row.expected) << row.name;
    }
}

TEST(URLHelpers, Names)
{
    struct Row {
        const char* name;
        const char* basename;
        const char* title;
    };
    // The basename loses only its last extension, so "a.tar.gz" gives "a.tar". The title drops
    // everything through the first white space and keeps the extension: "hero Big Banner.json"
    // gives "Big Banner.json". With no white space the whole name is the title, and a leading
    // space counts as an empty first word.
    const Row rows[] = {
        { "hero Big Banner.json", "hero Big Banner", "Big Banner.json" },
        { "Single", "Single", "Single" },
        { " lead.json", " lead", "lead.json" },
        { "a.tar.gz", "a.tar", "a.tar.gz" },
        { "word\u00A0rest", "word\u00A0rest", "rest" }, // a no-break space is white space too
        { "tab\there", "tab\there", "here" },
    };
    for (const auto& row : rows) {
        URL url = URL::fileURL(fs::path("/presets") / row.name);
        EXPECT_EQ(basename(url), row.basename) << row.name;
        EXPECT_EQ(customElementTitle(url), row.title) << row.name;
    }
    // The spaces in the appended folder name appear as %20 in the absolute string.
    EXPECT_EQ(CustomElementPresets(web("file:///app/")).absoluteString(), "file:///app/Custom%20Element%20Presets");
    EXPECT_EQ(componentAssets(Contents(web("file:///p.zelvopack/"))).path(), "/p.zelvopack/Contents/componentAssets");
}

TEST(URLHelpers, VideoLinks)
{
    using Extractor = std::optional<std::string> (*)(const URL&);
    struct Row {
        const char* url;
        Extractor extract;
        std::optional<std::string> expected;
    };
    // The v and list values are found by name wherever they stand in the query, while a short
    // youtu.be link carries the video in its path. A bare "v" without a value gives no identifier
    // rather than an empty one. For Vimeo the last path component counts, so /channels/staff/123
    // gives "123".
    const Row rows[] = {
        { "https://www.youtube.com/watch?v=abc", youtubeVideoId, "abc" },
        { "https://www.youtube.com/watch?list=x&v=abc", youtubeVideoId, "abc" },
        { "https://www.youtube.com/watch?list=x", youtubeVideoId, std::nullopt },
        { "https://www.youtube.com/watch?v", youtubeVideoId, std::nullopt },
        { "https://www.youtube.com/embed/abc", youtubeVideoId, std::nullopt },
        { "https://youtu.be/abc", youtubeVideoId, "abc" },
        { "https://youtu.be", youtubeVideoId, std::nullopt },
        { "https://youtu.be/", youtubeVideoId, std::nullopt },
        { "https://example.com/watch?v=abc", youtubeVideoId, std::nullopt },
        { "https://www.youtube.com/playlist?list=PL1", youtubePlaylistId, "PL1" },
        { "https://www.youtube.com/watch?v=abc&list=PL2", youtubePlaylistId, "PL2" },
        { "https://youtu.be/abc?list=PL3", youtubePlaylistId, std::nullopt },
        { "https://vimeo.com/channels/staff/123", vimeoVideoId, "123" },
        { "https://vimeo.com/showcase/456", vimeoPlaylistId, "456" },
        { "https://player.vimeo.com/video/789", vimeoVideoId, "789" },
        { "https://vimeo.com", vimeoVideoId, std::nullopt },
        { "https://example.com/123", vimeoVideoId, std::nullopt },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.extract(web(row.url)), row.expected) << row.url;

    using Test = bool (*)(const URL&);
    struct TestRow {
        const char* url;
        Test test;
        bool expected;
    };
    // The tests and the extractors do not agree on every link: "watch?list=x&v=abc" yields the
    // identifier "abc" above but is not a video here. A showcase link passes as both a Vimeo video
    // and a Vimeo playlist. The "youtuXbe" row makes sure that the dot in the host is matched
    // literally.
    const TestRow tests[] = {
        { "https://www.youtube.com/watch?v=abc", isYoutubeVideo, true },
        { "https://www.youtube.com/watch?list=x&v=abc", isYoutubeVideo, false }, // the pattern wants v first
        { "https://youtu.be/abc", isYoutubeVideo, true },
        { "https://youtuXbe/abc", isYoutubeVideo, false },
        { "https://www.youtube.com/playlist?list=P", isYoutubePlaylist, true },
        { "https://www.youtube.com/playlist?list=", isYoutubePlaylist, false },
        { "https://vimeo.com/123", isVimeoVideo, true },
        { "https://vimeo.com/channels/staff/123", isVimeoVideo, true },
        { "https://vimeo.com/showcase/456", isVimeoVideo, true },
        { "https://vimeo.com/about", isVimeoVideo, false },
        { "https://vimeo.com/showcase/456", isVimeoPlaylist, true },
        { "https://vimeo.com/showcase/x456", isVimeoPlaylist, false },
    };
    for (const auto& row : tests)
        EXPECT_EQ(row.test(web(row.url)), row.expected) << row.url;
}

TEST(URLHelpers, MIMETypes)
{
    struct Row {
        const char* name;
        const char* mimeType;
    };
    // Extensions match without regard to case here, unlike in FileKinds. An unknown or absent
    // extension falls back to application/octet-stream. The "level.wad" row passes only where the
    // system's database lists that extension.
    const Row rows[] = {
        { "photo.png", "image/png" },
        { "photo.JPG", "image/jpeg" },
        { "index.html", "text/html" },
        { "font.woff2", "font/woff2" },
        { "level.wad", "application/x-doom-wad" }, // known only to the system's MIME database
        { "data.unknownextension", "application/octet-stream" },
        { "README", "application/octet-stream" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(mimeType(URL::fileURL(fs::path("/x") / row.name)), row.mimeType) << row.name;

    EXPECT_TRUE(contains(URL::fileURL(std::string_view("/x/a.png")), Platform::UTType::image()));
    EXPECT_FALSE(contains(URL::fileURL(std::string_view("/x/a.png")), Platform::UTType::text()));
    EXPECT_TRUE(contains(URL::fileURL(std::string_view("/x/a.xcf")), Platform::UTType::image())); // dynamic image/ type
    // A file with an unknown extension still has a type, and that type conforms to the general
    // data type.
    EXPECT_TRUE(contains(URL::fileURL(std::string_view("/x/a.unknownextension")), Platform::UTType::data()));
}

TEST(URLHelpers, SizesAndDates)
{
    ScratchFolder scratch;
    // One missing file shows both styles of failure: the size is 0 and the optional dates are
    // empty, while getFileModificationDate throws badURL.
    URL missing = file(scratch / "missing.txt");
    EXPECT_EQ(fileSize(missing), 0u);
    EXPECT_EQ(prettySize(missing), "No file");
    EXPECT_FALSE(fileModificationDate(missing));
    EXPECT_FALSE(fileCreationDate(missing));
    try {
        getFileModificationDate(missing);
        ADD_FAILURE() << "no error";
    } catch (const Platform::URLError& error) {
        EXPECT_EQ(error.code(), Platform::URLError::Code::badURL);
    }

    URL present = file(scratch.write("present.txt", std::string(1536, 'x')));
    EXPECT_EQ(fileSize(present), 1536u);
    EXPECT_EQ(prettySize(present), "2 KB");
    auto modified = getFileModificationDate(present);
    EXPECT_EQ(fileModificationDate(present), modified);
    // The tolerance of 60 seconds leaves room for a slow run between writing the file and reading
    // the clock.
    EXPECT_NEAR(modified.timeIntervalSinceReferenceDate, Platform::Date::now().timeIntervalSinceReferenceDate, 60);

    struct Row {
        std::uint64_t bytes;
        const char* text;
    };
    // Units step by 1024, and the precision grows with the unit. 1536 / 1024 = 1.5 is rounded to
    // "2 KB", 1572864 / 1048576 stays "1.5 MB", and 2416967680 / 1073741824 = 2.25098 becomes
    // "2.25 GB". Trailing zeros are dropped, as in "1 MB".
    const Row rows[] = {
        { 0, "0 bytes" }, { 1, "1 byte" }, { 1023, "1023 bytes" }, { 1024, "1 KB" }, { 1536, "2 KB" },
        { 1048576, "1 MB" }, { 1572864, "1.5 MB" }, { 2416967680, "2.25 GB" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(formatByteCount(row.bytes), row.text) << row.bytes;
}

TEST(URLHelpers, CreateAndRemove)
{
    ScratchFolder scratch;
    // Neither "a" nor "b" exists yet, so create has to make the parent too.
    URL folder = file(scratch / "a" / "b");
    // Comparing addresses proves that create hands back its own argument and not a copy.
    EXPECT_EQ(&create(folder), &folder);
    EXPECT_TRUE(isDirectoryURL(folder));
    EXPECT_NO_THROW(create(folder)); // an existing folder is no error
    EXPECT_THROW(create(file(scratch.write("plain", "x"))), fs::filesystem_error);

    scratch.write("a/b/c/d.txt", "d");
    // The whole tree goes, including b/c/d.txt. A second removal finds nothing and throws, so
    // callers cannot treat remove as repeatable.
    remove(file(scratch / "a"));
    EXPECT_FALSE(exists(file(scratch / "a")));
    EXPECT_THROW(remove(file(scratch / "a")), fs::filesystem_error);
}

// `isDirectory` reads the item's own folder flag, as the platform's resource value does; `isDirectoryURL`
// follows a link to where it points.
TEST(URLHelpers, FolderFlagsOfLinks)
{
    ScratchFolder scratch;
    URL folder = file(scratch / "real");
    create(folder);
    fs::create_directory_symlink(scratch / "real", scratch / "link");
    URL link = file(scratch / "link");
    URL plain = file(scratch.write("plain", "x"));
    EXPECT_TRUE(isDirectory(folder));
    EXPECT_FALSE(isDirectory(link));
    EXPECT_TRUE(isDirectoryURL(link));
    EXPECT_FALSE(isDirectory(plain));
    // A missing item answers false and raises no error.
    EXPECT_FALSE(isDirectory(file(scratch / "missing")));
}

TEST(TemporaryFolders, LiveInAPrivatePerUserFolder)
{
    URL folder = applicationTempDir();
    EXPECT_TRUE(folder.hasDirectoryPath());
    EXPECT_EQ(folder.lastPathComponent(), "com.dizadivevazezor.tavrinzelvo");
    EXPECT_EQ(editorDir(), folder);
    EXPECT_TRUE(isDirectoryURL(folder));
    struct stat info {};
    // lstat examines the parent entry itself, so a symbolic link there would not be judged by its
    // target. The assertion stops the test on failure, since info would hold no real data.
    ASSERT_EQ(lstat(folder.deletingLastPathComponent().fileSystemPath().c_str(), &info), 0);
    // The mask keeps the group and other bits: 0700 leaves 0, while 0750 would leave 050 and fail.
    EXPECT_EQ(info.st_mode & 077, 0u);
    EXPECT_EQ(info.st_uid, geteuid());

    URL first = tempFile(), second = tempFile();
    EXPECT_NE(first, second);
    EXPECT_EQ(first.deletingLastPathComponent(), folder);
    std::string name = first.lastPathComponent();
    // The name has the UUID layout 8-4-4-4-12, which is 32 digits and 4 dashes. The size is
    // asserted because the loop relies on the fixed dash positions.
    ASSERT_EQ(name.size(), 36u);
    for (size_t i = 0; i < name.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // "&&" binds tighter than "?:", so every position other than a dash needs a hexadecimal
        // digit that is not lower case.
        EXPECT_TRUE(dash ? name[i] == '-' : std::isxdigit(static_cast<unsigned char>(name[i])) && !std::islower(name[i])) << name;
    }
}

TEST(TemporaryFolders, RefusesABaseOthersCouldTamperWith)
{
    ScratchFolder scratch;
    auto open = scratch.makeFolder("open");
    // Everyone may write to this base, so it must be refused before anything is created inside it.
    fs::permissions(open, fs::perms::all);
    EXPECT_THROW(makePrivateFolder(open, "app"), fs::filesystem_error);
    EXPECT_FALSE(fs::exists(open / "app"));

    auto closed = scratch.makeFolder("closed");
    // The base itself is acceptable now, which leaves the link at "app" as the only reason to
    // refuse.
    fs::permissions(closed, fs::perms::owner_all);
    fs::create_directory_symlink("/", closed / "app"); // a planted link instead of the folder
    EXPECT_THROW(makePrivateFolder(closed, "app"), fs::filesystem_error);
    // The target of this link is private, so the refusal comes from the base being a link. The
    // name "x" is used because "app" is already taken there.
    fs::create_directory_symlink(closed, scratch / "linkedBase");
    EXPECT_THROW(makePrivateFolder(scratch / "linkedBase", "x"), fs::filesystem_error);

    // Here the base does not exist, and makePrivateFolder creates both levels, the base with
    // access for its owner only.
    auto made = makePrivateFolder(scratch / "fresh", "app");
    EXPECT_TRUE(fs::is_directory(made));
    EXPECT_EQ(fs::status(scratch / "fresh").permissions(), fs::perms::owner_all);
}

TEST(WebLinks, DefaultsAndReplacement)
{
    EXPECT_EQ(webLink(WebLink::manual).path(), "/zelvo/manual");
    EXPECT_EQ(webLink(WebLink::communityBetaFeedback).path(), "/c/tavrin-zelvo/beta-feedback");
    EXPECT_EQ(webLink(WebLink::community).path(), "");
    // The loop runs over the enumerators by number, so it relies on unsplash being the last one
    // and on the values having no gaps. A link added after it would escape these checks.
    for (int link = 0; link <= static_cast<int>(WebLink::unsplash); ++link) {
        URL url = webLink(static_cast<WebLink>(link));
        EXPECT_EQ(url.scheme(), "https");
        EXPECT_FALSE(url.query());
    }
    // setWebLink changes what later webLink calls return, so the original is saved and put back.
    // The check in between is an EXPECT, which lets the restoring line run even when it fails.
    URL original = webLink(WebLink::forum);
    setWebLink(WebLink::forum, web("https://forum.example.org/"));
    EXPECT_EQ(webLink(WebLink::forum).absoluteString(), "https://forum.example.org/");
    setWebLink(WebLink::forum, original);
}
