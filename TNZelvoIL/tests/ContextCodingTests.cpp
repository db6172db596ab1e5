/*
 * Checks how a Context is read from JSON and written back, mostly on one shared sample document
 * that passes through decode() and encode(). A decoder can be told through its user info to leave
 * the values out; such a deferred context refuses to encode until adoptMaterializedValues() has
 * filled it from a fully decoded twin. Around that cycle the tests fix the exact output text, the
 * path an error carries, the counts given to the timing hooks and what readers on other threads
 * may see during adoption. The last test holds the direct text writer to the same characters as
 * the encoded tree.
 */
#include "TNZelvoIL/Context.h"
#include "TNZelvoIL/DataCollection.h"

#include <Platform/JSONCoding.h>

#include <TestSupport/Diagnostics.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace TNZelvoIL;

namespace {

// The user info key is set only when a deferral is given, so nullopt tests a missing key, which is
// a different case from an explicit JSON false. Decoding errors pass through to the caller, which
// the error tests rely on.
std::shared_ptr<Context> decode(std::string_view text, std::optional<Platform::JSON> deferral = std::nullopt)
{
    Platform::JSONDecoder decoder;
    if (deferral)
        decoder.userInfo[std::string(Context::deferContextValues)] = *deferral;
    return decoder.decode<std::shared_ptr<Context>>(text);
}

// Uses a fresh encoder without user info. Several tests compare the returned text character by
// character, so member order and the writing of empty lists are part of what they fix.
std::string encode(const std::shared_ptr<Context>& context) { return Platform::JSONEncoder().encodeToString(context); }

// A page node's context: values, attributes, both override sets and a collection of two items, the
// second item holding a collection of its own.
constexpr std::string_view document = R"({
    "values": {"title": {"S": "Home"}},
    "attributes": {"userTitle": "Hero", "locked": true, "displayMode": "hiddenInEditor", "hidden": true},
    "globalPropertyOverrides": ["title"],
    "globalContainerOverrides": ["footer"],
    "dataCollections": [
        {"identifier": "c1", "children": [
            {"identifier": "x", "name": "X", "context": {"values": {"caption": {"S": "x's"}}}},
            {"identifier": "y", "name": "Y", "context": {"values": {"caption": {"S": "y's"}},
                "dataCollections": [{"identifier": "inner", "children": [
                    {"identifier": "z", "context": {"values": {"caption": {"S": "z's"}}}}]}]}}
        ]}
    ],
    "ignored": 1
})";

}

TEST(ContextCoding, MinimalObject)
{
    auto context = decode(R"({"values": {}})");
    EXPECT_TRUE(context->allContextValues().empty());
    EXPECT_EQ(context->attributes, nullptr);
    EXPECT_TRUE(context->globalPropertyOverrides().empty());
    EXPECT_TRUE(context->globalContainerOverrides().empty());
    EXPECT_TRUE(context->dataCollections().empty());
    EXPECT_EQ(context->currentAttributes.value(), nullptr);
    // Empty override sets and collections are written as [], while missing attributes are left out
    // altogether instead of being written as null.
    EXPECT_EQ(encode(context), R"({"values":{},"globalPropertyOverrides":[],"globalContainerOverrides":[],"dataCollections":[]})");

    // Only the four optional members are null here; "values" stays an object.
    auto nulls = decode(R"({"values": {}, "attributes": null, "globalPropertyOverrides": null, "globalContainerOverrides": null, "dataCollections": null})");
    EXPECT_EQ(encode(nulls), encode(context)) << "null members read as absent";
}

TEST(ContextCoding, EveryMember)
{
    auto context = decode(document);
    EXPECT_EQ(context->value<std::string>("title"), "Home");
    ASSERT_NE(context->attributes, nullptr);
    // Compares pointers, not contents: the publisher must hold the very record that was decoded,
    // not an equal copy.
    EXPECT_EQ(context->currentAttributes.value(), context->attributes) << "subscribers start from the decoded record";
    EXPECT_EQ(context->userTitle(), "Hero");
    EXPECT_TRUE(context->locked());
    EXPECT_EQ(context->displayMode(), NodeDisplayMode::hiddenInEditor);
    EXPECT_EQ(context->globalPropertyOverrides(), (std::set<std::string> { "title" }));
    EXPECT_EQ(context->globalContainerOverrides(), (std::set<std::string> { "footer" }));
    auto collections = context->dataCollections();
    ASSERT_EQ(collections.size(), 1u);
    // Walks c1, then its second item y, then y's collection "inner", then z, so a nested
    // collection must be decoded to the same depth as it was written.
    EXPECT_EQ(collections[0]->children().at(1)->context->dataCollections().at(0)->children().at(0)->context->value<std::string>("caption"), "z's");

    // The output is not a copy of the input: the unknown member "ignored" is gone, z, which came
    // without a name, is written as "Item", and each item context gains its empty lists. The item
    // contexts have no attributes, so none appear there.
    EXPECT_EQ(encode(context),
        R"({"values":{"title":{"S":"Home"}},)"
        R"("attributes":{"userTitle":"Hero","locked":true,"displayMode":"hiddenInEditor","hidden":true},)"
        R"("globalPropertyOverrides":["title"],"globalContainerOverrides":["footer"],)"
        R"("dataCollections":[{"identifier":"c1","children":[)"
        R"({"identifier":"x","name":"X","context":{"values":{"caption":{"S":"x's"}},"globalPropertyOverrides":[],"globalContainerOverrides":[],"dataCollections":[]}},)"
        R"({"identifier":"y","name":"Y","context":{"values":{"caption":{"S":"y's"}},"globalPropertyOverrides":[],"globalContainerOverrides":[],"dataCollections":[)"
        R"({"identifier":"inner","children":[{"identifier":"z","name":"Item","context":{"values":{"caption":{"S":"z's"}},"globalPropertyOverrides":[],"globalContainerOverrides":[],"dataCollections":[]}}]}]}}]}]})");

    // The identifier is not part of the JSON, so two decodings of the same text cannot be told to
    // be the same context by their id.
    EXPECT_NE(decode(document)->id, context->id) << "every decoding makes a new identity";
}

// Four modes are spread over two stored members. The combined mode is written as
// "excludedFromPublish" plus hiddenWhileExcludedFromPublish, and "hidden" is true for the two
// modes that hide the node.
TEST(ContextCoding, AttributesForEveryDisplayMode)
{
    struct Row {
        NodeDisplayMode mode;
        const char* attributes;
    };
    const Row rows[] {
        { NodeDisplayMode::visible, R"({"locked":false,"displayMode":"visible","hidden":false})" },
        { NodeDisplayMode::hiddenInEditor, R"({"locked":false,"displayMode":"hiddenInEditor","hidden":true})" },
        { NodeDisplayMode::excludedFromPublish, R"({"locked":false,"displayMode":"excludedFromPublish","hidden":false})" },
        { NodeDisplayMode::hiddenAndExcludedFromPublish,
            R"({"locked":false,"displayMode":"excludedFromPublish","hiddenWhileExcludedFromPublish":true,"hidden":true})" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.attributes);
        auto context = Context::make();
        context->setDisplayMode(row.mode);
        auto written = Platform::parseJSON(encode(context));
        EXPECT_EQ(written.at("attributes"), Platform::parseJSON(row.attributes));
        // The last two rows share the same displayMode text, so this round trip succeeds for both
        // only if the extra flag is read back as well.
        EXPECT_EQ(decode(encode(context))->displayMode(), row.mode);
    }
}

// Deferral needs a real JSON true. The string "true" and the number 1 count as not deferred,
// exactly like a missing key.
TEST(ContextCoding, DeferralByUserInfo)
{
    struct Row {
        const char* description;
        std::optional<Platform::JSON> deferral;
        bool deferred;
    };
    const Row rows[] {
        { "no user info", std::nullopt, false },
        { "true", Platform::JSON(true), true },
        { "false", Platform::JSON(false), false },
        { "a string", Platform::JSON("true"), false },
        { "a number", Platform::JSON(1), false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        if (row.deferred) {
            // The text has no "values" member at all; a deferred decoding accepts that, while the
            // other branch expects an error for the same text.
            auto context = decode(R"({"dataCollections": []})", row.deferral);
            EXPECT_TRUE(context->valuesAreDeferred);
            EXPECT_TRUE(context->allContextValues().empty());
            auto full = decode(document, row.deferral);
            EXPECT_TRUE(full->allContextValues().empty()) << "values are not read even when present";
            EXPECT_TRUE(full->dataCollections().at(0)->children().at(0)->context->valuesAreDeferred) << "item contexts defer too";
            EXPECT_EQ(full->userTitle(), "Hero") << "the other members are read";
        } else {
            // Without deferral "values" is required, so its absence has to throw instead of giving
            // an empty context that could be mistaken for a complete one.
            EXPECT_THROW(decode(R"({"dataCollections": []})", row.deferral), Platform::DecodingError);
            EXPECT_FALSE(decode(document, row.deferral)->valuesAreDeferred);
        }
    }
}

// A deferred context does not know its values, so writing it out would lose them. Encoding
// therefore throws until the values have been adopted.
TEST(ContextCoding, DeferredContextsDoNotEncodeUntilAdopted)
{
    auto deferred = decode(document, Platform::JSON(true));
    try {
        encode(deferred);
        FAIL() << "encoded a deferred context";
    } catch (const Platform::EncodingError& error) {
        EXPECT_EQ(error.kind(), Platform::EncodingError::Kind::invalidValue);
        EXPECT_NE(std::string(error.what()).find("Cannot encode deferred context values"), std::string::npos) << error.what();
    }
    // Encodes straight into a tree that starts as null. It must still be null afterwards, so the
    // refusal has to come before the first member is written.
    Platform::JSON untouched;
    Platform::Encoder encoder(untouched);
    EXPECT_THROW(deferred->encode(encoder), Platform::EncodingError);
    EXPECT_TRUE(untouched.is_null()) << "a refused context writes nothing: " << untouched.dump();
    // An item of a collection fails the same way, whatever its parent.
    auto item = deferred->dataCollections().at(0)->children().at(0);
    EXPECT_THROW(Platform::JSONEncoder().encodeToString(item), Platform::EncodingError);

    // Both observers are attached before the adoption, so that a note or value event sent during
    // it would be counted. Adoption supplies values the persisted state already had and must stay
    // silent.
    int persistableChanges = 0;
    deferred->onPersistableChange = [&] { ++persistableChanges; };
    std::vector<std::string> changes;
    auto token = deferred->changedValuePublisher().sink([&](const Context::ValueChange& change) { changes.push_back(change.key); });
    // The twin is a temporary that lives until the end of this statement, so the adopting context
    // must not keep references into it.
    deferred->adoptMaterializedValues(*decode(document));
    EXPECT_FALSE(deferred->valuesAreDeferred);
    EXPECT_EQ(persistableChanges, 0);
    EXPECT_TRUE(changes.empty());
    // Equal text for the whole tree shows that x, y and z were filled too: one item still deferred
    // would make the encoding throw.
    EXPECT_EQ(encode(deferred), encode(decode(document)));
}

// Items are paired by collection identifier and then by item identifier. An item without a partner
// stays deferred, and the structure of the adopting context does not change.
TEST(ContextCoding, AdoptionDescendsIntoMatchingItems)
{
    auto deferred = decode(document, Platform::JSON(true));
    // The twin lacks item x, holds y with other values, and has a collection the deferred one lacks.
    auto twin = decode(R"({"values": {"title": {"S": "Twin"}}, "dataCollections": [
        {"identifier": "other", "children": [{"identifier": "x", "context": {"values": {}}}]},
        {"identifier": "c1", "children": [{"identifier": "y", "context": {"values": {"caption": {"S": "twin y"}},
            "dataCollections": [{"identifier": "inner", "children": [{"identifier": "z", "context": {"values": {"caption": {"S": "twin z"}}}}]}]}}]}]})");
    deferred->adoptMaterializedValues(*twin);

    EXPECT_EQ(deferred->value<std::string>("title"), "Twin");
    auto items = deferred->dataCollections().at(0)->children();
    // The twin does have an x, but under "other". A match on the item identifier alone would
    // wrongly fill this one.
    EXPECT_TRUE(items.at(0)->context->valuesAreDeferred) << "x has no counterpart in c1";
    EXPECT_FALSE(items.at(1)->context->valuesAreDeferred);
    EXPECT_EQ(items.at(1)->context->value<std::string>("caption"), "twin y");
    // z lies in the collection "inner" of y, so it can be filled only if the adoption goes on from
    // a matched item into that item's own collections.
    auto z = items.at(1)->context->dataCollections().at(0)->children().at(0)->context;
    EXPECT_FALSE(z->valuesAreDeferred) << "adoption reaches nested items";
    EXPECT_EQ(z->value<std::string>("caption"), "twin z");
    EXPECT_EQ(deferred->dataCollections().size(), 1u) << "collections of the twin are not taken over";
}

TEST(ContextCoding, TimingHooksReportValueCounts)
{
    // The hooks pass a value count and a second number; only the count is predictable enough to
    // compare, so the second is left unnamed.
    std::vector<std::int64_t> decoded, encoded;
    Context::recordDecode.set([&](std::int64_t count, std::uint64_t) { decoded.push_back(count); });
    Context::recordEncode.set([&](std::int64_t count, std::uint64_t) { encoded.push_back(count); });
    auto context = decode(R"({"values": {"a": {"S": "1"}, "b": {"S": "2"}}})");
    // The text holds one value, but a deferred decoding does not read it and reports 0, which is
    // the second entry expected below.
    decode(R"({"values": {"a": {"S": "1"}}})", Platform::JSON(true));
    encode(context);
    // The hooks belong to the class and the lambdas refer to local vectors, so they are emptied
    // before those vectors go away; otherwise a later test's decoding would write to dead memory.
    Context::recordDecode.set({});
    Context::recordEncode.set({});
    EXPECT_EQ(decoded, (std::vector<std::int64_t> { 2, 0 }));
    EXPECT_EQ(encoded, (std::vector<std::int64_t> { 2 }));
}

// A path joins member names with dots and puts array positions in brackets. It leads down to the
// offending value, including the type key: a number under "S" gives values.a.S.
TEST(ContextCoding, ErrorsNameTheirPath)
{
    struct Row {
        const char* text;
        const char* path;
    };
    const Row rows[] {
        { R"({"values": {"a": {"S": 1}}})", "values.a.S" },
        { R"({"values": {}, "attributes": {"locked": "yes"}})", "attributes.locked" },
        { R"({"values": {}, "globalPropertyOverrides": "title"})", "globalPropertyOverrides" },
        { R"({"values": {}, "dataCollections": [{"identifier": "c", "children": [{"identifier": "i", "context": {"values": 3}}]}]})",
            "dataCollections[0].children[0].context.values" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            decode(row.text);
            // Records the failure without throwing, so the loop still goes on to the other rows.
            ADD_FAILURE() << "decoded";
        } catch (const Platform::DecodingError& error) {
            EXPECT_EQ(Platform::describe(error.codingPath()), row.path);
        }
    }
}

TEST(ContextCoding, DebugDumpsThePersistedStateAlsoWhileDeferred)
{
    for (bool deferred : { false, true }) {
        SCOPED_TRACE(deferred ? "deferred" : "full");
        // The optional is spelled out because a JSON value and std::nullopt have no common type
        // for the conditional operator.
        auto context = decode(document, deferred ? std::optional<Platform::JSON>(true) : std::nullopt);
        // The sample document has no collection names, so they are set by hand to make that member
        // show up in the dump.
        context->dataCollectionNames = std::map<std::string, std::string> { { "c1", "gallery" } };
        TestSupport::CapturedLines captured;
        context->debug();
        std::string output = captured.take();
        for (const char* member : { "values:", "attributes:", "globalPropertyOverrides:", "globalContainerOverrides:", "dataCollections:", "dataCollectionNames:" })
            EXPECT_NE(output.find(member), std::string::npos) << member;
        EXPECT_NE(output.find("\"Hero\""), std::string::npos);
        EXPECT_NE(output.find("\"gallery\""), std::string::npos);
        // "Home" is a value, so it must appear exactly when the values were read. "Hero" and
        // "gallery" come from other members and are expected in both passes.
        EXPECT_EQ(output.find("\"Home\"") != std::string::npos, !deferred);
    }
}

// Four readers poll one title while the main thread adopts. The allowed answers are the empty
// string, given while the value is missing, and "Home"; anything else counts as wrong.
TEST(ContextCoding, ReadersSeeEitherTheDeferredOrTheAdoptedValues)
{
    auto deferred = decode(document, Platform::JSON(true));
    auto full = decode(document);
    std::atomic<bool> adopted { false };
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            bool seenAdopted = false;
            while (!seenAdopted) {
                // The flag has to be read before the title. In the other order a reader could
                // fetch the empty title, see the flag set just afterwards and count an error
                // although nothing was wrong.
                bool finished = adopted.load();
                auto title = deferred->value<std::string>("title");
                if (title != "" && title != "Home")
                    wrong.fetch_add(1);
                // A reader stops only after a title fetched with the flag already set, so each of
                // them makes at least one read after the adoption.
                seenAdopted = finished && title == "Home";
                if (finished && title != "Home")
                    wrong.fetch_add(1);
            }
        });
    }
    deferred->adoptMaterializedValues(*full);
    // Set only once the adoption has returned, so a reader that sees true may insist on "Home".
    adopted.store(true);
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The text a page writer appends equals the encoded tree laid out by Platform::appendJSON, for every value
// kind and attribute form, at the top and inside a document, compact and pretty; a deferred context appends
// nothing.
TEST(ContextCoding, AppendedTextMatchesTheEncodedTree)
{
    // The third document gathers the hard cases: -9007199254740993 would lose its last digit if it
    // passed through a double, strings need escapes, and arrays, dictionaries and responsive
    // values are empty or nested. Some attribute records omit "hidden" or the title.
    const std::vector<std::string_view> documents {
        R"({"values": {}})",
        document,
        R"({"values": {"a": {"B": true}, "b": {"B": false}, "c": {"I": -9007199254740993}, "d": {"F": 0.1}, "e": {"D": 1e300}, "d1": {"F": 1.0}, "d2": {"F": -0.0}, "d3": {"F": 3.4028234663852886e38}, "e1": {"D": 0.30000000000000004}, "e2": {"D": 5.0},
            "f": {"S": "quote \" slash \\ line\n tab\t \u0001 é 😀"}, "g": {"DT": 86400.25}, "h": {"C": "1 0.5 0 1"},
            "i": {"L": {"linkType": {"page": {"pageId": "p1", "anchor": "top"}}, "opensNewWindow": false, "attributes": {"rel": "me"}}},
            "j": {"ARRAY": []}, "k": {"ARRAY": [{"I": 1}, {"S": "x"}]}, "l": {"DICT": {}}, "m": {"DICT": {"a": {"S": "x"}, "b": {"B": false}}},
            "n": {"ST": {"value": "[{\"type\":\"p\",\"children\":[{\"text\":\"hi \\\"x\\\"\"}]}]", "hash": "h"}}, "o": {"ST": {"value": "[]", "hash": ""}},
            "p": {"R": {"responsiveValues": {"base": {"DICT": {"list": {"ARRAY": [{"I": 1}, {"F": 2.5}]}}}}}}, "": {"S": ""},
            "q": {"R": {"responsiveValues": {}}}, "r": {"R": {"responsiveValues": {"md": {"I": 3}, "base": {"S": "2"}, "lg": {"R": {"responsiveValues": {"base": {"B": true}}}}}}}},
            "globalContainerOverrides": ["b", "a"]})",
        R"({"values": {}, "attributes": {"locked": false, "displayMode": "visible"}})",
        R"({"values": {}, "attributes": {"userTitle": "a \"b\" é\n", "displayMode": "excludedFromPublish", "hiddenWhileExcludedFromPublish": true}})",
        R"({"values": {}, "attributes": {"userTitle": "", "locked": true, "displayMode": "excludedFromPublish"}})",
    };
    for (std::string_view text : documents) {
        auto context = decode(text);
        Platform::JSON tree;
        Platform::Encoder encoder(tree);
        context->encode(encoder);
        for (auto formatting : { Platform::OutputFormatting::compact, Platform::OutputFormatting::prettyPrinted }) {
            // Indent 0 stands for text at the top level, 6 for text placed inside an already
            // indented document.
            for (unsigned indent : { 0u, 6u }) {
                SCOPED_TRACE(std::string(text.substr(0, 40)) + " " + std::to_string(static_cast<unsigned>(formatting)) + " " + std::to_string(indent));
                // Both strings begin with a bracket, so a writer that replaced the text instead of
                // appending to it would be noticed.
                std::string expected = "[", appended = "[";
                Platform::appendJSON(expected, tree, formatting, indent);
                context->appendJSON(appended, formatting == Platform::OutputFormatting::prettyPrinted, indent);
                EXPECT_EQ(appended, expected);
            }
        }
    }

    // The plain true turns into a JSON true, which asks for deferral.
    auto deferred = decode(document, true);
    std::string text = "kept";
    EXPECT_THROW(deferred->appendJSON(text, true, 0), Platform::EncodingError);
    EXPECT_EQ(text, "kept");

    // The byte C3 opens a two-byte UTF-8 sequence, and "(" cannot continue it, so this value has
    // no valid JSON form.
    auto broken = Context::make();
    broken->setValue<std::string>("x", "\xC3(");
    // The bad string sits inside the values, after the place where output would begin, yet the
    // caller's text must come back without a partial object at its end.
    EXPECT_THROW(broken->appendJSON(text, false, 0), Platform::EncodingError);
    EXPECT_EQ(text, "kept");
}
