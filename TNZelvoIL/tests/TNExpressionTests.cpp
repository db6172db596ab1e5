/*
 * Checks a small condition language from its text to its result. Building turns the text into a
 * token tree, execution evaluates that tree against a lookup of named context values, and the tree
 * can also list its property names or be rendered as text with properties renamed. Most tests are
 * tables that compare whole trees, results or texts, using short builder functions for the
 * expected trees. Two tests run one expression object twice, since a failing pattern is expected
 * to be reported just once.
 */
#include "TNZelvoIL/TNExpression.h"

#include "TNZelvoIL/ContextValue.h"

#include <Platform/RegularExpression.h>

#include <TestSupport/Diagnostics.h>
#include <gtest/gtest.h>
#include <map>

using namespace TNZelvoIL;
using Token = TNExpression::Token;
using Op = TNExpression::Op;

namespace {

// These shorthands return Token so that they nest: node(Op::equals, property("a"), integer(1)) is
// the tree of a == 1.
Token property(std::string name) { return TNExpression::Property { std::move(name) }; }
Token string(std::string text) { return TNExpression::StringValue { std::move(text) }; }
Token integer(std::int64_t value) { return TNExpression::IntValue { value }; }
Token node(Op op, Token left, Token right) { return TNExpression::Node { op, std::move(left), std::move(right) }; }
// A successfully parsed text has a group as its root even when it holds a single comparison, so
// the expected trees are wrapped in this.
Token group(std::vector<Token> items) { return TNExpression::NodeGroup { std::move(items) }; }

// A context's values, found by name.
TNExpression::PropertyLookup lookupIn(std::map<std::string, ContextValue> values)
{
    // The map is moved into the closure, so the lookup owns its values and stays usable after the
    // caller's map is gone.
    return [values = std::move(values)](const std::string& name) -> std::optional<ContextValue> {
        auto found = values.find(name);
        // A missing name gives an empty optional, which the expression can tell apart from a
        // property that holds false.
        if (found == values.end())
            return std::nullopt;
        return found->second;
    };
}

bool exec(std::string_view text, std::map<std::string, ContextValue> values = {})
{
    // Builds a new expression for each call, so nothing an expression remembers, such as an error
    // already reported, carries over between rows.
    return TNExpression::build(text)->exec(lookupIn(std::move(values)));
}

}

// Brackets become a nested group, while the connective stays in the flat list between its two
// terms instead of becoming their parent.
TEST(TNExpression, BuildsTheTreeOfTheWorkedExample)
{
    auto expression = TNExpression::build("(a==1)&&b!='x'");
    Token expected = group({ group({ node(Op::equals, property("a"), integer(1)) }), TNExpression::And {},
        node(Op::notEquals, property("b"), string("x")) });
    EXPECT_EQ(expression->token, expected);
}

TEST(TNExpression, Tokens)
{
    struct Row {
        const char* text;
        Token root;
    };
    // The odd rows fix how the text is split. In 'it''s' the second quote closes the string, so
    // "it" is the operand and "s" is left over as a token. In "rematches == 1" the operator
    // matches is found inside the word, leaving the property re on its left and == as its right
    // operand. An unclosed bracket replaces the whole tree with OpenBracket, while a surplus
    // closing one is dropped.
    const Row rows[] {
        { "", group({}) },
        { "   ", group({}) },
        { "layout == 'grid'", group({ node(Op::equals, property("layout"), string("grid")) }) },
        { "s == ' a (b) && c '", group({ node(Op::equals, property("s"), string(" a (b) && c ")) }) },
        { "x == 'it''s'", group({ node(Op::equals, property("x"), string("it")), string("s") }) },
        { "name == \"x\"", group({ node(Op::equals, property("name"), property("\"x\"")) }) },
        { "w >= 1.5", group({ node(Op::greaterThanOrEqual, property("w"), TNExpression::FloatValue { 1.5f }) }) },
        { "w >= 1e3", group({ node(Op::greaterThanOrEqual, property("w"), TNExpression::FloatValue { 1000 }) }) },
        { "size == 007", group({ node(Op::equals, property("size"), integer(7)) }) },
        { "n < -3", group({ node(Op::lessThan, property("n"), integer(-3)) }) },
        { "on == true", group({ node(Op::equals, property("on"), TNExpression::BoolValue { true }) }) },
        { "on == True", group({ node(Op::equals, property("on"), property("True")) }) },
        { "a==b", group({ node(Op::equals, property("a"), property("b")) }) },
        { "ab'cd'", group({ string("abcd") }) }, // a quote does not end the word before it
        { "tab\tname == 1", group({ node(Op::equals, property("tab\tname"), integer(1)) }) },
        { "x == 'open", group({ node(Op::equals, property("x"), property("open")) }) }, // unterminated: a word
        { "rematches == 1",
            group({ node(Op::matches, property("re"), TNExpression::Comparison { Op::equals }), integer(1) }) },
        { "a == 1 == 2", group({ node(Op::equals, node(Op::equals, property("a"), integer(1)), integer(2)) }) },
        { "== 1", group({ TNExpression::Comparison { Op::equals }, integer(1) }) },
        { "a == 1)", group({ node(Op::equals, property("a"), integer(1)) }) },
        { "(a == 1", TNExpression::OpenBracket {} },
        { "(a == 1) == true", TNExpression::OpenBracket {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(TNExpression::build(row.text)->token, row.root);
    }
}

TEST(TNExpression, Patterns)
{
    // Copied out of the temporary expression because the pointers below refer into this tree,
    // which has to outlive them.
    auto root = TNExpression::build("t matches /a b'c/")->token;
    auto* items = root.as<TNExpression::NodeGroup>();
    // The size is asserted before the first item is read; a soft EXPECT would go on to index an
    // empty list.
    ASSERT_TRUE(items && items->items.size() == 1);
    auto* match = items->items[0].as<TNExpression::Node>();
    ASSERT_TRUE(match && match->op == Op::matches);
    auto* regex = match->right->as<TNExpression::RegexValue>();
    ASSERT_TRUE(regex && regex->regex);
    // The blank and the quote between the slashes belong to the pattern and do not end the token.
    EXPECT_EQ(regex->regex->pattern(), "a b'c");

    // A pattern that does not compile still yields a matches node, with an empty RegexValue, so
    // the shape of the tree is kept.
    EXPECT_EQ(TNExpression::build("t matches /(/")->token, group({ node(Op::matches, property("t"), TNExpression::RegexValue {}) }));
    // One character over the limit, and valid as a pattern, so the length is the only ground for
    // refusing it. The round brackets matter: they select the constructor that repeats the
    // character.
    std::string tooLong(TNExpression::maximumPatternLength + 1, 'a');
    EXPECT_EQ(TNExpression::build("t matches /" + tooLong + "/")->token, group({ node(Op::matches, property("t"), TNExpression::RegexValue {}) }));
}

// Runs each text through build and exec. The left operand's kind decides a comparison, terms are
// joined strictly from left to right, and a bare operand contributes no term.
TEST(TNExpression, Evaluation)
{
    using C = ContextValue;
    struct Row {
        const char* text;
        std::map<std::string, ContextValue> values;
        bool expected;
    };
    // With count 12 and force true, count > 2 is true, && count < 10 makes it false, and || force
    // == true makes it true again. In a == 1 || b == 2 && c == 3, with a 1 and c 0, the first two
    // terms give true and the last makes it false; brackets around the last two turn the result to
    // true. The row name == "x" is true because the property named "x" with its quotes is missing
    // and reads as false, just as name does.
    const Row rows[] {
        { "", {}, true },
        { "layout == 'grid'", { { "layout", C::string("grid") } }, true },
        { "layout == 'grid'", { { "layout", C::string("list") } }, false },
        { "layout != 'grid'", {}, false }, // a missing property reads as false, and 'grid' is no truth
        // && and || have equal precedence, applied from left to right
        { "count > 2 && count < 10 || force == true", { { "count", C::integer(12) }, { "force", C::bool_(true) } }, true },
        { "count > 2 && count < 10 || force == true", { { "count", C::integer(12) }, { "force", C::bool_(false) } }, false },
        { "a == 1 || b == 2 && c == 3", { { "a", C::integer(1) }, { "c", C::integer(0) } }, false },
        { "a == 1 || (b == 2 && c == 3)", { { "a", C::integer(1) }, { "c", C::integer(0) } }, true },
        { "(a == 1 || b == 2) && c == 3", { { "b", C::integer(2) }, { "c", C::integer(3) } }, true },
        // a bare operand is no term
        { "flag", { { "flag", C::bool_(true) } }, false },
        { "true", {}, false },
        { "(a == 1) == true", { { "a", C::integer(1) } }, false },
        { "a == 1)", { { "a", C::integer(1) } }, true },
        { "(a == 1", { { "a", C::integer(1) } }, false },
        { "x == 'it''s'", { { "x", C::string("it") } }, true },
        { "name == \"x\"", { { "name", C::bool_(false) } }, true },
        { "rematches == 1", { { "re", C::string("1") } }, false },
        { "a == 1 b == 2", { { "a", C::integer(1) } }, true }, // the second term has no connective before it
        { "a == 1 &&", { { "a", C::integer(1) } }, true }, // a single token left at the end is ignored
        // comparisons by the left operand's kind
        { "n == '5'", { { "n", C::integer(5) } }, true },
        { "s == 5", { { "s", C::string("5") } }, true },
        { "s < 10", { { "s", C::string("9") } }, false }, // text order: "9" > "10"
        { "f >= 1.5", { { "f", C::float_(1.5f) } }, true },
        { "d > 0.1", { { "d", C::double_(0.2) } }, true },
        { "on == 1", { { "on", C::bool_(true) } }, true },
        { "1 == on", { { "on", C::bool_(true) } }, false },
        { "when == 0", { { "when", C::date(Platform::Date { 0 }) } }, false },
        // patterns search anywhere in the left operand's text
        { "title matches /^Ab/", { { "title", C::string("Abc") } }, true },
        { "title matches /^Ab/", { { "title", C::string("xAbc") } }, false },
        { "title matches /b/", { { "title", C::string("Abc") } }, true },
        { "n matches /^4[0-9]$/", { { "n", C::integer(42) } }, true },
        { "title matches 'b'", { { "title", C::string("Abc") } }, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(exec(row.text, row.values), row.expected);
    }
}

TEST(TNExpression, InvalidPatternIsReportedOncePerExpression)
{
    auto expression = TNExpression::build("title matches /(/");
    // The title contains the very character of the pattern, so a fallback to plain text search
    // would return true and fail the test.
    auto lookup = lookupIn({ { "title", ContextValue::string("(") } });
    TestSupport::CapturedLines captured;
    EXPECT_FALSE(expression->exec(lookup));
    EXPECT_FALSE(expression->exec(lookup));
    // One line for two runs: the second exec on the same object must stay silent but still give
    // false.
    EXPECT_EQ(captured.take(), "Invalid regex\n");
}

TEST(TNExpression, RunawayPatternIsStoppedByItsTimeLimit)
{
    // The nested repetition can split 64 letters a into runs in 2^63 ways, and the final b makes
    // each of them fail at the end anchor. Without a limit on the search, a backtracking matcher
    // would practically never return.
    auto expression = TNExpression::build("title matches /^(a+)+$/");
    auto lookup = lookupIn({ { "title", ContextValue::string(std::string(64, 'a') + "b") } });
    TestSupport::CapturedLines captured;
    EXPECT_FALSE(expression->exec(lookup));
    EXPECT_FALSE(expression->exec(lookup));
    std::string output = captured.take();
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix and leaves the rest of the message open.
    EXPECT_EQ(output.rfind("Regex search failed: ", 0), 0u) << output;
    // Counting line ends shows that the second run added no message.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1);
}

// The prefixes choose which entry of a responsive value is compared: md finds 200, and 200 > 100
// is true, while lg has no entry and falls back to base, where 50 > 100 is false. An empty list
// also gives false.
TEST(TNExpression, ResponsiveValuesAreReadForThePrefixes)
{
    ResponsiveContextValue width(std::map<std::string, ContextValue> { { "base", ContextValue::integer(50) }, { "md", ContextValue::integer(200) } });
    auto lookup = lookupIn({ { "width", ContextValue::responsive(width) } });
    auto expression = TNExpression::build("width > 100");
    EXPECT_TRUE(expression->exec(lookup, std::vector<std::string> { "md" }));
    EXPECT_FALSE(expression->exec(lookup, std::vector<std::string> { "lg" })); // base
    EXPECT_FALSE(expression->exec(lookup, std::vector<std::string> {}));
    EXPECT_FALSE(expression->exec(lookup)); // the responsive value itself has no order
}

// Names come in the order of the text, from both sides of a comparison and from inside brackets,
// and duplicates are kept.
TEST(TNExpression, PropertyNames)
{
    EXPECT_EQ(TNExpression::build("a == b && a != 'x' || c matches /y/")->propertyNames(), (std::vector<std::string> { "a", "b", "a", "c" }));
    EXPECT_EQ(TNExpression::build("(a == 1) && (b < c)")->propertyNames(), (std::vector<std::string> { "a", "b", "c" }));
    // The text parses as (a == 1) == b, so the outer node's left operand is itself a node and a is
    // not listed.
    EXPECT_EQ(TNExpression::build("a == 1 == b")->propertyNames(), (std::vector<std::string> { "b" })); // nodes are not searched
    EXPECT_TRUE(TNExpression::build("flag")->propertyNames().empty());
}

TEST(TNExpression, Rendering)
{
    struct Row {
        const char* text;
        // Maps old property names to new ones; a name without an entry is written unchanged.
        std::map<std::string, std::string> renaming;
        const char* expected;
    };
    // Rendering writes the tree and not the source text, so spacing is normalised and 007 becomes
    // 7. The float 1e3 becomes 1000.0, whose fraction keeps it distinct from an integer. Renaming
    // leaves pattern text alone. A tree that is only an open bracket gives an empty text, and a
    // comparison without operands adds nothing before the " 1".
    const Row rows[] {
        { "(a==1)&&b!='x'", { { "a", "z" } }, "(z == 1) && b != 'x'" },
        { "width >= 1e3", {}, "width >= 1000.0" },
        { "size == 007", {}, "size == 7" },
        { "a<=-2||b>0.5", {}, "a <= -2 || b > 0.5" },
        { "on == true && t matches /^A b/", { { "t", "title" } }, "on == true && title matches /^A b/" },
        { "t matches /(/", {}, "t matches //" },
        { "(a == 1", {}, "" },
        { "== 1", {}, " 1" },
        { "", {}, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(TNExpression::build(row.text)->rendered(row.renaming), row.expected);
    }
}
