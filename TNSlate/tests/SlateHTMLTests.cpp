/*
 * Pins the HTML that Slate documents render to, mostly through tables of JSON input and exact
 * output. Rows go through SlateHTML::process with a theme, which supplies class names and link
 * paths for the identifiers in a document, and yield the markup plus a list of anchors. The text
 * helpers for escaping, keeping spaces and restoring template spaces are also tested alone,
 * because their effects combine inside the rendered documents. Comparisons are byte for byte, so a
 * harmless change in attribute order or spacing fails too.
 */
#include "TNSlate/SlateHTML.h"

#include "render/HTMLText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using TNSlate::SlateHTML;
using json = nlohmann::json;

namespace {

// Each map holds a single entry, so a row picks a hit or a miss by its identifier. With p1 a page
// link gives the stored path, while an unknown page gives "undefined"; an unknown resource or
// colour strip falls back to the identifier itself, as r9 and s9 show.
SlateHTML::Theme sampleTheme()
{
    SlateHTML::Theme theme;
    theme.color = { { "s1", "brand" } };
    theme.font = { { "f1", "serif" } };
    theme.textSize = { { "z1", "large" } };
    theme.pagePaths = { { "p1", "/about.html" } };
    theme.resourcePaths = { { "r1", "/files/a.pdf" } };
    return theme;
}

// One table row. The description is printed when a comparison fails, and anchors defaults to empty
// so that only rows with a customID need to list them.
struct RenderCase {
    const char* description;
    std::string document;
    const char* html;
    std::vector<std::string> anchors = {};
};

// A paragraph around one leaf, the usual place where leaf formatting shows.
std::string inParagraph(const char* leaf)
{
    // The argument is pasted in as JSON text, so it may also hold several leaves separated by
    // commas, as the row with the split expression does.
    return std::string(R"([{"type":"paragraph","children":[)") + leaf + "]}]";
}

}

// Blocks without attributes keep the space after the tag name, hence "<p >". A document whose only
// paragraph is blank gives a bare "&nbsp;" with no p element, yet the same empty paragraph after
// another one becomes "<p >&nbsp;</p>". Anchors are collected even when no text is visible, and
// duplicates stay in the list: two blank leaves with customID x yield x twice.
TEST(SlateHTML, RendersDocuments)
{
    // Wrappers nest from the text outwards: strong, em, u, then link, id span and class span.
    // Extra link attributes come out in key order because json objects sort their keys: title,
    // data-n, data-b is written as data-b, data-n, title, with target and href after them. An href
    // among the extras keeps its sorted place but takes the value of url. A dark colour counts
    // only beside a complete light one, so an empty light shade drops both. In the split
    // expression, the leading space of " b }}" first becomes "&nbsp;" and is then turned back,
    // since only an inline tag lies between the braces.
    const RenderCase cases[] = {
        { "empty document", "[]", "" },
        { "one line keeps a double space", R"([{"type":"none","children":[{"text":"a  b"}]}])", "a&nbsp; b" },
        { "two lines joined by br", R"([{"type":"none","children":[{"text":"a"}]},{"type":"none","children":[{"text":"b"}]}])", "a<br>b" },
        { "formatted single line takes the general path", R"([{"type":"none","children":[{"text":"a","bold":true}]}])", "<strong>a</strong>" },
        { "paragraph of empty text", R"([{"type":"paragraph","children":[{"text":""}]}])", "&nbsp;" },
        { "empty paragraph after text", R"([{"type":"paragraph","children":[{"text":"a"}]},{"type":"paragraph","children":[{"text":""}]}])",
            "<p >a</p><p >&nbsp;</p>" },
        { "centred paragraph", R"([{"type":"paragraph","align":"center","children":[{"text":"a"}]}])", "<p class=\"text-center\">a</p>" },
        { "alignment is exact and lower case", R"([{"type":"paragraph","align":"Center","children":[{"text":"a"}]}])", "<p >a</p>" },
        { "paragraph of two none lines", R"([{"type":"paragraph","children":[{"type":"none","children":[{"text":"a"}]},{"type":"none","children":[{"text":"b"}]}]}])",
            "a<br>b" },
        { "paragraph without children renders nothing", R"([{"type":"paragraph","children":[{"text":"a"}]},{"type":"paragraph"}])", "<p >a</p>" },
        { "headings and quotes", R"([{"type":"heading-three","children":[{"text":"h"}]},{"type":"block-quote","children":[{"text":"q"}]}])",
            "<h3 >h</h3><blockquote >q</blockquote>" },
        { "unknown type renders its content alone", R"([{"type":"aside","children":[{"text":"a"}]}])", "a" },
        { "code keeps line feeds", R"([{"type":"code","children":[{"text":"a\n  b"}]}])", "<code >a\n&nbsp; b</code>" },
        { "list items get li elements", R"([{"type":"bulleted-list","children":[{"type":"list-item","children":[{"text":"a"}]},{"type":"list-item","align":"right","children":[{"text":"b"}]}]}])",
            "<ul ><li >a</li><li class=\"text-right\">b</li></ul>" },
        { "empty list item", R"([{"type":"numbered-list","children":[{"type":"list-item","children":[{"text":"a"}]},{"type":"list-item","children":[{"text":" "}]}]}])",
            "<ol ><li >a</li><li >&nbsp;</li></ol>" },
        { "strong inside em inside u", inParagraph(R"({"text":"x","bold":true,"italic":true,"underline":true})"),
            "<p ><u><em><strong>x</strong></em></u></p>" },
        { "flags: number 1 on, 0 off, string off", inParagraph(R"({"text":"x","bold":1,"italic":0,"underline":"true"})"),
            "<p ><strong>x</strong></p>" },
        { "text is escaped", inParagraph(R"({"text":"<&'\"b"})"), "<p >&lt;&amp;&#39;&quot;b</p>" },
        { "number text makes a block", R"([{"type":"paragraph","children":[{"text":5,"children":[{"text":"a"}]}]}])", "<p >a</p>" },
        { "string text makes a leaf whatever its type", R"([{"type":"paragraph","children":[{"type":"paragraph","text":"hi","children":[{"text":"no"}]}]}])",
            "<p >hi</p>" },
        { "children that are not objects are skipped", R"([{"type":"paragraph","children":["x",{"text":"a"},3,{"text":"b"}]}])", "<p >ab</p>" },
        { "page link with missing page", inParagraph(R"({"text":"a","link":{"pageId":"nope","anchor":"top"}})"),
            "<p ><a href=\"undefined#top\">a</a></p>" },
        { "page link", inParagraph(R"({"text":"a","link":{"pageId":"p1"}})"), "<p ><a href=\"/about.html\">a</a></p>" },
        { "resource link, known and unknown", R"([{"type":"paragraph","children":[{"text":"a","link":{"resourceId":"r1"}},{"text":"b","link":{"resourceId":"r9"}}]}])",
            "<p ><a href=\"/files/a.pdf\">a</a><a href=\"r9\">b</a></p>" },
        { "url wins over page", inParagraph(R"({"text":"a","link":{"url":"https://x.org","pageId":"p1"}})"),
            "<p ><a href=\"https://x.org\">a</a></p>" },
        { "attributes in order rel, target, href", inParagraph(R"({"text":"a","link":{"url":"https://x.org","openInNewWindow":true,"attributes":{"rel":"noopener"}}})"),
            "<p ><a rel=\"noopener\" target=\"_blank\" href=\"https://x.org\">a</a></p>" },
        { "extra href is overridden in its place", inParagraph(R"({"text":"a","link":{"url":"https://x.org","attributes":{"title":"t","href":"https://old.org"}}})"),
            "<p ><a href=\"https://x.org\" title=\"t\">a</a></p>" },
        { "link without address or attributes", inParagraph(R"({"text":"a","link":{}})"), "<p ><a >a</a></p>" },
        { "attribute values and urls are escaped", inParagraph(R"({"text":"a","link":{"url":"https://x.org/?a=1&b=2","attributes":{"title":"say \"hi\"","data-n":5,"data-b":true}}})"),
            "<p ><a data-b=\"true\" data-n=\"5\" title=\"say &quot;hi&quot;\" href=\"https://x.org/?a=1&amp;b=2\">a</a></p>" },
        { "colour with unknown strip uses the identifier", inParagraph(R"({"text":"a","color":{"stripId":"s9","shade":500}})"),
            "<p ><span class=\"text-s9-500\">a</span></p>" },
        { "colour with dark pair", inParagraph(R"({"text":"a","color":{"stripId":"s1","shade":"500","darkStripId":"s2","darkShade":"300"}})"),
            "<p ><span class=\"text-brand-500 dark:text-s2-300\">a</span></p>" },
        { "dark pair without light colour", inParagraph(R"({"text":"a","color":{"darkStripId":"s1","darkShade":"300"}})"), "<p >a</p>" },
        { "empty shade gives no colour", inParagraph(R"({"text":"a","color":{"stripId":"s1","shade":"","darkStripId":"s1","darkShade":"3"}})"), "<p >a</p>" },
        { "custom, font and size classes", inParagraph(R"({"text":"a","custom":"x y","font":{"name":"f1"},"textSize":{"size":"z1"}})"),
            "<p ><span class=\"x y font-serif text-large\">a</span></p>" },
        { "class text is escaped", inParagraph(R"({"text":"a","custom":"x\"><script>"})"),
            "<p ><span class=\"x&quot;&gt;&lt;script&gt;\">a</span></p>" },
        { "wrappers nest link, id span, class span", inParagraph(R"({"text":"t","bold":true,"link":{"url":"https://a.b"},"customID":"i","color":{"stripId":"c","shade":"1"}})"),
            "<p ><span class=\"text-c-1\"><span id=\"i\"><a href=\"https://a.b\"><strong>t</strong></a></span></span></p>", { "i" } },
        { "anchors kept without visible text", R"([{"type":"paragraph","children":[{"text":" ","customID":"x"},{"text":"","customID":"x"}]}])",
            "&nbsp;", { "x", "x" } },
        { "expression split over leaves keeps its space", inParagraph(R"({"text":"{{ a"},{"text":" b }}","bold":true})"),
            "<p >{{ a<strong> b }}</strong></p>" },
        { "block tag stops the restoring", R"([{"type":"paragraph","children":[{"text":"{{ a"}]},{"type":"paragraph","children":[{"text":"  b }}"}]}])",
            "<p >{{ a</p><p >&nbsp;&nbsp;b }}</p>" },
        { "a document that is not an array is empty", R"({"type":"paragraph"})", "" },
    };
    const auto theme = sampleTheme();
    for (const auto& row : cases) {
        // Parsing happens per row, so malformed JSON in a row throws and ends the test instead of
        // being reported under that row's description.
        auto result = SlateHTML::process(json::parse(row.document), theme);
        EXPECT_EQ(result.html, row.html) << row.description;
        EXPECT_EQ(result.anchors, row.anchors) << row.description;
    }
}

TEST(SlateHTML, RefusesUnsafeLinkParts)
{
    // A refused address removes the link element but leaves the text and its formatting. The
    // scheme is compared without regard to case, and an address needs one of the accepted schemes,
    // so a relative path is refused as well. An href given among the extra attributes follows the
    // same rule when there is no url; there the a element remains, without the attribute. Names
    // that begin with "on" in any case, or contain a space, quote or angle bracket, are dropped
    // one by one while aria-label stays.
    const RenderCase cases[] = {
        { "script address renders the text alone", inParagraph(R"({"text":"a","bold":true,"link":{"url":"JavaScript:alert"}})"),
            "<p ><strong>a</strong></p>" },
        { "relative and data addresses are refused", R"([{"type":"paragraph","children":[{"text":"a","link":{"url":"/x"}},{"text":"b","link":{"url":"data:text/html,x"}}]}])",
            "<p >ab</p>" },
        { "mail and phone addresses are kept", R"([{"type":"paragraph","children":[{"text":"a","link":{"url":"mailto:a@b.c"}},{"text":"b","link":{"url":"tel:+15550100"}}]}])",
            "<p ><a href=\"mailto:a@b.c\">a</a><a href=\"tel:+15550100\">b</a></p>" },
        { "event handlers and invalid names are dropped", inParagraph(R"({"text":"a","link":{"url":"https://x.org","attributes":{"onclick":"x","OnMouseOver":"y","a b":"1","x\"y":"2","><img":"3","aria-label":"ok"}}})"),
            "<p ><a aria-label=\"ok\" href=\"https://x.org\">a</a></p>" },
        { "an extra href without address obeys the scheme rule", R"([{"type":"paragraph","children":[{"text":"a","link":{"attributes":{"href":"javascript:x"}}},{"text":"b","link":{"attributes":{"href":"https://x.org"}}}]}])",
            "<p ><a >a</a><a href=\"https://x.org\">b</a></p>" },
    };
    // An empty theme is enough, since these rows use no identifiers that need a lookup. Anchors
    // are not compared here.
    const SlateHTML::Theme theme;
    for (const auto& row : cases) {
        auto result = SlateHTML::process(json::parse(row.document), theme);
        EXPECT_EQ(result.html, row.html) << row.description;
    }
}

TEST(SlateHTML, DeepNestingRendersItsTextWithoutRecursingWithoutBound)
{
    json node = { { "text", "deep" } };
    // Moving the node into its new parent keeps each step cheap; copying would duplicate the whole
    // chain built so far on all 100000 rounds. The document is built in memory, so the test does
    // not involve the JSON parser.
    for (int i = 0; i < 100000; ++i)
        node = json { { "type", "paragraph" }, { "children", json::array({ std::move(node) }) } };
    auto result = SlateHTML::process(json::array({ std::move(node) }), {});
    // Only the innermost text and the outermost tag are checked, which leaves the renderer free to
    // decide how many of the levels in between get an element.
    EXPECT_NE(result.html.find(">deep<"), std::string::npos);
    EXPECT_TRUE(result.html.starts_with("<p >"));
}

TEST(SlateHTML, EscapeHTML)
{
    // Both kinds of quote are replaced, so the result also fits inside an attribute value. Bytes
    // outside ASCII pass through unchanged.
    EXPECT_EQ(SlateHTML::escapeHTML("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d&#39;");
    EXPECT_EQ(SlateHTML::escapeHTML("plain ünïcode"), "plain ünïcode");
    EXPECT_EQ(SlateHTML::escapeHTML(""), "");
}

TEST(SlateHTML, PreserveSpaces)
{
    // A space stays plain only when it is the last of its run and has text on both sides. Three
    // spaces between a and b therefore give two entities and one plain space, which still allows a
    // line break, while leading and trailing runs are replaced completely. Tabs and line feeds are
    // left alone, and a no-break space already in the input becomes the entity. The literal with
    // \xC2\xA0 is split because the following b would otherwise be read as another hex digit.
    const std::pair<const char*, const char*> cases[] = {
        { "", "" },
        { "a b", "a b" },
        { "  a", "&nbsp;&nbsp;a" },
        { "a ", "a&nbsp;" },
        { "a  b", "a&nbsp; b" },
        { "a   b", "a&nbsp;&nbsp; b" },
        { "   ", "&nbsp;&nbsp;&nbsp;" },
        { "a\xC2\xA0" "b", "a&nbsp;b" },
        { "a\t b\n", "a\t b\n" },
        { "&amp;  x", "&amp;&nbsp; x" },
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(TNSlate::HTMLText::preserveSpaces(input), expected) << '"' << input << '"';
}

TEST(SlateHTML, RestoreTemplateSpaces)
{
    // Entities turn back into spaces only between "{{" and its closing "}}". Inline tags in
    // between are allowed in either case, but a p or br tag cancels the whole expression: in the p
    // row even the entity before the tag stays. An expression that is not closed is left as it
    // was, and a single "}" does not close one, so "{{a}b&nbsp;}}" is still restored.
    const std::pair<const char*, const char*> cases[] = {
        { "no braces&nbsp;here", "no braces&nbsp;here" },
        { "{{&nbsp;x&nbsp;}}", "{{ x }}" },
        { "{{&nbsp;x<b>&nbsp;</b>}}", "{{ x<b> </b>}}" },
        { "{{&nbsp;<SPAN>x</SPAN>}}", "{{ <SPAN>x</SPAN>}}" },
        { "{{&nbsp;x<p>&nbsp;}}", "{{&nbsp;x<p>&nbsp;}}" },
        { "{{&nbsp;x<br>&nbsp;}}", "{{&nbsp;x<br>&nbsp;}}" },
        { "{&nbsp;}", "{&nbsp;}" },
        { "{{&nbsp;x", "{{&nbsp;x" },
        { "{{a}b&nbsp;}}", "{{a}b }}" },
        { "&nbsp;{{x}}&nbsp;{{&nbsp;}}", "&nbsp;{{x}}&nbsp;{{ }}" },
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(SlateHTML::restoreTemplateSpaces(input), expected) << input;
}

TEST(SlateHTML, ProcessAllKeepsOrder)
{
    std::vector<json> documents = {
        json::parse(R"([{"type":"paragraph","children":[{"text":"one"}]}])"),
        json::parse("[]"),
        json::parse(R"([{"type":"paragraph","children":[{"text":"three","customID":"c"}]}])"),
    };
    // The empty document in the middle must keep its own entry; skipping it would shift the third
    // result to index 1 and break the pairing by position.
    auto results = SlateHTML::processAll(documents, {});
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].html, "<p >one</p>");
    EXPECT_EQ(results[1].html, "");
    EXPECT_EQ(results[2], (SlateHTML::Result { "<p ><span id=\"c\">three</span></p>", { "c" } }));
}
