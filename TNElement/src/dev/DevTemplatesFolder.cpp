/*
 * Keeps the set of template files below one folder in step with the disk. The folder's own monitor
 * reports sub-folders and loose files to folderChanged; each known sub-folder gets a monitor of
 * its own, which reports to scopeChanged. Both end in insert, which compiles the new files,
 * subscribes to them and stores them by URL in one of three maps. mutex_ guards these maps and
 * scopeMonitors_; files and subscriptions taken out are destroyed after it is released. Changes to
 * a single file are passed on through templatesChanged_.
 */
#include "TNElement/DevTemplatesFolder.h"

#include "DevFolderSupport.h"

#include <TNZelvoExtensions/DirectoryMonitor.h>

#include <Platform/SerialExecutor.h>

#include <optional>
#include <span>
#include <string_view>

namespace TNElement::Dev {

namespace {

bool isEachTemplate(const Platform::URL& url)
{
    const auto extension = url.pathExtension();
    return extension == "html" || extension == "php" || extension == "css" || extension == "scss" || extension == "js";
}

}

// The layout decides which names count: "page" is known only in the element layout, "pageStart"
// only in the other. An unknown name gives nullopt, and folderChanged then starts no monitor for
// it.
std::optional<Template::FileScope> TemplatesFolder::scopeOfFolder(std::string_view name) const
{
    using Scope = Template::FileScope;
    static const std::pair<std::string_view, Scope> elementFolders[] = {
        { "page", Scope::page }, { "headStart", Scope::headStart }, { "headEnd", Scope::headEnd },
        { "bodyStart", Scope::bodyStart }, { "bodyEnd", Scope::bodyEnd }, { "include", Scope::include },
        { "backend", Scope::backend },
    };
    static const std::pair<std::string_view, Scope> sharedFolders[] = {
        { "pageStart", Scope::pageStart }, { "pageEnd", Scope::pageEnd }, { "headStart", Scope::headStart },
        { "headEnd", Scope::headEnd }, { "bodyStart", Scope::bodyStart }, { "bodyEnd", Scope::bodyEnd },
    };
    // The tables have different lengths (7 and 6) and so different array types; the spans give
    // both branches one common type.
    const auto& folders = layout_ == Layout::element ? std::span<const std::pair<std::string_view, Scope>>(elementFolders)
                                                : std::span<const std::pair<std::string_view, Scope>>(sharedFolders);
    for (const auto& [folder, scope] : folders)
        if (name == folder)
            return scope;
    return std::nullopt;
}

TemplatesFolder::TemplatesFolder(Platform::URL url, Layout layout, PackContext context)
    : url_(std::move(url))
    , layout_(layout)
    , context_(context.completed(url_))
    , changes_(std::make_unique<ChangeQueue>(*context_.executor))
{
}

TemplatesFolder::~TemplatesFolder() = default;

std::shared_ptr<TemplatesFolder> TemplatesFolder::make(Platform::URL url, Layout layout, PackContext context)
{
    auto templates = std::shared_ptr<TemplatesFolder>(new TemplatesFolder(std::move(url), layout, std::move(context)));
    templates->startMonitoring();
    templates->changes_->created();
    return templates;
}

std::vector<std::shared_ptr<TemplateFile>> TemplatesFolder::list(const Files& files)
{
    std::vector<std::shared_ptr<TemplateFile>> list;
    for (const auto& [url, entry] : files)
        list.push_back(entry.file);
    return list;
}

std::vector<std::shared_ptr<TemplateFile>> TemplatesFolder::templates() const
{
    std::lock_guard lock(mutex_);
    return list(templates_);
}

std::vector<std::shared_ptr<TemplateFile>> TemplatesFolder::includes() const
{
    std::lock_guard lock(mutex_);
    return list(includes_);
}

std::vector<std::shared_ptr<TemplateFile>> TemplatesFolder::backendTemplates() const
{
    std::lock_guard lock(mutex_);
    return list(backendTemplates_);
}

// Hands out a reference into guarded state, so the caller must hold mutex_ for as long as it uses
// the map. templates_ is shared by several scopes, so whoever clears one scope must also compare
// the scope of each file.
TemplatesFolder::Files& TemplatesFolder::filesOf(Template::FileScope scope)
{
    if (scope == Template::FileScope::include)
        return includes_;
    if (scope == Template::FileScope::backend)
        return backendTemplates_;
    return templates_;
}

void TemplatesFolder::startMonitoring()
{
    if (dirMonitor_)
        return;
    // The shared folder's own files are no templates: it lists its sub-folders only.
    auto monitor = TNZelvoExtensions::directoryMonitor(url_, layout_ == Layout::element
            ? TNZelvoExtensions::DirectoryMonitor::Entries::all
            : TNZelvoExtensions::DirectoryMonitor::Entries::directoriesOnly);
    if (!monitor)
        return;
    dirMonitor_ = monitor;
    followFolder(*monitor, *this, *changes_, [](TemplatesFolder& self, const ListingChange& change) { self.folderChanged(change.removed, change.inserted); });
}

void TemplatesFolder::folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted)
{
    std::vector<Entry> dropped; // released after the lock
    std::vector<std::shared_ptr<TNZelvoExtensions::DirectoryMonitor>> droppedMonitors;
    // Removals come before insertions. A folder listed in both loses its old monitor here, so
    // startScopeMonitor finds the scope free and watches the new folder.
    for (const auto& url : removed) {
        const auto name = url.lastPathComponent();
        if (layout_ == Layout::element && name == "each")
            continue;
        std::lock_guard lock(mutex_);
        if (auto scope = scopeOfFolder(name)) {
            // The folder went with its files: none of them is rendered or published any more.
            if (auto found = scopeMonitors_.find(*scope); found != scopeMonitors_.end()) {
                droppedMonitors.push_back(std::move(found->second));
                scopeMonitors_.erase(found);
            }
            auto& files = filesOf(*scope);
            for (auto entry = files.begin(); entry != files.end();) {
                if (entry->second.file->scope() == *scope) {
                    dropped.push_back(std::move(entry->second));
                    entry = files.erase(entry);
                } else {
                    ++entry;
                }
            }
        } else if (auto found = templates_.find(url); found != templates_.end() && found->second.file->scope() == Template::FileScope::each) {
            dropped.push_back(std::move(found->second));
            templates_.erase(found);
        }
    }
    Insertions insertions;
    // While batch_ is set, a scopeChanged that runs inside startScopeMonitor adds its files to
    // this list instead of inserting them. Files of new sub-folders and loose files are then
    // compiled together and announced by one event.
    batch_ = &insertions;
    batchListed_ = false;
    for (const auto& url : inserted) {
        const auto name = url.lastPathComponent();
        if ((layout_ == Layout::element && name == "each") || !context_.admits(url))
            continue;
        if (auto scope = scopeOfFolder(name))
            startScopeMonitor(*scope, url);
        else if (layout_ == Layout::element && isEachTemplate(url))
            insertions.emplace_back(url, Template::FileScope::each);
    }
    // Reset before insertions goes out of scope, since batch_ points at this local list.
    batch_ = nullptr;
    insert(insertions);
    // The element layout announces each change of its folder. The other layout does so only if
    // files were dropped or a new sub-folder delivered its listing, so an unrelated sub-folder
    // causes no event.
    if (layout_ == Layout::element || !dropped.empty() || batchListed_)
        templatesChanged_.send();
}

void TemplatesFolder::startScopeMonitor(Template::FileScope scope, const Platform::URL& folder)
{
    {
        std::lock_guard lock(mutex_);
        if (scopeMonitors_.contains(scope))
            return;
    }
    auto monitor = TNZelvoExtensions::directoryMonitor(folder, TNZelvoExtensions::DirectoryMonitor::Entries::all);
    if (!monitor)
        return;
    {
        std::lock_guard lock(mutex_);
        // Must be stored before the folder is followed: scopeChanged ignores a listing whose scope
        // has no monitor, so a first listing delivered early would be lost.
        scopeMonitors_[scope] = monitor;
    }
    followFolder(*monitor, *this, *changes_, [scope](TemplatesFolder& self, const ListingChange& change) { self.scopeChanged(scope, change.removed, change.inserted); });
}

void TemplatesFolder::scopeChanged(Template::FileScope scope, const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted)
{
    std::vector<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        // A listing queued before its folder was removed is stale.
        if (!scopeMonitors_.contains(scope))
            return;
        auto& files = filesOf(scope);
        for (const auto& url : removed)
            if (auto found = files.find(url); found != files.end()) {
                dropped.push_back(std::move(found->second));
                files.erase(found);
            }
    }
    Insertions insertions;
    for (const auto& url : inserted)
        if (context_.admits(url))
            insertions.emplace_back(url, scope);
    if (batch_) {
        // Listed while the folder's own change is handled, which compiles and announces it.
        batch_->insert(batch_->end(), insertions.begin(), insertions.end());
        // Set even when the listing holds no files, so a new but empty sub-folder is announced
        // too.
        batchListed_ = true;
        return;
    }
    insert(insertions);
    templatesChanged_.send();
}

void TemplatesFolder::insert(const Insertions& insertions)
{
    // Compiled before they are subscribed: their first compilations are part of this listing's one event.
    auto files = TemplateFile::makeAll(insertions, context_);
    std::weak_ptr<TemplatesFolder> weak = weak_from_this();
    // Subscribed before the lock: a file's delivery may reach a reader that takes this lock.
    std::vector<Entry> entries;
    for (auto& file : files) {
        // The folder owns the subscription through its entry, so the callback holds only a weak
        // pointer; a strong one would form a cycle and keep the folder alive.
        auto subscription = file->templateChanged().sink([weak] {
            if (auto self = weak.lock())
                self->templatesChanged_.send();
        });
        entries.push_back(Entry { std::move(file), std::move(subscription) });
    }
    std::vector<Entry> previous; // released after the lock
    std::lock_guard lock(mutex_);
    for (auto& added : entries) {
        // operator[] creates an empty entry for a new URL, while a known URL yields the entry in
        // use. Either is moved to previous before the new one takes its place, so if a URL is
        // listed twice the later file wins.
        auto& entry = filesOf(added.file->scope())[added.file->url()];
        previous.push_back(std::move(entry));
        entry = std::move(added);
    }
}

}
