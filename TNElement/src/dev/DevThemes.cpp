/*
 * Keeps an in-memory view of a folder of development themes in step with the disk. Themes watches
 * the subdirectories and holds a ThemeFolder for each admitted one, sending an insertion or a
 * removal as they come and go. A ThemeFolder watches its own directory, puts file monitors on its
 * known documents, and turns their reports into stored data and change signals. Both classes start
 * through make(), which builds the object, starts the monitoring and then calls created() on the
 * change queue. The state shared with readers sits behind a mutex, which is released before a
 * signal is sent.
 */
#include "TNElement/DevThemes.h"

#include "DevFolderSupport.h"
#include "DevWriting.h"

#include <TNZelvoExtensions/DirectoryMonitor.h>
#include <TNZelvoExtensions/FileMonitor.h>

#include <Platform/Diagnostics.h>
#include <Platform/Image.h>
#include <Platform/JSONCoding.h>
#include <Platform/SerialExecutor.h>
#include <Platform/UUID.h>

#include <fstream>
#include <iterator>

namespace TNElement::Dev {

namespace {

namespace fs = std::filesystem;

// The order has to match the values of File: folderChanged() casts an index found here to a File,
// and read() casts a File back to an index.
constexpr const char* fileNames[] = { "info.json", "theme.json", "icon.png" };

}

// The url argument is moved away first, so the context is completed from url_ and the queue takes
// its executor from context_. The members therefore have to be declared in the order url_,
// context_, changes_.
ThemeFolder::ThemeFolder(Platform::URL url, PackContext context)
    : uuid_(Platform::UUID::random().uuidString())
    , url_(std::move(url))
    , context_(context.completed(url_))
    , changes_(std::make_unique<ChangeQueue>(*context_.executor))
    , infoLastChanged_(Platform::Date::now())
    , themeLastChanged_(Platform::Date::now())
{
}

ThemeFolder::~ThemeFolder()
{
    Platform::printLine("DEINIT DevTheme " + url_.absoluteString());
}

std::shared_ptr<ThemeFolder> ThemeFolder::make(Platform::URL url, PackContext context)
{
    auto theme = std::shared_ptr<ThemeFolder>(new ThemeFolder(std::move(url), std::move(context)));
    theme->startMonitoring();
    theme->changes_->created();
    return theme;
}

std::optional<DevThemeInfo> ThemeFolder::info() const
{
    std::lock_guard lock(mutex_);
    return info_;
}

std::optional<Platform::Data> ThemeFolder::theme() const
{
    std::lock_guard lock(mutex_);
    return theme_;
}

std::string ThemeFolder::title() const
{
    auto read = info();
    return read && read->title ? *read->title : identifier();
}

std::string ThemeFolder::subTitle() const
{
    auto read = info();
    return read && read->subTitle ? *read->subTitle : std::string("Unknown");
}

std::optional<Platform::Image> ThemeFolder::icon() const
{
    auto url = url_.appendingPathComponent("icon.png");
    // Checked before opening, so a path the context does not admit yields no icon and is never
    // read.
    if (!context_.admits(url))
        return std::nullopt;
    std::ifstream in(url.fileSystemPath(), std::ios::binary);
    if (!in)
        return std::nullopt;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    Platform::Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Platform::Image::fromData(bytes);
}

std::vector<std::string> ThemeFolder::googleFontNames() const
{
    auto read = info();
    return read && read->googleFontNames ? *read->googleFontNames : std::vector<std::string>();
}

bool ThemeFolder::isTailwindV4() const
{
    auto read = info();
    return read && read->tailwindVersion == "v4";
}

// Copies both documents under one lock, so they belong to the same moment. Calling info() and then
// theme() could let an update slip in between.
Theme ThemeFolder::snapshot() const
{
    std::lock_guard lock(mutex_);
    return Theme { url_, info_, theme_ };
}

// Leaves info_ and theme_ as they are; they change when a file monitor hands the new bytes to
// read(). The containment check applies when the context has a root.
void ThemeFolder::write(const char* name, const Platform::Data& bytes) const
{
    const auto target = url_.fileSystemPath() / name;
    if (!context_.root.empty())
        checkWithin(target, context_.root, target.string());
    replaceFile(target, bytes);
}

void ThemeFolder::writeTheme(const Platform::Data& bytes) const
{
    write("theme.json", bytes);
}

void ThemeFolder::writeInfo(const Platform::Data& bytes) const
{
    write("info.json", bytes);
}

// The date goes out before the signal, so a listener woken by infoChanged_ comes after the new
// time. Call this without holding mutex_, because a listener may ask for info(), which locks it.
void ThemeFolder::touchInfo() const
{
    infoLastChanged_.send(Platform::Date::now());
    infoChanged_.send();
}

void ThemeFolder::touchTheme() const
{
    themeLastChanged_.send(Platform::Date::now());
    themeChanged_.send();
}

void ThemeFolder::startMonitoring()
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
    followFolder(*monitor, *this, *changes_, [](ThemeFolder& self, const ListingChange& change) { self.folderChanged(change.removed, change.inserted); });
}

// Removals are handled before insertions. A file that is in both lists loses its old monitor
// first; otherwise watch() would find that entry and return without following the new file.
void ThemeFolder::folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted)
{
    auto fileOf = [](const std::string& name) -> std::optional<File> {
        if (auto index = fileNamed(name, fileNames))
            return File(*index);
        return std::nullopt;
    };
    for (const auto& url : removed) {
        auto file = fileOf(url.lastPathComponent());
        if (!file)
            continue;
        // Declared before the lock so that it is destroyed after it: a last reference to the
        // monitor is then let go with mutex_ already released.
        std::shared_ptr<TNZelvoExtensions::FileMonitor> dropped;
        std::lock_guard lock(mutex_);
        if (auto found = fileMonitors_.find(*file); found != fileMonitors_.end()) {
            dropped = std::move(found->second);
            fileMonitors_.erase(found);
        }
        // Whichever report comes first, a removed theme document leaves no theme data behind.
        if (*file == File::theme)
            theme_.reset();
    }
    for (const auto& url : inserted) {
        if (auto file = fileOf(url.lastPathComponent()); file && context_.admits(url))
            watch(*file, url);
    }
}

void ThemeFolder::watch(File file, const Platform::URL& url)
{
    {
        std::lock_guard lock(mutex_);
        if (fileMonitors_.contains(file))
            return;
    }
    auto monitor = TNZelvoExtensions::listedFileMonitor(url); // found by the listing
    if (monitor) {
        {
            // Stored before followFile() is called, because gone() ignores a reporter that is not
            // the one registered for the file.
            std::lock_guard lock(mutex_);
            fileMonitors_[file] = monitor;
        }
        followFile(
            monitor, *this, *changes_, [file](ThemeFolder& self, const Platform::Data& bytes) { self.read(file, bytes); },
            [file](ThemeFolder& self, const std::shared_ptr<TNZelvoExtensions::FileMonitor>& reporter) { self.gone(file, reporter); });
    }
    // A new icon is announced even when it could not be watched.
    if (file == File::icon)
        touchInfo();
}

void ThemeFolder::read(File file, const Platform::Data& bytes)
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
        // Decoded into a local first, so a failure part way leaves info_ whole and the lock covers
        // no more than the move.
        DevThemeInfo info;
        try {
            info = Platform::JSONDecoder().decode<DevThemeInfo>(*json);
        } catch (const Platform::DecodingError&) {
            return; // the last good info stays
        }
        {
            std::lock_guard lock(mutex_);
            info_ = std::move(info);
        }
        touchInfo();
        break;
    }
    case File::theme:
        {
            std::lock_guard lock(mutex_);
            // The bytes are kept undecoded. Unlike info.json, a malformed theme.json therefore
            // replaces the previous data.
            theme_ = bytes;
        }
        touchTheme();
        break;
    case File::icon:
        touchInfo(); // the icon is read from disk when asked for
        break;
    }
}

// Drops the monitor and, for the theme document, its data. The info is kept, so a theme whose
// info.json disappears still has its last title and fonts.
void ThemeFolder::gone(File file, const std::shared_ptr<TNZelvoExtensions::FileMonitor>& monitor)
{
    std::shared_ptr<TNZelvoExtensions::FileMonitor> dropped;
    {
        std::lock_guard lock(mutex_);
        // Only the monitor that reported: a file listed again meanwhile has a new one.
        auto found = fileMonitors_.find(file);
        if (found == fileMonitors_.end() || found->second != monitor)
            return;
        dropped = std::move(found->second);
        fileMonitors_.erase(found);
        if (file == File::theme)
            theme_.reset();
    }
    if (file == File::icon)
        touchInfo();
}

// The themes folder.

Themes::Themes(Platform::URL url, PackContext context)
    : url_(std::move(url))
    , context_(context.completed(url_))
    , changes_(std::make_unique<ChangeQueue>(*context_.executor))
{
}

Themes::~Themes() = default;

std::shared_ptr<Themes> Themes::make(Platform::URL url, PackContext context)
{
    auto themes = std::shared_ptr<Themes>(new Themes(std::move(url), std::move(context)));
    themes->startMonitoring();
    themes->changes_->created();
    return themes;
}

// Returns a copy of the map. Its shared pointers keep a folder alive for the caller even after the
// folder has been removed here.
std::map<Platform::URL, std::shared_ptr<ThemeFolder>> Themes::devThemes() const
{
    std::lock_guard lock(mutex_);
    return devThemes_;
}

void Themes::startMonitoring()
{
    {
        std::lock_guard lock(mutex_);
        if (dirMonitor_)
            return;
    }
    auto monitor = TNZelvoExtensions::directoryMonitor(url_, TNZelvoExtensions::DirectoryMonitor::Entries::directoriesOnly);
    if (!monitor)
        return;
    {
        std::lock_guard lock(mutex_);
        dirMonitor_ = monitor;
    }
    followFolder(*monitor, *this, *changes_, [](Themes& self, const ListingChange& change) { self.folderChanged(change.removed, change.inserted); });
}

void Themes::folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted)
{
    for (const auto& url : removed) {
        std::shared_ptr<ThemeFolder> theme;
        {
            std::lock_guard lock(mutex_);
            auto found = devThemes_.find(url);
            if (found == devThemes_.end())
                continue;
            theme = std::move(found->second);
            devThemes_.erase(found);
        }
        themesDidChange_.send({ ThemeChange::removal(theme) });
    }
    for (const auto& url : inserted) {
        if (!context_.admits(url))
            continue;
        // Made outside the lock, since make() already starts monitoring the new folder.
        auto theme = ThemeFolder::make(url, context_);
        // Holds an earlier entry for the same URL, or null when there was none. It outlives the
        // lock, so the old folder is not destroyed while mutex_ is held.
        std::shared_ptr<ThemeFolder> replaced;
        {
            std::lock_guard lock(mutex_);
            replaced = std::exchange(devThemes_[url], theme);
        }
        themesDidChange_.send({ ThemeChange::insertion(theme) });
    }
}

}
