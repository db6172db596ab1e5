/*
 * Runs markdown through MarkdownParser::exportHTML and compares the result with literal HTML, then
 * checks the URL transformer, very deep nesting and the shape of the parsed tree. One table of
 * rows feeds two tests: the first compares the rendered HTML, the last ignores the HTML column and
 * compares outlines of the tree. A row added to the table is therefore picked up by both. The tree
 * test runs an external cmark-gfm and a small Python script, and skips itself on a machine that
 * lacks either.
 */
#include "TNZelvoExtensions/MarkdownParser.h"

#include "markdown/MarkdownDocument.h"

#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace TNZelvoExtensions;

namespace {

// The description appears in the message of a failed comparison, so it should tell the rows apart.
struct Row {
    const char* description;
    std::string markdown;
    std::string html;
};

// The html column is exact, newlines included. An item whose sole paragraph is its text loses the
// <p>, but with a nested list beside it the <p> stays. A paragraph holding nothing but an image
// loses its <p> and the newline after it, so "<p>text</p>" follows the <img> directly. In the
// curly quotes row the literals are split before "a" and "b", because both are hex digits and
// would otherwise be read as part of the \x escape in front of them.
const Row renderRows[] {
    { "empty", "", "" },
    { "blank lines", "\n\n  \n", "" },
    { "atx heading", "# T", "<h1>T</h1>\n" },
    { "setext heading", "T\n===", "<h1>T</h1>\n" },
    { "level 3", "### Three", "<h3>Three</h3>\n" },
    { "tight list", "- a\n- b", "<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n" },
    { "loose list", "- a\n\n- b", "<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n" },
    { "nested list keeps the outer paragraph", "- a\n  - b", "<ul>\n<li><p>a</p>\n<ul>\n<li>b</li>\n</ul>\n</li>\n</ul>\n" },
    { "ordered from 3", "3. x", "<ol start=\"3\">\n<li>x</li>\n</ol>\n" },
    { "ordered from 1", "1. x", "<ol>\n<li>x</li>\n</ol>\n" },
    { "ordered from 0", "0. x", "<ol start=\"0\">\n<li>x</li>\n</ol>\n" },
    { "task items are plain items", "- [x] done\n- [ ] open", "<ul>\n<li>done</li>\n<li>open</li>\n</ul>\n" },
    { "js fence", "```js\nif (a < b && c) {}\n```", "<pre><code class=\"language-js\">if (a &lt; b &amp;&amp; c) {}\n</code></pre>\n" },
    { "two-word info string", "```js linenos\nx\n```", "<pre><code class=\"language-js linenos\">x\n</code></pre>\n" },
    { "info string is escaped", "```x\" onmouseover=\"alert(1)\ny\n```", "<pre><code class=\"language-x&quot; onmouseover=&quot;alert(1)\">y\n</code></pre>\n" },
    { "fence without info", "```\nx\n```", "<pre><code>x\n</code></pre>\n" },
    { "indented code", "    x < y", "<pre><code>x &lt; y\n</code></pre>\n" },
    { "image-only paragraph", "![i](p.png)\n\ntext", "<img src=\"p.png\" alt=\"i\" /><p>text</p>\n" },
    { "image among text", "a ![i](p.png) b", "<p>a <img src=\"p.png\" alt=\"i\" /> b</p>\n" },
    { "empty alt", "![](p.png)", "<img src=\"p.png\" alt=\"\" />" },
    { "alt is plain text", "![*a* `b` <i>c</i>](p.png \"T\")", "<img src=\"p.png\" alt=\"a `b` &lt;i&gt;c&lt;/i&gt;\" title=\"T\" />" },
    { "image in a list item", "- ![i](p.png)", "<ul>\n<li><img src=\"p.png\" alt=\"i\" /></li>\n</ul>\n" },
    { "table", "| a | b |\n|:--|--:|\n| 1 | 2 |", "<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>1</td>\n<td>2</td>\n</tr>\n</tbody>\n</table>\n" },
    { "header-only table", "| a |\n|---|", "<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n<tbody>\n</tbody>\n</table>\n" },
    { "hard break", "a  \nb", "<p>a<br />\nb</p>\n" },
    { "soft break", "a\nb", "<p>a\nb</p>\n" },
    { "curly quotes and dashes", "\"a\" 'b' -- c --- d...", "<p>\xE2\x80\x9C" "a\xE2\x80\x9D \xE2\x80\x98" "b\xE2\x80\x99 \xE2\x80\x93 c \xE2\x80\x94 d\xE2\x80\xA6</p>\n" },
    { "quote in a code span", "`say \"hi\"`", "<p><code>say &quot;hi&quot;</code></p>\n" },
    { "ampersand in a destination", "[x](/a?b=1&c=2 \"t & u\")", "<p><a href=\"/a?b=1&amp;c=2\" title=\"t &amp; u\">x</a></p>\n" },
    { "autolink", "<https://example.com>", "<p><a href=\"https://example.com\">https://example.com</a></p>\n" },
    { "mail autolink", "<me@example.com>", "<p><a href=\"mailto:me@example.com\">me@example.com</a></p>\n" },
    { "bare address stays text", "see www.example.com", "<p>see www.example.com</p>\n" },
    { "html block passes unchanged", "<div class=\"x\">\n<b>raw</b>\n</div>", "<div class=\"x\">\n<b>raw</b>\n</div>\n" },
    { "inline html and script pass", "a <span onclick=\"x()\">b</span>", "<p>a <span onclick=\"x()\">b</span></p>\n" },
    { "emphasis, strong, strikethrough", "*a* **b** ~~c~~", "<p><em>a</em> <strong>b</strong> <del>c</del></p>\n" },
    { "block quote", "> q", "<blockquote>\n<p>q</p>\n</blockquote>\n" },
    { "thematic break", "---", "<hr />\n" },
    { "single quote in text untouched by escaping", "`it's`", "<p><code>it's</code></p>\n" },
};

}

TEST(MarkdownParser, RendersEachNodeKind)
{
    // EXPECT and not ASSERT, so one wrong row does not hide the results of the rows after it.
    for (const auto& row : renderRows)
        EXPECT_EQ(MarkdownParser::exportHTML(row.markdown), row.html) << row.description;
}

TEST(MarkdownParser, TransformerSeesEachDestinationOnceInOrder)
{
    // Filled by the lambda through its reference capture, so the order of the entries is the order
    // in which the renderer asks.
    std::vector<std::string> seen;
    MarkdownParser::URLTransformer transformer = [&](const std::string& url) {
        // The answer ends in & and a quote on purpose: both must come out escaped in the
        // attribute, which shows that escaping happens after the transformer and not before.
        // "two.png" becomes /x?two.png&" and is written as /x?two.png&amp;&quot;.
        seen.push_back(url);
        return "/x?" + url + "&\"";
    };
    // Two links and an image hold destinations that count, the last of them empty. The look-alikes
    // in the code span, the raw <a> tag and the indented code must neither reach the transformer
    // nor be changed by it.
    std::string html = MarkdownParser::exportHTML("[a](/one?p=1&q=2) ![i](two.png)\n\n`[c](/code)` <a href=\"/raw\">r</a>\n\n    [d](/indented)\n\n[e]()", transformer);
    // The transformer receives the destination as written, with a plain & and not &amp;. The empty
    // destination of [e]() is passed on as well, so a transformer has to cope with an empty
    // string.
    EXPECT_EQ(seen, (std::vector<std::string> { "/one?p=1&q=2", "two.png", "" }));
    EXPECT_EQ(html,
        "<p><a href=\"/x?/one?p=1&amp;q=2&amp;&quot;\">a</a> <img src=\"/x?two.png&amp;&quot;\" alt=\"i\" /></p>\n"
        "<p><code>[c](/code)</code> <a href=\"/raw\">r</a></p>\n"
        "<pre><code>[d](/indented)\n</code></pre>\n"
        "<p><a href=\"/x?&amp;&quot;\">e</a></p>\n");
}

TEST(MarkdownParser, DeepNestingDoesNotExhaustTheStack)
{
    // Deep enough that a walk using one stack frame per level would risk running out of stack.
    // Such a failure ends the whole test program instead of failing an expectation, so the checks
    // on the output below can stay loose.
    constexpr int depth = 50000;
    // A run of > signs opens one block quote inside another, 50000 levels in all, with the word at
    // the innermost level.
    std::string quotes(depth, '>');
    quotes += " deep";
    std::string html = MarkdownParser::exportHTML(quotes);
    EXPECT_NE(html.find("deep"), std::string::npos);

    // Each "- " opens a list item inside the one before it.
    std::string items;
    for (int i = 0; i < depth; ++i)
        items += "- ";
    items += "x";
    html = MarkdownParser::exportHTML(items);
    // A loose bound: more than one byte of output per level, without fixing the exact markup.
    EXPECT_GT(html.size(), std::size_t(depth));

    // Emphasis inside the brackets of an image ends up in the alt text, which is flattened to
    // plain text. That is a different path from the nested blocks above, so it gets its own deep
    // input.
    std::string emphasis = std::string(depth, '*') + "a" + std::string(depth, '*');
    EXPECT_FALSE(MarkdownParser::exportHTML("![" + emphasis + "](p.png)").empty());
}

// The tree the renderer walks is the one cmark-gfm's own program builds with the same options.
TEST(MarkdownParser, TreeMatchesTheCmarkGfmProgram)
{
    // The shell's status is zero when both programs are found: cmark-gfm anywhere on the search
    // path, Python at the fixed path that the command below uses.
    if (std::system("command -v cmark-gfm >/dev/null 2>&1 && test -x /usr/bin/python3") != 0)
        GTEST_SKIP() << "cmark-gfm or /usr/bin/python3 missing";
    // Holds the script and, for the row at hand, the input and output. The names in.md and out.txt
    // are used again for the next row.
    TestSupport::ScratchFolder folder;
    // Prints the XML tree in the outline form: two spaces per level, the node name, the attributes the
    // renderer reads, the literal between bars.
    auto script = folder.write("outline.py", R"PY(
import sys, xml.etree.ElementTree as ET
ns = '{http://commonmark.org/xml/1.0}'
leaves = {'text', 'code', 'html_inline', 'softbreak', 'linebreak', 'code_block', 'html_block', 'thematic_break'}
def walk(node, depth, out):
    name = node.tag.replace(ns, '')
    line = '  ' * depth + name
    if name == 'heading': line += ' level=' + node.get('level')
    if name == 'list' and node.get('type') == 'ordered': line += ' start=' + node.get('start')
    if name == 'code_block': line += ' info=' + (node.get('info') or '')
    if name in ('link', 'image'): line += ' destination=' + node.get('destination', '') + ' title=' + node.get('title', '')
    if name in leaves and name not in ('softbreak', 'linebreak', 'thematic_break'): line += ' |' + (node.text or '') + '|'
    out.append(line)
    for child in node: walk(child, depth + 1, out)
root = ET.parse(sys.stdin).getroot()
out = []
for child in root: walk(child, 0, out)
sys.stdout.write(''.join(l + '\n' for l in out))
)PY");
    for (const auto& row : renderRows) {
        // The row without any markdown is left out. "blank lines" is not an empty string and still
        // runs.
        if (row.markdown.empty())
            continue;
        auto input = folder.write("in.md", row.markdown);
        auto output = folder / "out.txt";
        std::string command = "cmark-gfm -t xml --smart -e table -e strikethrough -e tasklist < " + input.string() + " | /usr/bin/python3 " + script.string() + " > " + output.string();
        // Stops the test, because without a complete out.txt the comparison below would say
        // nothing about the parser.
        ASSERT_EQ(std::system(command.c_str()), 0) << row.description;
        // The document owns the tree and outline gets a bare pointer into it, so it must stay
        // alive until the outline string has been built.
        auto document = Markdown::parse(row.markdown);
        std::string ours = Markdown::outline(document.get());
        EXPECT_EQ(ours, TestSupport::readFile(output)) << row.description;
    }
}
