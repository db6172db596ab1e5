#pragma once

#include "TNElement/DevPackContext.h"

#include <TNZelvoExtensions/TNAssetPackage.h>

#include <Platform/Cancellable.h>
#include <Platform/Forward.h>
#include <Platform/PassthroughSubject.h>
#include <Platform/URL.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoExtensions {
class DirectoryMonitor;
class FileMonitor;
class FSEventsMonitor;
}

namespace TNElement::Dev {

class ChangeQueue;
class TemplatesFolder;

namespace Shared {

class AssetsFolder;
class Hooks;

/// One rule of "assets.json": how shared asset files go into a page. Every key is optional; a key that is
/// present must have its type and, for "kind" and "placement", one of their values, or the whole file is
/// refused. Encoded with the present keys only, in field order.
struct DevSharedAssetPackagingInfo {
    enum class Kind { js, css, font, file };

    struct File {
        std::optional<std::string> id;
        /// Below the shared "assets" folder; may name sub-folders, never leave it.
        std::optional<std::string> path;
        std::optional<bool> required;

        bool operator==(const File&) const = default;
        static File decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;
    };

    struct Args {
        std::optional<bool> defer;

        bool operator==(const Args&) const = default;
        static Args decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;
    };

    std::optional<std::vector<File>> files;
    std::optional<bool> concat;
    std::optional<std::string> filename;
    std::optional<Kind> kind;
    std::optional<TNZelvoExtensions::TNPagePlacement> placement;
    std::optional<Args> args;

    bool operator==(const DevSharedAssetPackagingInfo&) const = default;
    static DevSharedAssetPackagingInfo decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

}

/// The live "shared" folder of a source pack's components: its "hooks", "templates" and "assets" folders
/// and the packaging rules of "assets.json". Every change below it comes out as one of two announcements:
/// the joined shared hook script, or "something else changed".
class SharedFolder : public std::enable_shared_from_this<SharedFolder> {
public:
    /// Reads everything present before returning: the rules, the asset list, the joined hook script and
    /// every shared template compiled. Nothing is watched when the folder is missing.
    static std::shared_ptr<SharedFolder> make(Platform::URL url, PackContext context = {});
    ~SharedFolder();

    const Platform::URL& url() const { return url_; }
    /// Present while "hooks" is listed.
    std::shared_ptr<Shared::Hooks> hooks() const;
    /// The last rules that decoded; they stay when "assets.json" goes or stops decoding.
    std::optional<std::vector<Shared::DevSharedAssetPackagingInfo>> assetPackagingInfo() const;
    /// Present while "assets" is listed.
    std::shared_ptr<Shared::AssetsFolder> assets() const;
    /// Present while "templates" is listed.
    std::shared_ptr<TemplatesFolder> templates() const;

    /// The joined shared hook script whenever it is joined again, and once when "hooks" is listed.
    const Platform::PassthroughSubject<std::optional<std::string>>& sharedHooksJSChanged() const { return sharedHooksJSChanged_; }
    /// The rules were read, anything below "assets" changed, or the shared templates changed.
    const Platform::PassthroughSubject<void>& sharedContentChanged() const { return sharedContentChanged_; }

private:
    SharedFolder(Platform::URL url, PackContext context);
    void startMonitoring();
    void folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted);
    void watchPackagingInfo(const Platform::URL& url);
    void packagingInfoRead(const Platform::Data& bytes);
    void loadAssets(const Platform::URL& url);
    void loadHooks(const Platform::URL& url);
    void loadTemplates(const Platform::URL& url);

    const Platform::URL url_;
    const PackContext context_;
    const std::unique_ptr<ChangeQueue> changes_;
    Platform::PassthroughSubject<std::optional<std::string>> sharedHooksJSChanged_;
    Platform::PassthroughSubject<void> sharedContentChanged_;

    mutable std::mutex mutex_;
    std::shared_ptr<TNZelvoExtensions::DirectoryMonitor> dirMonitor_;
    std::shared_ptr<Shared::Hooks> hooks_;
    Platform::AnyCancellable hooksChangeSub_;
    std::shared_ptr<TNZelvoExtensions::FileMonitor> assetPackagingInfoFile_;
    std::optional<std::vector<Shared::DevSharedAssetPackagingInfo>> assetPackagingInfo_;
    std::shared_ptr<Shared::AssetsFolder> assets_;
    std::shared_ptr<TNZelvoExtensions::FSEventsMonitor> assetsFSMonitor_;
    std::shared_ptr<TemplatesFolder> templates_;
    Platform::AnyCancellable templatesChangeSub_;
};

}
