/*
 * Looks up installed DejaVu faces by family with traits and by name. A lookup that finds nothing
 * must give an empty result, not a substitute font.
 */
#include "Platform/Font.h"

#include <gtest/gtest.h>

using Platform::Font;

TEST(Font, FindsInstalledFacesByTraits)
{
    Font sans { "DejaVu Sans", 12, 0 };
    // Tries the four combinations of bold and italic; the variant must have exactly the traits
    // asked for.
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

TEST(Font, FindsInstalledFacesByName)
{
    struct Row {
        const char* name;
        const char* family;
        unsigned traits;
    };
    for (Row row : {
             // The same lookup accepts a PostScript name, a full name and a family name, and
             // ignores case.
             Row { "DejaVuSans-BoldOblique", "DejaVu Sans", Font::boldTrait | Font::italicTrait },
             Row { "DejaVu Serif Bold", "DejaVu Serif", Font::boldTrait },
             Row { "DejaVu Sans Mono", "DejaVu Sans Mono", 0 },
             Row { "dejavu sans", "DejaVu Sans", 0 },
         }) {
        SCOPED_TRACE(row.name);
        auto font = Font::named(row.name, 17.5);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->familyName, row.family);
        EXPECT_EQ(font->symbolicTraits, row.traits);
        EXPECT_EQ(font->pointSize, 17.5);
    }
    // The explicit length 16 keeps the zero byte inside the name. Cut at that byte, the name would
    // be "DejaVu Sans", an installed family, and would be found by mistake.
    for (std::string_view missing : { std::string_view("No Such Face Anywhere"), std::string_view(""),
             std::string_view("DejaVu Sans\0Bold", 16) })
        EXPECT_FALSE(Font::named(missing, 12)) << missing;
}
