#include "TNZelvoExtensions/FontHelpers.h"

#include <gtest/gtest.h>

using namespace TNZelvoExtensions;
using Platform::Font;

// DejaVu Sans (fonts-dejavu-core) has bold, oblique and bold oblique faces.
TEST(FontHelpers, VariantsKeepFamilyAndSize)
{
    Font sans { "DejaVu Sans", 14, Font::boldTrait };
    EXPECT_EQ(italics(sans), (Font { "DejaVu Sans", 14, Font::italicTrait }));
    EXPECT_EQ(bold(sans), (Font { "DejaVu Sans", 14, Font::boldTrait }));
    EXPECT_EQ(boldItalics(sans), (Font { "DejaVu Sans", 14, Font::italicTrait | Font::boldTrait }));
}

TEST(FontHelpers, MissingVariantGivesTheFontItself)
{
    Font missing { "No Such Family Anywhere", 11, 0 };
    EXPECT_EQ(bold(missing), missing);
    EXPECT_EQ(italics(missing), missing);
    EXPECT_EQ(boldItalics(missing), missing);
    // An installed family with a single regular face (fonts-dejavu-extra).
    Font math { "DejaVu Math TeX Gyre", 12, 0 };
    ASSERT_TRUE(math.withSymbolicTraits(0));
    EXPECT_EQ(bold(math), math);
    EXPECT_EQ(italics(math), math);
}
