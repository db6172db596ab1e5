#pragma once

#include "TNElement/Property.h"
#include "TNElement/PropertyProtocols.h"

#include <Platform/Forward.h>

#include <memory>
#include <string>
#include <vector>

namespace TNElement {

namespace Dev {
class PropertyGroup;
}

/// The adapter of a packaged property: answers the property protocol from the shared property it holds.
class Property::Proxy final : public TNElementPropertyProtocol {
public:
    explicit Proxy(std::shared_ptr<const Property> property) : property(std::move(property)) { }
    std::shared_ptr<const Property> property;

    std::optional<std::string> title() const override { return property->title; }
    std::optional<std::string> propertyName() const override { return property->propertyName; }
    bool responsive() const override { return property->responsive; }
    std::vector<std::string> enablePropertyNames() const override;
    bool isEnabled(const TNZelvoIL::Context& context, const std::optional<std::vector<std::string>>& prefixes) const override;
    std::vector<std::string> visiblePropertyNames() const override;
    bool isVisible(const TNZelvoIL::Context& context, const std::optional<std::vector<std::string>>& prefixes) const override;

    std::shared_ptr<const TNElementPropertyButtonsProtocol> buttons() const override;
    std::shared_ptr<const TNElementPropertyColorsProtocol> colors() const override;
    std::shared_ptr<const TNElementPropertyCollectionProtocol> collection() const override;
    std::shared_ptr<const TNElementPropertyDateProtocol> date() const override;
    std::shared_ptr<const TNElementPropertyDetailProtocol> detail() const override;
    std::shared_ptr<const TNElementPropertyDividerProtocol> divider() const override;
    std::shared_ptr<const TNElementPropertyHeadingProtocol> heading() const override;
    std::shared_ptr<const TNElementPropertyResourceProtocol> resource() const override;
    std::shared_ptr<const TNElementPropertyInformationProtocol> information() const override;
    std::shared_ptr<const TNElementPropertyInputsProtocol> inputs() const override;
    std::shared_ptr<const TNElementPropertyLinkProtocol> link() const override;
    std::shared_ptr<const TNElementPropertyMultiProtocol> multi() const override;
    std::shared_ptr<const TNElementPropertyNumbersProtocol> numbers() const override;
    std::shared_ptr<const TNElementPropertySliderProtocol> slider() const override;
    std::shared_ptr<const TNElementPropertySegmentedProtocol> segmented() const override;
    std::shared_ptr<const TNElementPropertySelectProtocol> select() const override;
    std::shared_ptr<const TNElementPropertyThemeColorProtocol> themeColor() const override;
    std::shared_ptr<const TNElementPropertyThemeFontProtocol> themeFont() const override;
    std::shared_ptr<const TNElementPropertyThemeTextStyleProtocol> themeTextStyle() const override;
    std::shared_ptr<const TNElementPropertyThemeTypographyProtocol> themeTypography() const override;
    std::shared_ptr<const TNElementPropertyThemeSpacingProtocol> themeSpacing() const override;
    std::shared_ptr<const TNElementPropertyThemeShadowProtocol> themeShadow() const override;
    std::shared_ptr<const TNElementPropertyThemeBorderWidthProtocol> themeBorderWidth() const override;
    std::shared_ptr<const TNElementPropertyThemeBorderRadiusProtocol> themeBorderRadius() const override;

    using TNElementPropertyProtocol::computeAsync;
    std::shared_ptr<const PropertyCompute::ComputeResult> computeAsync(const TNZelvoIL::Context& context,
        const std::optional<std::vector<std::string>>& breakpointNames, TNZelvoExtensions::TNExportMode mode,
        const PropertyCompute::ValueFor& valueFor, PropertyCompute::CacheUse cache) const override
    {
        return property->cachedCompute(context, breakpointNames, mode, valueFor, cache);
    }
    std::shared_ptr<const PropertyCompute::ComputeResult> cachedComputeResult(const TNZelvoIL::Context& context,
        const std::optional<std::vector<std::string>>& breakpointNames) const override
    {
        return property->cachedComputeResult(context, breakpointNames);
    }
};

/// A titled group of a packaged element's properties, immutable and shared. JSON {"title", "icon",
/// "properties"}, all required.
class PropertyGroup {
public:
    std::string title;
    std::string icon;
    std::vector<std::shared_ptr<const Property>> properties;

    /// Throws Platform::DecodingError naming the path of the first wrong key or property.
    static std::shared_ptr<const PropertyGroup> decode(const Platform::Decoder&);
    /// The packaged group of a dev group: its title, icon and converted properties, each checked (validate).
    /// Throws the first check's TNDevError.
    static std::shared_ptr<const PropertyGroup> make(const Dev::PropertyGroup& devGroup);
    void encode(Platform::Encoder&) const;

    class Proxy;
};

/// The group protocol over a shared group; `defaultValues()` is always empty, since a packaged element
/// keeps its defaults apart.
class PropertyGroup::Proxy final : public TNElementPropertyGroupProtocol {
public:
    explicit Proxy(std::shared_ptr<const PropertyGroup> group) : group(std::move(group)) { }
    std::shared_ptr<const PropertyGroup> group;

    std::string title() const override { return group->title; }
    std::string icon() const override { return group->icon; }
    std::vector<std::shared_ptr<const TNElementPropertyProtocol>> properties() const override;
    std::map<std::string, TNZelvoIL::ContextValue> defaultValues() const override { return {}; }
};

/// All property groups of a packaged element, in inspector order. JSON {"groups": [...]}, required.
class PropertyInfo {
public:
    std::vector<std::shared_ptr<const PropertyGroup>> groups;

    static std::shared_ptr<const PropertyInfo> decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};

/// The box rendering shows in place of an element's output when it fails, and the editor's CSS for it.
struct TNRenderError {
    /// The title and the error text HTML-escaped (&, <, >, "), the error trimmed of white space and line
    /// breaks at both ends and each remaining line feed turned into "<br />". Never fails.
    static std::string html(std::string_view title, std::string_view error);
    /// As html, with markup the system built itself in place of the error text: trimmed and its line
    /// feeds turned into "<br />", not escaped again.
    static std::string htmlWithPreparedError(std::string_view title, std::string_view preparedError);
    static const std::string editorCSS;
};

}
