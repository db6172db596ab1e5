/*
 * Checks how a collection is read from JSON, how its default items turn into data items, and what
 * its protocol interface lets a caller change. Documents are written inline and decoded by the
 * fixture's helper. Item values are compared as encoded JSON text, so one string covers a whole
 * context, including keys that should have been dropped.
 */
#include "ElementFixture.h"

#include "TNElement/Collection.h"
#include "TNElement/PropertyGroup.h"

#include "../CodingOutcome.h"

#include <TNZelvoIL/DataCollection.h>

#include <gtest/gtest.h>

using namespace TNElement;
using namespace TNElementTests;

namespace {

std::shared_ptr<Collection> collectionFrom(const std::string& json)
{
    return decodeJSON<std::shared_ptr<Collection>>(json);
}

std::string valuesOf(const TNZelvoIL::DataItem& item)
{
    return Platform::JSONEncoder().encodeToString(item.context->dangerouslyGetValues());
}

}

TEST(Collection, JSONTable)
{
    // The outcome is either the JSON written back after a successful decode or the kind of error
    // with its key path. For example, "_defaultItems[0].a" means key a of the first default item.
    struct Row {
        const char* description;
        std::string json;
        const char* outcome;
    };
    const Row rows[] {
        { "keys without the underscore", R"({"identifier": "rows", "title": "Rows", "groups": []})", "keyNotFound at _identifier" },
        { "no default items: none written back", R"({"_identifier": "rows", "_title": "Rows", "_groups": [], "other": 1})", R"({"_identifier":"rows","_title":"Rows","_groups":[]})" },
        { "null default items", R"({"_identifier": "rows", "_title": "Rows", "_groups": [], "_defaultItems": null})", R"({"_identifier":"rows","_title":"Rows","_groups":[]})" },
        { "a default value that is no Base64 text", R"({"_identifier": "rows", "_title": "Rows", "_groups": [], "_defaultItems": [{"a": "%%"}]})", "dataCorrupted at _defaultItems[0].a" },
        { "a group that does not decode", R"({"_identifier": "rows", "_title": "Rows", "_groups": [{"title": "G"}]})", "keyNotFound at _groups[0].icon" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(codingOutcome<std::shared_ptr<Collection>>(row.json), row.outcome) << row.description;
}

TEST(Collection, ItemsFromDefaultItems)
{
    auto without = collectionFrom(R"({"_identifier": "rows", "_title": "Rows", "_groups": []})");
    EXPECT_TRUE(without->items().empty());

    // Each default value is Base64 text around the JSON of one value. The "bad" entry is proper
    // Base64 but holds an empty object, so it is left out of the item without failing the decode.
    // The empty second item still counts, which gives two items.
    auto collection = collectionFrom(R"({"_identifier": "rows", "_title": "Rows", "_groups": [], "_defaultItems": [
        {"title": ")" + base64(R"({"S": "Hi"})") + R"(", "bad": ")" + base64("{}") + R"("},
        {}]})");
    auto items = collection->items();
    ASSERT_EQ(items.size(), 2u);
    // The document gives no name for the item, so this one is supplied when the items are made.
    EXPECT_EQ(items[0]->name.value(), "Item");
    EXPECT_EQ(valuesOf(*items[0]), R"({"title":{"S":"Hi"}})");
    EXPECT_EQ(valuesOf(*items[1]), "{}");

    // Every call makes new items with their own identifiers and contexts.
    auto again = collection->items();
    EXPECT_NE(items[0]->identifier, again[0]->identifier);
    EXPECT_NE(items[0]->context, again[0]->context);
    // After this change the other first item and a newly made one must both still read "Hi", which
    // shows that neither they nor the stored defaults share the changed context.
    items[0]->context->updateValue(TNZelvoIL::ContextValue::string("Changed"), "title");
    EXPECT_EQ(valuesOf(*again[0]), R"({"title":{"S":"Hi"}})");
    EXPECT_EQ(valuesOf(*collection->items()[0]), R"({"title":{"S":"Hi"}})");
}

TEST(Collection, TitleWritesChangeNothingAndGroupsKeepTheirOrder)
{
    // The titles stand in reverse alphabetical order, so sorting the groups anywhere on the way
    // would show.
    auto collection = collectionFrom(R"({"_identifier": "rows", "_title": "Rows", "_groups": [
        {"title": "B", "icon": "", "properties": []}, {"title": "A", "icon": "", "properties": []}]})");
    TNElementCollectionProtocol& protocol = *collection;
    protocol.setTitle("Other");
    EXPECT_EQ(protocol.title(), "Rows");
    auto groups = protocol.propertyGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->title(), "B");
    EXPECT_EQ(groups[1]->title(), "A");
}
