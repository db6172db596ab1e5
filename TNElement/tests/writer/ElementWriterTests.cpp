/*
 * Writes elements into folders of file wrappers and reads them back, sealed and plain, to check
 * that nothing is lost or stored in the wrong form. convertedElement builds an element from
 * contents in memory, makeFileWrapper turns it into a folder, readBack lays a fresh element over
 * that folder, and childrenOf reduces both elements to JSON that can be compared. The stored bytes
 * are looked at as well, because an equal round trip alone does not show whether they were sealed.
 * Further tests cover refused input and writing an element again over the folder it was read from.
 */
#include "../element/ElementFixture.h"
#include "../reader/PackFixture.h"

#include "TNElement/DevTemplateFiles.h"
#include "TNElement/PackChildren.h"

#include <TNZelvoIL/DataCollection.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace TNElement;
using namespace TNElementTests;

namespace {

// The children whose content must parse as JSON. The script is not JSON and the templates lie in a
// folder of their own, so the test handles those separately.
const char* jsonChildren[] = { "templateInfo", "assetsInfo", "libraryInfo", "collectionsInfo", "propertyInfo", "aiPropertyInfo", "defaultValues" };

std::string ilText(const TNZelvoIL::TNTemplate& compiled)
{
    return Platform::JSONEncoder().encodeToString(compiled);
}

/// A converted element holding one of every child, with an icon whose file had another name.
std::shared_ptr<Element> convertedElement(const TNZelvoExtensions::EncryptionKey& key, std::string identifier = "card")
{
    Element::Contents contents;
    auto containers = std::vector<TNZelvoIL::ContainerMeta> {};
    // One template of scope each and one of scope backend, because the two scopes are stored under
    // different naming rules.
    contents.templateInfo.templates = {
        Template::make(Dev::ElementTemplateFile { Platform::URL::fileURL("/dev/card/card.html"), sampleIL(), containers }, Template::FileScope::each, key),
        Template::make(Dev::ElementTemplateFile { Platform::URL::fileURL("/dev/card/backend/api.php"), sampleIL(), containers }, Template::FileScope::backend, key),
    };
    auto asset = std::make_shared<Asset>("card.css", true, "text/css", true);
    asset->setWrapper(Platform::FileWrapper::regularFile(Platform::dataFromString(".card {}")));
    contents.assetInfo.assets = { asset };
    contents.libraryInfo.standard = { std::make_shared<StandardLibrary>(BuiltInLibrary::fontAwesome) };
    contents.collectionInfo = decodeJSON<CollectionInfo>(collectionsJSON());
    contents.propertyInfo = decodeJSON<std::shared_ptr<const PropertyInfo>>(propertyInfoJSON);
    contents.aiPropertyInfo = decodeJSON<MCPCuratedCatalog>(catalogueJSON);
    contents.defaultValues = decodeJSON<std::shared_ptr<TNZelvoIL::Context>>(defaultValuesJSON);
    // The accented letter takes more than one byte in UTF-8, so the round trip covers text beyond
    // ASCII.
    contents.hooks = "export function onRender() { return 'é'; }";
    contents.iconWrapper = TNZelvoExtensions::regularFileWrapper(Platform::dataFromString("%PDF-icon"), "whatever.pdf");
    TNZelvoExtensions::BannerLayer layer("bannerLayer-blue-500.png", "blue", TNZelvoExtensions::Brightness::fiveHunred, Platform::FileWrapper::regularFile(pngPixel()));
    contents.bannerLayers = std::vector { layer };
    auto info = elementInfo(std::move(identifier));
    // The layer goes into the info as well as the contents, since readBack hands on the info but
    // not the contents.
    info->bannerLayers = std::vector { layer };
    return std::make_shared<Element>(info, std::move(contents), key);
}

/// The element as the reader makes it over a written folder.
std::shared_ptr<Element> readBack(const std::shared_ptr<Element>& written, const std::shared_ptr<Platform::FileWrapper>& folder, Sealing sealing)
{
    // Contents are left out, so whatever the new element answers has to come from the folder. The
    // key must be the one used for writing.
    auto element = std::make_shared<Element>(written->info(), std::nullopt, std::make_shared<ElementFileWrapper>(folder, written->encryptionKey()), written->encryptionKey());
    // How the script was stored has to be told to the element, and must match the sealing the
    // folder was written with.
    element->setHooksSealing(sealing);
    return element;
}

/// What a reader makes of every child, in one comparable value.
nlohmann::json childrenOf(const Element& element)
{
    // Templates and assets are keyed by filename, so their order does not count, while collections
    // and groups are appended in order and must match in it. An empty list leaves its key out, on
    // both sides alike. The element must have default values, and each asset a regular file, as
    // both are dereferenced unchecked.
    nlohmann::json children;
    for (const auto& record : element.templateRecords())
        children["templates"][record->filename()] = { std::string(rawValue(record->scope())), ilText(*record->compiledTemplate()) };
    for (const auto& asset : element.assetInfo().assets)
        children["assets"][asset->filename()] = text(*asset->wrapper()->regularFileContents());
    children["standardLibraries"] = element.libraryInfo().standard.size();
    for (const auto& collection : element.collections())
        children["collections"].push_back({ collection->identifier(), collection->title(), collection->items().size() });
    for (const auto& group : element.propertyGroups())
        children["groups"].push_back(group->title());
    children["defaults"] = Platform::JSONEncoder().encodeToString(*element.defaultValues());
    // A missing catalogue and a missing script become empty strings, so that absence can be
    // compared too.
    children["catalogue"] = element.mcpCuratedCatalog() ? Platform::JSONEncoder().encodeToString(*element.mcpCuratedCatalog()) : "";
    children["hooks"] = element.hooks().value_or("");
    return children;
}

}

TEST(ElementWriter, AConvertedElementReadsBackEqualSealedAndPlain)
{
    for (auto sealing : bothSealings) {
        SCOPED_TRACE(sealingName(sealing));
        auto key = randomKey();
        auto element = convertedElement(key);
        auto folder = element->makeFileWrapper(sealing);
        ASSERT_EQ(folder->preferredFilename(), "card");
        // Writing also makes the returned folder the element's own: the same object, not a copy.
        EXPECT_EQ(element->wrapper()->wrapper(), folder);

        auto read = readBack(element, folder, sealing);
        EXPECT_EQ(childrenOf(*read), childrenOf(*element));
        // The source file was called "whatever.pdf", but the icon is stored under the fixed name
        // the reader looks for.
        EXPECT_EQ(text(TNZelvoExtensions::childWrapperContent(*folder, "icon.pdf")), "%PDF-icon");
        EXPECT_FALSE(TNZelvoExtensions::contains(*folder, "whatever.pdf"));
        EXPECT_EQ(TNZelvoExtensions::childWrapperContent(*folder, "bannerLayer-blue-500.png"), pngPixel());
        EXPECT_EQ(read->readBannerLayers().size(), 1u);
        // The backend file keeps its extension, the each file does not.
        auto templates = TNZelvoExtensions::childWrapper(*folder, "templates");
        EXPECT_TRUE(TNZelvoExtensions::contains(*templates, "card.tnil"));
        EXPECT_TRUE(TNZelvoExtensions::contains(*templates, "api.php.tnil"));

        // Sealed: every JSON child, IL file and the script open with the key; plain: pretty JSON as it is.
        std::vector<Platform::Data> stored;
        for (auto name : jsonChildren)
            stored.push_back(TNZelvoExtensions::childWrapperContent(*folder, name));
        // Compiled IL is JSON as well, so it passes through the same checks as the named children.
        stored.push_back(TNZelvoExtensions::childWrapperContent(*templates, "card.tnil"));
        for (const auto& bytes : stored) {
            auto opened = sealing == Sealing::sealed ? TNZelvoExtensions::decrypted(bytes, key) : bytes;
            EXPECT_NO_THROW((void)nlohmann::json::parse(text(opened)));
            // A line break followed by two spaces occurs in indented JSON but not in compact JSON,
            // which tells the pretty form apart.
            EXPECT_NE(text(opened).find("\n  "), std::string::npos) << text(opened);
            // Opening with the key is not enough: the stored bytes themselves must not be readable
            // as JSON.
            if (sealing == Sealing::sealed)
                EXPECT_ANY_THROW((void)nlohmann::json::parse(text(bytes)));
        }
        auto hooks = TNZelvoExtensions::childWrapperContent(*folder, "hooks.js");
        EXPECT_EQ(text(sealing == Sealing::sealed ? TNZelvoExtensions::decrypted(hooks, key) : hooks), *element->hooks());
        // Icons, pictures and asset files are never sealed.
        EXPECT_EQ(text(TNZelvoExtensions::childWrapperContent(*TNZelvoExtensions::childWrapper(*folder, "assets"), "card.css")), ".card {}");
    }
}

TEST(ElementWriter, EdgeCases)
{
    auto key = randomKey();

    // An empty identifier fails before a folder exists.
    Element unnamed(elementInfo(""), Element::Contents {}, key);
    // Caught by hand rather than with EXPECT_THROW, because the kind of the error is checked too.
    try {
        unnamed.makeFileWrapper(Sealing::sealed);
        ADD_FAILURE() << "no error";
    } catch (const Element::ElementError& error) {
        EXPECT_EQ(error.kind(), Element::ElementError::Kind::invalidIdentifier);
    }
    // A refused write must not leave the element with a half-made folder.
    EXPECT_EQ(unnamed.wrapper(), nullptr);

    // An identifier that would leave the components folder.
    Element escaping(elementInfo("../card"), Element::Contents {}, key);
    // Unlike the empty identifier, this one is refused with a PackFormatError.
    EXPECT_THROW(escaping.makeFileWrapper(Sealing::plain), PackFormatError);

    // Nothing held, nothing written: no script, no schema, no catalogue, no icons.
    Element::Contents bare;
    // An empty context is still something held: defaultValues must be written below, while the
    // children that were never set must not appear.
    bare.defaultValues = TNZelvoIL::Context::make({});
    Element empty(elementInfo(), std::move(bare), key);
    auto folder = empty.makeFileWrapper(Sealing::plain);
    for (auto name : { "hooks.js", "propertyInfo", "aiPropertyInfo", "icon.pdf", "paletteIcon.pdf" })
        EXPECT_FALSE(TNZelvoExtensions::contains(*folder, name)) << name;
    EXPECT_TRUE(TNZelvoExtensions::contains(*folder, "defaultValues"));

    // An icon that is a symbolic link is never stored.
    Element::Contents linked;
    linked.iconWrapper = Platform::FileWrapper::symbolicLink("/etc/passwd");
    Element withLink(elementInfo(), std::move(linked), key);
    try {
        withLink.makeFileWrapper(Sealing::plain);
        ADD_FAILURE() << "no error";
    } catch (const PackFormatError& error) {
        EXPECT_EQ(error.kind(), PackFormatError::Kind::symbolicLink);
        // The error names the path from the root of the pack, under the name the icon would have
        // been stored as.
        EXPECT_EQ(error.name(), "components/card/icon.pdf");
    }
    EXPECT_EQ(withLink.wrapper(), nullptr);
}

TEST(ElementWriter, AReadElementWrittenAgainKeepsOneChildPerNameAndReadsBackEqual)
{
    for (auto sealing : bothSealings) {
        SCOPED_TRACE(sealingName(sealing));
        ElementSpec spec;
        spec.assets = { "card.css" };
        spec.customLibraries = { "js/slider.js" };
        // This element already lies over a folder, unlike the converted one, so the write below
        // meets existing children.
        auto element = makeElement(spec, sealing);
        element->setHooksSealing(sealing);
        // Taken before the write, which changes this same folder in place; afterwards there would
        // be nothing left to compare with.
        auto before = childrenOf(*element);
        auto folder = element->wrapper()->wrapper();
        // Holds the wrapper object and not just its bytes, so the later comparison tells a kept
        // file from one replaced by equal content.
        auto il = TNZelvoExtensions::childWrapper(*TNZelvoExtensions::childWrapper(*folder, "templates"), "card.tnil");
        // Reads the folder anew on each call. A child added a second time would show up as a
        // further name.
        auto names = [&] {
            std::vector<std::string> all;
            for (const auto& [name, child] : folder->fileWrappers())
                all.push_back(name);
            return all;
        };
        auto namesBefore = names();

        // The second write must reuse the existing folder and return that very object.
        EXPECT_EQ(element->makeFileWrapper(sealing), folder);
        EXPECT_EQ(names(), namesBefore);
        // The compiled template already present is kept as it was.
        EXPECT_EQ(TNZelvoExtensions::childWrapper(*TNZelvoExtensions::childWrapper(*folder, "templates"), "card.tnil"), il);
        // Read through a fresh element without contents, so the comparison covers what the folder
        // holds and not what the written element still has in memory.
        EXPECT_EQ(childrenOf(*readBack(element, folder, sealing)), before);
    }
}
