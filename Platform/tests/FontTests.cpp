#include "Platform/Font.h"

#include <gtest/gtest.h>

using Platform::Font;

TEST(Font, FindsInstalledFacesByTraits)
{
    Font sans { "DejaVu Sans", 12, 0 };
    for (unsigned traits : { 0u, Font::boldTrait, Font::italicTrait, Font::boldTrait | Font::italicTrait }) {
        SCOPED_TRACE(traits);
        auto variant = sans.withSymbolicTraits(traits);
        ASSERT_TRUE(variant);
        EXPECT_EQ(variant->symbolicTraits, traits);
        EXPECT_EQ(variant->familyName, "DejaVu Sans");
    }
    EXPECT_FALSE((Font { "No Such Family Anywhere", 12, 0 }.withSymbolicTraits(Font::boldTrait)));
    EXPECT_FALSE((Font { "", 12, 0 }.withSymbolicTraits(0)));
}
