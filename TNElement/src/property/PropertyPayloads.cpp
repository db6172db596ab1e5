/*
 * Converts the payloads of properties to and from JSON and maps button styles and shadow modes to
 * text. A composite payload such as Buttons or Select decodes a vector of entries, which brings in
 * the decode of each entry type. Fields held as optionals go through decodeIfPresent and
 * encodeIfPresent, the others through decode and encode, and both directions must name the same
 * keys. Payloads with one name share decodeName and encodeName; those without fields are read from
 * and written as an empty object. Enumerations are coded through the tables in PropertyCoding.h,
 * which the text lookups at the end search as well.
 */
#include "TNElement/PropertyPayloads.h"

#include "property/PropertyCoding.h"

namespace TNElement::Payload {

using Platform::Decoder;
using Platform::Encoder;
using TNZelvoIL::TNElementValue;

namespace {

// TNElementValue's == is its comparison: nothing on the left is never equal.
bool sameOptionalValue(const std::optional<TNElementValue>& a, const std::optional<TNElementValue>& b)
{
    // Two absent values are equal and an absent one differs from a present one. Past this line
    // both optionals hold a value, which the dereference below relies on.
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

// The key is a parameter because Collection stores its name under "identifier"; the other callers
// use the default. Payload must be brace-initializable from that one string.
template <typename Payload>
Payload decodeName(const Decoder& decoder, std::string_view key = "propertyName")
{
    auto c = decoder.container();
    return Payload { c.decode<std::string>(key) };
}

// Must be given the same key as the matching decodeName call, or the written payload cannot be
// read back.
void encodeName(Encoder& encoder, const std::string& name, std::string_view key = "propertyName")
{
    auto c = encoder.container();
    c.encode(key, name);
}

// A layout payload reads from any object and writes {}.
void requireObject(const Decoder& decoder)
{
    (void)decoder.container();
}

// Asking for the container is the whole job: no key follows, so the result is discarded.
void encodeEmptyObject(Encoder& encoder)
{
    (void)encoder.container();
}

}

// value is the only field that needs sameOptionalValue, being an optional TNElementValue. The id
// counts too, so equal content under different ids is unequal.
bool operator==(const Button& a, const Button& b)
{
    return a.id == b.id && a.propertyName == b.propertyName && a.falseValue == b.falseValue && a.trueValue == b.trueValue
        && sameOptionalValue(a.value, b.value) && a.fontAwesomeIcon == b.fontAwesomeIcon && a.subtitle == b.subtitle
        && a.customProperty == b.customProperty;
}

// Unlike TNElementButton, this entry has no defaultValue, may lack value, and can carry a
// customProperty.
Button Button::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    Button button;
    button.id = c.decode<std::string>("id");
    button.propertyName = c.decode<std::string>("propertyName");
    button.falseValue = c.decode<TNElementValue>("falseValue");
    button.trueValue = c.decode<TNElementValue>("trueValue");
    button.value = c.decodeIfPresent<TNElementValue>("value");
    button.fontAwesomeIcon = c.decode<std::int64_t>("fontAwesomeIcon");
    button.subtitle = c.decodeIfPresent<std::string>("subtitle");
    button.customProperty = c.decodeIfPresent<std::string>("customProperty");
    return button;
}

// The three fields written with encodeIfPresent are the ones decode reads with decodeIfPresent;
// moving a field between the two forms has to be done on both sides.
void Button::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("propertyName", propertyName);
    c.encode("falseValue", falseValue);
    c.encode("trueValue", trueValue);
    c.encodeIfPresent("value", value);
    c.encode("fontAwesomeIcon", fontAwesomeIcon);
    c.encodeIfPresent("subtitle", subtitle);
    c.encodeIfPresent("customProperty", customProperty);
}

// Each element of "buttons" is read by Button::decode, so one entry that fails to decode affects
// the whole payload and not just itself.
Buttons Buttons::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    Buttons buttons;
    buttons.propertyName = c.decode<std::string>("propertyName");
    buttons.buttons = c.decode<std::vector<Button>>("buttons");
    // radio and style are read independently and not checked against each other, so JSON may hold
    // radio as false together with the style "radio".
    buttons.radio = c.decode<bool>("radio");
    // Works on the enumeration because PropertyCoding.h supplies its Coding specialization.
    buttons.style = c.decode<TNElementPropertyButtonStyle>("style");
    return buttons;
}

void Buttons::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("propertyName", propertyName);
    c.encode("buttons", buttons);
    c.encode("radio", radio);
    c.encode("style", style);
}

// The id is not taken from the JSON but made here, so it differs on every decode. There is also no
// "default" key, unlike in TNElementSegmentedItem.
SegmentedItem SegmentedItem::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    SegmentedItem item;
    item.id = detail::newUUIDString();
    item.icon = c.decode<std::string>("icon");
    item.title = c.decode<std::string>("title");
    item.value = c.decode<TNElementValue>("value");
    return item;
}

// Omits the id to match decode; writing an item and reading it back gives it a new identity.
void SegmentedItem::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("icon", icon);
    c.encode("title", title);
    c.encode("value", value);
}

// The braces fill members by position, so these two reads must follow the order in which the
// members are declared. Initializers in braces run left to right, which means the name is read
// before the items.
Segmented Segmented::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<std::string>("propertyName"), c.decode<std::vector<SegmentedItem>>("items") };
}

void Segmented::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("propertyName", propertyName);
    c.encode("items", items);
}

// Same identity rule as SegmentedItem: a new id for each decode, none in the JSON.
SelectItem SelectItem::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    SelectItem item;
    item.id = detail::newUUIDString();
    item.title = c.decode<std::string>("title");
    item.value = c.decode<TNElementValue>("value");
    return item;
}

void SelectItem::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("title", title);
    c.encode("value", value);
}

// Filled by position like Segmented, so reordering the members of Select would break it.
Select Select::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<std::string>("propertyName"), c.decode<std::vector<SelectItem>>("items") };
}

void Select::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("propertyName", propertyName);
    c.encode("items", items);
}

// Holds no default value, in contrast to TNElementColor, but may name a customProperty.
Color Color::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    Color color;
    color.id = c.decode<std::string>("id");
    color.propertyName = c.decode<std::string>("propertyName");
    color.subtitle = c.decodeIfPresent<std::string>("subtitle");
    color.customProperty = c.decodeIfPresent<std::string>("customProperty");
    return color;
}

void Color::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("propertyName", propertyName);
    c.encodeIfPresent("subtitle", subtitle);
    c.encodeIfPresent("customProperty", customProperty);
}

// allowsOpacity and prefix are stored once and apply to the payload, not to a single entry of
// "colors".
Colors Colors::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    Colors colors;
    colors.propertyName = c.decode<std::string>("propertyName");
    colors.allowsOpacity = c.decode<bool>("allowsOpacity");
    colors.prefix = c.decode<TNElementValue>("prefix");
    colors.colors = c.decode<std::vector<Color>>("colors");
    return colors;
}

void Colors::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("propertyName", propertyName);
    c.encode("allowsOpacity", allowsOpacity);
    c.encode("prefix", prefix);
    c.encode("colors", colors);
}

// absoluteURL is an optional bool with three states: missing, true and false. Reading it with
// decode instead would lose the difference between missing and false.
Link Link::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    Link link;
    link.propertyName = c.decode<std::string>("propertyName");
    link.subtitle = c.decodeIfPresent<std::string>("subtitle");
    link.absoluteURL = c.decodeIfPresent<bool>("absoluteURL");
    return link;
}

void Link::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("propertyName", propertyName);
    c.encodeIfPresent("subtitle", subtitle);
    c.encodeIfPresent("absoluteURL", absoluteURL);
}

// Both parts are strings. Slider::Proxy later hands them out as two separate lists, so a stop must
// always have both.
SliderContentValue SliderContentValue::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    SliderContentValue stop;
    stop.value = c.decode<std::string>("value");
    stop.title = c.decode<std::string>("title");
    return stop;
}

void SliderContentValue::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("value", value);
    c.encode("title", title);
}

// Apart from the name and the stops, every setting is a TNElementValue, even round, which is a
// plain bool in Number. Nothing here compares min with max.
Slider Slider::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    Slider slider;
    slider.propertyName = c.decode<std::string>("propertyName");
    slider.min = c.decode<TNElementValue>("min");
    slider.max = c.decode<TNElementValue>("max");
    slider.round = c.decode<TNElementValue>("round");
    slider.ticks = c.decode<TNElementValue>("ticks");
    slider.units = c.decode<TNElementValue>("units");
    slider.snap = c.decode<TNElementValue>("snap");
    // A missing "content" stays distinct from an empty array; the Proxy reports the first as
    // nullopt and the second as an empty list.
    slider.content = c.decodeIfPresent<std::vector<SliderContentValue>>("content");
    return slider;
}

void Slider::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("propertyName", propertyName);
    c.encode("min", min);
    c.encode("max", max);
    c.encode("round", round);
    c.encode("ticks", ticks);
    c.encode("units", units);
    c.encode("snap", snap);
    c.encodeIfPresent("content", content);
}

// The id comes from the JSON and is kept on writing, so it is stable across loads, unlike those of
// select and segmented items.
Number Number::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    Number number;
    number.id = c.decode<std::string>("id");
    number.propertyName = c.decode<std::string>("propertyName");
    number.min = c.decode<TNElementValue>("min");
    number.max = c.decode<TNElementValue>("max");
    number.round = c.decode<bool>("round");
    number.subtitle = c.decodeIfPresent<std::string>("subtitle");
    number.customProperty = c.decodeIfPresent<std::string>("customProperty");
    number.format = c.decodeIfPresent<std::string>("format");
    return number;
}

void Number::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("propertyName", propertyName);
    c.encode("min", min);
    c.encode("max", max);
    c.encode("round", round);
    c.encodeIfPresent("subtitle", subtitle);
    c.encodeIfPresent("customProperty", customProperty);
    c.encodeIfPresent("format", format);
}

// units is one plain string for the whole set of numbers, whereas Slider holds its units as a
// TNElementValue.
Numbers Numbers::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    Numbers numbers;
    numbers.propertyName = c.decode<std::string>("propertyName");
    numbers.numbers = c.decode<std::vector<Number>>("numbers");
    numbers.units = c.decode<std::string>("units");
    return numbers;
}

void Numbers::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("propertyName", propertyName);
    c.encode("numbers", numbers);
    c.encode("units", units);
}

// The three fields besides id and propertyName are optional, and a missing one stays an empty
// optional.
Input Input::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    Input input;
    input.id = c.decode<std::string>("id");
    input.propertyName = c.decode<std::string>("propertyName");
    input.subtitle = c.decodeIfPresent<std::string>("subtitle");
    // The key is "property" here, although Button, Color and Number store the field of the same
    // name under "customProperty". encode uses the same short key, so the two must change
    // together.
    input.customProperty = c.decodeIfPresent<std::string>("property");
    input.format = c.decodeIfPresent<std::string>("format");
    return input;
}

void Input::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("propertyName", propertyName);
    c.encodeIfPresent("subtitle", subtitle);
    c.encodeIfPresent("property", customProperty);
    c.encodeIfPresent("format", format);
}

// Filled by position: the name must be the first member of Inputs and the entries the second.
Inputs Inputs::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<std::string>("propertyName"), c.decode<std::vector<Input>>("inputs") };
}

void Inputs::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("propertyName", propertyName);
    c.encode("inputs", inputs);
}

// size is stored as read, without a range check, so zero or a negative number reaches the users of
// the payload.
Multi Multi::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    Multi multi;
    multi.propertyName = c.decode<std::string>("propertyName");
    multi.size = c.decode<std::int64_t>("size");
    return multi;
}

void Multi::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("propertyName", propertyName);
    c.encode("size", size);
}

// types has to be given but may be an empty array, while accepts and excludes may be missing.
// Resource::acceptRule combines the three, and no check is made here that they agree.
Resource Resource::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    Resource resource;
    resource.propertyName = c.decode<std::string>("propertyName");
    resource.types = c.decode<std::vector<std::string>>("types");
    resource.accepts = c.decodeIfPresent<std::string>("accepts");
    resource.excludes = c.decodeIfPresent<std::string>("excludes");
    return resource;
}

void Resource::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("propertyName", propertyName);
    c.encode("types", types);
    c.encodeIfPresent("accepts", accepts);
    c.encodeIfPresent("excludes", excludes);
}

Date Date::decode(const Decoder& decoder) { return decodeName<Date>(decoder); }
void Date::encode(Encoder& encoder) const { encodeName(encoder, propertyName); }
Detail Detail::decode(const Decoder& decoder) { return decodeName<Detail>(decoder); }
void Detail::encode(Encoder& encoder) const { encodeName(encoder, propertyName); }
// The name is stored under "identifier", so the key is passed explicitly in both directions.
Collection Collection::decode(const Decoder& decoder) { return decodeName<Collection>(decoder, "identifier"); }
void Collection::encode(Encoder& encoder) const { encodeName(encoder, identifier, "identifier"); }

// A divider has no fields, so its presence is the whole information. Keys inside the object are
// not read, and they are lost when the payload is written again.
Divider Divider::decode(const Decoder& decoder)
{
    requireObject(decoder);
    return {};
}
void Divider::encode(Encoder& encoder) const { encodeEmptyObject(encoder); }
Heading Heading::decode(const Decoder& decoder)
{
    requireObject(decoder);
    return {};
}
void Heading::encode(Encoder& encoder) const { encodeEmptyObject(encoder); }
Information Information::decode(const Decoder& decoder)
{
    requireObject(decoder);
    return {};
}
void Information::encode(Encoder& encoder) const { encodeEmptyObject(encoder); }

// These theme payloads hold just the name of the property they edit and rely on the default key of
// the helpers.
ThemeColor ThemeColor::decode(const Decoder& decoder) { return decodeName<ThemeColor>(decoder); }
void ThemeColor::encode(Encoder& encoder) const { encodeName(encoder, propertyName); }
ThemeFont ThemeFont::decode(const Decoder& decoder) { return decodeName<ThemeFont>(decoder); }
void ThemeFont::encode(Encoder& encoder) const { encodeName(encoder, propertyName); }
ThemeTextStyle ThemeTextStyle::decode(const Decoder& decoder) { return decodeName<ThemeTextStyle>(decoder); }
void ThemeTextStyle::encode(Encoder& encoder) const { encodeName(encoder, propertyName); }
ThemeTypography ThemeTypography::decode(const Decoder& decoder) { return decodeName<ThemeTypography>(decoder); }
void ThemeTypography::encode(Encoder& encoder) const { encodeName(encoder, propertyName); }
ThemeBorderWidth ThemeBorderWidth::decode(const Decoder& decoder) { return decodeName<ThemeBorderWidth>(decoder); }
void ThemeBorderWidth::encode(Encoder& encoder) const { encodeName(encoder, propertyName); }
ThemeBorderRadius ThemeBorderRadius::decode(const Decoder& decoder) { return decodeName<ThemeBorderRadius>(decoder); }
void ThemeBorderRadius::encode(Encoder& encoder) const { encodeName(encoder, propertyName); }

// Carries allowNegative, which TNElementThemeSpacing lacks, so the JSON of that record does not
// hold all the keys read here. mode is free text, not an enumeration.
ThemeSpacing ThemeSpacing::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    ThemeSpacing spacing;
    spacing.propertyName = c.decode<std::string>("propertyName");
    spacing.mode = c.decode<std::string>("mode");
    spacing.allowNegative = c.decode<bool>("allowNegative");
    return spacing;
}

void ThemeSpacing::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("propertyName", propertyName);
    c.encode("mode", mode);
    c.encode("allowNegative", allowNegative);
}

// The mode is an enumeration here and goes through the shadowModeNames table, so its JSON form is
// one of "box", "drop" and "text".
ThemeShadow ThemeShadow::decode(const Decoder& decoder)
{
    auto c = decoder.container();
    ThemeShadow shadow;
    shadow.propertyName = c.decode<std::string>("propertyName");
    shadow.mode = c.decode<Mode>("mode");
    return shadow;
}

void ThemeShadow::encode(Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("propertyName", propertyName);
    c.encode("mode", mode);
}

// Searches the table from the top: for Mode::drop the second entry matches and "drop" is returned.
// The pointer refers to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* rawValue(ThemeShadow::Mode mode)
{
    for (const auto& [value, name] : detail::shadowModeNames) {
        // data() works as a C string only because each view covers a complete literal with its
        // terminating null.
        if (value == mode)
            return name.data();
    }
    // Reached only for a value that is not in the table, so the result is never null.
    return "box";
}

}

namespace TNElement {

// Same lookup as for shadow modes, with "button" as the fallback. Because of it, text obtained
// here does not prove that the style was in the table.
const char* rawValue(TNElementPropertyButtonStyle style)
{
    for (const auto& [value, name] : detail::buttonStyleNames) {
        if (value == style)
            return name.data();
    }
    return "button";
}

// The reverse of rawValue, but with no fallback. The comparison is exact and respects case:
// "switch" gives switch_, while "Switch" or an empty text gives nullopt, which the caller has to
// handle.
std::optional<TNElementPropertyButtonStyle> buttonStyleFromRawValue(std::string_view text)
{
    for (const auto& [value, name] : detail::buttonStyleNames) {
        if (name == text)
            return value;
    }
    return std::nullopt;
}

}
