#pragma once

#include "TNElement/Element.h"
#include "TNElement/PackInfo.h"
#include "TNElement/PackTheme.h"
#include "TNElement/PackWrapper.h"
#include "TNElement/TNElementPackProtocol.h"

#include <TNZelvoExtensions/TNOwnership.h>
#include <TNZelvoExtensions/TNProjectFiles.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace TNElement {

namespace Dev {
struct PackSource;
}

/// A published pack in memory: its information, elements, themes, shared templates and assets, prefab
/// tree, project list and template descriptions, with the package it was read from.
///
/// Reading takes the whole package into memory (links are kept as links, never followed; nothing outside
/// the package is read), then checks it and decodes the information, the project list, the prefab tree,
/// the template descriptions and every theme's data. Element children and shared compiled templates are
/// read on first use. Reading writes nothing and stops at the first error: no pack is made.
///
/// Not changed after it is read; any thread may read it.
class Pack final : public TNElementPackProtocol, public TNZelvoExtensions::TNResourcesOwnership, public TNZelvoExtensions::TNPrefabOwnership {
public:
    using Info = PackInfo;

    class ElementPackError : public std::runtime_error {
    public:
        /// The reader raises missingComponents, missingFileWrapper, missingThemes, missingAssets and
        /// missingTemplates.
        enum class Kind { missingElement, missingComponents, missingFileWrapper, missingThemes, missingAssets, missingTemplates, missingResources };
        /// `name` is the entry's path inside the package.
        ElementPackError(Kind kind, std::string name);
        Kind kind() const { return kind_; }
        const std::string& name() const { return name_; }

    private:
        Kind kind_;
        std::string name_;
    };

    class PackError : public std::runtime_error {
    public:
        enum class Kind { missingWrapper };
        explicit PackError(Kind kind);
        Kind kind() const { return kind_; }

    private:
        Kind kind_;
    };

    /// The published form of a dev pack, in memory: every element whose information does not turn `deploy`
    /// off (an element that fails to convert is left out; it reported its failure through `callback`), the
    /// shared assets (a file that cannot be read has no wrapper, and the writer refuses it), the shared
    /// templates, every theme not turned off, the project list, the resource library and prefab tree (the
    /// dev pack's own objects), the template descriptions, and the dev folders of prefab items, resources
    /// and projects (created in the dev pack's folder when missing). Identifier, author ("Unknown author"
    /// when absent) and version (0 when absent) come from the dev information, the build from `build`.
    /// Throws TNDevError: invalidDevPack without information, duplicateSharedTemplateName for two shared
    /// templates with one base name, invalidTemplate for a shared template that did not compile,
    /// missingThemeInfo, missingThemeData, missingThemeTitle; std::filesystem::filesystem_error for a
    /// theme icon that cannot be read.
    static std::shared_ptr<Pack> make(const Dev::PackSource& devPack, std::int64_t build, const TNZelvoExtensions::EncryptionKey& encryptionKey,
        const std::function<void(Dev::ConverterCallbackType, const Dev::ElementSource&, std::exception_ptr)>& callback = {});

    /// Reads the package at the URL. Throws std::filesystem::filesystem_error when it cannot be read;
    /// otherwise as read().
    static std::shared_ptr<Pack> load(const Platform::URL& url, const TNZelvoExtensions::EncryptionKey& encryptionKey);
    /// Reads a package already in memory; `url` is where it lives (element locations and paths derive
    /// from it). Throws:
    /// - Platform::DecodingError naming the child when a present JSON child (or theme data, template
    ///   descriptions) neither opens with the key nor reads as plain JSON;
    /// - TNZelvoExtensions::FileWrapperError (fileNotFound) without "packInfo";
    /// - ElementPackError for a listed element, theme, asset or template whose entry is missing;
    /// - PackFormatError for a symbolic link anywhere, an entry of the wrong kind, or a listed name that
    ///   is no child name;
    /// - the resource library's and the project list's errors.
    static std::shared_ptr<Pack> read(std::shared_ptr<Platform::FileWrapper> root, std::optional<Platform::URL> url, const TNZelvoExtensions::EncryptionKey& encryptionKey);

    /// The root folder of a package holding the pack, for the caller to save with FileWrapper::write
    /// (sealed with the pack's key when asked; the prefab tree "templateInfo" is sealed always). A pack
    /// read from a package is written into that package: its "packInfo" and element folders stay as they
    /// are, compiled templates and shared asset files already present are kept, other children of the
    /// same names are replaced. Collapses the resource library and the prefab tree first. Throws, and
    /// stops at, the first error: ElementPackError (missingFileWrapper, naming it) for a listed shared
    /// asset without its file; TNDevError missingThemeData or missingThemeIcon; PackFormatError for a
    /// name that is no child name or a file that is a symbolic link; the element writer's, encoding,
    /// sealing, compiled-template and project-archive errors. The returned folder then holds what was
    /// added before the error and must not be saved.
    std::shared_ptr<Platform::FileWrapper> makeFileWrapper(Sealing sealing);

    const PackInfo& info() const { return info_; }
    const TNZelvoExtensions::EncryptionKey& encryptionKey() const { return encryptionKey_; }
    const std::shared_ptr<PackWrapper>& wrapper() const { return wrapper_; }
    const std::map<std::string, std::shared_ptr<Element>>& elements() const { return components_; }
    const std::map<std::string, std::shared_ptr<PackShared::Template>>& sharedTemplateRecords() const { return sharedTemplates_; }
    const std::map<std::string, std::shared_ptr<PackTheme>>& themeRecords() const { return themes_; }

    // TNElementPackProtocol
    std::string identifier() const override { return info_.identifier; }
    /// The package's last path component with the extension "zelvopack"; the identifier without a location.
    std::string name() const override;
    std::optional<Platform::URL> url() const override { return url_; }
    std::string author() const override { return info_.author; }
    std::int64_t version() const override { return info_.version; }
    std::int64_t build() const override { return info_.build; }
    std::map<std::string, std::shared_ptr<const TNElementProtocol>> components() const override;
    std::map<std::string, std::vector<std::shared_ptr<const TNElementProtocol>>> componentGroups() const override;
    std::map<std::string, std::shared_ptr<const TNGlobalProtocol>> globals() const override { return {}; }
    std::map<std::string, std::vector<std::shared_ptr<const TNGlobalProtocol>>> globalGroups() const override { return {}; }
    std::string componentAssetsPath() const override;
    std::vector<std::shared_ptr<const TNZelvoExtensions::TNAssetPackage>> assetPackages() const override { return {}; }
    std::vector<std::shared_ptr<const TNElementAssetProtocol>> sharedAssets() const override;
    std::vector<std::shared_ptr<const TNElementTemplateProtocol>> sharedTemplates() const override;
    std::map<std::string, std::shared_ptr<const TNThemeProtocol>> themes() const override;
    std::optional<TNZelvoExtensions::TNProjectFiles> projectFiles() const override { return projectFiles_; }
    Node::NodePtr rootPrefabNode() const override { return rootPrefabNode_; }
    std::shared_ptr<TNZelvoExtensions::TNResources> packResources() const override { return info_.resources; }
    /// The template of a prefab item, opened with the key or taken as plain JSON. Throws PackError
    /// (missingWrapper) without a package, for the other kinds, or without a "template" file;
    /// PackWrapperError (missingGenericItem) without the item; Platform::DecodingError naming the file
    /// when it neither opens nor reads as JSON.
    GenericItemContent genericItemContent(const std::string& identifier, TNZelvoExtensions::TNGenericItem::Kind kind) const override;
    std::optional<Platform::Data> templateDescriptions() const override { return templateDescriptions_; }

    // TNResourcesOwnership: a pack offers its library and refuses every change.
    void restoreResourceWrappers() override { }
    void writeResourceFiles(const std::vector<std::shared_ptr<TNZelvoExtensions::TNResource>>&) override { }
    void writeResourcesMetadata() override { }
    void removeResourceFiles(const std::vector<std::shared_ptr<TNZelvoExtensions::TNResource>>&) override { }
    /// The information's library; without one a new empty library (not kept) on every call.
    std::shared_ptr<TNZelvoExtensions::TNResources> resources() const override;
    std::shared_ptr<TNZelvoExtensions::TNResource> resource(const std::string& identifier) const override;
    bool canEditResources() const override { return false; }

    // TNPrefabOwnership
    void writePrefabsJSON() override { }
    void removePrefabFiles(const std::vector<Node::NodePtr>&) override { }
    bool canEditPrefabs() const override { return false; }

private:
    Pack() = default;

    std::optional<Platform::URL> url_;
    TNZelvoExtensions::EncryptionKey encryptionKey_;
    std::shared_ptr<PackWrapper> wrapper_;
    PackInfo info_;
    Node::NodePtr rootPrefabNode_;
    std::map<std::string, std::shared_ptr<Element>> components_;
    std::map<std::string, std::shared_ptr<PackShared::Asset>> sharedAssets_;
    std::map<std::string, std::shared_ptr<PackShared::Template>> sharedTemplates_;
    std::map<std::string, std::shared_ptr<PackTheme>> themes_;
    std::optional<TNZelvoExtensions::TNProjectFiles> projectFiles_;
    std::optional<Platform::Data> templateDescriptions_;
    /// The dev folders of prefab items, resources and projects of a converted pack; empty after reading.
    std::map<TNZelvoExtensions::TNGenericItem::Kind, std::shared_ptr<Platform::FileWrapper>> genericNodeWrappers_;
};

}
