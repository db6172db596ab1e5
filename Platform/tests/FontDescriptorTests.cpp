/*
 * Checks what FontDescriptor and FontFace read out of font bytes held in memory. The font files
 * come from the DejaVu set in a fixed system folder, so the expected names and numbers are tied to
 * those files being installed there.
 */
#include "Platform/FontDescriptor.h"
#include "Platform/FontFace.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <TestSupport/Files.h>

using Platform::Data;
using Platform::FontDescriptor;

namespace {

// Loads the whole file, because the code under test takes bytes and not a path.
Data dejaVu(const std::string& file)
{
    return Platform::dataFromString(TestSupport::readFile("/usr/share/fonts/truetype/dejavu/" + file));
}

}

TEST(FontDescriptor, ReadsTraitsOfInstalledFaces)
{
    struct Row {
        const char* file;
        const char* style;
        std::uint32_t traits;
        float weight;
        float width;
    };
    const Row rows[] = {
        { "DejaVuSans.ttf", "Book", 0, 0.0f, 0.0f },
        { "DejaVuSans-Bold.ttf", "Bold", FontDescriptor::boldTrait, 0.4f, 0.0f },
        { "DejaVuSans-ExtraLight.ttf", "ExtraLight", 0, -0.315f, 0.0f },
        { "DejaVuSansMono-Oblique.ttf", "Oblique", FontDescriptor::italicTrait | FontDescriptor::monoSpaceTrait, 0.0f, 0.0f },
        { "DejaVuSansCondensed-Oblique.ttf", "Condensed Oblique", FontDescriptor::italicTrait | FontDescriptor::condensedTrait, 0.0f, -0.1f },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        std::vector<FontDescriptor> faces = FontDescriptor::fromData(dejaVu(row.file));
        ASSERT_EQ(faces.size(), 1u);
        // Only the common start is compared, since the rows belong to different families of the
        // set.
        EXPECT_EQ(faces[0].familyName.substr(0, 6), "DejaVu");
        EXPECT_EQ(faces[0].styleName, row.style);
        EXPECT_EQ(faces[0].symbolicTraits, row.traits);
        // Exact float comparison works because the row holds the same float literal as the
        // expected result.
        EXPECT_EQ(faces[0].weightTrait, row.weight);
        EXPECT_EQ(faces[0].widthTrait, row.width);
        EXPECT_FALSE(faces[0].hasVariations);
    }
}

TEST(FontDescriptor, MapsWeightAndWidthClasses)
{
    EXPECT_EQ(FontDescriptor::weightTraitForClass(700), 0.4f);
    EXPECT_EQ(FontDescriptor::weightTraitForClass(100), -0.4f);
    // Classes below 100 are held at the lowest value, as 5000 is held at the value for 1000.
    EXPECT_EQ(FontDescriptor::weightTraitForClass(1), -0.4f);
    EXPECT_EQ(FontDescriptor::weightTraitForClass(1000), 1.0f);
    EXPECT_EQ(FontDescriptor::weightTraitForClass(5000), 1.0f);
    // 450 falls between two hundreds and gets a value in between, which is computed and so
    // compared with a small tolerance.
    EXPECT_FLOAT_EQ(FontDescriptor::weightTraitForClass(450), 0.1f);
    // Width moves 0.1 per class away from 5: class 3 gives (3 - 5) * 0.1 = -0.2 and class 9 gives
    // 0.4. Classes outside 1 to 9 count as normal width and are not clamped.
    EXPECT_EQ(FontDescriptor::widthTraitForClass(3), -0.2f);
    EXPECT_EQ(FontDescriptor::widthTraitForClass(9), 0.4f);
    EXPECT_EQ(FontDescriptor::widthTraitForClass(0), 0.0f);
    EXPECT_EQ(FontDescriptor::widthTraitForClass(10), 0.0f);
}

TEST(FontFace, MakesFontsOnlyFromFontFiles)
{
    Data bytes = dejaVu("DejaVuSerif.ttf");
    auto font = Platform::FontFace::make(bytes, 32);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pointSize(), 32);
    EXPECT_EQ(font->descriptor().familyName, "DejaVu Serif");
    EXPECT_EQ(font->data().size(), bytes.size());

    // 64 bytes keep the 12-byte header and three of the 16-byte table records, so the data starts
    // like a font but its tables are missing.
    Data truncated(bytes.begin(), bytes.begin() + 64);
    for (const Data& data : { Data(), Data { 'n', 'o', 't' }, truncated })
        EXPECT_FALSE(Platform::FontFace::make(data, 12));
}
