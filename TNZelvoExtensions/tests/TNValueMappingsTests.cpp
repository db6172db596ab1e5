/*
 * Checks that equality and hashing of the mappings depend on their contents and on which field
 * holds them, and not on the order in which entries were added.
 */
#include "TNZelvoExtensions/TNValueMappings.h"

#include <gtest/gtest.h>

using TNZelvoExtensions::TNValueMappings;

TEST(TNValueMappings, EqualityAndHashIgnoreInsertionOrder)
{
    TNValueMappings::Map forward, backward;
    forward.emplace("brand", "primary");
    forward.emplace("accent", "secondary");
    backward.emplace("accent", "secondary");
    backward.emplace("brand", "primary");

    TNValueMappings a(forward, {}, {}, {}, { { "r1", "img/a.png" } });
    TNValueMappings b(backward, {}, {}, {}, { { "r1", "img/a.png" } });
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<TNValueMappings>()(a), std::hash<TNValueMappings>()(b));

    // Only inequality is checked after the change, because different values are allowed to share a
    // hash.
    b.resourcePaths["r1"] = "img/b.png";
    EXPECT_NE(a, b);
}

TEST(TNValueMappings, SameEntriesInDifferentFieldsDiffer)
{
    TNValueMappings inColor({ { "x", "y" } }, {}, {}, {}, {});
    TNValueMappings inFont({}, { { "x", "y" } }, {}, {}, {});
    EXPECT_NE(inColor, inFont);
    // Guards the folding by position in hashValue: adding up the hashes of the maps would make
    // these two equal.
    EXPECT_NE(inColor.hashValue(), inFont.hashValue());
}
