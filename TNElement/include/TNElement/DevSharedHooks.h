#pragma once

#include "TNElement/DevPackContext.h"

#include <Platform/Cancellable.h>
#include <Platform/PassthroughSubject.h>
#include <Platform/URL.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Platform {
class SerialExecutor;
class FileWrapper;
}
namespace TNZelvoExtensions {
class DirectoryMonitor;
class FileMonitor;
}

namespace TNElement::Dev {
class ChangeQueue;
}

namespace TNElement::Dev::Shared {

/// One file of the shared "hooks" folder: its text, kept current while the file changes.
class HooksFile : public std::enable_shared_from_this<HooksFile> {
public:
    /// Idle until `startMonitoring()`; changes are applied on the context's executor (a new one when none
    /// is given). A file that is a link leading out of the pack is never read.
    static std::shared_ptr<HooksFile> make(Platform::URL url, PackContext context = {});
    ~HooksFile();

    const Platform::URL& url() const { return url_; }
    /// The file's UTF-8 text; absent when it cannot be read, is no regular file, is not UTF-8, or is gone.
    std::optional<std::string> fileContent() const;
    /// Signals every reload and every removal.
    const Platform::PassthroughSubject<void>& jsChanged() const { return jsChanged_; }

    /// Reads the file at once and then follows it; does nothing when already watching or nothing exists there.
    void startMonitoring();

private:
    HooksFile(Platform::URL url, PackContext context);
    void reload();
    void removed();

    const Platform::URL url_;
    const PackContext context_;
    const std::unique_ptr<ChangeQueue> changes_;
    mutable std::mutex mutex_;
    std::shared_ptr<Platform::FileWrapper> wrapper_;
    std::optional<std::string> fileContent_;
    std::shared_ptr<TNZelvoExtensions::FileMonitor> fileMonitor_;
    Platform::PassthroughSubject<void> jsChanged_;
};

/// The shared "hooks" folder of a source pack: one hooks file per entry, and their texts joined into one
/// script in name order.
class Hooks : public std::enable_shared_from_this<Hooks> {
public:
    /// Reads the folder and every file in it before returning (nothing when the folder is missing).
    static std::shared_ptr<Hooks> make(Platform::URL url, PackContext context = {});
    ~Hooks();

    const Platform::URL& url() const { return url_; }
    /// The joined script; absent until the folder was first listed.
    std::optional<std::string> cachedJS() const;
    /// Sends the joined script after every join.
    const Platform::PassthroughSubject<std::optional<std::string>>& cachedJSChanged() const { return cachedJSChanged_; }

    void startMonitoring();
    /// Joins the texts of the hooks files, ordered by file name, with ";" and two line breaks, and sends it.
    void updateCachedJS();

private:
    Hooks(Platform::URL url, PackContext context);
    struct Entry {
        std::shared_ptr<HooksFile> file;
        Platform::AnyCancellable subscription;
    };

    const Platform::URL url_;
    const PackContext context_;
    const std::unique_ptr<ChangeQueue> changes_;
    mutable std::mutex mutex_;
    std::shared_ptr<TNZelvoExtensions::DirectoryMonitor> dirMonitor_;
    std::map<Platform::URL, Entry> hooks_;
    std::optional<std::string> cachedJS_;
    Platform::PassthroughSubject<std::optional<std::string>> cachedJSChanged_;
};

}
