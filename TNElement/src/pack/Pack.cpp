/*
 * Loads a whole pack from a folder tree into a Pack. The root and the links are checked first,
 * then the pack information is decoded, and its lists drive the rest: each listed element, theme,
 * asset and template must have its entry in the tree, or the load throws. Resources, projects,
 * prefabs and descriptions are optional and are taken when present. The pack is handed out only
 * after the last step, so a failed load leaves the caller with an exception and no partly filled
 * object.
 */
#include "TNElement/Pack.h"

#include "ChildDecoding.h"

#include "TNElement/PackChildren.h"

#include <TNZelvoExtensions/FileWrapperHelpers.h>
#include <TNZelvoExtensions/TNResource.h>
#include <TNZelvoExtensions/TNResources.h>

namespace TNElement {

namespace {

using Platform::FileWrapper;
using Node = TNElementPackProtocol::Node;

// Only the texts for a missing element and a missing wrapper use the name; the others are fixed,
// and the name is then kept in the error object alone.
std::string errorText(Pack::ElementPackError::Kind kind, const std::string& name)
{
    using Kind = Pack::ElementPackError::Kind;
    switch (kind) {
    case Kind::missingElement: return "The pack has no element \"" + name + "\"";
    case Kind::missingComponents: return "The pack has no \"components\" folder";
    case Kind::missingFileWrapper: return "The pack has no \"" + name + "\"";
    case Kind::missingThemes: return "The pack has no \"themes\" folder";
    case Kind::missingAssets: return "The pack has no \"componentAssets\" folder";
    case Kind::missingTemplates: return "The pack has no \"componentTemplates\" folder";
    case Kind::missingResources: return "The pack has no resources";
    }
    return {};
}

/// The path of an item below the package, from its name and its folder's path; made only for an error.
struct ItemPath {
    // Points at the path of the enclosing folder, which lives on the stack of the calling
    // refuseLinks(), so a path must not outlive that call. Null marks the root.
    const ItemPath* folder;
    std::string_view name;

    // The root has no name of its own and is left out. For "icon.png" in "components" below the
    // root, the folder has a folder itself, so its text "components" comes first and the result is
    // "components/icon.png".
    std::string text() const { return folder && folder->folder ? folder->text() + "/" + std::string(name) : std::string(name); }
};

/// A package holds folders and files only: a link could lead anywhere, so none is taken.
void refuseLinks(const FileWrapper& wrapper, const ItemPath& path)
{
    for (const auto& [name, child] : wrapper.fileWrappers()) {
        const ItemPath childPath { &path, name };
        // Tested before the folder check, so the walk does not descend into a link. The first link
        // found ends the load.
        if (child->isSymbolicLink())
            throw PackFormatError(PackFormatError::Kind::symbolicLink, childPath.text());
        if (child->isDirectory())
            refuseLinks(*child, childPath);
    }
}

std::string joined(const std::string& path, std::string_view name)
{
    // An empty parent path means the root, and the name then stands alone without a leading slash.
    return path.empty() ? std::string(name) : path + "/" + std::string(name);
}

/// The named child folder; null when missing. Throws PackFormatError for a file in its place.
std::shared_ptr<FileWrapper> folderChild(const FileWrapper& parent, std::string_view name, const std::string& parentPath)
{
    // Absence and a wrong kind are kept apart: the caller decides whether a missing folder is an
    // error, while a file in its place always is one.
    auto child = childNamed(parent, name);
    if (child && !child->isDirectory())
        throw PackFormatError(PackFormatError::Kind::wrongKind, joined(parentPath, name));
    return child;
}

/// The named child file; null when missing. Throws PackFormatError for a folder in its place.
std::shared_ptr<FileWrapper> fileChild(const FileWrapper& parent, std::string_view name, const std::string& parentPath)
{
    auto child = childNamed(parent, name);
    if (child && !child->isRegularFile())
        throw PackFormatError(PackFormatError::Kind::wrongKind, joined(parentPath, name));
    return child;
}

}

Pack::ElementPackError::ElementPackError(Kind kind, std::string name)
    : std::runtime_error(errorText(kind, name))
    , kind_(kind)
    , name_(std::move(name))
{
}

Pack::PackError::PackError(Kind kind)
    : std::runtime_error("The pack has no package to read the item from")
    , kind_(kind)
{
}

std::shared_ptr<Pack> Pack::load(const Platform::URL& url, const TNZelvoExtensions::EncryptionKey& encryptionKey)
{
    return read(FileWrapper::read(url), url, encryptionKey);
}

std::shared_ptr<Pack> Pack::read(std::shared_ptr<FileWrapper> root, std::optional<Platform::URL> url, const TNZelvoExtensions::EncryptionKey& encryptionKey)
{
    // refuseLinks() looks at children only, so the root needs its own check. The link test here
    // just selects which error is reported.
    if (!root->isDirectory())
        throw PackFormatError(root->isSymbolicLink() ? PackFormatError::Kind::symbolicLink : PackFormatError::Kind::wrongKind, root->preferredFilename().value_or("."));
    // Runs before any child is looked up by name, so the steps below do not meet a link.
    refuseLinks(*root, ItemPath { nullptr, {} });

    std::shared_ptr<Pack> pack(new Pack());
    pack->url_ = std::move(url);
    pack->encryptionKey_ = encryptionKey;
    pack->wrapper_ = std::make_shared<PackWrapper>(root, encryptionKey);

    auto infoFile = fileChild(*root, PackWrapper::packInfoFilename, {});
    if (!infoFile)
        throw TNZelvoExtensions::FileWrapperError::fileNotFound(std::string(PackWrapper::packInfoFilename));
    // decodeChild reports here how the pack information was stored; the elements take this over
    // for their hooks further down.
    bool sealed = false;
    // fileChild has made sure this is a regular file, which is why its contents are dereferenced
    // without a test. The same holds for the other files read below.
    pack->info_ = detail::decodeChild<PackInfo>(*infoFile->regularFileContents(), encryptionKey, std::string(PackWrapper::packInfoFilename), &sealed);
    const auto& info = pack->info_;

    // A list that is present but unreadable fails the load: taking it as absent would hide tampering.
    if (auto projects = fileChild(*root, PackWrapper::projectsInfoFilename, {}))
        pack->projectFiles_ = detail::decodeChild<std::optional<TNZelvoExtensions::TNProjectFiles>>(*projects->regularFileContents(), encryptionKey, std::string(PackWrapper::projectsInfoFilename));

    for (const auto& elementInfo : info.components) {
        // The identifier comes from decoded data and is about to name a folder, so it is checked
        // before the lookup.
        const auto& identifier = checkedChildName(elementInfo->identifier);
        // Looked up inside the loop, so a pack that lists no elements needs no such folder.
        // Themes, assets and templates follow the same pattern.
        auto components = folderChild(*root, PackWrapper::componentsFilename, {});
        if (!components)
            throw ElementPackError(ElementPackError::Kind::missingComponents, std::string(PackWrapper::componentsFilename));
        std::string path = joined(std::string(PackWrapper::componentsFilename), identifier);
        auto folder = folderChild(*components, identifier, std::string(PackWrapper::componentsFilename));
        if (!folder)
            throw ElementPackError(ElementPackError::Kind::missingFileWrapper, path);
        // A pack read without a URL gives its elements none either.
        std::optional<Platform::URL> elementURL;
        if (pack->url_)
            elementURL = pack->url_->appendingPathComponent(PackWrapper::componentsFilename).appendingPathComponent(identifier);
        auto element = std::make_shared<Element>(elementInfo, elementURL, std::make_shared<ElementFileWrapper>(folder, encryptionKey), encryptionKey);
        // Otherwise the element keeps the setting it was constructed with.
        if (sealed)
            element->setHooksSealing(Sealing::sealed);
        // If an identifier is listed twice, the later entry replaces the earlier one. The other
        // maps filled below behave the same way.
        pack->components_.insert_or_assign(identifier, std::move(element));
    }

    for (const auto& theme : info.themes) {
        const auto& identifier = checkedChildName(theme->identifierValue);
        auto themes = folderChild(*root, PackWrapper::themesFilename, {});
        if (!themes)
            throw ElementPackError(ElementPackError::Kind::missingThemes, std::string(PackWrapper::themesFilename));
        std::string path = joined(std::string(PackWrapper::themesFilename), identifier);
        auto folder = folderChild(*themes, identifier, std::string(PackWrapper::themesFilename));
        if (!folder)
            throw ElementPackError(ElementPackError::Kind::missingFileWrapper, path);
        // A theme is complete only with both its icon and its data, so either one missing ends the
        // load.
        auto icon = fileChild(*folder, "icon.png", path);
        if (!icon)
            throw ElementPackError(ElementPackError::Kind::missingFileWrapper, joined(path, "icon.png"));
        auto data = fileChild(*folder, "themeData", path);
        if (!data)
            throw ElementPackError(ElementPackError::Kind::missingFileWrapper, joined(path, "themeData"));
        // The theme is shared with the pack information, so what is set here is visible through
        // both.
        theme->iconWrapper = icon;
        // The data is opened with the key now and kept as bytes, while the icon stays a wrapper.
        theme->themeDataValue = detail::openChild(*data->regularFileContents(), encryptionKey, joined(path, "themeData"));
        pack->themes_.insert_or_assign(identifier, theme);
    }

    for (const auto& asset : info.assets) {
        auto filename = asset->filename();
        checkedChildName(filename);
        auto assets = folderChild(*root, PackWrapper::componentAssetsFilename, {});
        if (!assets)
            throw ElementPackError(ElementPackError::Kind::missingAssets, std::string(PackWrapper::componentAssetsFilename));
        // Unlike the theme files, an asset is looked up without a test of its kind; only its
        // absence is an error.
        auto file = childNamed(*assets, filename);
        if (!file)
            throw ElementPackError(ElementPackError::Kind::missingFileWrapper, joined(std::string(PackWrapper::componentAssetsFilename), filename));
        asset->setWrapper(file);
        pack->sharedAssets_.insert_or_assign(filename, asset);
    }

    for (const auto& record : info.templates) {
        // A template has two names and both are checked: one is the key in the map, the other the
        // file in the folder.
        checkedChildName(record->filename());
        auto ilFilename = checkedChildName(record->ilFilename());
        auto templates = folderChild(*root, PackWrapper::componentTemplatesFilename, {});
        if (!templates)
            throw ElementPackError(ElementPackError::Kind::missingTemplates, std::string(PackWrapper::componentTemplatesFilename));
        auto file = fileChild(*templates, ilFilename, std::string(PackWrapper::componentTemplatesFilename));
        if (!file)
            throw ElementPackError(ElementPackError::Kind::missingFileWrapper, joined(std::string(PackWrapper::componentTemplatesFilename), ilFilename));
        record->attach(file, encryptionKey);
        pack->sharedTemplates_.insert_or_assign(record->filename(), record);
    }

    // Folder and record are both needed. A folder without a record is ignored, and a record
    // without a folder is left without restored wrappers; neither is an error. Projects are
    // handled alike.
    if (auto resources = folderChild(*root, PackWrapper::resourcesFilename, {}); resources && info.resources)
        info.resources->restoreWrappers(*resources, encryptionKey);
    if (auto projects = folderChild(*root, PackWrapper::projectsFilename, {}); projects && pack->projectFiles_)
        pack->projectFiles_->restoreWrappers(*projects, encryptionKey);

    if (auto prefabs = fileChild(*root, PackWrapper::templateInfoFilename, {})) {
        auto node = detail::decodeChild<std::optional<Node::NodePtr>>(*prefabs->regularFileContents(), encryptionKey, std::string(PackWrapper::templateInfoFilename));
        // The optional may be empty or hold a null node; in both cases the pack simply has no
        // prefab tree.
        if (node && *node) {
            pack->rootPrefabNode_ = *node;
            // The root has no parent, hence null.
            pack->rootPrefabNode_->restoreParent(nullptr);
            // Checking the whole tree now makes a bad identifier fail the load instead of a later
            // request for the item.
            for (const auto& each : pack->rootPrefabNode_->allNodes()) {
                // Item identifiers name the item folders in "templates".
                if (each->item)
                    checkedChildName(each->item->itemIdentifier);
            }
        }
    }

    // Only opened, not decoded: the pack keeps the bytes.
    if (auto descriptions = fileChild(*root, PackWrapper::templateDescriptionsFilename, {}))
        pack->templateDescriptions_ = detail::openChild(*descriptions->regularFileContents(), encryptionKey, std::string(PackWrapper::templateDescriptionsFilename));

    // Resources and prefab nodes start collapsed, whatever state was decoded. This comes after the
    // wrappers and the tree are in place.
    if (info.resources) {
        for (const auto& resource : info.resources->resources())
            resource->setExpanded(false);
    }
    if (pack->rootPrefabNode_) {
        for (const auto& node : pack->rootPrefabNode_->allNodes())
            node->expanded = false;
    }
    return pack;
}

}
