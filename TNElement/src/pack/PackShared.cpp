/*
 * Holds the records of templates and assets shared by a pack's elements, together with the rules
 * for packaging assets. A record is either made from development sources, which gives a template
 * its file wrapper at once, or decoded from stored info, which yields only descriptive fields;
 * attach() must then supply the wrapper. A template is parsed on the first compiledTemplate() call
 * and kept afterwards, with a shared lock guarding that cached value. The packaging enums take
 * their stored names from two tables that serve both the coding and rawValue().
 */
#include "TNElement/PackShared.h"

#include "CompiledTemplateRead.h"
#include "TemplateCoding.h"

#include "TNElement/DevTemplateFiles.h"
#include "TNElement/PackChildren.h"
#include "TNElement/TNDevError.h"

#include <TNZelvoExtensions/URLHelpers.h>

#include <mutex>
#include <utility>

namespace TNElement {

namespace {

using PackagingKind = PackShared::AssetPackagingInfo::Kind;
using Placement = PackShared::AssetPackagingInfo::Placement;

// These strings are the stored form of the enum values, so changing one makes data written earlier
// unreadable. A new enumerator needs a row here, otherwise rawValue() returns an empty view for
// it.
constexpr std::pair<PackagingKind, std::string_view> packagingKindNames[] {
    { PackagingKind::js, "js" },
    { PackagingKind::css, "css" },
    { PackagingKind::font, "font" },
};
constexpr std::pair<Placement, std::string_view> placementNames[] {
    { Placement::headStart, "headStart" },
    { Placement::headEnd, "headEnd" },
    { Placement::bodyStart, "bodyStart" },
    { Placement::bodyEnd, "bodyEnd" },
};

}

}

// Both specializations sit outside the namespace block, since they belong to a template of
// Platform, and ahead of AssetPackagingInfo::decode() and encode(), which use them.
template <>
struct Platform::Coding<TNElement::PackagingKind> : Platform::StringEnumCoding<TNElement::PackagingKind, TNElement::packagingKindNames> { };
template <>
struct Platform::Coding<TNElement::Placement> : Platform::StringEnumCoding<TNElement::Placement, TNElement::placementNames> { };

namespace TNElement {

PackShared::Template::Template(std::string filename, FileType type, FileScope scope)
    : filename_(std::move(filename))
    , type_(type)
    , scope_(scope)
{
}

// The record is always of type html, and its name is the basename of the source URL. A source
// without a compiled template throws, so a record made here has been through
// compiledTemplateWrapper().
std::shared_ptr<PackShared::Template> PackShared::Template::make(const Dev::SharedTemplateFile& devTemplate, std::optional<TNZelvoExtensions::EncryptionKey> encryptionKey)
{
    auto record = std::make_shared<Template>(TNZelvoExtensions::basename(devTemplate.url), FileType::html, devTemplate.scope);
    record->encryptionKey_ = std::move(encryptionKey);
    if (!devTemplate.compiledTemplate)
        throw TNDevError::invalidTemplate(devTemplate.url);
    record->wrapper_ = detail::compiledTemplateWrapper(*devTemplate.compiledTemplate);
    return record;
}

// The result has no wrapper and no key yet. Call attach() before compiledTemplate().
std::shared_ptr<PackShared::Template> PackShared::Template::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto filename = c.decode<std::string>("filename");
    auto type = c.decode<FileType>("type");
    auto scope = c.decode<FileScope>("scope");
    return std::make_shared<Template>(std::move(filename), type, scope);
}

void PackShared::Template::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("filename", filename_);
    c.encode("type", type_);
    c.encode("scope", scope_);
}

// The suffix is appended, not swapped: "card.html" becomes "card.html.tnil". The writer stores
// under this name and attach() looks it up, so both depend on it staying the same.
std::string PackShared::Template::ilFilename() const
{
    return filename_ + ".tnil";
}

// Attach before the first compiledTemplate() call: a template already loaded is kept and not read
// again from the new wrapper. This method takes no lock, so it must not run while another thread
// is loading.
void PackShared::Template::attach(std::shared_ptr<Platform::FileWrapper> wrapper, std::optional<TNZelvoExtensions::EncryptionKey> encryptionKey)
{
    wrapper_ = std::move(wrapper);
    encryptionKey_ = std::move(encryptionKey);
}

// A name that is missing from the folder or is not a valid child name leaves the wrapper null;
// nothing is thrown here.
void PackShared::Template::attach(const Platform::FileWrapper& componentTemplatesFolder, std::optional<TNZelvoExtensions::EncryptionKey> encryptionKey)
{
    attach(childNamed(componentTemplatesFolder, ilFilename()), std::move(encryptionKey));
}

// Loads on first use and returns the shared result from then on. If reading throws, template_
// stays empty and the next call tries again.
std::shared_ptr<const TNZelvoIL::TNTemplate> PackShared::Template::compiledTemplate() const
{
    {
        // The inner block releases the shared lock before the exclusive one is requested. A thread
        // that asked for the exclusive lock while still holding the shared one would wait for
        // itself.
        std::shared_lock look(lock_);
        if (template_)
            return template_;
    }
    std::unique_lock load(lock_);
    // Another thread may have loaded it while this one waited.
    if (template_)
        return template_;
    // Counts load attempts that had a wrapper to read, not calls: ten calls after one successful
    // load leave it at 1.
    if (wrapper_)
        ++ilReads_;
    template_ = detail::readCompiledTemplate(wrapper_, encryptionKey_);
    return template_;
}

PackShared::Asset::Asset(std::string filename, std::string mimeType)
    : filename_(std::move(filename))
    , mimeType_(std::move(mimeType))
{
}

std::shared_ptr<PackShared::Asset> PackShared::Asset::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto filename = c.decode<std::string>("filename");
    auto mimeType = c.decode<std::string>("mimeType");
    return std::make_shared<Asset>(std::move(filename), std::move(mimeType));
}

void PackShared::Asset::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("filename", filename_);
    c.encode("mimeType", mimeType_);
}

// The filename may come from decoded data, so it goes through childNamed(): a name such as
// "../logo.svg" gives a null wrapper, just like an absent file. The writer later refuses an asset
// without a wrapper.
void PackShared::Asset::attach(const Platform::FileWrapper& componentAssetsFolder)
{
    wrapper_ = childNamed(componentAssetsFolder, filename_);
}

PackShared::AssetPackagingInfo::File PackShared::AssetPackagingInfo::File::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto id = c.decode<std::string>("id");
    auto path = c.decode<std::string>("path");
    return { std::move(id), std::move(path) };
}

void PackShared::AssetPackagingInfo::File::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("path", path);
}

PackShared::AssetPackagingInfo::Args PackShared::AssetPackagingInfo::Args::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    // defer has no default; a stored Args without it fails to decode.
    return { c.decode<bool>("defer") };
}

void PackShared::AssetPackagingInfo::Args::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("defer", defer);
}

PackShared::AssetPackagingInfo PackShared::AssetPackagingInfo::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    AssetPackagingInfo info;
    info.files = c.decode<std::vector<File>>("files");
    info.concat = c.decode<bool>("concat");
    info.kind = c.decode<Kind>("kind");
    info.placement = c.decode<Placement>("placement");
    info.args = c.decode<Args>("args");
    return info;
}

void PackShared::AssetPackagingInfo::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("files", files);
    c.encode("concat", concat);
    c.encode("kind", kind);
    c.encode("placement", placement);
    c.encode("args", args);
}

// All three lists are required keys. The decoded assets and templates still need attach() before
// their contents can be used.
PackShared PackShared::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    PackShared shared;
    shared.assets = c.decode<std::vector<std::shared_ptr<Asset>>>("assets");
    shared.templates = c.decode<std::vector<std::shared_ptr<Template>>>("templates");
    shared.assetPackagingInfo = c.decode<std::vector<AssetPackagingInfo>>("assetPackagingInfo");
    return shared;
}

void PackShared::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("assets", assets);
    c.encode("templates", templates);
    c.encode("assetPackagingInfo", assetPackagingInfo);
}

// The view points into the static name table, so it stays valid for the whole run of the program.
// A value without a row gives an empty view.
std::string_view rawValue(PackShared::AssetPackagingInfo::Kind kind)
{
    for (const auto& [value, name] : packagingKindNames)
        if (value == kind)
            return name;
    return {};
}

std::string_view rawValue(PackShared::AssetPackagingInfo::Placement placement)
{
    for (const auto& [value, name] : placementNames)
        if (value == placement)
            return name;
    return {};
}

}
