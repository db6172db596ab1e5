/*
 * Checks text comparison under Unicode canonical equivalence: strings that differ in code points
 * but mean the same characters must compare equal, and the others must have a fixed order. A table
 * drives the ordering and equality functions together so that they can't disagree, and a short
 * test pins the composed form.
 */
#include "Platform/CanonicalText.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(CanonicalText, EqualityAndOrder)
{
    struct Row {
        const char* description;
        std::string_view a;
        std::string_view b;
        std::strong_ordering order;
    };
    const Row rows[] {
        { "same ASCII", "abc", "abc", std::strong_ordering::equal },
        { "ASCII order by bytes", "abc", "abd", std::strong_ordering::less },
        { "upper case sorts first", "B", "a", std::strong_ordering::less },
        { "precomposed e-acute equals e and a combining accent", "caf\u00e9", "cafe\u0301", std::strong_ordering::equal },
        { "angstrom sign equals A with ring", "\u212b", "\u00c5", std::strong_ordering::equal },
        { "combining marks in either order (canonical reordering)", "a\u0323\u0301", "a\u0301\u0323", std::strong_ordering::equal },
        { "different accents differ", "\u00e9", "\u00e8", std::strong_ordering::greater },
        { "prefix sorts first", "caf", "caf\u00e9", std::strong_ordering::less },
        { "empty texts", "", "", std::strong_ordering::equal },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(canonicalCompare(row.a, row.b), row.order);
        // Swapping the arguments must mirror the result. Comparing 0 with an ordering flips it, so
        // a row marked less expects greater here, while equal stays equal.
        EXPECT_EQ(canonicalCompare(row.b, row.a), 0 <=> row.order);
        EXPECT_EQ(canonicallyEqual(row.a, row.b), row.order == std::strong_ordering::equal);
    }
}

TEST(CanonicalText, NFCForm)
{
    EXPECT_EQ(nfcNormalized("cafe\u0301"), "caf\u00e9");
    EXPECT_EQ(nfcNormalized("plain"), "plain");
}
