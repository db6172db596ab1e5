/*
 * Pins the fixed spacing scale and the behaviour of single steps. The scale test compares name,
 * rem, pixels and id with a literal table, in order, and shows that steps from two calls are equal
 * without being the same object. The other tests follow a step through negation, copying and JSON;
 * a negated twin still equals its origin, so the sign has to be read separately.
 */
#include "support/ItemTestSupport.h"

#include <TNTailwind/theme/Spacing.h>

#include <gtest/gtest.h>

using namespace TNTailwind;
using TNTailwind::testing::decodeItem;
using TNTailwind::testing::encodeItem;

TEST(Spacing, CanonicalScaleHasTheThirtyFiveFixedSteps)
{
    struct Row {
        const char* name;
        double rem;
        std::int64_t pixels;
        const char* id;
    };
    // Pixels are rem times 16: 0.0625 gives 1 and 3.5 gives 56. The rem values are multiples of
    // 1/16, which a double holds exactly, so they can be compared with ==. Rows are matched by
    // position, so a step inserted in the middle shifts the ones after it.
    const Row rows[] = {
        { "0", 0, 0, "068AB372-8F3E-4F29-BB8B-475C5AD85759" },
        { "px", 0.0625, 1, "195AE989-A49F-4F0A-89DB-3B01DAABD738" },
        { "0.5", 0.125, 2, "BB906BB5-DA22-4F15-9035-76BBD8081C9D" },
        { "1", 0.25, 4, "DC5BAF48-786B-47DB-A13F-C744C98AB16A" },
        { "1.5", 0.375, 6, "77058F1C-2672-43D7-8806-D688CCBE0F31" },
        { "2", 0.5, 8, "82C5DE53-F37B-4F38-875A-242113B0E252" },
        { "2.5", 0.625, 10, "CA915777-8A4D-48C2-A970-8ED1225C6446" },
        { "3", 0.75, 12, "49A90567-A931-499E-9332-88012681EF9A" },
        { "3.5", 0.875, 14, "E3544D56-8EFC-4CFD-8ECD-CDD68120E4F6" },
        { "4", 1, 16, "91E1B441-EAC2-4B39-A0B8-29ABEB0BD0E7" },
        { "5", 1.25, 20, "538617C3-E7EE-4A16-BCF0-440F427B4280" },
        { "6", 1.5, 24, "A0B7F89C-C946-4E57-A765-BA19BA1D0CF1" },
        { "7", 1.75, 28, "5099ABBA-8BFB-477C-A4B5-63DB6B04C683" },
        { "8", 2, 32, "FC6818D6-8A17-4920-8138-02BB157F2464" },
        { "9", 2.25, 36, "6C3D54CC-63E3-4CBE-AA38-EDB49F2449FC" },
        { "10", 2.5, 40, "6A0669A9-DB19-4AA1-ACB5-EDB2D81BCE8C" },
        { "11", 2.75, 44, "D0522077-475A-45EE-8F77-B2742F2164C7" },
        { "12", 3, 48, "A8209642-F9A0-4E83-9034-9AEA64595429" },
        { "14", 3.5, 56, "49D7FF44-2474-4711-951C-122C61BA4AEB" },
        { "16", 4, 64, "28DDFF1A-7D24-411F-8C4F-1716AB323B50" },
        { "20", 5, 80, "DCA992E3-0A1E-4A80-9CF9-40F49F0C3FC3" },
        { "24", 6, 96, "E0C72595-FDF1-4655-9BB3-619B8A0DCA2F" },
        { "28", 7, 112, "22432691-F8F4-4E4A-8B48-83D2C493CF73" },
        { "32", 8, 128, "47229944-4145-4F5C-8054-E0BAD241E15B" },
        { "36", 9, 144, "7274C69B-EBB6-4C79-8024-DA538C7DCA94" },
        { "40", 10, 160, "346D7AE8-7D2E-4A3E-BC31-74A53389088B" },
        { "44", 11, 176, "8C56CF43-7C32-4E12-8AA4-C3CFA159BF49" },
        { "48", 12, 192, "ABCDAD3F-3889-4EAD-9A92-B348A1133B29" },
        { "52", 13, 208, "6D8E4EA7-6B73-4FD7-960B-0288511BE749" },
        { "56", 14, 224, "4063E268-1659-4343-BF37-36D2C014EE99" },
        { "60", 15, 240, "5DAE6F26-5AA2-4F30-9CA7-2FEEDAF1A287" },
        { "64", 16, 256, "EC171B2B-4893-48DA-A4D0-ADE675024B82" },
        { "72", 18, 288, "F4AD5C5B-8C03-4BA9-ACC2-B3A51DD2AEE8" },
        { "80", 20, 320, "A9B27058-C09A-41F1-B189-A3EA3F8F38B7" },
        { "96", 24, 384, "618EA666-FDA7-4FD9-9A65-D538B3EC5DC6" },
    };
    auto scale = Spacing::canonicalScale();
    // Must stop the test on a mismatch, since the loop indexes rows by the scale's size.
    ASSERT_EQ(scale.size(), std::size(rows));
    auto again = Spacing::canonicalScale();
    for (std::size_t i = 0; i < scale.size(); ++i) {
        EXPECT_EQ(scale[i]->name.value(), rows[i].name);
        EXPECT_EQ(scale[i]->remValue.value(), rows[i].rem) << rows[i].name;
        EXPECT_EQ(scale[i]->pixelValue(), rows[i].pixels) << rows[i].name;
        EXPECT_EQ(scale[i]->id, rows[i].id);
        EXPECT_FALSE(scale[i]->negated);
        EXPECT_TRUE(*scale[i] == *again[i]);
        EXPECT_NE(scale[i], again[i]) << "each call makes new objects";
    }
}

TEST(Spacing, NegatedTwinSharesTheIdAndShowsAMinus)
{
    // Index 5 is the step named 2, after 0, px, 0.5, 1 and 1.5.
    auto two = Spacing::canonicalScale()[5];
    auto twin = Spacing::negating(*two);
    EXPECT_EQ(twin->id, "82C5DE53-F37B-4F38-875A-242113B0E252");
    EXPECT_TRUE(*twin == *two);
    // Equal objects need equal hashes for unordered containers, so the hash has to ignore negated
    // just as == does.
    EXPECT_EQ(std::hash<Spacing>()(*twin), std::hash<Spacing>()(*two));
    // The rem value stays positive. The display and standardized names carry the minus, while rem
    // and tailwindName do not, so code that needs a signed length has to look at negated.
    EXPECT_EQ(twin->remValue.value(), 0.5);
    EXPECT_EQ(twin->displayName(), "-2");
    EXPECT_EQ(twin->standardizedName(), "-2");
    EXPECT_EQ(twin->tailwindName(), "2");
    EXPECT_TRUE(Spacing::negating(*twin)->negated) << "set, never toggled";

    Spacing gap("Gap", 1);
    auto gapTwin = Spacing::negating(gap);
    EXPECT_EQ(gapTwin->displayName(), "-Gap");
    // For a step with a name of its own the standardized name is built from the id, unlike "-2"
    // above, which uses the name.
    EXPECT_EQ(gapTwin->standardizedName(), "-" + gap.id);

    // A copy drops the sign and gets a new id even when it keeps the name, so it is no longer a
    // twin.
    Spacing copy(*twin, RetainingName::yes);
    EXPECT_FALSE(copy.negated);
    EXPECT_NE(copy.id, twin->id);
}

TEST(Spacing, JSONKeysAreAllOptional)
{
    auto empty = decodeItem<Spacing>("{}");
    EXPECT_EQ(empty->name.value(), "No name");
    EXPECT_EQ(empty->remValue.value(), 1.0);
    // The id is generated while decoding, so only its length can be fixed (36 is a UUID with
    // hyphens), and the expected JSON below splices it in.
    EXPECT_EQ(empty->id.size(), 36u);
    EXPECT_EQ(encodeItem(empty), R"({"id":")" + empty->id + R"(","name":"No name","remValue":1.0})");

    // An explicit null counts as an absent key, whereas a value of the wrong type, tried below, is
    // an error.
    auto nulls = decodeItem<Spacing>(R"({"id":null,"name":null,"remValue":null})");
    EXPECT_EQ(nulls->name.value(), "No name");
    EXPECT_EQ(nulls->id.size(), 36u);

    EXPECT_THROW(decodeItem<Spacing>(R"({"remValue":"1rem"})"), Platform::DecodingError);
    EXPECT_THROW(decodeItem<Spacing>(R"({"name":4})"), Platform::DecodingError);
}
