/*
 * Converts element values from and to JSON. Reading is a chain of attempts in which the first
 * success wins: the form of a ContextValue, then maps, single values and lists of one type. If
 * none fits, a mixed list is read as texts, and failing that an error is thrown. Writing turns the
 * value into a ContextValue through persisted; what cannot be stored is reported in a printed line
 * and left out, so the caller sees no exception for it.
 */
#include "TNZelvoIL/TNElementValue.h"

#include "TNZelvoIL/ContextValue.h"
#include "values/ElementValueKinds.h"

#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>

#include <cmath>
#include <cstdio>

namespace TNZelvoIL {

using Platform::AnyValue;
using Platform::DecodingError;

namespace {

// Runs one decoding attempt: a wrong type or corrupted data passes to the next attempt (nothing), any
// other failure ends decoding.
template <typename Attempt>
std::optional<AnyValue> attempt(Attempt&& decode)
{
    try {
        return decode();
    } catch (const DecodingError& error) {
        if (error.kind() == DecodingError::Kind::typeMismatch || error.kind() == DecodingError::Kind::dataCorrupted)
            return std::nullopt;
        throw;
    }
}

// The map is decoded as a whole before the first entry is copied, so a failed attempt leaves no
// partial result, and the next one starts over from the same decoder.
template <typename T>
std::optional<AnyValue> dictionaryOf(const Platform::Decoder& decoder)
{
    return attempt([&] {
        AnyValue::Dictionary dictionary;
        for (auto& [key, item] : Platform::Coding<std::map<std::string, T>>::decode(decoder))
            dictionary.emplace(key, AnyValue(std::move(item)));
        return AnyValue(std::move(dictionary));
    });
}

template <typename T>
std::optional<AnyValue> arrayOf(const Platform::Decoder& decoder)
{
    return attempt([&] {
        AnyValue::Array array;
        // std::vector<bool> hands out proxy objects instead of references. auto&& accepts them,
        // and T(item) turns each into a real bool before it is stored.
        for (auto&& item : Platform::Coding<std::vector<T>>::decode(decoder))
            array.emplace_back(T(item));
        return AnyValue(std::move(array));
    });
}

template <typename T>
std::optional<AnyValue> single(const Platform::Decoder& decoder)
{
    return attempt([&] { return AnyValue(Platform::Coding<T>::decode(decoder)); });
}

// Keeps the error message short: at most 200 bytes of JSON and an ellipsis. Invalid UTF-8 is
// replaced, because dump would otherwise throw here and hide the decoding error being described.
std::string shortDescription(const Platform::JSON& json)
{
    constexpr std::size_t limit = 200;
    std::string text = json.dump(-1, ' ', false, Platform::JSON::error_handler_t::replace);
    if (text.size() > limit)
        text = text.substr(0, limit) + "…";
    return text;
}

void report(const AnyValue& value, std::string reason)
{
    Platform::EncodingError error(Platform::EncodingError::Kind::invalidValue, {}, std::move(reason));
    Platform::printLine("ERROR ENCODING " + value.description() + " VALUE INTO CONTEXT! " + error.what());
}

// JSON has no form for NaN or the infinities, so such a number is not written.
std::optional<ContextValue> finiteFloat(const AnyValue& value, double number)
{
    // The check comes after the narrowing, because a finite double can be too large for a float:
    // 1e39 becomes infinite here and is reported, though the double itself would have passed.
    float narrowed = static_cast<float>(number);
    if (!std::isfinite(narrowed)) {
        report(value, "A number that is not finite as a float cannot be stored");
        return std::nullopt;
    }
    return ContextValue::float_(narrowed);
}

// Calls itself for the items of lists and maps. Returning nothing means that the failure has
// already been reported, so callers just leave the value out.
std::optional<ContextValue> persisted(const AnyValue& value)
{
    switch (elementKind(value)) {
    case ElementKind::boolean: return ContextValue::bool_(booleanOf(value));
    case ElementKind::integer: return ContextValue::integer(integerOf(value));
    case ElementKind::float32: return finiteFloat(value, *value.as<float>());
    case ElementKind::float64: return finiteFloat(value, doubleOf(value));
    case ElementKind::string: return ContextValue::string(*value.as<std::string>());
    case ElementKind::date:
        // A time that is not finite leaves the switch and ends at the report below.
        if (!std::isfinite(value.as<Platform::Date>()->timeIntervalSinceReferenceDate))
            break;
        return ContextValue::date(*value.as<Platform::Date>());
    case ElementKind::color: return ContextValue::color(*value.as<Platform::Color>());
    case ElementKind::array: {
        // A list of context values is in the stored form already, so its items need no conversion.
        if (auto* items = value.as<ContextValue::Array>())
            return ContextValue::array(*items);
        // Items that cannot be written are left out (each reported); the rest is kept.
        ContextValue::Array items;
        // The array kind covers two payloads and the other one has returned above, so this pointer
        // is set. A list of 1, 1e39 and 2 is stored as 1 and 2: later items move up.
        for (const auto& item : *value.as<AnyValue::Array>()) {
            if (auto converted = persisted(item))
                items.push_back(std::move(*converted));
        }
        return ContextValue::array(std::move(items));
    }
    case ElementKind::dictionary: {
        if (auto* entries = value.as<ContextValue::Dictionary>())
            return ContextValue::dict(*entries);
        ContextValue::Dictionary entries;
        for (const auto& [key, item] : *value.as<AnyValue::Dictionary>()) {
            // An entry that cannot be stored is dropped together with its key.
            if (auto converted = persisted(item))
                entries.emplace(key, std::move(*converted));
        }
        return ContextValue::dict(std::move(entries));
    }
    case ElementKind::other:
        // Context values can arrive wrapped as objects, as arrayItems makes them; they are taken
        // out unchanged.
        if (auto* contextValue = value.as<ContextValue>())
            return *contextValue;
        break;
    case ElementKind::nothing: break;
    }
    report(value, "Unknown value type");
    return std::nullopt;
}

}

TNElementValue TNElementValue::decode(const Platform::Decoder& decoder)
{
    using Platform::Date;
    std::optional<AnyValue> decoded = attempt([&] { return *ContextValue::decode(decoder).rawValue<AnyValue>(); });
    // The order sets the resulting type. Integer stands before double, so 3 is read as an integer
    // even though a double could hold it too.
    for (auto next : { &dictionaryOf<bool>, &dictionaryOf<std::int64_t>, &dictionaryOf<double>, &dictionaryOf<float>,
             &dictionaryOf<std::string>, &single<bool>, &single<std::int64_t>, &single<double>, &single<float>, &single<std::string>,
             &single<Date>, &arrayOf<bool>, &arrayOf<std::int64_t>, &arrayOf<double>, &arrayOf<float>, &arrayOf<std::string> }) {
        if (decoded)
            break;
        decoded = next(decoder);
    }
    if (!decoded) {
        // A list of mixed items keeps each item's text.
        decoded = attempt([&] {
            // Items are decoded as element values first and then reduced to stringValue: 1, "a"
            // and true become "1", "a" and "true". A nested list or map has no such text and
            // becomes an empty string.
            AnyValue::Array texts;
            for (const auto& item : Platform::Coding<std::vector<TNElementValue>>::decode(decoder))
                texts.emplace_back(item.stringValue());
            return AnyValue(std::move(texts));
        });
    }
    if (!decoded)
        throw DecodingError(DecodingError::Kind::typeMismatch, decoder.codingPath(),
            "Value type not recognised " + shortDescription(decoder.json()));
    return TNElementValue(std::move(*decoded));
}

// Without a value, or with one that cannot be stored, the encoder's JSON stays as it was.
void TNElementValue::encode(Platform::Encoder& encoder) const
{
    if (!value)
        return;
    std::optional<ContextValue> contextValue = persisted(*value);
    if (!contextValue)
        return;
    try {
        // Written aside first, so that a value the JSON writer rejects leaves nothing half written.
        Platform::JSON json = Platform::JSONEncoder().encodeToJSON(*contextValue);
        encoder.json() = std::move(json);
    } catch (const Platform::EncodingError& error) {
        report(*value, error.debugDescription());
    }
}

}
