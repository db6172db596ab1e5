#pragma once

#include "TNElement/Enable.h"
#include "TNElement/Forward.h"
#include "TNElement/OnceComputed.h"
#include "TNElement/PropertyCompute.h"
#include "TNElement/PropertyPayloads.h"

#include <Platform/Forward.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace TNElement {

/// One property of a packaged element: the context value it edits, the control that shows it (its kind and
/// that kind's payload), whether it keeps one value per breakpoint, the format of its template text and
/// its enable and visible conditions. Made only by decoding and by the dev converter; immutable after that
/// and shared as `std::shared_ptr<const Property>`, read from any thread without locks.
///
/// JSON: "identifier" (required), "title", "propertyName", "responsive" (required), "format", "enable",
/// "visible", "kind" (required kind text), then the 24 payload keys, each read when present whatever the
/// kind; written in the same order, absent optionals left out, layout payloads as {}.
class Property {
public:
    /// Coded as its text; "info" goes with the payload key "information".
    enum class Kind {
        buttons,
        colors,
        collection,
        date,
        detail,
        divider,
        heading,
        inputs,
        info,
        link,
        multi,
        numbers,
        resource,
        segmented,
        select,
        slider,
        themeColor,
        themeFont,
        themeTextStyle,
        themeTypography,
        themeSpacing,
        themeShadow,
        themeBorderWidth,
        themeBorderRadius,
    };

    using Enable = ::TNElement::Enable;
    using Buttons = Payload::Buttons;
    using Button = Payload::Button;
    using Segmented = Payload::Segmented;
    using SegmentedItem = Payload::SegmentedItem;
    using Select = Payload::Select;
    using SelectItem = Payload::SelectItem;
    using Colors = Payload::Colors;
    using Color = Payload::Color;
    using Link = Payload::Link;
    using Slider = Payload::Slider;
    using SliderContentValue = Payload::SliderContentValue;
    using Numbers = Payload::Numbers;
    using Number = Payload::Number;
    using Inputs = Payload::Inputs;
    using Input = Payload::Input;
    using Multi = Payload::Multi;
    using Resource = Payload::Resource;
    using Date = Payload::Date;
    using Detail = Payload::Detail;
    using Collection = Payload::Collection;
    using Divider = Payload::Divider;
    using Heading = Payload::Heading;
    using Information = Payload::Information;
    using ThemeColor = Payload::ThemeColor;
    using ThemeFont = Payload::ThemeFont;
    using ThemeTextStyle = Payload::ThemeTextStyle;
    using ThemeTypography = Payload::ThemeTypography;
    using ThemeSpacing = Payload::ThemeSpacing;
    using ThemeShadow = Payload::ThemeShadow;
    using ThemeBorderWidth = Payload::ThemeBorderWidth;
    using ThemeBorderRadius = Payload::ThemeBorderRadius;

    std::string identifier;
    std::optional<std::string> title;
    std::optional<std::string> propertyName;
    bool responsive = false;
    std::optional<std::string> format;
    std::shared_ptr<const Enable> enable;
    std::shared_ptr<const Enable> visible;
    Kind kind = Kind::divider;

    std::optional<Buttons> buttons;
    std::optional<Colors> colors;
    std::optional<Collection> collection;
    std::optional<Date> date;
    std::optional<Detail> detail;
    std::optional<Heading> heading;
    std::optional<Divider> divider;
    std::optional<Information> information;
    std::optional<Inputs> inputs;
    std::optional<Link> link;
    std::optional<Multi> multi;
    std::optional<Numbers> numbers;
    std::optional<Resource> resource;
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

    /// The property's schema fingerprint, computed once on first use by the compute cache; never coded.
    OnceComputed<std::uint64_t> schemaFingerprintCache;
    /// The hash of what the raw hash feeds from the definition (kind, format, responsive, the names read),
    /// computed once; it identifies the property in the compute cache's raw-hash memo.
    OnceComputed<std::uint64_t> rawRecipeCache;

    /// The property protocol's adapter (TNElement/PropertyGroup.h).
    class Proxy;

    Property() = default;
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    /// Throws Platform::DecodingError: keyNotFound, valueNotFound or typeMismatch for the required keys
    /// and mistyped ones, dataCorrupted naming an unknown kind text, or a payload's or condition's error.
    static std::shared_ptr<const Property> decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;

    /// What the dev converter starts from: a new upper-case UUID string as identifier, the title and name
    /// ("" when absent), the flags, format and the same condition objects, the kind, and no payload yet;
    /// the converter sets the one payload of the kind before sharing the property.
    static std::shared_ptr<Property> makeFromDev(Kind kind, const std::optional<std::string>& title, const std::optional<std::string>& propertyName,
        bool responsive, std::optional<std::string> format, std::shared_ptr<const Enable> enable, std::shared_ptr<const Enable> visible);

    /// The template values of this property for the instance's context, computed by the rule of `kind`
    /// over that kind's payload; an absent payload gives an empty result. Never fails.
    PropertyCompute::ComputeResult computeValues(Kind kind, const TNZelvoIL::Context& context,
        const std::optional<std::vector<std::string>>& breakpointNames, TNZelvoExtensions::TNExportMode mode,
        const PropertyCompute::ValueFor& valueFor) const;
    /// As above with the property's own kind.
    PropertyCompute::ComputeResult computeValues(const TNZelvoIL::Context& context, const std::optional<std::vector<std::string>>& breakpointNames,
        TNZelvoExtensions::TNExportMode mode, const PropertyCompute::ValueFor& valueFor) const
    {
        return computeValues(kind, context, breakpointNames, mode, valueFor);
    }

    /// The computation through the process-wide result cache (TNElement/PropertyComputeCache.h): with the
    /// cache on and a cacheable kind, the stored result for (kind, breakpoints, raw, schema), computed and
    /// stored on a miss; otherwise computed and timed. Never throws.
    std::shared_ptr<const PropertyCompute::ComputeResult> cachedCompute(const TNZelvoIL::Context& context,
        const std::optional<std::vector<std::string>>& breakpointNames, TNZelvoExtensions::TNExportMode mode,
        const PropertyCompute::ValueFor& valueFor, PropertyCompute::CacheUse cache) const;
    /// The stored result for these arguments, or null; never computes, counts no miss.
    std::shared_ptr<const PropertyCompute::ComputeResult> cachedComputeResult(const TNZelvoIL::Context& context,
        const std::optional<std::vector<std::string>>& breakpointNames) const;
};

/// The text of a kind ("info" for Kind::info).
std::string_view kindText(Property::Kind);
/// The kind of an exact text; nothing for any other text ("information", "Buttons").
std::optional<Property::Kind> kindFromText(std::string_view);

}
