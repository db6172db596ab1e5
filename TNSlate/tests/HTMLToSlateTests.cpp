/*
 * Checks the Slate documents that HTMLToSlate builds from HTML. One table covers blocks, lists,
 * code, marks and whitespace by comparing parsed JSON, so the layout of the literals is
 * irrelevant. Two further tests feed generated deep nesting and invalid bytes, and check that the
 * text survives and that the result can be written out as JSON.
 */
#include "TNSlate/HTMLToSlate.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using TNSlate::HTMLToSlate;
using json = nlohmann::json;

namespace {

// Concatenates count copies; a count of zero or less gives an empty string.
std::string repeat(std::string_view piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

}

// The same element can give different results depending on where it stands. At the top level a
// span starts a paragraph of its own and code becomes a code block; inside a paragraph they become
// a plain leaf and a leaf with the code mark. A br splits paragraphs, but inside a list item it
// turns into a leaf holding one space.
TEST(HTMLToSlate, Converts)
{
    // Nested lists are flattened: inner items follow their parent item in the outer list and take
    // its type, even when a numbered list sits in a bulleted one. Empty blocks get a leaf with
    // empty text, so their children are not empty. A quotation around a paragraph gives just the
    // paragraph. Whitespace between blocks, or alone in a bold element, leaves no leaf, while runs
    // inside text shrink to one space. A relative inner link does not replace the allowed outer
    // one.
    const std::pair<const char*, const char*> cases[] = {
        { "", "[]" },
        { " \n\t ", "[]" },
        { "a<br>b", R"([{"type":"paragraph","children":[{"text":"a"}]},{"type":"paragraph","children":[{"text":"b"}]}])" },
        { "<br><br>", R"([{"type":"paragraph","children":[{"text":""}]},{"type":"paragraph","children":[{"text":""}]}])" },
        { "<p>a<br>b</p>", R"([{"type":"paragraph","children":[{"text":"a"}]},{"type":"paragraph","children":[{"text":"b"}]}])" },
        { "<p></p>", R"([{"type":"paragraph","children":[{"text":""}]}])" },
        { "<blockquote><p>x</p></blockquote>", R"([{"type":"paragraph","children":[{"text":"x"}]}])" },
        { "<blockquote>x</blockquote>", R"([{"type":"block-quote","children":[{"text":"x"}]}])" },
        { "<h2>T</h2><h6>U</h6>", R"([{"type":"heading-two","children":[{"text":"T"}]},{"type":"heading-six","children":[{"text":"U"}]}])" },
        { "a <span>b</span>", R"([{"type":"paragraph","children":[{"text":"a "}]},{"type":"paragraph","children":[{"text":"b"}]}])" },
        { "<p>a <span>b</span></p>", R"([{"type":"paragraph","children":[{"text":"a "},{"text":"b"}]}])" },
        { "<div>a<p>b</p>c</div>", R"([{"type":"paragraph","children":[{"text":"a"}]},{"type":"paragraph","children":[{"text":"b"}]},{"type":"paragraph","children":[{"text":"c"}]}])" },
        { "<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>",
            R"([{"type":"bulleted-list","children":[{"type":"list-item","children":[{"text":"a"}]},{"type":"list-item","children":[{"text":"b"}]},{"type":"list-item","children":[{"text":"c"}]}]}])" },
        { "<ul><li>a<ol><li>b</li></ol></li></ul>",
            R"([{"type":"bulleted-list","children":[{"type":"list-item","children":[{"text":"a"}]},{"type":"list-item","children":[{"text":"b"}]}]}])" },
        { "<ol><li>1</li></ol>", R"([{"type":"numbered-list","children":[{"type":"list-item","children":[{"text":"1"}]}]}])" },
        { "<ul></ul>", R"([{"type":"bulleted-list","children":[{"type":"list-item","children":[{"text":""}]}]}])" },
        { "<li>x</li>", R"([{"type":"bulleted-list","children":[{"type":"list-item","children":[{"text":"x"}]}]}])" },
        { "<pre>  a\n    b</pre>", R"([{"type":"code","children":[{"text":"  a\n    b"}]}])" },
        { "<pre>\nx <b>y</b><br>z</pre>", R"([{"type":"code","children":[{"text":"x y\nz"}]}])" },
        { "<code> a  b </code>", R"([{"type":"code","children":[{"text":"a b"}]}])" },
        { "<p>x<code>y</code></p>", R"([{"type":"paragraph","children":[{"text":"x"},{"text":"y","code":true}]}])" },
        { "<b><i>x</i></b>", R"([{"type":"paragraph","children":[{"text":"x","bold":true,"italic":true}]}])" },
        { "<u>u</u><strong>s</strong><em>e</em>", R"([{"type":"paragraph","children":[{"text":"u","underline":true},{"text":"s","bold":true},{"text":"e","italic":true}]}])" },
        { "<a href=\"https://x.org\">t</a>", R"([{"type":"paragraph","children":[{"text":"t","link":{"url":"https://x.org","openInNewWindow":false,"attributes":{}}}]}])" },
        { "<a href=\"javascript:x\">t</a><a>u</a>", R"([{"type":"paragraph","children":[{"text":"t"},{"text":"u"}]}])" },
        { "<a href=\"https://x.org\"><span><a href=\"/rel\">t</a></span></a>",
            R"([{"type":"paragraph","children":[{"text":"t","link":{"url":"https://x.org","openInNewWindow":false,"attributes":{}}}]}])" },
        { "<img src=x><script>s</script><style>p{}</style>", "[]" },
        { "<p>a<img src=x>b</p>", R"([{"type":"paragraph","children":[{"text":"a"},{"text":"b"}]}])" },
        { "<b>x</b>  y  <i>z</i>", R"([{"type":"paragraph","children":[{"text":"x","bold":true},{"text":" y "},{"text":"z","italic":true}]}])" },
        { "<p>a</p>  \n <p>b</p>", R"([{"type":"paragraph","children":[{"text":"a"}]},{"type":"paragraph","children":[{"text":"b"}]}])" },
        { "a<b> </b>c", R"([{"type":"paragraph","children":[{"text":"a"},{"text":"c"}]}])" },
        { "a <b>b</b>", R"([{"type":"paragraph","children":[{"text":"a "},{"text":"b","bold":true}]}])" },
        { "<table><tr><td>1</td><td>2</td></tr></table>", R"([{"type":"paragraph","children":[{"text":"1"},{"text":"2"}]}])" },
        { "<ul><li>a<br>b</li></ul>", R"([{"type":"bulleted-list","children":[{"type":"list-item","children":[{"text":"a"},{"text":" "},{"text":"b"}]}]}])" },
        { "x &amp;lt; y", R"([{"type":"paragraph","children":[{"text":"x &lt; y"}]}])" },
    };
    // Both sides are JSON values, so mark order is free, but the order of blocks and leaves has to
    // match.
    for (const auto& [html, expected] : cases)
        EXPECT_EQ(HTMLToSlate::convert(html), json::parse(expected)) << html;
}

// The input opens 50000 levels, or 100000 tags for the list, and closes none of them. It has to
// convert without running out of stack.
TEST(HTMLToSlate, DeeplyNestedMarkupKeepsItsText)
{
    for (const char* opening : { "<div>", "<b>", "<blockquote>", "<ul><li>", "<p>" }) {
        json document = HTMLToSlate::convert(repeat(opening, 50000) + "deep");
        // The quotes are part of the search, so a leaf must hold exactly "deep", neither split nor
        // joined with other text. The block around it is left unchecked because it differs between
        // the openings.
        EXPECT_NE(document.dump().find("\"deep\""), std::string::npos) << opening;
    }
}

TEST(HTMLToSlate, InvalidUTF8BecomesReplacementCharacters)
{
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape "\xFF".
    json document = HTMLToSlate::convert("a\xFF" "b");
    // One invalid byte gives one U+FFFD, and its neighbours stay in the same leaf.
    EXPECT_EQ(document, json::parse(R"([{"type":"paragraph","children":[{"text":"a\uFFFDb"}]}])"));
    // With its default settings, dump() throws on strings that are not valid UTF-8, so a byte that
    // slipped through unrepaired would surface here, far from its source.
    EXPECT_NO_THROW(document.dump());
}
