#pragma once

// The property schema of a dev element ("properties.json"): the document, its groups and properties with
// their kind objects and assistant metadata; their default values, inspector adapters and value
// computation; and their conversion into packaged properties.
//
// Reading is lenient below the group level: a key or kind object that does not read counts as absent,
// without a message. Only a document, group or property that is no object, and a document without a
// "groups" array, fail (Platform::DecodingError naming the path).
//
// Writing keeps what was not understood: every record keeps the JSON it came from. A property that
// still reads back as it was read is written exactly as it came; a changed one has its understood keys
// refreshed in that JSON, unknown keys and unreadable kind objects kept. A group whose property array
// did not read keeps it as it was.

#include "TNElement/DevPropertyKinds.h"
#include "TNElement/Forward.h"
#include "TNElement/Property.h"
#include "TNElement/PropertyComputeCache.h"
#include "TNElement/PropertyProtocols.h"

#include <Platform/Data.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNElement {

/// The "ai" object of a dev property: how assistants see it in the element's curated catalogue. Every
/// key strict: a wrong type fails the object (and the property then has no metadata).
struct AIPropertyMetadata {
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::vector<std::string>> values;
    std::optional<std::string> visible;
    std::optional<bool> exclude;
    /// Read and written; used by nothing.
    std::optional<std::string> reason;
    Dev::SourceJSON source;

    static AIPropertyMetadata read(const Dev::SourceJSON&);
    Platform::JSON written() const;
};

/// Checks a packaged property right after conversion. Throws TNDevError: missingPropertyName without a
/// name; invalidPropertyConfig (with the name) unless exactly one payload is present; invalidEnableConfig
/// (with the name) for an enable or visible condition with neither an expression nor a property.
void validate(const Property&);

}

namespace TNElement::Dev {

/// One property of a dev element.
class Property {
public:
    std::optional<std::string> title;
    /// The context name ("id", else "property").
    std::optional<std::string> property;
    bool responsive = true;
    std::optional<std::string> format;
    std::shared_ptr<const Enable> enable;
    std::shared_ptr<const Enable> visible;
    std::optional<AIPropertyMetadata> ai;

    std::optional<Buttons> buttons;
    std::optional<Colors> colors;
    std::optional<Collection> collection;
    std::optional<Date> date;
    std::optional<Detail> detail;
    std::optional<Divider> divider;
    std::optional<Heading> heading;
    std::optional<Information> information;
    std::optional<Inputs> inputs;
    std::optional<Resource> resource;
    std::optional<Link> link;
    std::optional<Multi> multi;
    std::optional<Numbers> numbers;
    std::optional<Segmented> segmented;
    std::optional<Select> select;
    std::optional<Slider> slider;
    std::optional<ThemeColor> themeColor;
    std::optional<ThemeFont> themeFont;
    std::optional<ThemeTextStyle> themeTextStyle;
    std::optional<ThemeTypography> themeTypography;
    std::optional<ThemeSpacing> themeSpacing;
    std::optional<ThemeShadow> themeShadow;
    std::optional<ThemeBorderWidth> themeBorderWidth;
    std::optional<ThemeBorderRadius> themeBorderRadius;

    /// Shared by copies; filled on first use, never cleared.
    std::shared_ptr<PropertyCompute::SchemaFingerprintCache> schemaFingerprintCache = std::make_shared<PropertyCompute::SchemaFingerprintCache>();
    std::shared_ptr<PropertyCompute::FingerprintNamesCache> fingerprintNamesCache = std::make_shared<PropertyCompute::FingerprintNamesCache>();
    SourceJSON source;

    /// Throws Platform::DecodingError only when the value is no object.
    static Property read(const SourceJSON&);
    Platform::JSON written() const;

    /// The first kind present of buttons, collection, colors, date, detail, divider, heading, information,
    /// inputs, link, multi, numbers, resource, segmented, select, slider and the eight theme kinds.
    const TNElementV1DevPropertyValues* valuesProvider() const;
    /// The kind the computation uses: buttons, colors, date, link, resource, inputs, multi, numbers,
    /// segmented, select, slider, the eight theme kinds, then "collection", else "none".
    std::string_view kindName() const;
    /// The names (with formats) whose values the computation reads: the property's, the kind record's
    /// own when it names another, each input's, number's and button's.
    const std::vector<PropertyCompute::NamedRead>& fingerprintNames() const;
    std::uint64_t schemaFingerprint() const;
    /// The values provider's defaults, converted responsively when its kind supports it.
    DefaultValues defaultValues() const;

    /// The template values for the context; through the process-wide result cache when `cache` is on and
    /// the kind is cacheable. Never fails.
    std::shared_ptr<const PropertyCompute::ComputeResult> computeValues(const TNZelvoIL::Context& context,
        const std::optional<std::vector<std::string>>& breakpointNames, TNZelvoExtensions::TNExportMode mode,
        const PropertyCompute::ValueFor& valueFor, PropertyCompute::CacheUse cache = PropertyCompute::CacheUse::on) const;
    /// The stored result for these arguments, or null; never computes.
    std::shared_ptr<const PropertyCompute::ComputeResult> cachedComputeResult(const TNZelvoIL::Context& context,
        const std::optional<std::vector<std::string>>& breakpointNames) const;

    /// The packaged property of the first kind present (buttons, collection, colors, date, detail, divider,
    /// heading, resource, inputs, information, link, multi, numbers, segmented, select, slider, the theme
    /// kinds), with a new identifier; null without a kind object.
    std::shared_ptr<TNElement::Property> elementProperty() const;
    /// The packaged properties in order, leaving out those without a kind.
    static std::vector<std::shared_ptr<const TNElement::Property>> elementProperties(const std::vector<Property>&);

    class Proxy;

private:
    PropertyCompute::ComputeResult computeByKind(std::string_view kind, const TNZelvoIL::Context&, const std::optional<std::vector<std::string>>&,
        TNZelvoExtensions::TNExportMode, const PropertyCompute::ValueFor&) const;
};

/// One inspector group of a dev element.
class PropertyGroup {
public:
    /// The first 8 characters of a new upper-case UUID when the document gives none.
    std::string title;
    std::string icon;
    std::vector<Property> properties;
    SourceJSON source;

    /// Throws Platform::DecodingError only when the value is no object.
    static PropertyGroup read(const SourceJSON&);
    Platform::JSON written() const;

    class Proxy;
};

/// The whole "properties.json" of a dev element.
class Properties {
public:
    std::vector<PropertyGroup> groups;
    SourceJSON source;

    /// Throws Platform::DecodingError: for text that is no JSON or nests deeper than the JSON readers
    /// allow, a document or group that is no object, or "groups" missing or no array.
    static Properties read(const Platform::JSON&);
    static Properties read(std::string_view text);
    static Properties read(const SourceJSON&);
    Platform::JSON written() const;
    /// The written document as pretty-printed UTF-8 JSON.
    Platform::Data prettyData() const;

    /// A new context holding the defaults of every property, a later property's winning.
    std::shared_ptr<TNZelvoIL::Context> defaultValues() const;
};

/// The inspector adapter of a dev property; holds a copy sharing its caches.
class Property::Proxy final : public TNElementPropertyProtocol {
public:
    explicit Proxy(Property property) : property(std::move(property)) { }
    Property property;

    std::optional<std::string> title() const override { return property.title; }
    std::optional<std::string> propertyName() const override { return property.property; }
    bool responsive() const override { return property.responsive; }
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
        return property.computeValues(context, breakpointNames, mode, valueFor, cache);
    }
    std::shared_ptr<const PropertyCompute::ComputeResult> cachedComputeResult(const TNZelvoIL::Context& context,
        const std::optional<std::vector<std::string>>& breakpointNames) const override
    {
        return property.cachedComputeResult(context, breakpointNames);
    }
};

/// The inspector adapter of a dev group; holds a copy.
class PropertyGroup::Proxy final : public TNElementPropertyGroupProtocol {
public:
    explicit Proxy(PropertyGroup group) : group(std::move(group)) { }
    PropertyGroup group;

    std::string title() const override { return group.title; }
    std::string icon() const override { return group.icon; }
    std::vector<std::shared_ptr<const TNElementPropertyProtocol>> properties() const override;
    /// Each property's defaults in order, a later one's winning.
    std::map<std::string, TNZelvoIL::ContextValue> defaultValues() const override;
};

}
