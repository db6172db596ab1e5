#pragma once

#include "TNElement/Asset.h"
#include "TNElement/Collection.h"
#include "TNElement/ElementInfo.h"
#include "TNElement/ElementFileWrapper.h"
#include "TNElement/Library.h"
#include "TNElement/MCPCuratedCatalog.h"
#include "TNElement/TNElementProtocol.h"
#include "TNElement/Template.h"

#include <TNZelvoExtensions/EncryptionKey.h>
#include <TNZelvoExtensions/PDFIcon.h>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace TNElement {

namespace Dev {
struct ElementSource;
enum class ConverterCallbackType;
}

/// One element of a pack: its information, its composed icons, and its children (templates, assets,
/// libraries, collections, property schema, curated catalogue, default values, hooks script).
///
/// Read from a pack, the element holds the element folder and reads each child on first use, opened
/// with the element's key or taken as plain JSON, and keeps it for its life. A child whose read fails
/// keeps nothing, so every call fails alike until the child can be read. Converted from a dev element,
/// it holds every child already and no folder.
///
/// Any thread may call it. The children share one reader-writer lock: a look under the shared lock, then
/// a fill under the exclusive lock that looks again first; no fill calls another guarded read. Each of
/// the four icon images is composed once, outside that lock.
class Element final : public TNElementProtocol, public std::enable_shared_from_this<Element> {
public:
    using Info = ElementInfo;

    class ElementError : public std::runtime_error {
    public:
        enum class Kind { invalidIdentifier, missingTemplates, missingAssets, missingLibraries, missingElementWrapper, missingCollectionInfo, missingProperties, missingEditorContent };
        explicit ElementError(Kind kind);
        Kind kind() const { return kind_; }

    private:
        Kind kind_;
    };

    /// The children of an element converted from a dev element, all in memory.
    struct Contents {
        TemplateInfo templateInfo;
        AssetInfo assetInfo;
        LibraryInfo libraryInfo;
        CollectionInfo collectionInfo;
        std::shared_ptr<const PropertyInfo> propertyInfo;
        std::optional<MCPCuratedCatalog> aiPropertyInfo;
        std::shared_ptr<const TNZelvoIL::Context> defaultValues;
        std::optional<std::string> hooks;
        /// Icon files waiting to be written.
        std::shared_ptr<Platform::FileWrapper> iconWrapper;
        std::shared_ptr<Platform::FileWrapper> darkIconWrapper;
        std::shared_ptr<Platform::FileWrapper> paletteIconWrapper;
        std::shared_ptr<Platform::FileWrapper> darkPaletteIconWrapper;
        /// Banner-layer pictures waiting to be written at the top of the folder; absent for a hidden element.
        std::optional<std::vector<TNZelvoExtensions::BannerLayer>> bannerLayers;
    };

    /// The published form of a dev element: its information, templates (each keeping its own scope),
    /// property groups, curated catalogue (its compiler's issues printed as "[MCP AI] <identifier>.<property>:
    /// <message>"), default values, hooks (`sharedHooks` and the element's own script joined by a line
    /// feed), icons, banner layers (none for a hidden element), assets, standard libraries and collections,
    /// all in memory. Reports addComponent first, then componentCompleted, or componentFailed with the
    /// error just before throwing it: TNDevError (missingComponentInfo, missingComponentTitle,
    /// missingComponentGroup, invalidTemplate, duplicateTemplateName, missingPropertyName,
    /// invalidPropertyConfig, invalidEnableConfig, missingCollectionProperties), or the read error of a
    /// palette icon that exists. An element without a templates folder gets its information only and no
    /// componentCompleted.
    static std::shared_ptr<Element> make(const Dev::ElementSource& devElement, const std::string& sharedHooks, const TNZelvoExtensions::EncryptionKey& encryptionKey,
        const std::function<void(Dev::ConverterCallbackType, const Dev::ElementSource&, std::exception_ptr)>& callback = {});

    /// An element of a pack over its folder; reads nothing yet.
    Element(std::shared_ptr<const ElementInfo> info, std::optional<Platform::URL> url, std::shared_ptr<ElementFileWrapper> wrapper, TNZelvoExtensions::EncryptionKey encryptionKey);
    /// An element converted from a dev element: every child in memory, no location and no folder.
    Element(std::shared_ptr<const ElementInfo> info, Contents contents, TNZelvoExtensions::EncryptionKey encryptionKey);

    const std::shared_ptr<const ElementInfo>& info() const { return info_; }
    const std::optional<Platform::URL>& url() const { return url_; }
    std::shared_ptr<const ElementFileWrapper> wrapper() const;
    const TNZelvoExtensions::EncryptionKey& encryptionKey() const { return encryptionKey_; }
    const Contents* converted() const { return converted_ ? &*converted_ : nullptr; }

    /// The icon PDF under the location, opened anew on every call; null without a location or when the
    /// file is no PDF.
    std::shared_ptr<const TNZelvoExtensions::PDFDocument> iconPDF(IconAppearance appearance, IconPlacement placement) const;

    // Lazily read children. Without a folder (a converted element) each answers what it holds.

    /// Throws ElementError (missingTemplates) without the "templates" folder, the read's and decoding
    /// errors otherwise.
    std::vector<std::shared_ptr<Template>> templateRecords() const;
    /// Throws ElementError (missingAssets) when assets are listed and the "assets" folder is missing.
    AssetInfo assetInfo() const;
    /// Throws ElementError (missingLibraries) when custom libraries are listed and the folder is missing.
    LibraryInfo libraryInfo() const;
    /// Throws ElementError (missingElementWrapper) when there is neither folder nor collection list.
    CollectionInfo collectionInfo() const;
    /// Throws ElementError (missingElementWrapper) without a folder, or without "bannerLayers" in the
    /// information; BannerLayerError when a layer file is no picture. A layer whose file is missing is
    /// left out.
    std::vector<TNZelvoExtensions::BannerLayer> readBannerLayers() const;

    /// The element folder with every child the element holds in memory written into it (sealed with the
    /// key when asked), under the identifier as its name; the folder is kept, so later reads find their
    /// children there. A folder the element was read from is written into: its children of the same names
    /// are replaced, compiled templates, asset and library files already present are kept. Throws
    /// ElementError (invalidIdentifier) for an empty identifier, PackFormatError for an identifier or a
    /// file name that is no child name or a file that is a symbolic link, and the encoding, sealing and
    /// compiled-template read errors; the element keeps its former folder then.
    std::shared_ptr<Platform::FileWrapper> makeFileWrapper(Sealing sealing);

    /// Takes "hooks.js" only sealed with the key, as a sealed pack writes it. Before sharing only.
    void setHooksSealing(Sealing sealing) { hooksSealing_ = sealing; }

    /// How many children were read from the folder (successfully or not), the catalogue lookup included.
    unsigned childReadCount() const { return childReads_.load(); }

    // TNElementProtocol
    std::string uuid() const override { return uuid_; }
    std::string identifier() const override { return info_->identifier; }
    std::string title() const override { return info_->title; }
    std::optional<std::string> subTitle() const override { return info_->subTitle; }
    std::vector<std::string> tags() const override { return info_->tags; }
    std::string group() const override { return info_->group; }
    std::optional<Platform::URL> helpURL() const override { return info_->helpURL; }
    std::optional<Platform::URL> infoURL() const override { return info_->infoURL; }
    bool deprecated() const override { return info_->deprecated; }
    bool hidden() const override { return info_->hidden; }
    TNZelvoIL::NodeDisplayMode defaultDisplayMode() const override { return info_->displayMode(); }
    bool requiresPhp() const override { return info_->requiresPhp; }
    std::string pageAssetsPath() const override;
    std::string siteAssetsPath() const override { return pageAssetsPath(); }
    std::optional<Platform::Image> iconImage() const override;
    std::optional<Platform::Image> iconDarkImage() const override;
    std::optional<Platform::Image> paletteIconImage() const override;
    std::optional<Platform::Image> paletteIconDarkImage() const override;
    std::optional<Platform::Data> iconData(IconAppearance appearance, IconPlacement placement) const override;
    std::optional<std::vector<TNZelvoExtensions::BannerLayer>> bannerLayers() const override;
    /// Absent when there is no "hooks.js"; looked for again on the next call. Throws PackFormatError
    /// naming the child when its text is not UTF-8, or (taken sealed only) when it does not open; keeps
    /// nothing then.
    std::optional<std::string> hooks() const override;
    /// Throws ElementError (missingProperties) when there is neither folder nor default values.
    std::shared_ptr<const TNZelvoIL::Context> defaultValues() const override;
    std::shared_ptr<TNZelvoIL::Context> defaultContext() const override;
    std::vector<TNZelvoIL::ContainerMeta> containers() const override;
    std::set<std::string> dropzoneIds(TNZelvoIL::Context& context) const override;
    std::optional<bool> hasDynamicDropzones() const override { return info_->hasDynamicDropzones; }
    std::vector<std::shared_ptr<const TNElementTemplateProtocol>> templates() const override;
    std::map<std::string, std::shared_ptr<const TNElementTemplateProtocol>> includes() const override;
    std::vector<std::shared_ptr<const TNElementTemplateProtocol>> pageTemplates() const override;
    std::vector<std::shared_ptr<const TNElementTemplateProtocol>> eachTemplates() const override;
    std::vector<std::shared_ptr<const TNElementTemplateProtocol>> allTemplates() const override { return templates(); }
    std::vector<std::shared_ptr<const TNElementTemplateProtocol>> backendTemplates() const override;
    std::vector<std::shared_ptr<const TNElementAssetProtocol>> assets() const override;
    std::vector<std::shared_ptr<const TNElementStandardLibraryProtocol>> standardLibraries() const override;
    std::vector<std::shared_ptr<const TNElementCustomLibraryProtocol>> customLibraries() const override;
    /// A TNRenderOperation of this element; the element must be owned by a shared pointer.
    std::shared_ptr<TNRenderOperationProtocol> makeRenderOperation(std::shared_ptr<TNZelvoIL::Context> context) const override;
    /// Throws ElementError (missingProperties) when there is neither folder nor property schema.
    std::vector<std::shared_ptr<const TNElementPropertyGroupProtocol>> propertyGroups() const override;
    /// Looked up in the folder once; a missing or undecodable child is absent for good.
    std::optional<MCPCuratedCatalog> mcpCuratedCatalog() const override;
    std::vector<std::shared_ptr<const TNElementCollectionProtocol>> collections() const override;
    std::shared_ptr<const TNElementCollectionProtocol> collection(const std::string& identifier) const override;
    void printInfo() const override;

    /// Equal identifiers.
    friend bool operator==(const Element& a, const Element& b) { return a.info_->identifier == b.info_->identifier; }
    /// Title order.
    friend bool operator<(const Element& a, const Element& b) { return a.info_->title < b.info_->title; }

private:
    template <typename T, typename Load>
    T guardedRead(std::optional<T>& cache, Load&& load) const;
    /// templateRecords() without the copy: once read, the list is never replaced.
    const std::vector<std::shared_ptr<Template>>& templateList() const;
    std::string childPath(std::string_view name) const;
    std::optional<Platform::Image> composedIcon(std::once_flag& once, std::optional<Platform::Image>& image, TNZelvoExtensions::PDFIcon::Background background, std::initializer_list<std::pair<IconAppearance, IconPlacement>> variants) const;

    TNZelvoExtensions::EncryptionKey encryptionKey_;
    std::string uuid_;
    std::optional<Platform::URL> url_;
    std::shared_ptr<ElementFileWrapper> wrapper_;
    std::shared_ptr<const ElementInfo> info_;
    std::optional<Contents> converted_;
    Sealing hooksSealing_ = Sealing::plain;

    mutable std::shared_mutex lock_;
    mutable std::optional<std::vector<std::shared_ptr<Template>>> templates_;
    mutable std::optional<AssetInfo> assetInfo_;
    mutable std::optional<LibraryInfo> libraryInfo_;
    mutable std::optional<CollectionInfo> collectionInfo_;
    mutable std::optional<std::shared_ptr<const PropertyInfo>> propertyInfo_;
    mutable std::optional<std::vector<std::shared_ptr<const TNElementPropertyGroupProtocol>>> propertyGroups_;
    mutable std::optional<std::optional<MCPCuratedCatalog>> catalog_;
    mutable std::optional<std::shared_ptr<const TNZelvoIL::Context>> defaultValues_;
    mutable std::optional<std::string> hooks_;
    mutable std::optional<std::vector<TNZelvoExtensions::BannerLayer>> bannerLayers_;
    mutable std::atomic<unsigned> childReads_ { 0 };

    mutable std::once_flag iconOnce_, iconDarkOnce_, paletteIconOnce_, paletteIconDarkOnce_;
    mutable std::optional<Platform::Image> iconImage_, iconDarkImage_, paletteIconImage_, paletteIconDarkImage_;
};

/// The four icon file names: "icon.pdf", "icon-dark.pdf", "paletteIcon.pdf", "paletteIcon-dark.pdf".
std::string_view iconFilename(IconAppearance appearance, IconPlacement placement);

}
