/*
 * Feeds small JSON property lists to the curated catalogue compiler and checks its two results, an
 * optional catalogue and a list of issues. One rejected property does not stop the others, so
 * entries and issues are looked at together. The tests cover which properties take part, how ids
 * in a visibility expression become aliases, and how authored values combine with those of the
 * control. The last test asks the domain inference directly, one control at a time, and folds each
 * result into a short text.
 */
#include "dev/DevSchemaFixture.h"

#include "TNElement/MCPCuratedCatalogCompiler.h"

#include <gtest/gtest.h>

using namespace TNElementTests;
using TNElement::MCPCuratedCatalog;
using TNElement::MCPCuratedCatalogCompiler;
using Issue = MCPCuratedCatalogCompiler::Issue;

namespace {

// Takes the property objects separated by commas, without the surrounding brackets, and places
// them in a single group. Names and ids are therefore judged against each other as parts of one
// component.
MCPCuratedCatalogCompiler::Result compile(std::string_view properties)
{
    std::string document = R"({"groups":[{"title":"G","properties":[)" + std::string(properties) + "]}]}";
    return MCPCuratedCatalogCompiler::compile(TNElement::Dev::Properties::read(std::string_view(document)));
}

std::string entriesJSON(const MCPCuratedCatalog& catalog)
{
    // The comparison is made on the dumped text, so the order of the keys and the absence of unset
    // fields are checked along with the values.
    Platform::JSON out;
    Platform::Encoder encoder(out);
    catalog.encode(encoder);
    return out.dump();
}

}

TEST(MCPCuratedCatalogCompiler, AcceptanceCase)
{
    // Six properties lead to four entries. The second "layout" loses to the first, and the
    // property without an id has nothing an alias could point to. The condition on cap names the
    // id lay and comes out with the alias, as layout == 'grid'.
    auto result = compile(R"(
        {"id":"lay","ai":{"name":"layout"},"select":{"items":[{"title":"Grid","value":"grid"},{"title":"List","value":"list"}]}},
        {"id":"on","ai":{"name":"enabled"},"switch":{}},
        {"id":"sz","ai":{"name":"size"},"numbers":{"items":[{"min":1,"max":9}]}},
        {"id":"lay2","ai":{"name":"layout"},"select":{}},
        {"ai":{"name":"x"},"select":{}},
        {"id":"cap","ai":{"name":"caption"},"input":{},"visible":"lay == 'grid'"}
    )");
    ASSERT_TRUE(result.catalog);
    EXPECT_EQ(entriesJSON(*result.catalog),
        R"({"entries":[{"alias":"layout","canonical":"lay","domain":"options","values":["grid","list"],"responsive":true},)"
        R"({"alias":"enabled","canonical":"on","domain":"bool","responsive":true},)"
        R"({"alias":"size","canonical":"sz","domain":"number","min":1,"max":9,"responsive":true},)"
        R"({"alias":"caption","canonical":"cap","domain":"string","visibleWhen":"layout == 'grid'","responsive":true}]})");
    // An issue is filed under the property id, or under the ai name when there is no id, as for x.
    EXPECT_EQ(result.issues, (std::vector<Issue> { { "lay2", "duplicate ai.name 'layout'" }, { "x", "ai.name 'x' is on a property with no id" } }));
}

TEST(MCPCuratedCatalogCompiler, IssueTexts)
{
    // Property a is refused because its alias is the id of its neighbour, even though b has no ai
    // name itself. In f the authored ai.visible is taken word for word and the expression behind
    // it raises no issue. The condition in g is an object, not an expression, and is passed over
    // silently.
    auto result = compile(R"(
        {"id":"a","ai":{"name":"b"},"select":{}},
        {"id":"b","select":{}},
        {"id":"c","ai":{"name":"cc"},"colors":{}},
        {"id":"d","ai":{"name":"dd"},"input":{},"visible":"zeta == 1 && b == 2 && alpha == 3 && zeta == 4"},
        {"id":"e","ai":{"name":"ee"},"input":{},"visible":"b == 2"},
        {"id":"f","ai":{"name":"ff","visible":"whatever"},"input":{},"visible":"b == 2"},
        {"id":"g","ai":{"name":"gg"},"input":{},"visible":{"property":"b","value":1}}
    )");
    ASSERT_TRUE(result.catalog);
    // Unknown names are listed once each and in sorted order: zeta, b, alpha, zeta becomes alpha,
    // b, zeta. A single name switches the wording to the singular.
    EXPECT_EQ(result.issues, (std::vector<Issue> {
                                 { "a", "ai.name 'b' collides with another property id in this component" },
                                 { "c", "ai.name 'cc': could not infer a value domain for this control type" },
                                 { "d", "visible expression references non-curated properties 'alpha, b, zeta' — add ai.visible to override" },
                                 { "e", "visible expression references non-curated property 'b' — add ai.visible to override" },
                             }));
    // Only a and c are left out, so the entries are d, e, f and g. An unresolved condition costs
    // an entry its visibleWhen, not its place in the catalogue.
    ASSERT_EQ(result.catalog->entries.size(), 4u);
    EXPECT_FALSE(result.catalog->entries[0].visibleWhen);
    EXPECT_EQ(result.catalog->entries[2].visibleWhen, "whatever");
    EXPECT_FALSE(result.catalog->entries[3].visibleWhen);
}

TEST(MCPCuratedCatalogCompiler, WhoTakesPart)
{
    struct Row {
        const char* description;
        const char* properties;
        std::size_t entries; // 0: no catalogue
        std::size_t issues;
    };
    // A property with no name, an empty name or the exclude flag is passed over without an issue,
    // while a named one that can't be used costs one issue. A heading is refused before its name
    // is taken, which leaves n free for the next property. When values is a text, the whole ai
    // part is dropped and the name with it.
    const Row rows[] {
        { "no names", R"({"id":"a","select":{}},{"id":"b","ai":{}})", 0, 0 },
        { "excluded and empty names", R"({"id":"a","ai":{"name":"n","exclude":true},"select":{}},{"id":"b","ai":{"name":""},"select":{}})", 0, 0 },
        { "a name equal to its own id", R"({"id":"a","ai":{"name":"a"},"select":{}})", 1, 0 },
        { "a rejected first name does not block the second", R"({"id":"a","ai":{"name":"n"},"heading":{}},{"id":"b","ai":{"name":"n"},"select":{}})", 1, 1 },
        { "all rejected", R"({"id":"a","ai":{"name":"n"},"heading":{}},{"ai":{"name":"m"},"select":{}})", 0, 2 },
        { "values that are text drop the metadata", R"({"id":"a","ai":{"name":"n","values":"x"},"select":{}})", 0, 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto result = compile(row.properties);
        // A missing catalogue counts as zero entries here; the check on has_value below makes sure
        // it is really absent and not present but empty.
        EXPECT_EQ(result.catalog ? result.catalog->entries.size() : 0u, row.entries);
        EXPECT_EQ(result.issues.size(), row.issues);
        EXPECT_EQ(result.catalog.has_value(), row.entries > 0);
    }
}

TEST(MCPCuratedCatalogCompiler, ValuesMerge)
{
    // Authored values only narrow what the control offers: z, y against x, y leaves y, and q
    // against x leaves nothing. A number control offers no list, so the authored one is used as it
    // is. An empty authored list counts as not given, and d keeps x.
    auto result = compile(R"(
        {"id":"a","ai":{"name":"a","values":["z","y"]},"select":{"items":[{"value":"x"},{"value":"y"}]}},
        {"id":"b","ai":{"name":"b","values":["q"]},"select":{"items":[{"value":"x"}]}},
        {"id":"c","ai":{"name":"c","values":["1","2"]},"number":{}},
        {"id":"d","ai":{"name":"d","values":[]},"select":{"items":[{"value":"x"}]}},
        {"id":"e","ai":{"name":"e"},"select":{"items":[{"title":"no value"}]}}
    )");
    const auto& entries = result.catalog->entries;
    EXPECT_EQ(entries[0].values, std::vector<std::string> { "y" });
    // An empty list says that no offered value is left; entry e below, whose items have no values
    // at all, has no list.
    EXPECT_EQ(entries[1].values, std::vector<std::string>());
    EXPECT_EQ(entries[2].values, (std::vector<std::string> { "1", "2" }));
    EXPECT_EQ(entries[3].values, std::vector<std::string> { "x" });
    EXPECT_EQ(entries[4].values, std::nullopt);
}

TEST(MCPCuratedCatalogCompiler, TwoEntriesOfOneIdWriteTheFirstAlias)
{
    // Both properties carry the id lay and both become entries, since duplicates are judged by ai
    // name and not by id. An expression can name only one alias for lay, and the first in document
    // order is used.
    auto result = compile(R"(
        {"id":"lay","ai":{"name":"first"},"select":{}},
        {"id":"lay","ai":{"name":"second"},"segmented":{}},
        {"id":"cap","ai":{"name":"caption"},"input":{},"visible":"lay == 'grid'"}
    )");
    ASSERT_EQ(result.catalog->entries.size(), 3u);
    EXPECT_EQ(result.catalog->entries[2].visibleWhen, "first == 'grid'");
    EXPECT_TRUE(result.issues.empty());
}

TEST(MCPCuratedCatalogCompiler, DomainTable)
{
    struct Row {
        const char* property;
        const char* domain; // "" for none
        const char* detail;
    };
    // Items win over a range, so the slider with both is an options domain. Values become text, 2
    // turning into "2", and items with only a title add nothing. A range is cut to whole numbers,
    // 1.9 to 1, and accepts a number written as text. The spacing mode is compared with case, so
    // "Single" does not count as single. File types gain a dot and excluded ones a leading
    // exclamation mark.
    const Row rows[] {
        { R"({"switch":{}})", "bool", "" },
        { R"({"select":{"items":[{"value":2},{"title":"t"}]}})", "options", "2" },
        { R"({"segmented":{"items":[{"value":"a"}]}})", "options", "a" },
        { R"({"slider":{"min":1,"max":5,"items":[{"value":"","title":"E"},{"value":"b","title":"B"}]}})", "options", ",b" },
        { R"({"slider":{"min":1.9,"max":"7"}})", "number", "1..7" },
        { R"({"number":{"min":-3}})", "number", "-3.." },
        { R"({"resource":{"accepts":"image/*","excludes":"svg","types":["pdf"]}})", "resource", "image/*,.pdf,!.svg" },
        { R"({"input":{}})", "string", "" },
        { R"({"textArea":{}})", "string", "" },
        { R"({"themeColor":{}})", "themeColor", "" },
        { R"({"themeFont":{}})", "themeFont", "" },
        { R"({"themeTextStyle":{}})", "themeTextStyle", "" },
        { R"({"themeSpacing":{"mode":"single"}})", "themeSize", "" },
        { R"({"themeSpacing":{"mode":"Single"}})", "themeSpacing", "" },
        { R"({"themeBorderWidth":{}})", "themeBorderWidth", "" },
        { R"({"themeBorderRadius":{}})", "themeBorderRadius", "" },
        { R"({"themeShadow":{}})", "themeShadow", "" },
        { R"({"themeTypography":{}})", "themeTypography", "" },
        { R"({"link":{}})", "link", "" },
        { R"({"date":{}})", "date", "" },
        { R"({"colors":{}})", "", "" },
        { R"({"buttons":{"items":[{},{}],"style":"switch"}})", "", "" },
        { R"({"button":{"style":"checkbox"}})", "", "" },
        { R"({"numbers":{"items":[{},{}]}})", "", "" },
        { R"({"inputs":{}})", "", "" },
        { R"({"resource":{}})", "resource", "" },
        { R"({"select":{"items":[{"title":"t"}]}})", "options", "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.property);
        auto domain = MCPCuratedCatalogCompiler::inferDomain(devProperty(row.property));
        // An empty name stands for a control without a domain; such a row ends here, before
        // anything is read from the missing result.
        if (!*row.domain) {
            EXPECT_FALSE(domain);
            continue;
        }
        ASSERT_TRUE(domain);
        EXPECT_EQ(domain->name, row.domain);
        std::string detail;
        if (domain->values) {
            // The separator depends on the position and not on the text so far, so an empty first
            // value stays visible: "" and "b" give ",b".
            for (std::size_t index = 0; index < domain->values->size(); ++index)
                detail += (index ? "," : "") + (*domain->values)[index];
        }
        // An open end is left blank, so a minimum of -3 alone reads "-3..".
        if (domain->min || domain->max)
            detail += (domain->min ? std::to_string(*domain->min) : "") + ".." + (domain->max ? std::to_string(*domain->max) : "");
        if (domain->accepts)
            detail += *domain->accepts;
        EXPECT_EQ(detail, row.detail);
        // An empty detail could also come from an empty list of values, so this row checks
        // separately that there is no list.
        if (std::string(row.property) == R"({"select":{"items":[{"title":"t"}]}})")
            EXPECT_FALSE(domain->values);
    }
}
