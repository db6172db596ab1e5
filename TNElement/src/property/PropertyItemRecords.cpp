/*
 * Converts the item records of the property model to and from JSON. A record's decode and encode
 * name the same keys, so a key has to change in both. Buttons, colors, inputs and numbers keep the
 * id found in the JSON, while segmented and select items get a new id on every decode and never
 * write it. Unlike their counterparts in PropertyPayloads.cpp, the button, color, input and number
 * records carry a defaultValue. Records that consist of a property name share decodeNamed and
 * encodeNamed.
 */
#include "TNElement/PropertyItemRecords.h"

#include "property/PropertyCoding.h"

namespace TNElement {

using Platform::Decoder;
using Platform::Encoder;
using TNZelvoIL::TNElementValue;

// Makes the UUID helper available through the record header, so callers need not include
// PropertyCoding.h. Each call gives a new string.
std::string newItemIdentifier()
{
    return detail::newUUIDString();
}

// Strings and values are taken by value and moved into place, which lets decode pass on its locals
// without copying. Four TNElementValue arguments follow one another as default, false, true and
// value; the compiler would accept them in the wrong order.
TNElementButton::TNElementButton(std::string id, std::string propertyName, TNElementValue defaultValue, TNElementValue falseValue,
    TNElementValue trueValue, TNElementValue value, std::int64_t fontAwesomeIcon, std::optional<std::string> subtitle)
    : id(std::move(id))
    , propertyName(std::move(propertyName))
    , defaultValue(std::move(defaultValue))
    , falseValue(std::move(falseValue))
    , trueValue(std::move(trueValue))
    , value(std::move(value))
    , fontAwesomeIcon(fontAwesomeIcon)
    , subtitle(std::move(subtitle))
{
}

// defaultValue only selects a side; it is not itself the result. If its boolValue() is true and
// trueValue holds 700, the result is 700; if it is false, the content of falseValue is returned.
Platform::AnyValue TNElementButton::buttonDefault() const
{
    const TNElementValue& chosen = defaultValue.boolValue() ? trueValue : falseValue;
    // The chosen side may hold nothing. The result is then a plain false, whichever side was
    // chosen, and the dereference below is not reached.
    if (!chosen.value)
        return Platform::AnyValue(false);
    return *chosen.value;
}

// The id takes part, so two buttons with the same content but separate identities are not equal.
bool operator==(const TNElementButton& a, const TNElementButton& b)
{
    return a.id == b.id && a.propertyName == b.propertyName && a.defaultValue == b.defaultValue && a.falseValue == b.falseValue
        && a.trueValue == b.trueValue && a.value == b.value && a.fontAwesomeIcon == b.fontAwesomeIcon && a.subtitle == b.subtitle;
}

// subtitle is the only field read with decodeIfPresent and so the only one that may be missing.
TNElementButton TNElementButton::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    auto id = c.decode<std::string>("id");
    auto propertyName = c.decode<std::string>("propertyName");
    auto defaultValue = c.decode<TNElementValue>("defaultValue");
    auto falseValue = c.decode<TNElementValue>("falseValue");
    auto trueValue = c.decode<TNElementValue>("trueValue");
    auto value = c.decode<TNElementValue>("value");
    auto fontAwesomeIcon = c.decode<std::int64_t>("fontAwesomeIcon");
    auto subtitle = c.decodeIfPresent<std::string>("subtitle");
    return TNElementButton(std::move(id), std::move(propertyName), std::move(defaultValue), std::move(falseValue), std::move(trueValue),
        std::move(value), fontAwesomeIcon, std::move(subtitle));
}

// Writes under the names decode reads; subtitle uses encodeIfPresent to match its optional read.
void TNElementButton::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("propertyName", propertyName);
    c.encode("defaultValue", defaultValue);
    c.encode("falseValue", falseValue);
    c.encode("trueValue", trueValue);
    c.encode("value", value);
    c.encode("fontAwesomeIcon", fontAwesomeIcon);
    c.encodeIfPresent("subtitle", subtitle);
}

// The record is default-constructed and filled field by field, so a field added to it needs its
// own line both here and in encode, or it silently keeps its default.
TNElementColor TNElementColor::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    TNElementColor color;
    color.id = c.decode<std::string>("id");
    color.propertyName = c.decode<std::string>("propertyName");
    color.defaultValue = c.decode<TNElementValue>("defaultValue");
    color.subtitle = c.decodeIfPresent<std::string>("subtitle");
    return color;
}

void TNElementColor::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("propertyName", propertyName);
    c.encode("defaultValue", defaultValue);
    c.encodeIfPresent("subtitle", subtitle);
}

TNElementInput::TNElementInput(std::string id, std::string propertyName, TNElementValue defaultValue, std::optional<std::string> subtitle,
    std::optional<std::string> format)
    : id(std::move(id))
    , propertyName(std::move(propertyName))
    , defaultValue(std::move(defaultValue))
    , subtitle(std::move(subtitle))
    , format(std::move(format))
{
}

// Makes an input from a name alone, with a fresh id and an empty string as default value. subtitle
// and format come from the default arguments of the constructor it delegates to.
TNElementInput::TNElementInput(std::string propertyName)
    : TNElementInput(detail::newUUIDString(), std::move(propertyName), TNElementValue::emptyString())
{
}

// Both subtitle and format may be missing; they stay empty optionals rather than becoming empty
// strings.
TNElementInput TNElementInput::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    auto id = c.decode<std::string>("id");
    auto propertyName = c.decode<std::string>("propertyName");
    auto defaultValue = c.decode<TNElementValue>("defaultValue");
    auto subtitle = c.decodeIfPresent<std::string>("subtitle");
    auto format = c.decodeIfPresent<std::string>("format");
    return TNElementInput(std::move(id), std::move(propertyName), std::move(defaultValue), std::move(subtitle), std::move(format));
}

void TNElementInput::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("propertyName", propertyName);
    c.encode("defaultValue", defaultValue);
    c.encodeIfPresent("subtitle", subtitle);
    c.encodeIfPresent("format", format);
}

// min, max and defaultValue are stored as read and not compared with one another, so code using
// the record cannot assume that the default lies within the range.
TNElementNumber TNElementNumber::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    TNElementNumber number;
    number.id = c.decode<std::string>("id");
    number.propertyName = c.decode<std::string>("propertyName");
    number.min = c.decode<TNElementValue>("min");
    number.max = c.decode<TNElementValue>("max");
    // A plain bool here, while min and max are TNElementValue.
    number.round = c.decode<bool>("round");
    number.defaultValue = c.decode<TNElementValue>("defaultValue");
    number.subtitle = c.decodeIfPresent<std::string>("subtitle");
    number.format = c.decodeIfPresent<std::string>("format");
    return number;
}

void TNElementNumber::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("propertyName", propertyName);
    c.encode("min", min);
    c.encode("max", max);
    c.encode("round", round);
    c.encode("defaultValue", defaultValue);
    c.encodeIfPresent("subtitle", subtitle);
    c.encodeIfPresent("format", format);
}

// icon comes before title in the arguments, although the initializers list title first. Both are
// strings, so a call with the two swapped would still compile.
TNElementSegmentedItem::TNElementSegmentedItem(std::string id, std::string icon, std::string title, TNElementValue value, bool isDefault)
    : id(std::move(id))
    , title(std::move(title))
    , icon(std::move(icon))
    , value(std::move(value))
    , isDefault(isDefault)
{
}

// The id is created here and not read, so decoding the same JSON twice gives items with different
// ids. An id must not be used to recognise an item across loads.
TNElementSegmentedItem TNElementSegmentedItem::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    auto icon = c.decode<std::string>("icon");
    auto title = c.decode<std::string>("title");
    auto value = c.decode<TNElementValue>("value");
    // The JSON key is "default", which is a C++ keyword and cannot name the member.
    bool isDefault = c.decode<bool>("default");
    return TNElementSegmentedItem(detail::newUUIDString(), std::move(icon), std::move(title), std::move(value), isDefault);
}

// Leaves the id out, since decode would not read it back.
void TNElementSegmentedItem::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("icon", icon);
    c.encode("title", title);
    c.encode("value", value);
    c.encode("default", isDefault);
}

// As with segmented items, the id is new on each decode and lasts only as long as the object and
// its copies.
TNElementSelectItem TNElementSelectItem::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    TNElementSelectItem item;
    item.id = detail::newUUIDString();
    item.title = c.decode<std::string>("title");
    item.value = c.decode<TNElementValue>("value");
    return item;
}

// Writes no id, so reading the result back gives the same title and value under another identity.
void TNElementSelectItem::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("title", title);
    c.encode("value", value);
}

namespace {

// Builds the record by brace initialization from one string, so Record must accept its property
// name as the first and only required initializer. A record with more fields needs its own decode,
// as TNElementThemeSpacing has.
template <typename Record>
Record decodeNamed(const Decoder& decoder)
{
    auto c = decoder.container();
    return Record { c.decode<std::string>("propertyName") };
}

// Takes the string rather than the record, so one plain function serves all the name-only records.
void encodeNamed(Encoder& encoder, const std::string& propertyName)
{
    auto c = encoder.container();
    c.encode("propertyName", propertyName);
}

}

TNElementThemeColor TNElementThemeColor::decode(const Decoder& d) { return decodeNamed<TNElementThemeColor>(d); }
void TNElementThemeColor::encode(Encoder& e) const { encodeNamed(e, propertyName); }
TNElementThemeFont TNElementThemeFont::decode(const Decoder& d) { return decodeNamed<TNElementThemeFont>(d); }
void TNElementThemeFont::encode(Encoder& e) const { encodeNamed(e, propertyName); }
TNElementThemeTextStyle TNElementThemeTextStyle::decode(const Decoder& d) { return decodeNamed<TNElementThemeTextStyle>(d); }
void TNElementThemeTextStyle::encode(Encoder& e) const { encodeNamed(e, propertyName); }
// Only the property name is read for a shadow; the mode belongs to Payload::ThemeShadow and is not
// carried by this record.
TNElementThemeShadow TNElementThemeShadow::decode(const Decoder& d) { return decodeNamed<TNElementThemeShadow>(d); }
void TNElementThemeShadow::encode(Encoder& e) const { encodeNamed(e, propertyName); }
TNElementThemeBorderWidth TNElementThemeBorderWidth::decode(const Decoder& d) { return decodeNamed<TNElementThemeBorderWidth>(d); }
void TNElementThemeBorderWidth::encode(Encoder& e) const { encodeNamed(e, propertyName); }
TNElementThemeBorderRadius TNElementThemeBorderRadius::decode(const Decoder& d) { return decodeNamed<TNElementThemeBorderRadius>(d); }
void TNElementThemeBorderRadius::encode(Encoder& e) const { encodeNamed(e, propertyName); }

// Has a second field and therefore does not use decodeNamed. mode is kept as free text, so an
// unfamiliar word is not rejected here.
TNElementThemeSpacing TNElementThemeSpacing::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    TNElementThemeSpacing spacing;
    spacing.propertyName = c.decode<std::string>("propertyName");
    spacing.mode = c.decode<std::string>("mode");
    return spacing;
}

void TNElementThemeSpacing::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("propertyName", propertyName);
    c.encode("mode", mode);
}

}
