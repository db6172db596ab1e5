/*
 * Lets inspector code read the kind records of a dev property through the kind protocols, without
 * knowing the record types. Each adapter implements either the protocol one of the accessors of
 * Property::Proxy returns, or that of a single item in such a kind's list, so a reader goes from
 * property to kind to item. The inline answers are worked out from the held record at call time:
 * nothing is cached, and no order of calls is needed. Defaults for unset fields are applied in the
 * answer and not stored, so the record itself still shows what was unset.
 */
#pragma once

// The inspector adapters of the dev kind records: each holds a copy of its record in `property` and
// answers the kind protocol, an absent name as "" and an absent item list as an empty list.

#include "TNElement/DevPropertyKinds.h"
#include "TNElement/PropertyKindProtocols.h"

namespace TNElement::Dev {

// Defined outside its record, as the other adapters are, so the record only has to declare the
// nested name. The record type must be complete here because it is held by value.
class ThemeColor::Proxy final : public TNElementPropertyThemeColorProtocol {
public:
    // Taken by value and moved into place: a caller passing an lvalue keeps its own record, and
    // one passing a temporary avoids a second copy. In the initialiser the inner name is the
    // parameter, the outer one the member.
    explicit Proxy(ThemeColor property) : property(std::move(property)) { }
    // Public and not const, so an assignment to it shows in the next answer; assigning to fields
    // of the record it was copied from does not.
    ThemeColor property;
    // Returns a new string, so the result may outlive the adapter. A caller cannot tell an absent
    // name from one that was given as empty text.
    std::string propertyName() const override { return property.propertyName.value_or(""); }
};

// An explicit specialisation of the nested class for one family, since each family answers a
// different protocol and one generic body could not serve them all. C++ requires it to be declared
// before any use that would instantiate the nested class implicitly, so include this header ahead
// of such uses.
template <>
class ThemeItem<ThemeItemFamily::font>::Proxy final : public TNElementPropertyThemeFontProtocol {
public:
    explicit Proxy(ThemeFont property) : property(std::move(property)) { }
    ThemeFont property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
};

template <>
class ThemeItem<ThemeItemFamily::textStyle>::Proxy final : public TNElementPropertyThemeTextStyleProtocol {
public:
    explicit Proxy(ThemeTextStyle property) : property(std::move(property)) { }
    ThemeTextStyle property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
};

template <>
class ThemeItem<ThemeItemFamily::typography>::Proxy final : public TNElementPropertyThemeTypographyProtocol {
public:
    explicit Proxy(ThemeTypography property) : property(std::move(property)) { }
    ThemeTypography property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
};

// Besides the name it settles two options, each on its own: a record that sets neither reads as
// mode "padding" with negative values disallowed, and setting one leaves the default of the other
// in force.
class ThemeSpacing::Proxy final : public TNElementPropertyThemeSpacingProtocol {
public:
    explicit Proxy(ThemeSpacing property) : property(std::move(property)) { }
    ThemeSpacing property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
    // Only an absent mode becomes "padding"; any text that is present is passed on unchecked, even
    // an empty one.
    std::string mode() const override { return property.mode.value_or("padding"); }
    bool allowNegative() const override { return property.allowNegative.value_or(false); }
};

class ThemeShadow::Proxy final : public TNElementPropertyThemeShadowProtocol {
public:
    explicit Proxy(ThemeShadow property) : property(std::move(property)) { }
    ThemeShadow property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
};

// Specialised by the type of the default value, which is what tells the width record from the
// radius record; the two need separate adapters because their protocols differ.
template <>
class ThemeBorder<ThemeBorderWidthDefault>::Proxy final : public TNElementPropertyThemeBorderWidthProtocol {
public:
    explicit Proxy(ThemeBorderWidth property) : property(std::move(property)) { }
    ThemeBorderWidth property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
};

template <>
class ThemeBorder<ThemeBorderRadiusDefault>::Proxy final : public TNElementPropertyThemeBorderRadiusProtocol {
public:
    explicit Proxy(ThemeBorderRadius property) : property(std::move(property)) { }
    ThemeBorderRadius property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
};

class Input::Proxy final : public TNElementPropertyInputProtocol {
public:
    explicit Proxy(Input property) : property(std::move(property)) { }
    Input property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
    // Stays optional, unlike the name, so the reader can tell a missing subtitle from an empty
    // one.
    std::optional<std::string> subtitle() const override { return property.subtitle; }
};

class Inputs::Proxy final : public TNElementPropertyInputsProtocol {
public:
    explicit Proxy(Inputs property) : property(std::move(property)) { }
    Inputs property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
    // The kind has a name of its own as well as a list whose items each carry one, so a reader has
    // to consider both levels.
    ProtocolList<TNElementPropertyInputProtocol> inputs() const override;
};

class Date::Proxy final : public TNElementPropertyDateProtocol {
public:
    explicit Proxy(Date property) : property(std::move(property)) { }
    Date property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
};

class SelectItem::Proxy final : public TNElementPropertySelectItemProtocol {
public:
    explicit Proxy(SelectItem property) : property(std::move(property)) { }
    SelectItem property;
    std::string title() const override { return property.title.value_or(""); }
    // The stored value may be of another type, so it is handed out in its text form. The presence
    // test must come before the dereference; an item without a value reads as empty text.
    std::string value() const override { return property.value ? property.value->stringValue() : std::string(); }
};

class Select::Proxy final : public TNElementPropertySelectProtocol {
public:
    explicit Proxy(Select property) : property(std::move(property)) { }
    Select property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
    ProtocolList<TNElementPropertySelectItemProtocol> items() const override;
};

class SegmentedItem::Proxy final : public TNElementPropertySegmentedItemProtocol {
public:
    explicit Proxy(SegmentedItem property) : property(std::move(property)) { }
    SegmentedItem property;
    std::string icon() const override { return property.icon.value_or(""); }
    std::string title() const override { return property.title.value_or(""); }
    // Same rule as for a select item: text form when present, empty text otherwise.
    std::string value() const override { return property.value ? property.value->stringValue() : std::string(); }
};

class Segmented::Proxy final : public TNElementPropertySegmentedProtocol {
public:
    explicit Proxy(Segmented property) : property(std::move(property)) { }
    Segmented property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
    ProtocolList<TNElementPropertySegmentedItemProtocol> items() const override;
};

class Color::Proxy final : public TNElementPropertyColorProtocol {
public:
    explicit Proxy(Color property) : property(std::move(property)) { }
    Color property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
    std::optional<std::string> subtitle() const override { return property.subtitle; }
};

// Has no name to answer at this level: the names belong to the single colors in the list.
class Colors::Proxy final : public TNElementPropertyColorsProtocol {
public:
    explicit Proxy(Colors property) : property(std::move(property)) { }
    Colors property;
    ProtocolList<TNElementPropertyColorProtocol> colors() const override;
};

class Number::Proxy final : public TNElementPropertyNumberProtocol {
public:
    explicit Proxy(Number property) : property(std::move(property)) { }
    Number property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
    // Rounding is on unless the record turns it off. The slider adapter has the opposite default,
    // so the two must not be merged into one shared helper.
    bool round() const override { return property.round.value_or(true); }
    std::optional<std::string> subtitle() const override { return property.subtitle; }
};

class Numbers::Proxy final : public TNElementPropertyNumbersProtocol {
public:
    explicit Proxy(Numbers property) : property(std::move(property)) { }
    Numbers property;
    ProtocolList<TNElementPropertyNumberProtocol> numbers() const override;
};

class Link::Proxy final : public TNElementPropertyLinkProtocol {
public:
    explicit Proxy(Link property) : property(std::move(property)) { }
    Link property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
    std::optional<std::string> subtitle() const override { return property.subtitle; }
    // Passed on with its three states (unset, true, false), leaving the choice for the unset case
    // to the reader.
    std::optional<bool> absoluteURL() const override { return property.absoluteURL; }
};

class Heading::Proxy final : public TNElementPropertyHeadingProtocol {
public:
    explicit Proxy(Heading property) : property(std::move(property)) { }
    Heading property;
};

class Button::Proxy final : public TNElementPropertyButtonProtocol {
public:
    explicit Proxy(Button property) : property(std::move(property)) { }
    Button property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
    std::int64_t fontAwesomeIcon() const override { return property.fontAwesomeIcon(); }
    std::optional<std::string> subtitle() const override { return property.subtitle; }
    // An off value in the record wins, whatever its type; the plain false element value stands in
    // only when there is none.
    TNZelvoIL::TNElementValue falseValue() const override { return property.falseValue.value_or(TNZelvoIL::TNElementValue::false_()); }
    // The on value comes from the record's own method and not from a fallback chosen here, so a
    // change to that rule belongs in the record.
    TNZelvoIL::TNElementValue trueValue() const override { return property.onValue(); }
};

/// radio true and style button when unset (the packaged payload takes radio false).
class Buttons::Proxy final : public TNElementPropertyButtonsProtocol {
public:
    // The defaults for radio and style are not written into the record, so code reading the member
    // directly still sees them unset and must not expect the answers given below.
    explicit Proxy(Buttons property) : property(std::move(property)) { }
    Buttons property;
    ProtocolList<TNElementPropertyButtonProtocol> buttons() const override;
    bool radio() const override { return property.radio.value_or(true); }
    TNElementPropertyButtonStyle style() const override { return property.style.value_or(TNElementPropertyButtonStyle::button); }
};

// The numeric and flag fields are held as values that need converting, so each getter tests for
// presence, converts, or falls back to its own default. An empty slider record reads as 0 to 100,
// no rounding, 0 ticks, no units and no snapping.
class Slider::Proxy final : public TNElementPropertySliderProtocol {
public:
    explicit Proxy(Slider property) : property(std::move(property)) { }
    Slider property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
    // The two bounds fall back independently and are not compared: a record giving only a minimum
    // of 20 reads as 20 to 100, one giving only a maximum of 50 as 0 to 50.
    float min() const override { return property.min ? property.min->floatValue() : 0; }
    float max() const override { return property.max ? property.max->floatValue() : 100; }
    bool round() const override { return property.round ? property.round->boolValue() : false; }
    float ticks() const override { return property.ticks ? property.ticks->floatValue() : 0; }
    std::string units() const override { return property.units ? property.units->stringValue() : std::string(); }
    bool snap() const override { return property.snap ? property.snap->boolValue() : false; }
    std::optional<std::vector<std::string>> contentTitles() const override;
    std::optional<std::vector<std::string>> contentValues() const override;
};

class Resource::Proxy final : public TNElementPropertyResourceProtocol {
public:
    explicit Proxy(Resource property) : property(std::move(property)) { }
    Resource property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
    // An absent list and an empty one look the same to the reader, whereas the two filters below
    // keep absence visible.
    std::vector<std::string> types() const override { return property.types.value_or(std::vector<std::string>()); }
    std::optional<std::string> accepts() const override { return property.accepts; }
    std::optional<std::string> excludes() const override { return property.excludes; }
};

class Multi::Proxy final : public TNElementPropertyMultiProtocol {
public:
    explicit Proxy(Multi property) : property(std::move(property)) { }
    Multi property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
    // The default of 4 applies only when the size is unset; a size that is present is passed on as
    // it is, without a range check.
    std::int64_t size() const override { return property.size.value_or(4); }
};

class Collection::Proxy final : public TNElementPropertyCollectionProtocol {
public:
    explicit Proxy(Collection property) : property(std::move(property)) { }
    Collection property;
    // Answers with the identifier of a collection instead of a property name; it is the text to
    // match against the identifier in a collection folder's "info.json".
    std::string identifier() const override { return property.identifier.value_or(""); }
};

// Adds no getter over its protocol: the reader learns the kind from the adapter's presence, and
// the record's content is reachable only through the public member.
class Information::Proxy final : public TNElementPropertyInformationProtocol {
public:
    explicit Proxy(Information property) : property(std::move(property)) { }
    Information property;
};

class Detail::Proxy final : public TNElementPropertyDetailProtocol {
public:
    explicit Proxy(Detail property) : property(std::move(property)) { }
    Detail property;
    std::string propertyName() const override { return property.propertyName.value_or(""); }
};

class Divider::Proxy final : public TNElementPropertyDividerProtocol {
public:
    explicit Proxy(Divider property) : property(std::move(property)) { }
    Divider property;
};

}
