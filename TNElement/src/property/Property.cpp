/*
 * Describes one editable property and computes its output values from a context. A `kind` selects
 * which of the optional payloads counts; JSON coding goes through one payload table and one name
 * table, so reading and writing use the same keys. `computeValues` dispatches on the kind to the
 * matching compute function. `cachedCompute` wraps this in a cache lookup, and
 * `cachedComputeResult` only asks for a result that already exists. Both build their keys from the
 * same inputs.
 */
#include "TNElement/Property.h"

#include "property/PropertyCoding.h"

#include "TNElement/PropertyComputeCache.h"
#include "compute/CacheInternals.h"

#include <TNZelvoIL/Context.h>

namespace TNElement {

namespace {

// These names are stored in JSON and also go into cache lookups through `kindText`. A new kind
// needs a row here, or `kindText` reports it as "divider".
constexpr std::pair<Property::Kind, std::string_view> kindNames[] {
    { Property::Kind::buttons, "buttons" },
    { Property::Kind::colors, "colors" },
    { Property::Kind::collection, "collection" },
    { Property::Kind::date, "date" },
    { Property::Kind::detail, "detail" },
    { Property::Kind::divider, "divider" },
    { Property::Kind::heading, "heading" },
    { Property::Kind::inputs, "inputs" },
    { Property::Kind::info, "info" },
    { Property::Kind::link, "link" },
    { Property::Kind::multi, "multi" },
    { Property::Kind::numbers, "numbers" },
    { Property::Kind::resource, "resource" },
    { Property::Kind::segmented, "segmented" },
    { Property::Kind::select, "select" },
    { Property::Kind::slider, "slider" },
    { Property::Kind::themeColor, "themeColor" },
    { Property::Kind::themeFont, "themeFont" },
    { Property::Kind::themeTextStyle, "themeTextStyle" },
    { Property::Kind::themeTypography, "themeTypography" },
    { Property::Kind::themeSpacing, "themeSpacing" },
    { Property::Kind::themeShadow, "themeShadow" },
    { Property::Kind::themeBorderWidth, "themeBorderWidth" },
    { Property::Kind::themeBorderRadius, "themeBorderRadius" },
};

// The 24 payloads in their JSON order (divider before heading), read and written by one table.
template <typename Visit>
void forEachPayload(Property& property, Visit&& visit)
{
    visit("buttons", property.buttons);
    visit("colors", property.colors);
    visit("collection", property.collection);
    visit("date", property.date);
    visit("detail", property.detail);
    visit("divider", property.divider);
    visit("heading", property.heading);
    // The JSON key is "information" although the kind is spelled "info"; the two strings are
    // separate parts of the format and must not be merged.
    visit("information", property.information);
    visit("inputs", property.inputs);
    visit("link", property.link);
    visit("multi", property.multi);
    visit("numbers", property.numbers);
    visit("resource", property.resource);
    visit("segmented", property.segmented);
    visit("select", property.select);
    visit("slider", property.slider);
    visit("themeColor", property.themeColor);
    visit("themeFont", property.themeFont);
    visit("themeTextStyle", property.themeTextStyle);
    visit("themeTypography", property.themeTypography);
    visit("themeSpacing", property.themeSpacing);
    visit("themeShadow", property.themeShadow);
    visit("themeBorderWidth", property.themeBorderWidth);
    visit("themeBorderRadius", property.themeBorderRadius);
}

}

}

// A specialisation has to stand in a namespace enclosing the template, so TNElement is closed here
// and reopened below. It must also come before `decode` and `encode`, which use it for `kind`.
template <>
struct Platform::Coding<TNElement::Property::Kind> : Platform::StringEnumCoding<TNElement::Property::Kind, TNElement::kindNames> { };

namespace TNElement {

std::string_view kindText(Property::Kind kind)
{
    for (const auto& [value, name] : kindNames) {
        if (value == kind)
            return name;
    }
    return "divider";
}

// Unlike `kindText`, this has no fallback: unknown text gives no kind, and the caller decides what
// to do.
std::optional<Property::Kind> kindFromText(std::string_view text)
{
    for (const auto& [value, name] : kindNames) {
        if (name == text)
            return value;
    }
    return std::nullopt;
}

std::shared_ptr<const Property> Property::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto property = std::make_shared<Property>();
    property->identifier = c.decode<std::string>("identifier");
    property->title = c.decodeIfPresent<std::string>("title");
    property->propertyName = c.decodeIfPresent<std::string>("propertyName");
    property->responsive = c.decode<bool>("responsive");
    property->format = c.decodeIfPresent<std::string>("format");
    // An absent condition becomes a null pointer, so the optional and the pointer do not form two
    // different kinds of "none".
    property->enable = c.decodeIfPresent<std::shared_ptr<const Enable>>("enable").value_or(nullptr);
    property->visible = c.decodeIfPresent<std::shared_ptr<const Enable>>("visible").value_or(nullptr);
    property->kind = c.decode<Kind>("kind");
    // All payloads are looked for, whatever the kind, and nothing here checks that the one
    // belonging to `kind` is present. `computeValues` handles that case with an empty result. The
    // payload type is taken from each optional's `value_type`, so a new payload needs only a line
    // in `forEachPayload`.
    forEachPayload(*property, [&](std::string_view key, auto& payload) {
        using Payload = typename std::remove_reference_t<decltype(payload)>::value_type;
        payload = c.decodeIfPresent<Payload>(key);
    });
    return property;
}

void Property::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("identifier", identifier);
    c.encodeIfPresent("title", title);
    c.encodeIfPresent("propertyName", propertyName);
    c.encode("responsive", responsive);
    c.encodeIfPresent("format", format);
    // A null condition is left out entirely, which `decode` reads back as null.
    if (enable)
        c.encode("enable", *enable);
    if (visible)
        c.encode("visible", *visible);
    c.encode("kind", kind);
    // The cast lets the one table serve a const object too. It changes nothing, because the
    // visitor takes each payload by const reference; a visitor used here must not write.
    forEachPayload(const_cast<Property&>(*this), [&](std::string_view key, const auto& payload) { c.encodeIfPresent(key, payload); });
}

// Returns a non-const property without a payload, so the caller can add the one that fits `kind`.
// Each call draws a new identifier, so two calls with equal arguments give distinct properties.
std::shared_ptr<Property> Property::makeFromDev(Kind kind, const std::optional<std::string>& title, const std::optional<std::string>& propertyName,
    bool responsive, std::optional<std::string> format, std::shared_ptr<const Enable> enable, std::shared_ptr<const Enable> visible)
{
    auto property = std::make_shared<Property>();
    property->identifier = detail::newUUIDString();
    // Absent names become empty strings here, so `encode` writes "title" and "propertyName" as ""
    // instead of leaving them out.
    property->title = title.value_or(std::string());
    property->propertyName = propertyName.value_or(std::string());
    property->responsive = responsive;
    property->format = std::move(format);
    property->enable = std::move(enable);
    property->visible = std::move(visible);
    property->kind = kind;
    return property;
}

// The `kind` argument hides the member of the same name, so the switch follows what the caller
// asks for, even where it differs from the stored kind. If the payload for that kind is absent,
// the result is empty rather than an error.
PropertyCompute::ComputeResult Property::computeValues(Kind kind, const TNZelvoIL::Context& context,
    const std::optional<std::vector<std::string>>& breakpointNames, TNZelvoExtensions::TNExportMode mode,
    const PropertyCompute::ValueFor& valueFor) const
{
    using namespace PropertyCompute;
    // Diagnostics first: they only report, and cost one atomic read each while unset.
    if (auto hook = PropertyCompute::detail::hooks().recordFingerprint.get())
        (*hook)(kindText(kind), rawValueHash(*this, context));
    // Declared outside the `if` so that the wrapper lives until the compute call returns; `params`
    // picks it over the caller's `valueFor` when the recording hook is set.
    std::optional<ValueFor> traced;
    if (PropertyCompute::detail::hooks().recordValueFor.get())
        traced = tracedValueFor(valueFor);
    const Params params { context, breakpointNames, mode, traced ? *traced : valueFor, format, responsive, propertyName };
    switch (kind) {
    case Kind::buttons:
        return buttons ? computeButtonsValues(buttons->buttons, params) : ComputeResult {};
    case Kind::colors:
    // These kinds produce no values of their own, so their payloads are not even looked at.
    case Kind::collection:
    case Kind::date:
    case Kind::detail:
    case Kind::divider:
    case Kind::heading:
    case Kind::info:
        return {};
    case Kind::inputs:
        return inputs ? computeInputsValues(inputs->inputs, params) : ComputeResult {};
    case Kind::link:
        return link ? computeLinkValues(link->propertyName, link->absoluteURL.value_or(false), params) : ComputeResult {};
    case Kind::multi:
        return multi ? computeMultiClasses(multi->propertyName, params) : ComputeResult {};
    case Kind::numbers:
        return numbers ? computeNumbersValues(numbers->numbers, params) : ComputeResult {};
    case Kind::resource:
        return resource ? computeResourceValues(resource->propertyName, params) : ComputeResult {};
    case Kind::segmented:
        return segmented ? computeFormattedClasses(segmented->propertyName, params) : ComputeResult {};
    case Kind::select:
        return select ? computeFormattedClasses(select->propertyName, params) : ComputeResult {};
    case Kind::slider:
        return slider ? computeSliderClasses(slider->propertyName, slider->round, params) : ComputeResult {};
    case Kind::themeColor:
        return themeColor ? computeThemeColorClasses(themeColor->propertyName, params) : ComputeResult {};
    case Kind::themeFont:
        return themeFont ? computeThemeFontClasses(themeFont->propertyName, params) : ComputeResult {};
    case Kind::themeTextStyle:
        return themeTextStyle ? computeThemeTextStyleClasses(themeTextStyle->propertyName, params) : ComputeResult {};
    case Kind::themeTypography:
        return themeTypography ? computeThemeTypographyClasses(themeTypography->propertyName, params) : ComputeResult {};
    case Kind::themeSpacing:
        return themeSpacing ? computeThemeSpacingClasses(themeSpacing->propertyName, themeSpacing->mode, params) : ComputeResult {};
    case Kind::themeShadow:
        return themeShadow ? computeThemeShadowClasses(themeShadow->propertyName, themeShadow->mode, params) : ComputeResult {};
    case Kind::themeBorderWidth:
        return themeBorderWidth ? computeThemeBorderWidthClasses(themeBorderWidth->propertyName, params) : ComputeResult {};
    case Kind::themeBorderRadius:
        return themeBorderRadius ? computeThemeBorderRadiusClasses(themeBorderRadius->propertyName, params) : ComputeResult {};
    }
    // Only a value outside the enumerators gets here. Leaving out `default` lets compilers warn
    // when a new kind is not handled.
    return {};
}

std::shared_ptr<const PropertyCompute::ComputeResult> Property::cachedCompute(const TNZelvoIL::Context& context,
    const std::optional<std::vector<std::string>>& breakpointNames, TNZelvoExtensions::TNExportMode mode,
    const PropertyCompute::ValueFor& valueFor, PropertyCompute::CacheUse cache) const
{
    // A write while the result is computed would store it under the key of the values before the write.
    std::uint64_t stamp = cache == PropertyCompute::CacheUse::on ? context.chainValuesGeneration() : 0;
    // The stamp is taken before any hashing or computing, and the last callback compares it with
    // the generation at that later moment: 7 at the start and 8 afterwards gives false. The
    // callbacks capture locals by reference, so they must all run before this call returns.
    // Passing the hashes as callbacks leaves it to the helper whether each one is worked out.
    return PropertyCompute::detail::lookupOrComputeWith(
        kindText(kind), breakpointNames, [&] { return PropertyCompute::rawValueHash(*this, context, stamp); },
        [&] { return PropertyCompute::schemaCacheHash(PropertyCompute::schemaFingerprint(*this), context); }, cache,
        [&] { return computeValues(context, breakpointNames, mode, valueFor); }, [&] { return context.chainValuesGeneration() == stamp; });
}

// Passes no compute callback, so a missing entry is not filled from here. The kind text,
// breakpoint names and both hash callbacks must stay in step with `cachedCompute`; if one side
// changed alone, results stored there would no longer be found here.
std::shared_ptr<const PropertyCompute::ComputeResult> Property::cachedComputeResult(const TNZelvoIL::Context& context,
    const std::optional<std::vector<std::string>>& breakpointNames) const
{
    std::uint64_t stamp = context.chainValuesGeneration();
    return PropertyCompute::detail::existingCachedResultWith(
        kindText(kind), breakpointNames, [&] { return PropertyCompute::rawValueHash(*this, context, stamp); },
        [&] { return PropertyCompute::schemaCacheHash(PropertyCompute::schemaFingerprint(*this), context); });
}

}
