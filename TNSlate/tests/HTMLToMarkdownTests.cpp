/*
 * Compares the Markdown that HTMLToMarkdown produces with exact strings, down to trailing spaces
 * and blank lines. The first tests cover plain conversion and nested quotations, followed by the
 * removal of template and script source and the conversion that builds on it. Deep nesting is
 * tested with generated input: one test checks the complete output, the other just that the text
 * survives.
 */
#include "TNSlate/HTMLToMarkdown.h"

#include <gtest/gtest.h>

using TNSlate::HTMLToMarkdown;

namespace {

std::string repeat(std::string_view piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

}

// Blocks are set apart by one blank line, while inline pieces are joined directly. Text next to
// inline markup loses its outer spaces, which is why "a " before a bold "b" gives "a**b**".
// Preformatted code is the exception and keeps its spaces and runs of line breaks.
TEST(HTMLToMarkdown, Converts)
{
    // The dashes below a header match its width in characters, with a minimum of three: "a" gets 3
    // and "bcde" gets 4. The accented header counts as 5, as a combining mark adds no width. A
    // table without thead gets no dashed row. Nested lists are indented by two spaces and number
    // their items from 1 again.
    const std::pair<const char*, const char*> cases[] = {
        { "", "" },
        { "<script>x</script><style>y</style><head><title>t</title></head>", "" },
        { "<p>a <b>b</b> c</p>", "a**b**c" },
        { "<p>a</p><p>b</p>", "a\n\nb" },
        { "<h3>T</h3>x", "### T\n\nx" },
        { "<i>i</i><em>e</em><strong>s</strong>", "*i**e***s**" },
        { "a<br>b", "a  \nb" },
        { "a<hr>b", "a\n\n---\n\nb" },
        { "<ul><li>a</li><li>b</li></ul>", "- a\n- b" },
        { "<ul><li>a<ol><li>b</li><li>c</li></ol></li><li>d</li></ul><ol><li>e</li></ol>", "- a\n  1. b\n  2. c\n\n- d\n\n1. e" },
        { "<li>x</li>", "- x" },
        { "<a href=\"https://x.org\">t</a>", "[t](https://x.org)" },
        { "<a href=\"javascript:x\">t</a>", "t" },
        { "<a href=\"JavaScript:x\">t</a>", "t" },
        { "<a href=\" \tjavascript:x\">t</a>", "t" },
        { "<a>t</a>", "t" },
        { "<a href=\"/p\"><img src=\"i.png\" alt=\"A\"></a>", "![A](i.png)" },
        { "<img src=\"\"><img src=\"a.png\">", "![](a.png)" },
        { "<code> x  y </code><code></code>", "`x y```" },
        { "<blockquote><p>a</p><p>b</p></blockquote>", "> a\n> \n> b" },
        { "x<blockquote></blockquote>y", "x\n\n> \n\ny" },
        { "<div><p>a</p></div><div>b</div><section>c</section>", "a\n\nbc" },
        { "<table><thead><tr><th>a</th><th>bcde</th></tr></thead><tbody><tr><td>1</td><td>2</td></tr></tbody></table>",
            "| a | bcde |\n| --- | ---- |\n| 1 | 2 |" },
        { "<table><tr><td>a</td><td>bcde</td></tr><tr><td>1</td><td>2</td></tr></table>", "| a | bcde |\n| 1 | 2 |" },
        { "<table><tr><td>a</td></tr><tr></tr><tr><td>b</td></tr></table>", "| a |" },
        { "<table><thead><tr><th>\xC3\xA9t\xC3\xA9\xCC\x81t\xC3\xA9</th></tr></thead></table>", "| \xC3\xA9t\xC3\xA9\xCC\x81t\xC3\xA9 |\n| ----- |" },
        { "<table></table>after", "after" },
        { "<pre>  a\n\n\n\n    b</pre>", "```\n  a\n\n\n\n    b\n```" },
        { "<p>x</p><pre>\nif (a) {\n  b();\n}</pre>", "x\n\n```\nif (a) {\n  b();\n}\n```" },
        { "<p>a</p>\n\n\n<p>b</p>", "a\n\nb" },
    };
    for (const auto& [html, expected] : cases)
        EXPECT_EQ(HTMLToMarkdown::convert(html), expected) << html;
}

// Nested levels add one "> " each, and blank lines inside a quotation carry the prefix too, so the
// quotation does not break apart.
TEST(HTMLToMarkdown, NestsQuotations)
{
    // Trailing spaces matter here. A quotation that holds just an empty quotation gives "> >", but
    // when text follows in the outer one the first line is "> > " with its space. Whitespace
    // between nested quotations adds no lines.
    const std::pair<const char*, const char*> cases[] = {
        { "<blockquote><blockquote></blockquote></blockquote>", "> >" },
        { "<blockquote><blockquote><blockquote></blockquote></blockquote></blockquote>after", "> > >\n\nafter" },
        { "<blockquote>a<blockquote>b</blockquote>c</blockquote>", "> a\n> \n> > b\n> \n> c" },
        { "<blockquote>a<blockquote></blockquote></blockquote>", "> a\n> \n> >" },
        { "<blockquote><blockquote></blockquote>a</blockquote>", "> > \n> \n> a" },
        { "<blockquote><blockquote>a</blockquote><blockquote>b</blockquote></blockquote>", "> > a\n> \n> > b" },
        { "<blockquote> \n <blockquote>a</blockquote> \t </blockquote>", "> > a" },
        { "<blockquote><ul><li>a<blockquote>b</blockquote></li></ul></blockquote>", "> - a\n> \n> > b" },
        { "<blockquote><blockquote><pre>x\n\n\n\ny</pre></blockquote></blockquote>",
            "> > ```\n> > x\n> > \n> > \n> > \n> > y\n> > ```" },
    };
    for (const auto& [html, expected] : cases)
        EXPECT_EQ(HTMLToMarkdown::convert(html), expected) << html;
}

TEST(HTMLToMarkdown, DeepQuotationsPrefixEveryLineOnce)
{
    // The expected prefix has 400 signs, so this number has to stay within the nesting the HTML
    // reader keeps, with room for the pre element inside.
    constexpr int depth = 400;
    constexpr int lines = 300;
    std::string code;
    for (int i = 0; i < lines; ++i)
        code += "line\n";
    std::string markdown = HTMLToMarkdown::convert(repeat("<blockquote>", depth) + "<pre>" + code + "</pre>" + repeat("</blockquote>", depth));
    std::string prefix = repeat("> ", depth);
    std::string expected = prefix + "```\n";
    for (int i = 0; i < lines; ++i)
        expected += prefix + "line\n";
    // The code ends with a line break, which leaves one empty line, prefixed like the others,
    // before the closing fence.
    expected += prefix + "\n" + prefix + "```";
    EXPECT_EQ(markdown, expected);
}

// An opener is closed by its own closer alone: in "{{ x %} still }}" the "%}" is skipped. Without
// a closer the rest of the text goes. An opener and closer cannot share a character, so "{#}" is
// still open and "{#}#}" is one comment. An XML declaration is kept.
TEST(HTMLToMarkdown, OmitsCMSSource)
{
    const std::pair<const char*, const char*> cases[] = {
        { "a<?php echo 1; ?>b", "ab" },
        { "<?xml version=\"1.0\"?><r/>", "<?xml version=\"1.0\"?><r/>" },
        { "a{{ x }}b{% if y %}c{# note #}d", "abcd" },
        { "a{{ x %} still }}b", "ab" },
        { "a{{ never closed", "a" },
        { "a<?php never closed", "a" },
        { "{#}#}x{%}%}y", "xy" },
    };
    for (const auto& [html, expected] : cases)
        EXPECT_EQ(HTMLToMarkdown::omitCMSSource(html), expected) << html;
}

// A paragraph that still shows a trace such as "$_GET" or "renderTemplate(" is dropped whole, and
// a heading emptied by the removal leaves no bare number signs behind.
TEST(HTMLToMarkdown, ConvertOmittingCMSSourceDropsTraces)
{
    EXPECT_EQ(HTMLToMarkdown::convertOmittingCMSSource("<p>ok</p><p>$_GET['x']</p><h2>{{ title }}</h2><p>end</p>"), "ok\n\nend");
    EXPECT_EQ(HTMLToMarkdown::convertOmittingCMSSource("<p>a</p><p>renderTemplate(x)</p><p>b</p>"), "a\n\nb");
}

TEST(HTMLToMarkdown, DeeplyNestedMarkupKeepsItsText)
{
    // The tags are left unclosed, and openings with two tags reach 100000 levels. Recursion that
    // followed the input depth could exhaust the stack here.
    for (const char* opening : { "<blockquote>", "<div><p>", "<ul><li>", "<b>", "<table><tr><td>" }) {
        std::string markdown = HTMLToMarkdown::convert(repeat(opening, 50000) + "deep");
        // Looks for the text alone, since much of the nesting may be missing from the output.
        EXPECT_NE(markdown.find("deep"), std::string::npos) << opening;
    }
}
