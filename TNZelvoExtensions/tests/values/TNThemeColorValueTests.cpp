/*
 * Checks a theme colour made of a strip id and a shade, plus an optional second pair for dark
 * mode. The default comes first, then JSON in both directions, then rejected input and equality.
 * Shades follow the Brightness rules, so the error kinds match those of that scale.
 */
#include "TNZelvoExtensions/TNThemeColorValue.h"

#include "JSONTesting.h"

using namespace TNZelvoExtensions;
using Platform::DecodingError;

TEST(TNThemeColorValue, DefaultIsBrandAt500)
{
    TNThemeColorValue value;
    EXPECT_EQ(value.colorStripId, "brand");
    EXPECT_EQ(value.shade, Brightness::fiveHunred);
    // The dark half stays unset by default and is not filled in from the light half.
    EXPECT_FALSE(value.darkColorStripId);
    EXPECT_FALSE(value.darkShade);
}

TEST(TNThemeColorValue, JSONRoundTrips)
{
    struct Row {
        const char* json;
        const char* written; // sorted keys
        TNThemeColorValue value;
    };
    // The two dark fields are independent: one may be set without the other. Nulls and unknown
    // keys vanish on writing, and an empty strip id is kept as a valid value.
    const Row rows[] = {
        { R"({"colorStripId":"accent","shade":700})", R"({"colorStripId":"accent","shade":700})",
            { "accent", Brightness::sevenHunred, std::nullopt, std::nullopt } },
        { R"({"darkColorStripId":null,"shade":50,"colorStripId":"a","darkShade":null})", R"({"colorStripId":"a","shade":50})",
            { "a", Brightness::fifty, std::nullopt, std::nullopt } },
        { R"({"colorStripId":"a","shade":50,"darkColorStripId":"night","other":true})",
            R"({"colorStripId":"a","darkColorStripId":"night","shade":50})", { "a", Brightness::fifty, "night", std::nullopt } },
        { R"({"colorStripId":"","shade":950,"darkShade":100})", R"({"colorStripId":"","darkShade":100,"shade":950})",
            { "", Brightness::nineHunredFifty, std::nullopt, Brightness::oneHunred } },
    };
    for (const auto& row : rows) {
        auto value = decodeJSON<TNThemeColorValue>(row.json);
        EXPECT_EQ(value, row.value) << row.json;
        EXPECT_EQ(encodeJSON(value), row.written);
        EXPECT_EQ(decodeJSON<TNThemeColorValue>(encodeJSON(value)), value);
    }
}

TEST(TNThemeColorValue, JSONRejections)
{
    struct Row {
        const char* json;
        DecodingError::Kind kind;
        const char* path;
    };
    // The dark shade may be missing, but a present one is still checked, so 55 fails. For the
    // array the path is empty, because decoding stops at the root before a key is entered.
    const Row rows[] = {
        { R"({"colorStripId":"brand"})", DecodingError::Kind::keyNotFound, "shade" },
        { R"({"shade":500})", DecodingError::Kind::keyNotFound, "colorStripId" },
        { R"({"colorStripId":"brand","shade":550})", DecodingError::Kind::dataCorrupted, "shade" },
        { R"({"colorStripId":"brand","shade":"500"})", DecodingError::Kind::typeMismatch, "shade" },
        { R"({"colorStripId":"brand","shade":500,"darkShade":55})", DecodingError::Kind::dataCorrupted, "darkShade" },
        { R"({"colorStripId":7,"shade":500})", DecodingError::Kind::typeMismatch, "colorStripId" },
        { R"([])", DecodingError::Kind::typeMismatch, "" },
    };
    for (const auto& row : rows) {
        auto error = decodingError<TNThemeColorValue>(row.json);
        ASSERT_TRUE(error) << row.json;
        EXPECT_EQ(error->kind(), row.kind) << row.json;
        EXPECT_EQ(Platform::describe(error->codingPath()), row.path) << row.json;
    }
}

TEST(TNThemeColorValue, EqualityCoversTheDarkPair)
{
    TNThemeColorValue plain;
    TNThemeColorValue dark = plain;
    // Sets the dark shade to the same 500 as the light one; the records must still differ, because
    // unset is not the same as equal to the light shade.
    dark.darkShade = Brightness::fiveHunred;
    EXPECT_NE(plain, dark);
    EXPECT_EQ(decodeJSON<TNThemeColorValue>(R"({"shade":500,"colorStripId":"brand"})"), plain);
}
