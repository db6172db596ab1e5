/*
 * Decides whether a property is modified, by comparing its values in one context with those in a
 * default context. isPropertyModified picks the value names and the rounding for the property's
 * kind, differs fetches each pair, and contextValuesEqual compares it with rules for responsive,
 * spacing, shadow and number values. A responsive value sends its entries back through
 * contextValuesEqual, so the same rules hold inside it. The functions keep no state, and both
 * contexts are only read.
 */
#include "TNZelvoInspector/ModificationTest.h"

#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/ResponsiveContextValue.h>

#include <cmath>

namespace TNZelvoInspector {

using TNZelvoIL::ContextValue;
using Kind = ContextValue::Kind;

std::vector<std::string> propertyNames(const TNElement::TNElementPropertyProtocol& property)
{
    // Buttons, colors and numbers give one name per entry, so a property with three colors gives
    // three names. A kind that stores no value, such as a divider, leaves the list empty.
    std::vector<std::string> names;
    if (auto buttons = property.buttons()) {
        for (const auto& button : buttons->buttons())
            names.push_back(button->propertyName());
        return names;
    }
    if (auto colors = property.colors()) {
        for (const auto& color : colors->colors())
            names.push_back(color->propertyName());
        return names;
    }
    if (auto numbers = property.numbers()) {
        for (const auto& number : numbers->numbers())
            names.push_back(number->propertyName());
        return names;
    }
    // Returns whether the kind was present, which lets the || chain below stop at the first match
    // and add at most one name.
    auto single = [&names](const auto& kind) {
        if (!kind)
            return false;
        names.push_back(kind->propertyName());
        return true;
    };
    // The first present kind decides; the order is fixed.
    single(property.inputs()) || single(property.segmented()) || single(property.select()) || single(property.slider())
        || single(property.resource()) || single(property.link()) || single(property.multi()) || single(property.themeColor())
        || single(property.themeFont()) || single(property.themeTextStyle()) || single(property.themeTypography())
        || single(property.themeSpacing()) || single(property.themeShadow()) || single(property.themeBorderWidth())
        || single(property.themeBorderRadius());
    return names;
}

namespace {

bool isNumber(Kind kind)
{
    return kind == Kind::integer || kind == Kind::float_ || kind == Kind::double_;
}

float numberValue(const ContextValue& value)
{
    // Numbers are compared as float whatever their stored kind, so integer 3 equals double 3.0.
    // Float holds whole numbers exactly up to 16777216; beyond that, neighbours can fall together.
    // The last line relies on the caller having checked isNumber.
    if (auto integer = value.payload<std::int64_t>())
        return float(*integer);
    if (auto single = value.payload<float>())
        return *single;
    return float(*value.payload<double>());
}

bool flag(const std::optional<bool>& value)
{
    // An unset flag counts as false, so a value that never stored the flag equals one that stored
    // false.
    return value.value_or(false);
}

bool spacingEqual(const TNZelvoExtensions::TNThemeSpacingValue& a, const TNZelvoExtensions::TNThemeSpacingValue& b)
{
    if (a.useCustomSpacing != b.useCustomSpacing)
        return false;
    // In custom mode only the custom numbers and the link flags count; theme ids left over from
    // the other mode don't make two values differ.
    if (a.useCustomSpacing) {
        return a.custom == b.custom && a.top == b.top && a.bottom == b.bottom && a.left == b.left && a.right == b.right
            && flag(a.linkVertical) == flag(b.linkVertical) && flag(a.linkHorizontal) == flag(b.linkHorizontal);
    }
    // An unset single id means "md" here, so unset and "md" compare as equal.
    return a.singleId.value_or("md") == b.singleId.value_or("md") && a.topSpacingId == b.topSpacingId
        && a.bottomSpacingId == b.bottomSpacingId && a.leftSpacingId == b.leftSpacingId && a.rightSpacingId == b.rightSpacingId
        && flag(a.singleSpacingNegated) == flag(b.singleSpacingNegated) && flag(a.topSpacingNegated) == flag(b.topSpacingNegated)
        && flag(a.leftSpacingNegated) == flag(b.leftSpacingNegated);
}

bool shadowEqual(const TNZelvoExtensions::TNThemeShadowValue& a, const TNZelvoExtensions::TNThemeShadowValue& b)
{
    // The sizes are compared first, so the loop can index both lists with the same i. Order
    // counts: the same layers in another order are a different shadow.
    if (a.themeShadowName != b.themeShadowName || a.shadows.size() != b.shadows.size())
        return false;
    for (std::size_t i = 0; i < a.shadows.size(); ++i) {
        const auto& x = *a.shadows[i];
        const auto& y = *b.shadows[i];
        // Layer ids are made anew at every read: they say nothing about the value.
        if (x.inner != y.inner || x.x != y.x || x.y != y.y || x.radius != y.radius || x.colorId != y.colorId
            || x.color.stringRepresentation() != y.color.stringRepresentation())
            return false;
    }
    return true;
}

bool responsiveEqual(const TNZelvoIL::ResponsiveContextValue& a, const TNZelvoIL::ResponsiveContextValue& b, Rounding round)
{
    // Equal sizes keep y within its range while x is walked to the end. The walk pairs entries by
    // position and so needs both sides to list the same prefixes in the same order.
    if (a.responsiveValues.size() != b.responsiveValues.size())
        return false;
    for (auto x = a.responsiveValues.begin(), y = b.responsiveValues.begin(); x != a.responsiveValues.end(); ++x, ++y) {
        if (x->first != y->first || !contextValuesEqual(x->second, y->second, round))
            return false;
    }
    return true;
}

}

bool contextValuesEqual(const std::optional<ContextValue>& a, const std::optional<ContextValue>& b, Rounding round)
{
    // Two missing values are equal, and a missing one never equals a present one.
    if (!a || !b)
        return !a && !b;
    const Kind kindA = a->kind();
    const Kind kindB = b->kind();
    if (kindA == Kind::responsive) {
        if (kindB == Kind::responsive)
            return responsiveEqual(*a->payload<TNZelvoIL::ResponsiveContextValue>(), *b->payload<TNZelvoIL::ResponsiveContextValue>(), round);
        // A plain value is treated as a responsive one with just a base entry. So {base: 4} equals
        // a plain 4, while {base: 4, md: 6} differs because two entries stand against one.
        TNZelvoIL::ResponsiveContextValue wrapped;
        wrapped.responsiveValues.emplace("base", *b);
        return responsiveEqual(*a->payload<TNZelvoIL::ResponsiveContextValue>(), wrapped, round);
    }
    if (kindA == Kind::themeSpacing && kindB == Kind::themeSpacing)
        return spacingEqual(*a->payload<TNZelvoExtensions::TNThemeSpacingValue>(), *b->payload<TNZelvoExtensions::TNThemeSpacingValue>());
    if (kindA == Kind::themeShadow && kindB == Kind::themeShadow)
        return shadowEqual(*a->payload<TNZelvoExtensions::TNThemeShadowValue>(), *b->payload<TNZelvoExtensions::TNThemeShadowValue>());
    // Mixed number kinds are compared here and so don't reach the strict comparison at the end.
    // With rounding, 1.6 and 2.4 both become 2 and are equal, while 2.4 and 2.6 become 2 and 3 and
    // differ.
    if (isNumber(kindA) && isNumber(kindB)) {
        float x = numberValue(*a);
        float y = numberValue(*b);
        // std::round on the float itself: NaN and infinities stay what they are, and NaN never equals.
        if (round == Rounding::rounded)
            return std::round(x) == std::round(y);
        return x == y;
    }
    // What is left, including two values of unlike kinds, goes by ContextValue's own equality.
    return *a == *b;
}

namespace {

bool differs(const TNZelvoIL::Context& context, const TNZelvoIL::Context& defaultContext, const std::string& name, Rounding round)
{
    // Reading as an optional keeps a missing value apart from a stored one. The record's value
    // goes first and the default second, which makes the record's the one checked for a responsive
    // value.
    return !contextValuesEqual(context.value<std::optional<ContextValue>>(name), defaultContext.value<std::optional<ContextValue>>(name), round);
}

Rounding rounding(bool round)
{
    return round ? Rounding::rounded : Rounding::exact;
}

}

bool isPropertyModified(const TNZelvoIL::Context& context, const TNZelvoIL::Context& defaultContext,
    const TNElement::TNElementPropertyProtocol& property)
{
    // Sliders and numbers come before the general loop because they carry a round flag, and
    // propertyNames would return their names without it. Each number applies its own flag.
    if (auto slider = property.slider())
        return differs(context, defaultContext, slider->propertyName(), rounding(slider->round()));
    if (auto numbers = property.numbers()) {
        for (const auto& number : numbers->numbers()) {
            if (differs(context, defaultContext, number->propertyName(), rounding(number->round())))
                return true;
        }
        return false;
    }
    // The first difference settles the answer. A property without names never enters the loop and
    // counts as unmodified.
    for (const auto& name : propertyNames(property)) {
        if (differs(context, defaultContext, name, Rounding::exact))
            return true;
    }
    return false;
}

}
