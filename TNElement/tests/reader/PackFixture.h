/*
 * Builds a complete pack package in memory and offers helpers to look up, replace or remove
 * entries in it. Tests call buildPack with a key and a sealing, change the returned tree through
 * the helpers, then read it or write it to disk. Names, counts and texts chosen here are expected
 * literally by the tests that include it, so a change here has to be followed there.
 */
#pragma once

#include "../element/ElementFixture.h"

#include "TNElement/Pack.h"
#include "TNElement/PackChildren.h"
#include "TNElement/PackInfo.h"
#include "TNElement/PackTheme.h"

#include <TNZelvoExtensions/TNProjectFiles.h>
#include <TNZelvoExtensions/TNResources.h>

namespace TNElementTests {

// These are the plain texts of sealed files, shared so that tests can compare decrypted bytes with
// them. inline lets several source files include the header without duplicate definitions.
inline const char* themeDocumentJSON = R"({"name": "Ocean", "colors": []})";
inline const char* descriptionsJSON = R"({"hero": "A large heading"})";
inline const char* prefabTemplateJSON = R"({"nodes": ["hero"]})";

// Encrypts the text with the key when sealing is sealed and otherwise returns its bytes as they
// are, so one call serves both variants of a pack.
inline Platform::Data maybeSealed(std::string_view text, const TNZelvoExtensions::EncryptionKey& key, TNElement::Sealing sealing)
{
    auto bytes = Platform::dataFromString(text);
    return sealing == TNElement::Sealing::sealed ? TNZelvoExtensions::encrypted(bytes, key) : bytes;
}

inline Platform::Data pngPixel()
{
    return Platform::Image(1, 1, { 0, 0, 255, 255 }).pngData();
}

/// A pack package with one of everything: an element "card" with every child, a theme "ocean", a shared
/// asset "site.css", a shared template "footer", a prefab tree with the item "hero", a project list with
/// one project, template descriptions and an empty resource library; sealed or plain throughout.
inline std::shared_ptr<Platform::FileWrapper> buildPack(const TNZelvoExtensions::EncryptionKey& key, TNElement::Sealing sealing)
{
    using namespace TNElement;
    using TNZelvoExtensions::TNGenericItem;
    // PackWrapper supplies the root and its standard folders; root is a reference into it and is
    // valid while pack exists.
    PackWrapper pack(key);
    auto& root = *pack.wrapper();
    // The result is dereferenced directly at its uses, so name must be a folder that PackWrapper
    // has already created.
    auto folder = [&](std::string_view name) { return TNZelvoExtensions::childWrapper(root, name); };

    PackInfo info;
    info.identifier = "com.example.pack";
    info.author = "Ann";
    info.version = 2;
    info.build = 7;
    auto elementInfo = TNElementTests::elementInfo();
    // The pack's own help URL is expected to come from here; no other record sets one.
    elementInfo->helpURL = Platform::URL::fileURL("/help/card");
    info.components.push_back(elementInfo);
    // The folder's name has to equal the element's identifier, since reading looks under
    // components/card.
    setChild(*folder("components"), "card", buildElementFolder({}, key, sealing)->wrapper());
    // "missing" has no element on purpose: reading must skip it and leave one entry in the group.
    info.groups["basics"] = PackGroup { "Basics", { "card", "missing" } };
    info.features = std::vector<PackFeature> { PackFeature::tailwind };

    auto theme = std::make_shared<PackTheme>();
    theme->identifierValue = "ocean";
    theme->titleValue = "Ocean";
    theme->tailwindVersion = "v4";
    info.themes.push_back(theme);
    auto themeFolder = Platform::FileWrapper::directory();
    setChild(*themeFolder, "themeData", Platform::FileWrapper::regularFile(maybeSealed(themeDocumentJSON, key, sealing)));
    // Images and the shared style sheet are stored plain in both variants; only the documents go
    // through maybeSealed.
    setChild(*themeFolder, "icon.png", Platform::FileWrapper::regularFile(pngPixel()));
    setChild(*folder("themes"), "ocean", themeFolder);

    info.assets.push_back(std::make_shared<PackShared::Asset>("site.css", "text/css"));
    setChild(*folder("componentAssets"), "site.css", Platform::FileWrapper::regularFile(Platform::dataFromString("body { margin: 0 }")));
    info.templates.push_back(std::make_shared<PackShared::Template>("footer", Template::FileType::html, Template::FileScope::bodyEnd));
    // The file name is the template's identifier plus .tnil.
    setChild(*folder("componentTemplates"), "footer.tnil", Platform::FileWrapper::regularFile(maybeSealed(sampleILJSON, key, sealing)));
    info.resources = std::make_shared<TNZelvoExtensions::TNResources>();
    // Writes the records gathered in info so far, so additions to info belong above this call.
    pack.setPackInfo(info, sealing);

    auto prefabs = TNElementPackProtocol::Node::folder("Prefabs");
    // Both nodes are stored expanded so that a test can see them collapsed after reading.
    prefabs->expanded = true;
    auto hero = TNElementPackProtocol::Node::makeItem(TNGenericItem("hero", TNGenericItem::Kind::prefab), "Hero");
    hero->expanded = true;
    prefabs->append(hero);
    // The prefab tree is sealed in every case.
    pack.setGenericNode(prefabs, TNGenericItem::Kind::prefab, Sealing::sealed);
    // The item's content lies in templates/hero/template, apart from the tree, which holds only
    // the item's name and title.
    auto heroFolder = Platform::FileWrapper::directory();
    setChild(*heroFolder, "template", Platform::FileWrapper::regularFile(maybeSealed(prefabTemplateJSON, key, sealing)));
    setChild(*folder("templates"), "hero", heroFolder);

    TNZelvoExtensions::TNProjectFiles projects;
    // The first and last fields are the names of the two files stored in the projects folder
    // below.
    projects.projects.push_back({ "Shop.zip", "Shop", "A shop", "shop.png" });
    pack.setProjectsInfo(projects, sealing);
    setChild(*folder("projects"), "Shop.zip", Platform::FileWrapper::regularFile(maybeSealed("PK", key, sealing)));
    setChild(*folder("projects"), "shop.png", Platform::FileWrapper::regularFile(pngPixel()));

    pack.setTemplateDescriptions(Platform::dataFromString(descriptionsJSON), sealing);
    // The returned pointer shares ownership of the tree, which therefore outlives the local
    // PackWrapper.
    return pack.wrapper();
}

/// The entry at a path of names below the root (null when missing).
inline std::shared_ptr<Platform::FileWrapper> entry(const Platform::FileWrapper& root, const std::vector<std::string>& path)
{
    // Stays null for an empty path, so the root itself is never returned. Later it owns the folder
    // that the raw pointer below refers to.
    std::shared_ptr<Platform::FileWrapper> current;
    const Platform::FileWrapper* folder = &root;
    for (const auto& name : path) {
        current = TNZelvoExtensions::childWrapper(*folder, name);
        // A missing folder halfway ends the search the same way as a missing last entry.
        if (!current)
            return nullptr;
        folder = current.get();
    }
    return current;
}

/// Replaces the file at the path with new bytes.
inline void replaceFile(Platform::FileWrapper& root, const std::vector<std::string>& path, Platform::Data bytes)
{
    // The path needs at least one name, and the folders above the last one must exist. For {
    // "themes", "ocean", "themeData" } the parent is themes/ocean; a single name has an empty
    // parent path and means a child of the root.
    std::vector<std::string> parentPath(path.begin(), path.end() - 1);
    auto parent = parentPath.empty() ? std::shared_ptr<Platform::FileWrapper>() : entry(root, parentPath);
    TNElement::setChild(parent ? *parent : root, path.back(), Platform::FileWrapper::regularFile(std::move(bytes)));
}

/// Removes the entry at the path.
inline void removeEntry(Platform::FileWrapper& root, const std::vector<std::string>& path)
{
    std::vector<std::string> parentPath(path.begin(), path.end() - 1);
    auto parent = parentPath.empty() ? std::shared_ptr<Platform::FileWrapper>() : entry(root, parentPath);
    auto& folder = parent ? *parent : root;
    // A name that is not there is ignored, so removing it twice does no harm.
    if (auto child = TNZelvoExtensions::childWrapper(folder, path.back()))
        folder.removeFileWrapper(*child);
}

}
