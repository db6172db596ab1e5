/*
 * Checks the queue of operations that a WebViewBatch collects and writes as one JSON array. Calls
 * are made on a batch, its json() is parsed, and the result is compared with the expected
 * operations in call order. Next to the queue a batch keeps state that is not read from the JSON:
 * the selected ids, the flag for clearing all data, and the feedback operations. Further tests
 * cover copying, the repair of malformed UTF-8, numbers that JSON cannot express, and the
 * encoding, decoding and hashing of the record types.
 */
#include "TNZelvoExtensions/WebViewBatch.h"

#include <Platform/CodingError.h>
#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

using namespace TNZelvoExtensions;
using Batch = WebViewBatch;
using Platform::AnyValue;

namespace {

// Member order and whitespace are no part of the contract: compare parsed values.
nlohmann::json parsed(std::string_view text)
{
    // Malformed JSON makes parse throw, which fails the test, so each comparison through this
    // helper also proves that the output is valid JSON. Array order still counts.
    return nlohmann::json::parse(text);
}

// Sets just the id, title and display mode. Tests add the one field they are about, and what stays
// unset shows up as the remove form of its operation.
Batch::ElementContent bareElement(std::string nodeId)
{
    Batch::ElementContent element;
    element.nodeId = std::move(nodeId);
    element.title = "Card";
    element.displayMode = "visible";
    return element;
}

TNValueMappings mappings()
{
    // The arguments are, in order, color, font, textSize, pagePaths and resourcePaths. The third
    // is left empty to show that an empty mapping is written as {} and not left out.
    return TNValueMappings({ { "c1", "brand" } }, { { "f1", "serif" } }, {}, { { "p1", "/about" } }, { { "r1", "/img/a.png" } });
}

}

TEST(WebViewBatch, NewBatchIsEmpty)
{
    Batch batch;
    // Compared as raw text: an empty batch is exactly these two characters, without whitespace.
    EXPECT_EQ(batch.json(), "[]");
    EXPECT_TRUE(batch.feedbackOperations.empty());
    EXPECT_FALSE(batch.willClearAllData());
    // Without an argument selectNodes reads the ids gathered so far; with one it queues an
    // operation.
    EXPECT_TRUE(batch.selectNodes().empty());
}

TEST(WebViewBatch, EachOperationAlone)
{
    struct Row {
        const char* description;
        std::function<void(Batch&)> call;
        const char* json;
    };
    // Empty input is not treated alike everywhere. An empty selection queues nothing, while an
    // empty removal list is still queued with an empty array. For the scroll position only y
    // counts: a non-finite y drops the call, while an infinite x makes no difference because x is
    // never written.
    const Row rows[] {
        { "page", [](Batch& b) { b.updatePage({ "page-1", "root-1" }); }, R"([{"kind":"updatePage","data":{"identifier":"page-1","rootElementId":"root-1"}}])" },
        { "container items", [](Batch& b) { b.updateContainerItems({ { "root", { "a", "b" } }, { "empty", {} } }); }, R"([{"kind":"updateContainerItems","data":{"root":["a","b"],"empty":[]}}])" },
        { "page libraries", [](Batch& b) { b.updatePageLibraries({ { "n1", { { "fontawesome", "/fa.css" } } } }); }, R"([{"kind":"updatePageLibraries","data":{"n1":{"fontawesome":"/fa.css"}}}])" },
        { "page templates", [](Batch& b) { b.updatePageTemplates({ { "n1", { "html", "pageStart", "<meta>" } } }); }, R"([{"kind":"updatePageTemplates","data":{"n1":{"type":"html","scope":"pageStart","content":"<meta>"}}}])" },
        { "pack templates", [](Batch& b) { b.updatePackTemplates({ { "pack", { { "html", "bodyEnd", "<script></script>" } } } }); }, R"([{"kind":"updatePackTemplates","data":{"pack":[{"type":"html","scope":"bodyEnd","content":"<script></script>"}]}}])" },
        { "theme mapping is updateTheme with all five members", [](Batch& b) { b.updateTheme(mappings()); },
            R"([{"kind":"updateTheme","data":{"color":{"c1":"brand"},"font":{"f1":"serif"},"textSize":{},"pagePaths":{"p1":"/about"},"resourcePaths":{"r1":"/img/a.png"}}}])" },
        { "font imports", [](Batch& b) { b.fontImports("<link rel=\"stylesheet\">"); }, R"([{"kind":"updateFontImports","data":"<link rel=\"stylesheet\">"}])" },
        { "text", [](Batch& b) { b.updateText("Hello"); }, R"([{"kind":"updateText","data":"Hello"}])" },
        { "language", [](Batch& b) { b.setLanguageCode("de"); }, R"([{"kind":"setLanguage","data":"de"}])" },
        { "direction", [](Batch& b) { b.setLanguageDirection("rtl"); }, R"([{"kind":"setDirection","data":"rtl"}])" },
        { "background", [](Batch& b) { b.updatePageBackground("#fff"); }, R"([{"kind":"updatePageBackground","data":"#fff"}])" },
        { "tailwind", [](Batch& b) { b.updateTailwindCSS(".p-4{padding:1rem}"); }, R"([{"kind":"updateTailwindCSS","data":{"css":".p-4{padding:1rem}"}}])" },
        { "scroll position writes only y", [](Batch& b) { b.setScrollPosition({ 120, 480 }); }, R"([{"kind":"setScrollPosition","data":480}])" },
        { "fractional scroll position", [](Batch& b) { b.setScrollPosition({ 0, 12.5 }); }, R"([{"kind":"setScrollPosition","data":12.5}])" },
        { "non-finite scroll position queues nothing", [](Batch& b) { b.setScrollPosition({ 0, std::nan("") }); b.setScrollPosition({ 0, INFINITY }); }, "[]" },
        { "infinite x still queues", [](Batch& b) { b.setScrollPosition({ INFINITY, 3 }); }, R"([{"kind":"setScrollPosition","data":3}])" },
        { "clear all data has only kind", [](Batch& b) { b.clearAllData(); }, R"([{"kind":"clearAllData"}])" },
        { "restore scroll position has only kind", [](Batch& b) { b.restoreScrollPosition(); }, R"([{"kind":"restoreScrollPosition"}])" },
        { "select keeps duplicates and order", [](Batch& b) { b.selectNodes({ "b", "a", "b" }); }, R"([{"kind":"selectNodes","data":["b","a","b"]}])" },
        { "empty selection queues nothing", [](Batch& b) { b.selectNodes({}); }, "[]" },
        { "remove nodes", [](Batch& b) { b.removeNodes({ { "n1", std::nullopt }, { "n2", "p" }, { "n3", "" } }); }, R"([{"kind":"removeNodes","data":[{"nodeId":"n1"},{"nodeId":"n2","parentNodeId":"p"},{"nodeId":"n3","parentNodeId":""}]}])" },
        { "remove no nodes", [](Batch& b) { b.removeNodes({}); }, R"([{"kind":"removeNodes","data":[]}])" },
        { "operations keep call order, repeats kept", [](Batch& b) { b.updateText("a"); b.clearAllData(); b.updateText("a"); }, R"([{"kind":"updateText","data":"a"},{"kind":"clearAllData"},{"kind":"updateText","data":"a"}])" },
    };
    for (const auto& row : rows) {
        // Each row gets its own batch, so the expected array holds nothing but the operations of
        // that row's calls.
        Batch batch;
        row.call(batch);
        // Parsed numbers compare by value, so 480 would also match 480.0. The raw text is added to
        // the message because the parsed form no longer shows how it was written.
        EXPECT_EQ(parsed(batch.json()), parsed(row.json)) << row.description << "\n" << batch.json();
    }
}

// One updateElementContent call queues fourteen operations in a fixed order, whichever fields are
// set. Other tests rely on the positions, counted from 0: the HTML is at 2, the wrapper at 6 and
// the resource accepts at 9.
TEST(WebViewBatch, ElementContentQueuesFourteenOperations)
{
    Batch batch;
    auto element = bareElement("n1");
    element.html = "<div>x</div>";
    batch.updateElementContent(element);
    // An unset field becomes a remove operation with the bare node id as data, so old content in
    // the canvas gets cleared. Dropzones have no remove form: without them an update with an empty
    // map is sent.
    EXPECT_EQ(parsed(batch.json()), parsed(R"([
        {"kind":"updateElementTitle","data":{"n1":"Card"}},
        {"kind":"updateElementDisplayMode","data":{"n1":"visible"}},
        {"kind":"updateElementHTML","data":{"n1":"<div>x</div>"}},
        {"kind":"removeElementCSS","data":"n1"},
        {"kind":"removeElementJS","data":"n1"},
        {"kind":"updateElementDropzones","data":{"n1":{}}},
        {"kind":"removeElementWrapper","data":"n1"},
        {"kind":"removeElementGlobalId","data":"n1"},
        {"kind":"removeElementGlobalNodeId","data":"n1"},
        {"kind":"removeElementResourceAccepts","data":"n1"},
        {"kind":"removePortalBegin","data":"n1"},
        {"kind":"removePortalEnd","data":"n1"},
        {"kind":"removePortalOnceBegin","data":"n1"},
        {"kind":"removePortalOnceEnd","data":"n1"}])"));

    Batch full;
    auto all = bareElement("n2");
    all.componentId = "card";
    // Neither this field nor componentId leaves a trace in the expected operations below.
    all.content = "ignored";
    all.html = "<p>";
    all.css = "p{}";
    all.js = "go();";
    all.wrapper = AnyValue::Dictionary { { "tag", std::string("section") } };
    // The first dropzone sets both optional members and the second sets neither. Unset ones are
    // left out of the JSON and not written as null.
    all.dropzones = { { "main", DropzoneMeta { "Main", true, false, std::string("main"), std::vector<std::int64_t> { 0, 2 } } }, { "side", DropzoneMeta { "Side", false, true, std::nullopt, std::nullopt } } };
    all.globalId = "g";
    all.globalNodeId = "gn";
    all.bodyStart = "<i>";
    all.bodyStartIncludeOnce = std::map<std::string, std::string> { { "k", "v" } };
    all.bodyEnd = "</i>";
    // An empty map here still takes the update form with {}, so only an unset one is sent as a
    // removal. Resource accepts behave differently, as the third batch shows.
    all.bodyEndIncludeOnce = std::map<std::string, std::string> {};
    all.resourceAccepts = std::map<std::string, std::string> { { "img", "image/*" } };
    full.updateElementContent(all);
    EXPECT_EQ(parsed(full.json()), parsed(R"([
        {"kind":"updateElementTitle","data":{"n2":"Card"}},
        {"kind":"updateElementDisplayMode","data":{"n2":"visible"}},
        {"kind":"updateElementHTML","data":{"n2":"<p>"}},
        {"kind":"updateElementCSS","data":{"n2":"p{}"}},
        {"kind":"updateElementJS","data":{"n2":"go();"}},
        {"kind":"updateElementDropzones","data":{"n2":{"main":{"title":"Main","horizontal":true,"showAddButton":false,"baseIdentifier":"main","loopIndexPath":[0,2]},"side":{"title":"Side","horizontal":false,"showAddButton":true}}}},
        {"kind":"updateElementWrapper","data":"{\"n2\":{\"tag\":\"section\"}}"},
        {"kind":"updateElementGlobalId","data":{"n2":"g"}},
        {"kind":"updateElementGlobalNodeId","data":{"n2":"gn"}},
        {"kind":"updateElementResourceAccepts","data":{"n2":{"img":"image/*"}}},
        {"kind":"updatePortalBegin","data":{"n2":"<i>"}},
        {"kind":"updatePortalEnd","data":{"n2":"</i>"}},
        {"kind":"updatePortalOnceBegin","data":{"n2":{"k":"v"}}},
        {"kind":"updatePortalOnceEnd","data":{"n2":{}}}])"));

    // Present but empty resource accepts take the remove form.
    Batch empty;
    auto accepts = bareElement("n3");
    accepts.resourceAccepts = std::map<std::string, std::string> {};
    empty.updateElementContent(accepts);
    // Position 9 is the place of the resource accepts in the fixed order of fourteen.
    EXPECT_EQ(parsed(empty.json())[9], parsed(R"({"kind":"removeElementResourceAccepts","data":"n3"})"));
}

TEST(WebViewBatch, DerivedFields)
{
    Batch batch;
    batch.selectNodes({});
    EXPECT_EQ(batch.json(), "[]");
    EXPECT_TRUE(batch.selectNodes().empty());
    batch.selectNodes({ "a", "b" });
    batch.selectNodes({ "b", "c" });
    // The ids of both calls are merged into a set, so "b" appears once, while the queue keeps the
    // two calls as separate operations.
    EXPECT_EQ(batch.selectNodes(), (std::set<std::string> { "a", "b", "c" }));
    EXPECT_EQ(parsed(batch.json()).size(), 2u);

    EXPECT_FALSE(batch.willClearAllData());
    batch.clearAllData();
    EXPECT_TRUE(batch.willClearAllData());
    batch.clearAllData();
    // Clearing is queued like any other operation and does not discard earlier ones: two
    // selections plus two clears make four.
    EXPECT_EQ(parsed(batch.json()).size(), 4u);
}

TEST(WebViewBatch, CopiesAreIndependentAndStartFresh)
{
    auto batch = std::make_shared<Batch>();
    batch->updateText("a");
    batch->clearAllData();
    batch->selectNodes({ "n1" });
    batch->updateAnchors("n1", { "top" });

    // A copy takes over the queued and the feedback operations but not the derived state. Its flag
    // is false and its selection empty even though the copied JSON contains a clearAllData and a
    // selectNodes operation.
    auto copy = batch->copy();
    EXPECT_EQ(copy->json(), batch->json());
    EXPECT_EQ(copy->feedbackOperations, batch->feedbackOperations);
    EXPECT_FALSE(copy->willClearAllData());
    EXPECT_TRUE(copy->selectNodes().empty());

    // Independence is checked in both directions: first the copy is changed and the first batch
    // must stay as it was, then the other way round. Shared storage for either list would show up
    // here.
    std::string before = batch->json();
    copy->updateText("only in the copy");
    copy->updateAnchors("n2", {});
    EXPECT_EQ(batch->json(), before);
    EXPECT_EQ(batch->feedbackOperations.size(), 1u);

    std::string copied = copy->json();
    batch->updateText("only in the first");
    EXPECT_EQ(copy->json(), copied);
}

TEST(WebViewBatch, AnchorsAreFeedbackOnly)
{
    Batch batch;
    batch.updateText("a");
    std::string before = batch.json();
    batch.updateAnchors("n1", { "x", "y" });
    // Anchors are meant for the native side and never reach the canvas, so the JSON must not
    // change by a single character.
    EXPECT_EQ(batch.json(), before);
    // Has to hold before element 0 is read. The std::get below then throws if the operation is of
    // another kind.
    ASSERT_EQ(batch.feedbackOperations.size(), 1u);
    EXPECT_EQ(std::get<Batch::UpdateNodeAnchors>(batch.feedbackOperations[0]), (Batch::UpdateNodeAnchors { "n1", { "x", "y" } }));
}

TEST(WebViewBatch, WrapperTravelsAsJSONTextInsideAString)
{
    // Covers nested arrays and dictionaries, an integer, a fraction, a boolean and an explicit
    // null, since null must come through as a value and not drop its key.
    AnyValue::Dictionary wrapper {
        { "tag", std::string("div") },
        { "nested", AnyValue::Array { AnyValue::Array { std::int64_t(1), 2.5 }, AnyValue::Dictionary { { "ok", true } } } },
        { "none", AnyValue::Null {} },
        { "flag", false },
    };
    Batch batch;
    auto element = bareElement("n1");
    element.wrapper = wrapper;
    batch.updateElementContent(element);
    auto operation = parsed(batch.json())[6];
    EXPECT_EQ(operation["kind"], "updateElementWrapper");
    // Checked first because get<std::string>() throws on any other type. The content is JSON
    // written inside a JSON string, so it takes a second parse to reach the wrapper.
    ASSERT_TRUE(operation["data"].is_string());
    auto inner = parsed(operation["data"].get<std::string>());
    EXPECT_EQ(inner, parsed(R"({"n1":{"tag":"div","nested":[[1,2.5],{"ok":true}],"none":null,"flag":false}})"));

    // A map without a JSON form gives null data; the rest of the batch is intact.
    Batch broken;
    auto nan = bareElement("n2");
    // JSON has no way to write NaN, so this dictionary cannot be turned into text.
    nan.wrapper = AnyValue::Dictionary { { "x", std::nan("") } };
    nan.html = "<b>";
    broken.updateElementContent(nan);
    broken.updateText("after");
    auto operations = parsed(broken.json());
    // Fourteen from the element plus the text update. The failed wrapper keeps its place with null
    // data, so the positions after it do not shift.
    ASSERT_EQ(operations.size(), 15u);
    EXPECT_EQ(operations[6], parsed(R"({"kind":"updateElementWrapper","data":null})"));
    EXPECT_EQ(operations[2], parsed(R"({"kind":"updateElementHTML","data":{"n2":"<b>"}})"));
    EXPECT_EQ(operations[14], parsed(R"({"kind":"updateText","data":"after"})"));
}

TEST(WebViewBatch, TextsAreAlwaysWrittenAsValidUTF8)
{
    // Each malformed stretch becomes U+FFFD, the bytes EF BF BD. A sequence that starts correctly
    // but is cut off counts as one, so E2 82 gives a single replacement. Bytes that can never
    // start or continue a valid sequence are replaced one by one: C0 AF gives two, ED A0 80 three
    // and F4 90 80 80 four.
    const std::pair<std::string, std::string> rows[] {
        { "plain ascii", "plain ascii" },
        { "quote \" backslash \\ slash /", "quote \" backslash \\ slash /" },
        { "controls \n\t\r\b\f\x01\x1f", "controls \n\t\r\b\f\x01\x1f" },
        { "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80" },
        { "a\xFFz", "a\xEF\xBF\xBDz" },
        { "lone continuation \x80!", "lone continuation \xEF\xBF\xBD!" },
        { "truncated \xE2\x82", "truncated \xEF\xBF\xBD" },
        { "truncated then ascii \xF0\x9F\x98x", "truncated then ascii \xEF\xBF\xBDx" },
        { "overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD" },
        { "surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "beyond U+10FFFF \xF4\x90\x80\x80", "beyond U+10FFFF \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
        { std::string("nul \0 inside", 12), std::string("nul \0 inside", 12) },
    };
    for (const auto& [input, expected] : rows) {
        Batch batch;
        // The same text serves as node id and as HTML, so it is written both as an object key and
        // as a value, and both must be repaired in the same way.
        auto element = bareElement(input);
        element.html = input;
        batch.updateElementContent(element);
        auto operations = parsed(batch.json());
        EXPECT_EQ(operations[2]["data"].begin().value(), expected) << input;
        EXPECT_EQ(operations[2]["data"].begin().key(), expected) << input;
    }
}

TEST(WebViewBatch, NonFiniteScrollPositionLeavesTheBatchSerialisable)
{
    Batch batch;
    batch.updateText("before");
    // A non-finite y would have no JSON form and would make the whole array unreadable, so the
    // call is dropped and its neighbours end up side by side.
    batch.setScrollPosition({ 0, std::numeric_limits<double>::quiet_NaN() });
    batch.setScrollPosition({ 0, -INFINITY });
    batch.updateText("after");
    EXPECT_EQ(parsed(batch.json()), parsed(R"([{"kind":"updateText","data":"before"},{"kind":"updateText","data":"after"}])"));
}

TEST(WebViewBatchRecords, JSONForms)
{
    // Returns the encoded text and whether decoding it gives an equal value. The text is compared
    // exactly, so unlike with parsed() the order of members and the lack of whitespace matter
    // here.
    auto roundTrip = [](auto value) {
        using T = decltype(value);
        auto text = Platform::JSONEncoder().encodeToString(value);
        return std::make_pair(text, Platform::JSONDecoder().decode<T>(std::string_view(text)) == value);
    };
    EXPECT_EQ(roundTrip(Batch::Page { "p", "r" }), std::make_pair(std::string(R"({"identifier":"p","rootElementId":"r"})"), true));
    EXPECT_EQ(roundTrip(Batch::PageTemplate { "html", "page", "<x>" }), std::make_pair(std::string(R"({"type":"html","scope":"page","content":"<x>"})"), true));
    EXPECT_EQ(roundTrip(Batch::PackTemplate { "css", "site", "" }), std::make_pair(std::string(R"({"type":"css","scope":"site","content":""})"), true));
    // An absent parent leaves its key out, while an empty string writes it. The two must stay
    // apart in both directions or the round trip would not give an equal value.
    EXPECT_EQ(roundTrip(Batch::NodeRemoval { "n", std::nullopt }), std::make_pair(std::string(R"({"nodeId":"n"})"), true));
    EXPECT_EQ(roundTrip(Batch::NodeRemoval { "n", "" }), std::make_pair(std::string(R"({"nodeId":"n","parentNodeId":""})"), true));
    EXPECT_EQ(roundTrip(Batch::UpdateTailwindCSS { "a{}" }), std::make_pair(std::string(R"({"css":"a{}"})"), true));
    Batch::ReplacePageData data { { "p", "r" }, { { { { "root", { "a" } } } } }, { { "a", { "Card", true, false, { { "k", "v" } } } } }, { { "t", "Hello" } } };
    EXPECT_EQ(roundTrip(data), std::make_pair(std::string(R"({"page":{"identifier":"p","rootElementId":"r"},"containers":[{"items":{"root":["a"]}}],"elements":{"a":{"title":"Card","hidden":true,"isLoading":false,"content":{"k":"v"}}},"text":{"t":"Hello"}})"), true));

    // Turns the outcome into one string made of the error kind and the path to the failing member.
    // A call that unexpectedly succeeds gives "decoded", which matches none of the expectations
    // below.
    auto failure = [](auto decodeCall) -> std::string {
        try {
            decodeCall();
            return "decoded";
        } catch (const Platform::DecodingError& error) {
            return std::string(Platform::toString(error.kind())) + " at " + Platform::describe(error.codingPath());
        }
    };
    EXPECT_EQ(failure([] { Platform::JSONDecoder().decode<Batch::NodeRemoval>(std::string_view(R"({"parentNodeId":"p"})")); }), "keyNotFound at nodeId");
    // The number 1 is not accepted as a boolean.
    EXPECT_EQ(failure([] { Platform::JSONDecoder().decode<Batch::Element>(std::string_view(R"({"title":"t","hidden":1,"isLoading":false,"content":{}})")); }), "typeMismatch at hidden");
    // The path names every level down to the missing member, joined by dots, so an error in a
    // nested record can be located.
    EXPECT_EQ(failure([] { Platform::JSONDecoder().decode<Batch::ReplacePageData>(std::string_view(R"({"page":{"identifier":"p"},"containers":[],"elements":{},"text":{}})")); }), "keyNotFound at page.rootElementId");
    EXPECT_EQ(failure([] { Platform::JSONDecoder().decode<Batch::PageTemplate>(std::string_view(R"({"type":"html","scope":"page"})")); }), "keyNotFound at content");
}

TEST(WebViewBatchRecords, NodeRemovalEqualityAndHash)
{
    Batch::NodeRemoval absent { "n", std::nullopt }, empty { "n", "" }, parent { "n", "p" };
    EXPECT_NE(absent, empty);
    EXPECT_NE(empty, parent);
    EXPECT_EQ(parent, (Batch::NodeRemoval { "n", "p" }));
    // Four values go in, but the last equals the first, so three remain. An absent and an empty
    // parent count as different.
    std::unordered_set<Batch::NodeRemoval> set { absent, empty, parent, Batch::NodeRemoval { "n", std::nullopt } };
    EXPECT_EQ(set.size(), 3u);
    // Stricter than a hash set needs, since unequal values may share a hash. It makes sure that
    // the hash takes the presence of the parent into account.
    EXPECT_NE(std::hash<Batch::NodeRemoval>()(absent), std::hash<Batch::NodeRemoval>()(empty));
}
