/*
 * Joins the text of the files in one folder into a single script and keeps it current. The folder
 * object makes a file object for each admitted entry and starts it, since making one does not
 * start it. Any change of a file's text leads to updateCachedJS, which sorts, joins, stores and
 * announces the script. Both classes guard their state with a mutex of their own; the folder's may
 * be held while a file's is taken, so a file must send its signal with its own mutex free.
 */
#include "TNElement/DevSharedHooks.h"

#include "DevFolderSupport.h"

#include <TNZelvoExtensions/DirectoryMonitor.h>
#include <TNZelvoExtensions/FileMonitor.h>

#include <Platform/CanonicalText.h>
#include <Platform/FileWrapper.h>
#include <Platform/SerialExecutor.h>

#include <algorithm>
#include <vector>

namespace TNElement::Dev::Shared {

// The context is completed with the folder that holds the file, not with the file itself. It reads
// url_ because url has already been moved from.
HooksFile::HooksFile(Platform::URL url, PackContext context)
    : url_(std::move(url))
    , context_(context.completed(url_.deletingLastPathComponent()))
    , changes_(std::make_unique<ChangeQueue>(*context_.executor))
{
}

HooksFile::~HooksFile() = default;

std::shared_ptr<HooksFile> HooksFile::make(Platform::URL url, PackContext context)
{
    return std::shared_ptr<HooksFile>(new HooksFile(std::move(url), std::move(context)));
}

std::optional<std::string> HooksFile::fileContent() const
{
    std::lock_guard lock(mutex_);
    return fileContent_;
}

// Without admission or a monitor the content stays empty and the file adds nothing to the script.
// created is called on both of these paths, but not when a monitor is already held.
void HooksFile::startMonitoring()
{
    {
        std::lock_guard lock(mutex_);
        if (fileMonitor_)
            return;
    }
    auto monitor = context_.admits(url_) ? TNZelvoExtensions::fileMonitor(url_) : nullptr;
    if (!monitor) {
        changes_->created();
        return;
    }
    {
        // Kept before the first read, so a removal reported during it is not undone afterwards.
        std::lock_guard lock(mutex_);
        fileMonitor_ = monitor;
    }
    followFile(
        monitor, *this, *changes_, [](HooksFile& self, const Platform::Data&) { self.reload(); },
        [](HooksFile& self, const std::shared_ptr<TNZelvoExtensions::FileMonitor>&) { self.removed(); });
    changes_->created();
}

// Replaces the content even on failure: a file that is not admitted, cannot be read or is not
// valid UTF-8 ends up with no text, and its old text is not kept. An empty file is different, as
// it has a text of length zero.
void HooksFile::reload()
{
    // The monitor's bytes are not used: the file is read afresh, so the newest content wins.
    std::shared_ptr<Platform::FileWrapper> wrapper;
    try {
        if (context_.admits(url_))
            wrapper = Platform::FileWrapper::read(url_);
    } catch (const std::exception&) {
    }
    std::optional<std::string> text;
    if (wrapper) {
        if (const auto* contents = wrapper->regularFileContents()) {
            std::string bytes(reinterpret_cast<const char*>(contents->data()), contents->size());
            if (Dev::isValidUTF8(bytes))
                text = std::move(bytes);
        }
    }
    {
        std::lock_guard lock(mutex_);
        wrapper_ = std::move(wrapper);
        fileContent_ = std::move(text);
    }
    // Sent with the lock released, because the folder's subscriber calls fileContent on this same
    // object.
    jsChanged_.send();
}

// Clears the text at once, so the script loses it even before the folder's listing drops the
// entry. The emptied fileMonitor_ would let startMonitoring begin again.
void HooksFile::removed()
{
    std::shared_ptr<TNZelvoExtensions::FileMonitor> monitor;
    {
        std::lock_guard lock(mutex_);
        fileContent_.reset();
        monitor = std::move(fileMonitor_);
    }
    jsChanged_.send();
    // Released outside the lock; the monitor is inside its own callback only when this ran inline.
    monitor.reset();
}

Hooks::Hooks(Platform::URL url, PackContext context)
    : url_(std::move(url))
    , context_(context.completed(url_))
    , changes_(std::make_unique<ChangeQueue>(*context_.executor))
{
}

Hooks::~Hooks() = default;

// Monitoring needs the shared_ptr to exist already, because the listing callback calls
// weak_from_this.
std::shared_ptr<Hooks> Hooks::make(Platform::URL url, PackContext context)
{
    auto hooks = std::shared_ptr<Hooks>(new Hooks(std::move(url), std::move(context)));
    hooks->startMonitoring();
    return hooks;
}

std::optional<std::string> Hooks::cachedJS() const
{
    std::lock_guard lock(mutex_);
    return cachedJS_;
}

void Hooks::startMonitoring()
{
    {
        std::lock_guard lock(mutex_);
        if (dirMonitor_)
            return;
    }
    auto monitor = TNZelvoExtensions::directoryMonitor(url_, TNZelvoExtensions::DirectoryMonitor::Entries::all);
    if (!monitor) {
        changes_->created();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        dirMonitor_ = monitor;
    }
    followFolder(*monitor, *this, *changes_, [](Hooks& self, const ListingChange& change) {
        std::weak_ptr<Hooks> weak = self.weak_from_this();
        // Collects entries taken out of hooks_ so that they are destroyed when the callback ends,
        // with the mutex free.
        std::vector<Entry> dropped;
        for (const auto& url : change.removed) {
            std::lock_guard lock(self.mutex_);
            if (auto found = self.hooks_.find(url); found != self.hooks_.end()) {
                dropped.push_back(std::move(found->second));
                self.hooks_.erase(found);
            }
        }
        for (const auto& url : change.inserted) {
            if (!self.context_.admits(url))
                continue;
            auto file = HooksFile::make(url, self.context_);
            // Started before the subscription below, so a change sent during this call has no
            // listener yet; the updateCachedJS after the loop picks up its text.
            file->startMonitoring();
            auto subscription = file->jsChanged().sink([weak] {
                if (auto self = weak.lock())
                    self->updateCachedJS();
            });
            std::lock_guard lock(self.mutex_);
            // Creates an empty entry for a new URL or finds the existing one, whose file and
            // subscription are then moved to dropped.
            auto& entry = self.hooks_[url];
            dropped.push_back(std::move(entry));
            entry = Entry { std::move(file), std::move(subscription) };
        }
        self.updateCachedJS();
    });
    changes_->created();
}

// Files without text are skipped: with a.js holding x(), b.js unreadable and c.js holding y(), the
// script is x();, a blank line, then y(). With no texts at all it is an empty string, not an empty
// optional.
void Hooks::updateCachedJS()
{
    std::optional<std::string> joined;
    {
        std::lock_guard lock(mutex_);
        std::vector<std::pair<std::string, std::shared_ptr<HooksFile>>> files;
        for (const auto& [url, entry] : hooks_)
            files.emplace_back(url.lastPathComponent(), entry.file);
        // Orders by file name, so the script does not depend on the order of hooks_; names that
        // compare equal keep the order they had there.
        std::stable_sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return Platform::canonicalCompare(a.first, b.first) < 0; });
        std::string script;
        bool first = true;
        for (const auto& [name, file] : files) {
            auto text = file->fileContent();
            if (!text)
                continue;
            // The semicolon keeps a file that ends without one from running into the next. The
            // flag is used instead of testing for an empty script, so an empty first file still
            // gets its separator.
            if (!first)
                script += ";\n\n";
            script += *text;
            first = false;
        }
        cachedJS_ = script;
        joined = std::move(script);
    }
    cachedJSChanged_.send(joined);
}

}
