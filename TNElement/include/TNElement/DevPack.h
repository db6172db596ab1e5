#pragma once

#include "TNElement/DevChange.h"
#include "TNElement/DevElement.h"
#include "TNElement/DevPackContext.h"
#include "TNElement/DevPathError.h"
#include "TNElement/TNElementPackProtocol.h"

#include <TNZelvoExtensions/TNOwnership.h>
#include <TNZelvoExtensions/TNProjectFiles.h>

#include <Platform/Cancellable.h>
#include <Platform/Forward.h>
#include <Platform/PassthroughSubject.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace TNZelvoExtensions {
class DirectoryMonitor;
class FileMonitor;
}

namespace TNElement::Dev {

class ChangeQueue;
class Components;
class ThemeFolder;
class Themes;
struct PackSource;

/// "info.json" of a source pack. "identifier" is required; "features" keeps, in order, the words that
/// name a feature and drops the others; a present key of the wrong type fails the whole file. Written as
/// "identifier", the present optional keys, then "features" and "categories" always.
struct DevProjectInfo {
    std::string identifier;
    std::optional<std::string> author;
    std::optional<std::int64_t> version;
    std::optional<std::int64_t> build;
    std::optional<std::string> name;
    std::vector<Feature> features;
    std::vector<std::string> categories;

    bool operator==(const DevProjectInfo&) const = default;
    static DevProjectInfo decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

/// An error of a source pack's own making, with a domain and a code the host shows as they are.
class DevPackError : public std::runtime_error {
public:
    DevPackError(std::string domain, int code, const std::string& description)
        : std::runtime_error(description)
        , domain_(std::move(domain))
        , code_(code)
    {
    }
    const std::string& domain() const { return domain_; }
    int code() const { return code_; }

private:
    std::string domain_;
    int code_;
};

}

namespace TNElement {

using ElementChanges = std::vector<Dev::Change<std::shared_ptr<const TNElementProtocol>>>;
using ThemeChanges = std::vector<Dev::Change<std::shared_ptr<const TNThemeProtocol>>>;

/// The change subjects of a source pack. Subjects keep no value: a subscriber gets what is sent after.
class TNDevPackChangedProtocol {
public:
    virtual ~TNDevPackChangedProtocol() = default;
    /// "info.json" was read again, or is gone.
    virtual const Platform::PassthroughSubject<void>& infoDidChange() const = 0;
    virtual const Platform::PassthroughSubject<ElementChanges>& componentsDidChange() const = 0;
    virtual const Platform::PassthroughSubject<ThemeChanges>& themesDidChange() const = 0;
    /// The project list or the "projects" folder changed.
    virtual const Platform::PassthroughSubject<void>& projectsDidChange() const = 0;
    /// The shared templates, assets or asset packaging rules changed.
    virtual const Platform::PassthroughSubject<void>& sharedTemplatesDidChange() const = 0;
};

/// What the host writes into a source pack folder. Every name and path stays inside the pack folder:
/// one that would leave its folder throws Dev::DevPathError before anything is touched.
class TNDevPackProtocol {
public:
    using ItemKind = TNZelvoExtensions::TNGenericItem::Kind;
    virtual ~TNDevPackProtocol() = default;
    /// The prefab tree as compact JSON (null without one) to "templates.json".
    virtual void writeTemplatesJSON() = 0;
    /// The resource library's metadata to "resources.json".
    virtual void writeResourcesJSON() = 0;
    /// Stores the item under `name` (one path component) in the kind's folder, written beside it and
    /// renamed over what was there: a failed write keeps the stored item.
    virtual void storeItem(const Platform::FileWrapper& item, const std::string& name, ItemKind kind) = 0;
    /// Removes the item when it exists.
    virtual void removeItem(const std::string& name, ItemKind kind) = 0;
    /// Makes the theme folder `identifier` (one path component) in "themes", whole or not at all: "info.json"
    /// with the title and subtitle, "theme.json" (the given document, else the default theme), "icon.png"
    /// when given. Throws Dev::DevPackError ("TNDevPack", 1) when the theme exists, and the file errors.
    virtual void createTheme(const std::string& identifier, const std::optional<std::string>& title,
        const std::optional<std::string>& subTitle, const std::optional<Platform::Data>& themeData,
        const std::optional<Platform::Data>& iconData)
        = 0;
};

}

namespace TNElement::Dev {

/// A live source pack folder: its info, components (elements and shared folder), themes, project list
/// and "projects" folder followed on disk and announced through five subjects; its prefab tree and
/// resource library read once at opening; answered through the pack protocols, and written through the
/// developer operations. One serial executor applies every change of the pack and all its folders.
class Pack : public TNElementPackProtocol,
             public TNDevPackChangedProtocol,
             public TNDevPackProtocol,
             public TNZelvoExtensions::TNResourcesOwnership,
             public TNZelvoExtensions::TNPrefabOwnership,
             public std::enable_shared_from_this<Pack> {
public:
    /// Reads the whole folder before returning and never fails: what does not read is absent or empty.
    /// Nothing is created when the folder does not exist.
    static std::shared_ptr<Pack> open(Platform::URL url);
    ~Pack() override;

    /// The info's identifier, else the folder's name without extension.
    std::string id() const { return identifier(); }
    std::optional<DevProjectInfo> info() const;
    const Platform::URL& packURL() const { return url_; }
    const PackContext& context() const { return context_; }
    /// Present while the "components" folder is.
    std::shared_ptr<Components> componentsFolder() const;
    /// Present while the "themes" folder is.
    std::shared_ptr<Themes> themesFolder() const;
    std::optional<TNZelvoExtensions::TNDevProjectFiles> devProjectFiles() const;
    /// The info's features, none without info.
    std::vector<Feature> packFeatures() const;
    /// Absent without info or without the key.
    std::optional<std::int64_t> infoVersion() const;
    std::optional<std::int64_t> infoBuild() const;
    /// The folder read as one wrapper tree. Throws the file errors.
    std::shared_ptr<Platform::FileWrapper> makeFileWrapper() const;
    /// The pack as the conversion into a packaged pack reads it, taken from the live objects.
    PackSource snapshot() const;

    // TNElementPackProtocol
    std::string identifier() const override;
    std::string name() const override;
    std::optional<Platform::URL> url() const override { return url_; }
    /// "Unknown author" without one.
    std::string author() const override;
    /// 0 when absent (see infoVersion).
    std::int64_t version() const override { return infoVersion().value_or(0); }
    std::int64_t build() const override { return infoBuild().value_or(0); }
    /// Keyed by element folder name.
    std::map<std::string, std::shared_ptr<const TNElementProtocol>> components() const override;
    /// By the elements' info group, "Unknown" without one.
    std::map<std::string, std::vector<std::shared_ptr<const TNElementProtocol>>> componentGroups() const override;
    std::map<std::string, std::shared_ptr<const TNGlobalProtocol>> globals() const override { return {}; }
    std::map<std::string, std::vector<std::shared_ptr<const TNGlobalProtocol>>> globalGroups() const override { return {}; }
    /// The path of "components/shared/assets", whether or not it exists.
    std::string componentAssetsPath() const override;
    /// One package per rule of "assets.json" that has "files"; a file entry without "id" or "path", whose
    /// path leaves the shared assets folder, or that cannot be read is left out.
    std::vector<std::shared_ptr<const TNZelvoExtensions::TNAssetPackage>> assetPackages() const override;
    std::vector<std::shared_ptr<const TNElementAssetProtocol>> sharedAssets() const override;
    std::vector<std::shared_ptr<const TNElementTemplateProtocol>> sharedTemplates() const override;
    /// Keyed by theme folder name.
    std::map<std::string, std::shared_ptr<const TNThemeProtocol>> themes() const override;
    std::optional<TNZelvoExtensions::TNProjectFiles> projectFiles() const override;
    Node::NodePtr rootPrefabNode() const override;
    std::shared_ptr<TNZelvoExtensions::TNResources> packResources() const override { return resources(); }
    /// The "template.json" of a stored prefab; its key is empty (source items are not sealed). `identifier`
    /// may name sub-folders inside the kind's folder. Throws DevPathError, TNDevError (missingItem) for
    /// anything else, and the file errors.
    GenericItemContent genericItemContent(const std::string& identifier, TNZelvoExtensions::TNGenericItem::Kind kind) const override;
    std::optional<Platform::Data> templateDescriptions() const override;

    // TNDevPackChangedProtocol
    const Platform::PassthroughSubject<void>& infoDidChange() const override { return infoDidChange_; }
    const Platform::PassthroughSubject<ElementChanges>& componentsDidChange() const override { return componentsDidChange_; }
    const Platform::PassthroughSubject<ThemeChanges>& themesDidChange() const override { return themesDidChange_; }
    const Platform::PassthroughSubject<void>& projectsDidChange() const override { return projectsDidChange_; }
    const Platform::PassthroughSubject<void>& sharedTemplatesDidChange() const override { return sharedTemplatesDidChange_; }

    // TNDevPackProtocol
    void writeTemplatesJSON() override;
    void writeResourcesJSON() override;
    void storeItem(const Platform::FileWrapper& item, const std::string& name, ItemKind kind) override;
    void removeItem(const std::string& name, ItemKind kind) override;
    void createTheme(const std::string& identifier, const std::optional<std::string>& title,
        const std::optional<std::string>& subTitle, const std::optional<Platform::Data>& themeData,
        const std::optional<Platform::Data>& iconData) override;

    // TNResourcesOwnership
    void restoreResourceWrappers() override;
    /// Each resource and its descendants with file content, under its preferred file name (one path
    /// component) in "resources"; stops at the first failure.
    void writeResourceFiles(const std::vector<std::shared_ptr<TNZelvoExtensions::TNResource>>& resources) override;
    void writeResourcesMetadata() override { writeResourcesJSON(); }
    /// Failed or refused removals are passed over.
    void removeResourceFiles(const std::vector<std::shared_ptr<TNZelvoExtensions::TNResource>>& resources) override;
    std::shared_ptr<TNZelvoExtensions::TNResources> resources() const override;
    std::shared_ptr<TNZelvoExtensions::TNResource> resource(const std::string& identifier) const override;
    bool canEditResources() const override { return true; }

    // TNPrefabOwnership
    void writePrefabsJSON() override { writeTemplatesJSON(); }
    /// Removes the stored item of every non-folder node with an item in the subtrees; stops at the first
    /// failure.
    void removePrefabFiles(const std::vector<Node::NodePtr>& nodes) override;
    bool canEditPrefabs() const override { return true; }

private:
    explicit Pack(Platform::URL url);
    void startMonitoring();
    void folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted);
    void monitorInfo(const Platform::URL& url);
    void infoRead(const DevProjectInfo& info);
    void infoGone(const std::shared_ptr<TNZelvoExtensions::FileMonitor>& monitor);
    void loadComponents(const Platform::URL& url);
    void componentsRemoved();
    void loadThemes(const Platform::URL& url);
    void themesRemoved();
    void monitorProjectsJSON(const Platform::URL& url);
    void monitorProjects();
    enum class Making { makeFolder, readOnly };
    void restoreProjectWrappers(Making making = Making::makeFolder);
    void setRootPrefabNode(Node::NodePtr node);
    void updateRootNames();
    void loadResources();
    std::string packName() const;
    std::filesystem::path kindFolder(ItemKind kind) const;
    std::filesystem::path madeFolder(const char* name) const;

    const Platform::URL url_;
    const PackContext context_;
    const std::unique_ptr<ChangeQueue> changes_;
    Platform::PassthroughSubject<void> infoDidChange_;
    Platform::PassthroughSubject<ElementChanges> componentsDidChange_;
    Platform::PassthroughSubject<void> projectsDidChange_;
    Platform::PassthroughSubject<ThemeChanges> themesDidChange_;
    Platform::PassthroughSubject<void> sharedTemplatesDidChange_;

    mutable std::mutex mutex_;
    std::optional<DevProjectInfo> info_;
    std::shared_ptr<TNZelvoExtensions::DirectoryMonitor> dirMonitor_;
    std::shared_ptr<TNZelvoExtensions::FileMonitor> projectInfoMonitor_;
    std::shared_ptr<Components> components_;
    Platform::AnyCancellable componentsChangeSub_;
    Platform::AnyCancellable sharedTemplatesChangeSub_;
    std::shared_ptr<Themes> themes_;
    Platform::AnyCancellable themesChangeSub_;
    std::shared_ptr<TNZelvoExtensions::FileMonitor> projectFilesMonitor_;
    std::optional<TNZelvoExtensions::TNDevProjectFiles> projectFiles_;
    std::shared_ptr<TNZelvoExtensions::DirectoryMonitor> projectsMonitor_;
    Node::NodePtr rootPrefabNode_;
    std::shared_ptr<TNZelvoExtensions::TNResources> resources_;
};

}
