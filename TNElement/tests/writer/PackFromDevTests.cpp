/*
 * Takes a dev pack folder through the whole route: read as a source, converted to a Pack, written
 * to disk in both sealings, and loaded again. The first test compares the loaded pack with the dev
 * source piece by piece. The second hands the written package to a Python script, which tells what
 * it can open with the key and gives its own summary to compare with the C++ reader's. Each test
 * reads the source once and converts it once per sealing, so the conversion has to leave it
 * unchanged.
 */
#include "DevPackFixture.h"

#include "../reader/PackSummary.h"

#include "TNElement/DevPackSource.h"
#include "TNElement/DevProperties.h"
#include "TNElement/MCPCuratedCatalogCompiler.h"
#include "TNElement/TNDevError.h"

#include <TNZelvoIL/DataCollection.h>
#include <TestSupport/Diagnostics.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace TNElement;
using namespace TNElementTests;

namespace {

// The script is run from the source tree, so that tree must still be there when the tests run.
const std::string peer = std::string(ZELVO_SOURCE_DIR) + "/TNElement/tests/reader/pack_peer.py";

struct Report {
    Dev::ConverterCallbackType type;
    std::string element;
    std::exception_ptr error;
};

/// A callback that keeps what it is told, with the element's identifier (its folder name without one).
struct Reports {
    std::vector<Report> reports;
    // The callback holds a pointer to this object, which therefore must stay in place and outlive
    // the conversion.
    Dev::ConverterCallback callback()
    {
        return [this](Dev::ConverterCallbackType type, const Dev::ElementSource& element, std::exception_ptr error) {
            reports.push_back({ type, element.info ? element.info->identifier : element.url.lastPathComponent(), error });
        };
    }
    // Gives one line per report, in the order received, such as "addComponent card", so a whole
    // run compares as one list.
    std::vector<std::string> sequence() const
    {
        std::vector<std::string> lines;
        for (const auto& report : reports) {
            // Indexed by the numeric value of the callback type, so the order must follow the
            // enum: 1 gives addComponent, 3 componentFailed.
            const char* names[] = { "packFailed", "addComponent", "componentCompleted", "componentFailed" };
            lines.push_back(std::string(names[int(report.type)]) + " " + report.element);
        }
        return lines;
    }
};

std::string fileText(const std::filesystem::path& path)
{
    return TestSupport::readFile(path);
}

// Two compiled templates count as equal here when their JSON encodings are the same text.
std::string ilText(const TNZelvoIL::TNTemplate& compiled)
{
    return Platform::JSONEncoder().encodeToString(compiled);
}

class PackFromDev : public ::testing::Test {
protected:
    // Runs the peer through the shell, with the key file on standard input and the answer going to
    // a file. It must return void, because ASSERT_EQ leaves the function without a value.
    void runPeer(const std::string& arguments, const std::filesystem::path& output)
    {
        auto keyFile = scratch.write("key", key.key);
        std::string command = "/usr/bin/python3 " + peer + " " + arguments + " < " + keyFile.string() + " > " + output.string();
        // A failure leaves only this helper; the calling test goes on.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    TestSupport::ScratchFolder scratch;
    TNZelvoExtensions::EncryptionKey key = randomKey();
};

}

TEST_F(PackFromDev, TheFixtureConvertsWritesAndReadsBack)
{
    auto devFolder = makeDevPack(scratch);
    auto source = Dev::PackSource::read(Platform::URL::fileURL(devFolder));
    ASSERT_TRUE(source.elements);
    ASSERT_EQ(source.elements->size(), 2u);
    // A reference into source, so the element list must not change while it is in use. Element 0
    // is the card, as the reports below confirm.
    const auto& devCard = source.elements->at(0);

    for (auto sealing : bothSealings) {
        SCOPED_TRACE(sealingName(sealing));
        Reports reports;
        // The 7 is the build number and reads back as build(), while version 3 comes from the dev
        // pack itself.
        auto pack = Pack::make(source, 7, key, reports.callback());
        EXPECT_EQ(reports.sequence(), (std::vector<std::string> { "addComponent card", "componentCompleted card", "addComponent hero", "componentCompleted hero" }));
        // A pack made from a source has no location of its own, even after a successful
        // conversion.
        EXPECT_EQ(pack->url(), std::nullopt);
        EXPECT_EQ(pack->name(), "com.example.fixture");

        // The sealing is part of the file name, so the second round does not write over the first
        // package.
        auto package = scratch / (std::string(sealingName(sealing)) + ".zelvopack");
        pack->makeFileWrapper(sealing)->write(package);
        auto loaded = Pack::load(Platform::URL::fileURL(package), key);

        EXPECT_EQ(loaded->identifier(), "com.example.fixture");
        EXPECT_EQ(loaded->author(), "Unknown author");
        EXPECT_EQ(loaded->version(), 3);
        EXPECT_EQ(loaded->build(), 7);
        auto groups = loaded->componentGroups();
        ASSERT_EQ(groups.size(), 2u);
        EXPECT_EQ(groups.at("Basics").at(0)->identifier(), "card");
        EXPECT_EQ(groups.at("Headers").at(0)->identifier(), "hero");

        const auto& card = *loaded->elements().at("card");
        std::map<std::string, std::string> scopes;
        for (const auto& record : card.templateRecords())
            scopes[record->filename()] = std::string(rawValue(record->scope())) + " " + std::string(rawValue(record->type()));
        // Other templates are stored without their extension, which lives on as the type:
        // card.html becomes card with type html. The backend template keeps its full name,
        // api.php.
        EXPECT_EQ(scopes, (std::map<std::string, std::string> {
            { "card", "each html" }, { "style", "each css" }, { "cards", "page js" }, { "meta", "headStart html" },
            { "badge", "include html" }, { "api.php", "backend php" } }));
        // Compiled templates equal the dev element's.
        std::map<std::string, std::string> devIL, packIL;
        // These keys are full file names while the pack's records mostly lack the extension, so
        // the pairs are matched by hand below: card with card.html.
        for (const auto* list : { &devCard.templates->templates, &devCard.templates->includes, &devCard.templates->backendTemplates })
            for (const auto& file : *list)
                devIL[file.url.lastPathComponent()] = ilText(*file.compiledTemplate);
        for (const auto& record : card.templateRecords())
            packIL[record->filename()] = ilText(*record->compiledTemplate());
        EXPECT_EQ(packIL.at("card"), devIL.at("card.html"));
        EXPECT_EQ(packIL.at("api.php"), devIL.at("api.php"));
        EXPECT_EQ(packIL.at("meta"), devIL.at("meta.html"));
        std::vector<std::string> pageNames;
        for (const auto& record : card.pageTemplates())
            pageNames.push_back(record->filename());
        // Page templates cover more than the page scope: meta, which has the scope headStart, is
        // among them beside cards. Their order is not checked.
        EXPECT_NE(std::find(pageNames.begin(), pageNames.end(), "meta"), pageNames.end());
        EXPECT_NE(std::find(pageNames.begin(), pageNames.end(), "cards"), pageNames.end());
        EXPECT_EQ(card.includes().count("badge"), 1u);

        auto sharedHooks = fileText(devFolder / "components/shared/hooks/10-label.js");
        // The shared script comes first, then a line break, then the element's own script, so the
        // element's code can build on the shared one.
        EXPECT_EQ(card.hooks(), *source.sharedHooks + "\n" + fileText(devFolder / "components/card/hooks.js"));
        // Only the beginning is compared, because the joined shared script may go on after this
        // file.
        EXPECT_EQ(source.sharedHooks->substr(0, sharedHooks.size()), sharedHooks);

        // Compared as JSON text, which covers names, values and nesting in one step.
        EXPECT_EQ(Platform::JSONEncoder().encodeToString(*card.defaultValues()), Platform::JSONEncoder().encodeToString(*devCard.properties->defaultValues()));
        // The context is kept in a local variable so that the reference to its items stays valid
        // below.
        auto context = card.defaultContext();
        ASSERT_EQ(context->dataCollections().size(), 1u);
        EXPECT_EQ(context->dataCollections()[0]->identifier, "rows");
        const auto& items = context->dataCollections()[0]->children();
        ASSERT_EQ(items.size(), 2u) << "the item left without fields is dropped";
        EXPECT_EQ(items[1]->context->value<std::string>("label"), "Second");
        EXPECT_EQ(card.mcpCuratedCatalog(), MCPCuratedCatalogCompiler::compile(*devCard.properties).catalog);
        // Pins the size as well, since the comparison above would also hold for two empty
        // catalogs.
        EXPECT_EQ(card.mcpCuratedCatalog()->entries.size(), 4u);
        ASSERT_EQ(card.standardLibraries().size(), 1u);
        EXPECT_EQ(card.standardLibraries()[0]->libraryName(), BuiltInLibrary::fontAwesome);
        // One asset comes from the site folder and one from the page folder; the pack keeps both
        // in a single assets folder.
        EXPECT_EQ(card.assets().size(), 2u);
        EXPECT_EQ(card.bannerLayers()->size(), 1u);
        EXPECT_EQ(card.hasDynamicDropzones(), false);
        EXPECT_EQ(card.subTitle(), "A card with a badge");

        const auto& hero = *loaded->elements().at("hero");
        EXPECT_EQ(hero.hooks(), std::nullopt) << "the shared script alone is not stored";
        EXPECT_TRUE(hero.defaultValues()->dangerouslyGetValues().empty());
        EXPECT_EQ(hero.mcpCuratedCatalog(), std::nullopt);
        auto heroFolder = hero.wrapper()->wrapper();
        // Without properties no property files are stored, and still the default values above are
        // present and empty.
        EXPECT_FALSE(TNZelvoExtensions::contains(*heroFolder, "propertyInfo"));
        EXPECT_FALSE(TNZelvoExtensions::contains(*heroFolder, "aiPropertyInfo"));
        EXPECT_TRUE(TNZelvoExtensions::contains(*heroFolder, "paletteIcon.pdf"));
        // The card has a banner layer and so stores no palette icon, while the hero keeps its own.
        EXPECT_FALSE(TNZelvoExtensions::contains(*card.wrapper()->wrapper(), "paletteIcon.pdf"));
        EXPECT_EQ(hero.templateRecords().size(), 2u);

        auto theme = loaded->themes().at("ocean");
        EXPECT_EQ(theme->title(), "Ocean");
        EXPECT_TRUE(theme->isTailwindV4());
        // The theme data must come back byte for byte in both sealings.
        EXPECT_EQ(text(*theme->themeData()), fileText(devFolder / "themes/ocean/theme.json"));
        EXPECT_EQ(loaded->sharedTemplates().at(0)->filename(), "analytics");
        EXPECT_TRUE(loaded->sharedTemplates().at(0)->isHeadEnd());
        EXPECT_EQ(text(*loaded->sharedAssets().at(0)->wrapper()->regularFileContents()), fileText(devFolder / "components/shared/assets/site.css"));
        EXPECT_EQ(text(*loaded->templateDescriptions()), fileText(devFolder / "template-descriptions.json"));
        EXPECT_EQ(text(loaded->genericItemContent("hero", TNZelvoExtensions::TNGenericItem::Kind::prefab).data), fileText(devFolder / "templates/hero/template.json"));
        EXPECT_TRUE(std::filesystem::exists(package / "templates/hero/notes.txt"));
        // The template's content is reached through genericItemContent and is not stored under its
        // dev file name, whereas other files in the folder, such as notes.txt, keep theirs.
        EXPECT_FALSE(std::filesystem::exists(package / "templates/hero/template.json"));
        // A missing flag counts as true here, so the check passes only if false was really stored
        // and read.
        EXPECT_FALSE(loaded->rootPrefabNode()->expanded.value_or(true));

        // The blog has no thumbnail: listed, but not stored.
        ASSERT_EQ(loaded->projectFiles()->projects.size(), 2u);
        EXPECT_TRUE(std::filesystem::exists(package / "projects/Shop.zelvo"));
        EXPECT_TRUE(std::filesystem::exists(package / "projects/shop.png"));
        EXPECT_FALSE(std::filesystem::exists(package / "projects/Blog.zelvo"));
        EXPECT_TRUE(std::filesystem::is_regular_file(package / "resources/notes.txt"));
    }
}

// Checks the format with a second implementation, so a mistake that the C++ writer and reader
// share would still show up.
TEST_F(PackFromDev, ThePeerOpensWhatIsSealedAndReadsTheSameSummary)
{
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/python3")) << "the peer needs /usr/bin/python3 with python3-cryptography";
    auto devFolder = makeDevPack(scratch);
    auto source = Dev::PackSource::read(Platform::URL::fileURL(devFolder));
    // Files stored as they are, with their sources.
    const std::map<std::string, std::filesystem::path> unsealed {
        { "components/card/icon.pdf", "components/card/icon.pdf" },
        { "components/card/bannerLayer-blue-500.png", "components/card/bannerLayer-blue-500.png" },
        { "components/card/assets/card.css", "components/card/assets/site/card.css" },
        { "components/card/assets/card-page.js", "components/card/assets/page/card-page.js" },
        { "components/hero/paletteIcon.pdf", "components/hero/paletteIcon.pdf" },
        { "componentAssets/site.css", "components/shared/assets/site.css" },
        { "themes/ocean/icon.png", "themes/ocean/icon.png" },
        { "projects/shop.png", "projects/shop.png" },
    };

    for (auto sealing : bothSealings) {
        SCOPED_TRACE(sealingName(sealing));
        auto package = scratch / (std::string(sealingName(sealing)) + ".zelvopack");
        Pack::make(source, 7, key)->makeFileWrapper(sealing)->write(package);

        auto opensFile = scratch / "opens.json";
        runPeer("opens " + package.string(), opensFile);
        auto opens = parsed(fileText(opensFile));
        // Guards the loop below, which would pass without checking anything if the peer listed no
        // files.
        EXPECT_GT(opens.size(), 30u);
        for (const auto& [path, opened] : opens.items()) {
            // These files are copied unchanged, so the peer cannot open them as sealed content
            // even in a sealed pack, and their bytes equal the dev file's. Source paths can
            // differ: assets/card.css comes from assets/site/card.css.
            if (auto found = unsealed.find(path); found != unsealed.end()) {
                EXPECT_FALSE(opened.get<bool>()) << path;
                EXPECT_EQ(fileText(package / path), fileText(devFolder / found->second)) << path;
            } else {
                // The prefab tree is sealed whatever was asked.
                EXPECT_EQ(opened.get<bool>(), sealing == Sealing::sealed || path == "templateInfo") << path;
            }
        }
        if (sealing == Sealing::plain) {
            // A line break followed by two spaces shows indented output. This is checked for plain
            // packs only, since sealed content is not readable text.
            for (auto path : { "packInfo", "projectsInfo", "components/card/templateInfo", "components/card/propertyInfo", "components/card/defaultValues" })
                EXPECT_NE(fileText(package / path).find("\n  "), std::string::npos) << "pretty JSON: " << path;
        }

        auto summaryFile = scratch / "summary.json";
        runPeer("read " + package.string(), summaryFile);
        auto loaded = Pack::load(Platform::URL::fileURL(package), key);
        // The peer's summary is normalised first, so that only real differences between the two
        // readers count.
        EXPECT_EQ(summaryOf(*loaded), peerSummaryNormalised(parsed(fileText(summaryFile))));

        auto namesFile = scratch / "names.json";
        runPeer("testzip " + package.string() + " projects/Shop.zelvo", namesFile);
        // The project is stored as one zip file whose entries begin with the project folder
        // itself. The comparison includes the order of the entries.
        EXPECT_EQ(parsed(fileText(namesFile)), parsed(R"(["Shop.zelvo/", "Shop.zelvo/index.json"])"));
    }
}
