/*
 * Lets readers of an element's properties work against abstract kind protocols while the data sits
 * in plain packaged structs. A payload is moved into its adapter at construction; after that,
 * scalar and text getters return fields by value, and dynamic values are converted at the moment
 * they are read. List payloads such as buttons, items or numbers have a getter that is only
 * declared here and returns a list of entry protocols rather than the raw structs. The payload
 * structs only forward-declare their nested adapter, because an adapter stores its payload by
 * value and so needs the complete struct first.
 */
#pragma once

// The adapters of the packaged payloads: each holds a copy of its payload in `property` and answers the
// kind protocol from it.

#include "TNElement/PropertyKindProtocols.h"
#include "TNElement/PropertyPayloads.h"

namespace TNElement::Payload {

class Button::Proxy final : public TNElementPropertyButtonProtocol {
public:
    // The parameter hides the member of the same name: inside the parentheses `property` is the
    // by-value argument, outside it is the field. A caller passing an lvalue pays one copy and
    // keeps its own payload; a temporary is only moved.
    explicit Proxy(Button property) : property(std::move(property)) { }
    // Owned, not referenced, so the adapter stays valid after the property it was made from is
    // gone. The getters read it without a lock, so it must not be changed once the adapter is
    // shared between threads.
    Button property;
    std::string propertyName() const override { return property.propertyName; }
    std::int64_t fontAwesomeIcon() const override { return property.fontAwesomeIcon; }
    std::optional<std::string> subtitle() const override { return property.subtitle; }
    // Handed out as the dynamic value, with no conversion to text or bool, unlike the item values
    // of the segmented and select kinds.
    TNZelvoIL::TNElementValue falseValue() const override { return property.falseValue; }
    TNZelvoIL::TNElementValue trueValue() const override { return property.trueValue; }
};

// The payload's own `propertyName` has no getter here; each entry answers with its own name
// through the button protocol.
class Buttons::Proxy final : public TNElementPropertyButtonsProtocol {
public:
    explicit Proxy(Buttons property) : property(std::move(property)) { }
    Buttons property;
    ProtocolList<TNElementPropertyButtonProtocol> buttons() const override;
    bool radio() const override { return property.radio; }
    TNElementPropertyButtonStyle style() const override { return property.style; }
};

class SegmentedItem::Proxy final : public TNElementPropertySegmentedItemProtocol {
public:
    explicit Proxy(SegmentedItem property) : property(std::move(property)) { }
    SegmentedItem property;
    std::string icon() const override { return property.icon; }
    std::string title() const override { return property.title; }
    // Converted to text on every call, so a caller sees only the string form and not the type the
    // value had in JSON.
    std::string value() const override { return property.value.stringValue(); }
};

class Segmented::Proxy final : public TNElementPropertySegmentedProtocol {
public:
    explicit Proxy(Segmented property) : property(std::move(property)) { }
    Segmented property;
    std::string propertyName() const override { return property.propertyName; }
    // Entries come back as item protocols, which carry no `id`; that id is new at every decode and
    // so cannot identify an item across loads.
    ProtocolList<TNElementPropertySegmentedItemProtocol> items() const override;
};

class SelectItem::Proxy final : public TNElementPropertySelectItemProtocol {
public:
    explicit Proxy(SelectItem property) : property(std::move(property)) { }
    SelectItem property;
    std::string title() const override { return property.title; }
    std::string value() const override { return property.value.stringValue(); }
};

class Select::Proxy final : public TNElementPropertySelectProtocol {
public:
    explicit Proxy(Select property) : property(std::move(property)) { }
    Select property;
    std::string propertyName() const override { return property.propertyName; }
    ProtocolList<TNElementPropertySelectItemProtocol> items() const override;
};

class Color::Proxy final : public TNElementPropertyColorProtocol {
public:
    explicit Proxy(Color property) : property(std::move(property)) { }
    Color property;
    std::string propertyName() const override { return property.propertyName; }
    std::optional<std::string> subtitle() const override { return property.subtitle; }
};

// Exposes just the entries: `allowsOpacity`, `prefix` and the payload's `propertyName` are
// reachable only through the `property` field.
class Colors::Proxy final : public TNElementPropertyColorsProtocol {
public:
    explicit Proxy(Colors property) : property(std::move(property)) { }
    Colors property;
    ProtocolList<TNElementPropertyColorProtocol> colors() const override;
};

class Link::Proxy final : public TNElementPropertyLinkProtocol {
public:
    explicit Proxy(Link property) : property(std::move(property)) { }
    Link property;
    std::string propertyName() const override { return property.propertyName; }
    std::optional<std::string> subtitle() const override { return property.subtitle; }
    // Three states: an absent setting stays nullopt, so a caller can tell it from an explicit
    // false.
    std::optional<bool> absoluteURL() const override { return property.absoluteURL; }
};

class Slider::Proxy final : public TNElementPropertySliderProtocol {
public:
    explicit Proxy(Slider property) : property(std::move(property)) { }
    Slider property;
    std::string propertyName() const override { return property.propertyName; }
    // The six settings from here to `snap` are stored as dynamic values and converted on each
    // read; what a value of another type turns into is decided by TNElementValue, not here.
    float min() const override { return property.min.floatValue(); }
    float max() const override { return property.max.floatValue(); }
    bool round() const override { return property.round.boolValue(); }
    float ticks() const override { return property.ticks.floatValue(); }
    std::string units() const override { return property.units.stringValue(); }
    bool snap() const override { return property.snap.boolValue(); }
    // The optional result can keep a slider without `content` apart from one whose list is empty.
    // Titles and values are asked for separately, although the payload stores them as pairs.
    std::optional<std::vector<std::string>> contentTitles() const override;
    std::optional<std::vector<std::string>> contentValues() const override;
};

class Number::Proxy final : public TNElementPropertyNumberProtocol {
public:
    explicit Proxy(Number property) : property(std::move(property)) { }
    Number property;
    std::string propertyName() const override { return property.propertyName; }
    // A plain bool already settled at decoding, whereas the slider's setting of the same name is a
    // dynamic value converted on read.
    bool round() const override { return property.round; }
    std::optional<std::string> subtitle() const override { return property.subtitle; }
};

// `units` and the payload's `propertyName` are not answered by this adapter; only the entries are.
class Numbers::Proxy final : public TNElementPropertyNumbersProtocol {
public:
    explicit Proxy(Numbers property) : property(std::move(property)) { }
    Numbers property;
    ProtocolList<TNElementPropertyNumberProtocol> numbers() const override;
};

class Input::Proxy final : public TNElementPropertyInputProtocol {
public:
    explicit Proxy(Input property) : property(std::move(property)) { }
    Input property;
    std::string propertyName() const override { return property.propertyName; }
    std::optional<std::string> subtitle() const override { return property.subtitle; }
};

class Inputs::Proxy final : public TNElementPropertyInputsProtocol {
public:
    explicit Proxy(Inputs property) : property(std::move(property)) { }
    Inputs property;
    // Unlike the adapters for buttons, colors and numbers, this one also answers the name held by
    // the list payload itself.
    std::string propertyName() const override { return property.propertyName; }
    ProtocolList<TNElementPropertyInputProtocol> inputs() const override;
};

class Multi::Proxy final : public TNElementPropertyMultiProtocol {
public:
    explicit Proxy(Multi property) : property(std::move(property)) { }
    Multi property;
    std::string propertyName() const override { return property.propertyName; }
    // Passed through unchecked: a payload decoded with 0 or -1 answers 0 or -1, so a caller that
    // sizes or loops by it must check the range itself.
    std::int64_t size() const override { return property.size; }
};

class Resource::Proxy final : public TNElementPropertyResourceProtocol {
public:
    explicit Proxy(Resource property) : property(std::move(property)) { }
    Resource property;
    std::string propertyName() const override { return property.propertyName; }
    // The three parts of the accept rule are returned raw; combining them is left to the payload's
    // `acceptRule()`, which this adapter does not call.
    std::vector<std::string> types() const override { return property.types; }
    std::optional<std::string> accepts() const override { return property.accepts; }
    std::optional<std::string> excludes() const override { return property.excludes; }
};

class Collection::Proxy final : public TNElementPropertyCollectionProtocol {
public:
    explicit Proxy(Collection property) : property(std::move(property)) { }
    Collection property;
    std::string identifier() const override { return property.identifier; }
};

class ThemeSpacing::Proxy final : public TNElementPropertyThemeSpacingProtocol {
public:
    explicit Proxy(ThemeSpacing property) : property(std::move(property)) { }
    ThemeSpacing property;
    std::string propertyName() const override { return property.propertyName; }
    // Returns the stored text as it is. An unknown mode such as "foo" comes back as "foo", not
    // "padding"; the fallback belongs to whoever interprets the text.
    std::string mode() const override { return property.mode; }
    bool allowNegative() const override { return property.allowNegative; }
};

// The kinds that name one property.
#define TNELEMENT_NAMED_PROXY(Payload, Protocol)                                                                  \
    class Payload::Proxy final : public Protocol {                                                                \
    public:                                                                                                       \
        explicit Proxy(Payload property) : property(std::move(property)) { }                                      \
        Payload property;                                                                                         \
        std::string propertyName() const override { return property.propertyName; }                             \
    };
// The macro body ends with the class's semicolon, so these uses take none. A kind fits here only
// if the name is all its protocol asks for: ThemeShadow also carries a `mode`, which its generated
// adapter does not expose.
TNELEMENT_NAMED_PROXY(Date, TNElementPropertyDateProtocol)
TNELEMENT_NAMED_PROXY(Detail, TNElementPropertyDetailProtocol)
TNELEMENT_NAMED_PROXY(ThemeColor, TNElementPropertyThemeColorProtocol)
TNELEMENT_NAMED_PROXY(ThemeFont, TNElementPropertyThemeFontProtocol)
TNELEMENT_NAMED_PROXY(ThemeTextStyle, TNElementPropertyThemeTextStyleProtocol)
TNELEMENT_NAMED_PROXY(ThemeTypography, TNElementPropertyThemeTypographyProtocol)
TNELEMENT_NAMED_PROXY(ThemeShadow, TNElementPropertyThemeShadowProtocol)
TNELEMENT_NAMED_PROXY(ThemeBorderWidth, TNElementPropertyThemeBorderWidthProtocol)
TNELEMENT_NAMED_PROXY(ThemeBorderRadius, TNElementPropertyThemeBorderRadiusProtocol)
#undef TNELEMENT_NAMED_PROXY

class Divider::Proxy final : public TNElementPropertyDividerProtocol {
public:
    // Copied without std::move because the struct has no fields, so there is nothing to move. The
    // adapter's presence is the whole answer, as for the two kinds below.
    explicit Proxy(Divider property) : property(property) { }
    Divider property;
};

class Heading::Proxy final : public TNElementPropertyHeadingProtocol {
public:
    explicit Proxy(Heading property) : property(property) { }
    Heading property;
};

class Information::Proxy final : public TNElementPropertyInformationProtocol {
public:
    explicit Proxy(Information property) : property(property) { }
    Information property;
};

}
