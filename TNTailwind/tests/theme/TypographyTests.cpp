/*
 * Covers the text styles and the list style that a typography owns: their defaults, how their
 * changes travel, copying and JSON. A write to a part fires the part's own signal, and the
 * typography, subscribed to it, answers with typographyChanged; the tests read that path from the
 * order in the send log. Parts have ids of their own, renewed by a copy, and a part that is absent
 * in JSON is made with default values.
 */
#include "support/ItemTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/theme/Typography.h>

#include <gtest/gtest.h>

#include <set>

using namespace TNTailwind;
using TNTailwind::testing::SendLog;
using TNTailwind::testing::decodeItem;
using TNTailwind::testing::encodeItem;
using ListStyle = Typography::ListStyle;

namespace {

// Builds a value with distances of 0 in which the step ids and linkVertical are chosen;
// linkHorizontal and useCustomSpacing stay at their defaults, which the JSON below shows as false.
TNZelvoExtensions::TNThemeSpacingValue sides(const char* top, const char* bottom, const char* left, const char* right, bool linkVertical)
{
    TNZelvoExtensions::TNThemeSpacingValue value;
    value.topSpacingId = top;
    value.bottomSpacingId = bottom;
    value.leftSpacingId = left;
    value.rightSpacingId = right;
    value.top = value.bottom = value.left = value.right = 0;
    value.linkVertical = linkVertical;
    return value;
}

}

TEST(Typography, NewTypographyHasDefaultParts)
{
    auto typography = ZelvoTheme::Typography::make("New");
    std::set<std::string> ids;
    for (const auto& style : typography->styles()) {
        ids.insert(style->id);
        EXPECT_EQ(style->margin.value(), sides("0", "0", "0", "0", false));
        EXPECT_EQ(style->fontSize.value(), std::nullopt);
        EXPECT_EQ(style->bold.value(), std::nullopt);
        // Unset options leave no key in the JSON, so a new style writes just its id and margin.
        EXPECT_EQ(encodeItem(style), R"({"id":")" + style->id
                + R"(","margin":{"useCustomSpacing":false,"topSpacingId":"0","bottomSpacingId":"0","leftSpacingId":"0","rightSpacingId":"0","top":0.0,"bottom":0.0,"left":0.0,"right":0.0,"linkVertical":false,"linkHorizontal":false}})");
    }
    // Nine is body, h1 to h6, code and quote; a smaller set would mean that two parts share an id.
    // The list is not among styles() and is checked on its own.
    EXPECT_EQ(ids.size(), 9u);
    EXPECT_EQ(typography->list->unorderedType.value(), ListStyle::UnorderedType::disc);
    EXPECT_EQ(typography->list->orderedType.value(), ListStyle::OrderedType::decimal);
    EXPECT_EQ(typography->list->markerPosition.value(), ListStyle::MarkerPosition::outside);
    EXPECT_EQ(typography->list->indent.value(), sides("0", "0", "6", "0", false));
    EXPECT_EQ(typography->list->itemSpacing.value(), sides("2", "2", "0", "0", true));
}

TEST(Typography, PartWritesAreForwarded)
{
    auto typography = Typography::make("Article");
    SendLog log;
    log.watch(typography->h2->objectWillChange, "h2 will-change");
    log.watch(typography->h2->styleChanged, "styleChanged");
    log.watch(typography->typographyChanged, "typographyChanged");
    log.watch(typography->objectWillChange, "typography will-change");
    typography->h2->bold = true;
    // The typography's forwarding is itself a subscriber of styleChanged, made before this test's.
    EXPECT_EQ(log.sends, (std::vector<std::string> { "h2 will-change", "typographyChanged", "styleChanged" }));
    // Writing the value it already has still sends the three signals, so 3 entries become 6.
    typography->h2->bold = true;
    EXPECT_EQ(log.sends.size(), 6u);

    log.sends.clear();
    typography->list->markerPosition = ListStyle::MarkerPosition::inside;
    EXPECT_EQ(log.count("typographyChanged"), 1u);
    typography->name = "Blog";
    EXPECT_EQ(log.count("typographyChanged"), 2u);
    // The one entry comes from the name; a part's write does not fire the typography's own
    // objectWillChange.
    EXPECT_EQ(log.count("typography will-change"), 1u);
    // Writing the id sends nothing, so the count stays at 2.
    typography->h2->id = "X";
    EXPECT_EQ(log.count("typographyChanged"), 2u);

    // A part that outlives its typography forwards nothing.
    auto h1 = typography->h1;
    std::weak_ptr<Typography> weak = typography;
    // Ends the log's subscriptions before the typography goes. The weak pointer then shows that
    // the kept h1 does not hold its owner alive.
    log.tokens.clear();
    typography.reset();
    EXPECT_TRUE(weak.expired());
    // Nothing is asserted after this; the write has to finish with the forwarding target already
    // destroyed.
    h1->italic = true;
}

TEST(Typography, CopySharesNoObject)
{
    auto source = Typography::make("Article");
    source->quote->italic = true;
    source->list->orderedType = ListStyle::OrderedType::upperRoman;
    auto copy = Typography::copy(*source);
    auto copyOfCopy = Typography::copy(*copy);
    EXPECT_EQ(copy->name.value(), "Article Copy");
    EXPECT_EQ(copyOfCopy->name.value(), "Article Copy Copy");
    auto a = source->styles(), b = copy->styles();
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NE(a[i], b[i]);
        EXPECT_NE(a[i]->id, b[i]->id);
        // Cuts the id out of the JSON so the remaining fields can be compared as text. The id must
        // occur in it, as replace throws when find returns npos.
        auto strip = [](std::string json, const std::string& id) { return json.replace(json.find(id), id.size(), ""); };
        EXPECT_EQ(strip(encodeItem(a[i]), a[i]->id), strip(encodeItem(b[i]), b[i]->id));
    }
    EXPECT_NE(copy->list->id, source->list->id);
    EXPECT_EQ(copy->list->orderedType.value(), ListStyle::OrderedType::upperRoman);

    SendLog log;
    log.watch(source->typographyChanged, "source");
    log.watch(copy->typographyChanged, "copy");
    copy->body->underline = true;
    EXPECT_EQ(log.sends, (std::vector<std::string> { "copy" }));
}

TEST(Typography, JSON)
{
    // With only id and name given, the parts are built with defaults, margin included. A part that
    // is given without a margin keeps it unset, as the style S further down shows.
    auto typography = decodeItem<Typography>(R"({"id":"T","name":"Article"})");
    std::set<std::string> ids;
    for (const auto& style : typography->styles()) {
        ids.insert(style->id);
        EXPECT_TRUE(style->margin.value().has_value());
    }
    EXPECT_EQ(ids.size(), 9u);
    auto json = Platform::parseJSON(encodeItem(typography));
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "id", "name", "body", "h1", "h2", "h3", "h4", "h5", "h6", "code", "quote", "list" }));

    auto list = decodeItem<ListStyle>(R"({"id":"L"})");
    EXPECT_EQ(list->indent.value(), std::nullopt);
    EXPECT_EQ(encodeItem(list), R"({"id":"L","unorderedType":"disc","orderedType":"decimal","markerPosition":"outside"})");
    // null reads as unset and is then left out on writing, so this text does not come back letter
    // for letter.
    auto style = decodeItem<Typography::Style>(R"({"id":"S","bold":null})");
    EXPECT_EQ(style->margin.value(), std::nullopt);
    EXPECT_EQ(encodeItem(style), R"({"id":"S"})");
    auto full = decodeItem<Typography::Style>(
        R"({"id":"S","fontSize":"F","fontFamily":"Fam","bold":true,"italic":false,"underline":true,"color":{"colorStripId":"a","shade":50},"backgroundColor":{"colorStripId":"b","shade":950},"lineHeight":1.5,"letterSpacing":0.1,"transform":"uppercase","alignment":"center","fontWeight":700.0,"margin":{"useCustomSpacing":true},"linkUnderline":true,"linkUnderlineHover":false,"linkUnderlineVisited":true,"linkColor":{"colorStripId":"c","shade":100},"linkColorHover":{"colorStripId":"d","shade":200},"linkColorVisited":{"colorStripId":"e","shade":300}})");
    EXPECT_EQ(encodeItem(full),
        R"({"id":"S","fontSize":"F","fontFamily":"Fam","bold":true,"italic":false,"underline":true,"color":{"colorStripId":"a","shade":50},"backgroundColor":{"colorStripId":"b","shade":950},"lineHeight":1.5,"letterSpacing":0.1,"transform":"uppercase","alignment":"center","fontWeight":700.0,"margin":{"useCustomSpacing":true},"linkUnderline":true,"linkUnderlineHover":false,"linkUnderlineVisited":true,"linkColor":{"colorStripId":"c","shade":100},"linkColorHover":{"colorStripId":"d","shade":200},"linkColorVisited":{"colorStripId":"e","shade":300}})");

    // In turn: no name, no id, a part without its id, an unknown list type, and a text where bold
    // needs a boolean. One bad part fails the whole typography.
    for (const char* bad : { R"({"id":"T"})", R"({"name":"T"})", R"({"id":"T","name":"A","h1":{}})",
             R"({"id":"T","name":"A","list":{"id":"L","orderedType":"roman"}})", R"({"id":"T","name":"A","body":{"id":"S","bold":"yes"}})" })
        EXPECT_THROW(decodeItem<Typography>(bad), Platform::DecodingError) << bad;

    // A decoded style sends once on its first write, and the typography forwards it.
    auto withStyle = decodeItem<Typography>(R"({"id":"T","name":"A","h3":{"id":"H3"}})");
    SendLog log;
    log.watch(withStyle->h3->styleChanged, "style");
    log.watch(withStyle->typographyChanged, "typography");
    withStyle->h3->fontSize = std::string("F");
    EXPECT_EQ(log.sends, (std::vector<std::string> { "typography", "style" }));
}

TEST(Typography, ListEnumerationsReadTheirRawTextsExactly)
{
    EXPECT_EQ(ListStyle::orderedTypeFromRawValue("decimal-leading-zero"), ListStyle::OrderedType::decimalLeadingZero);
    // Matching is exact, case included, and unknown text gives no value; the decoder turns the
    // same "roman" into an error.
    EXPECT_EQ(ListStyle::orderedTypeFromRawValue("roman"), std::nullopt);
    EXPECT_EQ(ListStyle::unorderedTypeFromRawValue("Disc"), std::nullopt);
    EXPECT_EQ(ListStyle::rawValue(ListStyle::MarkerPosition::inside), "inside");
}
