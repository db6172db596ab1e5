#include "Platform/URL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

using Platform::URL;
using Hint = Platform::URL::DirectoryHint;

namespace {

URL web(std::string_view text)
{
    auto url = URL::parse(text);
    EXPECT_TRUE(url) << text;
    return url.value_or(URL());
}

struct TempFolder {
    std::filesystem::path path;
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "url-tests-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

}

TEST(URL, ParsesTheParts)
{
    struct Row {
        const char* what;
        const char* text;
        const char* scheme;
        std::optional<std::string> host;
        std::optional<int> port;
        const char* path;
        std::optional<std::string> query;
        std::optional<std::string> fragment;
    };
    const Row rows[] = {
        { "web URL, every part", "https://www.example.com:8080/a/b%20c.html?x=1&y#top", "https", "www.example.com", 8080,
          "/a/b c.html", "x=1&y", "top" },
        { "no path stays without one", "https://example.com", "https", "example.com", std::nullopt, "", std::nullopt,
          std::nullopt },
        { "root path", "https://example.com/", "https", "example.com", std::nullopt, "/", std::nullopt, std::nullopt },
        { "query without path", "https://youtu.be?v=1", "https", "youtu.be", std::nullopt, "", "v=1", std::nullopt },
        { "scheme lower-cased", "HTTPS://Example.com/A", "https", "Example.com", std::nullopt, "/A", std::nullopt,
          std::nullopt },
        { "dots kept as written", "https://x.org/a/../b", "https", "x.org", std::nullopt, "/a/../b", std::nullopt,
          std::nullopt },
        { "file URL", "file:///tmp/a%20b/c.txt", "file", std::nullopt, std::nullopt, "/tmp/a b/c.txt", std::nullopt,
          std::nullopt },
        { "file URL with localhost", "file://localhost/etc/hosts", "file", std::nullopt, std::nullopt, "/etc/hosts",
          std::nullopt, std::nullopt },
        { "file URL with one slash", "file:/etc/hosts", "file", std::nullopt, std::nullopt, "/etc/hosts", std::nullopt,
          std::nullopt },
        { "opaque mail address", "mailto:someone@example.com?subject=Hi", "mailto", std::nullopt, std::nullopt,
          "someone@example.com", "subject=Hi", std::nullopt },
        { "IPv6 host", "http://[::1]:3000/mcp", "http", "[::1]", 3000, "/mcp", std::nullopt, std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto url = URL::parse(row.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->scheme(), row.scheme);
        EXPECT_EQ(url->host(), row.host);
        EXPECT_EQ(url->port(), row.port);
        EXPECT_EQ(url->path(), row.path);
        EXPECT_EQ(url->query(), row.query);
        EXPECT_EQ(url->fragment(), row.fragment);
    }
}

TEST(URL, AbsoluteStringRoundTrips)
{
    for (const char* text : { "https://example.com", "https://example.com/", "https://u:p%40@example.com:81/a%2Fb/c?q=%20#f",
             "file:///tmp/a%20b/", "mailto:a@b.c", "tel:+41441234567", "http://[::1]:3000/mcp" }) {
        EXPECT_EQ(web(text).absoluteString(), text);
    }
    EXPECT_EQ(web("https://u:p%40@x.com/").password(), "p@");
}

TEST(URL, RefusesTextsThatAreNoURL)
{
    for (const char* text : { "", "example.com/a", "/tmp/a", "://x", "1http://x.com", "https://exa mple.com/",
             "https://x.com/a b", "https://x.com:99999/", "https://", "mailto:a b@c.d", "file://otherhost/a", "file:relative" }) {
        EXPECT_FALSE(URL::parse(text)) << text;
    }
}

TEST(URL, ResolvesReferencesAgainstABase)
{
    URL base = web("https://example.com/docs/guide/page.html?x=1#top");
    struct Row {
        const char* reference;
        const char* expected;
    };
    const Row rows[] = {
        { "other.html", "https://example.com/docs/guide/other.html" },
        { "../index.html", "https://example.com/docs/index.html" },
        { "/root.css", "https://example.com/root.css" },
        { "//cdn.example.org/x.js", "https://cdn.example.org/x.js" },
        { "?y=2", "https://example.com/docs/guide/page.html?y=2" },
        { "mailto:a@b.c", "mailto:a@b.c" },
    };
    for (const auto& row : rows) {
        auto url = URL::parse(row.reference, base);
        ASSERT_TRUE(url) << row.reference;
        EXPECT_EQ(url->absoluteString(), row.expected) << row.reference;
    }
    EXPECT_EQ(URL::parse("a.html", web("https://example.com"))->absoluteString(), "https://example.com/a.html");
    EXPECT_FALSE(URL::parse("a.html", web("mailto:a@b.c")));
    EXPECT_FALSE(URL::parse("a.html", URL()));
}

TEST(URL, FileURLsFromPaths)
{
    struct Row {
        const char* path;
        Hint hint;
        const char* absolute;
    };
    const Row rows[] = {
        { "/tmp/a b/ü#?%.txt", Hint::inferFromPath, "file:///tmp/a%20b/%C3%BC%23%3F%25.txt" },
        { "/tmp/folder/", Hint::inferFromPath, "file:///tmp/folder/" },
        { "/tmp/folder", Hint::isDirectory, "file:///tmp/folder/" },
        { "/tmp/folder/", Hint::notDirectory, "file:///tmp/folder" },
        { "//tmp///x//", Hint::inferFromPath, "file:///tmp/x/" },
        { "/", Hint::notDirectory, "file:///" },
        { "/tmp/./a/../b", Hint::inferFromPath, "file:///tmp/./a/../b" },
    };
    for (const auto& row : rows) {
        URL url = URL::fileURL(row.path, row.hint);
        EXPECT_EQ(url.absoluteString(), row.absolute) << row.path;
        EXPECT_EQ(URL::fileURL(std::string(row.path), row.hint), url) << row.path;
        EXPECT_TRUE(url.isFileURL());
        // The text form parses back to the same URL.
        EXPECT_EQ(URL::parse(url.absoluteString()), url) << row.path;
    }
    EXPECT_EQ(URL::fileURL("/tmp/a b/ü#?%.txt").path(), "/tmp/a b/ü#?%.txt");
    EXPECT_EQ(URL::fileURL(std::string_view("/tmp/folder/")).fileSystemPath(), std::filesystem::path("/tmp/folder"));

    auto cwd = std::filesystem::current_path();
    EXPECT_EQ(URL::fileURL(std::string_view("rel/x.txt")).path(), (cwd / "rel/x.txt").string());
    EXPECT_TRUE(URL::fileURL(std::string_view("")).hasDirectoryPath());
}

TEST(URL, DirectoryHintFromTheFileSystem)
{
    TempFolder temp;
    std::filesystem::create_directory(temp.path / "sub");
    std::ofstream(temp.path / "file.txt") << "x";
    URL folder = URL::fileURL(temp.path, Hint::checkFileSystem);
    EXPECT_TRUE(folder.hasDirectoryPath());
    EXPECT_TRUE(folder.appendingPathComponent("sub", Hint::checkFileSystem).hasDirectoryPath());
    EXPECT_FALSE(folder.appendingPathComponent("file.txt", Hint::checkFileSystem).hasDirectoryPath());
    EXPECT_FALSE(folder.appendingPathComponent("missing", Hint::checkFileSystem).hasDirectoryPath());
}

TEST(URL, PathComponentsAndExtensions)
{
    struct Row {
        const char* url;
        std::vector<std::string> components;
        const char* last;
        const char* extension;
    };
    const Row rows[] = {
        { "file:///a/b.tar.gz", { "/", "a", "b.tar.gz" }, "b.tar.gz", "gz" },
        { "file:///a/b/", { "/", "a", "b" }, "b", "" },
        { "file:///", { "/" }, "/", "" },
        { "file:///a/.hidden", { "/", "a", ".hidden" }, ".hidden", "" },
        { "file:///a/name.", { "/", "a", "name." }, "name.", "" },
        { "file:///a/page.HTML", { "/", "a", "page.HTML" }, "page.HTML", "HTML" },
        { "https://x.com/a%2Fb/c%20d.png?x=1.y", { "/", "a/b", "c d.png" }, "c d.png", "png" },
        { "https://x.com", {}, "", "" },
    };
    for (const auto& row : rows) {
        URL url = web(row.url);
        EXPECT_EQ(url.pathComponents(), row.components) << row.url;
        EXPECT_EQ(url.lastPathComponent(), row.last) << row.url;
        EXPECT_EQ(url.pathExtension(), row.extension) << row.url;
    }
}

TEST(URL, EditsThePath)
{
    struct Row {
        const char* what;
        URL result;
        const char* expected;
    };
    const Row rows[] = {
        { "append to file", web("file:///a/b").appendingPathComponent("c d"), "file:///a/b/c%20d" },
        { "append to folder", web("file:///a/b/").appendingPathComponent("c"), "file:///a/b/c" },
        { "append a folder", web("file:///a").appendingPathComponent("c", Hint::isDirectory), "file:///a/c/" },
        { "append with slashes inside", web("file:///a").appendingPathComponent("b/c/"), "file:///a/b/c/" },
        { "append nothing", web("file:///a").appendingPathComponent(""), "file:///a" },
        { "append to host only", web("https://x.com").appendingPathComponent("p"), "https://x.com/p" },
        { "append keeps the query", web("https://x.com/a?q=1").appendingPathComponent("b"), "https://x.com/a/b?q=1" },
        { "append a slash-looking name", web("file:///a").appendingPathComponent("100%"), "file:///a/100%25" },
        { "add extension", web("file:///a/b").appendingPathExtension("zip"), "file:///a/b.zip" },
        { "add extension to folder", web("file:///a/b/").appendingPathExtension("zip"), "file:///a/b.zip/" },
        { "add extension to root", web("file:///").appendingPathExtension("zip"), "file:///" },
        { "delete last of file", web("file:///a/b").deletingLastPathComponent(), "file:///a/" },
        { "delete last of folder", web("file:///a/b/").deletingLastPathComponent(), "file:///a/" },
        { "delete last to root", web("file:///a").deletingLastPathComponent(), "file:///" },
        { "delete last of root", web("file:///").deletingLastPathComponent(), "file:///" },
        { "delete extension", web("file:///a/b.tar.gz").deletingPathExtension(), "file:///a/b.tar" },
        { "delete extension of folder", web("file:///a/b.pack/").deletingPathExtension(), "file:///a/b/" },
        { "delete extension of hidden", web("file:///a/.hidden").deletingPathExtension(), "file:///a/.hidden" },
        { "delete extension, dot in folder", web("file:///a.d/b").deletingPathExtension(), "file:///a.d/b" },
        { "standardise", web("file:///a/./b/../c").standardized(), "file:///a/c" },
        { "standardise to folder", web("file:///a/b/..").standardized(), "file:///a/" },
        { "standardise above root", web("https://x.com/../../a").standardized(), "https://x.com/a" },
        { "standardise keeps folder", web("file:///a/./b/").standardized(), "file:///a/b/" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.result.absoluteString(), row.expected) << row.what;
}

TEST(URL, ResolvesSymbolicLinks)
{
    TempFolder temp;
    auto real = std::filesystem::canonical(temp.path);
    std::filesystem::create_directory(real / "target");
    std::filesystem::create_directory_symlink(real / "target", real / "link");

    URL viaLink = URL::fileURL(real / "link" / "x" / ".." / "missing.txt");
    EXPECT_EQ(viaLink.resolvingSymlinksInPath().path(), (real / "target" / "missing.txt").string());
    URL folder = URL::fileURL(real / "link").resolvingSymlinksInPath();
    EXPECT_EQ(folder.path(), (real / "target").string());
    EXPECT_TRUE(folder.hasDirectoryPath());
}

TEST(URL, QueryItemsAreDecodedInOrder)
{
    using Item = Platform::URLQueryItem;
    EXPECT_EQ(web("https://x.com/w?list=x&v=abc&v=second&flag&e=&sp=a%20b+c").queryItems(),
        (std::vector<Item> { { "list", "x" }, { "v", "abc" }, { "v", "second" }, { "flag", std::nullopt }, { "e", "" },
            { "sp", "a b+c" } }));
    EXPECT_TRUE(web("https://x.com/").queryItems().empty());
}

TEST(URL, ComparesByText)
{
    EXPECT_EQ(web("https://x.com/a"), URL::parse("https://x.com/a"));
    EXPECT_NE(web("https://x.com/a"), web("https://x.com/a/"));
    EXPECT_EQ(std::hash<URL>()(web("file:///a")), std::hash<URL>()(URL::fileURL(std::string_view("/a"))));
    EXPECT_TRUE(URL().isEmpty());
    EXPECT_EQ(URL().absoluteString(), "");
}
