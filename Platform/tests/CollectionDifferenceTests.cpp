/*
 * Checks edit scripts that turn one sequence into another by removals and insertions. Fixed rows
 * pin the exact edits, random pairs compare the script's length with an independent calculation,
 * and a last case sets a low edit limit. Each test also applies the script to the source and
 * expects the target.
 */
#include "Platform/CollectionDifference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using Platform::CollectionDifference;

namespace {

std::vector<char> chars(const std::string& text) { return { text.begin(), text.end() }; }

auto equal = [](char a, char b) { return a == b; };

// Edits of a shortest script: both lengths minus twice the longest common subsequence.
std::size_t shortestEdits(const std::vector<char>& a, const std::vector<char>& b)
{
    // Entry i, j holds the longest common subsequence of the two tails that start there. The extra
    // row and column stay zero and stand for empty tails, which is why the loops run backwards
    // from the ends.
    std::vector<std::vector<std::size_t>> lcs(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = a.size(); i-- > 0;)
        for (std::size_t j = b.size(); j-- > 0;)
            lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    return a.size() + b.size() - 2 * lcs[0][0];
}

}

TEST(CollectionDifference, BetweenGivesAShortestScript)
{
    struct Row {
        const char* from;
        const char* to;
        std::vector<CollectionDifference<char>::Change> removals;
        std::vector<CollectionDifference<char>::Change> insertions;
    };
    // Removal offsets count in the source and insertion offsets in the target. For "abc" to "bca",
    // 'a' leaves source position 0 and appears at target position 2, while "bc" is kept.
    const Row rows[] {
        { "", "", {}, {} },
        { "abc", "abc", {}, {} },
        { "", "ab", {}, { { 0, 'a' }, { 1, 'b' } } },
        { "ab", "", { { 0, 'a' }, { 1, 'b' } }, {} },
        { "abc", "abxc", {}, { { 2, 'x' } } },
        { "abc", "ac", { { 1, 'b' } }, {} },
        { "abc", "bca", { { 0, 'a' } }, { { 2, 'a' } } },
        { "abc", "xyz", { { 0, 'a' }, { 1, 'b' }, { 2, 'c' } }, { { 0, 'x' }, { 1, 'y' }, { 2, 'z' } } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.from) + " -> " + row.to);
        auto difference = CollectionDifference<char>::between(chars(row.from), chars(row.to), equal);
        EXPECT_EQ(difference.removals, row.removals);
        EXPECT_EQ(difference.insertions, row.insertions);
        EXPECT_EQ(difference.applied(chars(row.from)), chars(row.to));
    }
}

TEST(CollectionDifference, BetweenMatchesLongestCommonSubsequence)
{
    // The fixed seed makes a failing round repeatable. Just four letters in up to twelve places
    // give many partial matches, and lengths of zero occur as well.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(0, 12), letter('a', 'd');
    for (int round = 0; round < 500; ++round) {
        std::vector<char> a(static_cast<std::size_t>(length(random))), b(static_cast<std::size_t>(length(random)));
        for (auto& c : a)
            c = static_cast<char>(letter(random));
        for (auto& c : b)
            c = static_cast<char>(letter(random));
        auto difference = CollectionDifference<char>::between(a, b, equal);
        ASSERT_EQ(difference.applied(a), b) << std::string(a.begin(), a.end()) << " -> " << std::string(b.begin(), b.end());
        // Several shortest scripts can exist for one pair, so the edits are counted, not compared
        // one by one.
        ASSERT_EQ(difference.removals.size() + difference.insertions.size(), shortestEdits(a, b));
    }
}

TEST(CollectionDifference, BetweenBeyondTheEditLimitReplacesTheMiddle)
{
    auto from = chars("head-abcdefgh-tail"), to = chars("head-ABCDEFGH-tail");
    // The middles differ in case and share no character, so replacing them takes 8 removals and 8
    // insertions, far beyond the limit of 3. The common ends, "head-" and "-tail", must survive.
    auto difference = CollectionDifference<char>::between(from, to, equal, 3);
    EXPECT_EQ(difference.applied(from), to);
    EXPECT_EQ(difference.removals.size(), 8u);
    EXPECT_EQ(difference.removals.front().offset, 5u) << "the common head stays";
    EXPECT_EQ(difference.insertions.size(), 8u);
}
