/*
 * Mirrors an element's assets folder in memory and hands its files out as file wrappers. A monitor
 * on the folder spots the page and site subfolders, each of which gets a monitor of its own; a
 * file listed there becomes an object that rereads its bytes on change, and its signal is passed
 * on as the folder's. Monitored objects come from static functions that start watching once a
 * shared pointer owns them. A mutex guards the lists and wrappers, and signals are sent after it
 * is released. The Shared variant keeps one flat list, sends no signal and reads from disk on
 * request.
 */
#include "TNElement/DevAssets.h"

#include "DevFolderSupport.h"

#include <TNZelvoExtensions/DirectoryMonitor.h>
#include <TNZelvoExtensions/FileMonitor.h>

#include <Platform/FileWrapper.h>
#include <Platform/SerialExecutor.h>

namespace TNElement::Dev {

// One element asset file.

AssetFile::AssetFile(Platform::URL url, bool isSiteAsset, PackContext context)
    : url_(std::move(url))
    , isSiteAsset_(isSiteAsset)
    , context_(context.completed(url_.deletingLastPathComponent()))
    , changes_(std::make_unique<ChangeQueue>(*context_.executor))
{
}

AssetFile::~AssetFile() = default;

std::shared_ptr<AssetFile> AssetFile::make(Platform::URL url, bool isSiteAsset, PackContext context)
{
    auto file = std::shared_ptr<AssetFile>(new AssetFile(std::move(url), isSiteAsset, std::move(context)));
    file->startMonitoring(false);
    file->changes_->created();
    return file;
}

// Skips the context check in startMonitoring(), so the caller must have made it:
// subfolderChanged() calls this once context_.admits(url) has passed.
std::shared_ptr<AssetFile> AssetFile::makeAdmitted(Platform::URL url, bool isSiteAsset, PackContext context)
{
    auto file = std::shared_ptr<AssetFile>(new AssetFile(std::move(url), isSiteAsset, std::move(context)));
    file->startMonitoring(true);
    file->changes_->created();
    return file;
}

// Picks the monitor and connects it to read() and gone(). When admitted is false and the context
// refuses the URL, the monitor is null, so nothing is followed and no content is read.
void AssetFile::startMonitoring(bool admitted)
{
    // A file its folder has just listed and admitted is watched without being looked up again.
    auto monitor = admitted           ? TNZelvoExtensions::listedFileMonitor(url_)
        : context_.admits(url_) ? TNZelvoExtensions::fileMonitor(url_)
                                : nullptr;
    if (!monitor)
        return;
    {
        // Stored before followFile() is called, so that gone() has a monitor to let go of.
        std::lock_guard lock(mutex_);
        fileMonitor_ = monitor;
    }
    followFile(
        monitor, *this, *changes_, [](AssetFile& self, const Platform::Data& bytes) { self.read(bytes); },
        [](AssetFile& self, const std::shared_ptr<TNZelvoExtensions::FileMonitor>&) { self.gone(); });
}

void AssetFile::read(const Platform::Data& bytes)
{
    // A file replaced by a link leading out of the pack is not read any further (the first read follows
    // the check made when the monitor started).
    if (!changes_->isStartingHere() && !context_.admits(url_))
        return;
    // The wrapper is built from bytes alone, so its name has to come from the URL. It is set
    // before the wrapper is published under the lock.
    auto wrapper = Platform::FileWrapper::regularFile(bytes);
    wrapper->setPreferredFilename(url_.lastPathComponent());
    {
        std::lock_guard lock(mutex_);
        wrapper_ = std::move(wrapper);
    }
    // Sent with the mutex free, because a subscriber may call wrapper(), which takes it.
    assetChanged_.send();
}

// Lets go of the monitor but leaves wrapper_ alone, so the last content read is still handed out.
void AssetFile::gone()
{
    // Declared before the lock and so destroyed after it: a monitor released here goes away with
    // the mutex free.
    std::shared_ptr<TNZelvoExtensions::FileMonitor> monitor;
    std::lock_guard lock(mutex_);
    monitor = std::move(fileMonitor_);
}

std::shared_ptr<Platform::FileWrapper> AssetFile::wrapper() const
{
    std::lock_guard lock(mutex_);
    return wrapper_;
}

// The element's assets folder.

AssetsFolder::AssetsFolder(Platform::URL url, PackContext context)
    : url_(std::move(url))
    , context_(context.completed(url_))
    , changes_(std::make_unique<ChangeQueue>(*context_.executor))
{
}

AssetsFolder::~AssetsFolder() = default;

std::shared_ptr<AssetsFolder> AssetsFolder::make(Platform::URL url, PackContext context)
{
    // Monitoring can't begin in the constructor: subfolderChanged() uses weak_from_this(), which
    // is empty until a shared pointer owns the object.
    auto assets = std::shared_ptr<AssetsFolder>(new AssetsFolder(std::move(url), std::move(context)));
    assets->startMonitoring();
    assets->changes_->created();
    return assets;
}

namespace {

// Call with the folder's mutex held. The result is a snapshot: it shares the file objects but does
// not follow later listings.
template <class Files>
auto listed(const Files& files)
{
    std::vector<std::shared_ptr<AssetFile>> list;
    for (const auto& [url, entry] : files)
        list.push_back(entry.file);
    return list;
}

}

std::vector<std::shared_ptr<AssetFile>> AssetsFolder::pageAssets() const
{
    std::lock_guard lock(mutex_);
    return listed(pageAssets_);
}

std::vector<std::shared_ptr<AssetFile>> AssetsFolder::siteAssets() const
{
    std::lock_guard lock(mutex_);
    return listed(siteAssets_);
}

void AssetsFolder::startMonitoring()
{
    if (dirMonitor_)
        return;
    // Usually made for a folder its parent has just listed, so not looked up first: a missing folder or a
    // file leaves the monitor idle and nothing is read, as without a monitor.
    auto monitor = TNZelvoExtensions::listedDirectoryMonitor(url_, TNZelvoExtensions::DirectoryMonitor::Entries::directoriesOnly);
    if (!monitor)
        return;
    dirMonitor_ = monitor;
    followFolder(*monitor, *this, *changes_, [](AssetsFolder& self, const ListingChange& change) { self.folderChanged(change.removed, change.inserted); });
}

// Removals are handled first. If one change both removes and inserts "page", the old monitor and
// files are dropped before startSubfolderMonitor() runs, which would otherwise return early
// because a monitor was still set.
void AssetsFolder::folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted)
{
    for (const auto& url : removed) {
        const auto name = url.lastPathComponent();
        if (name != "page" && name != "site")
            continue;
        const bool isSite = name == "site";
        std::shared_ptr<TNZelvoExtensions::DirectoryMonitor> monitor;
        // Filled under the lock but declared outside it, so the files and their subscriptions are
        // released after the mutex.
        Files files;
        {
            // The folder went with its files: none of them is published any more.
            std::lock_guard lock(mutex_);
            // The move leaves the member null, which marks the subfolder as unwatched:
            // subfolderChanged() then ignores late listings, and a new monitor can be started.
            monitor = std::move(isSite ? siteMonitor_ : pageMonitor_);
            files = std::move(isSite ? siteAssets_ : pageAssets_);
            (isSite ? siteAssets_ : pageAssets_).clear();
        }
        assetsChanged_.send();
    }
    for (const auto& url : inserted) {
        const auto name = url.lastPathComponent();
        if ((name == "page" || name == "site") && context_.admits(url))
            startSubfolderMonitor(name == "site", url);
    }
}

void AssetsFolder::startSubfolderMonitor(bool isSite, const Platform::URL& folder)
{
    {
        std::lock_guard lock(mutex_);
        if (isSite ? siteMonitor_ : pageMonitor_)
            return;
    }
    auto monitor = TNZelvoExtensions::listedDirectoryMonitor(folder, TNZelvoExtensions::DirectoryMonitor::Entries::all);
    if (!monitor)
        return;
    {
        // Must be set before followFolder(), since subfolderChanged() discards a listing that
        // arrives while this pointer is null.
        std::lock_guard lock(mutex_);
        (isSite ? siteMonitor_ : pageMonitor_) = monitor;
    }
    followFolder(*monitor, *this, *changes_, [isSite](AssetsFolder& self, const ListingChange& change) { self.subfolderChanged(isSite, change.removed, change.inserted); });
}

void AssetsFolder::subfolderChanged(bool isSite, const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted)
{
    std::vector<Entry> dropped; // released after the lock
    {
        std::lock_guard lock(mutex_);
        // A listing queued before its folder was removed is stale.
        if (!(isSite ? siteMonitor_ : pageMonitor_))
            return;
        auto& files = isSite ? siteAssets_ : pageAssets_;
        for (const auto& url : removed)
            if (auto found = files.find(url); found != files.end()) {
                dropped.push_back(std::move(found->second));
                files.erase(found);
            }
    }
    // The subscription is stored in this folder's own entry, so a strong pointer in its callback
    // would form a cycle and keep the folder alive.
    std::weak_ptr<AssetsFolder> weak = weak_from_this();
    for (const auto& url : inserted) {
        if (!context_.admits(url))
            continue;
        auto file = AssetFile::makeAdmitted(url, isSite, context_);
        auto subscription = file->assetChanged().sink([weak] {
            if (auto self = weak.lock())
                self->assetsChanged_.send();
        });
        std::lock_guard lock(mutex_);
        auto& entry = (isSite ? siteAssets_ : pageAssets_)[url];
        // Empty if the URL is new; otherwise the replaced file and its subscription, kept until
        // the function ends so they are not destroyed under the lock.
        dropped.push_back(std::move(entry));
        entry = Entry { std::move(file), std::move(subscription) };
    }
    // One signal covers the whole listing, including files read before their subscription was
    // made.
    assetsChanged_.send();
}

}

namespace TNElement::Dev::Shared {

AssetFile::AssetFile(Platform::URL url, PackContext context)
    : url_(std::move(url))
    , context_(std::move(context))
{
}

// Nothing is cached: each call checks the context again and reads the disk, so a change shows up
// without a monitor. Null means refused or unreadable.
std::shared_ptr<Platform::FileWrapper> AssetFile::wrapper() const
{
    if (!context_.admits(url_))
        return nullptr;
    try {
        return Platform::FileWrapper::read(url_);
    } catch (const std::exception&) {
        return nullptr; // unreadable right now: no content for this call
    }
}

AssetsFolder::AssetsFolder(Platform::URL url, PackContext context)
    : url_(std::move(url))
    , context_(context.completed(url_))
    , changes_(std::make_unique<ChangeQueue>(*context_.executor))
{
}

AssetsFolder::~AssetsFolder() = default;

std::shared_ptr<AssetsFolder> AssetsFolder::make(Platform::URL url, PackContext context)
{
    auto assets = std::shared_ptr<AssetsFolder>(new AssetsFolder(std::move(url), std::move(context)));
    assets->startMonitoring();
    assets->changes_->created();
    return assets;
}

std::vector<std::shared_ptr<AssetFile>> AssetsFolder::assets() const
{
    std::vector<std::shared_ptr<AssetFile>> list;
    std::lock_guard lock(mutex_);
    for (const auto& [url, file] : assets_)
        list.push_back(file);
    return list;
}

void AssetsFolder::startMonitoring()
{
    if (dirMonitor_)
        return;
    auto monitor = TNZelvoExtensions::directoryMonitor(url_, TNZelvoExtensions::DirectoryMonitor::Entries::all);
    if (!monitor)
        return;
    dirMonitor_ = monitor;
    followFolder(*monitor, *this, *changes_, [](AssetsFolder& self, const ListingChange& change) { self.folderChanged(change.removed, change.inserted); });
}

// Removals go first, so a URL in both lists ends up present with a new AssetFile. Callers holding
// the old object keep it through their shared pointer.
void AssetsFolder::folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted)
{
    std::lock_guard lock(mutex_);
    for (const auto& url : removed)
        assets_.erase(url);
    for (const auto& url : inserted)
        if (context_.admits(url))
            assets_.insert_or_assign(url, std::make_shared<AssetFile>(url, context_));
}

}
