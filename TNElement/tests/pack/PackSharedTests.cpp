/*
 * Checks the JSON form of PackShared, its packaging rules and MCPCuratedCatalog, and then the
 * catalogue's lookups by name. The coding tests run tables of inputs through a decode and encode
 * step and compare the result with the expected text or error path. The lookup test uses a
 * catalogue in which one name serves both as an alias and as a canonical name, which is where the
 * lookup functions give different answers.
 */
#include "TNElement/MCPCuratedCatalog.h"
#include "TNElement/PackShared.h"

#include "../CodingOutcome.h"

#include <gtest/gtest.h>

using namespace TNElement;
using namespace TNElementTests;

namespace {

// The unnamed namespace keeps this type and the template below local to this source, so the same
// names in the asset and library tests do not clash with them.
struct CodingRow {
    const char* description;
    std::string json;
    std::string outcome;
};

template <typename T>
void expectOutcomes(const std::vector<CodingRow>& rows)
{
    for (const auto& row : rows)
        EXPECT_EQ(codingOutcome<T>(row.json), row.outcome) << row.description;
}

// Written in the encoder's key order, because it serves as expected output as well as input.
const std::string rule = R"({"files":[{"id":"f1","path":"js/a.js"}],"concat":true,"kind":"js","placement":"bodyEnd","args":{"defer":true}})";

}

TEST(PackShared, JSONForm)
{
    // The first row gives the keys in reverse with an unknown "x" in front and must still come out
    // as the rule above. "file" is refused as a kind, and a missing nested key is reported with
    // its full path, such as "args.defer".
    expectOutcomes<PackShared::AssetPackagingInfo>({
        { "all keys", R"({"x":0,"args":{"defer":true},"placement":"bodyEnd","kind":"js","concat":true,"files":[{"path":"js/a.js","id":"f1"}]})", rule },
        { "the dev kind file", R"({"files":[],"concat":false,"kind":"file","placement":"headEnd","args":{"defer":false}})", "dataCorrupted at kind" },
        { "unknown placement", R"({"files":[],"concat":false,"kind":"css","placement":"footer","args":{"defer":false}})", "dataCorrupted at placement" },
        { "missing args", R"({"files":[],"concat":false,"kind":"font","placement":"headStart"})", "keyNotFound at args" },
        { "missing defer", R"({"files":[],"concat":false,"kind":"font","placement":"headStart","args":{}})", "keyNotFound at args.defer" },
        { "file without path", R"({"files":[{"id":"a"}],"concat":false,"kind":"css","placement":"headStart","args":{"defer":false}})", "keyNotFound at files[0].path" },
        { "number as concat", R"({"files":[],"concat":1,"kind":"css","placement":"headStart","args":{"defer":false}})", "typeMismatch at concat" },
    });
    // The second row splices the rule into an open list, so its first literal ends with "[" and
    // the closing "]}" is added after the rule.
    expectOutcomes<PackShared>({
        { "three empty lists", R"({"assets":[],"templates":[],"assetPackagingInfo":[]})", R"({"assets":[],"templates":[],"assetPackagingInfo":[]})" },
        { "one of each", R"({"assets":[{"filename":"a.woff2","mimeType":"font/woff2"}],"templates":[{"filename":"t","type":"html","scope":"headEnd"}],"assetPackagingInfo":[)" + rule + "]}",
            R"({"assets":[{"filename":"a.woff2","mimeType":"font/woff2"}],"templates":[{"filename":"t","type":"html","scope":"headEnd"}],"assetPackagingInfo":[)" + rule + "]}" },
        { "missing templates", R"({"assets":[],"assetPackagingInfo":[]})", "keyNotFound at templates" },
        { "shared asset without mime type", R"({"assets":[{"filename":"a"}],"templates":[],"assetPackagingInfo":[]})", "keyNotFound at assets[0].mimeType" },
    });
    // A default-constructed value writes its three lists as empty and does not leave them out,
    // which matters because a missing list is a decoding error.
    EXPECT_EQ(Platform::JSONEncoder().encodeToString(PackShared {}), R"({"assets":[],"templates":[],"assetPackagingInfo":[]})");
}

TEST(MCPCuratedCatalog, JSONForm)
{
    // Null and absent both mean "not given", but an empty "values" list is kept as a value of its
    // own. The limits are whole numbers: -3 is accepted, while 1.5 is a type mismatch and is not
    // rounded.
    expectOutcomes<MCPCuratedCatalog>({
        { "required keys only", R"({"entries":[{"alias":"title","canonical":"p1","domain":"text"}]})", R"({"entries":[{"alias":"title","canonical":"p1","domain":"text"}]})" },
        { "all keys in order", R"({"entries":[{"responsive":true,"accepts":"image/*,!image/gif","visibleWhen":"style == 'a'","max":9,"min":-3,"values":["a","b"],"domain":"enum","description":"d","canonical":"p1","alias":"style"}]})",
            R"({"entries":[{"alias":"style","canonical":"p1","description":"d","domain":"enum","values":["a","b"],"min":-3,"max":9,"visibleWhen":"style == 'a'","accepts":"image/*,!image/gif","responsive":true}]})" },
        { "nulls and unknown keys", R"({"entries":[{"alias":"a","canonical":"c","domain":"d","values":null,"min":null,"responsive":null,"extra":[1]}]})", R"({"entries":[{"alias":"a","canonical":"c","domain":"d"}]})" },
        { "empty values kept", R"({"entries":[{"alias":"a","canonical":"c","domain":"d","values":[]}]})", R"({"entries":[{"alias":"a","canonical":"c","domain":"d","values":[]}]})" },
        { "no entries", R"({"entries":[]})", R"({"entries":[]})" },
        { "missing entries", R"({})", "keyNotFound at entries" },
        { "entry without domain", R"({"entries":[{"alias":"a","canonical":"c","domain":"d"},{"alias":"a","canonical":"c"}]})", "keyNotFound at entries[1].domain" },
        { "fraction as min", R"({"entries":[{"alias":"a","canonical":"c","domain":"d","min":1.5}]})", "typeMismatch at entries[0].min" },
        { "number as alias", R"({"entries":[{"alias":1,"canonical":"c","domain":"d"}]})", "typeMismatch at entries[0].alias" },
    });

    // The two entries differ only in an empty list against no list. They must compare as unequal,
    // and the empty list has to survive being written and read back.
    MCPCuratedCatalog::Entry empty { "a", "c", std::nullopt, "d", std::vector<std::string> {} };
    MCPCuratedCatalog::Entry absent { "a", "c", std::nullopt, "d" };
    EXPECT_NE(empty, absent);
    MCPCuratedCatalog catalog { { empty } };
    EXPECT_EQ(Platform::JSONDecoder().decode<MCPCuratedCatalog>(Platform::JSONEncoder().encodeToString(catalog)), catalog);
}

TEST(MCPCuratedCatalog, Lookups)
{
    // "shared" is the canonical name of the first entry and the alias of the second, so each
    // lookup shows which field it matches.
    MCPCuratedCatalog catalog { {
        { "heading", "shared", std::nullopt, "text" },
        { "shared", "p2", std::nullopt, "text" },
    } };
    // The first entry wins through its canonical name although the second has this very alias. A
    // caller that means the alias must use entryForAlias, which finds the second entry.
    EXPECT_EQ(catalog.entryForAliasOrCanonical("shared")->alias, "heading");
    EXPECT_EQ(catalog.entryForAlias("shared")->canonical, "p2");
    EXPECT_EQ(catalog.canonicalForAliasOrCanonical("shared"), "shared");
    EXPECT_EQ(catalog.entryForCanonical("p2")->alias, "shared");
    // The lookup takes one step only. "heading" gives "shared", which is not looked up again as an
    // alias to reach "p2".
    EXPECT_EQ(catalog.canonicalForAliasOrCanonical("heading"), "shared");
    // Names are compared exactly: a different letter case or a space at either end finds nothing,
    // and each of the four lookups answers nullopt instead of throwing.
    for (const char* name : { "Heading", " heading", "heading ", "HEADING", "P2", "" }) {
        EXPECT_EQ(catalog.entryForAlias(name), std::nullopt) << name;
        EXPECT_EQ(catalog.entryForCanonical(name), std::nullopt) << name;
        EXPECT_EQ(catalog.entryForAliasOrCanonical(name), std::nullopt) << name;
        EXPECT_EQ(catalog.canonicalForAliasOrCanonical(name), std::nullopt) << name;
    }
}
