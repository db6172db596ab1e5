/*
 * Follows one element folder on disk and answers the element protocols from what was last read
 * there. Control starts in make, which builds the object and begins watching. Later changes arrive
 * through folderChanged for the listing, and through read and gone for single files, while
 * templates, assets and collections live in folder objects of their own with one subscription
 * each. What these bring in lands in the fields declared after the mutex, from which readers on
 * other threads take snapshots. Listeners learn of it through three pairs of subjects, for info,
 * templates and properties, each a bare signal and a date.
 */
#pragma once

#include "TNElement/DevElementInfo.h"
#include "TNElement/DevPackContext.h"
#include "TNElement/MCPCuratedCatalog.h"
#include "TNElement/TNDevElementProtocol.h"
#include "TNElement/TNElementProtocol.h"

#include <Platform/Cancellable.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoExtensions {
class DirectoryMonitor;
class FileMonitor;
}

namespace TNElement::Dev {

class AssetsFolder;
// Held by unique_ptr below, whose deleter needs the complete type. The constructor and destructor
// of Element must therefore be defined where ChangeQueue is.
class ChangeQueue;
class CollectionsFolder;
class Properties;
class TemplateFile;
class TemplatesFolder;

/// A feature a source pack asks of the engine for all its elements.
enum class Feature { tailwind, sass };

/// One live element folder of a source pack: its "info.json", "properties.json", "hooks.js", icons,
/// banner layers and its "templates", "assets" and "collections" folders, each read again whenever it
/// changes on disk, and answered through the element protocols. Readers take snapshots from any thread;
/// lists are in URL order.
class Element : public TNElementProtocol, public TNDevElementProtocol, public std::enable_shared_from_this<Element> {
public:
    /// Reads everything present before returning (nothing when the folder is missing).
    static std::shared_ptr<Element> make(Platform::URL url, PackContext context = {});
    ~Element() override;

    // What the pack gives every element; each setter touches the templates pair.
    void setSharedHooksJS(std::optional<std::string> script);
    // Replaces the element's own copy of the list. Components keeps another, so features set there
    // reach this element only once updatePackFeatures passes them on.
    void setPackFeatures(std::vector<Feature> features);
    std::vector<Feature> packFeatures() const;

    // A copy, so a later reload does not alter what the caller holds. Two calls in a row may
    // straddle a reload; take one copy when several fields must agree.
    std::optional<DevElementInfo> info() const;
    // Null until a properties file has been read. The pointee is const and shared, so a caller may
    // go on using it after a reload has put another object in its place.
    std::shared_ptr<const Properties> properties() const;
    /// The element's own hook script; absent without "hooks.js".
    std::optional<std::string> ownHooks() const;
    /// The shared hook script and the element's own, those present, joined with a line feed.
    std::string hooksSource() const;
    // This folder pointer and the two after it start out null, so callers have to test them.
    std::shared_ptr<TemplatesFolder> templatesFolder() const;
    std::shared_ptr<AssetsFolder> assetsFolder() const;
    std::shared_ptr<CollectionsFolder> collectionsFolder() const;
    // Returned by reference without a lock because the pointer is const and stays the same for the
    // element's whole life.
    const std::shared_ptr<ElementLog>& elementLog() const { return elementLog_; }

    // TNElementProtocol.
    std::string uuid() const override { return uuid_; }
    std::string identifier() const override;
    std::string title() const override;
    std::optional<std::string> subTitle() const override;
    std::vector<std::string> tags() const override;
    std::string group() const override;
    std::optional<Platform::URL> helpURL() const override;
    std::optional<Platform::URL> infoURL() const override;
    bool deprecated() const override;
    bool hidden() const override;
    TNZelvoIL::NodeDisplayMode defaultDisplayMode() const override;
    bool requiresPhp() const override;
    std::string pageAssetsPath() const override;
    std::string siteAssetsPath() const override;
    std::optional<Platform::Image> iconImage() const override;
    std::optional<Platform::Image> iconDarkImage() const override;
    std::optional<Platform::Image> paletteIconImage() const override;
    std::optional<Platform::Image> paletteIconDarkImage() const override;
    std::optional<Platform::Data> iconData(IconAppearance appearance, IconPlacement placement) const override;
    std::optional<std::vector<TNZelvoExtensions::BannerLayer>> bannerLayers() const override;
    // Always holds a value, since hooksSource returns a plain string: without either script the
    // result is an empty string, not nullopt. Use ownHooks to find out whether the element has a
    // script of its own.
    std::optional<std::string> hooks() const override { return hooksSource(); }
    std::shared_ptr<const TNZelvoIL::Context> defaultValues() const override;
    std::shared_ptr<TNZelvoIL::Context> defaultContext() const override;
    std::vector<TNZelvoIL::ContainerMeta> containers() const override;
    /// Throws TemplateFileError(badTemplate) for an each-scope template that did not compile.
    std::set<std::string> dropzoneIds(TNZelvoIL::Context& context) const override;
    std::optional<bool> hasDynamicDropzones() const override;
    std::vector<std::shared_ptr<const TNElementTemplateProtocol>> templates() const override;
    std::map<std::string, std::shared_ptr<const TNElementTemplateProtocol>> includes() const override;
    std::vector<std::shared_ptr<const TNElementTemplateProtocol>> pageTemplates() const override;
    std::vector<std::shared_ptr<const TNElementTemplateProtocol>> eachTemplates() const override;
    std::vector<std::shared_ptr<const TNElementTemplateProtocol>> allTemplates() const override { return templates(); }
    std::vector<std::shared_ptr<const TNElementTemplateProtocol>> backendTemplates() const override;
    std::vector<std::shared_ptr<const TNElementAssetProtocol>> assets() const override;
    std::vector<std::shared_ptr<const TNElementStandardLibraryProtocol>> standardLibraries() const override;
    std::vector<std::shared_ptr<const TNElementCustomLibraryProtocol>> customLibraries() const override { return {}; }
    std::shared_ptr<TNRenderOperationProtocol> makeRenderOperation(std::shared_ptr<TNZelvoIL::Context> context) const override;
    std::vector<std::shared_ptr<const TNElementPropertyGroupProtocol>> propertyGroups() const override;
    /// Compiled on every call; prints one "[MCP AI] " line per issue.
    std::optional<MCPCuratedCatalog> mcpCuratedCatalog() const override;
    std::vector<std::shared_ptr<const TNElementCollectionProtocol>> collections() const override;
    std::shared_ptr<const TNElementCollectionProtocol> collection(const std::string& identifier) const override;
    /// Prints "DEBUG ME".
    void printInfo() const override;

    // TNDevElementProtocol.
    Platform::URL url() const override { return url_; }
    void addGroup(const std::string& name) override;
    void setTitle(const std::string& title) override;
    /// A source element keeps nothing for the host's own entry points: empty lists, no action.
    std::vector<std::string> hostList1() const override { return {}; }
    void hostAction1() override { }
    void hostAction2() override { }
    void hostAction3() override { }
    void hostAction4() override { }
    std::vector<std::string> hostList2() const override { return {}; }
    // The signals keep no value, so a late subscriber misses earlier changes. The date subjects
    // beside them hold their latest value and can be asked at any time.
    const Platform::PassthroughSubject<void>& infoChanged() const override { return infoChanged_; }
    const Platform::CurrentValueSubject<Platform::Date>& infoLastChanged() const override { return infoLastChanged_; }
    const Platform::PassthroughSubject<void>& templatesChanged() const override { return templatesChanged_; }
    const Platform::CurrentValueSubject<Platform::Date>& templatesLastChanged() const override { return templatesLastChanged_; }
    const Platform::PassthroughSubject<void>& propertiesChanged() const override { return propertiesChanged_; }
    const Platform::CurrentValueSubject<Platform::Date>& propertiesLastChanged() const override { return propertiesLastChanged_; }
    Platform::AnyPublisher<std::vector<ElementLog::LogGroup>> logGroupsPublisher() const override;
    void clearLog() override;

private:
    // Names the role of a single watched file and serves as the key of fileMonitors_, so each role
    // has at most one monitor there. The sub-folders are not listed because their own objects
    // watch them.
    enum class File { info, properties, hooks, icon, iconDark, paletteIcon, paletteIconDark };

    // Leaves the watching to startMonitoring: shared_from_this does not work until a shared_ptr
    // owns the object, which is not yet so during construction.
    Element(Platform::URL url, PackContext context);
    void startMonitoring();
    void folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted);
    void watch(File file, const Platform::URL& url);
    void read(File file, const Platform::Data& bytes);
    // Receives the monitor along with the role, which makes it possible to tell a notice from the
    // current monitor in fileMonitors_ from a late one sent by a monitor since replaced.
    void gone(File file, const std::shared_ptr<TNZelvoExtensions::FileMonitor>& monitor);
    void loadTemplates(const Platform::URL& url);
    void loadAssets(const Platform::URL& url);
    void loadCollections(const Platform::URL& url);
    // Call the touch methods without holding mutex_. It is not recursive, so a subscriber that
    // reads the element back on the same thread would deadlock.
    void touchInfo() const;
    void touchTemplates() const;
    void touchProperties() const;
    std::optional<Platform::Image> icon(int background, std::initializer_list<const char*> names) const;
    std::vector<std::shared_ptr<TemplateFile>> templateFiles() const;

    const std::string uuid_;
    const Platform::URL url_;
    const PackContext context_;
    const std::unique_ptr<ChangeQueue> changes_;
    const std::shared_ptr<ElementLog> elementLog_;
    Platform::PassthroughSubject<void> infoChanged_;
    Platform::CurrentValueSubject<Platform::Date> infoLastChanged_;
    Platform::PassthroughSubject<void> templatesChanged_;
    Platform::CurrentValueSubject<Platform::Date> templatesLastChanged_;
    Platform::PassthroughSubject<void> propertiesChanged_;
    Platform::CurrentValueSubject<Platform::Date> propertiesLastChanged_;

    // Covers the fields below, which change while the element lives; those above are const or
    // subjects. It is mutable so that const readers can lock it.
    mutable std::mutex mutex_;
    std::shared_ptr<TNZelvoExtensions::DirectoryMonitor> dirMonitor_;
    std::map<File, std::shared_ptr<TNZelvoExtensions::FileMonitor>> fileMonitors_;
    std::shared_ptr<TemplatesFolder> templates_;
    // Each subscription is declared after the folder it belongs to. Members are destroyed in
    // reverse order, so the subscription goes first and the folder after it, with the subjects
    // above outliving both.
    Platform::AnyCancellable templatesSub_;
    std::shared_ptr<AssetsFolder> assets_;
    Platform::AnyCancellable assetsSub_;
    std::shared_ptr<CollectionsFolder> collections_;
    Platform::AnyCancellable collectionsSub_;
    std::optional<DevElementInfo> info_;
    std::shared_ptr<const Properties> properties_;
    std::optional<std::string> hooks_;
    // Kept apart from hooks_ so that either script can change without the other being read again.
    // With "a" here and "b" in hooks_, hooksSource gives "a", a line feed and "b"; with only one
    // present it gives that one, without a line feed.
    std::optional<std::string> sharedHooksJS_;
    std::vector<Feature> packFeatures_;
};

}
