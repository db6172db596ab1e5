#pragma once

#include "TNElement/DevChange.h"
#include "TNElement/DevPackContext.h"
#include "TNElement/PackTheme.h"

#include <Platform/CurrentValueSubject.h>
#include <Platform/Date.h>
#include <Platform/PassthroughSubject.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace TNZelvoExtensions {
class DirectoryMonitor;
class FileMonitor;
}

namespace TNElement {

/// Writing the files of a theme under development. The written file comes back through the theme's own
/// watching like any outside edit.
class TNDevThemeProtocol {
public:
    virtual ~TNDevThemeProtocol() = default;
    /// Replaces "theme.json" (written beside it, then renamed over it). Throws
    /// std::filesystem::filesystem_error; the old file stays then.
    virtual void writeTheme(const Platform::Data& bytes) const = 0;
    /// The same for "info.json".
    virtual void writeInfo(const Platform::Data& bytes) const = 0;
};

/// The change subjects of a theme under development; each pair is touched date first, then the event.
class TNDevThemeChangedProtocol {
public:
    virtual ~TNDevThemeChangedProtocol() = default;
    virtual Platform::URL url() const = 0;
    /// The info was read, or the icon came, changed or went.
    virtual const Platform::PassthroughSubject<void>& infoChanged() const = 0;
    virtual const Platform::CurrentValueSubject<Platform::Date>& infoLastChanged() const = 0;
    /// "theme.json" was read.
    virtual const Platform::PassthroughSubject<void>& themeChanged() const = 0;
    virtual const Platform::CurrentValueSubject<Platform::Date>& themeLastChanged() const = 0;
};

}

namespace TNElement::Dev {

class ChangeQueue;

/// One live theme folder of a source pack (the conversion's still picture of it is `Theme`): its "info.json", "theme.json" (kept as bytes, never parsed)
/// and "icon.png", each followed while it exists. A file that goes or stops decoding leaves the last
/// good info in place; a removed "theme.json" leaves no theme data.
class ThemeFolder : public TNThemeProtocol, public TNDevThemeProtocol, public TNDevThemeChangedProtocol, public std::enable_shared_from_this<ThemeFolder> {
public:
    /// Reads what is present before returning (nothing when the folder is missing).
    static std::shared_ptr<ThemeFolder> make(Platform::URL url, PackContext context = {});
    /// Prints "DEINIT DevTheme " and the folder URL.
    ~ThemeFolder() override;

    std::optional<DevThemeInfo> info() const;
    std::optional<Platform::Data> theme() const;

    // TNThemeProtocol. `uuid` is this object's identity, new for every object.
    std::string uuid() const override { return uuid_; }
    /// The folder's name.
    std::string identifier() const override { return url_.lastPathComponent(); }
    std::string title() const override;
    /// "Unknown" without one.
    std::string subTitle() const override;
    /// Read from "icon.png" at every call.
    std::optional<Platform::Image> icon() const override;
    std::vector<std::string> googleFontNames() const override;
    std::optional<Platform::Data> themeData() const override { return theme(); }
    bool isTailwindV4() const override;

    // TNDevThemeProtocol
    void writeTheme(const Platform::Data& bytes) const override;
    void writeInfo(const Platform::Data& bytes) const override;

    // TNDevThemeChangedProtocol
    Platform::URL url() const override { return url_; }
    const Platform::PassthroughSubject<void>& infoChanged() const override { return infoChanged_; }
    const Platform::CurrentValueSubject<Platform::Date>& infoLastChanged() const override { return infoLastChanged_; }
    const Platform::PassthroughSubject<void>& themeChanged() const override { return themeChanged_; }
    const Platform::CurrentValueSubject<Platform::Date>& themeLastChanged() const override { return themeLastChanged_; }

    /// The theme as the pack conversion reads it.
    Theme snapshot() const;

private:
    enum class File { info, theme, icon };

    ThemeFolder(Platform::URL url, PackContext context);
    void startMonitoring();
    void folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted);
    void watch(File file, const Platform::URL& url);
    void read(File file, const Platform::Data& bytes);
    void gone(File file, const std::shared_ptr<TNZelvoExtensions::FileMonitor>& monitor);
    void touchInfo() const;
    void touchTheme() const;
    void write(const char* name, const Platform::Data& bytes) const;

    const std::string uuid_;
    const Platform::URL url_;
    const PackContext context_;
    const std::unique_ptr<ChangeQueue> changes_;
    Platform::PassthroughSubject<void> infoChanged_;
    Platform::CurrentValueSubject<Platform::Date> infoLastChanged_;
    Platform::PassthroughSubject<void> themeChanged_;
    Platform::CurrentValueSubject<Platform::Date> themeLastChanged_;

    mutable std::mutex mutex_;
    std::shared_ptr<TNZelvoExtensions::DirectoryMonitor> dirMonitor_;
    std::map<File, std::shared_ptr<TNZelvoExtensions::FileMonitor>> fileMonitors_;
    std::optional<DevThemeInfo> info_;
    std::optional<Platform::Data> theme_;
};

using ThemeChange = Change<std::shared_ptr<const TNThemeProtocol>>;

/// The live "themes" folder of a source pack: one theme per sub-folder, keyed by folder URL, each
/// addition and removal sent as a list of one change.
class Themes : public std::enable_shared_from_this<Themes> {
public:
    /// Lists the folder before returning; a folder that does not exist is never watched, even when it is
    /// made later. Changes sent while it is made reach no subscriber.
    static std::shared_ptr<Themes> make(Platform::URL url, PackContext context = {});
    ~Themes();

    const Platform::URL& url() const { return url_; }
    std::map<Platform::URL, std::shared_ptr<ThemeFolder>> devThemes() const;
    const Platform::PassthroughSubject<std::vector<ThemeChange>>& themesDidChange() const { return themesDidChange_; }

private:
    Themes(Platform::URL url, PackContext context);
    void startMonitoring();
    void folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted);

    const Platform::URL url_;
    const PackContext context_;
    const std::unique_ptr<ChangeQueue> changes_;
    Platform::PassthroughSubject<std::vector<ThemeChange>> themesDidChange_;

    mutable std::mutex mutex_;
    std::shared_ptr<TNZelvoExtensions::DirectoryMonitor> dirMonitor_;
    std::map<Platform::URL, std::shared_ptr<ThemeFolder>> devThemes_;
};

}
