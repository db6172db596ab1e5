#pragma once

#include "TNElement/DevTemplateFile.h"

#include <Platform/Cancellable.h>
#include <Platform/PassthroughSubject.h>
#include <Platform/URL.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace TNZelvoExtensions {
class DirectoryMonitor;
}

namespace TNElement::Dev {

class ChangeQueue;

/// A live "templates" folder of a source pack. Of an element: each-scope files directly inside (by
/// extension), and every file of the scope folders "page", "headStart", "headEnd", "bodyStart", "bodyEnd",
/// "include" and "backend". Of the shared folder: every file of the scope folders "pageStart", "pageEnd",
/// "headStart", "headEnd", "bodyStart" and "bodyEnd", all kept in `templates()`. Lists are snapshots in
/// URL order, safe to take from any thread.
class TemplatesFolder : public std::enable_shared_from_this<TemplatesFolder> {
public:
    enum class Layout { element, shared };

    /// Reads and compiles everything present before returning (nothing when the folder is missing); the
    /// files of one listing compile side by side. Entries that are links leading out of the pack are
    /// left out.
    static std::shared_ptr<TemplatesFolder> make(Platform::URL url, Layout layout = Layout::element, PackContext context = {});
    ~TemplatesFolder();

    const Platform::URL& url() const { return url_; }
    /// Templates of the scopes each, page, headStart, headEnd, bodyStart and bodyEnd.
    std::vector<std::shared_ptr<TemplateFile>> templates() const;
    std::vector<std::shared_ptr<TemplateFile>> includes() const;
    std::vector<std::shared_ptr<TemplateFile>> backendTemplates() const;
    /// Sent once per listing change of a scope folder, after each compilation, and once per listing change
    /// of the folder itself (of the shared folder only when a removed scope folder took files with it).
    const Platform::PassthroughSubject<void>& templatesChanged() const { return templatesChanged_; }

private:
    struct Entry {
        std::shared_ptr<TemplateFile> file;
        Platform::AnyCancellable subscription;
    };
    using Files = std::map<Platform::URL, Entry>;

    using Insertions = std::vector<std::pair<Platform::URL, Template::FileScope>>;

    TemplatesFolder(Platform::URL url, Layout layout, PackContext context);
    std::optional<Template::FileScope> scopeOfFolder(std::string_view name) const;
    void startMonitoring();
    void folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted);
    void startScopeMonitor(Template::FileScope scope, const Platform::URL& folder);
    void scopeChanged(Template::FileScope scope, const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted);
    void insert(const Insertions& insertions);
    Files& filesOf(Template::FileScope scope);
    static std::vector<std::shared_ptr<TemplateFile>> list(const Files& files);

    const Platform::URL url_;
    const Layout layout_;
    const PackContext context_;
    const std::unique_ptr<ChangeQueue> changes_;
    // The insertions of scope folders listed while the folder's own change is handled: compiled with it.
    Insertions* batch_ = nullptr;
    bool batchListed_ = false;
    mutable std::mutex mutex_;
    std::shared_ptr<TNZelvoExtensions::DirectoryMonitor> dirMonitor_;
    std::map<Template::FileScope, std::shared_ptr<TNZelvoExtensions::DirectoryMonitor>> scopeMonitors_;
    Files templates_;
    Files includes_;
    Files backendTemplates_;
    Platform::PassthroughSubject<void> templatesChanged_;
};

}
