/*
 * Reads the theme property kinds from schema JSON, writes them back, and turns their defaults into
 * context values. Each read keeps the source, which written() takes as its base. Except for the
 * colour, a "default" may be a single object or an object of objects keyed by breakpoint; read
 * tries both forms on the same JSON, and the map wins wherever both are set. Strict readers fail
 * the record on a wrong type, whereas lenient ones drop just the value. defaultValues builds the
 * value and publishes it under propertyName through namedDefault.
 */
#include "dev/DevReading.h"

#include <Platform/CodingError.h>
#include <TNZelvoExtensions/ColorHelpers.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace TNElement::Dev {

using namespace detail;
using Platform::AnyValue;
using Platform::DecodingError;
using TNZelvoExtensions::Brightness;
using TNZelvoIL::ContextValue;

namespace {

std::optional<Brightness> strictShade(const JSON& object, std::string_view key)
{
    const JSON* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number_integer())
        failType(key, "Int", *value);
    // Clamped before the narrowing to int, so that a large number cannot wrap into a small one:
    // 4294967396 would turn into 100 but becomes 100000 here. Numbers above the signed 64-bit
    // range come out negative and end at -1. fromRawValue then decides whether the result is a
    // shade.
    auto shade = Brightness::fromRawValue(static_cast<int>(std::clamp<std::int64_t>(value->get<std::int64_t>(), -1, 100000)));
    if (!shade)
        failData(key, "Cannot initialize Brightness from invalid Int value " + value->dump());
    return shade;
}

/// The per-breakpoint form of a "default" key: an object whose every member reads by `read`.
template <typename Default, typename Read>
std::optional<std::map<std::string, Default>> defaultMap(const JSON* value, Read&& read)
{
    if (!value || !value->is_object())
        return std::nullopt;
    std::map<std::string, Default> map;
    // All or nothing: one member that does not read discards the whole map. This is how a single
    // default such as {"name": "h1"} is told apart, as "h1" is no object. An empty object gives an
    // empty map, which still counts as present.
    for (const auto& [key, item] : value->items()) {
        auto entry = read(&item);
        if (!entry)
            return std::nullopt;
        map.emplace(key, std::move(*entry));
    }
    return map;
}

/// Lenient reading of one default object: nothing when it is no object or fails.
template <typename Default, typename Read>
std::optional<Default> lenientDefault(const JSON* value, Read&& read)
{
    if (!value || !value->is_object())
        return std::nullopt;
    // Only a DecodingError becomes "no value"; other exceptions, such as std::bad_alloc, pass
    // through to the caller.
    try {
        return read(*value);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

template <typename Default, typename Write>
JSON writtenDefaults(const std::optional<Default>& single, const std::optional<std::map<std::string, Default>>& map, Write&& write)
{
    // At least one of the two must be set, because single is dereferenced without a check below;
    // the written() methods test this first. The map goes first since single is often set beside
    // it, read from the same object.
    if (map) {
        JSON out = JSON::object();
        for (const auto& [key, entry] : *map)
            out[key] = write(entry);
        return out;
    }
    return write(*single);
}

/// The value to convert of the theme kinds: the map of per-breakpoint values, else the single value,
/// else the kind's empty value.
template <typename Default, typename Value, typename Make>
AnyValue themeDefault(const std::optional<Default>& single, const std::optional<std::map<std::string, Default>>& map, Value empty, Make&& make)
{
    // An empty map still counts as set and gives an empty dictionary, not the kind's empty value.
    if (map) {
        AnyValue::Dictionary entries;
        for (const auto& [key, entry] : *map)
            entries.emplace(key, AnyValue::Object::make(make(entry)));
        return AnyValue(std::move(entries));
    }
    if (single)
        return AnyValue::Object::make(make(*single));
    return AnyValue::Object::make(std::move(empty));
}

DefaultValues namedDefault(const std::optional<std::string>& propertyName, const AnyValue& value, ContextValue::Conversion conversion)
{
    DefaultValues values;
    // Without a property name there is nothing to file the value under, so the result stays empty.
    if (propertyName)
        addDefault(values, *propertyName, value, conversion);
    return values;
}

// A colour as the CSS text the layer reader takes: whole channels (the only form it reads; colours read
// from such text sit on that grid) and a plain decimal alpha.
std::string cssColor(const Platform::Color& color)
{
    auto components = TNZelvoExtensions::rgba(color);
    std::string text = "rgba(";
    // Negative channels become 0 and the rest are rounded: components 12.4, 0, 255 and 127.5 give
    // "rgba(12,0,255,0.5)". The alpha component is on the same 0 to 255 scale, hence the division
    // below.
    for (int channel = 0; channel < 3; ++channel)
        text += std::to_string(static_cast<long long>(std::llround(std::max(0.0, components[channel])))) + ",";
    char alpha[48];
    // Fixed notation keeps tiny alphas free of an exponent, and the clamp to 0..1 bounds the
    // length to far less than the buffer.
    std::snprintf(alpha, sizeof alpha, "%.9f", std::clamp(components[3] / 255, 0.0, 1.0));
    std::string alphaText = alpha;
    // Trims the nine decimals: "0.500000000" becomes "0.5". For "1.000000000" the loop stops at
    // "1." and the step after it removes the point, leaving "1".
    while (alphaText.size() > 1 && alphaText.back() == '0')
        alphaText.pop_back();
    if (alphaText.back() == '.')
        alphaText.pop_back();
    return text + alphaText + ")";
}

}

// Theme colour.

ThemeColor ThemeColor::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    ThemeColor record;
    record.source = source;
    record.propertyName = strictText(object, "propertyName");
    // The colour is read strictly and has no per-breakpoint form. A "default" that is present must
    // be an object with both "name" and "brightness"; the dark pair is optional, and each half of
    // it may stand alone.
    if (const JSON* value = member(object, "default")) {
        if (!value->is_object())
            failType("default", "Object", *value);
        auto name = strictText(*value, "name");
        if (!name)
            throw DecodingError(DecodingError::Kind::keyNotFound, { Platform::CodingKey::key("default"), Platform::CodingKey::key("name") },
                "No value associated with key \"name\".");
        auto brightness = strictShade(*value, "brightness");
        if (!brightness)
            throw DecodingError(DecodingError::Kind::keyNotFound, { Platform::CodingKey::key("default"), Platform::CodingKey::key("brightness") },
                "No value associated with key \"brightness\".");
        record.defaultValue = ThemeColorDefault { *name, *brightness, strictText(*value, "darkName"), strictShade(*value, "darkBrightness") };
    }
    return record;
}

JSON ThemeColor::written() const
{
    JSON out = base(source);
    put(out, "propertyName", propertyName);
    if (defaultValue) {
        JSON value = JSON::object();
        value["name"] = defaultValue->name;
        value["brightness"] = defaultValue->brightness.rawValue();
        put(value, "darkName", defaultValue->darkName);
        if (defaultValue->darkBrightness)
            value["darkBrightness"] = defaultValue->darkBrightness->rawValue();
        out["default"] = std::move(value);
    }
    return out;
}

// Ignores the requested conversion and always publishes with Conversion::plain. It is also the one
// kind here without a fallback: with no default, nothing is published even if the property has a
// name.
DefaultValues ThemeColor::defaultValues(ContextValue::Conversion) const
{
    if (!propertyName || !defaultValue)
        return {};
    TNZelvoExtensions::TNThemeColorValue value;
    value.colorStripId = defaultValue->name;
    value.shade = defaultValue->brightness;
    value.darkColorStripId = defaultValue->darkName;
    value.darkShade = defaultValue->darkBrightness;
    return namedDefault(propertyName, AnyValue::Object::make(std::move(value)), ContextValue::Conversion::plain);
}

// Theme font, text style and typography.

template <ThemeItemFamily family>
const char* ThemeItem<family>::fallbackName()
{
    // The text style and typography families share "base"; only the font differs.
    return family == ThemeItemFamily::font ? "body" : "base";
}

namespace {

std::optional<ThemeItemDefault> readItemDefault(const JSON* value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    const JSON* name = member(*value, "name");
    // A missing name is accepted and gives an entry without one, while a name of another type
    // rejects the object. So {"name": {"name": "h1"}} fails as a single default but reads as a map
    // with the key "name".
    if (name && !name->is_string())
        return std::nullopt;
    return ThemeItemDefault { name ? std::optional(name->get<std::string>()) : std::nullopt };
}

JSON writtenItemDefault(const ThemeItemDefault& entry)
{
    JSON out = JSON::object();
    put(out, "name", entry.name);
    return out;
}

}

template <ThemeItemFamily family>
ThemeItem<family> ThemeItem<family>::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    ThemeItem record;
    record.source = source;
    record.propertyName = lenientText(object, "propertyName");
    const JSON* value = member(object, "default");
    // Both forms are tried on the same value. {"name": "h1"} sets only the single default. {"sm":
    // {"name": "h1"}} sets the map and also a single default without a name, because "name" is
    // missing at the top level. The code below must therefore look at the map first.
    record.defaultValue = readItemDefault(value);
    record.responsiveDefaultValues = defaultMap<ThemeItemDefault>(value, readItemDefault);
    return record;
}

template <ThemeItemFamily family>
JSON ThemeItem<family>::written() const
{
    JSON out = base(source);
    put(out, "propertyName", propertyName);
    if (defaultValue || responsiveDefaultValues)
        out["default"] = writtenDefaults(defaultValue, responsiveDefaultValues, writtenItemDefault);
    return out;
}

template <ThemeItemFamily family>
DefaultValues ThemeItem<family>::defaultValues(ContextValue::Conversion conversion) const
{
    AnyValue value;
    // Breakpoints without a name are left out: {"sm": {"name": "h1"}, "lg": {}} publishes only
    // "sm". The fallback name is used only when there is no map and the single default is missing
    // or unnamed.
    if (responsiveDefaultValues) {
        AnyValue::Dictionary names;
        for (const auto& [key, entry] : *responsiveDefaultValues) {
            if (entry.name)
                names.emplace(key, AnyValue(*entry.name));
        }
        value = AnyValue(std::move(names));
    } else if (defaultValue && defaultValue->name) {
        value = AnyValue(*defaultValue->name);
    } else {
        value = AnyValue(std::string(fallbackName()));
    }
    return namedDefault(propertyName, value, conversion);
}

// The member templates are defined in this source file, so other translation units can link only
// the families instantiated here. A new family needs its own line, placed after the definitions.
template struct ThemeItem<ThemeItemFamily::font>;
template struct ThemeItem<ThemeItemFamily::textStyle>;
template struct ThemeItem<ThemeItemFamily::typography>;

// Theme spacing.

TNZelvoExtensions::TNThemeSpacingValue ThemeSpacingDefault::spacingValue() const
{
    // Copies the names as well as the numbers whatever custom says; useCustomSpacing tells the
    // receiver which set applies.
    TNZelvoExtensions::TNThemeSpacingValue value;
    value.useCustomSpacing = custom;
    value.singleId = single;
    value.topSpacingId = top;
    value.bottomSpacingId = bottom;
    value.leftSpacingId = left;
    value.rightSpacingId = right;
    value.singleSpacingNegated = negateSingle;
    value.topSpacingNegated = negateTop;
    value.leftSpacingNegated = negateLeft;
    value.custom = singleValue;
    // A float holds whole numbers exactly only up to 16777216; beyond that the nearest float is
    // stored.
    value.top = static_cast<float>(topValue);
    value.bottom = static_cast<float>(bottomValue);
    value.left = static_cast<float>(leftValue);
    value.right = static_cast<float>(rightValue);
    value.linkVertical = linkVertical;
    value.linkHorizontal = linkHorizontal;
    return value;
}

namespace {

// Never fails: a missing key, text or a fraction such as 4.5 gives 0. An unsigned number above
// INT64_MAX, such as 9223372036854775808, also gives 0 and does not wrap to a negative one.
std::int64_t integerOrZero(const JSON& object, std::string_view key)
{
    const JSON* value = member(object, key);
    if (!value || !value->is_number_integer())
        return 0;
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
        return 0;
    return value->get<std::int64_t>();
}

std::string textOr(const JSON& object, std::string_view key, const char* fallback)
{
    return lenientText(object, key).value_or(fallback);
}

ThemeSpacingDefault readSpacingDefault(const JSON& object)
{
    ThemeSpacingDefault entry;
    // The flags are strict: one of the wrong type fails the object, which lenientSpacingDefault
    // turns into no default at all. A missing flag counts as false.
    entry.custom = strictBool(object, "custom").value_or(false);
    entry.linkVertical = strictBool(object, "linkVertical").value_or(false);
    entry.linkHorizontal = strictBool(object, "linkHorizontal").value_or(false);
    entry.negateSingle = strictBool(object, "negateSingle").value_or(false);
    entry.negateTop = strictBool(object, "negateTop").value_or(false);
    entry.negateLeft = strictBool(object, "negateLeft").value_or(false);
    // The same keys hold spacing names or custom amounts depending on custom, and the set not read
    // keeps its initial values. For {"custom": true, "value": 8, "top": 4}, singleValue becomes
    // "0px" because 8 is no text, topValue is 4, and the other sides are 0. Without custom, a
    // missing or non-text side becomes "md".
    if (!entry.custom) {
        entry.single = textOr(object, "value", "md");
        entry.top = textOr(object, "top", "md");
        entry.bottom = textOr(object, "bottom", "md");
        entry.left = textOr(object, "left", "md");
        entry.right = textOr(object, "right", "md");
    } else {
        if (const JSON* value = member(object, "value"))
            entry.singleValue = value->is_string() ? value->get<std::string>() : "0px";
        entry.topValue = integerOrZero(object, "top");
        entry.bottomValue = integerOrZero(object, "bottom");
        entry.leftValue = integerOrZero(object, "left");
        entry.rightValue = integerOrZero(object, "right");
    }
    return entry;
}

std::optional<ThemeSpacingDefault> lenientSpacingDefault(const JSON* value)
{
    return lenientDefault<ThemeSpacingDefault>(value, readSpacingDefault);
}

JSON writtenSpacingDefault(const ThemeSpacingDefault& entry)
{
    JSON out = JSON::object();
    out["custom"] = entry.custom;
    out["linkVertical"] = entry.linkVertical;
    out["linkHorizontal"] = entry.linkHorizontal;
    out["negateSingle"] = entry.negateSingle;
    out["negateTop"] = entry.negateTop;
    out["negateLeft"] = entry.negateLeft;
    // Only the set that custom selects is written, mirroring readSpacingDefault; both sets share
    // the same keys, so they could not stand side by side.
    if (!entry.custom) {
        out["value"] = entry.single;
        out["top"] = entry.top;
        out["bottom"] = entry.bottom;
        out["left"] = entry.left;
        out["right"] = entry.right;
    } else {
        out["value"] = entry.singleValue;
        out["top"] = entry.topValue;
        out["bottom"] = entry.bottomValue;
        out["left"] = entry.leftValue;
        out["right"] = entry.rightValue;
    }
    return out;
}

}

ThemeSpacing ThemeSpacing::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    ThemeSpacing record;
    record.source = source;
    record.propertyName = lenientText(object, "propertyName");
    const JSON* value = member(object, "default");
    record.defaultValue = lenientSpacingDefault(value);
    record.responsiveDefaultValues = defaultMap<ThemeSpacingDefault>(value, lenientSpacingDefault);
    // Unlike the default above, which is dropped when it does not read, a wrong type in "mode" or
    // "allowNegative" fails the whole record.
    record.mode = strictText(object, "mode");
    record.allowNegative = strictBool(object, "allowNegative");
    return record;
}

JSON ThemeSpacing::written() const
{
    JSON out = base(source);
    put(out, "propertyName", propertyName);
    if (defaultValue || responsiveDefaultValues)
        out["default"] = writtenDefaults(defaultValue, responsiveDefaultValues, writtenSpacingDefault);
    put(out, "mode", mode);
    put(out, "allowNegative", allowNegative);
    return out;
}

DefaultValues ThemeSpacing::defaultValues(ContextValue::Conversion conversion) const
{
    // With neither form set, a default-constructed spacing value is published, so a named property
    // still gets a value.
    auto value = themeDefault(defaultValue, responsiveDefaultValues, TNZelvoExtensions::TNThemeSpacingValue(),
        [](const ThemeSpacingDefault& entry) { return entry.spacingValue(); });
    return namedDefault(propertyName, value, conversion);
}

// Theme shadow.

TNZelvoExtensions::TNThemeShadowValue ThemeShadowDefault::shadowValue() const
{
    using Layer = TNZelvoExtensions::TNThemeShadowValue::Shadow;
    std::vector<std::shared_ptr<Layer>> layers;
    // An entry without layers still casts a shadow: one outer layer with blur 10, x 0 and y 5. It
    // is made up only for the published value; writtenShadowDefault writes an empty "shadows"
    // array in that case.
    if (shadows.empty()) {
        layers.push_back(std::make_shared<Layer>(false, Platform::Color { 0, 0, 0, 0.5 }, std::nullopt, 10.0, 0.0, 5.0));
    } else {
        for (const auto& shadow : shadows)
            layers.push_back(std::make_shared<Layer>(shadow.inner, shadow.color, std::nullopt, shadow.blur, shadow.x, shadow.y));
    }
    return TNZelvoExtensions::TNThemeShadowValue(name, std::move(layers));
}

namespace {

// A missing key counts as 0, and whole numbers are accepted as well as fractions; text or another
// type fails.
double strictNumber(const JSON& object, std::string_view key)
{
    const JSON* value = member(object, key);
    if (!value)
        return 0;
    if (!value->is_number())
        failType(key, "Double", *value);
    return value->get<double>();
}

ThemeShadowLayer readShadowLayer(const JSON& object)
{
    if (!object.is_object())
        failType("shadows", "Object", object);
    ThemeShadowLayer layer;
    layer.inner = strictBool(object, "inner").value_or(false);
    layer.x = strictNumber(object, "x");
    layer.y = strictNumber(object, "y");
    layer.blur = strictNumber(object, "blur");
    // Text that does not parse as a CSS colour leaves the layer's initial colour in place, while a
    // "color" that is no text fails.
    if (auto text = strictText(object, "color")) {
        if (auto color = TNZelvoExtensions::fromCSSString(*text))
            layer.color = *color;
    }
    return layer;
}

ThemeShadowDefault readShadowDefault(const JSON& object)
{
    ThemeShadowDefault entry;
    entry.name = strictText(object, "name");
    // A missing "shadows" leaves the list empty, but a value that is no array, or one layer that
    // fails, rejects the whole default. As a per-breakpoint object has no "shadows" at its top
    // level, it also reads as an empty single default; the map takes precedence over it.
    if (const JSON* shadows = member(object, "shadows")) {
        if (!shadows->is_array())
            failType("shadows", "Array", *shadows);
        for (const auto& layer : *shadows)
            entry.shadows.push_back(readShadowLayer(layer));
    }
    return entry;
}

std::optional<ThemeShadowDefault> lenientShadowDefault(const JSON* value)
{
    return lenientDefault<ThemeShadowDefault>(value, readShadowDefault);
}

JSON writtenShadowDefault(const ThemeShadowDefault& entry)
{
    JSON out = JSON::object();
    put(out, "name", entry.name);
    JSON layers = JSON::array();
    for (const auto& layer : entry.shadows) {
        JSON written = JSON::object();
        written["inner"] = layer.inner;
        written["x"] = layer.x;
        written["y"] = layer.y;
        written["blur"] = layer.blur;
        // Written with whole channels, so a colour that has fractional ones comes back rounded
        // after a round trip.
        written["color"] = cssColor(layer.color);
        layers.push_back(std::move(written));
    }
    out["shadows"] = std::move(layers);
    return out;
}

}

ThemeShadow ThemeShadow::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    ThemeShadow record;
    record.source = source;
    record.propertyName = lenientText(object, "propertyName");
    const JSON* value = member(object, "default");
    record.defaultValue = lenientShadowDefault(value);
    record.responsiveDefaultValues = defaultMap<ThemeShadowDefault>(value, lenientShadowDefault);
    // An unknown or missing mode keeps the record's initial one. As written() puts "mode" out
    // unconditionally, the key appears there even if the source had none.
    if (auto mode = lenientText(object, "mode")) {
        if (*mode == "drop")
            record.mode = Payload::ThemeShadow::Mode::drop;
        else if (*mode == "text")
            record.mode = Payload::ThemeShadow::Mode::text;
    }
    return record;
}

JSON ThemeShadow::written() const
{
    JSON out = base(source);
    put(out, "propertyName", propertyName);
    out["mode"] = Payload::rawValue(mode);
    if (defaultValue || responsiveDefaultValues)
        out["default"] = writtenDefaults(defaultValue, responsiveDefaultValues, writtenShadowDefault);
    return out;
}

DefaultValues ThemeShadow::defaultValues(ContextValue::Conversion conversion) const
{
    auto value = themeDefault(defaultValue, responsiveDefaultValues, TNZelvoExtensions::TNThemeShadowValue(),
        [](const ThemeShadowDefault& entry) { return entry.shadowValue(); });
    return namedDefault(propertyName, value, conversion);
}

// Theme border width and radius.

TNZelvoExtensions::TNThemeBorderWidthValue ThemeBorderWidthDefault::value() const
{
    TNZelvoExtensions::TNThemeBorderWidthValue value;
    value.useCustomBorderWidth = custom;
    // Fills only the set that custom selects and leaves the other at its initial values. The
    // indexes stand for top, bottom, left and right, and the keys used by readBorderDefault must
    // be in the same order.
    if (custom) {
        value.top = static_cast<float>(values[0]);
        value.bottom = static_cast<float>(values[1]);
        value.left = static_cast<float>(values[2]);
        value.right = static_cast<float>(values[3]);
    } else {
        value.topBorderWidthId = names[0];
        value.bottomBorderWidthId = names[1];
        value.leftBorderWidthId = names[2];
        value.rightBorderWidthId = names[3];
    }
    return value;
}

TNZelvoExtensions::TNThemeBorderRadiusValue ThemeBorderRadiusDefault::value() const
{
    TNZelvoExtensions::TNThemeBorderRadiusValue value;
    value.useCustomBorderRadius = custom;
    // Unlike the width, the radius passes on names and numbers together, with
    // useCustomBorderRadius telling which applies. The order is top left, top right, bottom left,
    // bottom right.
    value.topLeftBorderRadiusId = names[0];
    value.topRightBorderRadiusId = names[1];
    value.bottomLeftBorderRadiusId = names[2];
    value.bottomRightBorderRadiusId = names[3];
    value.topLeft = static_cast<float>(values[0]);
    value.topRight = static_cast<float>(values[1]);
    value.bottomLeft = static_cast<float>(values[2]);
    value.bottomRight = static_cast<float>(values[3]);
    return value;
}

namespace {

template <typename Default>
Default readBorderDefault(const JSON& object)
{
    Default entry;
    entry.custom = strictBool(object, "custom").value_or(false);
    for (int part = 0; part < 4; ++part) {
        const char* key = Default::keys[part];
        // Custom parts that are missing or no whole number become 0. Named parts keep their
        // initial name when the key is missing or holds no text, with one exception for the width:
        // {"bottom": 3} gives "2", while a missing "bottom" keeps the initial name. Only a
        // "custom" of the wrong type can fail this reader.
        if (entry.custom) {
            entry.values[part] = integerOrZero(object, key);
            continue;
        }
        const JSON* value = member(object, key);
        if (value && value->is_string())
            entry.names[part] = value->get<std::string>();
        else if (value && std::is_same_v<Default, ThemeBorderWidthDefault> && part == 1)
            entry.names[part] = "2"; // the width's "bottom" that is no text, as stored schemas expect
    }
    return entry;
}

template <typename Default>
std::optional<Default> lenientBorderDefault(const JSON* value)
{
    return lenientDefault<Default>(value, readBorderDefault<Default>);
}

template <typename Default>
JSON writtenBorderDefault(const Default& entry)
{
    JSON out = JSON::object();
    out["custom"] = entry.custom;
    for (int part = 0; part < 4; ++part) {
        // Numbers or names go under the same four keys, so "custom" must be written along with
        // them for readBorderDefault to choose the right set again.
        if (entry.custom)
            out[Default::keys[part]] = entry.values[part];
        else
            out[Default::keys[part]] = entry.names[part];
    }
    return out;
}

}

template <typename Default>
ThemeBorder<Default> ThemeBorder<Default>::read(const SourceJSON& source)
{
    const JSON& object = requireObject(source);
    ThemeBorder record;
    record.source = source;
    record.propertyName = lenientText(object, "propertyName");
    const JSON* value = member(object, "default");
    record.defaultValue = lenientBorderDefault<Default>(value);
    // Tried on the same value as the single form. A flat border such as {"custom": true} is no
    // map, because its members are not objects.
    record.responsiveDefaultValues = defaultMap<Default>(value, lenientBorderDefault<Default>);
    record.mode = lenientText(object, "mode");
    return record;
}

template <typename Default>
JSON ThemeBorder<Default>::written() const
{
    JSON out = base(source);
    put(out, "propertyName", propertyName);
    if (defaultValue || responsiveDefaultValues)
        out["default"] = writtenDefaults(defaultValue, responsiveDefaultValues, writtenBorderDefault<Default>);
    put(out, "mode", mode);
    return out;
}

template <typename Default>
DefaultValues ThemeBorder<Default>::defaultValues(ContextValue::Conversion conversion) const
{
    // decltype only names the type that value() returns, without calling it; the parentheses after
    // it construct the empty value used when no default is set.
    auto value = themeDefault(defaultValue, responsiveDefaultValues, decltype(Default().value())(), [](const Default& entry) { return entry.value(); });
    return namedDefault(propertyName, value, conversion);
}

// As with the theme items, only the border kinds instantiated here can be linked from other
// translation units, and these lines must follow the member definitions.
template struct ThemeBorder<ThemeBorderWidthDefault>;
template struct ThemeBorder<ThemeBorderRadiusDefault>;

}
