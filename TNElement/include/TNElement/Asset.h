#pragma once

#include <Platform/FileWrapper.h>
#include <Platform/Forward.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNElement {

/// What the host and the publish operations read of any asset file: packaged, shared or dev.
class TNElementAssetProtocol {
public:
    virtual ~TNElementAssetProtocol() = default;

    virtual std::string filename() const = 0;
    virtual std::optional<std::string> mimeType() const = 0;
    /// True for an asset of the whole site, false for a page asset; absent when unknown.
    virtual std::optional<bool> siteAsset() const = 0;
    /// The file; null when it could not be read or was not attached.
    virtual std::shared_ptr<Platform::FileWrapper> wrapper() const = 0;
    virtual bool requiresPublishing() const = 0;
};

/// One asset file of a packaged element, stored in the element's "assets" folder under its file name.
/// Set up before it is shared, then only read.
///
/// JSON: "filename" (required), "mimeType", "siteAsset", "requiresPublishing" (each read when present
/// and written only then); other keys ignored.
class Asset final : public TNElementAssetProtocol {
public:
    Asset(std::string filename, std::optional<bool> siteAsset, std::optional<std::string> mimeType, std::optional<bool> requiresPublishing);

    /// The file at `url`, read at once, with the MIME type of its extension. Never fails: a file that
    /// cannot be read leaves the asset without a wrapper.
    static std::shared_ptr<Asset> make(const Platform::URL& url, bool siteAsset, bool requiresPublishing);

    static std::shared_ptr<Asset> decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;

    void setWrapper(std::shared_ptr<Platform::FileWrapper> wrapper) { wrapper_ = std::move(wrapper); }
    /// Attaches the child of `assetsFolder` named filename(); none when there is no such child or the
    /// name is no child name.
    void attach(const Platform::FileWrapper& assetsFolder);

    std::string filename() const override { return filename_; }
    std::optional<std::string> mimeType() const override { return mimeType_; }
    std::optional<bool> siteAsset() const override { return siteAsset_; }
    std::shared_ptr<Platform::FileWrapper> wrapper() const override { return wrapper_; }
    /// True when the record does not say.
    bool requiresPublishing() const override { return requiresPublishing_.value_or(true); }

private:
    std::string filename_;
    std::optional<bool> siteAsset_;
    std::optional<std::string> mimeType_;
    std::optional<bool> requiresPublishing_;
    std::shared_ptr<Platform::FileWrapper> wrapper_;
};

/// The assets of a packaged element. JSON: {"assets": [asset records]}, required.
struct AssetInfo {
    std::vector<std::shared_ptr<Asset>> assets;

    static AssetInfo decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

}
