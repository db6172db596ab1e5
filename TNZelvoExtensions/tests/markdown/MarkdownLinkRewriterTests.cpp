/*
 * Checks the rewriting of folder paths in Markdown and HTML links, from a single destination up to
 * a whole batch of texts. The tables move /blog to /news and cover which links match, what is kept
 * around them and where code blocks hide them. Smaller tests cover path normalization and the
 * rules for a page's folder segment. The last test uses the one-text function as the reference for
 * the batch function, on the calling thread, on a pool worker and with a separate pool.
 */
#include "TNZelvoExtensions/MarkdownLinkRewriter.h"

#include <Platform/ThreadPool.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

using namespace TNZelvoExtensions;
using namespace TNZelvoExtensions::MarkdownLinkRewriter;

namespace {

const std::optional<Platform::URL> noSite;
const std::vector<PathMapping> blogToNews { PathMapping("/blog", "/news") };

// rewrite returns no result when nothing changed, and "(none)" makes that visible in the string
// tables.
std::string rewritten(std::string_view text, const std::vector<PathMapping>& mappings = blogToNews, const std::optional<Platform::URL>& site = noSite)
{
    auto result = rewrite(text, mappings, site);
    return result ? result->text : "(none)";
}

}

TEST(MarkdownLinkRewriter, Destinations)
{
    auto site = Platform::URL::parse("https://www.example.com/");
    // A mapping matches whole path segments with exact case, so "/blogger" and "/bloG" stay. Query
    // and fragment are carried over untouched. Full addresses are rewritten only when a site is
    // given and the host matches, ignoring case; the result then has a lower-case scheme but keeps
    // the host as written.
    const std::tuple<const char*, const char*, std::optional<Platform::URL>> rows[] {
        { "/blog", "/news", noSite },
        { "/blog/post/", "/news/post/", noSite },
        { "/blog/post?x=1&y#top", "/news/post?x=1&y#top", noSite },
        { "/blog?#", "/news?#", noSite },
        { "/blog//", "/news//", noSite },
        { "  /blog  ", "/news", noSite },
        { "/blogger", "/blogger", noSite },
        { "/bloG", "/bloG", noSite },
        { "#/blog", "#/blog", noSite },
        { "//blog", "//blog", noSite },
        { "blog/post", "blog/post", noSite },
        { "mailto:/blog", "mailto:/blog", noSite },
        { "ftp://x/blog", "ftp://x/blog", noSite },
        { "JavaScript:/blog", "JavaScript:/blog", noSite },
        { "/blog:2/x", "/blog:2/x", noSite },
        { "c:/blog", "c:/blog", noSite },
        { "https://www.example.com/blog/a?q#f", "https://www.example.com/news/a?q#f", site },
        { "HTTP://WWW.Example.COM/blog", "http://WWW.Example.COM/news", site },
        { "https://other.com/blog", "https://other.com/blog", site },
        { "https://www.example.com/blog", "https://www.example.com/blog", noSite },
        { "https://www.example.com/blog%20x/a", "https://www.example.com/blog%20x/a", site },
        { "", "", noSite },
    };
    for (const auto& [input, expected, base] : rows)
        EXPECT_EQ(rewriteDestination(input, blogToNews, base), expected) << input;

    // Canonically equivalent paths match: é precomposed in the mapping, decomposed in the text.
    EXPECT_EQ(rewriteDestination("/cafe\xCC\x81/x", { PathMapping("/caf\xC3\xA9", "/bar") }, noSite), "/bar/x");
    // The site must have a host.
    EXPECT_EQ(rewriteDestination("https://www.example.com/blog", blogToNews, Platform::URL::fileURL("/tmp/site")), "https://www.example.com/blog");
}

TEST(MarkdownLinkRewriter, LongestOldPathWinsInEitherOrder)
{
    // Both orders are tried so that the result cannot depend on which mapping comes first: /a/b/c
    // goes by /a/b to /y/c, never by /a to /x/b/c.
    for (const auto& mappings : { std::vector<PathMapping> { { "/a", "/x" }, { "/a/b", "/y" } }, std::vector<PathMapping> { { "/a/b", "/y" }, { "/a", "/x" } } }) {
        EXPECT_EQ(rewriteDestination("/a/b/c", mappings, noSite), "/y/c");
        EXPECT_EQ(rewriteDestination("/a/c", mappings, noSite), "/x/c");
    }
}

TEST(MarkdownLinkRewriter, UnusableMappingsAreIgnored)
{
    // "/same/" and "same" normalize to the same path, so that mapping would change nothing. The
    // others have the root or a blank as old path, which would otherwise catch every link.
    std::vector<PathMapping> unusable { { "/same/", "same" }, { "/", "/x" }, { "  ", "/x" }, { "///", "/y" } };
    EXPECT_EQ(rewrite("[a](/same/x) [b](/x)", unusable, noSite), std::nullopt);
    auto all = rewriteAll({ "[a](/same/x)", "[b](/x)" }, unusable, noSite);
    // The batch keeps one slot per input even when no mapping is usable, so results can be matched
    // to texts by index.
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], std::nullopt);
    EXPECT_EQ(all[1], std::nullopt);
    EXPECT_TRUE(rewriteAll({}, blogToNews, noSite).empty());
}

TEST(MarkdownLinkRewriter, Texts)
{
    // Only the destination changes, while titles, angle brackets and trailing spaces stay. In an
    // image nested in a link, just the outer destination is rewritten. A fence is closed by three
    // or more of its own character, even if it was opened with four: "~~~" ends "~~~~ js", but
    // neither "~~~" nor two backticks end a backtick fence. A reference definition must start its
    // line without indentation.
    const std::pair<std::string, std::string> rows[] {
        { "[a](/blog/x) and ![i](/blog/i.png \"T\")", "[a](/news/x) and ![i](/news/i.png \"T\")" },
        { "[a](  /blog 'title')", "[a](/news 'title')" },
        { "[a](/blog (title))", "[a](/news (title))" },
        { "[a](/blog   )", "[a](/news   )" },
        { "[a](</blog/x y>)", "[a](</news/x y>)" },
        { "[a](/blog/(x))", "[a](/news/(x))" },
        { "[![i](/blog/i.png)](/blog/page)", "[![i](/blog/i.png)](/news/page)" },
        { "[a\\](x](/blog)", "[a\\](x](/news)" },
        { "[ref]: /blog/x \"T\"\n", "[ref]: /news/x \"T\"\n" },
        { "[ref]:   </blog/x>\n", "[ref]:   </news/x>\n" },
        { "  [ref]: /blog/x", "(none)" },
        { "[a][ref] [b]", "(none)" },
        { "<a href=\"/blog/x\">x</a> <img src='/blog/i.png'>", "<a href=\"/news/x\">x</a> <img src='/news/i.png'>" },
        { "<img data-src=\"/blog/i.png\">", "<img data-src=\"/news/i.png\">" },
        { "<a HREF= \"/blog\">", "<a HREF=\"/news\">" },
        { "<a href =\"/blog\">", "(none)" },
        { "<a href=/blog>", "(none)" },
        { "<a hReF=\"/blog\">", "(none)" },
        { "`[a](/blog)` [b](/blog)", "`[a](/blog)` [b](/news)" },
        { "``x ` [a](/blog) ``", "(none)" },
        { "```\n[a](/blog)\n```\n[b](/blog)", "```\n[a](/blog)\n```\n[b](/news)" },
        { "  ~~~~ js\n[a](/blog)\n~~~\n[b](/blog)", "  ~~~~ js\n[a](/blog)\n~~~\n[b](/news)" },
        { "```\n~~~\n[a](/blog)\n``\n[b](/blog)\n`````\n[c](/blog)", "```\n~~~\n[a](/blog)\n``\n[b](/blog)\n`````\n[c](/news)" },
        { "[a](/blogger) [b](https://x.com/blog)", "(none)" },
        { "[a](/blog\n)", "(none)" },
        { "[a\n](/blog)", "(none)" },
        { "[e\xCC\x81](/blog) \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB [x](/blog)", "[e\xCC\x81](/news) \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB [x](/news)" },
        { "[\xCC\x81" "a](/blog)", "(none)" },
        // A mark joined to "[" makes it another character: no link starts there.
        { "x[\xCC\x81" "a](/blog) [b](/blog)", "x[\xCC\x81" "a](/blog) [b](/news)" },
    };
    for (const auto& [input, expected] : rows)
        EXPECT_EQ(rewritten(input), expected) << input;

    auto result = rewrite("![i](/blog/i.png) [a](/other)", blogToNews, noSite);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->replacementCount, 1);
    // Two and not three: the link and the src attribute count, but "[r]:" does not stand at the
    // start of a line.
    EXPECT_EQ(rewrite("a [b](/blog) c <x src=\"/blog/y\"> [r]: /blog", blogToNews, noSite)->replacementCount, 2);
}

TEST(MarkdownLinkRewriter, EveryLineEndEndsALine)
{
    // If a lone carriage return did not end a line, the fences in the second row would go unseen
    // and the link inside them would be rewritten.
    const std::pair<std::string, std::string> rows[] {
        { "x\r\n```\r\n[a](/blog)\r\n```\r\n[b](/blog)\r\n", "x\r\n```\r\n[a](/blog)\r\n```\r\n[b](/news)\r\n" },
        { "x\r```\r[a](/blog)\r```\r[b](/blog)", "x\r```\r[a](/blog)\r```\r[b](/news)" },
        { "x\r\n[r]: /blog/y\r\n", "x\r\n[r]: /news/y\r\n" },
        { "[a](/blog\r\n)", "(none)" },
    };
    for (const auto& [input, expected] : rows)
        EXPECT_EQ(rewritten(input), expected) << input;
}

TEST(MarkdownLinkRewriter, NormalizeFolderPath)
{
    // White space is trimmed first, including the em space in the last row, then the outer
    // slashes, and one leading slash is put back. Blank input stays empty, while "///" becomes the
    // root "/".
    const std::pair<const char*, const char*> rows[] {
        { "  a/b/ ", "/a/b" },
        { "///", "/" },
        { "/", "/" },
        { " \t\n ", "" },
        { "", "" },
        { "/a//", "/a" },
        { "\xE2\x80\x83/x\xE2\x80\x83", "/x" },
    };
    for (const auto& [input, expected] : rows)
        EXPECT_EQ(PathMapping::normalizeFolderPath(input), expected) << input;
    // The constructor normalizes both paths, so differently written mappings compare equal.
    EXPECT_EQ(PathMapping("blog/", " /news "), PathMapping("/blog", "/news"));
}

TEST(CMSLinkRewriteEligibility, Rules)
{
    using namespace CMSLinkRewriteEligibility;
    EXPECT_EQ(ownFolderSegment(true, true, "f", "T"), "");
    EXPECT_EQ(ownFolderSegment(false, false, "f", "T"), "");
    EXPECT_EQ(ownFolderSegment(true, false, " \tfolder\xE2\x80\x83", "T"), "folder");
    // A folder name that is blank after trimming falls back to a slug of the title.
    EXPECT_EQ(ownFolderSegment(true, false, "  ", "My Page!"), "my-page");
    // Line breaks are not trimmed here, unlike in normalizeFolderPath.
    EXPECT_EQ(ownFolderSegment(true, false, "\nx\n", "T"), "\nx\n");
    EXPECT_TRUE(mayOfferAfterNewFolderFromSelection(true));
    EXPECT_FALSE(mayOfferAfterNewFolderFromSelection(false));
}

TEST(MarkdownLinkRewriter, RewriteAllEqualsRewriteInOrder)
{
    std::vector<std::string> corpus;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ZELVO_SOURCE_DIR)) {
        auto path = entry.path().string();
        // Dependencies and build output are left out of the corpus.
        if (entry.path().extension() != ".md" || path.find("node_modules") != std::string::npos || path.find("/build/") != std::string::npos)
            continue;
        // Binary mode keeps the line ends as they are on disk, which matters because the rewriter
        // looks at them.
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        corpus.push_back(content.str());
    }
    const char* pieces[] { "[a](/blog/x)", " e\xCC\x81 ", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", "\r\n", "```\r\n", "<img src=\"/blog/i.png\">", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", "`[b](/blog)`", "[r]: /blog\n", "text " };
    for (unsigned seed = 0; seed < 200; ++seed) {
        std::string text;
        // The seeds are fixed and unsigned arithmetic wraps, so every run builds the same 200
        // texts and a failure can be repeated.
        unsigned state = seed * 2654435761u + 1;
        for (int i = 0; i < 60; ++i) {
            state = state * 1103515245u + 12345u;
            // The higher bits pick the piece because the low bits of such a generator repeat in
            // short cycles. Random neighbours leave fences open and put combined characters next
            // to links.
            text += pieces[(state >> 16) % std::size(pieces)];
        }
        corpus.push_back(text);
    }
    std::vector<PathMapping> mappings { { "/blog", "/news" }, { "/docs", "/handbook" }, { "/TNZelvoExtensions", "/ext" } };
    std::vector<std::optional<Result>> sequential;
    for (const auto& text : corpus)
        sequential.push_back(rewrite(text, mappings, noSite));
    // Comparing the full vectors checks the order as well as each result.
    EXPECT_EQ(rewriteAll(corpus, mappings, noSite), sequential);
    // From a worker of the pool it works in order on that thread instead of waiting on the pool.
    std::promise<std::vector<std::optional<Result>>> fromWorker;
    // The lambda borrows locals by reference, which holds because get below blocks until the
    // worker has set the value.
    Platform::ThreadPool::shared().execute([&] { fromWorker.set_value(rewriteAll(corpus, mappings, noSite)); });
    EXPECT_EQ(fromWorker.get_future().get(), sequential);
    Platform::ThreadPool two(2);
    EXPECT_EQ(rewriteAll(corpus, mappings, noSite, two), sequential);
    // Guards against an empty comparison: the results would also be equal if nothing had been
    // rewritten at all.
    EXPECT_GT(std::count_if(sequential.begin(), sequential.end(), [](const auto& r) { return r.has_value(); }), 100);
}
