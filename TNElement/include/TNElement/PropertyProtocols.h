#pragma once

// How the inspector, rendering, the pack format and the host see an element's properties: a group
// protocol and a property protocol, answered by adapters over packaged or dev schema objects. Every
// requirement may be called from any thread at the same time; requirements 0-30 never fail.

#include "TNElement/Forward.h"
#include "TNElement/PropertyCompute.h"

#include <TNZelvoIL/ContextValue.h>
#include <TNZelvoIL/Forward.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNElement {

class TNElementPropertyProtocol {
public:
    virtual ~TNElementPropertyProtocol() = default;

    virtual std::optional<std::string> title() const = 0;
    virtual std::optional<std::string> propertyName() const = 0;
    virtual bool responsive() const = 0;
    /// The values the enable condition reads; empty without one.
    virtual std::vector<std::string> enablePropertyNames() const = 0;
    /// The enable condition for the context; true without one.
    virtual bool isEnabled(const TNZelvoIL::Context& context, const std::optional<std::vector<std::string>>& prefixes) const = 0;
    virtual std::vector<std::string> visiblePropertyNames() const = 0;
    virtual bool isVisible(const TNZelvoIL::Context& context, const std::optional<std::vector<std::string>>& prefixes) const = 0;

    // Kind accessors: a new adapter when the payload of that name is present, whatever the kind.
    virtual std::shared_ptr<const TNElementPropertyButtonsProtocol> buttons() const = 0;
    virtual std::shared_ptr<const TNElementPropertyColorsProtocol> colors() const = 0;
    virtual std::shared_ptr<const TNElementPropertyCollectionProtocol> collection() const = 0;
    virtual std::shared_ptr<const TNElementPropertyDateProtocol> date() const = 0;
    virtual std::shared_ptr<const TNElementPropertyDetailProtocol> detail() const = 0;
    virtual std::shared_ptr<const TNElementPropertyDividerProtocol> divider() const = 0;
    virtual std::shared_ptr<const TNElementPropertyHeadingProtocol> heading() const = 0;
    virtual std::shared_ptr<const TNElementPropertyResourceProtocol> resource() const = 0;
    virtual std::shared_ptr<const TNElementPropertyInformationProtocol> information() const = 0;
    virtual std::shared_ptr<const TNElementPropertyInputsProtocol> inputs() const = 0;
    virtual std::shared_ptr<const TNElementPropertyLinkProtocol> link() const = 0;
    virtual std::shared_ptr<const TNElementPropertyMultiProtocol> multi() const = 0;
    virtual std::shared_ptr<const TNElementPropertyNumbersProtocol> numbers() const = 0;
    virtual std::shared_ptr<const TNElementPropertySliderProtocol> slider() const = 0;
    virtual std::shared_ptr<const TNElementPropertySegmentedProtocol> segmented() const = 0;
    virtual std::shared_ptr<const TNElementPropertySelectProtocol> select() const = 0;
    virtual std::shared_ptr<const TNElementPropertyThemeColorProtocol> themeColor() const = 0;
    virtual std::shared_ptr<const TNElementPropertyThemeFontProtocol> themeFont() const = 0;
    virtual std::shared_ptr<const TNElementPropertyThemeTextStyleProtocol> themeTextStyle() const = 0;
    virtual std::shared_ptr<const TNElementPropertyThemeTypographyProtocol> themeTypography() const = 0;
    virtual std::shared_ptr<const TNElementPropertyThemeSpacingProtocol> themeSpacing() const = 0;
    virtual std::shared_ptr<const TNElementPropertyThemeShadowProtocol> themeShadow() const = 0;
    virtual std::shared_ptr<const TNElementPropertyThemeBorderWidthProtocol> themeBorderWidth() const = 0;
    virtual std::shared_ptr<const TNElementPropertyThemeBorderRadiusProtocol> themeBorderRadius() const = 0;

    /// The property's template values, through the result cache when `cache` is on and the kind is cached.
    /// Synchronous despite its name; may throw (the packaged answer never does). `valueFor` must be safe to
    /// call on the calling thread.
    virtual std::shared_ptr<const PropertyCompute::ComputeResult> computeAsync(const TNZelvoIL::Context& context,
        const std::optional<std::vector<std::string>>& breakpointNames, TNZelvoExtensions::TNExportMode mode,
        const PropertyCompute::ValueFor& valueFor, PropertyCompute::CacheUse cache) const = 0;
    /// With the cache on.
    std::shared_ptr<const PropertyCompute::ComputeResult> computeAsync(const TNZelvoIL::Context& context,
        const std::optional<std::vector<std::string>>& breakpointNames, TNZelvoExtensions::TNExportMode mode,
        const PropertyCompute::ValueFor& valueFor) const
    {
        return computeAsync(context, breakpointNames, mode, valueFor, PropertyCompute::CacheUse::on);
    }
    /// The stored result only, or null: never computes. The default answers null.
    virtual std::shared_ptr<const PropertyCompute::ComputeResult> cachedComputeResult(const TNZelvoIL::Context& context,
        const std::optional<std::vector<std::string>>& breakpointNames) const
    {
        return nullptr;
    }
};

class TNElementPropertyGroupProtocol {
public:
    virtual ~TNElementPropertyGroupProtocol() = default;

    virtual std::string title() const = 0;
    virtual std::string icon() const = 0;
    /// New adapters at every call, in display order.
    virtual std::vector<std::shared_ptr<const TNElementPropertyProtocol>> properties() const = 0;
    /// "group:" followed by the title.
    virtual std::string groupPropertyName() const { return "group:" + title(); }
    /// Default values by property name.
    virtual std::map<std::string, TNZelvoIL::ContextValue> defaultValues() const = 0;
};

}
