/*
 * Checks an ordered collection of items that has a current index, and what it publishes when it
 * changes. Small helpers build collections whose items have known identifiers, and a recorder
 * subscribes to the three publishers and writes what they send into one log, so the order between
 * publishers is tested too. The operations run as a table: each row starts from the same three
 * items, sets an index, attaches the recorder and then compares order, index and log. The
 * remaining tests cover equality, copying, JSON and the lookup of a collection through linked
 * contexts, also from several threads.
 */
#include "TNZelvoIL/Context.h"
#include "TNZelvoIL/DataCollection.h"

#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace TNZelvoIL;

namespace {

// A made item comes with a generated identifier; it is overwritten so that expectations can name
// the item.
std::shared_ptr<DataItem> item(const std::string& identifier)
{
    auto made = DataItem::make();
    made->identifier = identifier;
    return made;
}

// The children are set in one call, before a recorder is attached, so building the collection
// leaves no trace in a log. A collection filled this way has its first item as the current one.
std::shared_ptr<DataCollection> collectionOf(std::vector<std::string> identifiers)
{
    auto collection = DataCollection::make("c");
    DataCollection::Items items;
    for (const auto& identifier : identifiers)
        items.push_back(item(identifier));
    collection->setChildren(std::move(items));
    return collection;
}

// Reduces the children to their identifiers, so a failed comparison prints a readable order
// instead of pointers.
std::vector<std::string> identifiers(const DataCollection& collection)
{
    std::vector<std::string> result;
    for (const auto& child : collection.children())
        result.push_back(child->identifier);
    return result;
}

// Every publication of a collection, in the order received, as short text: "-1 b" (a removal at 1 of b),
// "+0 a" (an insertion), "(0,1)" (index and count), "item a" or "item none".
struct Recorder {
    // All three sinks append here, so one comparison checks both the texts and their order across
    // publishers.
    std::vector<std::string> log;
    // The subscriptions last as long as these tokens. They are declared after the log and so are
    // destroyed before it, and no sink can write to a log that is gone.
    std::vector<Platform::AnyCancellable> tokens;

    // The sinks capture this, so a recorder has to stay at its address while it is subscribed.
    explicit Recorder(DataCollection& collection)
    {
        // Removals are written before insertions, each with its own offset. A difference without
        // changes still leaves the bare word "diff", which tells an empty publication from none at
        // all.
        tokens.push_back(collection.childrenChanged.sink([this](const DataCollection::Difference& difference) {
            std::string text = "diff";
            for (const auto& change : difference.removals)
                text += " -" + std::to_string(change.offset) + " " + change.element->identifier;
            for (const auto& change : difference.insertions)
                text += " +" + std::to_string(change.offset) + " " + change.element->identifier;
            log.push_back(text);
        }));
        tokens.push_back(collection.currentItemIndexPublisher.sink([this](const DataCollection::IndexAndCount& pair) {
            log.push_back("(" + std::to_string(pair.index) + "," + std::to_string(pair.count) + ")");
        }));
        tokens.push_back(collection.currentItemPublisher.sink([this](const std::shared_ptr<DataItem>& current) {
            log.push_back("item " + (current ? current->identifier : std::string("none")));
        }));
        log.clear(); // the index subject replays its value on subscription
    }
};

}

// An index of -1 stands for no current item, and the publisher already holds that pair before
// anything is added.
TEST(DataCollection, NewCollectionHasNoCurrentItem)
{
    auto collection = DataCollection::make("c");
    EXPECT_EQ(collection->currentItemIndex(), -1);
    EXPECT_EQ(collection->currentItem(), nullptr);
    EXPECT_EQ(collection->currentItemIndexPublisher.value(), (DataCollection::IndexAndCount { -1, 0 }));
}

TEST(DataCollection, AddingToAnEmptyCollectionPublishesInOrder)
{
    auto collection = DataCollection::make("c");
    // The recorder drops the value replayed on subscription, while the plain sink below keeps it.
    // That is why the announced indexes start with -1 and the log does not.
    Recorder recorder(*collection);
    std::vector<std::int64_t> announced;
    auto token = collection->currentItemIndexValues().sink([&](std::int64_t index) { announced.push_back(index); });
    collection->addItem();
    // The collection makes this item itself, so its identifier is known only after the call and
    // has to be read back.
    const std::string added = collection->children().at(0)->identifier;
    // The index and item appear twice because adding assigns the index twice, and the second
    // assignment is published although the value is still 0.
    EXPECT_EQ(recorder.log, (std::vector<std::string> { "diff +0 " + added, "(0,1)", "item " + added, "(0,1)", "item " + added }));
    EXPECT_EQ(announced, (std::vector<std::int64_t> { -1, 0, 0 })) << "the published index replays, then announces both assignments";
    EXPECT_EQ(collection->children().at(0)->name.value(), "Item");
}

TEST(DataCollection, Operations)
{
    struct Row {
        const char* description;
        // Set before the recorder is attached, so this assignment never shows up in the expected
        // log.
        std::int64_t startIndex;
        std::function<void(DataCollection&)> operation;
        std::vector<std::string> order;
        std::int64_t index;
        // An empty list is a check as well: the operation must publish nothing.
        std::vector<std::string> log;
    };
    // Removing the current item keeps the index if an item is still there: without b, index 1
    // means c. Removing c at index 2 leaves two items, so the index drops to 1. A move is a
    // removal followed by an insertion: a, b, c loses a at 0, then takes it back at 1, giving b,
    // a, c. The moved or inserted item becomes current, even if another one was before. Moves that
    // cannot be made publish nothing, but removing an unknown identifier publishes an empty
    // difference.
    const Row rows[] {
        { "add on three with index 0", 0, [](DataCollection& c) { c.insertItem(item("d"), 3); }, { "a", "b", "c", "d" }, 3, { "diff +3 d", "(3,4)", "item d" } },
        { "remove the current last item", 2, [](DataCollection& c) { EXPECT_EQ(c.removeItem()->identifier, "c"); }, { "a", "b" }, 1, { "diff -2 c", "(1,2)", "item b" } },
        { "remove the current middle item", 1, [](DataCollection& c) { c.removeItem(); }, { "a", "c" }, 1, { "diff -1 b", "(1,2)", "item c" } },
        { "remove without current index", -1, [](DataCollection& c) { EXPECT_EQ(c.removeItem(), nullptr); }, { "a", "b", "c" }, -1, {} },
        { "next on the last item", 2, [](DataCollection& c) { c.nextItem(); }, { "a", "b", "c" }, 2, {} },
        { "next", 0, [](DataCollection& c) { c.nextItem(); }, { "a", "b", "c" }, 1, { "(1,3)", "item b" } },
        { "previous on the first item", 0, [](DataCollection& c) { c.previousItem(); }, { "a", "b", "c" }, 0, {} },
        { "previous", 2, [](DataCollection& c) { c.previousItem(); }, { "a", "b", "c" }, 1, { "(1,3)", "item b" } },
        { "move up the first", 0, [](DataCollection& c) { c.moveItemUp(0); }, { "a", "b", "c" }, 0, {} },
        { "move up a negative index", 0, [](DataCollection& c) { c.moveItemUp(-1); }, { "a", "b", "c" }, 0, {} },
        { "move up past the end", 0, [](DataCollection& c) { c.moveItemUp(3); }, { "a", "b", "c" }, 0, {} },
        { "move down the last", 0, [](DataCollection& c) { c.moveItemDown(2); }, { "a", "b", "c" }, 0, {} },
        { "move down the first: two differences", 0, [](DataCollection& c) { c.moveItemDown(0); }, { "b", "a", "c" }, 1,
            { "diff -0 a", "diff +1 a", "(1,3)", "item a" } },
        { "move up the last", 0, [](DataCollection& c) { c.moveItemUp(2); }, { "a", "c", "b" }, 1, { "diff -2 c", "diff +1 c", "(1,3)", "item c" } },
        { "remove an unknown identifier: an empty difference", 1, [](DataCollection& c) { c.removeItem("zzz"); }, { "a", "b", "c" }, 1, { "diff" } },
        { "insert below the start is clamped to the start", 1, [](DataCollection& c) { c.insertItem(item("n"), -5); }, { "n", "a", "b", "c" }, 0,
            { "diff +0 n", "(0,4)", "item n" } },
        { "insert past the end is clamped to an append", 1, [](DataCollection& c) { c.insertItem(item("n"), 9); }, { "a", "b", "c", "n" }, 3,
            { "diff +3 n", "(3,4)", "item n" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // Each row gets a new collection, so no row depends on the ones before it.
        auto collection = collectionOf({ "a", "b", "c" });
        collection->setCurrentItemIndex(row.startIndex);
        Recorder recorder(*collection);
        row.operation(*collection);
        EXPECT_EQ(identifiers(*collection), row.order);
        EXPECT_EQ(collection->currentItemIndex(), row.index);
        EXPECT_EQ(recorder.log, row.log);
    }
}

TEST(DataCollection, StaleIndexRemovesNothing)
{
    auto collection = collectionOf({ "a", "b", "c" });
    collection->setCurrentItemIndex(2);
    // Two items remain while the index still says 2, one past the last valid position.
    collection->removeItem("c");
    ASSERT_EQ(collection->currentItemIndex(), 2) << "removing by identifier leaves the index";
    Recorder recorder(*collection);
    // With the index out of range the call returns null, keeps both items and publishes nothing.
    EXPECT_EQ(collection->removeItem(), nullptr);
    EXPECT_EQ(identifiers(*collection), (std::vector<std::string> { "a", "b" }));
    EXPECT_TRUE(recorder.log.empty());
}

// No index is set here: filling the collection already made item 0 current. Once it is gone there
// is no position to fall back to, so the index becomes -1 and the current item is published as
// null.
TEST(DataCollection, RemovingTheOnlyItemLeavesNoCurrentItem)
{
    auto collection = collectionOf({ "a" });
    Recorder recorder(*collection);
    collection->removeItem();
    EXPECT_EQ(collection->currentItemIndex(), -1);
    EXPECT_EQ(recorder.log, (std::vector<std::string> { "diff -0 a", "(-1,0)", "item none" }));
}

// The two matches are not neighbours, so the removal has to go on past the first one and past the
// item between them.
TEST(DataCollection, RemoveByIdentifierRemovesEveryMatch)
{
    auto collection = collectionOf({ "a", "x", "b", "x" });
    collection->removeItem("x");
    EXPECT_EQ(identifiers(*collection), (std::vector<std::string> { "a", "b" }));
}

TEST(DataCollection, ItemsAreEqualByIdentifier)
{
    auto collection = collectionOf({ "a", "b" });
    // The copy keeps the identifier, which is the only thing that equality looks at. Changing the
    // name therefore leaves the two items equal.
    auto twin = DataItem::copy(*collection->children().at(1));
    twin->name = "another name";
    EXPECT_TRUE(*twin == *collection->children().at(1));
    // This compares the shared pointers, not the items, and shows that the twin is a separate
    // object. The lookup below still finds it at 1, because it goes by identifier.
    EXPECT_NE(twin, collection->children().at(1));
    EXPECT_EQ(collection->indexOf(twin), 1);
    // A null item and an item that is not in the collection both give no index instead of a
    // failure.
    EXPECT_EQ(collection->indexOf(nullptr), std::nullopt);
    EXPECT_EQ(collection->indexOf(item("zzz")), std::nullopt);
    EXPECT_EQ(DataItem::make()->identifier.size(), 36u);
}

// Copying is deep: the items and their contexts are new objects that carry the same identifiers
// and values. The current index is not carried over; the source stands at 2 and the copy at 0.
TEST(DataCollection, CopyStartsAtTheFirstItem)
{
    auto collection = collectionOf({ "a", "b", "c" });
    collection->children().at(2)->context->setValue<std::string>("title", "third");
    collection->setCurrentItemIndex(2);
    auto copy = DataCollection::copy(*collection);
    EXPECT_EQ(copy->identifier, "c");
    EXPECT_EQ(identifiers(*copy), identifiers(*collection));
    EXPECT_EQ(copy->currentItemIndex(), 0);
    EXPECT_EQ(copy->currentItem()->identifier, "a");
    // These two lines compare addresses. If the copy shared an item or a context, a value set in
    // one collection would show up in the other.
    EXPECT_NE(copy->children().at(2), collection->children().at(2));
    EXPECT_NE(copy->children().at(2)->context, collection->children().at(2)->context);
    EXPECT_EQ(copy->children().at(2)->context->value<std::string>("title"), "third");
}

TEST(DataCollection, JSON)
{
    // The second item has neither a name nor a context and carries an unknown key. It still
    // decodes, with the default name and an empty context, and the first item becomes current
    // although the JSON holds no index.
    auto collection = Platform::JSONDecoder().decode<std::shared_ptr<DataCollection>>(std::string_view(R"({
        "identifier": "gallery",
        "children": [
            {"identifier": "one", "name": "First", "context": {"values": {"title": {"S": "hello"}}}},
            {"identifier": "two", "unknown": 1}
        ]})"));
    EXPECT_EQ(collection->currentItemIndex(), 0);
    EXPECT_EQ(collection->currentItem()->identifier, "one");
    EXPECT_EQ(collection->children().at(0)->context->value<std::string>("title"), "hello");
    EXPECT_EQ(collection->children().at(1)->name.value(), "Item");
    EXPECT_TRUE(collection->children().at(1)->context->allContextValues().empty());

    // The two contexts are written differently. The first was decoded from JSON without attributes
    // and is written without them; the second was made as a default and writes its default
    // attributes. The current index is not part of the output.
    EXPECT_EQ(Platform::JSONEncoder().encodeToString(collection),
        R"({"identifier":"gallery","children":[)"
        R"({"identifier":"one","name":"First","context":{"values":{"title":{"S":"hello"}},"globalPropertyOverrides":[],"globalContainerOverrides":[],"dataCollections":[]}},)"
        R"({"identifier":"two","name":"Item","context":{"values":{},"attributes":{"locked":false,"displayMode":"visible","hidden":false},"globalPropertyOverrides":[],"globalContainerOverrides":[],"dataCollections":[]}}]})");

    struct Row {
        const char* text;
        const char* path;
    };
    // Each path leads to the missing key, with the position inside the array. An item may leave
    // out its context altogether, but a context that is present must have its values.
    const Row failures[] {
        { R"({"children": []})", "identifier" },
        { R"({"identifier": "c"})", "children" },
        { R"({"identifier": "c", "children": [{"name": "no identifier"}]})", "children[0].identifier" },
        { R"({"identifier": "c", "children": [{"identifier": "i", "context": {}}]})", "children[0].context.values" },
    };
    for (const auto& row : failures) {
        SCOPED_TRACE(row.text);
        try {
            Platform::JSONDecoder().decode<std::shared_ptr<DataCollection>>(std::string_view(row.text));
            // Reached only if decoding did not throw; the row then fails and the loop goes on with
            // the next one.
            ADD_FAILURE() << "decoded";
        } catch (const Platform::DecodingError& error) {
            EXPECT_EQ(Platform::describe(error.codingPath()), row.path);
        }
    }
}

TEST(DataCollection, LookupMakesTheCollectionOnTheTopLevelContext)
{
    auto top = Context::make();
    auto child = Context::make();
    // The link makes top the parent, so a lookup on the child ends up there.
    child->linkToContext(top);
    std::vector<std::size_t> insertions;
    // Stores the number of insertions in each announcement. The expected single 1 shows that the
    // first lookup announced one new collection and the second announced nothing.
    auto token = top->dataCollectionsChanged.sink([&](const Context::DataCollectionDifference& difference) { insertions.push_back(difference.insertions.size()); });

    auto made = child->dataCollection("gallery");
    EXPECT_EQ(made->identifier, "gallery");
    EXPECT_TRUE(child->dataCollections().empty());
    ASSERT_EQ(top->dataCollections().size(), 1u);
    EXPECT_EQ(top->dataCollections()[0], made);
    EXPECT_EQ(child->dataCollection("gallery"), made) << "a second lookup finds the same object";
    EXPECT_EQ(insertions, (std::vector<std::size_t> { 1 }));
}

TEST(DataCollection, ConcurrentLookupsShareOneNewCollection)
{
    auto top = Context::make();
    constexpr int threads = 6;
    // Sized before the threads start. Each thread writes only to its own slot, so the results need
    // no lock.
    std::vector<std::shared_ptr<DataCollection>> found(threads);
    std::atomic<int> ready { 0 };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            ready.fetch_add(1);
            // Each thread waits here until all six have arrived, so that the lookups overlap as
            // much as possible. Without this the first thread could finish before the last one
            // starts.
            while (ready.load() < threads) { }
            found[static_cast<std::size_t>(t)] = top->dataCollection("shared");
        });
    }
    for (auto& worker : workers)
        worker.join();
    // Looking up and inserting have to act as one step: two threads that both found nothing would
    // otherwise each add a collection.
    EXPECT_EQ(top->dataCollections().size(), 1u);
    for (const auto& collection : found)
        EXPECT_EQ(collection, found[0]);
}
