/*
 * Reads element settings from JSON and writes them back, with strict readers that throw on a wrong
 * type and lenient ones that report absence. The readers reach keys through member, which treats a
 * JSON null like a missing key, and values pass through readValue, which tries cheap conversions
 * before the general decoder. On the way out, base copies the source object and the put overloads
 * overwrite only keys that have a value, so other keys survive. A last group gathers default
 * values.
 */
#include "dev/DevReading.h"

#include <Platform/CodingError.h>
#include <Platform/UUID.h>

#include <array>
#include <limits>

namespace TNElement::Dev {

using Platform::AnyValue;
using Platform::DecodingError;
using TNZelvoIL::ContextValue;
using TNZelvoIL::TNElementValue;

// Passes the child by address together with its owner, so the child must be a node inside the
// document the owner holds, not a temporary copy.
SourceJSON childSource(const SourceJSON& owner, const Platform::JSON& child)
{
    return SourceJSON(owner, &child);
}

// Unwraps the held value by type, going through arrays and dictionaries recursively. A value that
// holds nothing becomes JSON null.
Platform::JSON plainJSON(const TNElementValue& value)
{
    if (!value.value)
        return nullptr;
    const AnyValue& held = *value.value;
    if (const auto* text = held.as<std::string>())
        return *text;
    if (const bool* flag = held.as<bool>())
        return *flag;
    if (const auto* integer = held.as<std::int64_t>())
        return *integer;
    if (const double* number = held.as<double>())
        return *number;
    if (const float* number = held.as<float>())
        return static_cast<double>(*number);
    if (const auto* array = held.as<AnyValue::Array>()) {
        Platform::JSON out = Platform::JSON::array();
        for (const auto& item : *array)
            out.push_back(plainJSON(TNElementValue(item)));
        return out;
    }
    if (const auto* dictionary = held.as<AnyValue::Dictionary>()) {
        Platform::JSON out = Platform::JSON::object();
        for (const auto& [key, item] : *dictionary)
            out[key] = plainJSON(TNElementValue(item));
        return out;
    }
    // Types not handled above write themselves through their own encoder, so they may come out as
    // an object rather than a bare scalar.
    Platform::JSON out;
    Platform::Encoder encoder(out);
    value.encode(encoder);
    return out;
}

namespace detail {

namespace {

// The one-key objects that are persisted context values rather than maps.
bool isContextValueTag(std::string_view key)
{
    static constexpr std::array<std::string_view, 17> tags { "B", "F", "D", "I", "S", "DT", "C", "L", "TWC", "TS", "TSH", "TBW", "TBR", "ARRAY",
        "DICT", "ST", "R" };
    for (auto tag : tags) {
        if (tag == key)
            return true;
    }
    return false;
}

// Returns nullopt for null, arrays and objects, which tells readValue to try another route.
std::optional<AnyValue> scalar(const JSON& value)
{
    switch (value.type()) {
    case JSON::value_t::string: return AnyValue(value.get_ref<const std::string&>());
    case JSON::value_t::boolean: return AnyValue(value.get<bool>());
    case JSON::value_t::number_integer: return AnyValue(value.get<std::int64_t>());
    case JSON::value_t::number_unsigned: {
        auto number = value.get<std::uint64_t>();
        // Parsed non-negative integers arrive as unsigned. Up to 9223372036854775807 they stay
        // integers; one more no longer fits in int64 and becomes a double, losing precision
        // instead of wrapping to a negative number.
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return AnyValue(static_cast<std::int64_t>(number));
        return AnyValue(static_cast<double>(number));
    }
    case JSON::value_t::number_float: return AnyValue(value.get<double>());
    default: return std::nullopt;
    }
}

// The dictionaries TNElementValue reads, in its order of attempts, without its exceptions: all truth
// values, all integers, all numbers, all texts.
std::optional<AnyValue> scalarDictionary(const JSON& object)
{
    // A single tagged entry such as {"S": "x"} is left to the general decoder. With a second key
    // beside it, the object is treated as an ordinary map.
    if (object.size() == 1 && isContextValueTag(object.begin().key()))
        return std::nullopt;
    // The flags start true and each entry can only clear them, so an empty object passes and gives
    // an empty dictionary.
    bool allBool = true, allInteger = true, allNumber = true, allText = true;
    for (const auto& [key, item] : object.items()) {
        allBool = allBool && item.is_boolean();
        allInteger = allInteger && (item.is_number_integer() && (!item.is_number_unsigned() || item.get<std::uint64_t>() <= std::uint64_t(INT64_MAX)));
        allNumber = allNumber && item.is_number();
        allText = allText && item.is_string();
    }
    if (!(allBool || allInteger || allNumber || allText))
        return std::nullopt;
    AnyValue::Dictionary dictionary;
    for (const auto& [key, item] : object.items()) {
        // The tests go from narrow to wide, as integers also count as numbers. {"a": 1, "b": 2}
        // stays integer, {"a": 1, "b": 2.5} turns both into doubles, and {"a": 1, "b": "x"} was
        // already turned down above.
        if (allBool)
            dictionary.emplace(key, AnyValue(item.get<bool>()));
        else if (allInteger)
            dictionary.emplace(key, AnyValue(item.get<std::int64_t>()));
        else if (allNumber)
            dictionary.emplace(key, AnyValue(item.get<double>()));
        else
            dictionary.emplace(key, AnyValue(item.get<std::string>()));
    }
    return AnyValue(std::move(dictionary));
}

}

// The returned pointer refers into the object and is valid only while that object lives unchanged.
const JSON* member(const JSON& object, std::string_view key)
{
    // A linear walk comparing views: the objects are small, and no key text is built per lookup.
    if (!object.is_object())
        return nullptr;
    for (const auto& [name, value] : object.get_ref<const JSON::object_t&>()) {
        if (name.size() == key.size() && name == key)
            return value.is_null() ? nullptr : &value;
    }
    return nullptr;
}

// Always throws, so the strict readers can go on to read the value after calling it without a
// return of their own.
void failType(std::string_view key, std::string_view expected, const JSON& found)
{
    throw DecodingError(DecodingError::Kind::typeMismatch, { Platform::CodingKey::key(key) },
        "Expected " + std::string(expected) + " but found " + std::string(Platform::detail::jsonKindName(found)));
}

void failData(std::string_view key, std::string description)
{
    throw DecodingError(DecodingError::Kind::dataCorrupted, { Platform::CodingKey::key(key) }, std::move(description));
}

const JSON& requireObject(const SourceJSON& source)
{
    if (!source || !source->is_object()) {
        // Stands in for a missing source so the message can name a kind without dereferencing a
        // null pointer.
        static const JSON null;
        throw DecodingError(DecodingError::Kind::typeMismatch, {},
            "Expected Object but found " + std::string(Platform::detail::jsonKindName(source ? *source : null)));
    }
    return *source;
}

std::optional<std::string> strictText(const JSON& object, std::string_view key)
{
    const JSON* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        failType(key, "String", *value);
    return value->get<std::string>();
}

std::optional<bool> strictBool(const JSON& object, std::string_view key)
{
    const JSON* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        failType(key, "Bool", *value);
    return value->get<bool>();
}

std::optional<std::int64_t> strictInteger(const JSON& object, std::string_view key)
{
    const JSON* value = member(object, key);
    if (!value)
        return std::nullopt;
    // A number written with a fraction, even 3.0, is parsed as floating point and is rejected here
    // rather than rounded.
    if (!value->is_number_integer())
        failType(key, "Int", *value);
    // The type is right but the size is not, so this is reported as corrupted data. Reading it
    // anyway would wrap to a negative number.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
        failData(key, "Number does not fit in Int");
    return value->get<std::int64_t>();
}

// Unlike strictText, a value of the wrong type counts as absent and raises no error.
std::optional<std::string> lenientText(const JSON& object, std::string_view key)
{
    const JSON* value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

TNElementValue readValue(const JSON& value, std::string_view key)
{
    if (auto plain = scalar(value))
        return TNElementValue(std::move(*plain));
    if (value.is_object()) {
        if (auto dictionary = scalarDictionary(value))
            return TNElementValue(std::move(*dictionary));
    }
    // The link gives decoding errors the key they occurred under. It is a local passed by address,
    // so it must stay alive throughout the decode call.
    Platform::detail::PathLink link { nullptr, key };
    return TNElementValue::decode(Platform::Decoder(value, &link));
}

std::optional<TNElementValue> strictValue(const JSON& object, std::string_view key)
{
    const JSON* value = member(object, key);
    if (!value)
        return std::nullopt;
    return readValue(*value, key);
}

// All or nothing: one null or undecodable entry rejects the whole map, so callers never get a
// partial one. An empty object gives an empty map, not nullopt.
std::optional<ValueMap> valueMap(const JSON* value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    ValueMap map;
    for (const auto& [key, item] : value->items()) {
        if (item.is_null())
            return std::nullopt;
        try {
            map.emplace(key, readValue(item, "default"));
        } catch (const DecodingError&) {
            return std::nullopt;
        }
    }
    return map;
}

// Anything but an object is replaced by an empty object, so the put calls that follow can add
// keys.
JSON base(const SourceJSON& source)
{
    if (source && source->is_object())
        return *source;
    return JSON::object();
}

// An absent value leaves the key as it is; it does not erase what base copied from the source.
void put(JSON& out, const char* key, const std::optional<std::string>& value)
{
    if (value)
        out[key] = *value;
}

void put(JSON& out, const char* key, const std::optional<bool>& value)
{
    if (value)
        out[key] = *value;
}

void put(JSON& out, const char* key, const std::optional<TNElementValue>& value)
{
    // Both layers are tested: a present wrapper that holds nothing would otherwise overwrite the
    // key with null.
    if (value && value->value)
        out[key] = plainJSON(*value);
}

JSON mapJSON(const ValueMap& values)
{
    JSON out = JSON::object();
    for (const auto& [key, value] : values)
        out[key] = plainJSON(value);
    return out;
}

// A later default for the same name replaces the earlier one, but a failed conversion leaves the
// existing entry untouched.
void addDefault(DefaultValues& into, const std::string& name, const AnyValue& value, ContextValue::Conversion conversion)
{
    if (auto converted = ContextValue::converted(value, conversion, name))
        into.insert_or_assign(name, std::move(*converted));
}

// The responsive map wins whenever it is present, even if empty, and entries without a value are
// dropped. Next comes the single value if it holds something, then the fallback.
AnyValue chosenDefault(const std::optional<ValueMap>& responsive, const std::optional<TNElementValue>& single, AnyValue fallback)
{
    if (responsive) {
        AnyValue::Dictionary entries;
        for (const auto& [key, value] : *responsive) {
            if (value.value)
                entries.emplace(key, *value.value);
        }
        return AnyValue(std::move(entries));
    }
    if (single && single->value)
        return *single->value;
    return fallback;
}

// Each call gives a different id, so a caller that needs a stable one must keep the result.
std::string newItemId() { return Platform::UUID::random().uuidString(); }

}

}
