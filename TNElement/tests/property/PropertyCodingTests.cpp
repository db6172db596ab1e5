/*
 * Checks how a property record passes from JSON text to an object and back, and how one is built
 * in code. The two table-driven tests hand text to codingOutcome, which returns a single string,
 * either the re-encoded record or an error kind with the path where decoding stopped, so successes
 * and failures are compared alike. Whole records for the first test are assembled from head() and
 * the payload table. The remaining tests call the decoder, the factory and the kind lookups
 * directly, because they examine error wording, object fields or single lookups. The tests share
 * no mutable state.
 */
#include "TNElement/Property.h"

#include "CodingOutcome.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace TNElement;
using TNElementTests::codingOutcome;

namespace {

using SharedProperty = std::shared_ptr<const Property>;

// Leaves the JSON object open after the kind's closing quote, so the caller must add a comma, a
// payload and the final brace. The kind goes in unescaped and must therefore contain no quote or
// backslash.
std::string head(const std::string& kind)
{
    // The keys stand in the order the encoder writes them, and responsive is spelled out because
    // decoding fails without it. Reordering them would break the exact text comparison in the
    // caller.
    return R"({"identifier":"P1","responsive":false,"kind":")" + kind + "\"";
}

// One property of each kind with its payload, as the packaged JSON writes it.
const std::pair<const char*, const char*> payloadOfKind[] {
    { "buttons", R"("buttons":{"propertyName":"b","buttons":[{"id":"B","propertyName":"x","falseValue":{"B":false},"trueValue":{"S":"on"},"fontAwesomeIcon":1}],"radio":false,"style":"switch"})" },
    { "colors", R"("colors":{"propertyName":"c","allowsOpacity":true,"prefix":{"S":"bg"},"colors":[{"id":"C","propertyName":"fill"}]})" },
    { "collection", R"("collection":{"identifier":"rows"})" },
    { "date", R"("date":{"propertyName":"d"})" },
    { "detail", R"("detail":{"propertyName":"d"})" },
    { "divider", R"("divider":{})" },
    { "heading", R"("heading":{})" },
    { "info", R"("information":{})" },
    { "inputs", R"("inputs":{"propertyName":"i","inputs":[{"id":"I","propertyName":"t","property":"--t"}]})" },
    { "link", R"("link":{"propertyName":"href","absoluteURL":true})" },
    { "multi", R"("multi":{"propertyName":"m","size":4})" },
    { "numbers", R"("numbers":{"propertyName":"n","numbers":[{"id":"N","propertyName":"w","min":{"I":0},"max":{"I":9},"round":true,"customProperty":"--w"}],"units":"px"})" },
    { "resource", R"("resource":{"propertyName":"r","types":["image"],"accepts":"image/*"})" },
    { "segmented", R"("segmented":{"propertyName":"s","items":[{"icon":"i","title":"t","value":{"S":"v"}}]})" },
    { "select", R"("select":{"propertyName":"s","items":[{"title":"t","value":{"I":2}}]})" },
    { "slider", R"("slider":{"propertyName":"w","min":{"I":0},"max":{"I":100},"round":{"B":true},"ticks":{"I":0},"units":{"S":"px"},"snap":{"B":false},"content":[{"value":"1","title":"One"}]})" },
    { "themeColor", R"("themeColor":{"propertyName":"tc"})" },
    { "themeFont", R"("themeFont":{"propertyName":"tf"})" },
    { "themeTextStyle", R"("themeTextStyle":{"propertyName":"ts"})" },
    { "themeTypography", R"("themeTypography":{"propertyName":"tt"})" },
    { "themeSpacing", R"("themeSpacing":{"propertyName":"sp","mode":"single","allowNegative":true})" },
    { "themeShadow", R"("themeShadow":{"propertyName":"sh","mode":"text"})" },
    { "themeBorderWidth", R"("themeBorderWidth":{"propertyName":"bw"})" },
    { "themeBorderRadius", R"("themeBorderRadius":{"propertyName":"br"})" },
};

}

TEST(PropertyCoding, EveryKindDecodesWritesInTableOrderAndDecodesAgain)
{
    // Each table row must already be in written form: keys in output order, values tagged as in
    // {"B":false}, and no key that decoding drops. A bare false would still decode but come back
    // tagged, and the first comparison would fail.
    for (const auto& [kind, payload] : payloadOfKind) {
        // For the divider row this gives
        // {"identifier":"P1","responsive":false,"kind":"divider","divider":{}}.
        std::string json = head(kind) + "," + payload + "}";
        std::string written = codingOutcome<SharedProperty>(json);
        EXPECT_EQ(written, json) << kind;
        // Feeds the output back in, so a failure here means the encoder wrote something that its
        // own decoder reads differently or rejects. It still runs when the comparison above fails,
        // because EXPECT macros do not stop the test.
        EXPECT_EQ(codingOutcome<SharedProperty>(written), written) << kind;
        auto property = Platform::JSONDecoder().decode<SharedProperty>(json);
        // Kind text and payload key need not match: the info row carries its payload under
        // "information", yet the kind has to come back as "info".
        EXPECT_EQ(kindText(property->kind), kind);
    }
}

TEST(PropertyCoding, EdgeCases)
{
    // The expected text is either the complete re-encoded record or "<error kind> at <path>", with
    // nested keys joined by dots, as in multi.size.
    struct Row {
        const char* description;
        std::string input;
        std::string expected;
    };
    // The rows pin down several rules. A kind may come without its payload, and payloads belonging
    // to other kinds are still decoded, validated and written, so a date with a bad multi.size
    // fails. Payloads are written in a fixed order whatever the input order: heading, select,
    // divider, buttons comes out as buttons, divider, heading, select. The short condition
    // {"id":"x"} expands to {"property":"x","round":false}. A null title is treated as absent,
    // whereas a null kind is an error.
    const Row rows[] {
        { "divider alone", R"({"identifier":"P","responsive":false,"kind":"divider"})", R"({"identifier":"P","responsive":false,"kind":"divider"})" },
        { "every shared field in order", R"({"kind":"themeFont","visible":"a == 1","enable":{"id":"x"},"format":"f-{{value}}","responsive":true,"propertyName":"p","title":"T","identifier":"P"})",
            R"({"identifier":"P","title":"T","propertyName":"p","responsive":true,"format":"f-{{value}}","enable":{"property":"x","round":false},"visible":"a == 1","kind":"themeFont"})" },
        { "title null not written back", R"({"identifier":"P","title":null,"responsive":false,"kind":"heading"})",
            R"({"identifier":"P","responsive":false,"kind":"heading"})" },
        { "dev keys ignored", R"({"id":"X","ai":{"hint":1},"identifier":"P","responsive":false,"kind":"date"})",
            R"({"identifier":"P","responsive":false,"kind":"date"})" },
        { "select carrying buttons keeps both, divider before heading", R"({"identifier":"P","responsive":false,"kind":"select","heading":{},"select":{"propertyName":"s","items":[]},"divider":{"x":1},"buttons":{"propertyName":"b","buttons":[],"radio":true,"style":"radio"}})",
            R"({"identifier":"P","responsive":false,"kind":"select","buttons":{"propertyName":"b","buttons":[],"radio":true,"style":"radio"},"divider":{},"heading":{},"select":{"propertyName":"s","items":[]}})" },
        { "kind information", R"({"identifier":"P","responsive":false,"kind":"information"})", "dataCorrupted at kind" },
        { "kind Buttons", R"({"identifier":"P","responsive":false,"kind":"Buttons"})", "dataCorrupted at kind" },
        { "without responsive", R"({"identifier":"P","kind":"divider","divider":{}})", "keyNotFound at responsive" },
        { "without identifier", R"({"responsive":false,"kind":"divider"})", "keyNotFound at identifier" },
        { "kind null", R"({"identifier":"P","responsive":false,"kind":null})", "valueNotFound at kind" },
        { "responsive as text", R"({"identifier":"P","responsive":"no","kind":"date"})", "typeMismatch at responsive" },
        { "a payload of another kind rejected", R"({"identifier":"P","responsive":false,"kind":"date","multi":{"propertyName":"m","size":1.5}})",
            "typeMismatch at multi.size" },
        { "a bad condition", R"({"identifier":"P","responsive":false,"kind":"date","enable":{"property":"p","op":"equals"}})", "dataCorrupted at enable.op" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(codingOutcome<SharedProperty>(row.input), row.expected) << row.description;
}

// "information" is a payload key but not a kind, which makes it a likely mistake in hand-written
// JSON. The outcome string holds only the error kind and path, so the message needs a test of its
// own.
TEST(PropertyCoding, AnUnknownKindErrorNamesTheText)
{
    try {
        Platform::JSONDecoder().decode<SharedProperty>(std::string_view(R"({"identifier":"P","responsive":false,"kind":"information"})"));
        // Reached only if decoding did not throw; without it, accepting the bad kind would let the
        // test pass unnoticed.
        FAIL();
    } catch (const Platform::DecodingError& error) {
        EXPECT_NE(error.debugDescription().find("information"), std::string::npos) << error.debugDescription();
    }
}

TEST(PropertyCoding, DevFactoryMakesAnIdentityAndFillsAbsentTexts)
{
    // Kept in a variable so that the enable field can later be compared with the very condition
    // that was passed in.
    auto condition = Enable::makeComparison("layout");
    auto made = Property::makeFromDev(Property::Kind::multi, std::nullopt, std::nullopt, true, "p-{{value}}", condition, nullptr);
    // 36 is the length of a UUID in text form: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(made->identifier.size(), 36u);
    // Hyphens and digits pass, and only lowercase letters fail. The cast matters because
    // std::islower has undefined behaviour for a negative char.
    for (char c : made->identifier)
        EXPECT_FALSE(std::islower(static_cast<unsigned char>(c))) << made->identifier;
    // A second call must yield another identifier, which rules out a constant or one derived from
    // the kind.
    EXPECT_NE(made->identifier, Property::makeFromDev(Property::Kind::multi, {}, {}, false, {}, nullptr, nullptr)->identifier);
    // The two nullopt arguments become empty strings rather than staying absent, so the made
    // record has both texts set.
    EXPECT_EQ(made->title, "");
    EXPECT_EQ(made->propertyName, "");
    EXPECT_TRUE(made->responsive);
    EXPECT_EQ(made->format, "p-{{value}}");
    EXPECT_EQ(made->enable, condition);
    EXPECT_FALSE(made->visible);
    // Choosing the multi kind does not create a multi payload; the factory leaves it empty, and
    // code that reads it has to check first.
    EXPECT_FALSE(made->multi);
    EXPECT_EQ(made->kind, Property::Kind::multi);
}

TEST(PropertyCoding, KindTexts)
{
    EXPECT_EQ(kindFromText("info"), Property::Kind::info);
    // An unknown text yields an empty optional instead of an error. In the decoding tests above,
    // the same text ends in dataCorrupted.
    EXPECT_EQ(kindFromText("information"), std::nullopt);
    EXPECT_EQ(kindFromText("themeBorderRadius"), Property::Kind::themeBorderRadius);
    EXPECT_EQ(kindText(Property::Kind::info), "info");
}
