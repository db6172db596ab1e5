/*
 * Keeps an opened pack folder in memory and in step with the disk. `open` starts the folder's
 * monitor, loads the templates, resources and project list, and finally releases the changes held
 * meanwhile; from then on reports reach `folderChanged` and the file readers through the change
 * queue. The shared fields are guarded by `mutex_`, which is let go before a monitor is followed
 * or a change is announced, because the code reached from there takes it again. A file that cannot
 * be decoded never stops the opening: a fallback or the last good value stands in.
 */
#include "TNElement/DevPack.h"

#include "DevFolderSupport.h"

#include "TNElement/DevComponents.h"
#include "TNElement/DevThemes.h"

#include <TNZelvoExtensions/DirectoryMonitor.h>
#include <TNZelvoExtensions/FileMonitor.h>
#include <TNZelvoExtensions/TNResource.h>
#include <TNZelvoExtensions/TNResources.h>

#include <Platform/FileWrapper.h>
#include <Platform/JSONCoding.h>
#include <Platform/SerialExecutor.h>

#include <fstream>
#include <iterator>

namespace TNElement::Dev {

namespace {

namespace fs = std::filesystem;

// Decoding and encoding both go through this table, so a feature missing from it is dropped in
// either direction.
constexpr std::pair<Feature, std::string_view> featureNames[] { { Feature::tailwind, "tailwind" }, { Feature::sass, "sass" } };

// The `error_code` overload turns a missing path into nullopt instead of an exception. An empty
// file gives an empty string, which callers then fail to decode like other malformed JSON.
std::optional<std::string> fileText(const fs::path& path)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return text;
}

}

// `identifier` is the one required key. Feature words outside the table are skipped: ["sass",
// "less"] leaves just `Feature::sass`. Order and repeated words are kept.
DevProjectInfo DevProjectInfo::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    DevProjectInfo info;
    info.identifier = c.decode<std::string>("identifier");
    info.author = c.decodeIfPresent<std::string>("author");
    info.version = c.decodeIfPresent<std::int64_t>("version");
    info.build = c.decodeIfPresent<std::int64_t>("build");
    info.name = c.decodeIfPresent<std::string>("name");
    for (const auto& word : c.decodeIfPresent<std::vector<std::string>>("features").value_or(std::vector<std::string>())) {
        for (const auto& [feature, name] : featureNames)
            if (word == name)
                info.features.push_back(feature);
    }
    info.categories = c.decodeIfPresent<std::vector<std::string>>("categories").value_or(std::vector<std::string>());
    return info;
}

// Features and categories are written even when empty, while the optional fields are left out when
// unset. Words skipped while decoding are not kept anywhere, so a decoded info written back loses
// them.
void DevProjectInfo::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("identifier", identifier);
    c.encodeIfPresent("author", author);
    c.encodeIfPresent("version", version);
    c.encodeIfPresent("build", build);
    c.encodeIfPresent("name", name);
    std::vector<std::string> words;
    for (auto feature : features)
        for (const auto& [known, name] : featureNames)
            if (feature == known)
                words.emplace_back(name);
    c.encode("features", words);
    c.encode("categories", categories);
}

// Builds the state but follows nothing yet: the monitors need `weak_from_this`, which works only
// once a shared pointer owns the pack, so `open` starts them afterwards. The context is built from
// `url_`, as the parameter has been moved from by then.
Pack::Pack(Platform::URL url)
    : url_(std::move(url))
    , context_(PackContext::make(url_))
    , changes_(std::make_unique<ChangeQueue>(*context_.executor))
    , rootPrefabNode_(Node::folder("Dev Pack"))
    , resources_(std::make_shared<TNZelvoExtensions::TNResources>())
{
}

// Defined here because `ChangeQueue` is a complete type in this place, which `unique_ptr` needs to
// delete it.
Pack::~Pack() = default;

// Monitoring comes first because the initial listing is applied before `startMonitoring` returns.
// An info read that way is already in place when the root node and the resources get their names
// below.
std::shared_ptr<Pack> Pack::open(Platform::URL url)
{
    auto pack = std::shared_ptr<Pack>(new Pack(std::move(url)));
    pack->startMonitoring();

    const auto folder = pack->url_.fileSystemPath();
    Node::NodePtr prefabs;
    // The template tree is read once, as `folderChanged` has no case for this file. Missing,
    // refused or malformed text and a JSON null all lead to the same empty folder node, which
    // `setRootPrefabNode` then renames after the pack.
    if (auto text = fileText(folder / "templates.json"); text && pack->context_.admits(pack->url_.appendingPathComponent("templates.json"))) {
        try {
            prefabs = Platform::JSONDecoder().decode<std::optional<Node::NodePtr>>(std::string_view(*text)).value_or(nullptr);
        } catch (const std::exception&) {
        }
    }
    pack->setRootPrefabNode(prefabs ? prefabs : Node::folder("Dev Pack"));
    pack->loadResources();

    // Read directly as well, so the list does not depend on a monitor having been made. If
    // decoding fails, whatever the monitor already delivered stays.
    if (auto text = fileText(folder / "projects.json"); text && pack->context_.admits(pack->url_.appendingPathComponent("projects.json"))) {
        try {
            auto projects = Platform::JSONDecoder().decode<TNZelvoExtensions::TNDevProjectFiles>(std::string_view(*text));
            std::lock_guard lock(pack->mutex_);
            pack->projectFiles_ = std::move(projects);
        } catch (const std::exception&) {
        }
    }
    // A pack folder that is not there is not made: opening only reads.
    std::error_code error;
    if (fs::is_directory(folder, error))
        pack->restoreProjectWrappers();
    // Has to be the last step: changes from the monitors' threads are held until this call, and an
    // earlier one would let them run beside the loading above.
    pack->changes_->created();
    return pack;
}

// Returns a copy made under the lock, so the caller can keep reading it while a later report
// replaces the info.
std::optional<DevProjectInfo> Pack::info() const
{
    std::lock_guard lock(mutex_);
    return info_;
}

// The returned pointer keeps the folder object alive even if `componentsRemoved` drops it
// meanwhile. Null means that no components folder is loaded.
std::shared_ptr<Components> Pack::componentsFolder() const
{
    std::lock_guard lock(mutex_);
    return components_;
}

std::shared_ptr<Themes> Pack::themesFolder() const
{
    std::lock_guard lock(mutex_);
    return themes_;
}

std::optional<TNZelvoExtensions::TNDevProjectFiles> Pack::devProjectFiles() const
{
    std::lock_guard lock(mutex_);
    return projectFiles_;
}

std::vector<Feature> Pack::packFeatures() const
{
    std::lock_guard lock(mutex_);
    return info_ ? info_->features : std::vector<Feature>();
}

// nullopt stands both for a pack without info and for an info without a version.
std::optional<std::int64_t> Pack::infoVersion() const
{
    std::lock_guard lock(mutex_);
    return info_ ? info_->version : std::nullopt;
}

std::optional<std::int64_t> Pack::infoBuild() const
{
    std::lock_guard lock(mutex_);
    return info_ ? info_->build : std::nullopt;
}

// Following the folder.

void Pack::startMonitoring()
{
    {
        // A second call finds the monitor in place and does nothing, so the folder is not followed
        // twice.
        std::lock_guard lock(mutex_);
        if (dirMonitor_)
            return;
    }
    auto monitor = TNZelvoExtensions::directoryMonitor(url_, TNZelvoExtensions::DirectoryMonitor::Entries::all);
    if (!monitor)
        return;
    {
        std::lock_guard lock(mutex_);
        dirMonitor_ = monitor;
    }
    followFolder(*monitor, *this, *changes_, [](Pack& self, const ListingChange& change) { self.folderChanged(change.removed, change.inserted); });
}

// Removals are handled before insertions. When one report holds both for the same name, the old
// monitor is dropped first; otherwise `monitorInfo` and its siblings would see it still set,
// return early, and leave the new entry unwatched.
void Pack::folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted)
{
    for (const auto& url : removed) {
        const auto name = url.lastPathComponent();
        if (name == "info.json") {
            // Whichever report comes first, the folder's or the file watcher's, a deleted info leaves
            // the pack without info, announced once.
            std::shared_ptr<TNZelvoExtensions::FileMonitor> dropped;
            {
                std::lock_guard lock(mutex_);
                dropped = std::exchange(projectInfoMonitor_, nullptr);
                if (!dropped)
                    continue;
                info_.reset();
            }
            updateRootNames();
            infoDidChange_.send();
        } else if (name == "components") {
            componentsRemoved();
        } else if (name == "themes") {
            themesRemoved();
        } else if (name == "projects.json") {
            // Declared before the lock on purpose: locals are destroyed in reverse order, so the
            // monitor is released only after the mutex is free.
            std::shared_ptr<TNZelvoExtensions::FileMonitor> dropped;
            std::lock_guard lock(mutex_);
            dropped = std::exchange(projectFilesMonitor_, nullptr);
            projectFiles_.reset();
        } else if (name == "projects") {
            // The watcher of the removed folder would never see the new one: it is replaced.
            std::shared_ptr<TNZelvoExtensions::DirectoryMonitor> dropped;
            {
                std::lock_guard lock(mutex_);
                dropped = std::exchange(projectsMonitor_, nullptr);
            }
            restoreProjectWrappers();
            projectsDidChange_.send();
            // This takes effect only because the old watcher was swapped out above;
            // `monitorProjects` returns at once while one is set.
            monitorProjects();
        }
    }
    for (const auto& url : inserted) {
        // An entry the context does not admit is treated as if it had not been listed, so neither
        // a monitor nor a folder object is made for it.
        if (!context_.admits(url))
            continue;
        const auto name = url.lastPathComponent();
        if (name == "info.json")
            monitorInfo(url);
        else if (name == "components")
            loadComponents(url);
        else if (name == "themes")
            loadThemes(url);
        else if (name == "projects.json")
            monitorProjectsJSON(url);
        else if (name == "projects")
            monitorProjects();
    }
}

void Pack::monitorInfo(const Platform::URL& url)
{
    {
        std::lock_guard lock(mutex_);
        if (projectInfoMonitor_)
            return;
    }
    auto monitor = TNZelvoExtensions::fileMonitor(url);
    if (!monitor)
        return;
    {
        // The monitor is stored before it is followed. `followFile` applies the first reports
        // before it returns, and `infoGone` accepts an end only from the monitor held here, so
        // storing it later would lose an early end.
        std::lock_guard lock(mutex_);
        projectInfoMonitor_ = monitor;
    }
    followFile(
        monitor, *this, *changes_,
        [](Pack& self, const Platform::Data& bytes) {
            // Asked again for each content, since what the path leads to can change after the
            // monitor was made.
            if (!self.context_.admits(self.url_.appendingPathComponent("info.json")))
                return;
            auto json = TNZelvoExtensions::FileMonitor::decodableJSON(bytes);
            if (!json)
                return;
            try {
                self.infoRead(Platform::JSONDecoder().decode<DevProjectInfo>(*json));
            } catch (const Platform::DecodingError&) {
                // the last good info stays
            }
        },
        [](Pack& self, const std::shared_ptr<TNZelvoExtensions::FileMonitor>& reporter) { self.infoGone(reporter); });
}

// The info is stored first and announced last, so a listener that asks the pack already sees the
// new names and features. The components are updated outside the lock because their changes are
// passed on to the pack's listeners, who may call accessors that lock it. If the components folder
// arrives later, `loadComponents` fetches the features itself.
void Pack::infoRead(const DevProjectInfo& info)
{
    std::shared_ptr<Components> components;
    {
        std::lock_guard lock(mutex_);
        info_ = info;
        components = components_;
    }
    updateRootNames();
    if (components) {
        components->setPackFeatures(info.features);
        components->updatePackFeatures();
    }
    infoDidChange_.send();
}

void Pack::infoGone(const std::shared_ptr<TNZelvoExtensions::FileMonitor>& monitor)
{
    std::shared_ptr<TNZelvoExtensions::FileMonitor> dropped;
    {
        std::lock_guard lock(mutex_);
        // A monitor dropped by the folder's removal report, or replaced since, no longer speaks for the file.
        if (!monitor || projectInfoMonitor_ != monitor)
            return;
        dropped = std::exchange(projectInfoMonitor_, nullptr);
        info_.reset();
    }
    updateRootNames();
    infoDidChange_.send();
}

// Builds the new folder object completely, features included, before swapping it in, so readers
// see either the old one or the finished new one.
void Pack::loadComponents(const Platform::URL& url)
{
    auto components = Components::make(url, context_);
    components->setPackFeatures(packFeatures());
    components->updatePackFeatures();
    // Captured weakly, because the pack owns these subscriptions: a strong pointer inside them
    // would form a cycle and keep the pack alive for good.
    std::weak_ptr<Pack> weak = weak_from_this();
    auto elementsSub = components->elementsDidChange().sink([weak](const ElementChanges& changes) {
        if (auto self = weak.lock())
            self->componentsDidChange_.send(changes);
    });
    auto sharedSub = components->sharedTemplatesDidChange().sink([weak] {
        if (auto self = weak.lock())
            self->sharedTemplatesDidChange_.send();
    });
    // What is replaced moves into locals that outlive the locked block, so cancelling and
    // destroying it happen without the mutex.
    std::shared_ptr<Components> replaced;
    Platform::AnyCancellable replacedElements, replacedShared;
    {
        std::lock_guard lock(mutex_);
        replacedElements = std::exchange(componentsChangeSub_, std::move(elementsSub));
        replacedShared = std::exchange(sharedTemplatesChangeSub_, std::move(sharedSub));
        replaced = std::exchange(components_, std::move(components));
    }
    replacedElements.cancel();
    replacedShared.cancel();
}

// The field is cleared before the removals are sent, so a listener asking for the folder already
// gets null. If nothing was loaded, nothing is announced.
void Pack::componentsRemoved()
{
    std::shared_ptr<Components> components;
    Platform::AnyCancellable elementsSub, sharedSub;
    {
        std::lock_guard lock(mutex_);
        if (!components_)
            return;
        components = std::exchange(components_, nullptr);
        elementsSub = std::move(componentsChangeSub_);
        sharedSub = std::move(sharedTemplatesChangeSub_);
    }
    // Cancelled first, so that a late report of the old folder is not passed on after its elements
    // were announced as removed.
    elementsSub.cancel();
    sharedSub.cancel();
    ElementChanges changes;
    // Each removal carries 0, not a running position: three elements give three removals with 0.
    for (const auto& [url, element] : components->devComponents())
        changes.push_back(ElementChange::removal(element, 0));
    componentsDidChange_.send(changes);
}

// Swaps in the new folder object in the same way as `loadComponents`, with the old subscription
// cancelled once the lock is free.
void Pack::loadThemes(const Platform::URL& url)
{
    auto themes = Themes::make(url, context_);
    std::weak_ptr<Pack> weak = weak_from_this();
    auto subscription = themes->themesDidChange().sink([weak](const ThemeChanges& changes) {
        if (auto self = weak.lock())
            self->themesDidChange_.send(changes);
    });
    std::shared_ptr<Themes> replaced;
    Platform::AnyCancellable replacedSub;
    {
        std::lock_guard lock(mutex_);
        replacedSub = std::exchange(themesChangeSub_, std::move(subscription));
        replaced = std::exchange(themes_, std::move(themes));
    }
    replacedSub.cancel();
}

// Mirrors `componentsRemoved`: detach under the lock, cancel, then announce each theme as removed
// from the map the detached object still holds.
void Pack::themesRemoved()
{
    std::shared_ptr<Themes> themes;
    Platform::AnyCancellable subscription;
    {
        std::lock_guard lock(mutex_);
        if (!themes_)
            return;
        themes = std::exchange(themes_, nullptr);
        subscription = std::move(themesChangeSub_);
    }
    subscription.cancel();
    ThemeChanges changes;
    for (const auto& [url, theme] : themes->devThemes())
        changes.push_back(ThemeChange::removal(theme, 0));
    themesDidChange_.send(changes);
}

void Pack::monitorProjectsJSON(const Platform::URL& url)
{
    {
        std::lock_guard lock(mutex_);
        if (projectFilesMonitor_)
            return;
    }
    auto monitor = TNZelvoExtensions::fileMonitor(url);
    if (!monitor)
        return;
    {
        std::lock_guard lock(mutex_);
        projectFilesMonitor_ = monitor;
    }
    followFile(
        monitor, *this, *changes_,
        [](Pack& self, const Platform::Data& bytes) {
            if (!self.context_.admits(self.url_.appendingPathComponent("projects.json")))
                return;
            auto json = TNZelvoExtensions::FileMonitor::decodableJSON(bytes);
            if (!json)
                return;
            try {
                // Decoded before the lock is taken, so a malformed file throws without touching
                // the last good list.
                auto projects = Platform::JSONDecoder().decode<TNZelvoExtensions::TNDevProjectFiles>(*json);
                std::lock_guard lock(self.mutex_);
                self.projectFiles_ = std::move(projects);
            } catch (const Platform::DecodingError&) {
                return;
            }
            // The new list gets its file wrappers before it is announced. This has to stay outside
            // the `try` block, whose lock `restoreProjectWrappers` takes again.
            self.restoreProjectWrappers();
            self.projectsDidChange_.send();
        },
        [](Pack& self, const std::shared_ptr<TNZelvoExtensions::FileMonitor>& reporter) {
            std::shared_ptr<TNZelvoExtensions::FileMonitor> dropped;
            {
                std::lock_guard lock(self.mutex_);
                // As in `infoGone`, the end of a monitor that was dropped or replaced must not
                // clear the list its successor has read.
                if (!reporter || self.projectFilesMonitor_ != reporter)
                    return;
                dropped = std::exchange(self.projectFilesMonitor_, nullptr);
                self.projectFiles_.reset();
            }
            self.projectsDidChange_.send();
        });
}

void Pack::monitorProjects()
{
    {
        std::lock_guard lock(mutex_);
        if (projectsMonitor_)
            return;
    }
    // Built from the pack's own URL, since the removal branch of `folderChanged` also comes here
    // and has no inserted URL to give.
    auto url = url_.appendingPathComponent("projects");
    if (!context_.admits(url))
        return;
    auto monitor = TNZelvoExtensions::directoryMonitor(url, TNZelvoExtensions::DirectoryMonitor::Entries::all);
    if (!monitor)
        return;
    {
        std::lock_guard lock(mutex_);
        projectsMonitor_ = monitor;
    }
    followFolder(*monitor, *this, *changes_, [](Pack& self, const ListingChange&) {
        // Not made again from here: a folder made under the feet of this watcher (whose folder may just
        // have been removed) would hide the removal from the pack's own watcher.
        self.restoreProjectWrappers(Making::readOnly);
        self.projectsDidChange_.send();
    });
}

// Reads the "projects" folder and hands its files to the current list. The disk is read before the
// lock is taken, so accessors do not wait for it. Without a list, the folder is still read but the
// result is dropped.
void Pack::restoreProjectWrappers(Making making)
{
    try {
        auto folder = url_.fileSystemPath() / "projects";
        // Also makes missing parents, which is why `open` first checks that the pack folder itself
        // exists.
        if (making == Making::makeFolder)
            fs::create_directories(folder);
        if (!context_.admits(url_.appendingPathComponent("projects")))
            return;
        auto wrapper = Platform::FileWrapper::read(folder);
        std::lock_guard lock(mutex_);
        if (projectFiles_)
            projectFiles_->restoreWrappers(wrapper.get());
    } catch (const std::exception&) {
        // The list stays without its files.
    }
}

// The node is stored first because `updateRootNames` renames whichever root is stored. A null node
// is accepted and skips the steps that touch it.
void Pack::setRootPrefabNode(Node::NodePtr node)
{
    {
        std::lock_guard lock(mutex_);
        rootPrefabNode_ = node;
    }
    updateRootNames();
    if (node)
        node->restoreParent(nullptr);
}

// An info without a name falls back to the folder's name just like a missing info: a pack at
// "Blocks.pack" is called "Blocks".
std::string Pack::packName() const
{
    auto read = info();
    return read && read->name ? *read->name : url_.deletingPathExtension().lastPathComponent();
}

// Has to run after each change of the info, the root node or the resources, since the name is
// copied into both objects. `packName` is called before the block because it locks the same mutex.
void Pack::updateRootNames()
{
    const auto name = packName();
    Node::NodePtr node;
    std::shared_ptr<TNZelvoExtensions::TNResources> resources;
    {
        std::lock_guard lock(mutex_);
        node = rootPrefabNode_;
        resources = resources_;
    }
    if (node)
        node->title = name;
    if (resources && resources->rootResource())
        resources->rootResource()->setName(name);
}

// Every failure, from a missing file to an unreadable folder, is thrown to the one handler below,
// which installs an empty library. The "resources" folder is made only once "resources.json" has
// been decoded.
void Pack::loadResources()
{
    try {
        auto text = fileText(url_.fileSystemPath() / "resources.json");
        if (!text || !context_.admits(url_.appendingPathComponent("resources.json")))
            throw std::runtime_error("no resource library");
        auto resources = Platform::JSONDecoder().decode<std::shared_ptr<TNZelvoExtensions::TNResources>>(std::string_view(*text));
        if (!resources)
            throw std::runtime_error("no resource library");
        {
            std::lock_guard lock(mutex_);
            resources_ = resources;
        }
        updateRootNames();
        auto folder = url_.fileSystemPath() / "resources";
        fs::create_directories(folder);
        if (!context_.admits(url_.appendingPathComponent("resources")))
            throw std::runtime_error("resources leave the pack");
        resources->restoreWrappers(*Platform::FileWrapper::read(folder), std::nullopt);
    } catch (const std::exception&) {
        {
            // A new object rather than the decoded one, which may be stored already with only part
            // of its files restored.
            std::lock_guard lock(mutex_);
            resources_ = std::make_shared<TNZelvoExtensions::TNResources>();
        }
        updateRootNames();
    }
}

}
