#pragma once

#include "TNElement/Asset.h"
#include "TNElement/DevPackContext.h"

#include <Platform/Cancellable.h>
#include <Platform/PassthroughSubject.h>
#include <Platform/URL.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace TNZelvoExtensions {
class DirectoryMonitor;
class FileMonitor;
}

namespace TNElement::Dev {

class ChangeQueue;

/// One asset file of a source element, in its "assets/page" or "assets/site" folder: its content as last
/// read, kept current while the file changes. A removed file keeps its last content.
class AssetFile : public TNElementAssetProtocol, public std::enable_shared_from_this<AssetFile> {
public:
    /// Reads the file before returning; nothing is read when it is missing, unreadable (a folder) or a
    /// link leading out of the pack.
    static std::shared_ptr<AssetFile> make(Platform::URL url, bool isSiteAsset, PackContext context = {});
    ~AssetFile() override;

    const Platform::URL& url() const { return url_; }
    /// Sent after every read of the file.
    const Platform::PassthroughSubject<void>& assetChanged() const { return assetChanged_; }

    std::string filename() const override { return url_.lastPathComponent(); }
    std::optional<std::string> mimeType() const override { return std::nullopt; }
    std::optional<bool> siteAsset() const override { return isSiteAsset_; }
    /// The content as last read, named after the file; null before a first read.
    std::shared_ptr<Platform::FileWrapper> wrapper() const override;
    bool requiresPublishing() const override { return true; }

private:
    friend class AssetsFolder;

    AssetFile(Platform::URL url, bool isSiteAsset, PackContext context);
    /// As `make`, for a file its folder has just found confined to the pack.
    static std::shared_ptr<AssetFile> makeAdmitted(Platform::URL url, bool isSiteAsset, PackContext context);
    void startMonitoring(bool admitted);
    void read(const Platform::Data& bytes);
    void gone();

    const Platform::URL url_;
    const bool isSiteAsset_;
    const PackContext context_;
    const std::unique_ptr<ChangeQueue> changes_;
    mutable std::mutex mutex_;
    std::shared_ptr<Platform::FileWrapper> wrapper_;
    std::shared_ptr<TNZelvoExtensions::FileMonitor> fileMonitor_;
    Platform::PassthroughSubject<void> assetChanged_;
};

/// The live "assets" folder of a source element: the files of its sub-folders "page" and "site", each
/// listed in URL order. Removing a sub-folder takes its assets along, so they are no longer published.
class AssetsFolder : public std::enable_shared_from_this<AssetsFolder> {
public:
    /// Reads every asset before returning (nothing when the folder is missing).
    static std::shared_ptr<AssetsFolder> make(Platform::URL url, PackContext context = {});
    ~AssetsFolder();

    const Platform::URL& url() const { return url_; }
    std::vector<std::shared_ptr<AssetFile>> pageAssets() const;
    std::vector<std::shared_ptr<AssetFile>> siteAssets() const;
    /// Sent once per listing change of "page" or "site", when one of them goes, and after each read of
    /// an asset file.
    const Platform::PassthroughSubject<void>& assetsChanged() const { return assetsChanged_; }

private:
    struct Entry {
        std::shared_ptr<AssetFile> file;
        Platform::AnyCancellable subscription;
    };
    using Files = std::map<Platform::URL, Entry>;

    AssetsFolder(Platform::URL url, PackContext context);
    void startMonitoring();
    void folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted);
    void startSubfolderMonitor(bool isSite, const Platform::URL& folder);
    void subfolderChanged(bool isSite, const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted);

    const Platform::URL url_;
    const PackContext context_;
    const std::unique_ptr<ChangeQueue> changes_;
    mutable std::mutex mutex_;
    std::shared_ptr<TNZelvoExtensions::DirectoryMonitor> dirMonitor_;
    std::shared_ptr<TNZelvoExtensions::DirectoryMonitor> pageMonitor_;
    std::shared_ptr<TNZelvoExtensions::DirectoryMonitor> siteMonitor_;
    Files pageAssets_;
    Files siteAssets_;
    Platform::PassthroughSubject<void> assetsChanged_;
};

}

namespace TNElement::Dev::Shared {

/// One file of the shared "assets" folder: read afresh every time its wrapper is asked for.
class AssetFile final : public TNElementAssetProtocol {
public:
    AssetFile(Platform::URL url, PackContext context);

    const Platform::URL& url() const { return url_; }
    std::string filename() const override { return url_.lastPathComponent(); }
    std::optional<std::string> mimeType() const override { return std::nullopt; }
    std::optional<bool> siteAsset() const override { return true; }
    /// Null when the file cannot be read, or has become a link leading out of the pack.
    std::shared_ptr<Platform::FileWrapper> wrapper() const override;
    bool requiresPublishing() const override { return true; }

private:
    Platform::URL url_;
    PackContext context_;
};

/// The shared "assets" folder of a source pack: one asset per entry, listed in URL order. It announces
/// nothing; the shared folder watches the whole tree below it.
class AssetsFolder : public std::enable_shared_from_this<AssetsFolder> {
public:
    /// Lists the folder before returning (nothing when it is missing).
    static std::shared_ptr<AssetsFolder> make(Platform::URL url, PackContext context = {});
    ~AssetsFolder();

    const Platform::URL& url() const { return url_; }
    std::vector<std::shared_ptr<AssetFile>> assets() const;

private:
    AssetsFolder(Platform::URL url, PackContext context);
    void startMonitoring();
    void folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted);

    const Platform::URL url_;
    const PackContext context_;
    const std::unique_ptr<ChangeQueue> changes_;
    mutable std::mutex mutex_;
    std::shared_ptr<TNZelvoExtensions::DirectoryMonitor> dirMonitor_;
    std::map<Platform::URL, std::shared_ptr<AssetFile>> assets_;
};

}
