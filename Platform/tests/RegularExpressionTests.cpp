/*
 * Checks compiling, searching, listing and replacing with a regular expression over UTF-8 text. A
 * pattern is compiled once by the constructor, which throws if it is malformed, and the object can
 * then be used for many searches, also from several threads at once. A search may be given a time
 * limit, and reaching it is an exception rather than a missing match.
 */
#include "Platform/RegularExpression.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using Platform::RegularExpression;

TEST(RegularExpression, SearchesAnywhereInTheText)
{
    // The search is not tied to the start: "b" is found in "Abc", while "^Ab" misses "xAbc"
    // because of its anchor. On the empty text "." has no character to take, but the empty pattern
    // matches.
    struct Row {
        const char* pattern;
        const char* text;
        bool found;
    } rows[] = {
        { "^Ab", "Abc", true },
        { "^Ab", "xAbc", false },
        { "b", "Abc", true },
        { "c$", "Abc", true },
        { "\\d{3}", "ab1234", true },
        { "é", "caf\xC3\xA9", true }, // UTF-8 text and pattern
        { ".", "", false },
        { "", "", true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.pattern) + " in " + row.text);
        EXPECT_EQ(RegularExpression(row.pattern).containsMatch(row.text), row.found);
    }
}

TEST(RegularExpression, RejectsPatternsThatDoNotCompile)
{
    for (const char* pattern : { "(", "[a-", "a{2,1}", "*" }) {
        SCOPED_TRACE(pattern);
        EXPECT_THROW(RegularExpression { pattern }, RegularExpression::InvalidPattern);
    }
}

TEST(RegularExpression, StopsACatastrophicSearchAtItsTimeLimit)
{
    // Nested quantifiers backtrack exponentially on a text that almost matches.
    RegularExpression runaway("^(a+)+$");
    // Forty letters can be divided among the repeated groups in 2^39 ways, and the final b makes
    // each of them fail.
    std::string text(40, 'a');
    text += 'b';
    EXPECT_THROW(runaway.containsMatch(text, 10), RegularExpression::TimeLimitExceeded);
    // The same object must still work after a search was broken off.
    EXPECT_TRUE(runaway.containsMatch("aaaa", 10));
}

TEST(RegularExpression, OneExpressionSearchesOnManyThreads)
{
    RegularExpression digits("[0-9]+x");
    // Each thread counts in an element of its own, so the vector needs no lock.
    std::vector<int> misses(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if (!digits.containsMatch("id-" + std::to_string(i * t) + "x") || digits.containsMatch("none"))
                    ++misses[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(misses, std::vector<int>(4, 0));
}

TEST(RegularExpression, ListsEveryMatchWithItsGroups)
{
    RegularExpression pair("(inset )?(\\d+)(px)?");
    auto found = pair.matches("inset 4px, 7 and é9px");
    ASSERT_EQ(found.size(), 3u);
    using Groups = std::vector<std::optional<std::string>>;
    // The whole match comes first, then the groups in pattern order. A group that took no part is
    // nullopt, not an empty string.
    EXPECT_EQ(found[0].groups, (Groups { "inset 4px", "inset ", "4", "px" }));
    EXPECT_EQ(found[1].groups, (Groups { "7", std::nullopt, "7", std::nullopt }));
    EXPECT_EQ(found[2].groups, (Groups { "9px", std::nullopt, "9", "px" }));
    EXPECT_TRUE(pair.matches("none").empty());
    // An expression that can match nothing still moves on through the text.
    EXPECT_EQ(RegularExpression("x*").matches("ab").size(), 3u);
}

TEST(RegularExpression, ReplacesEveryMatchLiterally)
{
    struct Row {
        const char* pattern;
        const char* text;
        const char* replacement;
        const char* expected;
    };
    // "(?s)" lets the dot cross the line break, and the lazy ".*?" keeps the b between the two
    // comments. The replacement "$1\" must come out as written, with no group put in.
    const Row rows[] = {
        { "(?s)<!--.*?-->", "a<!-- x\ny -->b<!--z-->c", "", "abc" },
        { "\\d+", "é1 and 22", "$1\\", "é$1\\ and $1\\" },
        { "x*", "ab", "-", "-a-b-" },
        { "q", "none here", "!", "none here" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(RegularExpression(row.pattern).replacingMatches(row.text, row.replacement), row.expected) << row.pattern;
}
