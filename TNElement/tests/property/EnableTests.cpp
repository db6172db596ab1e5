/*
 * Checks conditions that compare one named context value with an expected value, or that evaluate
 * a whole expression. A condition is decoded from JSON, where a bare string is an expression and
 * an object names a property with an optional index, operator and value. It is then evaluated
 * against a context, with an optional list of prefixes that selects among responsive values. The
 * tests follow that path: decoding and writing back, the names a condition reads, its result, and
 * finally the wildcard matcher by itself.
 */
#include "TNElement/Enable.h"

#include "CodingOutcome.h"

#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/ContextValue.h>
#include <TNZelvoIL/ResponsiveContextValue.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace TNElement;
using TNElementTests::codingOutcome;
using TNZelvoIL::Context;
using TNZelvoIL::ContextValue;
using TNZelvoIL::TNElementValue;

namespace {

using Condition = std::shared_ptr<const Enable>;

// Parses the condition afresh for each use. Input that can't be decoded throws, which fails the
// calling test instead of yielding a null condition.
Condition decoded(std::string_view json)
{
    return Platform::JSONDecoder().decode<Condition>(json);
}

}

TEST(Enable, DecodesBothFormsAndWritesThemBack)
{
    struct Row {
        const char* description;
        const char* input;
        // Holds the JSON written back, or the error kind with its path. An error at the top level
        // has an empty path, so "typeMismatch at " ends in a space.
        const char* expected;
    };
    // Objects are written back in one form: id becomes property, operator becomes op, round is
    // added even when it was absent, and "none" is wrapped by type as {"S":"none"}. If both
    // spellings are present, property and op win. The fallback applies only when the first is
    // absent or null, so a bad op fails even beside a good operator. With neither name given, the
    // error is reported at id, the last key tried. Operator words are matched by exact case:
    // "contains" works and "Contains" doesn't.
    const Row rows[] {
        { "bare string kept", R"("layout == 'grid' && count > 2")", R"("layout == 'grid' && count > 2")" },
        { "property alone", R"({"property":"layout"})", R"({"property":"layout","round":false})" },
        { "id and operator written as property and op", R"({"id":"layout","operator":"!=","value":"none"})",
            R"({"property":"layout","op":"!=","round":false,"value":{"S":"none"}})" },
        { "property wins over id", R"({"id":"a","property":"b"})", R"({"property":"b","round":false})" },
        { "op wins over operator", R"({"property":"p","op":"<","operator":">"})", R"({"property":"p","op":"<","round":false})" },
        { "index and round kept", R"({"value":"x","round":true,"op":"==","index":1,"property":"items"})",
            R"({"property":"items","index":1,"op":"==","round":true,"value":{"S":"x"}})" },
        { "null property falls back to id", R"({"property":null,"id":"a","op":null,"operator":"contains"})",
            R"({"property":"a","op":"contains","round":false})" },
        { "every word operator", R"({"property":"p","op":"caseInsensitiveMatches"})", R"({"property":"p","op":"caseInsensitiveMatches","round":false})" },
        { "negated match in lower case", R"({"property":"p","op":"caseinsensitivedoesntmatch"})",
            R"({"property":"p","op":"caseinsensitivedoesntmatch","round":false})" },
        // Failures.
        { "neither property nor id", R"({"op":"=="})", "keyNotFound at id" },
        { "only an expression key", R"({"expression":"a == 1"})", "keyNotFound at id" },
        { "bad op beside a good operator", R"({"property":"p","op":"equals","operator":"=="})", "dataCorrupted at op" },
        { "op Contains", R"({"property":"p","op":"Contains"})", "dataCorrupted at op" },
        { "bad operator", R"({"property":"p","operator":"="})", "dataCorrupted at operator" },
        { "index with a fraction", R"({"property":"p","index":1.5})", "typeMismatch at index" },
        { "round as text", R"({"property":"p","round":"no"})", "typeMismatch at round" },
        { "a number", "3", "typeMismatch at " },
    };
    for (const auto& row : rows)
        EXPECT_EQ(codingOutcome<Condition>(row.input), row.expected) << row.description;
}

TEST(Enable, NamesTheValuesItReads)
{
    // An index becomes part of the name, as in "items[2]", which is also the form of key under
    // which a context holds an indexed value.
    EXPECT_EQ(decoded(R"({"property":"items","index":2})")->propertyNames, (std::vector<std::string> { "items[2]" }));
    EXPECT_EQ(decoded(R"({"property":"items"})")->propertyNames, (std::vector<std::string> { "items" }));
    // An expression yields its identifiers in the order they appear, while the literals 'grid' and
    // 2 are left out.
    EXPECT_EQ(decoded(R"("layout == 'grid' && count > 2")")->propertyNames, (std::vector<std::string> { "layout", "count" }));
    auto expression = decoded(R"("a == 1")");
    // The expression form keeps the source text. Property stays empty and round takes its default
    // of false.
    EXPECT_EQ(expression->expressionValue, "a == 1");
    EXPECT_FALSE(expression->property);
    EXPECT_FALSE(expression->round);
}

TEST(Enable, EvaluatesAgainstRealContexts)
{
    auto parent = Context::make(Context::Values {
        { "inherited", ContextValue::string("grid") },
    });
    TNZelvoIL::ResponsiveContextValue responsive;
    // "base" is the value to fall back on when none of the requested prefixes has an entry: md
    // finds "grid", while lg has none and gets "stack".
    responsive.responsiveValues.emplace("base", ContextValue::string("stack"));
    responsive.responsiveValues.emplace("md", ContextValue::string("grid"));
    // An indexed value lives under the flat key "items[1]", not inside a list. The two spellings
    // of café differ in bytes, with é either as one code point (C3 A9) or as e followed by a
    // combining accent (CC 81), so a comparison of bytes would tell them apart.
    auto context = Context::make(Context::Values {
        { "count", ContextValue::integer(10) },
        { "text10", ContextValue::string("10") },
        { "flag", ContextValue::bool_(true) },
        { "layout", ContextValue::responsive(responsive) },
        { "items[1]", ContextValue::string("x") },
        { "precomposed", ContextValue::string("caf\xC3\xA9") },
        { "decomposed", ContextValue::string("cafe\xCC\x81") },
        { "amber", ContextValue::string("amber") },
        { "Amber", ContextValue::string("Amber") },
        { "eacute", ContextValue::string("\xC3\xA9") },
        { "Eacute", ContextValue::string("\xC3\x89") },
        { "empty", ContextValue::string("") },
        { "color", ContextValue::color(Platform::Color {}) },
    });
    // The context has no "inherited" of its own, so rows that use the name hold only if the lookup
    // goes on to the parent.
    context->setParentContext(parent);

    struct Row {
        const char* description;
        const char* condition;
        // No list at all differs from a list without a match. With lg the layout falls back to
        // "stack", but with nullopt the responsive value gives no text, and comparing it with
        // "stack" is false.
        std::optional<std::vector<std::string>> prefixes;
        bool expected;
    };
    using Prefixes = std::optional<std::vector<std::string>>;
    const Prefixes none;
    const Prefixes md = std::vector<std::string> { "md" };
    const Prefixes lg = std::vector<std::string> { "lg" };
    // Without op the test is equality, and without value the expected text is empty, so the
    // unknown layout2 equals it. The context value decides how to compare: integer 10 is below 12
    // and also accepts "10" as a number, while the text "10" is below "9" because 1 sorts before
    // 9. Bools can be equal but have no order, so true >= false is false. An empty expected text
    // is never contained, which makes doesntcontain true even for an empty value.
    const Row rows[] {
        { "inherited from the parent", R"({"property":"inherited","value":"grid"})", none, true },
        { "responsive value for md", R"({"property":"layout","value":"grid"})", md, true },
        { "responsive value falls back to base", R"({"property":"layout","value":"stack"})", lg, true },
        { "responsive value without prefixes is no text", R"({"property":"layout","value":"stack"})", none, false },
        { "indexed name", R"({"property":"items","index":1,"op":"==","value":"x"})", none, true },
        { "missing value equals the empty text", R"({"property":"layout2"})", none, true },
        { "non-empty text is not the empty text", R"({"property":"amber"})", none, false },
        { "Int 10 < 12", R"({"property":"count","op":"<","value":12})", none, true },
        { "Int 10 <= 10", R"({"property":"count","op":"<=","value":"10"})", none, true },
        { "Int 10 > 12", R"({"property":"count","op":">","value":12})", none, false },
        { "Int 10 >= 12", R"({"property":"count","op":">=","value":12})", none, false },
        { "Int 10 == 10.0", R"({"property":"count","op":"==","value":10.0})", none, true },
        { "Int 10 != 10", R"({"property":"count","op":"!=","value":10})", none, false },
        { "text 10 < 9 by text order", R"({"property":"text10","op":"<","value":"9"})", none, true },
        { "Bool == true", R"({"property":"flag","op":"==","value":true})", none, true },
        { "Bool never ordered", R"({"property":"flag","op":">=","value":false})", none, false },
        { "colour never equal", R"({"property":"color","op":"==","value":"#000000ff"})", none, false },
        { "colour always unequal", R"({"property":"color","op":"!=","value":""})", none, true },
        { "round changes nothing", R"({"property":"count","op":"<","value":12,"round":true})", none, true },
        { "contains", R"({"property":"amber","op":"contains","value":"mb"})", none, true },
        { "contains with empty expected never holds", R"({"property":"amber","op":"contains","value":""})", none, false },
        { "contains without expected never holds", R"({"property":"amber","op":"contains"})", none, false },
        { "doesntcontain with empty expected always holds", R"({"property":"empty","op":"doesntcontain","value":""})", none, true },
        { "precomposed contains decomposed", R"({"property":"precomposed","op":"contains","value":"e\u0301"})", none, true },
        { "decomposed contains precomposed", R"({"property":"decomposed","op":"contains","value":"\u00e9"})", none, true },
        { "contains is case-sensitive", R"({"property":"amber","op":"contains","value":"AM"})", none, false },
        { "a* matches amber", R"({"property":"amber","op":"matches","value":"a*"})", none, true },
        { "a* does not match Amber", R"({"property":"Amber","op":"matches","value":"a*"})", none, false },
        { "doesntmatch is the negation", R"({"property":"Amber","op":"doesntmatch","value":"a*"})", none, true },
        { "case-insensitive a* matches amber", R"({"property":"amber","op":"caseInsensitiveMatches","value":"a*"})", none, true },
        { "case-insensitive a* matches Amber", R"({"property":"Amber","op":"caseInsensitiveMatches","value":"a*"})", none, true },
        { "case-insensitive negation", R"({"property":"Amber","op":"caseinsensitivedoesntmatch","value":"a*"})", none, false },
        { "? is one two-byte character", R"({"property":"eacute","op":"matches","value":"?"})", none, true },
        { "?? is not one character", R"({"property":"eacute","op":"matches","value":"??"})", none, false },
        { "É case-insensitively", R"({"property":"Eacute","op":"caseInsensitiveMatches","value":"\u00e9"})", none, true },
        { "É case-sensitively", R"({"property":"Eacute","op":"matches","value":"\u00e9"})", none, false },
        { "pattern covers the whole text", R"({"property":"amber","op":"matches","value":"mb"})", none, false },
        { "inner stars", R"({"property":"amber","op":"matches","value":"*m*r"})", none, true },
        { "expression over the parent", R"("inherited == 'grid' && count > 2")", none, true },
        { "expression with prefixes", R"("layout == 'grid'")", md, true },
        { "unevaluable expression", R"("((( == ")", none, false },
    };
    // Text operators work on characters, not bytes: the two-byte é fits a single ?, and either
    // spelling of é contains the other. A pattern has to cover the whole text, so "mb" doesn't
    // match amber although amber contains it. An expression that can't be evaluated counts as
    // false and doesn't throw.
    for (const auto& row : rows)
        EXPECT_EQ(decoded(row.condition)->evaluate(*context, row.prefixes), row.expected) << row.description;
}

TEST(Enable, WildcardPatternsThatExplodeBacktrackingReturnAtOnce)
{
    // The text has no b, so the match must fail, and a matcher that tries each way to place six
    // a's among 10,000 faces about 10^21 combinations. Going back only to the latest star is
    // enough, as an earlier star never needs to take more.
    std::string text(10000, 'a');
    // A steady clock is used because a change of the system time during the run must not affect
    // the measured span.
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(wildcardMatches(text, "*a*a*a*a*a*a*b"));
    // With a b at the end the same pattern has to succeed, so giving up early is no way to pass
    // the first check.
    EXPECT_TRUE(wildcardMatches(text + "b", "*a*a*a*a*a*a*b"));
    // Generous: a backtracking matcher takes longer than the age of the universe here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(Enable, WildcardMatchesByCharacter)
{
    struct Row {
        const char* text;
        const char* pattern;
        bool expected;
    };
    // A star takes any number of characters, including none, so "**c" acts like "*c". A question
    // mark needs exactly one, so it fails on empty text. In the text a star is an ordinary
    // character, which the star of the pattern can take. The thumbs-up row has eight bytes and two
    // code points but counts as one character, and the last row needs both spellings of é to
    // compare equal.
    const Row rows[] {
        { "", "", true },
        { "", "*", true },
        { "", "?", false },
        { "abc", "a?c", true },
        { "abc", "*", true },
        { "abc", "**c", true },
        { "abc", "a*b*c*", true },
        { "abc", "a*d", false },
        { "ab*c", "ab*c", true },
        { "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "?", true }, // thumbs up with a skin tone: one character
        { "e\xCC\x81", "\xC3\xA9", true },
    };
    for (const auto& row : rows)
        EXPECT_EQ(wildcardMatches(row.text, row.pattern), row.expected) << row.text << " ~ " << row.pattern;
}
