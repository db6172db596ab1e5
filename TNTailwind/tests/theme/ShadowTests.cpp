/*
 * Checks how CSS shadow text becomes a list of layers, and how the layers come back out as CSS and
 * JSON. Apart from the JSON test, the tests start from Shadow::fromCSS, and several compare the
 * result as plain numbers through values(), since layers are held by pointer and carry their own
 * ids. The rest cover copying, which must not share layers, the separate change signals of a
 * shadow and its layers, and reading long digit runs.
 */
#include "support/ItemTestSupport.h"

#include <TNTailwind/theme/Shadow.h>

#include <Platform/Diagnostics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

using namespace TNTailwind;
using TNTailwind::testing::SendLog;
using TNTailwind::testing::decodeItem;
using TNTailwind::testing::encodeItem;

namespace {

struct LayerValues {
    bool inner;
    double x, y, radius, alpha;
    friend bool operator==(const LayerValues&, const LayerValues&) = default;
};

// Alpha is rounded to six decimals here, and the expected value in the table likewise, so a colour
// read from hexadecimal compares with ==: 0x80 is 128, and 128 / 255 becomes 0.501961 on both
// sides.
std::vector<LayerValues> values(const Shadow& shadow)
{
    std::vector<LayerValues> result;
    for (const auto& layer : shadow.shadows)
        result.push_back({ layer->inner.value(), layer->x.value(), layer->y.value(), layer->radius.value(),
            std::round(layer->color.value().alpha * 1e6) / 1e6 });
    return result;
}

}

TEST(Shadow, ReadsLayersFromCSSText)
{
    struct Row {
        const char* description;
        const char* css;
        std::vector<LayerValues> layers;
    };
    // Text with no readable layer must give an empty list, not a default layer. A too large
    // integer or an unreadable rgb colour, by contrast, keeps the layer and falls back to 0 or to
    // black at 0.5. The fourth length is dropped: "0 1px 2px -1px" is stored as x 0, y 1, radius
    // 2.
    const Row rows[] = {
        { "two layers, spread ignored", "0 1px 3px 0 rgb(0 0 0 / 0.1), 0 1px 2px -1px rgb(0 0 0 / 0.1)",
            { { false, 0, 1, 3, 0.1 }, { false, 0, 1, 2, 0.1 } } },
        { "inset", "inset 0 2px 4px 0 rgb(0 0 0 / 0.05)", { { true, 0, 2, 4, 0.05 } } },
        { "no spread", "0 1px 2px rgb(0 0 0 / 0.05)", { { false, 0, 1, 2, 0.05 } } },
        { "decimal lengths are read whole (mended)", "0.5px 1px 2px rgb(0 0 0 / 0.1)", { { false, 0.5, 1, 2, 0.1 } } },
        { "hexadecimal colour is read (mended)", "0 4px 6px #00000080", { { false, 0, 4, 6, std::round(128.0 / 255 * 1e6) / 1e6 } } },
        { "short hexadecimal colour", "0 4px 6px #000", { { false, 0, 4, 6, 1 } } },
        { "unreadable rgb colour: black at 0.5", "0 1px 2px rgb(none)", { { false, 0, 1, 2, 0.5 } } },
        { "no layer", "0 0 #0000", {} },
        { "a colour name is skipped", "0 1px 2px black", {} },
        { "a huge integer is 0", "99999999999999999999px 1px 2px rgb(0 0 0 / 0.1)", { { false, 0, 1, 2, 0.1 } } },
    };
    for (const auto& row : rows) {
        Platform::ScopedDiagnosticsSink quiet([](std::string_view) { });
        auto shadow = Shadow::fromCSS("s", row.css);
        EXPECT_EQ(values(*shadow), row.layers) << row.description;
    }
}

TEST(Shadow, AbsentCSSGivesOneDefaultLayer)
{
    // std::nullopt means no text at all and yields one layer with y 5, radius 10 and opaque black;
    // the text "0 0 #0000" in the table above yields none.
    auto shadow = Shadow::fromCSS("s", std::nullopt);
    ASSERT_EQ(shadow->shadows.size(), 1u);
    EXPECT_EQ(values(*shadow), (std::vector<LayerValues> { { false, 0, 5, 10, 1 } }));
    EXPECT_EQ(shadow->shadows[0]->color.value(), (Platform::Color { 0, 0, 0, 1 }));
    EXPECT_EQ(shadow->shadows[0]->colorId.value(), std::nullopt);
}

TEST(Shadow, CSSValuesListTheLastLayerFirst)
{
    auto shadow = Shadow::fromCSS("s", "0 1px 3px 0 rgb(0 0 0 / 0.1), 0 1px 2px -1px rgb(0 0 0 / 0.1)");
    // The printed numbers are not the stored ones: the layer read from "0 1px 3px" keeps y 1 and
    // radius 3 but is written as 2px 5px. The order is reversed as well, so the layer of radius 2,
    // printed as 3px, comes first.
    EXPECT_EQ(shadow->boxShadowValue(), "0px 2px 3px 0px rgba(0,0,0,0.10), 0px 2px 5px 0px rgba(0,0,0,0.10)");
    EXPECT_EQ(shadow->dropShadowValues(), (std::vector<std::string> { "0px 2px 3px rgba(0,0,0,0.10)", "0px 2px 5px rgba(0,0,0,0.10)" }));
    EXPECT_EQ(shadow->textShadowValue(), "0px 2px 3px rgba(0,0,0,0.10), 0px 2px 5px rgba(0,0,0,0.10)");
    auto inset = Shadow::fromCSS("s", "inset 0 2px 4px 0 rgb(0 0 0 / 0.05)");
    EXPECT_EQ(inset->boxShadowValue(), "inset 0px 2px 7px 0px rgba(0,0,0,0.05)");

    auto none = Shadow::fromCSS("s", "0 0 #0000");
    EXPECT_EQ(none->boxShadowValue(), "");
    EXPECT_EQ(none->textShadowValue(), "");
    EXPECT_TRUE(none->dropShadowValues().empty());
}

TEST(Shadow, CopyCopiesTheLayersSoTheSourceStaysUnchanged)
{
    auto soft = Shadow::fromCSS("Soft", "0 1px 3px 0 rgb(0 0 0 / 0.1), 0 1px 2px -1px rgb(0 0 0 / 0.1)");
    Shadow copy(*soft, RetainingName::no);
    EXPECT_EQ(copy.name.value(), "Soft Copy");
    ASSERT_EQ(copy.shadows.size(), 2u);
    EXPECT_EQ(values(copy), values(*soft));
    EXPECT_NE(copy.shadows[0]->id, soft->shadows[0]->id);
    // The write goes to the copied layer; if the copy held the same layer pointers, the source's x
    // would turn 7 too.
    copy.shadows[0]->x = 7;
    EXPECT_EQ(soft->shadows[0]->x.value(), 0);
}

TEST(Shadow, NotificationsOfShadowAndLayer)
{
    auto shadow = Shadow::fromCSS("s", "0 1px 2px rgb(0 0 0 / 0.1)");
    SendLog log;
    log.watch(shadow->shadowChanged, "shadow");
    log.watch(shadow->shadows[0]->shadowChanged, "layer");
    shadow->shadows[0]->radius = 3; // the layer only
    shadow->shadows = {}; // not published
    shadow->name = "t";
    // The single "shadow" entry comes from the name, which shows that a layer's send is not passed
    // on by the shadow that owns it.
    EXPECT_EQ(log.sends, (std::vector<std::string> { "layer", "shadow" }));
}

TEST(Shadow, JSON)
{
    auto layer = decodeItem<ShadowLayer>(R"({"inner":true,"x":1,"y":2.5,"radius":3,"colorId":"brand"})");
    EXPECT_EQ(layer->color.value(), (Platform::Color { 0, 0, 0, 1 })) << "a layer without a colour is opaque black";
    EXPECT_EQ(encodeItem(layer), R"({"inner":true,"x":1.0,"y":2.5,"radius":3.0,"color":"0 0 0 1","colorId":"brand"})");
    auto again = decodeItem<ShadowLayer>(encodeItem(layer));
    EXPECT_NE(again->id, layer->id) << "a decoded layer always gets a fresh id";
    EXPECT_EQ(encodeItem(again), encodeItem(layer));
    EXPECT_THROW(decodeItem<ShadowLayer>(R"({"inner":true,"x":1,"y":2})"), Platform::DecodingError);

    auto shadow = decodeItem<Shadow>(R"({"id":"S","name":"Soft","shadows":[{"inner":false,"x":0,"y":1,"radius":2,"color":"0 0 0 0.1"}]})");
    EXPECT_EQ(values(*shadow), (std::vector<LayerValues> { { false, 0, 1, 2, 0.1 } }));
    EXPECT_EQ(encodeItem(shadow), R"({"id":"S","name":"Soft","shadows":[{"inner":false,"x":0.0,"y":1.0,"radius":2.0,"color":"0 0 0 0.1"}]})");
    // In turn: no id, no name, no shadows list, and a number where inner must be a boolean, which
    // fails the whole shadow.
    for (const char* bad : { R"({"name":"a","shadows":[]})", R"({"id":"a","shadows":[]})", R"({"id":"a","name":"b"})",
             R"({"id":"a","name":"b","shadows":[{"inner":1,"x":0,"y":0,"radius":0}]})" })
        EXPECT_THROW(decodeItem<Shadow>(bad), Platform::DecodingError) << bad;
}

TEST(Shadow, LongDigitRunsDoNotMakeTheReaderBacktrack)
{
    // Found by the fuzzer: with a free split between integer and fraction digits this text took minutes.
    std::ifstream file(ZELVO_SOURCE_DIR "/TNTailwind/tests/fixtures/shadow-long-digit-runs.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as empty text, so the size check stops the test before
    // the reader is tried on nothing.
    ASSERT_GT(text.size(), 400u);
    Platform::ScopedDiagnosticsSink quiet([](std::string_view) { });
    auto shadow = Shadow::fromCSS("s", text);
    EXPECT_FALSE(shadow->shadows.empty());
}
