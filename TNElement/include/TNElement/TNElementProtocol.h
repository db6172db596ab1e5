#pragma once

#include <TNZelvoExtensions/BannerLayer.h>
#include <TNZelvoIL/ContextAttributes.h>
#include <TNZelvoIL/Forward.h>

#include <Platform/Data.h>
#include <Platform/Image.h>
#include <Platform/URL.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace TNZelvoExtensions {
struct ResourceAcceptRule;
}

namespace TNElement {

class TNElementTemplateProtocol;
class TNElementAssetProtocol;
class TNElementStandardLibraryProtocol;
class TNElementCustomLibraryProtocol;
class TNElementPropertyGroupProtocol;
class TNElementCollectionProtocol;
class TNRenderOperationProtocol;
struct MCPCuratedCatalog;

/// Which of an element's four icons: the element's own or its palette entry, for light or dark surroundings.
enum class IconAppearance { light, dark };
enum class IconPlacement { element, palette };

/// How the renderer, the publish operations, the inspector, the pack loader and the host see an element,
/// packaged or dev. Every requirement may be called from any thread; the throwing ones pass on the error
/// of the read they are built on.
class TNElementProtocol {
public:
    virtual ~TNElementProtocol() = default;

    /// A random identity made with the object; never stored.
    virtual std::string uuid() const = 0;
    virtual std::string identifier() const = 0;
    virtual std::string title() const = 0;
    virtual std::optional<std::string> subTitle() const = 0;
    virtual std::vector<std::string> tags() const = 0;
    virtual std::string group() const = 0;
    virtual std::optional<Platform::URL> helpURL() const = 0;
    virtual std::optional<Platform::URL> infoURL() const = 0;
    virtual bool deprecated() const = 0;
    virtual bool hidden() const = 0;
    virtual TNZelvoIL::NodeDisplayMode defaultDisplayMode() const { return TNZelvoIL::NodeDisplayMode::visible; }
    virtual bool requiresPhp() const { return false; }
    virtual std::string pageAssetsPath() const = 0;
    virtual std::string siteAssetsPath() const = 0;
    virtual std::optional<Platform::Image> iconImage() const = 0;
    virtual std::optional<Platform::Image> iconDarkImage() const = 0;
    virtual std::optional<Platform::Image> paletteIconImage() const = 0;
    virtual std::optional<Platform::Image> paletteIconDarkImage() const = 0;
    /// The bytes of one icon file as stored; no fallback to another variant.
    virtual std::optional<Platform::Data> iconData(IconAppearance appearance, IconPlacement placement) const = 0;
    /// Absent when the layers cannot be read.
    virtual std::optional<std::vector<TNZelvoExtensions::BannerLayer>> bannerLayers() const = 0;
    virtual std::optional<std::string> hooks() const = 0;
    /// Shared and never changed: copy it before writing to it.
    virtual std::shared_ptr<const TNZelvoIL::Context> defaultValues() const = 0;
    /// A new context: the default values (or none) with one data collection per collection. Never fails.
    virtual std::shared_ptr<TNZelvoIL::Context> defaultContext() const = 0;
    virtual std::vector<TNZelvoIL::ContainerMeta> containers() const = 0;
    virtual std::set<std::string> dropzoneIds(TNZelvoIL::Context& context) const = 0;
    virtual std::optional<bool> hasDynamicDropzones() const = 0;
    virtual std::vector<std::shared_ptr<const TNElementTemplateProtocol>> templates() const = 0;
    virtual std::map<std::string, std::shared_ptr<const TNElementTemplateProtocol>> includes() const = 0;
    virtual std::vector<std::shared_ptr<const TNElementTemplateProtocol>> pageTemplates() const = 0;
    virtual std::vector<std::shared_ptr<const TNElementTemplateProtocol>> eachTemplates() const = 0;
    virtual std::vector<std::shared_ptr<const TNElementTemplateProtocol>> allTemplates() const = 0;
    virtual std::vector<std::shared_ptr<const TNElementTemplateProtocol>> backendTemplates() const = 0;
    virtual std::vector<std::shared_ptr<const TNElementAssetProtocol>> assets() const = 0;
    virtual std::vector<std::shared_ptr<const TNElementStandardLibraryProtocol>> standardLibraries() const = 0;
    virtual std::vector<std::shared_ptr<const TNElementCustomLibraryProtocol>> customLibraries() const = 0;
    /// A new, unstarted render of the element instance `context` for the editing canvas; the operation
    /// holds the element and writes the hook script's changes into that very context.
    virtual std::shared_ptr<TNRenderOperationProtocol> makeRenderOperation(std::shared_ptr<TNZelvoIL::Context> context) const = 0;
    virtual std::vector<std::shared_ptr<const TNElementPropertyGroupProtocol>> propertyGroups() const = 0;
    virtual std::optional<MCPCuratedCatalog> mcpCuratedCatalog() const;
    virtual std::vector<std::shared_ptr<const TNElementCollectionProtocol>> collections() const = 0;
    /// The first collection with exactly this identifier; null when none has it.
    virtual std::shared_ptr<const TNElementCollectionProtocol> collection(const std::string& identifier) const = 0;
    /// Writes the location, the title and the subtitle, one line each.
    virtual void printInfo() const = 0;
};

}
