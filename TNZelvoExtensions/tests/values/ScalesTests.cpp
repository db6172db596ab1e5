/*
 * Fixes how the Brightness and FontWeight scales map fractions, positions, raw numbers and JSON to
 * their cases. Two policies run side by side: conversions from a fraction or a position fall back
 * to 500 on bad input, while raw values and JSON reject it. The two scales differ at their ends,
 * so similar inputs are tried on both.
 */
#include "TNZelvoExtensions/Brightness.h"
#include "TNZelvoExtensions/FontWeight.h"

#include "JSONTesting.h"

#include <limits>

using namespace TNZelvoExtensions;
using Platform::DecodingError;

TEST(Scales, BrightnessFromFraction)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double fraction;
        Brightness expected;
    };
    // Fractions are cut down to a tenth, not rounded: 0.55 gives 500. The last step starts at
    // 0.95, so 0.9499 still gives 900. Values outside 0 to 1 fall back to 500, as does NaN, for
    // which ordered comparisons are false.
    const Row rows[] = {
        { 0, Brightness::fifty }, { 0.1, Brightness::oneHunred }, { 0.55, Brightness::fiveHunred }, { 0.9, Brightness::nineHunred },
        { 0.9499, Brightness::nineHunred }, { 0.95, Brightness::nineHunredFifty }, { 1, Brightness::nineHunredFifty },
        { 1.0001, Brightness::fiveHunred }, { -0.01, Brightness::fiveHunred }, { nan, Brightness::fiveHunred },
    };
    for (const auto& row : rows)
        EXPECT_EQ(Brightness::fromBrightness(row.fraction), row.expected) << row.fraction;
}

TEST(Scales, FontWeightFromFraction)
{
    struct Row {
        double fraction;
        FontWeight expected;
    };
    // This scale has no 50, so 0.05 takes the fallback of 500, and 1 ends on 900 just as 0.9 does.
    const Row rows[] = {
        { 0.05, FontWeight::fiveHunred }, { 0.1, FontWeight::oneHunred }, { 0.45, FontWeight::fourHunred },
        { 0.9, FontWeight::nineHunred }, { 1, FontWeight::nineHunred }, { 1.5, FontWeight::fiveHunred },
    };
    for (const auto& row : rows)
        EXPECT_EQ(FontWeight::fromBrightness(row.fraction), row.expected) << row.fraction;
}

TEST(Scales, CasesTitlesAndIndexes)
{
    // The integer is a position in the scale, not a shade: 0 is 50, 10 is 950, and 11 or -1 gives
    // the fallback.
    EXPECT_EQ(Brightness::brightnessFromInt(10), Brightness::nineHunredFifty);
    EXPECT_EQ(Brightness::brightnessFromInt(0), Brightness::fifty);
    EXPECT_EQ(Brightness::brightnessFromInt(11), Brightness::fiveHunred);
    EXPECT_EQ(Brightness::brightnessFromInt(-1), Brightness::fiveHunred);
    EXPECT_EQ(Brightness::fromRawValue(550), std::nullopt);
    EXPECT_EQ(Brightness::fromRawValue(50), Brightness::fifty);
    EXPECT_EQ(FontWeight::fromRawValue(50), std::nullopt);
    EXPECT_EQ(Brightness::allCases.front(), Brightness::fifty);
    EXPECT_EQ(Brightness::allCases.back(), Brightness::nineHunredFifty);
    EXPECT_LT(Brightness(Brightness::fifty), Brightness(Brightness::nineHunredFifty));
    EXPECT_EQ(Brightness(Brightness::fifty).title(), "50");
    EXPECT_EQ(Brightness(Brightness::nineHunredFifty).stringValue(), "950");
    EXPECT_EQ(FontWeight(FontWeight::fourHunred).tailwindClass(), "font-normal");
    EXPECT_EQ(FontWeight(FontWeight::nineHunred).tailwindClass(), "font-black");
    EXPECT_EQ(FontWeight(FontWeight::sevenHunred).intValue(), 7);
    // The results are compared with Brightness cases although the function belongs to FontWeight.
    // Position 10 is already out of range here, while brightnessFromInt accepts it.
    EXPECT_EQ(FontWeight::weightFromInt(9), Brightness::nineHunred);
    EXPECT_EQ(FontWeight::weightFromInt(10), Brightness::fiveHunred);
}

TEST(Scales, JSONForm)
{
    for (auto shade : Brightness::allCases)
        EXPECT_EQ(decodeJSON<Brightness>(encodeJSON(Brightness(shade))), shade);
    EXPECT_EQ(encodeJSON(Brightness(Brightness::nineHunredFifty)), "950");
    EXPECT_EQ(decodeJSON<FontWeight>("700"), FontWeight::sevenHunred);

    struct Row {
        const char* json;
        DecodingError::Kind kind;
    };
    // An integer that matches no shade is corrupt data, even 99999999999, which does not fit in 32
    // bits. A quoted number or one written with a fraction part is a type mismatch, so 500.0 does
    // not pass for 500.
    const Row rows[] = {
        { "55", DecodingError::Kind::dataCorrupted },
        { "1000", DecodingError::Kind::dataCorrupted },
        { "99999999999", DecodingError::Kind::dataCorrupted },
        { "\"500\"", DecodingError::Kind::typeMismatch },
        { "500.0", DecodingError::Kind::typeMismatch },
    };
    for (const auto& row : rows) {
        auto error = decodingError<Brightness>(row.json);
        ASSERT_TRUE(error) << row.json;
        EXPECT_EQ(error->kind(), row.kind) << row.json;
    }
    EXPECT_EQ(decodingError<FontWeight>("50")->kind(), DecodingError::Kind::dataCorrupted);
}
