/*
 * Works out the result of a Dev property from the values in a context and converts such a property
 * into its packaged form. computeValues hands the shared cache helper two key builders and a
 * compute step; on that step computeByKind picks the compute function for the kind record that is
 * set. The key builders rest on fingerprintNames, the names and formats read from the context, and
 * schemaFingerprint, a hash of settings that shape the result. cachedComputeResult passes the same
 * key builders but no compute step. Separately, elementProperty copies the set kind record into a
 * packaged property, and validate throws when a packaged property is incomplete or ambiguous.
 */
#include "TNElement/DevProperties.h"

#include "TNElement/Enable.h"
#include "TNElement/TNDevError.h"
#include "compute/CacheInternals.h"
#include "compute/SipHasher.h"

#include <TNZelvoIL/Context.h>

namespace TNElement::Dev {

using namespace PropertyCompute;
using PropertyCompute::detail::SipHasher;

namespace {

// Hashes a value through its text form. An absent value goes to the hasher as nullopt rather than
// as empty text, so the hasher is told which of the two it has.
void feedOptionalValue(SipHasher& hasher, const std::optional<TNZelvoIL::TNElementValue>& value)
{
    hasher.optionalText(value ? std::optional(value->stringValue()) : std::nullopt);
}

// The name the kind record of the computed kind reads its value under.
std::optional<std::string> recordName(const Property& property, std::string_view kind)
{
    // Yields nullopt both when the record is missing and when the record has no name of its own,
    // so callers need only one test.
    auto nameOf = [](const auto& record) { return record ? record->propertyName : std::nullopt; };
    if (kind == "select")
        return nameOf(property.select);
    if (kind == "segmented")
        return nameOf(property.segmented);
    if (kind == "slider")
        return nameOf(property.slider);
    if (kind == "multi")
        return nameOf(property.multi);
    if (kind == "themeColor")
        return nameOf(property.themeColor);
    if (kind == "themeFont")
        return nameOf(property.themeFont);
    if (kind == "themeTextStyle")
        return nameOf(property.themeTextStyle);
    if (kind == "themeTypography")
        return nameOf(property.themeTypography);
    if (kind == "themeSpacing")
        return nameOf(property.themeSpacing);
    if (kind == "themeShadow")
        return nameOf(property.themeShadow);
    if (kind == "themeBorderWidth")
        return nameOf(property.themeBorderWidth);
    if (kind == "themeBorderRadius")
        return nameOf(property.themeBorderRadius);
    // Kinds without a branch above give no name here. For inputs, numbers and buttons,
    // fingerprintNames collects the names from their items instead.
    return std::nullopt;
}

}

// Builds the list inside the cache's callback and returns a reference to what the cache holds, so
// the reference must not outlive that cache. The order is fixed: the property's own name, the kind
// record's name, then item names. For example, property "size" with a select record naming "width"
// gives size, then width.
const std::vector<NamedRead>& Property::fingerprintNames() const
{
    return fingerprintNamesCache->get([&] {
        std::vector<NamedRead> names;
        if (property)
            names.emplace_back(*property, format);
        // A kind object may name its value itself when the property has no name: its computation reads
        // that name, so the cache key must too.
        if (auto own = recordName(*this, kindName()); own && own != property)
            names.emplace_back(*own, std::nullopt);
        if (inputs && inputs->items) {
            // Items without a name are skipped, since they have nothing to look up in the context.
            // Repeated names among the items are kept as separate entries, each with the format of
            // its item.
            for (const auto& input : *inputs->items) {
                if (input.propertyName)
                    names.emplace_back(*input.propertyName, input.format);
            }
        }
        if (numbers && numbers->items) {
            for (const auto& number : *numbers->items) {
                if (number.propertyName)
                    names.emplace_back(*number.propertyName, number.format);
            }
        }
        if (buttons && buttons->items) {
            for (const auto& button : *buttons->items) {
                // Button items contribute a name only, so their entries have no format.
                if (button.propertyName)
                    names.emplace_back(*button.propertyName, std::nullopt);
            }
        }
        return names;
    });
}

// Hashes settings of the property itself, not values from a context, so the outcome is the same
// for every context. The order of the calls is part of the hash: moving, adding or dropping a
// field changes the fingerprint. A new setting that alters a computed result belongs here, or two
// differently configured properties could share a schema key.
std::uint64_t Property::schemaFingerprint() const
{
    return schemaFingerprintCache->get([&] {
        SipHasher hasher;
        hasher.optionalText(format);
        hasher.boolean(responsive);
        hasher.optionalText(property);
        if (slider) {
            // The number before each record marks which kind the following fields belong to. Each
            // kind needs its own: without the markers, a spacing mode and a border radius mode
            // with the same text would feed more nearly the same input.
            hasher.byte(1);
            feedOptionalValue(hasher, slider->round);
        }
        if (numbers) {
            hasher.byte(2);
            hasher.optionalText(numbers->units);
            if (numbers->items) {
                for (const auto& number : *numbers->items) {
                    hasher.optionalText(number.propertyName);
                    // Three states fit in one byte: 0 for unset, 1 for false, 2 for true. Unset
                    // stays distinct from an explicit false. The radio and allowNegative settings
                    // below use the same coding.
                    hasher.byte(number.round ? (*number.round ? 2 : 1) : 0);
                    hasher.optionalText(number.format);
                }
            }
        }
        if (inputs) {
            hasher.byte(3);
            if (inputs->items) {
                for (const auto& input : *inputs->items) {
                    hasher.optionalText(input.propertyName);
                    hasher.optionalText(input.format);
                }
            }
        }
        if (buttons) {
            hasher.byte(4);
            hasher.byte(buttons->radio ? (*buttons->radio ? 2 : 1) : 0);
            if (buttons->items) {
                for (const auto& button : *buttons->items) {
                    hasher.optionalText(button.propertyName);
                    // The three values are fed in a fixed sequence, absent ones included, so
                    // moving a text from falseValue to trueValue changes the input to the hash.
                    feedOptionalValue(hasher, button.falseValue);
                    feedOptionalValue(hasher, button.trueValue);
                    feedOptionalValue(hasher, button.value);
                }
            }
        }
        if (themeSpacing) {
            hasher.byte(5);
            hasher.optionalText(themeSpacing->mode);
            hasher.byte(themeSpacing->allowNegative ? (*themeSpacing->allowNegative ? 2 : 1) : 0);
        }
        if (themeShadow) {
            hasher.byte(6);
            // The shadow mode is not optional, so its raw value is hashed directly, unlike the
            // modes of the spacing and border records.
            hasher.text(Payload::rawValue(themeShadow->mode));
        }
        if (themeBorderWidth) {
            hasher.byte(7);
            hasher.optionalText(themeBorderWidth->mode);
        }
        if (themeBorderRadius) {
            hasher.byte(8);
            hasher.optionalText(themeBorderRadius->mode);
        }
        return hasher.finish();
    });
}

// Runs the computation without looking in the cache. The kind argument serves only the recording
// hook; the branch is chosen by which record is set, and the first match wins. A property with
// none of the tested records gives an empty result.
ComputeResult Property::computeByKind(std::string_view kind, const TNZelvoIL::Context& context,
    const std::optional<std::vector<std::string>>& breakpointNames, TNZelvoExtensions::TNExportMode mode, const ValueFor& valueFor) const
{
    // The hook receives a fingerprint built from the same arguments as the one in computeValues,
    // so what it records can be matched with the cache key for that computation.
    if (auto hook = PropertyCompute::detail::hooks().recordFingerprint.get())
        (*hook)(kind, fingerprint(kind, format, responsive, fingerprintNames(), context));
    // Declared outside the condition so that the traced function lives until the method returns,
    // as long as params and the compute calls that use it. Without the hook, valueFor is used
    // unwrapped.
    std::optional<ValueFor> traced;
    if (PropertyCompute::detail::hooks().recordValueFor.get())
        traced = tracedValueFor(valueFor);
    const Params params { context, breakpointNames, mode, traced ? *traced : valueFor, format, responsive, property };
    // Dereferences the record unchecked, so it may be called only in a branch that has tested that
    // record. A record without a name yields an empty string rather than stopping the computation.
    auto nameOf = [](const auto& record) { return record->propertyName.value_or(""); };
    if (buttons)
        return computeButtonsValues(buttons->makeElementButtons().buttons, params);
    // These two kinds have nothing to compute here and return an empty result.
    if (colors || date)
        return {};
    if (link)
        return computeLinkValues(nameOf(link), link->absoluteURL.value_or(false), params);
    if (resource)
        return computeResourceValues(resource->makePackagedResource().propertyName, params);
    if (inputs)
        return computeInputsValues(inputs->makeElementInputs().inputs, params);
    if (multi)
        return computeMultiClasses(nameOf(multi), params);
    if (numbers)
        return computeNumbersValues(numbers->makeElementNumbers().numbers, params);
    if (segmented)
        return computeFormattedClasses(nameOf(segmented), params);
    if (select)
        return computeFormattedClasses(nameOf(select), params);
    if (slider) {
        // The packaged form is made first because it supplies both the name and the rounding
        // setting in the shape computeSliderClasses takes.
        auto packaged = slider->makePackagedSlider();
        return computeSliderClasses(packaged.propertyName, packaged.round, params);
    }
    if (themeColor)
        return computeThemeColorClasses(nameOf(themeColor), params);
    if (themeFont)
        return computeThemeFontClasses(nameOf(themeFont), params);
    if (themeTextStyle)
        return computeThemeTextStyleClasses(nameOf(themeTextStyle), params);
    if (themeTypography)
        return computeThemeTypographyClasses(nameOf(themeTypography), params);
    // A spacing record without a mode is computed as "padding", while schemaFingerprint still
    // hashes the mode as absent.
    if (themeSpacing)
        return computeThemeSpacingClasses(nameOf(themeSpacing), themeSpacing->mode.value_or("padding"), params);
    if (themeShadow)
        return computeThemeShadowClasses(nameOf(themeShadow), themeShadow->mode, params);
    if (themeBorderWidth)
        return computeThemeBorderWidthClasses(nameOf(themeBorderWidth), params);
    if (themeBorderRadius)
        return computeThemeBorderRadiusClasses(nameOf(themeBorderRadius), params);
    return {};
}

// The fingerprint, the schema hash and the computation are passed as callbacks, so the helper
// decides whether and when to run each. They capture local variables by reference and are
// therefore valid only during this call.
std::shared_ptr<const ComputeResult> Property::computeValues(const TNZelvoIL::Context& context,
    const std::optional<std::vector<std::string>>& breakpointNames, TNZelvoExtensions::TNExportMode mode, const ValueFor& valueFor,
    CacheUse cache) const
{
    std::string_view kind = kindName();
    // A write while the result is computed would store it under the key of the values before the write.
    std::uint64_t stamp = cache == CacheUse::on ? context.chainValuesGeneration() : 0;
    return PropertyCompute::detail::lookupOrComputeWith(
        kind, breakpointNames, [&] { return fingerprint(kind, format, responsive, fingerprintNames(), context); },
        [&] { return schemaCacheHash(schemaFingerprint(), context); }, cache,
        [&] { return computeByKind(kind, context, breakpointNames, mode, valueFor); }, [&] { return context.chainValuesGeneration() == stamp; });
}

// Looks up a result without supplying any way to compute one. The kind, breakpoint names and both
// key callbacks must stay identical to those in computeValues, or entries stored there would not
// be found here.
std::shared_ptr<const ComputeResult> Property::cachedComputeResult(const TNZelvoIL::Context& context,
    const std::optional<std::vector<std::string>>& breakpointNames) const
{
    std::string_view kind = kindName();
    return PropertyCompute::detail::existingCachedResultWith(
        kind, breakpointNames, [&] { return fingerprint(kind, format, responsive, fingerprintNames(), context); },
        [&] { return schemaCacheHash(schemaFingerprint(), context); });
}

// Conversion into packaged properties.

std::shared_ptr<TNElement::Property> Property::elementProperty() const
{
    using Kind = TNElement::Property::Kind;
    // Fills only the fields shared by the kinds. Each branch must then assign the payload that
    // matches its Kind, or the packaged property would announce a kind whose payload is missing.
    auto make = [&](Kind kind) { return TNElement::Property::makeFromDev(kind, title, property, responsive, format, enable, visible); };
    auto nameOf = [](const auto& record) { return record->propertyName.value_or(""); };
    std::shared_ptr<TNElement::Property> packaged;
    if (buttons) {
        packaged = make(Kind::buttons);
        packaged->buttons = buttons->makeElementButtons();
    } else if (collection) {
        packaged = make(Kind::collection);
        packaged->collection = collection->makePackaged();
    } else if (colors) {
        packaged = make(Kind::colors);
        packaged->colors = colors->makeElementColors();
    } else if (date) {
        packaged = make(Kind::date);
        packaged->date = date->makePackaged();
    } else if (detail) {
        packaged = make(Kind::detail);
        packaged->detail = detail->makePackaged();
    } else if (divider) {
        packaged = make(Kind::divider);
        // This kind carries no settings, but the empty payload still has to be assigned: validate
        // counts which payloads are present and refuses a property with none. Heading and
        // information work the same way.
        packaged->divider = Payload::Divider {};
    } else if (heading) {
        packaged = make(Kind::heading);
        packaged->heading = Payload::Heading {};
    } else if (resource) {
        packaged = make(Kind::resource);
        packaged->resource = resource->makePackagedResource();
    } else if (inputs) {
        packaged = make(Kind::inputs);
        packaged->inputs = inputs->makeElementInputs();
    } else if (information) {
        packaged = make(Kind::info);
        packaged->information = Payload::Information {};
    } else if (link) {
        packaged = make(Kind::link);
        packaged->link = link->makePackaged();
    } else if (multi) {
        packaged = make(Kind::multi);
        packaged->multi = multi->makePackaged();
    } else if (numbers) {
        packaged = make(Kind::numbers);
        packaged->numbers = numbers->makeElementNumbers();
    } else if (segmented) {
        packaged = make(Kind::segmented);
        packaged->segmented = segmented->makePackagedSegmented();
    } else if (select) {
        packaged = make(Kind::select);
        packaged->select = select->makePackagedSelect();
    } else if (slider) {
        packaged = make(Kind::slider);
        packaged->slider = slider->makePackagedSlider();
    } else if (themeColor) {
        packaged = make(Kind::themeColor);
        packaged->themeColor = themeColor->makePackaged();
    } else if (themeFont) {
        packaged = make(Kind::themeFont);
        // The theme payloads built directly here take only a name, with an empty string standing
        // in when the record has none.
        packaged->themeFont = Payload::ThemeFont { nameOf(themeFont) };
    } else if (themeTextStyle) {
        packaged = make(Kind::themeTextStyle);
        packaged->themeTextStyle = Payload::ThemeTextStyle { nameOf(themeTextStyle) };
    } else if (themeTypography) {
        packaged = make(Kind::themeTypography);
        packaged->themeTypography = Payload::ThemeTypography { nameOf(themeTypography) };
    } else if (themeSpacing) {
        packaged = make(Kind::themeSpacing);
        packaged->themeSpacing = themeSpacing->makePackaged();
    } else if (themeShadow) {
        packaged = make(Kind::themeShadow);
        packaged->themeShadow = themeShadow->makePackaged();
    } else if (themeBorderWidth) {
        packaged = make(Kind::themeBorderWidth);
        packaged->themeBorderWidth = Payload::ThemeBorderWidth { nameOf(themeBorderWidth) };
    } else if (themeBorderRadius) {
        packaged = make(Kind::themeBorderRadius);
        packaged->themeBorderRadius = Payload::ThemeBorderRadius { nameOf(themeBorderRadius) };
    }
    return packaged;
}

// Keeps the input order but can return fewer entries than it was given, so positions in the two
// lists need not correspond. Three properties of which the second has no kind record give two
// results.
std::vector<std::shared_ptr<const TNElement::Property>> Property::elementProperties(const std::vector<Property>& properties)
{
    std::vector<std::shared_ptr<const TNElement::Property>> packaged;
    for (const auto& property : properties) {
        if (auto converted = property.elementProperty())
            packaged.push_back(std::move(converted));
    }
    return packaged;
}

}

namespace TNElement {

// Checks run in sequence and the first failure throws. The name comes first because the later
// errors carry it to tell which property is at fault.
void validate(const Property& property)
{
    if (!property.propertyName)
        throw TNDevError(TNDevError::Kind::missingPropertyName);
    const std::string& name = *property.propertyName;
    int payloads = 0;
    // Counts presence only, not content. A new kind must be added to this list, otherwise a
    // property holding just that payload would count 0 and be refused.
    auto count = [&](const auto& payload) { payloads += payload ? 1 : 0; };
    count(property.buttons);
    count(property.colors);
    count(property.collection);
    count(property.date);
    count(property.detail);
    count(property.heading);
    count(property.divider);
    count(property.information);
    count(property.inputs);
    count(property.link);
    count(property.multi);
    count(property.numbers);
    count(property.resource);
    count(property.segmented);
    count(property.select);
    count(property.slider);
    count(property.themeColor);
    count(property.themeFont);
    count(property.themeTextStyle);
    count(property.themeTypography);
    count(property.themeSpacing);
    count(property.themeShadow);
    count(property.themeBorderWidth);
    count(property.themeBorderRadius);
    // Exactly one payload is required: 0 means the property has no kind, and 2 or more leave the
    // kind ambiguous. Both raise the same error.
    if (payloads != 1)
        throw TNDevError(TNDevError::Kind::invalidPropertyConfig, name);
    // A missing condition is acceptable. One that exists must have an expression or a property,
    // since with neither there is nothing to evaluate.
    auto incomplete = [](const std::shared_ptr<const Enable>& condition) { return condition && !condition->expression && !condition->property; };
    if (incomplete(property.enable) || incomplete(property.visible))
        throw TNDevError(TNDevError::Kind::invalidEnableConfig, name);
}

}
