/*
 * Presents one element folder on disk as an element whose content follows its files. A directory
 * monitor feeds folderChanged, which sets up file monitors for the known files and loads the
 * templates, assets and collections folders. File content arrives in read, is parsed and stored
 * under mutex_, and is then announced by one of the touch methods. The getters work from snapshots
 * taken under the same mutex, so they can run while the folder changes. Icons and banner layers
 * are not stored but read from disk when asked for. Create instances through make, because the
 * callbacks need weak_from_this.
 */
#include "TNElement/DevElement.h"

#include "DevFolderSupport.h"

#include "TNElement/DevAssets.h"
#include "TNElement/DevCollections.h"
#include "TNElement/DevProperties.h"
#include "TNElement/DevRenderOperation.h"
#include "TNElement/DevTemplatesFolder.h"
#include "TNElement/Library.h"
#include "TNElement/MCPCuratedCatalogCompiler.h"
#include "TNElement/PropertyComputeCache.h"

#include <TNZelvoExtensions/DirectoryMonitor.h>
#include <TNZelvoExtensions/FileMonitor.h>
#include <TNZelvoExtensions/PDFIcon.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/DataCollection.h>
#include <TNZelvoIL/TNTemplate.h>

#include <Platform/Diagnostics.h>
#include <Platform/Image.h>
#include <Platform/JSONCoding.h>
#include <Platform/SerialExecutor.h>
#include <Platform/UUID.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace TNElement::Dev {

namespace {

namespace fs = std::filesystem;

// The watched files of an element folder, by name; the order follows Element::File.
constexpr const char* fileNames[] = { "info.json", "properties.json", "hooks.js", "icon.pdf", "icon-dark.pdf", "paletteIcon.pdf", "paletteIcon-dark.pdf" };

// Positions 3 to 6 of fileNames are the icons, from icon.pdf to paletteIcon-dark.pdf. A new file
// that is not an icon has to go before them, with this bound and Element::File moved along.
bool isIcon(int file) { return file >= 3; }

// A file that cannot be opened gives nullopt, while an empty file gives empty bytes, so callers
// can tell the two apart.
std::optional<Platform::Data> readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    Platform::Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

}

// The random uuid_ stands in as the identifier while no info has been read, and differs for each
// instance, even for the same folder.
Element::Element(Platform::URL url, PackContext context)
    : uuid_(Platform::UUID::random().uuidString())
    , url_(std::move(url))
    , context_(context.completed(url_))
    , changes_(std::make_unique<ChangeQueue>(*context_.executor))
    , elementLog_(std::make_shared<ElementLog>())
    , infoLastChanged_(Platform::Date::now())
    , templatesLastChanged_(Platform::Date::now())
    , propertiesLastChanged_(Platform::Date::now())
{
}

Element::~Element()
{
    Platform::printLine("DEINIT DevElement " + url_.absoluteString());
}

// Monitoring waits until the shared_ptr exists: loading a subfolder calls weak_from_this, which
// would yield an empty pointer inside the constructor.
std::shared_ptr<Element> Element::make(Platform::URL url, PackContext context)
{
    auto element = std::shared_ptr<Element>(new Element(std::move(url), std::move(context)));
    element->startMonitoring();
    element->changes_->created();
    return element;
}

// Touching a pair: the date first, then the event.

void Element::touchInfo() const
{
    // A subscriber woken by the event can then read a date that already covers this change.
    infoLastChanged_.send(Platform::Date::now());
    infoChanged_.send();
}

void Element::touchTemplates() const
{
    templatesLastChanged_.send(Platform::Date::now());
    templatesChanged_.send();
}

void Element::touchProperties() const
{
    propertiesLastChanged_.send(Platform::Date::now());
    propertiesChanged_.send();
}

// The event goes out after the lock is released, since a subscriber may call straight back into
// hooksSource(), which locks mutex_ itself.
void Element::setSharedHooksJS(std::optional<std::string> script)
{
    {
        std::lock_guard lock(mutex_);
        sharedHooksJS_ = std::move(script);
    }
    touchTemplates();
}

// The features are replaced as a whole, not merged, and an empty list clears them.
void Element::setPackFeatures(std::vector<Feature> features)
{
    {
        std::lock_guard lock(mutex_);
        packFeatures_ = std::move(features);
    }
    touchTemplates();
}

std::vector<Feature> Element::packFeatures() const
{
    std::lock_guard lock(mutex_);
    return packFeatures_;
}

// Following the folder.

void Element::startMonitoring()
{
    if (dirMonitor_)
        return;
    // Usually made for a folder its parent has just listed, so not looked up first: a missing folder or a
    // file leaves the monitor idle and nothing is read, as without a monitor.
    auto monitor = TNZelvoExtensions::listedDirectoryMonitor(url_, TNZelvoExtensions::DirectoryMonitor::Entries::all);
    if (!monitor)
        return;
    {
        std::lock_guard lock(mutex_);
        dirMonitor_ = monitor;
    }
    followFolder(*monitor, *this, *changes_, [](Element& self, const ListingChange& change) { self.folderChanged(change.removed, change.inserted); });
}

// Applies one listing change, removals first, so that a file or folder replaced under the same
// name loses its old monitor or object before watch or a load method sees the new one. Names that
// match no branch are ignored.
void Element::folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted)
{
    // The index in fileNames is cast straight to File, so both have to keep the same order.
    auto fileOf = [](const std::string& name) -> std::optional<File> {
        if (auto index = fileNamed(name, fileNames))
            return File(*index);
        return std::nullopt;
    };
    for (const auto& url : removed) {
        const auto name = url.lastPathComponent();
        // Banner layers are not kept in memory; bannerLayers() walks the folder on each call, so
        // announcing the change is enough.
        if (name.starts_with("bannerLayer")) {
            touchInfo();
        } else if (auto file = fileOf(name)) {
            // Declared outside the locked block so that a last reference is let go after mutex_ is
            // free, not while it is held.
            std::shared_ptr<TNZelvoExtensions::FileMonitor> monitor;
            bool hooksDropped = false;
            {
                // The data read stays, except the hook script, which went with its file.
                std::lock_guard lock(mutex_);
                // Erasing the entry is what lets watch follow the file again when it comes back.
                // With info.json removed, for example, info_ stays and title() keeps giving the
                // last title read.
                if (auto found = fileMonitors_.find(*file); found != fileMonitors_.end()) {
                    monitor = std::move(found->second);
                    fileMonitors_.erase(found);
                }
                // A hooks file that was never read leaves hooks_ empty, and then there is nothing
                // to redraw.
                if (*file == File::hooks && hooks_) {
                    hooks_.reset();
                    hooksDropped = true;
                }
            }
            // The canvas must not keep showing what the hook script made.
            if (hooksDropped)
                touchTemplates();
            if (isIcon(int(*file)))
                touchInfo();
        } else if (name == "templates" || name == "assets" || name == "collections") {
            // A shared_ptr<void> can hold any of the three folder types and still destroys the
            // right one, so one path serves them all. The folder is released after the lock, at
            // the end of this branch.
            std::shared_ptr<void> folder;
            Platform::AnyCancellable subscription;
            {
                std::lock_guard lock(mutex_);
                if (name == "templates") {
                    folder = std::exchange(templates_, nullptr);
                    subscription = std::move(templatesSub_);
                } else if (name == "assets") {
                    folder = std::exchange(assets_, nullptr);
                    subscription = std::move(assetsSub_);
                } else {
                    folder = std::exchange(collections_, nullptr);
                    subscription = std::move(collectionsSub_);
                }
            }
            // Cancelled before the event below, so the dropped folder cannot report through this
            // subscription any more.
            subscription.cancel();
            // The element no longer has what the folder gave it.
            if (folder)
                touchTemplates();
        }
    }
    for (const auto& url : inserted) {
        const auto name = url.lastPathComponent();
        // Banner layers pass before the admits check because nothing is opened here;
        // bannerLayers() makes its own, narrower check when it reads them.
        if (name.starts_with("bannerLayer"))
            touchInfo();
        else if (!context_.admits(url))
            continue;
        else if (auto file = fileOf(name))
            watch(*file, url);
        else if (name == "templates")
            loadTemplates(url);
        else if (name == "assets")
            loadAssets(url);
        else if (name == "collections")
            loadCollections(url);
    }
}

// Starts following one known file. A file already in fileMonitors_ keeps its monitor, so a
// repeated insertion does not subscribe twice; a removed file has to leave the map first, through
// folderChanged or gone.
void Element::watch(File file, const Platform::URL& url)
{
    {
        std::lock_guard lock(mutex_);
        if (fileMonitors_.contains(file))
            return;
    }
    auto monitor = TNZelvoExtensions::listedFileMonitor(url); // found by the listing
    if (monitor) {
        {
            std::lock_guard lock(mutex_);
            // The monitor is stored before it is followed, because gone() ignores a reporter that
            // is not the one in the map.
            fileMonitors_[file] = monitor;
        }
        followFile(
            monitor, *this, *changes_, [file](Element& self, const Platform::Data& bytes) { self.read(file, bytes); },
            [file](Element& self, const std::shared_ptr<TNZelvoExtensions::FileMonitor>& reporter) { self.gone(file, reporter); });
    }
    // Icons are announced even when no monitor could be made, as their bytes are fetched on demand
    // and not by read.
    if (isIcon(int(file)))
        touchInfo();
}

// Turns the bytes of one watched file into element state. Input that cannot be decoded returns
// early for info and properties, leaving the stored value and sending no event, so a half-saved
// JSON file does not blank the element.
void Element::read(File file, const Platform::Data& bytes)
{
    // A file replaced by a link leading out of the pack is not read any further (the first read follows
    // the listing's own check).
    if (!changes_->isStartingHere() && !context_.admits(url_.appendingPathComponent(fileNames[int(file)])))
        return;
    switch (file) {
    case File::info: {
        auto json = TNZelvoExtensions::FileMonitor::decodableJSON(bytes);
        if (!json)
            return;
        DevElementInfo info;
        // Decoding goes into a local value outside the lock, so info_ is replaced only by a
        // complete result.
        try {
            info = Platform::JSONDecoder().decode<DevElementInfo>(*json);
        } catch (const Platform::DecodingError&) {
            return; // the last good info stays
        }
        touchTemplates();
        {
            std::lock_guard lock(mutex_);
            info_ = std::move(info);
        }
        touchInfo();
        break;
    }
    case File::properties: {
        auto json = TNZelvoExtensions::FileMonitor::decodableJSON(bytes);
        if (!json)
            return;
        std::shared_ptr<const Properties> properties;
        try {
            // The schema is built as a new immutable object and swapped in. Callers of
            // properties() that still hold the old one keep a consistent schema.
            properties = std::make_shared<const Properties>(Properties::read(*json));
        } catch (const Platform::DecodingError&) {
            return;
        }
        {
            std::lock_guard lock(mutex_);
            properties_ = std::move(properties);
        }
        // Computed values rest on the old schema, so the cache is emptied before subscribers hear
        // of the change and compute again.
        PropertyCompute::Cache::removeAll();
        touchProperties();
        break;
    }
    case File::hooks: {
        std::string text(bytes.begin(), bytes.end());
        // Bytes that are not valid UTF-8 become an empty script. hooks_ is then still set, so the
        // old script is gone and a later removal of the file still counts as a change.
        if (!isValidUTF8(text))
            text.clear();
        {
            std::lock_guard lock(mutex_);
            hooks_ = std::move(text);
        }
        touchTemplates();
        break;
    }
    default:
        touchInfo(); // icons are read from disk when asked for
        break;
    }
}

// Called when a monitor reports that its file has gone. It does for that one file what
// folderChanged does for a removal, and either may come first: the second finds no entry or no
// script and changes nothing for the hooks.
void Element::gone(File file, const std::shared_ptr<TNZelvoExtensions::FileMonitor>& monitor)
{
    std::shared_ptr<TNZelvoExtensions::FileMonitor> dropped;
    bool hooksDropped = false;
    {
        std::lock_guard lock(mutex_);
        // Only the monitor that reported: a file listed again meanwhile has a new one.
        auto found = fileMonitors_.find(file);
        // Suppose hooks.js is deleted and listed again: the map holds the new monitor, and a late
        // report from the old one must not drop it or the new script.
        if (found == fileMonitors_.end() || found->second != monitor)
            return;
        dropped = std::move(found->second);
        fileMonitors_.erase(found);
        if (file == File::hooks && hooks_) {
            hooks_.reset();
            hooksDropped = true;
        }
    }
    if (hooksDropped)
        touchTemplates();
    if (isIcon(int(file)))
        touchInfo();
}

// The callback looks the element up through a weak pointer, since the element stores the
// subscription and a strong one would keep it alive. Subscribing comes before storing, so changes
// from here on are heard.
void Element::loadTemplates(const Platform::URL& url)
{
    auto templates = TemplatesFolder::make(url, TemplatesFolder::Layout::element, context_);
    std::weak_ptr<Element> weak = weak_from_this();
    auto subscription = templates->templatesChanged().sink([weak] {
        if (auto self = weak.lock())
            self->touchTemplates();
    });
    std::lock_guard lock(mutex_);
    templatesSub_ = std::move(subscription);
    templates_ = std::move(templates);
}

void Element::loadAssets(const Platform::URL& url)
{
    auto assets = AssetsFolder::make(url, context_);
    std::weak_ptr<Element> weak = weak_from_this();
    auto subscription = assets->assetsChanged().sink([weak] {
        if (auto self = weak.lock())
            self->touchTemplates();
    });
    {
        std::lock_guard lock(mutex_);
        assetsSub_ = std::move(subscription);
        assets_ = std::move(assets);
    }
    // What the folder already holds counts as a change too, so it is announced once here, after
    // assets_ can be read.
    touchTemplates();
}

// Collections feed both the templates and the computed properties, so a change has to refresh
// both. One callback serves the later changes and the first load.
void Element::loadCollections(const Platform::URL& url)
{
    auto collections = CollectionsFolder::make(url, context_);
    std::weak_ptr<Element> weak = weak_from_this();
    auto changed = [weak] {
        if (auto self = weak.lock()) {
            self->touchTemplates();
            // Emptied before touchProperties, so that subscribers do not get values computed from
            // the earlier items.
            PropertyCompute::Cache::removeAll();
            self->touchProperties();
        }
    };
    auto subscription = collections->collectionsChanged().sink(changed);
    {
        std::lock_guard lock(mutex_);
        collectionsSub_ = std::move(subscription);
        collections_ = std::move(collections);
    }
    // Run by hand once the folder is stored and the lock released; subscribers can then see the
    // new collections.
    changed();
}

// Snapshots.

std::optional<DevElementInfo> Element::info() const
{
    // Returns a copy, so a caller that tests and then reads several fields works on one state even
    // if info.json is read again meanwhile.
    std::lock_guard lock(mutex_);
    return info_;
}

std::shared_ptr<const Properties> Element::properties() const
{
    std::lock_guard lock(mutex_);
    return properties_;
}

std::optional<std::string> Element::ownHooks() const
{
    std::lock_guard lock(mutex_);
    return hooks_;
}

// Joins the shared script and the element's own, shared first, so the own code can use what the
// shared one defines. With "a" shared and "b" own the result is "a", a line break, then "b"; the
// break keeps a closing line comment in the first from swallowing the second. With one script it
// is returned alone, with none the result is empty.
std::string Element::hooksSource() const
{
    std::lock_guard lock(mutex_);
    if (sharedHooksJS_ && hooks_)
        return *sharedHooksJS_ + "\n" + *hooks_;
    return sharedHooksJS_ ? *sharedHooksJS_ : hooks_.value_or("");
}

std::shared_ptr<TemplatesFolder> Element::templatesFolder() const
{
    std::lock_guard lock(mutex_);
    return templates_;
}

std::shared_ptr<AssetsFolder> Element::assetsFolder() const
{
    std::lock_guard lock(mutex_);
    return assets_;
}

std::shared_ptr<CollectionsFolder> Element::collectionsFolder() const
{
    std::lock_guard lock(mutex_);
    return collections_;
}

// TNElementProtocol.

std::string Element::identifier() const
{
    auto info = this->info();
    // Before the first good info.json the random id is used, so the identifier changes once the
    // info arrives; do not keep it as a lasting key before then.
    return info ? info->identifier : uuid_;
}

std::string Element::title() const
{
    auto info = this->info();
    // An info without a title, like a missing info, gives the folder's own name.
    return info && info->title ? *info->title : url_.lastPathComponent();
}

std::optional<std::string> Element::subTitle() const
{
    auto info = this->info();
    // The fallback means this is never nullopt, despite the optional return type.
    return info && info->subTitle ? *info->subTitle : "Unknown";
}

std::vector<std::string> Element::tags() const
{
    auto info = this->info();
    return info && info->tags ? *info->tags : std::vector<std::string> {};
}

std::string Element::group() const
{
    auto info = this->info();
    return info && info->group ? *info->group : "Unknown";
}

std::optional<Platform::URL> Element::helpURL() const
{
    auto info = this->info();
    return info && info->helpURL ? Platform::URL::parse(*info->helpURL) : std::nullopt;
}

std::optional<Platform::URL> Element::infoURL() const
{
    auto info = this->info();
    return info && info->infoURL ? Platform::URL::parse(*info->infoURL) : std::nullopt;
}

bool Element::deprecated() const
{
    auto info = this->info();
    return info && info->deprecated.value_or(false);
}

bool Element::hidden() const
{
    auto info = this->info();
    return info && info->hidden.value_or(false);
}

TNZelvoIL::NodeDisplayMode Element::defaultDisplayMode() const
{
    auto info = this->info();
    // A raw value that matches no known mode is treated like a missing one, and the element stays
    // visible.
    if (info && info->defaultDisplayMode)
        if (auto mode = TNZelvoIL::nodeDisplayModeFromRawValue(*info->defaultDisplayMode))
            return *mode;
    return TNZelvoIL::NodeDisplayMode::visible;
}

bool Element::requiresPhp() const
{
    auto info = this->info();
    return info && info->requiresPhp.value_or(false);
}

// Both paths are composed from the folder URL alone; the directories need not exist.
std::string Element::pageAssetsPath() const { return url_.appendingPathComponent("assets").appendingPathComponent("page").path(); }
std::string Element::siteAssetsPath() const { return url_.appendingPathComponent("assets").appendingPathComponent("site").path(); }

std::optional<Platform::Image> Element::icon(int background, std::initializer_list<const char*> names) const
{
    // The first file of the list that opens as a PDF, drawn anew on every call.
    std::shared_ptr<TNZelvoExtensions::PDFDocument> document;
    for (const char* name : names) {
        const auto url = url_.appendingPathComponent(name);
        // Checked for each name on each call, since a file may have become a link out of the pack
        // after it was listed. A refused name falls through to the next.
        if (!context_.admits(url))
            continue;
        if ((document = TNZelvoExtensions::PDFDocument::fromFile(url.fileSystemPath())))
            break;
    }
    try {
        // If no name opened, document is null here and the generator is still called with the
        // background. An exception from it becomes nullopt.
        return TNZelvoExtensions::PDFIcon::generateImage(TNZelvoExtensions::PDFIcon::Background(background), document.get());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Platform::Image> Element::iconImage() const
{
    return icon(int(TNZelvoExtensions::PDFIcon::Background::icon), { "icon.pdf" });
}

std::optional<Platform::Image> Element::iconDarkImage() const
{
    return icon(int(TNZelvoExtensions::PDFIcon::Background::iconDark), { "icon-dark.pdf", "icon.pdf" });
}

std::optional<Platform::Image> Element::paletteIconImage() const
{
    return icon(int(TNZelvoExtensions::PDFIcon::Background::palette), { "paletteIcon.pdf", "icon.pdf" });
}

std::optional<Platform::Image> Element::paletteIconDarkImage() const
{
    // Runs from the closest match to the most general. An element with just paletteIcon.pdf and
    // icon.pdf gets paletteIcon.pdf here, as the palette shape counts for more than the dark
    // colours.
    return icon(int(TNZelvoExtensions::PDFIcon::Background::paletteDark), { "paletteIcon-dark.pdf", "paletteIcon.pdf", "icon-dark.pdf", "icon.pdf" });
}

std::optional<Platform::Data> Element::iconData(IconAppearance appearance, IconPlacement placement) const
{
    const bool dark = appearance == IconAppearance::dark;
    const bool palette = placement == IconPlacement::palette;
    // Picks exactly one file with no fallback, unlike the image methods: dark in the palette reads
    // paletteIcon-dark.pdf and yields nullopt if that is missing, even when icon.pdf exists.
    const char* name = dark && palette ? "paletteIcon-dark.pdf" : dark ? "icon-dark.pdf" : palette ? "paletteIcon.pdf" : "icon.pdf";
    const auto url = url_.appendingPathComponent(name);
    if (!context_.admits(url))
        return std::nullopt;
    return readBytes(url.fileSystemPath());
}

std::optional<std::vector<TNZelvoExtensions::BannerLayer>> Element::bannerLayers() const
{
    // Every "bannerLayer…" file below the folder, hidden items skipped; links are not followed out of the
    // element folder, so an element cannot make the editor read pictures from elsewhere.
    PackContext element;
    {
        std::error_code error;
        // The root is resolved through links, and this narrower context then admits files against
        // the element folder instead of the pack. A folder that cannot be resolved, such as a
        // deleted one, gives an empty list.
        element.root = fs::canonical(url_.fileSystemPath(), error);
        if (error)
            return std::vector<TNZelvoExtensions::BannerLayer> {};
    }
    std::vector<Platform::URL> found;
    std::error_code error;
    fs::recursive_directory_iterator walk(url_.fileSystemPath(), fs::directory_options::skip_permission_denied, error);
    // The error code overloads keep opening and advancing the walk from throwing. An error ends
    // the loop, and the layers found so far are still used.
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const auto name = walk->path().filename().string();
        if (name.starts_with(".")) {
            // Skipping a hidden directory's name alone would still let the walk enter it, so its
            // recursion is switched off as well.
            if (walk->is_directory())
                walk.disable_recursion_pending();
            continue;
        }
        if (!name.starts_with("bannerLayer"))
            continue;
        const auto url = Platform::URL::fileURL(walk->path());
        if (element.admits(url))
            found.push_back(url);
    }
    // The walk's order is unspecified, so the names decide. They compare as text: "bannerLayer10"
    // comes before "bannerLayer2". Files of the same name in different subfolders have no fixed
    // order between them.
    std::sort(found.begin(), found.end(), [](const Platform::URL& a, const Platform::URL& b) { return a.lastPathComponent() < b.lastPathComponent(); });
    std::vector<TNZelvoExtensions::BannerLayer> layers;
    for (const auto& url : found) {
        try {
            layers.push_back(TNZelvoExtensions::BannerLayer::fromURL(url));
        } catch (const std::exception&) {
            // not a picture: skipped
        }
    }
    return layers;
}

std::shared_ptr<const TNZelvoIL::Context> Element::defaultValues() const
{
    auto schema = properties();
    // Without a schema the caller gets a fresh context, so it need not test for null.
    return schema ? schema->defaultValues() : TNZelvoIL::Context::make();
}

// Builds a new context on each call and fills it with the items of the collections. Later changes
// on disk do not add collections to a context already handed out.
std::shared_ptr<TNZelvoIL::Context> Element::defaultContext() const
{
    auto context = TNZelvoIL::Context::make();
    auto folder = collectionsFolder();
    if (!folder)
        return context;
    TNZelvoIL::Context::DataCollections list;
    for (const auto& collection : folder->collections()) {
        auto info = collection->info();
        // A collection's identifier comes from its info, so one without info cannot be named and
        // is left out.
        if (!info)
            continue;
        auto data = TNZelvoIL::DataCollection::make(info->identifier);
        data->setChildren(collection->items());
        list.push_back(std::move(data));
    }
    context->setDataCollections(std::move(list));
    return context;
}

std::vector<std::shared_ptr<TemplateFile>> Element::templateFiles() const
{
    auto folder = templatesFolder();
    return folder ? folder->templates() : std::vector<std::shared_ptr<TemplateFile>> {};
}

std::vector<TNZelvoIL::ContainerMeta> Element::containers() const
{
    std::vector<TNZelvoIL::ContainerMeta> containers;
    auto folder = templatesFolder();
    if (!folder)
        return containers;
    // The braces copy both lists before the loop, so it does not depend on the folder's state
    // afterwards. Templates come first, then includes, and duplicates are kept.
    for (const auto& list : { folder->templates(), folder->includes() })
        for (const auto& file : list) {
            auto own = file->containers();
            containers.insert(containers.end(), own.begin(), own.end());
        }
    return containers;
}

// Looks only at the templates that eachTemplates() picks. The context is passed on because the ids
// are worked out against it, and an id found in several templates appears once.
std::set<std::string> Element::dropzoneIds(TNZelvoIL::Context& context) const
{
    std::set<std::string> identifiers;
    for (const auto& file : eachTemplates()) {
        auto ids = file->compiledTemplate()->dropzoneIds(context);
        identifiers.insert(ids.begin(), ids.end());
    }
    return identifiers;
}

// The first template with dynamic dropzones settles the answer. One that fails with
// TemplateFileError is passed over, so a single broken file does not hide the others, and the
// result is false when none qualifies.
std::optional<bool> Element::hasDynamicDropzones() const
{
    for (const auto& file : templateFiles()) {
        try {
            if (file->compiledTemplate()->hasDynamicDropzones())
                return true;
        } catch (const TemplateFileError&) {
        }
    }
    return false;
}

std::vector<std::shared_ptr<const TNElementTemplateProtocol>> Element::templates() const
{
    auto files = templateFiles();
    // The iterator range converts each pointer to the protocol type; the files themselves are
    // shared, not copied.
    return { files.begin(), files.end() };
}

std::map<std::string, std::shared_ptr<const TNElementTemplateProtocol>> Element::includes() const
{
    std::map<std::string, std::shared_ptr<const TNElementTemplateProtocol>> includes;
    if (auto folder = templatesFolder())
        for (const auto& file : folder->includes())
            includes.insert_or_assign(file->name(), file);
    return includes;
}

// Gathers the files whose scope belongs to the page or site as a whole. A new scope falls to the
// default branch and is left out until it is listed here.
std::vector<std::shared_ptr<const TNElementTemplateProtocol>> Element::pageTemplates() const
{
    using Scope = Template::FileScope;
    std::vector<std::shared_ptr<const TNElementTemplateProtocol>> list;
    for (const auto& file : templateFiles()) {
        switch (file->scope()) {
        case Scope::page:
        case Scope::site:
        case Scope::pagePrefix:
        case Scope::headStart:
        case Scope::headEnd:
        case Scope::bodyStart:
        case Scope::bodyEnd:
            list.push_back(file);
            break;
        default:
            break;
        }
    }
    return list;
}

std::vector<std::shared_ptr<const TNElementTemplateProtocol>> Element::eachTemplates() const
{
    std::vector<std::shared_ptr<const TNElementTemplateProtocol>> list;
    // Scope alone is not enough: a file of another type, such as a script, is passed over even
    // when its scope is each.
    for (const auto& file : templateFiles())
        if (file->scope() == Template::FileScope::each && (file->isHTML() || file->isPHP() || file->isCSS() || file->isSCSS()))
            list.push_back(file);
    return list;
}

std::vector<std::shared_ptr<const TNElementTemplateProtocol>> Element::backendTemplates() const
{
    auto folder = templatesFolder();
    if (!folder)
        return {};
    auto files = folder->backendTemplates();
    return { files.begin(), files.end() };
}

std::vector<std::shared_ptr<const TNElementAssetProtocol>> Element::assets() const
{
    std::vector<std::shared_ptr<const TNElementAssetProtocol>> list;
    if (auto folder = assetsFolder()) {
        // Page assets come before site assets, and without an assets folder the list is empty.
        for (const auto& asset : folder->pageAssets())
            list.push_back(asset);
        for (const auto& asset : folder->siteAssets())
            list.push_back(asset);
    }
    return list;
}

std::vector<std::shared_ptr<const TNElementStandardLibraryProtocol>> Element::standardLibraries() const
{
    std::vector<std::shared_ptr<const TNElementStandardLibraryProtocol>> list;
    auto info = this->info();
    if (info && info->libraries)
        for (const auto& library : *info->libraries)
            if (library.name == "fontawesome")
                list.push_back(std::make_shared<const StandardLibrary>(BuiltInLibrary::fontAwesome));
    return list;
}

std::shared_ptr<TNRenderOperationProtocol> Element::makeRenderOperation(std::shared_ptr<TNZelvoIL::Context> context) const
{
    // The operation takes a non-const element, hence the cast in a const method. shared_from_this
    // throws if no shared_ptr owns the element, which make rules out.
    return std::make_shared<TNDevRenderOperation>(std::const_pointer_cast<Element>(shared_from_this()), std::move(context));
}

std::vector<std::shared_ptr<const TNElementPropertyGroupProtocol>> Element::propertyGroups() const
{
    std::vector<std::shared_ptr<const TNElementPropertyGroupProtocol>> groups;
    if (auto schema = properties())
        for (const auto& group : schema->groups)
            groups.push_back(std::make_shared<const PropertyGroup::Proxy>(group));
    return groups;
}

// Compiles from the schema snapshot on each call. Issues are printed with the element's identifier
// and the property, and do not stop the catalog from being returned; nullopt before any schema is
// read comes from here.
std::optional<MCPCuratedCatalog> Element::mcpCuratedCatalog() const
{
    auto schema = properties();
    if (!schema)
        return std::nullopt;
    auto result = MCPCuratedCatalogCompiler::compile(*schema);
    const auto identifier = this->identifier();
    for (const auto& issue : result.issues)
        Platform::printLine("[MCP AI] " + identifier + "." + issue.property + ": " + issue.message);
    return result.catalog;
}

std::vector<std::shared_ptr<const TNElementCollectionProtocol>> Element::collections() const
{
    std::vector<std::shared_ptr<const TNElementCollectionProtocol>> list;
    if (auto folder = collectionsFolder())
        for (const auto& collection : folder->collections())
            list.push_back(collection);
    return list;
}

// Returns the first collection with this identifier, or null when there is none or no collections
// folder is loaded.
std::shared_ptr<const TNElementCollectionProtocol> Element::collection(const std::string& identifier) const
{
    if (auto folder = collectionsFolder())
        for (const auto& collection : folder->collections())
            if (collection->identifier() == identifier)
                return collection;
    return nullptr;
}

void Element::printInfo() const
{
    Platform::printLine("DEBUG ME");
}

// TNDevElementProtocol.

void Element::addGroup(const std::string& name)
{
    auto schema = properties();
    if (!schema)
        return;
    // The stored schema is const and shared with other readers, so the change is made on a copy.
    Properties changed = *schema;
    PropertyGroup group;
    group.title = name;
    group.icon = "";
    changed.groups.push_back(std::move(group));
    const auto bytes = changed.prettyData();
    // Written beside the file and renamed over it: a failed write leaves the schema as it was.
    const auto target = url_.appendingPathComponent("properties.json").fileSystemPath();
    // The temporary file sits in the same folder so that the rename stays within one file system,
    // and the random part keeps two calls from writing to the same file.
    const auto temporary = target.parent_path() / (".properties.json." + Platform::UUID::random().uuidString());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closed before the test, because buffered bytes may fail to reach the disk only at this
        // point.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            throw fs::filesystem_error("cannot write the property schema", temporary, std::make_error_code(std::errc::io_error));
        }
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    // On failure the temporary file is removed, with its own error ignored so that the rename
    // error is the one reported.
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw fs::filesystem_error("cannot replace the property schema", temporary, target, error);
    }
}

// Changes the title in memory only: no event is sent and info.json is not written, so the next
// good read of that file replaces it. Without info there is nothing to change.
void Element::setTitle(const std::string& title)
{
    std::lock_guard lock(mutex_);
    if (info_)
        info_->title = title;
}

Platform::AnyPublisher<std::vector<ElementLog::LogGroup>> Element::logGroupsPublisher() const
{
    return elementLog_->groupsPublisher();
}

void Element::clearLog()
{
    elementLog_->clear();
}

}
