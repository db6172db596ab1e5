/*
 * Reads the value part of element property definitions from JSON, writes it back, and turns it
 * into default values and payloads. For each kind, read() fills a record of mostly optional fields
 * and keeps the source, and written() lays those fields over base(source). Kinds that carry
 * defaults feed them through addDefault() with the caller's conversion, while the make functions
 * build the payload and fill gaps with fixed fallbacks. Those fallbacks stay out of the record, so
 * an absent key and an explicit value can still be told apart there, except for the style of a
 * button group.
 */
#include "dev/DevReading.h"

#include <Platform/CodingError.h>
#include <TNZelvoExtensions/ColorHelpers.h>
#include <TNZelvoFontAwesome/FAMap.h>

namespace TNElement::Dev {

using namespace detail;
using Platform::AnyValue;
using Platform::DecodingError;
using TNZelvoIL::ContextValue;
using TNZelvoIL::TNElementValue;

namespace {

/// "id" when it is a text, else "propertyName" when that is; neither ever fails.
std::optional<std::string> idOrPropertyName(const JSON& object)
{
    // An "id" that is not a text does not stop the search: { "id": 5, "propertyName": "size" }
    // gives "size".
    if (auto id = lenientText(object, "id"))
        return id;
    return lenientText(object, "propertyName");
}

/// The single default (strict) and the per-breakpoint default (lenient) of one "default" key.
void readDefaults(const JSON& object, std::optional<TNElementValue>& single, std::optional<ValueMap>& map)
{
    // One key is read twice because it may hold a plain value or an object of values per
    // breakpoint. The strict read comes first, so if it throws, the map is left untouched.
    single = strictValue(object, "default");
    map = valueMap(member(object, "default"));
}

// Both forms share the key "default", so the order matters: the map is written last and replaces
// the single value when a record has both.
void putDefaults(JSON& out, const std::optional<TNElementValue>& single, const std::optional<ValueMap>& map)
{
    put(out, "default", single);
    if (map)
        out["default"] = mapJSON(*map);
}

// Shared by the kinds that hold one named value. A missing or empty name gives an empty result, as
// there is nothing to file the default under; otherwise the caller's fallback goes along for the
// case where no default was given.
DefaultValues namedChoiceDefault(const std::optional<std::string>& propertyName, const std::optional<ValueMap>& map,
    const std::optional<TNElementValue>& single, AnyValue fallback, ContextValue::Conversion conversion)
{
    DefaultValues values;
    if (!propertyName || propertyName->empty())
        return values;
    addDefault(values, *propertyName, chosenDefault(map, single, std::move(fallback)), conversion);
    return values;
}

}

// Text inputs and date.

Input Input::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Input record;
    record.source = source;
    record.propertyName = strictText(object, "propertyName");
    record.subtitle = strictText(object, "subtitle");
    record.defaultValue = strictValue(object, "default");
    // The JSON key is "property" although the field is customProperty; written() has to use the
    // same key or the value would not survive being read again.
    record.customProperty = strictText(object, "property");
    record.format = strictText(object, "format");
    return record;
}

JSON Input::written() const
{
    JSON out = base(source);
    put(out, "propertyName", propertyName);
    put(out, "subtitle", subtitle);
    put(out, "default", defaultValue);
    put(out, "property", customProperty);
    put(out, "format", format);
    return out;
}

Inputs Inputs::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Inputs record;
    record.source = source;
    record.propertyName = strictText(object, "propertyName");
    record.items = strictItems<Input>(source, object, "items");
    return record;
}

JSON Inputs::written() const
{
    JSON out = base(source);
    put(out, "propertyName", propertyName);
    putItems(out, "items", items);
    return out;
}

// Each named item contributes a value, even without a default of its own: { "propertyName":
// "title" } alone yields an empty text for "title". Items without a name are skipped.
DefaultValues Inputs::defaultValues(ContextValue::Conversion conversion) const
{
    DefaultValues values;
    if (!items)
        return values;
    for (const auto& item : *items) {
        if (!item.propertyName)
            continue;
        // Two levels can be empty: the item may have no default, and a default may hold no value.
        // Both end in the empty text.
        AnyValue value = item.defaultValue && item.defaultValue->value ? *item.defaultValue->value : AnyValue(std::string());
        addDefault(values, *item.propertyName, value, conversion);
    }
    return values;
}

// Packages the named items alone, so the payload can hold fewer entries than items. The defaults
// are not part of it; they travel through defaultValues().
Payload::Inputs Inputs::makeElementInputs() const
{
    Payload::Inputs packaged;
    packaged.propertyName = propertyName.value_or("");
    if (items) {
        for (const auto& item : *items) {
            // The braces fill the payload by position, so this order has to follow the order of
            // the fields in the payload type. The id is newly made on each call, so two payloads
            // of one record should not be matched by it.
            if (item.propertyName)
                packaged.inputs.push_back({ newItemId(), *item.propertyName, item.subtitle, item.customProperty, item.format });
        }
    }
    return packaged;
}

void Inputs::renameItems(const std::string& forProperty) { renameItemsOf(*this, forProperty); }

Date Date::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Date record;
    record.propertyName = strictText(object, "propertyName");
    record.source = source;
    return record;
}

JSON Date::written() const
{
    JSON out = base(source);
    put(out, "propertyName", propertyName);
    return out;
}

// Select.

SelectItem SelectItem::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    SelectItem record;
    record.source = source;
    record.title = strictText(object, "title");
    record.value = strictValue(object, "value");
    return record;
}

JSON SelectItem::written() const
{
    JSON out = base(source);
    put(out, "title", title);
    put(out, "value", value);
    return out;
}

Select Select::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Select record;
    record.source = source;
    // The name may come from either key, but written() puts it under "id". As "id" is tried first,
    // reading the result gives the same name again.
    record.propertyName = idOrPropertyName(object);
    record.items = strictItems<SelectItem>(source, object, "items");
    // Fills both default fields from one key, which lets defaultValues() pass the two forms on
    // together.
    readDefaults(object, record.defaultValue, record.responsiveDefaultValues);
    return record;
}

JSON Select::written() const
{
    JSON out = base(source);
    put(out, "id", propertyName);
    putItems(out, "items", items);
    putDefaults(out, defaultValue, responsiveDefaultValues);
    return out;
}

// Falls back to an empty text when neither form of the default gives a value. The first item is
// not chosen in its place.
DefaultValues Select::defaultValues(ContextValue::Conversion conversion) const
{
    return namedChoiceDefault(propertyName, responsiveDefaultValues, defaultValue, AnyValue(std::string()), conversion);
}

// Unlike the inputs, an incomplete choice is kept: { "value": "a" } becomes an entry with an empty
// title, and a choice without a value gets an empty text. Positions therefore stay the same as in
// items.
Payload::Select Select::makePackagedSelect() const
{
    Payload::Select packaged;
    packaged.propertyName = propertyName.value_or("");
    if (items) {
        for (const auto& item : *items)
            packaged.items.push_back({ newItemId(), item.title.value_or(""), item.value.value_or(TNElementValue::string("")) });
    }
    return packaged;
}

// Segmented.

SegmentedItem SegmentedItem::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    SegmentedItem record;
    record.source = source;
    record.icon = strictText(object, "icon");
    record.title = strictText(object, "title");
    record.value = strictValue(object, "value");
    return record;
}

JSON SegmentedItem::written() const
{
    JSON out = base(source);
    put(out, "icon", icon);
    put(out, "title", title);
    put(out, "value", value);
    return out;
}

Segmented Segmented::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Segmented record;
    record.source = source;
    record.propertyName = idOrPropertyName(object);
    record.items = strictItems<SegmentedItem>(source, object, "items");
    readDefaults(object, record.defaultValue, record.responsiveDefaultValues);
    return record;
}

JSON Segmented::written() const
{
    JSON out = base(source);
    put(out, "id", propertyName);
    putItems(out, "items", items);
    putDefaults(out, defaultValue, responsiveDefaultValues);
    return out;
}

// Same rule as for Select: an unnamed control gives no default, and a named one falls back to an
// empty text.
DefaultValues Segmented::defaultValues(ContextValue::Conversion conversion) const
{
    return namedChoiceDefault(propertyName, responsiveDefaultValues, defaultValue, AnyValue(std::string()), conversion);
}

Payload::Segmented Segmented::makePackagedSegmented() const
{
    Payload::Segmented packaged;
    packaged.propertyName = propertyName.value_or("");
    if (items) {
        // Filled by position as id, icon, title, value. Icon and title are both texts, so swapping
        // them would still compile and show the wrong one.
        for (const auto& item : *items)
            packaged.items.push_back({ newItemId(), item.icon.value_or(""), item.title.value_or(""), item.value.value_or(TNElementValue::string("")) });
    }
    return packaged;
}

// Colours.

Color Color::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Color record;
    record.source = source;
    record.propertyName = strictText(object, "propertyName");
    record.subtitle = strictText(object, "subtitle");
    // Read as a text, not as a general value, because defaultValues() parses it as a CSS colour.
    record.defaultValue = strictText(object, "default");
    record.customProperty = strictText(object, "property");
    return record;
}

JSON Color::written() const
{
    JSON out = base(source);
    put(out, "propertyName", propertyName);
    put(out, "subtitle", subtitle);
    put(out, "default", defaultValue);
    put(out, "property", customProperty);
    return out;
}

Colors Colors::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Colors record;
    record.source = source;
    record.propertyName = strictText(object, "propertyName");
    record.allowsOpacity = strictBool(object, "allowsOpacity");
    record.prefix = strictValue(object, "prefix");
    record.items = strictItems<Color>(source, object, "items");
    return record;
}

JSON Colors::written() const
{
    JSON out = base(source);
    put(out, "propertyName", propertyName);
    put(out, "allowsOpacity", allowsOpacity);
    put(out, "prefix", prefix);
    putItems(out, "items", items);
    return out;
}

// There is no fallback colour here. An item without a default, or with a text that cannot be
// parsed as a colour, adds no entry at all, whereas inputs and numbers add an empty text or 0.
DefaultValues Colors::defaultValues(ContextValue::Conversion conversion) const
{
    DefaultValues values;
    if (!items)
        return values;
    for (const auto& item : *items) {
        if (!item.defaultValue || !item.propertyName)
            continue;
        if (auto color = TNZelvoExtensions::fromCSSString(*item.defaultValue))
            addDefault(values, *item.propertyName, AnyValue(*color), conversion);
    }
    return values;
}

Payload::Colors Colors::makeElementColors() const
{
    Payload::Colors packaged;
    packaged.propertyName = propertyName.value_or("");
    // A definition that leaves out "allowsOpacity" permits opacity; it takes an explicit false to
    // turn it off. The record keeps the field unset, so the fallback lives in the payload alone.
    packaged.allowsOpacity = allowsOpacity.value_or(true);
    packaged.prefix = prefix.value_or(TNElementValue::string(""));
    if (items) {
        for (const auto& item : *items) {
            if (item.propertyName)
                packaged.colors.push_back({ newItemId(), *item.propertyName, item.subtitle, item.customProperty });
        }
    }
    return packaged;
}

void Colors::renameItems(const std::string& forProperty) { renameItemsOf(*this, forProperty); }

// Numbers.

Number Number::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Number record;
    record.source = source;
    record.propertyName = strictText(object, "propertyName");
    record.min = strictValue(object, "min");
    record.max = strictValue(object, "max");
    record.round = strictBool(object, "round");
    record.subtitle = strictText(object, "subtitle");
    record.defaultValue = strictValue(object, "default");
    // "id" wins over "property", which is consulted when "id" gives nothing. { "id": "gap",
    // "property": "space" } gives "gap".
    record.customProperty = strictText(object, "id");
    if (!record.customProperty)
        record.customProperty = strictText(object, "property");
    record.format = strictText(object, "format");
    return record;
}

JSON Number::written() const
{
    JSON out = base(source);
    put(out, "propertyName", propertyName);
    put(out, "min", min);
    put(out, "max", max);
    put(out, "round", round);
    put(out, "subtitle", subtitle);
    put(out, "default", defaultValue);
    // Written under "id" even if it was read from "property". Since read() looks at "id" first,
    // the value is found again.
    put(out, "id", customProperty);
    put(out, "format", format);
    return out;
}

Numbers Numbers::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Numbers record;
    record.source = source;
    record.propertyName = strictText(object, "propertyName");
    record.items = strictItems<Number>(source, object, "items");
    record.units = strictText(object, "units");
    return record;
}

JSON Numbers::written() const
{
    JSON out = base(source);
    put(out, "propertyName", propertyName);
    putItems(out, "items", items);
    put(out, "units", units);
    return out;
}

// A named number without a usable default counts as the integer 0, whatever its "min" says: {
// "propertyName": "width", "min": 10 } still yields 0.
DefaultValues Numbers::defaultValues(ContextValue::Conversion conversion) const
{
    DefaultValues values;
    if (!items)
        return values;
    for (const auto& item : *items) {
        if (!item.propertyName)
            continue;
        AnyValue value = item.defaultValue && item.defaultValue->value ? *item.defaultValue->value : AnyValue(std::int64_t(0));
        addDefault(values, *item.propertyName, value, conversion);
    }
    return values;
}

Payload::Numbers Numbers::makeElementNumbers() const
{
    Payload::Numbers packaged;
    packaged.propertyName = propertyName.value_or("");
    packaged.units = units.value_or("");
    if (items) {
        for (const auto& item : *items) {
            if (!item.propertyName)
                continue;
            Payload::Number number;
            number.id = newItemId();
            number.propertyName = *item.propertyName;
            // The gaps are filled one by one, so { "min": 10 } gives the range 10 to 100 with
            // rounding on. A single missing bound does not discard the other.
            number.min = item.min.value_or(TNElementValue::zero());
            number.max = item.max.value_or(TNElementValue::int_(100));
            // Rounding is on unless it is switched off. The slider has the opposite fallback, so
            // the two cannot share one constant.
            number.round = item.round.value_or(true);
            number.subtitle = item.subtitle;
            number.customProperty = item.customProperty;
            number.format = item.format;
            packaged.numbers.push_back(std::move(number));
        }
    }
    return packaged;
}

void Numbers::renameItems(const std::string& forProperty) { renameItemsOf(*this, forProperty); }

// Link and heading.

Link Link::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Link record;
    record.source = source;
    record.propertyName = strictText(object, "propertyName");
    record.subtitle = strictText(object, "subtitle");
    record.absoluteURL = strictBool(object, "absoluteURL");
    return record;
}

JSON Link::written() const
{
    JSON out = base(source);
    put(out, "propertyName", propertyName);
    put(out, "subtitle", subtitle);
    put(out, "absoluteURL", absoluteURL);
    return out;
}

// Does not require an object: a heading has no fields of its own, so the source is kept in
// whatever shape it has.
Heading Heading::read(const SourceJSON& source)
{
    Heading record;
    record.source = source;
    return record;
}

// Buttons.

namespace {

// An absent style is fine and gives nothing, but a present one has to be a text that names a known
// style. The failure is reported under the key "style", either as a wrong type or as bad data.
std::optional<TNElementPropertyButtonStyle> strictStyle(const JSON& object)
{
    const JSON* value = member(object, "style");
    if (!value)
        return std::nullopt;
    // The type is checked first because get_ref() below takes the string stored inside and does
    // not convert other types.
    if (!value->is_string())
        failType("style", "String", *value);
    auto style = buttonStyleFromRawValue(value->get_ref<const std::string&>());
    if (!style)
        failData("style", "Cannot initialize TNElementPropertyButtonStyle from invalid String value " + value->get<std::string>());
    return style;
}

}

Button Button::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Button record;
    record.source = source;
    record.propertyName = strictText(object, "propertyName");
    record.falseValue = strictValue(object, "falseValue");
    record.trueValue = strictValue(object, "trueValue");
    record.value = strictValue(object, "value");
    record.icon = strictText(object, "icon");
    record.subtitle = strictText(object, "subtitle");
    record.defaultValue = strictValue(object, "default");
    // Looked up leniently, unlike in Number: { "id": 3, "property": "gap" } gives "gap" here,
    // because an "id" that is not a text is passed over.
    record.customProperty = lenientText(object, "id");
    if (!record.customProperty)
        record.customProperty = lenientText(object, "property");
    record.style = strictStyle(object);
    return record;
}

JSON Button::written() const
{
    JSON out = base(source);
    put(out, "propertyName", propertyName);
    put(out, "falseValue", falseValue);
    put(out, "trueValue", trueValue);
    put(out, "value", value);
    put(out, "icon", icon);
    put(out, "subtitle", subtitle);
    put(out, "default", defaultValue);
    put(out, "id", customProperty);
    if (style)
        out["style"] = rawValue(*style);
    return out;
}

// The value a button stands for when it is on: "value" first, then "trueValue", then plain true.
// With { "value": "left", "trueValue": "on" } the answer is "left".
TNElementValue Button::onValue() const
{
    if (value)
        return *value;
    return trueValue.value_or(TNElementValue::true_());
}

// A button without an icon is looked up under the empty name, so the map decides which number
// stands for it.
std::int64_t Button::fontAwesomeIcon() const { return TNZelvoFontAwesome::FAMap::intForIconNamed(icon.value_or("")); }

Buttons Buttons::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Buttons record;
    record.source = source;
    record.propertyName = strictText(object, "propertyName");
    record.items = strictItems<Button>(source, object, "items");
    record.radio = strictBool(object, "radio");
    // Three cases: no style means the plain button style, a known text means that style, and an
    // unknown text leaves the style empty. Unlike the style of a single button, an unknown one
    // does not make the read fail.
    const JSON* style = member(object, "style");
    if (!style)
        record.style = TNElementPropertyButtonStyle::button;
    else if (style->is_string())
        record.style = buttonStyleFromRawValue(style->get_ref<const std::string&>());
    return record;
}

JSON Buttons::written() const
{
    JSON out = base(source);
    put(out, "propertyName", propertyName);
    putItems(out, "items", items);
    put(out, "radio", radio);
    // As read() fills in the button style when the key is absent, a group that had no style in its
    // source is written with one.
    if (style)
        out["style"] = rawValue(*style);
    return out;
}

DefaultValues Buttons::defaultValues(ContextValue::Conversion conversion) const
{
    DefaultValues values;
    if (!items)
        return values;
    for (const auto& item : *items) {
        if (!item.propertyName)
            continue;
        AnyValue value;
        // The order of the branches is the order of preference: a per-breakpoint default, then the
        // single default, then false. Each named button thus gets an entry, and an untouched one
        // starts as off.
        if (item.responsiveDefaultValue)
            value = chosenDefault(item.responsiveDefaultValue, std::nullopt, AnyValue(false));
        else if (item.defaultValue && item.defaultValue->value)
            value = *item.defaultValue->value;
        else
            value = AnyValue(false);
        addDefault(values, *item.propertyName, value, conversion);
    }
    return values;
}

Payload::Buttons Buttons::makeElementButtons() const
{
    Payload::Buttons packaged;
    packaged.propertyName = propertyName.value_or("");
    packaged.radio = radio.value_or(false);
    // Catches the empty style that read() leaves for an unknown name, so the payload always has a
    // usable style.
    packaged.style = style.value_or(TNElementPropertyButtonStyle::button);
    if (items) {
        for (const auto& item : *items) {
            if (!item.propertyName)
                continue;
            Payload::Button button;
            button.id = newItemId();
            button.propertyName = *item.propertyName;
            button.falseValue = item.falseValue.value_or(TNElementValue::false_());
            // Takes onValue(), not the raw "trueValue", so a button that has a "value" carries it
            // here as well. The next field passes the optional "value" on unchanged, which shows
            // whether there was one.
            button.trueValue = item.onValue();
            button.value = item.value;
            button.fontAwesomeIcon = item.fontAwesomeIcon();
            button.subtitle = item.subtitle;
            button.customProperty = item.customProperty;
            packaged.buttons.push_back(std::move(button));
        }
    }
    return packaged;
}

void Buttons::renameItems(const std::string& forProperty) { renameItemsOf(*this, forProperty); }

// Slider.

Slider Slider::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Slider record;
    record.source = source;
    record.propertyName = idOrPropertyName(object);
    record.min = strictValue(object, "min");
    record.max = strictValue(object, "max");
    record.round = strictValue(object, "round");
    record.ticks = strictValue(object, "ticks");
    record.units = strictValue(object, "units");
    record.snap = strictValue(object, "snap");
    if (const JSON* items = member(object, "items")) {
        if (!items->is_array())
            failType("items", "Array", *items);
        // Collected in a local and moved into the record at the end. One bad label makes the whole
        // read fail, and without the key the items stay unset, which is not the same as an empty
        // list.
        std::vector<Payload::SliderContentValue> labels;
        for (const auto& label : *items) {
            if (!label.is_object())
                failType("items", "Object", label);
            auto value = strictText(label, "value");
            auto title = strictText(label, "title");
            // Both texts are needed. A label such as { "value": "1" } throws, and the error names
            // the key "items", not the position of the label.
            if (!value || !title)
                throw DecodingError(DecodingError::Kind::keyNotFound, { Platform::CodingKey::key("items") }, "A label needs \"value\" and \"title\".");
            labels.push_back({ *value, *title });
        }
        record.items = std::move(labels);
    }
    readDefaults(object, record.defaultValue, record.responsiveDefaultValues);
    return record;
}

JSON Slider::written() const
{
    JSON out = base(source);
    put(out, "id", propertyName);
    put(out, "min", min);
    put(out, "max", max);
    put(out, "round", round);
    put(out, "ticks", ticks);
    put(out, "units", units);
    put(out, "snap", snap);
    if (items) {
        JSON labels = JSON::array();
        // Each inner pair begins with a string, so the JSON library builds an object for every
        // label and not nested arrays. The list is rebuilt from these two fields, so other keys of
        // a label are not carried over.
        for (const auto& label : *items)
            labels.push_back({ { "value", label.value }, { "title", label.title } });
        out["items"] = std::move(labels);
    }
    putDefaults(out, defaultValue, responsiveDefaultValues);
    return out;
}

// Falls back to the integer 0 where the text kinds use an empty text. The value is not moved into
// the range, so with "min" 10 and no default it is still 0.
DefaultValues Slider::defaultValues(ContextValue::Conversion conversion) const
{
    return namedChoiceDefault(propertyName, responsiveDefaultValues, defaultValue, AnyValue(std::int64_t(0)), conversion);
}

Payload::Slider Slider::makePackagedSlider() const
{
    Payload::Slider packaged;
    packaged.propertyName = propertyName.value_or("");
    // Without any settings the slider runs from 0 to 100, without rounding, ticks or snapping.
    // These fields are general values and not plain booleans, hence the wrapped fallbacks.
    packaged.min = min.value_or(TNElementValue::int_(0));
    packaged.max = max.value_or(TNElementValue::int_(100));
    packaged.round = round.value_or(TNElementValue::bool_(false));
    packaged.ticks = ticks.value_or(TNElementValue::bool_(false));
    packaged.units = units.value_or(TNElementValue::string(""));
    packaged.snap = snap.value_or(TNElementValue::bool_(false));
    // Passed on as an optional, so a slider with no labels key stays distinct from one with an
    // empty list.
    packaged.content = items;
    return packaged;
}

// Resource, multi-line text, collection and markers.

Resource Resource::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Resource record;
    record.source = source;
    record.propertyName = strictText(object, "propertyName");
    if (const JSON* types = member(object, "types")) {
        if (!types->is_array())
            failType("types", "Array", *types);
        // Built aside like the slider's labels: a single entry that is not a text fails the read,
        // so a partial list never reaches the record.
        std::vector<std::string> texts;
        for (const auto& type : *types) {
            if (!type.is_string())
                failType("types", "String", type);
            texts.push_back(type.get<std::string>());
        }
        record.types = std::move(texts);
    }
    record.accepts = strictText(object, "accepts");
    record.excludes = strictText(object, "excludes");
    return record;
}

JSON Resource::written() const
{
    JSON out = base(source);
    put(out, "propertyName", propertyName);
    // Tests whether the list is set, not whether it has entries, so an empty list is written as an
    // empty array.
    if (types)
        out["types"] = *types;
    put(out, "accepts", accepts);
    put(out, "excludes", excludes);
    return out;
}

Multi Multi::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Multi record;
    record.source = source;
    record.propertyName = strictText(object, "propertyName");
    record.size = strictInteger(object, "size");
    readDefaults(object, record.defaultValue, record.responsiveDefaultValues);
    return record;
}

JSON Multi::written() const
{
    JSON out = base(source);
    put(out, "propertyName", propertyName);
    if (size)
        out["size"] = *size;
    putDefaults(out, defaultValue, responsiveDefaultValues);
    return out;
}

// Uses the same helper as the choices: no name gives no default, and a named field without one
// starts with an empty text.
DefaultValues Multi::defaultValues(ContextValue::Conversion conversion) const
{
    return namedChoiceDefault(propertyName, responsiveDefaultValues, defaultValue, AnyValue(std::string()), conversion);
}

Collection Collection::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Collection record;
    // Read leniently, so an identifier that is not a text leaves the field unset and does not
    // reject the collection.
    record.identifier = lenientText(object, "identifier");
    record.source = source;
    return record;
}

JSON Collection::written() const
{
    JSON out = base(source);
    put(out, "identifier", identifier);
    return out;
}

Information Information::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Information record;
    record.text = strictText(object, "text");
    record.source = source;
    return record;
}

JSON Information::written() const
{
    JSON out = base(source);
    put(out, "text", text);
    return out;
}

Detail Detail::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    Detail record;
    record.propertyName = strictText(object, "propertyName");
    record.source = source;
    return record;
}

JSON Detail::written() const
{
    JSON out = base(source);
    put(out, "propertyName", propertyName);
    return out;
}

// Like a heading, it takes a source of any shape and keeps it, having no fields to check.
Divider Divider::read(const SourceJSON& source)
{
    Divider record;
    record.source = source;
    return record;
}

}
