/*
 * Turns the listing of one folder into loaded parts and passes their changes on. Creation starts a
 * directory monitor, whose listing changes drop the parts that were removed and hand inserted
 * names to the matching loader. Loaded parts are kept under one mutex, and their later changes go
 * out through two signals, one for the hook script and one for everything else. Signals are sent
 * and old parts released with the mutex free, since a subscriber may call the getters, which lock
 * it. The coding functions at the top read and write the packaging rules of "assets.json".
 */
#include "TNElement/DevSharedFolder.h"

#include "DevFolderSupport.h"

#include "TNElement/DevAssets.h"
#include "TNElement/DevSharedHooks.h"
#include "TNElement/DevTemplatesFolder.h"

#include <TNZelvoExtensions/DirectoryMonitor.h>
#include <TNZelvoExtensions/FSEventsMonitor.h>
#include <TNZelvoExtensions/FileMonitor.h>

#include <Platform/JSONCoding.h>
#include <Platform/SerialExecutor.h>

namespace TNElement::Dev::Shared {

namespace {

// The JSON spelling of each kind, handed to the Coding specialisation below; a kind added to the
// enum needs a row here.
inline constexpr std::pair<DevSharedAssetPackagingInfo::Kind, std::string_view> kindNames[] {
    { DevSharedAssetPackagingInfo::Kind::js, "js" },
    { DevSharedAssetPackagingInfo::Kind::css, "css" },
    { DevSharedAssetPackagingInfo::Kind::font, "font" },
    { DevSharedAssetPackagingInfo::Kind::file, "file" },
};

}

}

// A specialisation has to stand in a namespace that encloses its template, so
// TNElement::Dev::Shared is closed before it and reopened after. It must also come before decode
// and encode below, which are the first to need the coding of Kind.
template <>
struct Platform::Coding<TNElement::Dev::Shared::DevSharedAssetPackagingInfo::Kind>
    : Platform::StringEnumCoding<TNElement::Dev::Shared::DevSharedAssetPackagingInfo::Kind, TNElement::Dev::Shared::kindNames> { };

namespace TNElement::Dev::Shared {

// The values fill File by position, so their order must match that of its fields. "id" and "path"
// are both optional strings, so swapping them would still compile.
DevSharedAssetPackagingInfo::File DevSharedAssetPackagingInfo::File::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decodeIfPresent<std::string>("id"), c.decodeIfPresent<std::string>("path"), c.decodeIfPresent<bool>("required") };
}

void DevSharedAssetPackagingInfo::File::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("id", id);
    c.encodeIfPresent("path", path);
    c.encodeIfPresent("required", required);
}

// An args object without "defer" still gives an Args, with an empty defer, which is not the same
// as a rule that has no args.
DevSharedAssetPackagingInfo::Args DevSharedAssetPackagingInfo::Args::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decodeIfPresent<bool>("defer") };
}

void DevSharedAssetPackagingInfo::Args::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("defer", defer);
}

// No key is required: {"kind": "css", "concat": true} gives kind css, concat true and four empty
// fields.
DevSharedAssetPackagingInfo DevSharedAssetPackagingInfo::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    DevSharedAssetPackagingInfo info;
    info.files = c.decodeIfPresent<std::vector<File>>("files");
    info.concat = c.decodeIfPresent<bool>("concat");
    info.filename = c.decodeIfPresent<std::string>("filename");
    info.kind = c.decodeIfPresent<Kind>("kind");
    info.placement = c.decodeIfPresent<TNZelvoExtensions::TNPagePlacement>("placement");
    info.args = c.decodeIfPresent<Args>("args");
    return info;
}

// Empty fields get no key, so decode finds them absent again; the key strings must stay the same
// in both functions.
void DevSharedAssetPackagingInfo::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("files", files);
    c.encodeIfPresent("concat", concat);
    c.encodeIfPresent("filename", filename);
    c.encodeIfPresent("kind", kind);
    c.encodeIfPresent("placement", placement);
    c.encodeIfPresent("args", args);
}

}

namespace TNElement::Dev {

// Each member here needs the one before it: the context is completed from url_, as url has been
// moved from, and the queue takes the executor of the completed context. Members are initialised
// in the order the class declares them, whatever the order of this list, so that declaration order
// must hold.
SharedFolder::SharedFolder(Platform::URL url, PackContext context)
    : url_(std::move(url))
    , context_(context.completed(url_))
    , changes_(std::make_unique<ChangeQueue>(*context_.executor))
{
}

// Defaulted in this file because deleting changes_ through its unique_ptr needs the complete
// ChangeQueue type.
SharedFolder::~SharedFolder() = default;

// Monitoring starts here and not in the constructor, because the loaders call weak_from_this,
// which gives an empty pointer until a shared_ptr owns the object. created is called last, also
// when no monitor could be made.
std::shared_ptr<SharedFolder> SharedFolder::make(Platform::URL url, PackContext context)
{
    auto shared = std::shared_ptr<SharedFolder>(new SharedFolder(std::move(url), std::move(context)));
    shared->startMonitoring();
    shared->changes_->created();
    return shared;
}

// The returned pointer keeps the hooks alive for the caller even if the folder drops them right
// afterwards.
std::shared_ptr<Shared::Hooks> SharedFolder::hooks() const
{
    std::lock_guard lock(mutex_);
    return hooks_;
}

// Gives a copy, so a later read of "assets.json" does not change what the caller holds.
std::optional<std::vector<Shared::DevSharedAssetPackagingInfo>> SharedFolder::assetPackagingInfo() const
{
    std::lock_guard lock(mutex_);
    return assetPackagingInfo_;
}

std::shared_ptr<Shared::AssetsFolder> SharedFolder::assets() const
{
    std::lock_guard lock(mutex_);
    return assets_;
}

std::shared_ptr<TemplatesFolder> SharedFolder::templates() const
{
    std::lock_guard lock(mutex_);
    return templates_;
}

void SharedFolder::startMonitoring()
{
    {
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
    // Called with mutex_ free, because folderChanged and the loaders lock it themselves.
    followFolder(*monitor, *this, *changes_, [](SharedFolder& self, const ListingChange& change) { self.folderChanged(change.removed, change.inserted); });
}

// Removals are handled before insertions, so a name found in both lists is dropped and then loaded
// anew. For "assets.json" this order is essential: watchPackagingInfo returns early while an old
// monitor is still held.
void SharedFolder::folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted)
{
    for (const auto& url : removed) {
        const auto name = url.lastPathComponent();
        // Released outside the lock: a monitor waits for a callback of its own in progress.
        std::shared_ptr<void> dropped, droppedToo;
        Platform::AnyCancellable subscription;
        {
            std::lock_guard lock(mutex_);
            if (name == "assets.json") {
                dropped = std::exchange(assetPackagingInfoFile_, nullptr);
            } else if (name == "assets") {
                dropped = std::exchange(assets_, nullptr);
                droppedToo = std::exchange(assetsFSMonitor_, nullptr);
            } else if (name == "hooks") {
                dropped = std::exchange(hooks_, nullptr);
                subscription = std::move(hooksChangeSub_);
            } else if (name == "templates") {
                dropped = std::exchange(templates_, nullptr);
                subscription = std::move(templatesChangeSub_);
            }
        }
        subscription.cancel();
    }
    for (const auto& url : inserted) {
        if (!context_.admits(url))
            continue;
        const auto name = url.lastPathComponent();
        if (name == "assets.json")
            watchPackagingInfo(url);
        else if (name == "assets")
            loadAssets(url);
        else if (name == "hooks")
            loadHooks(url);
        else if (name == "templates")
            loadTemplates(url);
    }
}

// Does nothing while a monitor is held, so the file is not followed twice. Bytes it reports go to
// packagingInfoRead; the last callback lets go of the monitor.
void SharedFolder::watchPackagingInfo(const Platform::URL& url)
{
    {
        std::lock_guard lock(mutex_);
        if (assetPackagingInfoFile_)
            return;
    }
    auto monitor = TNZelvoExtensions::listedFileMonitor(url); // found by the listing
    if (!monitor)
        return;
    {
        std::lock_guard lock(mutex_);
        assetPackagingInfoFile_ = monitor;
    }
    followFile(
        monitor, *this, *changes_, [](SharedFolder& self, const Platform::Data& bytes) { self.packagingInfoRead(bytes); },
        [](SharedFolder& self, const std::shared_ptr<TNZelvoExtensions::FileMonitor>& reporter) {
            // Declared before the lock, so it is destroyed after the lock is released. The
            // comparison below keeps a late report from an old monitor from dropping the newer one
            // that has taken its place.
            std::shared_ptr<TNZelvoExtensions::FileMonitor> dropped;
            std::lock_guard lock(self.mutex_);
            if (self.assetPackagingInfoFile_ == reporter)
                dropped = std::exchange(self.assetPackagingInfoFile_, nullptr);
        });
}

// Reads after the first check again that the context admits the file. Whenever a step fails, the
// function returns before touching assetPackagingInfo_, and no signal is sent.
void SharedFolder::packagingInfoRead(const Platform::Data& bytes)
{
    // The first read follows the listing's own check.
    if (!changes_->isStartingHere() && !context_.admits(url_.appendingPathComponent("assets.json")))
        return;
    auto json = TNZelvoExtensions::FileMonitor::decodableJSON(bytes);
    if (!json)
        return;
    std::vector<Shared::DevSharedAssetPackagingInfo> rules;
    try {
        // The list is decoded as a whole into a local, so one bad entry rejects all the new rules
        // and never leaves a partly updated list.
        rules = Platform::JSONDecoder().decode<std::vector<Shared::DevSharedAssetPackagingInfo>>(*json);
    } catch (const Platform::DecodingError&) {
        return; // the previous rules stay
    }
    {
        std::lock_guard lock(mutex_);
        assetPackagingInfo_ = std::move(rules);
    }
    // Sent after the lock's block has ended, so a subscriber can call assetPackagingInfo at once
    // and get the new rules.
    sharedContentChanged_.send();
}

void SharedFolder::loadAssets(const Platform::URL& url)
{
    auto assets = Shared::AssetsFolder::make(url, context_);
    std::weak_ptr<SharedFolder> weak = weak_from_this();
    // Every change at any depth below "assets" counts; the tree monitor reports from its own thread.
    auto treeMonitor = TNZelvoExtensions::fsEventsMonitor(url, [weak] {
        if (auto self = weak.lock())
            self->changes_->apply([weak] {
                // The queued change holds only a weak pointer, so waiting in the queue does not
                // keep the folder alive.
                if (auto self = weak.lock())
                    self->sharedContentChanged_.send();
            });
    });
    // Locals are destroyed in reverse order, so the lock goes first and the old folder and tree
    // monitor are released after it.
    std::shared_ptr<void> replaced, replacedToo;
    std::lock_guard lock(mutex_);
    replaced = std::exchange(assets_, std::move(assets));
    replacedToo = std::exchange(assetsFSMonitor_, std::move(treeMonitor));
}

// Subscribes first and reads the script second, so a change between the two still reaches the
// sink; at worst the same script is announced twice.
void SharedFolder::loadHooks(const Platform::URL& url)
{
    auto hooks = Shared::Hooks::make(url, context_);
    std::weak_ptr<SharedFolder> weak = weak_from_this();
    auto subscription = hooks->cachedJSChanged().sink([weak](const std::optional<std::string>& script) {
        if (auto self = weak.lock())
            self->sharedHooksJSChanged_.send(script);
    });
    // Must be read before hooks is moved into the member below.
    auto script = hooks->cachedJS();
    {
        std::shared_ptr<Shared::Hooks> replaced;
        Platform::AnyCancellable replacedSub;
        {
            std::lock_guard lock(mutex_);
            replaced = std::exchange(hooks_, std::move(hooks));
            replacedSub = std::exchange(hooksChangeSub_, std::move(subscription));
        }
        replacedSub.cancel();
    }
    sharedHooksJSChanged_.send(script);
}

// Replaces any earlier templates together with their subscription, then announces the change
// itself, because the new subscription reports only what happens after it was made.
void SharedFolder::loadTemplates(const Platform::URL& url)
{
    auto templates = TemplatesFolder::make(url, TemplatesFolder::Layout::shared, context_);
    std::weak_ptr<SharedFolder> weak = weak_from_this();
    auto subscription = templates->templatesChanged().sink([weak] {
        if (auto self = weak.lock())
            self->sharedContentChanged_.send();
    });
    {
        std::shared_ptr<TemplatesFolder> replaced;
        Platform::AnyCancellable replacedSub;
        {
            std::lock_guard lock(mutex_);
            replaced = std::exchange(templates_, std::move(templates));
            replacedSub = std::exchange(templatesChangeSub_, std::move(subscription));
        }
        replacedSub.cancel();
    }
    sharedContentChanged_.send();
}

}
