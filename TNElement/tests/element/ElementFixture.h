/*
 * Builds complete elements for tests from a short description. A spec lists templates, assets,
 * libraries and JSON texts; buildElementFolder turns it into a folder through the wrapper's own
 * writers, and makeElement opens that folder as an element with the same random key. Every default
 * can be replaced or switched off, so a test states just what differs from an ordinary element.
 */
#pragma once

#include "../pack/PackTestSupport.h"

#include "TNElement/Element.h"
#include "TNElement/ElementFileWrapper.h"
#include "TNElement/PackChildren.h"
#include "TNElement/PropertyGroup.h"

#include <TNZelvoExtensions/FileWrapperHelpers.h>
#include <TNZelvoExtensions/TNZelvoEncryption.h>
#include <TNZelvoIL/Context.h>

#include <Platform/Base64.h>
#include <Platform/JSONCoding.h>

#include <optional>
#include <string>
#include <vector>

namespace TNElementTests {

inline std::string base64(std::string_view text)
{
    return Platform::base64Encoded(Platform::dataFromString(text));
}

// This property, the default value and the catalogue entry below all refer to "color", so renaming
// it in one place means changing the others, along with the tests that expect red.
inline const char* propertyInfoJSON = R"({"groups": [{"title": "Style", "icon": "paintbrush", "properties": [
    {"identifier": "P1", "title": "Colour", "propertyName": "color", "responsive": false, "kind": "themeColor", "themeColor": {"propertyName": "color"}}]}]})";
inline const char* defaultValuesJSON = R"({"values": {"color": {"S": "red"}}})";
inline const char* catalogueJSON = R"({"entries": [{"alias": "colour", "canonical": "color", "domain": "themeColor"}]})";

// A function rather than a constant, because the default item's value has to be encoded to Base64
// and spliced between two pieces of raw text.
inline std::string collectionsJSON()
{
    return R"({"collections": [{"_identifier": "rows", "_title": "Rows", "_groups": [], "_defaultItems": [{"title": ")" + base64(R"({"S": "Hi"})") + R"("}]}]})";
}

/// One template record of a fixture element: its IL file holds `segments`.
struct TemplateSpec {
    std::string filename;
    TNElement::Template::FileType type = TNElement::Template::FileType::html;
    TNElement::Template::FileScope scope = TNElement::Template::FileScope::each;
    // A JSON array that is pasted into the IL file as it stands, so it has to be valid JSON by
    // itself.
    std::string segments = R"([{"text": "<p>card</p>"}])";
};

/// What a fixture element folder holds; every child is present unless switched off.
struct ElementSpec {
    std::vector<TemplateSpec> templates { { "card" } };
    // When false, the folder is removed after the templates were recorded, so templateInfo still
    // lists files that are no longer there. The assets and libraries switches work the same way.
    bool templatesFolder = true;
    std::vector<std::string> assets;
    bool assetsFolder = true;
    std::vector<std::string> customLibraries;
    bool librariesFolder = true;
    // Resetting this or one of the optional texts below leaves the corresponding child out of the
    // folder altogether.
    std::optional<std::string> propertyInfo = propertyInfoJSON;
    std::optional<std::string> defaultValues = defaultValuesJSON;
    std::optional<std::string> catalogue = catalogueJSON;
    std::optional<std::string> collections = collectionsJSON();
    std::optional<std::string> hooks = "export function onRender() {}";
};

template <typename T>
T decodeJSON(std::string_view json)
{
    return Platform::JSONDecoder().decode<T>(json);
}

/// The element folder, written through the element wrapper's writers.
inline std::shared_ptr<TNElement::ElementFileWrapper> buildElementFolder(const ElementSpec& spec, const TNZelvoExtensions::EncryptionKey& key, TNElement::Sealing sealing, const std::string& identifier = "card")
{
    using namespace TNElement;
    // The new wrapper already holds its empty subfolders, so the lookups below find them without
    // creating anything.
    auto folder = std::make_shared<ElementFileWrapper>(identifier, key);
    auto& root = *folder->wrapper();

    TemplateInfo templateInfo;
    auto templatesFolder = TNZelvoExtensions::childWrapper(root, ElementFileWrapper::templatesFilename);
    // Inside this loop the name spec means one template and hides the parameter. After the loop it
    // means the whole element again.
    for (const auto& spec : spec.templates) {
        auto record = std::make_shared<Template>(spec.filename, spec.type, spec.scope, std::vector<TNZelvoIL::ContainerMeta> {});
        // With the default segments this gives {"converter": {"version": "1"}, "segments":
        // [{"text": "<p>card</p>"}]}.
        std::string il = R"({"converter": {"version": "1"}, "segments": )" + spec.segments + "}";
        Platform::Data bytes = Platform::dataFromString(il);
        // IL files are put straight into the subfolder instead of going through a writer that
        // takes the sealing mode, so they have to be encrypted here.
        if (sealing == Sealing::sealed)
            bytes = TNZelvoExtensions::encrypted(bytes, key);
        setChild(*templatesFolder, record->ilFilename(), Platform::FileWrapper::regularFile(std::move(bytes)));
        templateInfo.templates.push_back(record);
    }
    folder->setTemplateInfo(templateInfo, sealing);
    if (!spec.templatesFolder)
        root.removeFileWrapper(*templatesFolder);

    AssetInfo assetInfo;
    auto assetsFolder = TNZelvoExtensions::childWrapper(root, ElementFileWrapper::assetsFilename);
    for (const auto& name : spec.assets) {
        assetInfo.assets.push_back(std::make_shared<Asset>(name, true, "text/css", true));
        // The asset's content is stored plain in either mode; only the assets list written below
        // follows the sealing.
        setChild(*assetsFolder, name, Platform::FileWrapper::regularFile(Platform::dataFromString("body {}")));
    }
    folder->setAssetInfo(assetInfo, sealing);
    if (!spec.assetsFolder)
        root.removeFileWrapper(*assetsFolder);

    LibraryInfo libraryInfo;
    auto librariesFolder = TNZelvoExtensions::childWrapper(root, ElementFileWrapper::librariesFilename);
    for (const auto& name : spec.customLibraries) {
        libraryInfo.custom.push_back(std::make_shared<CustomLibrary>(name, name, CustomLibrary::Scope::page, CustomLibrary::FileType::js, true));
        // A library name may be a path, of which only the last part names the file: "js/a.js" is
        // stored as "a.js", while the record keeps the full name. The content stays plain in both
        // modes.
        setChild(*librariesFolder, lastPathComponent(name), Platform::FileWrapper::regularFile(Platform::dataFromString("let a = 1;")));
    }
    // Added whatever the spec says, so the library list has one standard entry even when no custom
    // library is asked for.
    libraryInfo.standard.push_back(std::make_shared<StandardLibrary>(BuiltInLibrary::fontAwesome));
    folder->setLibraryInfo(libraryInfo, sealing);
    if (!spec.librariesFolder)
        root.removeFileWrapper(*librariesFolder);

    // The text is decoded first and then written from the resulting value, so a malformed spec
    // throws here, before an element exists.
    if (spec.propertyInfo)
        folder->setPropertyInfo(*decodeJSON<std::shared_ptr<const PropertyInfo>>(*spec.propertyInfo), sealing);
    if (spec.defaultValues)
        folder->setDefaultValues(*decodeJSON<std::shared_ptr<TNZelvoIL::Context>>(*spec.defaultValues), sealing);
    if (spec.catalogue)
        folder->setAIPropertyInfo(decodeJSON<MCPCuratedCatalog>(*spec.catalogue), sealing);
    if (spec.collections)
        folder->setCollectionInfo(decodeJSON<CollectionInfo>(*spec.collections), sealing);
    if (spec.hooks)
        folder->setHooks(*spec.hooks, sealing);
    return folder;
}

inline std::shared_ptr<TNElement::ElementInfo> elementInfo(std::string identifier = "card", std::string title = "Card")
{
    auto info = std::make_shared<TNElement::ElementInfo>();
    info->identifier = std::move(identifier);
    info->title = std::move(title);
    info->group = "Basics";
    return info;
}

/// A fresh element over a fresh folder built from the spec.
inline std::shared_ptr<TNElement::Element> makeElement(const ElementSpec& spec, TNElement::Sealing sealing, std::optional<Platform::URL> url = std::nullopt)
{
    // One key per call, shared by the folder and the element; separate keys would leave the sealed
    // children unreadable.
    auto key = randomKey();
    return std::make_shared<TNElement::Element>(elementInfo(), std::move(url), buildElementFolder(spec, key, sealing), key);
}

// For loops that run the same checks on both stored forms, with sealingName telling in a failure
// message which one was active.
inline const TNElement::Sealing bothSealings[] { TNElement::Sealing::plain, TNElement::Sealing::sealed };

inline const char* sealingName(TNElement::Sealing sealing)
{
    return sealing == TNElement::Sealing::sealed ? "sealed" : "plain";
}

}
