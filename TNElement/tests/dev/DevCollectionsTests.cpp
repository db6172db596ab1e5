/*
 * Exercises dev collections on scratch folders: how a JSON value is decoded, how a collection is
 * put together from its info, schema and default items, and how it follows later edits. An item's
 * own values lie over the schema's defaults, and a file that can't be accepted leaves the earlier
 * content in place. Changes reach the objects some time after the write, so the tests wait for an
 * announcement or poll. A change inside a collection is also announced by the folder that lists
 * it, and a new schema empties the process-wide compute cache first.
 */
#include "TNElement/DevCollections.h"

#include "DevLiveFixture.h"

#include "TNElement/DevProperties.h"
#include "TNElement/PropertyCompute.h"
#include "TNElement/PropertyComputeCache.h"

#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/ContextValue.h>
#include <TNZelvoIL/DataCollection.h>

#include <Platform/AnyValue.h>
#include <Platform/JSONCoding.h>
#include <Platform/PropertyList.h>
#include <Platform/UUID.h>

#include <gtest/gtest.h>

using TNElement::Dev::CollectionFolder;
using TNElement::Dev::CollectionsFolder;
using TNElement::Dev::JSONValue;
using DevLive::Events;
using Platform::URL;
namespace fs = std::filesystem;

namespace {

// The default belongs to an entry inside the inputs control, so the value is stored under its
// propertyName, size, and not under the title.
constexpr const char* sizeSchema = R"({"groups":[{"title":"Item","properties":[
    {"title":"Size","inputs":{"items":[{"propertyName":"size","default":10}]}}]}]})";

TNZelvoIL::Context::Values valuesOf(const TNZelvoIL::DataItem& item)
{
    return item.context->dangerouslyGetValues();
}

}

TEST(DevCollectionJSONValue, DecodesEachKindInTheFixedOrder)
{
    using Value = JSONValue::Value;
    struct Row {
        const char* json;
        Value expected;
    };
    // A number without a fraction that fits 64 bits stays an integer. The long negative one is 2
    // to the power of 53 plus 1, negated, which a double can't hold exactly, so it would change if
    // it passed through one. 1e300 is far beyond the integer range and becomes a double.
    const Row rows[] = {
        { "1", Value(std::int64_t(1)) },
        { "1.5", Value(1.5) },
        { R"("1")", Value(std::string("1")) },
        { "true", Value(true) },
        { "null", Value(JSONValue::Null {}) },
        { "-9007199254740993", Value(std::int64_t(-9007199254740993)) },
        { "1e300", Value(1e300) },
        { R"([1,"a",null])", Value(JSONValue::Array { { std::int64_t(1) }, { std::string("a") }, { JSONValue::Null {} } }) },
        { R"({"k":{"n":false}})", Value(JSONValue::Dictionary { { "k", { JSONValue::Dictionary { { "n", { false } } } } } }) },
    };
    for (const auto& row : rows) {
        auto value = Platform::JSONDecoder().decode<JSONValue>(std::string_view(row.json));
        EXPECT_EQ(value.value, row.expected) << row.json;
        // Written back as the same single value.
        EXPECT_EQ(Platform::JSONEncoder().encodeToJSON(value), Platform::parseJSON(std::string_view(row.json))) << row.json;
    }
}

TEST(DevCollectionJSONValue, NullBecomesTheNullObjectAndTheContextStoresItAsZero)
{
    auto null = Platform::JSONDecoder().decode<JSONValue>(std::string_view("null"));
    EXPECT_TRUE(null.anyValue().isNull());
    // After this step a null can no longer be told from an integer 0 in the context.
    auto stored = TNZelvoIL::ContextValue::from(null.anyValue());
    ASSERT_NE(stored.payload<std::int64_t>(), nullptr);
    EXPECT_EQ(*stored.payload<std::int64_t>(), 0);
}

TEST(DevCollectionFolder, DefaultsAloneGiveItemsOfTheirOwnValuesUnderAFallbackIdentity)
{
    TestSupport::ScratchFolder folder;
    // There is neither an info file nor a schema, so the items consist of what is written here and
    // nothing else.
    folder.write("c/defaults.json", R"({"items":[{"a":1,"b":1.5,"c":"1","d":true},{"a":2}]})");
    auto collection = CollectionFolder::make(URL::fileURL(folder / "c"));

    EXPECT_TRUE(Platform::UUID::parse(collection->identifier()));
    // The fallback identifier is a UUID; asking twice must give the same one, so it can't be
    // generated on every call.
    EXPECT_EQ(collection->identifier(), collection->identifier());
    EXPECT_EQ(collection->title(), "Untitled");
    EXPECT_TRUE(collection->propertyGroups().empty());
    auto items = collection->items();
    ASSERT_EQ(items.size(), 2u);
    auto first = valuesOf(*items[0]);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(*first.at("a").payload<std::int64_t>(), 1);
    // The fraction ends up in the context as a float, although the JSON value itself decodes to a
    // double.
    EXPECT_NE(first.at("b").payload<float>(), nullptr);
    EXPECT_EQ(*first.at("c").payload<std::string>(), "1");
    EXPECT_EQ(*first.at("d").payload<bool>(), true);
    // The second item has only its own a; nothing is carried over from the first.
    EXPECT_EQ(valuesOf(*items[1]).size(), 1u);
    EXPECT_NE(items[0]->identifier, items[1]->identifier);
}

TEST(DevCollectionFolder, ItemValuesOverrideSchemaDefaultsPerItem)
{
    TestSupport::ScratchFolder folder;
    folder.write("c/info.json", R"({"identifier":"cards","title":"Cards"})");
    folder.write("c/properties.json", sizeSchema);
    // The three items show the three cases: a value of its own, no value for size, and an explicit
    // null.
    folder.write("c/defaults.json", R"({"items":[{"size":20},{"label":"x"},{"size":null}]})");
    auto collection = CollectionFolder::make(URL::fileURL(folder / "c"));
    EXPECT_EQ(collection->identifier(), "cards");
    EXPECT_EQ(collection->title(), "Cards");
    ASSERT_EQ(collection->propertyGroups().size(), 1u);

    // The expected default is read through the same schema reader, so the check does not depend on
    // the number type the reader picks for 10.
    const auto schemaDefault = TNElement::Dev::Properties::read(std::string_view(sizeSchema)).defaultValues()->dangerouslyGetValues().at("size");
    auto items = collection->items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(*valuesOf(*items[0]).at("size").payload<std::int64_t>(), 20);
    EXPECT_EQ(valuesOf(*items[1]).at("size"), schemaDefault);
    EXPECT_EQ(*valuesOf(*items[2]).at("size").payload<std::int64_t>(), 0); // null replaces the default
}

TEST(DevCollectionFolder, FollowsItsFilesAndKeepsTheLastGoodContent)
{
    TestSupport::ScratchFolder folder;
    folder.write("c/info.json", R"({"identifier":"cards","title":"Cards"})");
    auto collection = CollectionFolder::make(URL::fileURL(folder / "c"));
    Events changed(collection->collectionChanged());

    DevLive::saveByRename(folder / "c/info.json", R"({"identifier":"cards"})");
    ASSERT_TRUE(changed.waitFor(1));
    // The accepted file replaces the info as a whole: a title it leaves out falls back to the
    // default and does not keep the earlier "Cards".
    EXPECT_EQ(collection->title(), "Untitled");

    // Refused: no identifier, no JSON and no property list. Nothing is sent; the last info stays.
    DevLive::saveByRename(folder / "c/info.json", R"({"title":"Lost"})");
    DevLive::writeInPlace(folder / "c/info.json", "{ not json");
    // The name differs in case from info.json, so this is a different file and its identifier must
    // not be taken.
    DevLive::writeInPlace(folder / "c/info.JSON", R"({"identifier":"ignored"})");
    // A property list is read as well.
    Platform::PropertyList::Dictionary info { { "identifier", Platform::PropertyList(std::string("plist")) } };
    // The binary property list is saved under the .json name, so the content and not the extension
    // decides how it is read.
    auto bytes = Platform::PropertyList::writeBinary(Platform::PropertyList(info));
    DevLive::saveByRename(folder / "c/info.json", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(changed.waitFor(2));
    // Exactly two, since a refused write that announced itself would have raised the count.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(collection->identifier(), "plist");

    fs::remove(folder / "c/info.json");
    // Deleting the file does not clear the collection; the last accepted info stays until a new
    // file arrives.
    ASSERT_TRUE(TestSupport::eventually([&] { return collection->identifier() == "plist"; }));
    folder.write("c/info.json", R"({"identifier":"again"})");
    EXPECT_TRUE(TestSupport::eventually([&] { return collection->identifier() == "again"; }));
}

TEST(DevCollectionFolder, ANewSchemaResetsTheComputeCacheBeforeItIsAnnounced)
{
    TestSupport::ScratchFolder folder;
    folder.write("c/properties.json", sizeSchema);
    auto collection = CollectionFolder::make(URL::fileURL(folder / "c"));
    TestSupport::Recorder<std::int64_t> entriesWhenAnnounced;
    // Reads the size of the cache inside the announcement itself. A look afterwards could not show
    // whether the reset came before it or after it.
    auto subscription = collection->collectionChanged().sink([&] {
        entriesWhenAnnounced.add(TNElement::PropertyCompute::Cache::stats().entries);
    });
    auto marker = std::make_shared<const TNElement::PropertyCompute::ComputeResult>();
    // Puts an entry in the cache, since a count of 0 would mean nothing if the cache had been
    // empty from the start.
    TNElement::PropertyCompute::Cache::set(TNElement::PropertyCompute::CacheKeyView { "marker", nullptr, 1, 2 }, marker);
    ASSERT_GT(TNElement::PropertyCompute::Cache::stats().entries, 0);

    DevLive::saveByRename(folder / "c/properties.json", R"({"groups":[]})");
    ASSERT_TRUE(entriesWhenAnnounced.waitForCount(1));
    // The first announcement already finds the cache empty, so a listener that recomputes at once
    // can't meet results of the old schema.
    EXPECT_EQ(entriesWhenAnnounced.items()[0], 0);
    EXPECT_TRUE(collection->propertyGroups().empty());
}

TEST(DevCollectionsFolder, ListsSubfoldersAndAnnouncesCollectionsThatComeAndGo)
{
    TestSupport::ScratchFolder folder;
    folder.write("collections/b/info.json", R"({"identifier":"b"})");
    folder.write("collections/a/info.json", R"({"identifier":"a"})");
    // A file beside the subfolders is not a collection, even with a valid identifier in it.
    folder.write("collections/loose.json", R"({"identifier":"loose"})");
    auto collections = CollectionsFolder::make(URL::fileURL(folder / "collections"));
    // Asks for the list anew on every call, so each check sees the current state.
    auto identifiers = [&] {
        std::vector<std::string> list;
        for (const auto& collection : collections->collections())
            list.push_back(collection->identifier());
        return list;
    };
    // The folder b was written first but a is listed first, so the order of creation does not
    // matter.
    EXPECT_EQ(identifiers(), (std::vector<std::string> { "a", "b" }));
    Events changed(collections->collectionsChanged());

    // A collection folder that arrives with its files, as a whole.
    folder.write(".staging/info.json", R"({"identifier":"c"})");
    fs::rename(folder / ".staging", folder / "collections/c");
    ASSERT_TRUE(changed.waitFor(1));
    // The list is checked straight after the wait, without polling: it must already be up to date
    // when the announcement is sent.
    EXPECT_EQ(identifiers(), (std::vector<std::string> { "a", "b", "c" }));

    fs::remove_all(folder / "collections/a");
    ASSERT_TRUE(changed.waitFor(2));
    EXPECT_EQ(identifiers(), (std::vector<std::string> { "b", "c" }));

    // Only the content of b changes, and the listing folder still announces it. The collection
    // keeps its place, because its folder is still called b.
    DevLive::saveByRename(folder / "collections/b/info.json", R"({"identifier":"b2"})");
    ASSERT_TRUE(changed.waitFor(3));
    EXPECT_EQ(identifiers(), (std::vector<std::string> { "b2", "c" }));
}
