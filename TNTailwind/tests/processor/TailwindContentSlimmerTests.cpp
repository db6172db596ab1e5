/*
 * Checks which parts of an HTML page TailwindContentSlimmer::slim keeps as the text to search for
 * class names: quoted class values first, then script bodies, joined by newlines. Both tests walk
 * a table of rows holding a description, a page and the exact expected text. The first table
 * covers matching, order and duplicates; the second covers Unicode, where a combining mark changes
 * what counts as a quote, a letter or a space.
 */
#include <TNTailwind/TailwindContentSlimmer.h>

#include <gtest/gtest.h>

using TNTailwind::TailwindContentSlimmer;

TEST(TailwindContentSlimmer, ClassValuesAndScriptBodies)
{
    struct Row {
        const char* description;
        std::string html;
        std::string content;
    };
    // In the first row the values b a, a, b a and x (from :class) shrink to three and sort to a, b
    // a, x. The bodies foo() and bar follow unsorted, and the script with only a src adds no empty
    // line.
    const Row rows[] = {
        { "whole values, distinct, sorted; scripts after them in page order",
            R"(<p class="b a">1</p><p CLASS='a'>2</p><p class="b a"></p><div :class="x"></div>)"
            R"(<script>foo()</script><SCRIPT type="module">bar</ScRiPt><script src="x.js"></script><scripts>no</scripts>)",
            "a\nb a\nx\nfoo()\nbar" },
        { "longer attribute names and unquoted values are not collected",
            R"(<div data-class="d" myclass="m" my_class="u" 2class="n" class=plain class="">)", "" },
        { "after white space, a quote or a tag start it counts",
            "<div\nclass=\"n\" id=\"i\"class=\"q\"><i\tclass='t'>", "n\nq\nt" },
        { "at the very start", R"(class="s")", "s" },
        { "an opening quote pairs with the next quote of its kind", R"(<p class="a></p><p class="b">)", "a></p><p class=" },
        { "a quote with no partner collects nothing, and the search goes on after it", R"(<p class='x></p><p class="y">)", "y" },
        { "a value ends the page", R"(<p class=)", "" },
        { "an unterminated script ends the scripts only", R"(<script>x</script><p class="b"></p><script>never)", "b\nx" },
        { "a tag without its end", R"(<script type="x" <p class="c">)", "c" },
        { "a tag name that only begins with script", R"(<scripting>no</script><script/>yes</script>)", "yes" },
        { "the last tag at the very end", R"(<script)", "" },
        { "script bodies are kept as they are, duplicates too", "<script> a </script><script> a </script>", " a \n a " },
        { "neither", "<html><body><p>text</p></body></html>", "" },
        { "empty", "", "" },
    };
    // A mismatch does not stop the loop, so one run reports each failing row by its description.
    for (const auto& row : rows)
        EXPECT_EQ(TailwindContentSlimmer::slim(row.html), row.content) << row.description;
}

TEST(TailwindContentSlimmer, CharactersAreUserPerceived)
{
    struct Row {
        const char* description;
        std::string html;
        std::string content;
    };
    const Row rows[] = {
        { "an opening quote joined with a combining mark is no quote", "<p class=\"\u0301a\"></p>", "" },
        { "nor is a closing one", "<p class=\"a\"\u0301 b\" class=\"c\">", "a\"\u0301 b\nc" },
        { "a letter before class= (precomposed, or with its mark)", "<p \u00e9class=\"a\" e\u0301class=\"b\">", "" },
        { "a number of another script", "<p \u0663class=\"a\">", "" },
        { "a mark on a space leaves it a space", "<p \u0301class=\"a\">", "a" },
        { "a colon with a mark is no colon, and no letter either", ":\u0301class=\"a\"", "a" },
        { "a dash with a mark is no dash", "-\u0301class=\"a\"", "a" },
        { "non-ASCII white space ends a script tag name", "<script\u00a0type=\"x\">run()</script>", "run()" },
        { "a tag name followed by a mark is a longer name", "<script\u0301>no</script><script>yes</script>", "yes" },
        { "canonically equal values are one", "<p class=\"\u00e9\"></p><p class=\"e\u0301\"></p>", "\u00e9" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(TailwindContentSlimmer::slim(row.html), row.content) << row.description;
}
