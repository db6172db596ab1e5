/*
 * Checks how a container's description is built from the text attributes of a template, what it
 * tells the editor, and how it is written to and read from JSON. The constructor turns the
 * comma-separated texts into initWith and accepts; editorMeta then derives the editor's dictionary
 * from those fields. Decoding fills the same fields without going through the texts, which is why
 * a flag can stay absent there while the constructor stores false. Most cases are rows of a table,
 * traced by their description.
 */
#include "TNZelvoIL/ContainerMeta.h"

#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>

using namespace TNZelvoIL;
using Item = ContainerMeta::InitItem;

// Parts are split at commas and trimmed, then split at the colon: one piece is an id with count 1,
// two pieces are count and id. In "2:card, text" the second part is trimmed to "text" and becomes
// { 1, "text" }.
TEST(ContainerMeta, InitialItemsText)
{
    struct Row {
        const char* description;
        std::optional<std::string_view> text;
        std::vector<Item> expected;
    };
    // Absent and empty text differ: the first gives no items, the second one item. Trimming
    // applies to the whole part only, so "2 : card" leaves the count "2 ", which is no number,
    // while "3: card" keeps the blank in its id. The count takes a sign and any value that fits 64
    // bits; 9223372036854775808 is one above the largest.
    const Row rows[] {
        { "absent", std::nullopt, {} },
        { "count and id, then an id alone", "2:card, text", { { 2, "card" }, { 1, "text" } } },
        { "empty text is one item with an empty id", "", { { 1, "" } } },
        { "every empty part counts", "a,,b", { { 1, "a" }, { 1, "" }, { 1, "b" } } },
        { "a word as count gives nothing", "two:card", {} },
        { "three pieces give nothing", "1:2:card", {} },
        { "a blank inside the count gives nothing", "2 : card", {} },
        { "the id after the colon is kept untrimmed", "3: card", { { 3, " card" } } },
        { "counts are not validated", "0:a, -2:b, +4:c", { { 0, "a" }, { -2, "b" }, { 4, "c" } } },
        { "a count beyond 64 bits gives nothing", "9223372036854775808:a", {} },
        { "a lone sign is no count", "-:a", {} },
        { "line breaks and Unicode blanks are trimmed", "\n\u00a0 card \t\u3000", { { 1, "card" } } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        ContainerMeta meta(Component::dropzone, "zone", row.text);
        EXPECT_EQ(meta.initWith, row.expected);
        // The add button follows from whether there are initial items, so empty text, which gives
        // { 1, "" }, still shows it.
        EXPECT_EQ(std::get<bool>(meta.editorMeta().at("showAddButton").storage()), !row.expected.empty());
    }
}

// Accepted kinds are trimmed like the initial items, and a trailing comma adds an empty last
// entry: " a, b ," gives three. Without the text the list is empty, not a single empty entry.
TEST(ContainerMeta, AcceptedKindsKeepEmptyPieces)
{
    ContainerMeta meta(Component::dropzone, "zone", std::nullopt, " a, b ,");
    EXPECT_EQ(meta.accepts, (std::vector<std::string> { "a", "b", "" }));
    EXPECT_TRUE(ContainerMeta(Component::dropzone, "zone").accepts.empty());
}

// The dictionary has the same four keys in every row: a missing title becomes empty text and a
// missing flag becomes false, so the receiver need not handle absence.
TEST(ContainerMeta, EditorMeta)
{
    using Platform::AnyValue;
    struct Row {
        const char* description;
        ContainerMeta meta;
        AnyValue::Dictionary expected;
    };
    const Row rows[] {
        { "no title, flag absent", ContainerMeta(Component::text, "t"),
            { { "title", "" }, { "showAddButton", false }, { "accepts", AnyValue::Array {} }, { "horizontal", false } } },
        { "dropzone with everything", ContainerMeta(Component::dropzone, "z", "card", "a,b", true, "Cards"),
            { { "title", "Cards" }, { "showAddButton", true }, { "accepts", AnyValue::Array { "a", "b" } }, { "horizontal", true } } },
        { "horizontal false", ContainerMeta(Component::dropzone, "z", std::nullopt, std::nullopt, false),
            { { "title", "" }, { "showAddButton", false }, { "accepts", AnyValue::Array {} }, { "horizontal", false } } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(row.meta.editorMeta(), row.expected);
    }
    // Decoding leaves the flag unset, unlike the constructor, so this covers the fallback to false
    // inside editorMeta itself.
    ContainerMeta flagReadAbsent = Platform::JSONDecoder().decode<ContainerMeta>(R"({"identifier": "z", "initWith": [], "accepts": []})");
    EXPECT_EQ(flagReadAbsent.editorMeta().at("horizontal"), AnyValue(false));
}

// The comparisons are on exact text, so they also fix the order of the keys and that title and
// defaultValue are left out when unset.
TEST(ContainerMeta, JSONForm)
{
    Platform::JSONEncoder encoder;
    // An absent flag given to the initialiser is stored, and written, as false.
    EXPECT_EQ(encoder.encodeToString(ContainerMeta(Component::dropzone, "z")),
        R"({"component":"dropzone","identifier":"z","initWith":[],"accepts":[],"horizontal":false})");
    EXPECT_EQ(encoder.encodeToString(ContainerMeta(Component::text, "t", "2:card", "x", true, "T", "Hello")),
        R"({"component":"text","identifier":"t","initWith":[{"count":2,"elementId":"card"}],"accepts":["x"],"horizontal":true,"title":"T","defaultValue":"Hello"})");

    // Read without "horizontal" or "component", the description stays without them when written again.
    const char* minimal = R"({"identifier":"z","initWith":[{"count":1,"elementId":"a"}],"accepts":[]})";
    // Absence must survive the round trip: if decoding filled in false or a default component, the
    // text written back would gain keys.
    auto meta = Platform::JSONDecoder().decode<ContainerMeta>(std::string_view(minimal));
    EXPECT_FALSE(meta.horizontal.has_value());
    EXPECT_FALSE(meta.component.has_value());
    EXPECT_EQ(encoder.encodeToString(meta), minimal);

    // identifier, initWith and accepts are required, as is elementId in each item. An unknown
    // component name fails instead of being dropped, and the number 1 is not taken for true.
    for (const char* bad : {
             R"({"initWith": [], "accepts": []})",
             R"({"identifier": "z", "accepts": []})",
             R"({"identifier": "z", "initWith": []})",
             R"({"identifier": "z", "initWith": [{"count": 1}], "accepts": []})",
             R"({"identifier": "z", "initWith": [], "accepts": [], "component": "video"})",
             R"({"identifier": "z", "initWith": [], "accepts": [], "horizontal": 1})",
         }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Platform::JSONDecoder().decode<ContainerMeta>(std::string_view(bad)), Platform::DecodingError);
    }
}
