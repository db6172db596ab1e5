// The curated catalogue answers for every element of every installed pack: packs built here from dev
// sources (the fixture and a generated pack touching every kind) and the packs of the Python peer.

#include "DevPackFixture.h"

#include "TNElement/DevPackSource.h"
#include "TNElement/DevProperties.h"
#include "TNElement/MCPCuratedCatalogCompiler.h"
#include "TNElement/PropertyKindProtocols.h"

#include <TestSupport/Diagnostics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using namespace TNElement;
using namespace TNElementTests;

namespace {

/// One property snippet per kind the schema knows; every one named for assistants.
const std::vector<std::string> kindSnippets {
    // Four per element, the last of each four a kind without a value domain.
    R"("switch": {})",
    R"("select": {"items": [{"title": "A", "value": "a"}, {"title": "B", "value": "b"}]})",
    R"("segmented": {"items": [{"title": "One", "value": "1"}]})",
    R"("color": {})",
    R"("slider": {"min": 0, "max": 10})",
    R"("number": {"min": 1, "max": 5})",
    R"("image": {})",
    R"("buttons": {"items": [{"title": "x"}, {"title": "y"}]})",
    R"("input": {})",
    R"("textArea": {})",
    R"("themeColor": {})",
    R"("heading": {})",
    R"("themeFont": {})",
    R"("themeTextStyle": {})",
    R"("themeSpacing": {})",
    R"("divider": {})",
    R"("themeBorderWidth": {})",
    R"("themeBorderRadius": {})",
    R"("themeShadow": {})",
    R"("information": {})",
    R"("themeTypography": {})",
    R"("link": {})",
    R"("date": {})",
    R"("collection": {})",
};

/// The domains a property's packaged kind allows.
std::set<std::string> domainsFitting(const TNElementPropertyProtocol& property)
{
    // The first match wins, so the order of these checks decides the answer for a property that
    // responds to more than one accessor.
    if (property.buttons())
        return { "bool" };
    if (property.select() || property.segmented())
        return { "options" };
    // Two domains are allowed here; the caller only asks that the entry's domain is one of the
    // set.
    if (property.slider())
        return { "options", "number" };
    if (property.numbers())
        return { "number" };
    if (property.resource())
        return { "resource" };
    if (property.inputs() || property.multi())
        return { "string" };
    if (property.themeColor())
        return { "themeColor" };
    if (property.themeFont())
        return { "themeFont" };
    if (property.themeTextStyle())
        return { "themeTextStyle" };
    if (property.themeSpacing())
        return { "themeSpacing", "themeSize" };
    if (property.themeBorderWidth())
        return { "themeBorderWidth" };
    if (property.themeBorderRadius())
        return { "themeBorderRadius" };
    if (property.themeShadow())
        return { "themeShadow" };
    if (property.themeTypography())
        return { "themeTypography" };
    if (property.link())
        return { "link" };
    if (property.date())
        return { "date" };
    // The empty set means that no domain fits, so a catalogue entry for such a property fails the
    // check in checkCatalogues.
    return {};
}

/// 30 elements; every fifth has no names for assistants. Between them every kind appears, named.
Dev::PackSource generatedPack(const std::filesystem::path& root)
{
    Dev::PackSource source { Platform::URL::fileURL(root) };
    source.info = Dev::PackSource::Info { "com.example.generated", "Gen", 1 };
    source.rootPrefabNode = TNElementPackProtocol::Node::folder("Dev Pack");
    // The element list is optional and must be created before the loop can append to it.
    source.elements.emplace();
    for (int index = 0; index < 30; ++index) {
        auto identifier = "element" + std::to_string(index);
        std::filesystem::create_directories(root / identifier);
        Dev::ElementSource element { Platform::URL::fileURL(root / identifier) };
        element.info = Dev::DevElementInfo {};
        element.info->identifier = identifier;
        element.info->title = identifier;
        element.info->group = "Generated";
        // No index.html is written to disk; the entry pairs its URL with the ready IL from
        // sampleIL().
        element.templates = Dev::ElementSource::Templates { { { element.url.appendingPathComponent("index.html"), sampleIL(), std::nullopt } }, {}, {} };
        std::string properties;
        for (int slot = 0; slot < 4; ++slot) {
            // Each element takes the next four of the 24 snippets, so the kinds repeat after six
            // elements: element 5 takes 20 to 23 and element 6 starts again at 0.
            std::size_t kind = (index * 4 + slot) % kindSnippets.size();
            std::string id = "p" + std::to_string(slot);
            // Elements 4, 9, 14 and so on stay unnamed. As five and six share no factor, the
            // snippets of an unnamed element turn up in a named one too: 16 to 19 are unnamed in
            // element 4 and named in element 10.
            std::string ai = index % 5 == 4 ? "" : R"("ai": {"name": "name)" + std::to_string(slot) + R"("}, )";
            // Now and then a visibility over another property, so the conditions are compiled too.
            std::string visible = slot == 3 && index % 3 == 0 ? R"(, "visible": "p0 == 'a'")" : "";
            // The comma goes before each property but the first. Slot 3 of element 0 becomes
            // {"id": "p3", "title": "T", "ai": {"name": "name3"}, "color": {}, "visible": "p0 ==
            // 'a'"}.
            properties += (properties.empty() ? "" : ",") + std::string(R"({"id": ")") + id + R"(", "title": "T", )" + ai + kindSnippets[kind] + visible + "}";
        }
        element.properties = std::make_shared<const Dev::Properties>(Dev::Properties::read(std::string_view(R"({"groups": [{"title": "G", "properties": [)" + properties + "]}]}")));
        source.elements->push_back(std::move(element));
    }
    return source;
}

/// Checks every element of the pack; `named` lists the elements whose source named properties.
void checkCatalogues(const Pack& pack, const std::set<std::string>& named)
{
    for (const auto& [identifier, element] : pack.elements()) {
        SCOPED_TRACE(pack.identifier() + " " + identifier);
        std::optional<MCPCuratedCatalog> catalogue;
        // A failed ASSERT leaves only this function, so the remaining elements of the pack go
        // unchecked while the test carries on with the next pack.
        ASSERT_NO_THROW(catalogue = element->mcpCuratedCatalog());
        if (!named.count(identifier)) {
            // An element without named properties must answer with no catalogue at all, not with
            // an empty one.
            EXPECT_EQ(catalogue, std::nullopt);
            continue;
        }
        ASSERT_TRUE(catalogue);
        // Indexed by property name for the lookups below. Properties without a name share the
        // empty key, where emplace keeps the first.
        std::map<std::string, std::shared_ptr<const TNElementPropertyProtocol>> properties;
        for (const auto& group : element->propertyGroups())
            for (const auto& property : group->properties())
                properties.emplace(property->propertyName().value_or(""), property);
        // The check runs from the catalogue to the properties only: an entry must name an existing
        // property and fit its kind, but a property missing from the catalogue is not reported
        // here.
        for (const auto& entry : catalogue->entries) {
            auto found = properties.find(entry.canonical);
            ASSERT_NE(found, properties.end()) << entry.canonical;
            EXPECT_EQ(domainsFitting(*found->second).count(entry.domain), 1u) << entry.canonical << " " << entry.domain;
        }
    }
}

// Compiles the properties a second time to predict the lines that Pack::make reports, in the order
// of elements and then issues. Wording and order must match exactly, as the test compares whole
// strings. The source must have its element list set.
std::string issueLines(const Dev::PackSource& source)
{
    std::string lines;
    for (const auto& element : *source.elements) {
        if (!element.properties)
            continue;
        for (const auto& issue : MCPCuratedCatalogCompiler::compile(*element.properties).issues)
            lines += "[MCP AI] " + element.info->identifier + "." + issue.property + ": " + issue.message + "\n";
    }
    return lines;
}

}

TEST(CatalogueCoverage, EveryElementOfEveryInstalledPackAnswers)
{
    TestSupport::ScratchFolder scratch;
    auto key = randomKey();
    auto installed = scratch / "installed";
    std::filesystem::create_directories(installed);

    TestSupport::CapturedLines captured;
    auto fixture = Dev::PackSource::read(Platform::URL::fileURL(makeDevPack(scratch)));
    // Drops what reading the dev pack printed, so that the next take holds only the lines of
    // making and writing the pack.
    captured.take();
    Pack::make(fixture, 1, key)->makeFileWrapper(Sealing::sealed)->write(installed / "fixture.zelvopack");
    EXPECT_EQ(captured.take(), issueLines(fixture));

    auto generated = generatedPack(scratch / "generated");
    auto pack = Pack::make(generated, 1, key);
    auto lines = captured.take();
    EXPECT_EQ(lines, issueLines(generated));
    // The comparison above would also hold if both sides were empty; this makes sure that issues
    // were reported at all.
    EXPECT_NE(lines.find("[MCP AI] element0."), std::string::npos) << "some named kinds have no domain";
    pack->makeFileWrapper(Sealing::plain)->write(installed / "generated.zelvopack");

    const std::string peer = std::string(ZELVO_SOURCE_DIR) + "/TNElement/tests/reader/pack_peer.py";
    const std::string il = std::string(ZELVO_SOURCE_DIR) + "/TNZelvoIL/tests/fixtures/every-segment.tnil";
    // The peer gets the key's bytes on its standard input. It must be the same key that Pack::load
    // uses below, or the sealed peer pack could not be opened.
    auto keyFile = scratch.write("key", key.key);
    for (const char* sealing : { "sealed", "plain" }) {
        auto command = "/usr/bin/python3 " + peer + " write " + (installed / (std::string("peer-") + sealing + ".zelvopack")).string() + " " + sealing + " " + il + " < " + keyFile.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // One set serves all four packs, so an element with any other identifier is expected to have
    // no catalogue. The loop adds the generated elements by the same rule of five that
    // generatedPack uses.
    std::set<std::string> named { "card", "element0" };
    for (int index = 0; index < 30; ++index)
        if (index % 5 != 4)
            named.insert("element" + std::to_string(index));
    int packs = 0;
    for (const auto& item : std::filesystem::directory_iterator(installed)) {
        auto loaded = Pack::load(Platform::URL::fileURL(item.path()), key);
        checkCatalogues(*loaded, named);
        ++packs;
    }
    // The fixture, the generated pack and two from the peer. Without the count, a missing pack
    // would pass unnoticed.
    EXPECT_EQ(packs, 4);
}
