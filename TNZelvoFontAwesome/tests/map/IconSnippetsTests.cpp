/*
 * Holds iconSnippetRanges to the matches ICU finds for the expression on the same texts. A line of
 * a million brackets is then checked against known answers, without ICU.
 */
#include "ExpressionMatches.h"
#include "map/IconSnippets.h"

#include <gtest/gtest.h>

using namespace TNZelvoFontAwesome;

TEST(IconSnippets, SameMatchesAsTheExpression)
{
    // In ICU "." stops at \n, \v, \f, \r, U+0085, U+2028 and U+2029, but not at a tab or U+202A,
    // so both sides of that limit appear. The multi-byte texts check that ranges count bytes, not
    // characters.
    const char* texts[] = {
        "",
        "plain",
        "<i></i>",
        "a <i class=\"fa fa-home\"></i> b <b>x</b> c",
        "<<</>",
        "<a></b></c>",
        "</>",
        "<</",
        "< </ >",
        "<i>\n</i>",
        "<i></i\n>",
        "<i>\r</i> <b></b>",
        "<i>\v</i> <i>\f</i> <i>\t</i>",
        "<i>\xC2\x85</i> <i>\xE2\x80\xA8</i> <i>\xE2\x80\xA9</i> <i>\xE2\x80\xAA</i>",
        "<é></é> <\xF0\x9F\x98\x80></\xF0\x9F\x98\x80>",
        "<a\n<b></b>",
        "x</a> <a>",
        "<a></a></b>>",
        "<<<<<<<<</>",
        "<a> no closing tag on this line\n<b></b>",
        "<a></ no end on this line\n<b></b>",
    };
    for (std::string_view text : texts) {
        SCOPED_TRACE(text);
        auto expected = expressionMatches(text);
        ASSERT_TRUE(expected);
        EXPECT_EQ(iconSnippetRanges(text), *expected);
    }
}

TEST(IconSnippets, LongLineOfOpeningBrackets)
{
    // The lazy expression backtracks quadratically here; the scan passes once.
    std::string text(1000000, '<');
    EXPECT_TRUE(iconSnippetRanges(text).empty());
    text += "</>";
    // The first bracket opens the only match, which runs to the end: bytes 0 to 1000003.
    auto ranges = iconSnippetRanges(text);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0], (SnippetRange { 0, text.size() }));
}
