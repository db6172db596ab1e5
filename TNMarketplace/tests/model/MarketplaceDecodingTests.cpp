/*
 * Checks how a marketplace document is read from and written to JSON: which faults refuse it and
 * at which path, what is tolerated, when add-ons get new identities, and the exact text that is
 * written. Most cases start from one valid add-on, change a single thing and decode the serialised
 * result, so the decoder works on text as it would with a response body.
 */
#include "TNMarketplace/Marketplace.h"

#include <Platform/CodingError.h>
#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace TNMarketplace;
using Addon = Marketplace::Addon;
using Platform::JSON;

namespace {

// Returns an add-on that decodes as it stands and lets the caller spoil or extend it through
// change. Short descriptions, links and images are left out, which also shows that they are
// optional.
JSON addonJSON(std::function<void(JSON&)> change = {})
{
    JSON addon = {
        { "title", "Bakery" },
        { "version", "1.2" },
        { "developer", "Crumbs" },
        { "description", "A bakery site" },
        { "descriptionHTML", "<p>A bakery site</p>" },
        { "price", 0 },
        { "priceForHumans", "Free" },
        { "kind", "project" },
        { "zelvoCloudId", "c1" },
    };
    if (change)
        change(addon);
    return addon;
}

// Has a next page address, so the rows below that expect none write their document out in full.
JSON documentJSON(std::vector<JSON> addons)
{
    return { { "next_page_url", "https://example.com/page/2" }, { "per_page", 20 }, { "data", addons } };
}

// Goes through text, so numbers reach the decoder the way they are written: 5.0 stays different
// from 5.
Marketplace decode(const JSON& json)
{
    return Platform::JSONDecoder().decode<Marketplace>(Platform::serializeJSON(json));
}

}

TEST(Marketplace, DecodesTheDocumentAndRefusesIt)
{
    struct Row {
        const char* description;
        JSON document;
        std::optional<std::string> failingPath; // absent: decodes
    };
    // Each refused document has a single fault, so the path is unambiguous. Indexes count from
    // zero: two good add-ons before one with a price of 4.99 give "data[2].price". Numbers have to
    // be written as integers, so 5.0 is refused although its value is whole.
    const std::vector<Row> rows = {
        { "an empty list", JSON::parse(R"({"per_page":20,"data":[]})"), std::nullopt },
        { "next_page_url null", JSON::parse(R"({"next_page_url":null,"per_page":20,"data":[]})"), std::nullopt },
        { "per_page missing", JSON::parse(R"({"data":[]})"), "per_page" },
        { "per_page not integral", JSON::parse(R"({"per_page":20.5,"data":[]})"), "per_page" },
        { "data missing", JSON::parse(R"({"per_page":20})"), "data" },
        { "an add-on without price fails the whole document",
            documentJSON({ addonJSON(), addonJSON([](JSON& a) { a.erase("price"); }) }), "data[1].price" },
        { "a price of 4.99", documentJSON({ addonJSON(), addonJSON(), addonJSON([](JSON& a) { a["price"] = 4.99; }) }), "data[2].price" },
        { "a price of 5.0", documentJSON({ addonJSON([](JSON& a) { a["price"] = JSON::parse("5.0"); }) }), "data[0].price" },
        { "a price as text", documentJSON({ addonJSON([](JSON& a) { a["price"] = "0"; }) }), "data[0].price" },
        { "a null title", documentJSON({ addonJSON([](JSON& a) { a["title"] = nullptr; }) }), "data[0].title" },
        { "priceForHumans missing", documentJSON({ addonJSON([](JSON& a) { a.erase("priceForHumans"); }) }), "data[0].priceForHumans" },
        { "links not an object", documentJSON({ addonJSON([](JSON& a) { a["links"] = "x"; }) }), "data[0].links" },
        { "an image URL that is a number", documentJSON({ addonJSON([](JSON& a) { a["images"] = { { "icon", 3 } }; }) }), "data[0].images.icon" },
    };
    for (const auto& row : rows) {
        // Rows without a path share one expectation: no add-ons, 20 per page and no next page. A
        // new row that decodes must fit it or bring its own checks.
        if (!row.failingPath) {
            Marketplace document = decode(row.document);
            EXPECT_TRUE(document.addons.empty()) << row.description;
            EXPECT_EQ(document.projectsPerPage, 20) << row.description;
            EXPECT_FALSE(document.nextPageURL) << row.description;
            continue;
        }
        try {
            decode(row.document);
            // Reached when decode() did not throw, which would otherwise let the row pass
            // unnoticed. An exception of another type is not caught below and fails the test.
            ADD_FAILURE() << row.description << ": decoded";
        } catch (const Platform::DecodingError& error) {
            // Compares the path alone; the message is printed on failure but its wording is not
            // fixed by the test.
            EXPECT_EQ(Platform::describe(error.codingPath()), *row.failingPath) << row.description << ": " << error.what();
        }
    }
}

TEST(Marketplace, KindNeverFailsAndUnknownKeysAreIgnored)
{
    struct Row {
        const char* description;
        std::function<void(JSON&)> change;
        Addon::Kind expected;
    };
    // Just the exact lower-case "project" gives that kind. Other text, other JSON types and a
    // missing key all fall back to unknown, where a fault in price or title refuses the document.
    const std::vector<Row> rows = {
        { "project", [](JSON&) { }, Addon::Kind::project },
        { "unknown", [](JSON& a) { a["kind"] = "unknown"; }, Addon::Kind::unknown },
        { "another text", [](JSON& a) { a["kind"] = "theme"; }, Addon::Kind::unknown },
        { "null", [](JSON& a) { a["kind"] = nullptr; }, Addon::Kind::unknown },
        { "a number", [](JSON& a) { a["kind"] = 7; }, Addon::Kind::unknown },
        { "an object", [](JSON& a) { a["kind"] = { { "name", "project" } }; }, Addon::Kind::unknown },
        { "missing", [](JSON& a) { a.erase("kind"); }, Addon::Kind::unknown },
        { "upper case", [](JSON& a) { a["kind"] = "Project"; }, Addon::Kind::unknown },
    };
    for (const auto& row : rows) {
        JSON document = documentJSON({ addonJSON(row.change) });
        // Unknown keys are added at each level: the document, the add-on, and its links and
        // images. Those two objects also lack some of their known keys, which must not fail
        // either.
        document["extra"] = { { "deep", true } };
        document["data"][0]["sparkles"] = 3;
        document["data"][0]["links"] = { { "marketplace", "https://example.com/a" }, { "other", 1 } };
        document["data"][0]["images"] = { { "preview", "https://example.com/p.png" }, { "banner", "b" } };
        Marketplace decoded = decode(document);
        // Asserted because the lines below index the first add-on, which would be out of range in
        // an empty list.
        ASSERT_EQ(decoded.addons.size(), 1u) << row.description;
        EXPECT_EQ(decoded.addons[0].kind, row.expected) << row.description;
        EXPECT_EQ(decoded.nextPageURL, "https://example.com/page/2");
        EXPECT_EQ(decoded.addons[0].links->marketplace, "https://example.com/a");
        EXPECT_EQ(decoded.addons[0].images->preview, "https://example.com/p.png");
    }
    // The raw value lookup knows both names but returns nothing for "theme". Falling back to
    // unknown is therefore the decoder's doing, not the lookup's.
    EXPECT_EQ(Addon::kindFromRawValue("project"), Addon::Kind::project);
    EXPECT_EQ(Addon::kindFromRawValue("unknown"), Addon::Kind::unknown);
    EXPECT_FALSE(Addon::kindFromRawValue("theme"));
}

TEST(Marketplace, EveryDecodeAndConstructionDrawsANewIdentity)
{
    // One body with two identical add-ons is decoded twice, so an id derived from content or
    // position would show up as a match in one of the comparisons.
    std::string body = Platform::serializeJSON(documentJSON({ addonJSON(), addonJSON() }));
    Marketplace first = Platform::JSONDecoder().decode<Marketplace>(body);
    Marketplace second = Platform::JSONDecoder().decode<Marketplace>(body);
    EXPECT_NE(first.addons[0].id, second.addons[0].id);
    EXPECT_NE(first.addons[0].id, first.addons[1].id);
    EXPECT_EQ(first.addons[0].id.size(), 36u);
    // Two calls must differ, so the empty project cannot be one shared object.
    EXPECT_NE(Addon::emptyProject().id, Addon::emptyProject().id);
    Addon copy = first.addons[0];
    EXPECT_EQ(copy.id, first.addons[0].id) << "a copy is the same tile";
}

TEST(Marketplace, EncodesSymmetricallyInTheServiceOrder)
{
    // Fills the optional fields as well, while bare sets nothing but its title. Together they show
    // what is written for a present value and for an absent one.
    Addon full;
    full.title = "T";
    full.version = "V";
    full.developer = "D";
    full.description = "d";
    full.descriptionHTML = "<p>d</p>";
    full.shortDescription = "s";
    full.shortDescriptionHTML = "<b>s</b>";
    full.price = 500;
    full.displayPrice = "$5";
    full.kind = Addon::Kind::project;
    full.zelvoCloudId = "cloud";
    full.links = Addon::Links { "m", "o", "dev", "support" };
    full.images = Addon::Images { "i", "p" };
    // Set so that the test can show it is left out: the expected text has no trace of it.
    full.projectFile = TNZelvoExtensions::TNProjectFile { "f.zelvo", "File", "Desc", "thumb.png" };
    Addon bare;
    bare.title = "only";
    Marketplace document { std::nullopt, 20, { full, bare } };

    std::string text = Platform::JSONEncoder().encodeToString(document);
    // Comparing the whole text fixes the key order too. Absent optionals are omitted and not
    // written as null, next_page_url among them, while plain strings appear even when empty and
    // the price appears as 0.
    EXPECT_EQ(text,
        R"({"per_page":20,"data":[)"
        R"({"title":"T","version":"V","developer":"D","description":"d","descriptionHTML":"<p>d</p>",)"
        R"("shortDescription":"s","shortDescriptionHTML":"<b>s</b>","price":500,"priceForHumans":"$5","kind":"project",)"
        R"("zelvoCloudId":"cloud","links":{"marketplace":"m","onlinePreview":"o","developer":"dev","developerSupport":"support"},)"
        R"("images":{"icon":"i","preview":"p"}},)"
        R"({"title":"only","version":"","developer":"","description":"","descriptionHTML":"","price":0,"priceForHumans":"","kind":"unknown"}]})");

    Marketplace decoded = Platform::JSONDecoder().decode<Marketplace>(text);
    ASSERT_EQ(decoded.addons.size(), 2u);
    const Addon& again = decoded.addons[0];
    // The id is not part of the text, so a decoded add-on gets a new one.
    EXPECT_NE(again.id, full.id);
    // Compares the coded fields in one go. The id and the project file are left out because they
    // do not survive the round trip. A new coded field has to be added to both lists at the same
    // position.
    EXPECT_EQ(std::tie(again.title, again.version, again.developer, again.description, again.descriptionHTML, again.shortDescription,
                  again.shortDescriptionHTML, again.price, again.displayPrice, again.kind, again.zelvoCloudId, again.links, again.images),
        std::tie(full.title, full.version, full.developer, full.description, full.descriptionHTML, full.shortDescription,
            full.shortDescriptionHTML, full.price, full.displayPrice, full.kind, full.zelvoCloudId, full.links, full.images));
    EXPECT_FALSE(again.projectFile) << "the project file is never coded";
    // Encoding the result again must give the same text, which also covers the bare add-on that is
    // not compared field by field.
    EXPECT_EQ(Platform::JSONEncoder().encodeToString(decoded), text);
}
