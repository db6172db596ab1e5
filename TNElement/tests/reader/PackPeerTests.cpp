// Both ways with an independent peer written in Python from the package layout alone: its packs load
// here, and packages written with our wrappers read there into the same summary.

#include "PackFixture.h"

#include <TNZelvoIL/DataCollection.h>
#include <TNZelvoIL/TNTemplate.h>
#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>

using namespace TNElement;
using namespace TNElementTests;
using nlohmann::json;

namespace {

const std::string peer = std::string(ZELVO_SOURCE_DIR) + "/TNElement/tests/reader/pack_peer.py";
const std::string ilFixture = std::string(ZELVO_SOURCE_DIR) + "/TNZelvoIL/tests/fixtures/every-segment.tnil";

std::string textOf(const Platform::Data& data)
{
    return std::string(data.begin(), data.end());
}

json parsed(const std::string& text)
{
    return json::parse(text);
}

/// The IL as this system reads and writes it, so both sides compare one form.
json normalisedIL(const json& il)
{
    auto compiled = Platform::JSONDecoder().decode<TNZelvoIL::TNTemplate>(std::string_view(il.dump()));
    return parsed(Platform::JSONEncoder().encodeToString(compiled));
}

Platform::Data openedOrPlain(const Platform::Data& bytes, const TNZelvoExtensions::EncryptionKey& key)
{
    try {
        return TNZelvoExtensions::decrypted(bytes, key);
    } catch (const std::exception&) {
        return bytes;
    }
}

/// The summary the peer's reader prints, made from a loaded pack (element children read on use).
json summaryOf(const Pack& pack)
{
    json summary { { "identifier", pack.identifier() }, { "author", pack.author() }, { "version", pack.version() }, { "build", pack.build() } };
    summary["elements"] = json::object();
    for (const auto& [identifier, element] : pack.elements()) {
        json templates = json::object();
        for (const auto& record : element->templates())
            templates[record->filename()] = parsed(Platform::JSONEncoder().encodeToString(*record->compiledTemplate()));
        json assets = json::object();
        for (const auto& asset : element->assets())
            assets[asset->filename()] = textOf(*asset->wrapper()->regularFileContents());
        json libraries = json::object();
        auto libraryInfo = element->libraryInfo();
        for (const auto& library : libraryInfo.custom)
            libraries[library->storedFilename()] = textOf(*library->wrapper()->regularFileContents());
        json groups = json::array();
        for (const auto& group : element->propertyGroups())
            groups.push_back(group->title());
        json catalogue = json::array();
        auto catalogueRecord = element->mcpCuratedCatalog();
        for (const auto& entry : catalogueRecord->entries)
            catalogue.push_back(entry.alias);
        json collections = json::array();
        for (const auto& collection : element->collections())
            collections.push_back(collection->identifier());
        summary["elements"][identifier] = {
            { "title", element->title() },
            { "templates", templates },
            { "assets", assets },
            { "libraries", libraries },
            { "propertyGroups", groups },
            { "defaultValues", parsed(Platform::JSONEncoder().encodeToString(element->defaultValues()->dangerouslyGetValues())) },
            { "catalogue", catalogue },
            { "collections", collections },
            { "hooks", *element->hooks() },
        };
    }
    summary["themes"] = json::object();
    for (const auto& [identifier, theme] : pack.themeRecords())
        summary["themes"][identifier] = { { "title", theme->title() }, { "themeData", textOf(*theme->themeData()) }, { "icon", theme->iconWrapper->regularFileContents()->size() } };
    summary["sharedAssets"] = json::object();
    for (const auto& asset : pack.sharedAssets())
        summary["sharedAssets"][asset->filename()] = textOf(*asset->wrapper()->regularFileContents());
    summary["sharedTemplates"] = json::object();
    for (const auto& [name, record] : pack.sharedTemplateRecords())
        summary["sharedTemplates"][name] = parsed(Platform::JSONEncoder().encodeToString(*record->compiledTemplate()));
    summary["prefabTemplates"] = json::object();
    if (auto root = pack.rootPrefabNode()) {
        for (const auto& node : root->allNodes()) {
            if (node->item)
                summary["prefabTemplates"][node->item->itemIdentifier] = textOf(pack.genericItemContent(node->item->itemIdentifier, TNZelvoExtensions::TNGenericItem::Kind::prefab).data);
        }
    }
    summary["projects"] = json::object();
    if (auto projects = pack.projectFiles()) {
        for (const auto& project : projects->projects)
            summary["projects"][project.title] = openedOrPlain(*project.projectWrapper->regularFileContents(), pack.encryptionKey()).size();
    }
    summary["descriptions"] = pack.templateDescriptions() ? json(textOf(*pack.templateDescriptions())) : json(nullptr);
    return summary;
}

json peerSummaryNormalised(json summary)
{
    for (auto& [identifier, element] : summary["elements"].items()) {
        for (auto& [name, il] : element["templates"].items())
            il = normalisedIL(il);
    }
    for (auto& [name, il] : summary["sharedTemplates"].items())
        il = normalisedIL(il);
    return summary;
}

class PackPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists("/usr/bin/python3")) << "the peer needs /usr/bin/python3 with python3-cryptography";
        keyFile = folder.write("key", key.key);
    }

    void runPeer(const std::string& arguments, const std::filesystem::path& output = "/dev/null")
    {
        std::string command = "/usr/bin/python3 " + peer + " " + arguments + " < " + keyFile.string() + " > " + output.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    TestSupport::ScratchFolder folder;
    TNZelvoExtensions::EncryptionKey key = randomKey();
    std::filesystem::path keyFile;
};

}

TEST_F(PackPeer, ItsPacksLoadAndEqualWhatItWrote)
{
    for (const char* sealing : { "sealed", "plain" }) {
        SCOPED_TRACE(sealing);
        auto package = folder / (std::string(sealing) + ".zelvopack");
        runPeer("write " + package.string() + " " + sealing + " " + ilFixture);
        auto summaryFile = folder / (std::string(sealing) + ".json");
        runPeer("read " + package.string(), summaryFile);

        auto pack = Pack::load(Platform::URL::fileURL(package), key);
        EXPECT_EQ(summaryOf(*pack), peerSummaryNormalised(parsed(TestSupport::readFile(summaryFile))));

        // Records the summary leaves out.
        const auto& card = *pack->elements().at("card");
        EXPECT_EQ(card.subTitle(), "A card");
        EXPECT_EQ(card.defaultDisplayMode(), TNZelvoIL::NodeDisplayMode::hiddenInEditor);
        EXPECT_EQ(card.defaultContext()->dataCollections().at(0)->children().at(0)->context->value<std::string>("title"), "Hi");
        EXPECT_TRUE(pack->themes().at("ocean")->isTailwindV4());
        EXPECT_EQ(pack->themes().at("ocean")->icon()->pixelWidth(), 1);
        EXPECT_EQ(pack->componentGroups().at("basics").size(), 1u);
    }
}

TEST_F(PackPeer, ItReadsOurPackagesIntoTheSameSummary)
{
    for (auto sealing : bothSealings) {
        SCOPED_TRACE(sealingName(sealing));
        auto package = folder / (std::string(sealingName(sealing)) + "-ours.zelvopack");
        buildPack(key, sealing)->write(package);
        auto summaryFile = folder / (std::string(sealingName(sealing)) + "-ours.json");
        runPeer("read " + package.string(), summaryFile);
        auto pack = Pack::load(Platform::URL::fileURL(package), key);
        EXPECT_EQ(summaryOf(*pack), peerSummaryNormalised(parsed(TestSupport::readFile(summaryFile))));
    }
}
