/*
 * Checks the Markdown converter and the detector that judges whether a text looks like Markdown.
 * Conversion rows go through expectConversions, which parses the expected JSON and compares
 * values; one table is for line-level blocks and one for spans inside a line. Detector rows map a
 * text to a yes or no. The last test runs both from several threads at once and compares the
 * results with one computed beforehand.
 */
#include "TNSlate/MarkdownDetector.h"
#include "TNSlate/MarkdownToSlate.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>
#include <vector>

using TNSlate::MarkdownDetector;
using TNSlate::MarkdownToSlate;
using json = nlohmann::json;

namespace {

// Holds pointers to string literals, which live for the whole program, so rows can be copied
// freely. The document is JSON source.
struct Row {
    const char* description;
    const char* markdown;
    const char* document;
};

// Converts and compares row by row. A mismatch is recorded without stopping, so one run reports
// the failing rows together.
void expectConversions(std::initializer_list<Row> rows)
{
    for (const Row& row : rows) {
        // The trace lasts for one pass of the loop, so a failure names its own row and no earlier
        // one.
        SCOPED_TRACE(row.description);
        EXPECT_EQ(MarkdownToSlate::convert(row.markdown), json::parse(row.document)) << row.markdown;
    }
}

}

// Lines of one paragraph or quotation are joined with a space and are not trimmed first. Headings,
// list lines, quotations and fences are recognised line by line; a line that just misses the form,
// such as "##x" or ">x", is ordinary text.
TEST(MarkdownToSlate, ReadsBlocks)
{
    // "one \n two" becomes "one", three spaces, "two": the joining space plus one kept from each
    // line. One space after the number signs belongs to the marker, so "######  T ##" keeps the
    // second. In "a\r\n\rb" the pair is one line end and the lone carriage return makes a blank
    // line, hence two paragraphs. Neighbouring list lines share a list whatever their indent,
    // until the kind changes from bullet to number. A rule of hyphens or asterisks becomes an
    // empty paragraph.
    expectConversions({
        { "empty text", "", "[]" },
        { "blank lines only", "  \n\t\n\r\n", "[]" },
        { "two lines form one paragraph", "one\ntwo", R"([{"type":"paragraph","children":[{"text":"one two"}]}])" },
        { "lines are joined untrimmed", "one \n two", R"([{"type":"paragraph","children":[{"text":"one   two"}]}])" },
        { "a blank line separates paragraphs", "one\n\ntwo",
            R"([{"type":"paragraph","children":[{"text":"one"}]},{"type":"paragraph","children":[{"text":"two"}]}])" },
        { "every newline character splits lines", "a\r\n\rb\u2029\u2029c\u0085d\ve",
            R"([{"type":"paragraph","children":[{"text":"a"}]},{"type":"paragraph","children":[{"text":"b"}]},{"type":"paragraph","children":[{"text":"c d e"}]}])" },
        { "heading two", "## Word", R"([{"type":"heading-two","children":[{"text":"Word"}]}])" },
        { "heading six keeps trailing signs", "######  T ##", R"([{"type":"heading-six","children":[{"text":" T ##"}]}])" },
        { "seven number signs", "####### x", R"([{"type":"paragraph","children":[{"text":"####### x"}]}])" },
        { "number signs right before text", "##x", R"([{"type":"paragraph","children":[{"text":"##x"}]}])" },
        { "number signs alone", "###", R"([{"type":"paragraph","children":[{"text":"###"}]}])" },
        { "a heading ends a paragraph", "a\n# H", R"([{"type":"paragraph","children":[{"text":"a"}]},{"type":"heading-one","children":[{"text":"H"}]}])" },
        { "three hyphens", "---", R"([{"type":"paragraph","children":[{"text":""}]}])" },
        { "five asterisks, indented", "  *****", R"([{"type":"paragraph","children":[{"text":""}]}])" },
        { "three underscores are text", "___", R"([{"type":"paragraph","children":[{"text":"___"}]}])" },
        { "two quote lines", "> one\n> two", R"([{"type":"block-quote","children":[{"text":"one two"}]}])" },
        { "bare quote signs", ">\n>\tx", R"([{"type":"block-quote","children":[{"text":" \tx"}]}])" },
        { "greater-than before a letter", ">x", R"([{"type":"paragraph","children":[{"text":">x"}]}])" },
        { "bullets then a number", "- a\n- b\n1. c",
            R"([{"type":"bulleted-list","children":[{"type":"list-item","children":[{"text":"a"}]},{"type":"list-item","children":[{"text":"b"}]}]},)"
            R"({"type":"numbered-list","children":[{"type":"list-item","children":[{"text":"c"}]}]}])" },
        { "an indented bullet joins the list", "- a\n  - b",
            R"([{"type":"bulleted-list","children":[{"type":"list-item","children":[{"text":"a"}]},{"type":"list-item","children":[{"text":"b"}]}]}])" },
        { "any numeric characters number an item", "\u0663. x\n\u2167. y",
            R"([{"type":"numbered-list","children":[{"type":"list-item","children":[{"text":"x"}]},{"type":"list-item","children":[{"text":"y"}]}]}])" },
        { "a number without a full stop is text", "12) a", R"([{"type":"paragraph","children":[{"text":"12) a"}]}])" },
        { "a list line ends a paragraph", "p\n* i",
            R"([{"type":"paragraph","children":[{"text":"p"}]},{"type":"bulleted-list","children":[{"type":"list-item","children":[{"text":"i"}]}]}])" },
        { "fenced code", "```js\nlet a;\n  **b**\n```\nafter",
            R"([{"type":"code","children":[{"text":"let a;\n  **b**"}]},{"type":"paragraph","children":[{"text":"after"}]}])" },
        { "an unclosed fence takes the rest", "```\na\n\n# b", R"([{"type":"code","children":[{"text":"a\n\n# b"}]}])" },
        { "an indented fence is text", " ```", R"([{"type":"paragraph","children":[{"text":" ```"}]}])" },
        { "an empty fence", "```\n```", R"([{"type":"code","children":[{"text":""}]}])" },
    });
}

// Spans are read from left to right, and a marker that finds no partner stays as text without
// blocking what follows it. Code and link text are not parsed again, but bold text may still hold
// code, which then carries both marks.
TEST(MarkdownToSlate, ReadsInlineSpans)
{
    // A single asterisk closes emphasis just when no other asterisk follows it: in "*a**b*" the
    // first candidate is passed over, which gives the italic "a*" and the rest "b*". Bold ends at
    // the first pair, so "**a *b***" leaves one asterisk over. A link target ends at the first
    // closing parenthesis, which is why the javascript row keeps a stray ")". Some rows use the
    // R"j( delimiter because their JSON contains a parenthesis followed by a quote, which would
    // end a plain raw string.
    expectConversions({
        { "bold", "**word**", R"([{"type":"paragraph","children":[{"text":"word","bold":true}]}])" },
        { "bold with underscores", "a __b__", R"([{"type":"paragraph","children":[{"text":"a "},{"text":"b","bold":true}]}])" },
        { "bold code", "**`x`**", R"([{"type":"paragraph","children":[{"text":"x","code":true,"bold":true}]}])" },
        { "a single marker inside bold stays text", "**a *b***",
            R"([{"type":"paragraph","children":[{"text":"a *b","bold":true},{"text":"*"}]}])" },
        { "escaped asterisk", "\\*a*", R"([{"type":"paragraph","children":[{"text":"*a*"}]}])" },
        { "backslash at the end", "a\\", R"([{"type":"paragraph","children":[{"text":"a\\"}]}])" },
        { "underscores inside words", "one_two_three",
            R"([{"type":"paragraph","children":[{"text":"one"},{"text":"two","italic":true},{"text":"three"}]}])" },
        { "emphasis passes a doubled marker", "*a**b*", R"([{"type":"paragraph","children":[{"text":"a*","italic":true},{"text":"b*"}]}])" },
        { "unterminated spans stay text", "**a `b [d](", R"([{"type":"paragraph","children":[{"text":"**a `b [d]("}]}])" },
        { "empty spans stay text", "**** `` [](x) [a]()", R"j([{"type":"paragraph","children":[{"text":"**** `` [](x) [a]()"}]}])j" },
        { "code is not parsed further", "`**a**`", R"([{"type":"paragraph","children":[{"text":"**a**","code":true}]}])" },
        { "an allowed link keeps its target as written", "see [site](https://x.org/a?b=1)",
            R"([{"type":"paragraph","children":[{"text":"see "},{"text":"site","link":{"url":"https://x.org/a?b=1","openInNewWindow":false,"attributes":{}}}]}])" },
        { "a javascript link is plain", "[x](javascript:alert(1))", R"j([{"type":"paragraph","children":[{"text":"x"},{"text":")"}]}])j" },
        { "image alt text becomes a link leaf", "![alt](mailto:a@b.c)",
            R"([{"type":"paragraph","children":[{"text":"!"},{"text":"alt","link":{"url":"mailto:a@b.c","openInNewWindow":false,"attributes":{}}}]}])" },
        { "link text is not parsed", "[**b**](tel:1)", R"([{"type":"paragraph","children":[{"text":"**b**","link":{"url":"tel:1","openInNewWindow":false,"attributes":{}}}]}])" },
        { "a combining mark makes an asterisk another character", "*\u0301a*", R"([{"type":"paragraph","children":[{"text":"*\u0301a*"}]}])" },
        { "heading content is parsed", "# *i*", R"([{"type":"heading-one","children":[{"text":"i","italic":true}]}])" },
        { "invalid UTF-8 is repaired", "a\xFF", R"([{"type":"paragraph","children":[{"text":"a\uFFFD"}]}])" },
        { "a failed link leaves later brackets free", "[a] [b](tel:1) [d",
            R"([{"type":"paragraph","children":[{"text":"[a] "},{"text":"b","link":{"url":"tel:1","openInNewWindow":false,"attributes":{}}},{"text":" [d"}]}])" },
        { "a failed bold leaves later emphasis free", "**a *b* c",
            R"([{"type":"paragraph","children":[{"text":"*"},{"text":"a ","italic":true},{"text":"b* c"}]}])" },
    });
}

// One Markdown construct anywhere in the text is enough for a yes. Block markers need the space
// after them and may be indented, so "  12. item" counts and "-item" does not.
TEST(MarkdownDetector, LooksLikeMarkdown)
{
    // Spans need some content between their markers: "[a]()" and "``" fail, but a lone space is
    // enough, as in "** **x". Single asterisks do not count, which keeps "2 * 3 * 4" plain. In a
    // link the closing bracket must stand right before the parenthesis: "[a]](b)" fails while
    // "[[a](b)" contains the valid "[a](b)".
    const std::pair<const char*, bool> rows[] = {
        { "", false },
        { "\n\n", false },
        { "plain words. And more: 3 apples.", false },
        { "#hashtag", false },
        { "## Title", true },
        { "text\n- item", true },
        { "  12. item", true },
        { "-item", false },
        { "> quote", true },
        { ">quote", false },
        { "```", true },
        { "see [a](b) here", true },
        { "[a]()", false },
        { "very **strong** words", true },
        { "** **x", true },
        { "a ** b", false },
        { "use `ls` here", true },
        { "``", false },
        { "2 * 3 * 4", false },
        { "[[a](b)", true },
        { "[a](b] c)", true },
        { "[a]](b)", false },
        { "[a]())", false },
        { "[a](b", false },
        { "***a***", true },
        { "**a*", false },
        { "``a``", true },
        { "`a", false },
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(MarkdownDetector::looksLikeMarkdown(text), expected) << text;
}

TEST(MarkdownDetector, ConvertsAndDetectsOnManyThreadsAtOnce)
{
    // The shared compiled patterns and the per-thread character segmentation are used from every thread.
    const std::string text = "# T\u00e9\n\n- **b\u0301** `c` [d](https://e.org)\n> q";
    // Computed before the threads start and read by them without a lock, which is sound because
    // nothing changes it afterwards.
    const json expected = MarkdownToSlate::convert(text);
    // One counter per thread, at full size from the start so that no element moves. The element
    // type is int because vector<bool> packs several flags into one word, and writes from
    // different threads would then collide.
    std::vector<int> agreed(8, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < agreed.size(); ++t) {
        // The index t is captured by value, since the loop changes it while threads are running.
        // The other variables are captured by reference and outlive the threads thanks to the
        // joins below.
        threads.emplace_back([&, t] {
            // A round adds 1 when the detector says yes and the conversion equals the expected
            // document, so a thread without a mismatch ends at 50.
            for (int i = 0; i < 50; ++i)
                agreed[t] += MarkdownDetector::looksLikeMarkdown(text) && MarkdownToSlate::convert(text) == expected;
        });
    }
    // Joining has to come before the counters are read and before the vector goes away, as
    // destroying a thread that is still joinable terminates the program.
    for (std::thread& thread : threads)
        thread.join();
    // The 8 and the 50 repeat the thread count and the number of rounds above and have to change
    // with them. A lower entry shows how many rounds of that thread disagreed.
    EXPECT_EQ(agreed, std::vector<int>(8, 50));
}
