/*
 * Checks how a list of shadow layers turns into box, drop and text shadow classes, and how the
 * record is compared and stored. Layers are shared objects with their own ids: copying a record
 * copies the pointers, and equality goes by identity rather than by settings. JSON leaves the ids
 * out, so a decoded record with layers is not equal to its source. The round trip therefore
 * compares fields and the text written again.
 */
#include "TNZelvoExtensions/TNThemeShadowValue.h"

#include "JSONTesting.h"

using namespace TNZelvoExtensions;
using Platform::Color;
using Platform::DecodingError;
using Shadow = TNThemeShadowValue::Shadow;

namespace {

// Layer A of the worked examples: inner, x 1, y 2, radius 3, opaque black.
std::shared_ptr<Shadow> layerA() { return std::make_shared<Shadow>(true, Color { 0, 0, 0, 1 }, std::nullopt, 3, 1, 2); }

}

TEST(TNThemeShadowValue, Classes)
{
    TNThemeShadowValue defaults;
    TNThemeShadowValue twoLayers = defaults;
    // Inserting changes this record's own list, so defaults keeps a single layer even though both
    // point to the same object D.
    twoLayers.shadows.insert(twoLayers.shadows.begin(), layerA()); // A then D
    TNThemeShadowValue none(std::nullopt, {});

    struct Row {
        const char* name;
        std::string classes;
        const char* expected;
    };
    // Layers are written last to first, so A then D prints D first. Outer shadows double the
    // offsets, as y 5 becomes 10px; an inset box shadow keeps them, so A stays at 1px 2px, while
    // drop and text draw it as outer at 2px 4px. Radius 10 prints as 18px and 3 as 5px. A given
    // name replaces the layers altogether, and an empty name yields the bare class.
    const Row rows[] = {
        { "box", defaults.classesForBoxShadow("", std::nullopt), "shadow-[0px_10px_18px_0px_rgba(0,0,0,0.50)]" },
        { "drop", defaults.classesForDropShadow("", std::nullopt), "[filter:drop-shadow(0px_10px_18px_rgba(0,0,0,0.50))]" },
        { "text", defaults.classesForTextShadow("", std::nullopt), "text-shadow-[0px_10px_18px_rgba(0,0,0,0.50)]" },
        { "box, two layers", twoLayers.classesForBoxShadow("", std::nullopt),
            "shadow-[0px_10px_18px_0px_rgba(0,0,0,0.50),inset_1px_2px_5px_0px_rgba(0,0,0,1.00)]" },
        { "drop, two layers", twoLayers.classesForDropShadow("", std::nullopt),
            "[filter:drop-shadow(0px_10px_18px_rgba(0,0,0,0.50))_drop-shadow(2px_4px_5px_rgba(0,0,0,1.00))]" },
        { "text, two layers: inner drawn as outer", twoLayers.classesForTextShadow("", std::nullopt),
            "text-shadow-[0px_10px_18px_rgba(0,0,0,0.50),2px_4px_5px_rgba(0,0,0,1.00)]" },
        { "named box", twoLayers.classesForBoxShadow("md:", "lg"), "md:shadow-lg" },
        { "named drop", defaults.classesForDropShadow("", "xl"), "drop-shadow-xl" },
        { "default text", defaults.classesForTextShadow("md:", ""), "md:text-shadow" },
        { "no layers", none.classesForBoxShadow("", std::nullopt), "shadow-[]" },
        { "prefixed arbitrary", defaults.classesForTextShadow("hover:", std::nullopt), "hover:text-shadow-[0px_10px_18px_rgba(0,0,0,0.50)]" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.classes, row.expected) << row.name;
}

TEST(TNThemeShadowValue, LayersAreSharedAndComparedByIdentity)
{
    TNThemeShadowValue value;
    EXPECT_FALSE(value.themeShadowNameIsCustom());
    // The length matches a UUID in its usual text form: 32 hex digits and 4 hyphens.
    EXPECT_EQ(value.shadows.at(0)->id.size(), 36u);

    TNThemeShadowValue copy = value;
    copy.shadows[0]->x = 40; // the same layer object
    EXPECT_EQ(value.shadows[0]->x, 40);
    EXPECT_EQ(copy, value);

    // Has the same settings as a new default record but a layer with another id, so it is unequal.
    TNThemeShadowValue fresh;
    EXPECT_NE(fresh, value);

    // The name belongs to the record and not to the shared layer, so clearing it leaves the
    // original untouched and makes the two differ.
    copy.themeShadowName.reset();
    EXPECT_TRUE(copy.themeShadowNameIsCustom());
    EXPECT_NE(copy, value);
    // The hash rests on the id alone, so editing a layer, as with x above, does not move it in a
    // hashed container.
    EXPECT_EQ(std::hash<Shadow>()(*value.shadows[0]), std::hash<std::string>()(value.shadows[0]->id));
}

TEST(TNThemeShadowValue, JSONRoundTrips)
{
    TNThemeShadowValue value;
    // The red value 128/255 has no short decimal form, which tests that the colour text carries
    // enough digits to restore the same double.
    value.shadows.push_back(std::make_shared<Shadow>(true, Color { 128.0 / 255, 0.1, 1, 0.25 }, "brand-500", 2.5, -1, 0.3));
    auto json = encodeJSON(value);
    EXPECT_EQ(json,
        R"({"shadows":[{"color":"0 0 0 0.5","inner":false,"radius":10.0,"x":0.0,"y":5.0},)"
        R"({"color":"0.5019607843137255 0.1 1 0.25","colorId":"brand-500","inner":true,"radius":2.5,"x":-1.0,"y":0.3}],)"
        R"("themeShadowName":"md"})");

    auto back = decodeJSON<TNThemeShadowValue>(json);
    EXPECT_NE(back, value); // new layers, new ids
    ASSERT_EQ(back.shadows.size(), 2u);
    EXPECT_EQ(back.themeShadowName, "md");
    EXPECT_EQ(back.shadows[1]->color, value.shadows[1]->color); // the colour text reads back exactly
    EXPECT_EQ(back.shadows[1]->colorId, "brand-500");
    EXPECT_TRUE(back.shadows[1]->inner);
    EXPECT_EQ(back.shadows[1]->y, 0.3);
    // Writing the decoded record again shows that nothing but the ids was lost.
    EXPECT_EQ(encodeJSON(back), json);

    // Equal names and no layers compare equal; null reads as no name.
    auto a = decodeJSON<TNThemeShadowValue>(R"({"shadows":[],"themeShadowName":null,"other":1})");
    auto b = decodeJSON<TNThemeShadowValue>(R"({"shadows":[]})");
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a.themeShadowNameIsCustom());
    EXPECT_EQ(encodeJSON(a), R"({"shadows":[]})");
}

TEST(TNThemeShadowValue, JSONRejections)
{
    struct Row {
        const char* json;
        DecodingError::Kind kind;
        const char* path;
    };
    // Apart from the color id, each layer field is required, and the path gives the layer's index.
    // The text "black" has the right type but cannot be read as a colour, so it is corrupt data,
    // while 0 for inner is a mismatch and is not taken as false.
    const Row rows[] = {
        { R"({"themeShadowName":"md"})", DecodingError::Kind::keyNotFound, "shadows" },
        { R"({"shadows":[{"color":"0 0 0 1","radius":1,"x":0,"y":0}]})", DecodingError::Kind::keyNotFound, "shadows[0].inner" },
        { R"({"shadows":[{"inner":false,"radius":1,"x":0,"y":0}]})", DecodingError::Kind::keyNotFound, "shadows[0].color" },
        { R"({"shadows":[{"inner":false,"color":"0 0 0 1","x":0,"y":0}]})", DecodingError::Kind::keyNotFound, "shadows[0].radius" },
        { R"({"shadows":[{"inner":false,"color":"0 0 0 1","radius":1,"y":0}]})", DecodingError::Kind::keyNotFound, "shadows[0].x" },
        { R"({"shadows":[{"inner":false,"color":"0 0 0 1","radius":1,"x":0}]})", DecodingError::Kind::keyNotFound, "shadows[0].y" },
        { R"({"shadows":[{"inner":false,"color":"black","radius":1,"x":0,"y":0}]})", DecodingError::Kind::dataCorrupted, "shadows[0].color" },
        { R"({"shadows":[{"inner":0,"color":"0 0 0 1","radius":1,"x":0,"y":0}]})", DecodingError::Kind::typeMismatch, "shadows[0].inner" },
        { R"({"shadows":{}})", DecodingError::Kind::typeMismatch, "shadows" },
        { R"({"shadows":[],"themeShadowName":5})", DecodingError::Kind::typeMismatch, "themeShadowName" },
    };
    for (const auto& row : rows) {
        auto error = decodingError<TNThemeShadowValue>(row.json);
        ASSERT_TRUE(error) << row.json;
        EXPECT_EQ(error->kind(), row.kind) << row.json;
        EXPECT_EQ(Platform::describe(error->codingPath()), row.path) << row.json;
    }
}
