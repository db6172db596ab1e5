/*
 * Checks the HTML reader from tree building to the small helpers around it: entity decoding, the
 * href check, the link mark and text extraction. For tree tests, describe() flattens the parsed
 * nodes into one line, so an expected tree can be written as a short string and compared directly.
 * Tests of the nesting limit use depth() and repeat() instead, because their trees are too deep to
 * write out.
 */
#include "TNSlate/HTMLNode.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using TNSlate::HTMLNode;

namespace {

// A compact picture of a tree: 'text', name{attr=value,...}(children).
std::string describe(const std::vector<HTMLNode>& nodes)
{
    std::string out;
    for (const HTMLNode& node : nodes) {
        // A non-empty result is enough to tell that a node came before, since even an empty text
        // adds its two quotes and an element adds its parentheses.
        if (!out.empty())
            out += ',';
        // A node holds either text or an element. text() gives null for an element, and that is
        // why element() is dereferenced below without a check.
        if (const std::string* text = node.text()) {
            out += '\'' + *text + '\'';
            continue;
        }
        const auto& element = *node.element();
        out += element.name;
        if (!element.attrs.empty()) {
            out += '{';
            bool first = true;
            // Attributes appear in the order their container yields them, so rows with several
            // attributes depend on that order.
            for (const auto& [name, value] : element.attrs) {
                out += (first ? "" : ",") + name + '=' + value;
                first = false;
            }
            out += '}';
        }
        // Parentheses are written even without children, which tells the element "br()" from a
        // text.
        out += '(' + describe(element.children) + ')';
    }
    return out;
}

// Counts the elements on the deepest path; text adds nothing. A paragraph with text and a bold
// child gives 1 + 1 = 2, and a list without elements gives 0.
std::size_t depth(const std::vector<HTMLNode>& nodes)
{
    std::size_t deepest = 0;
    for (const HTMLNode& node : nodes) {
        if (const auto* element = node.element())
            deepest = std::max(deepest, 1 + depth(element->children));
    }
    return deepest;
}

std::string repeat(std::string_view piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

}

// An unfinished tag becomes a text node of its own, a closing tag without an open partner
// vanishes, and closing an outer element also closes those still open inside it. A repeated
// attribute keeps its last value. Entities are decoded in text but not in attribute values, so
// "&amp;" survives in the href while the text becomes "&".
TEST(HTMLNode, Parses)
{
    // Some literals are split, as in "\xB8" "b>c", because a hex escape takes in all hex digits
    // that follow and "b" is one.
    const std::pair<std::string, std::string> cases[] = {
        { "", "" },
        { "  \n ", "'  \n '" },
        { "x <", "'x ','<'" },
        { "a<b", "'a','<b'" },
        { "<P CLASS=\"Big\">t</P>", "p{class=Big}('t')" },
        { "<br>text", "br(),'text'" },
        { "<img src=\"a.png\"/>x", "img{src=a.png}(),'x'" },
        { "<div><p>a</div>b", "div(p('a')),'b'" },
        { "<p>a<b>b</p>c", "p('a',b('b')),'c'" },
        { "a</span>b", "'a'" },
        { "<!-- c --><!DOCTYPE html><?php echo 1 ?>t", "'t'" },
        { "<!-- open > rest", "' rest'" },
        { "<!-->x", "'x'" },
        { "<a title=\"x>y\">t</a>", "a{title=x>y}('t')" },
        { "<a title=it's>t</a>more", "'<a title=it's>t</a>more'" },
        { "<input disabled value=\"\" x=1 x=2>", "input{disabled=,value=,x=2}()" },
        { "<a href=\"?a=1&amp;b\">&amp;</a>", "a{href=?a=1&amp;b}('&')" },
        { "<p\nclass=x>t</P >", "p{class=x}('t')" },
        { "< p >x", "p('x')" },
        { "a</>b", "'a'" },
        { "<a =x>t</a>", "a('t')" },
        { "<a x='1' / y>t", "a{x=1}('t')" },
        { "a<\xCC\xB8" "b>c", "'a<\xCC\xB8" "b>c'" }, // "<" with a combining solidus is another character
        { "<p title=\"e\xCC\x81\">t</p>", "p{title=e\xCC\x81}('t')" },
        { "<p title=\"\xCC\x81>t</p>", "p{title=\"\xCC\x81}('t')" }, // a quote with a combining mark is no quote
        { "\xFF<b>\xC3</b>", "'\xEF\xBF\xBD',b('\xEF\xBF\xBD')" }, // invalid bytes become U+FFFD
    };
    for (const auto& [html, expected] : cases)
        EXPECT_EQ(describe(HTMLNode::parse(html)), expected) << html;
}

// Elements nested beyond maximumDepth are dropped, while their text moves into the deepest element
// that was kept.
TEST(HTMLNode, DepthIsCappedKeepingTextAndClosingTags)
{
    auto deep = HTMLNode::parse(repeat("<div>", 100000) + "x");
    EXPECT_EQ(depth(deep), HTMLNode::maximumDepth);
    EXPECT_EQ(TNSlate::htmlPlainText(deep), "x");

    // Tags past the limit are left out, but their closing tags still match them and close nothing else.
    constexpr int limit = static_cast<int>(HTMLNode::maximumDepth);
    // The bold tags use up the whole limit, so i and u are both left out. If the closing i closed
    // a bold element instead, "z" would end up one level higher, away from "x" and "y".
    auto nodes = HTMLNode::parse(repeat("<b>", limit) + "<i>x<u>y</u></i>z" + repeat("</b>", limit) + "after");
    // Must stop the test on failure, since the next lines index both nodes.
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(*nodes[1].text(), "after");
    const HTMLNode* innermost = &nodes[0];
    // Follows first children down and stops at the bold element whose first child is the text "x".
    while (!innermost->element()->children.empty() && innermost->element()->children[0].element())
        innermost = &innermost->element()->children[0];
    // The texts stay three nodes because the dropped tags still separate them.
    EXPECT_EQ(describe(innermost->element()->children), "'x','y','z'");
}

// The result of a replacement is not read again: "&amp;lt;" becomes "&lt;" and not "<". Unlisted
// names, other letter case and a missing semicolon leave the source as it is.
TEST(HTMLNode, DecodesEntitiesInOnePass)
{
    const std::pair<const char*, const char*> cases[] = {
        { "&amp;lt;", "&lt;" },
        { "&lt;&gt;&quot;&#39;&apos;", "<>\"''" },
        { "a&nbsp;b&#160;c", "a b c" },
        { "&copy; &amp &AMP;", "&copy; &amp &AMP;" },
        { "&&amp;&", "&&&" },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TNSlate::htmlDecodeEntities(text), expected) << text;
}

// Accepts http, https, mailto and tel in either letter case and ignores whitespace around the
// address. Whitespace inside it is not removed, so a tab in the scheme name is a refusal, as are
// relative addresses and the broken escape "%zz".
TEST(HTMLNode, AllowedHrefs)
{
    const std::pair<const char*, bool> cases[] = {
        { "  https://example.com/a?b=c#d \n", true },
        { "HTTP://example.com", true },
        { "mailto:someone@example.com", true },
        { "tel:+15550100", true },
        { "https://例え.jp/パス", true },
        { "/relative/path", false },
        { "page.html", false },
        { "javascript:alert(1)", false },
        { " JaVaScRiPt:alert(1)", false },
        { "java\tscript:alert(1)", false },
        { "ftp://example.com", false },
        { "data:text/html,x", false },
        { "", false },
        { "https://exa mple.com", false },
        { "https://example.com/%zz", false },
        { "1http://x", false },
    };
    for (const auto& [href, allowed] : cases)
        EXPECT_EQ(TNSlate::htmlIsAllowedHref(href), allowed) << href;
}

TEST(HTMLNode, LinkMarkKeepsTheAddressAsPassed)
{
    // The check tolerates the outer spaces, but the mark stores the address with them.
    auto mark = TNSlate::htmlLinkMark(" https://x.org ");
    ASSERT_TRUE(mark);
    EXPECT_EQ(*mark, nlohmann::json::parse(R"({"url":" https://x.org ","openInNewWindow":false,"attributes":{}})"));
    EXPECT_FALSE(TNSlate::htmlLinkMark("javascript:x"));
}

TEST(HTMLNode, TextHelpers)
{
    // Text nodes are trimmed one by one and joined without a separator, so "a " and "b" give "ab".
    EXPECT_EQ(TNSlate::htmlPlainText(HTMLNode::parse("<p>a <b>b</b></p>")), "ab");
    EXPECT_EQ(TNSlate::htmlPlainText(HTMLNode::parse("<p> a \n b </p><script>s  t</script>")), "a bs t");
    EXPECT_EQ(TNSlate::htmlNormaliseWhitespace("  a \n\t b\xE2\x80\xA8" "c  "), "a b c");
    EXPECT_EQ(TNSlate::htmlNormaliseWhitespace(" \n "), "");
    // The line break right after the start is dropped, indentation is kept, and br becomes a line
    // break.
    EXPECT_EQ(TNSlate::htmlPreformattedText(HTMLNode::parse("\n  a\n<b>  b</b><br>c")), "  a\n  b\nc");
    EXPECT_TRUE(TNSlate::htmlDropTags().contains("template"));
    // Pins the size of the set, so adding or removing a tag means changing this number too.
    EXPECT_EQ(TNSlate::htmlDropTags().size(), 8u);
}
