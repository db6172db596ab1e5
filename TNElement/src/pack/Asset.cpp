/*
 * Holds the record of one asset file and, separately, the file itself. The record is what decode
 * and encode carry; the file is read from disk by make, or picked out of the assets folder by
 * attach after decoding. Until one of these has found it, the asset has no file wrapper.
 */
#include "TNElement/Asset.h"

#include "TNElement/PackChildren.h"

#include <TNZelvoExtensions/URLHelpers.h>

#include <Platform/JSONCoding.h>

namespace TNElement {

Asset::Asset(std::string filename, std::optional<bool> siteAsset, std::optional<std::string> mimeType, std::optional<bool> requiresPublishing)
    : filename_(std::move(filename))
    , siteAsset_(siteAsset)
    , mimeType_(std::move(mimeType))
    , requiresPublishing_(requiresPublishing)
{
}

// Takes the filename and the MIME type from the URL, so both are set even when reading the file
// fails.
std::shared_ptr<Asset> Asset::make(const Platform::URL& url, bool siteAsset, bool requiresPublishing)
{
    auto asset = std::make_shared<Asset>(url.lastPathComponent(), siteAsset, TNZelvoExtensions::mimeType(url), requiresPublishing);
    try {
        asset->wrapper_ = Platform::FileWrapper::read(url, Platform::FileWrapper::ReadingOptions::immediate);
    } catch (const std::exception&) {
        // An unreadable file leaves the asset without one; its users see that.
    }
    return asset;
}

std::shared_ptr<Asset> Asset::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto filename = c.decode<std::string>("filename");
    auto mimeType = c.decodeIfPresent<std::string>("mimeType");
    auto siteAsset = c.decodeIfPresent<bool>("siteAsset");
    auto requiresPublishing = c.decodeIfPresent<bool>("requiresPublishing");
    return std::make_shared<Asset>(std::move(filename), siteAsset, std::move(mimeType), requiresPublishing);
}

void Asset::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("filename", filename_);
    c.encodeIfPresent("mimeType", mimeType_);
    c.encodeIfPresent("siteAsset", siteAsset_);
    c.encodeIfPresent("requiresPublishing", requiresPublishing_);
}

// Looks the file up by the decoded filename, which must therefore match the child's name in the
// folder. The result replaces any earlier wrapper.
void Asset::attach(const Platform::FileWrapper& assetsFolder)
{
    wrapper_ = childNamed(assetsFolder, filename_);
}

AssetInfo AssetInfo::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<std::vector<std::shared_ptr<Asset>>>("assets") };
}

void AssetInfo::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("assets", assets);
}

}
