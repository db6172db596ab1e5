/*
 * Holds one value of several possible kinds in a std::variant and offers typed, coercing and
 * untyped ways to read it. The factories share one constructor that fixes the variant alternative;
 * link, theme and rich text records are kept inside an Indirect wrapper, which payload strips off
 * again. payload yields a pointer or null, and the coercing readers, the path lookup and the raw
 * conversions are built on it. Equality is strict about the stored kind, whereas the coercing
 * readers answer with a fallback when the kind does not fit.
 */
#include "TNZelvoIL/ContextValue.h"

#include "TNZelvoIL/ValueText.h"
#include "values/SlateText.h"

#include <Platform/CanonicalText.h>
#include <Platform/JSONCoding.h>
#include <TNZelvoExtensions/ColorHelpers.h>
#include <TNZelvoExtensions/TNLinkInfo.h>
#include <TNZelvoExtensions/TNThemeBorderRadiusValue.h>
#include <TNZelvoExtensions/TNThemeBorderWidthValue.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>

namespace TNZelvoIL {

using Platform::AnyValue;
using namespace TNZelvoExtensions;

namespace {

// The pointer argument exists only so that the compiler can deduce the variant's type list; it is
// not dereferenced, so callers pass a null pointer. The match is exact: a type stored as
// Indirect<T> does not count as T.
template <typename T, typename... Types>
constexpr bool isAlternative(std::variant<Types...>*) { return (std::same_as<T, Types> || ...); }

}

std::optional<std::string> ContextValue::SlateText::compactText() const
{
    // The strict handler makes dump throw on text that is not valid UTF-8. That exception ends
    // here as nullopt, so comparing two values does not throw for this reason.
    try {
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// Compares the serialised nodes only. The hash takes no part, so equal documents with different
// hashes are equal.
bool operator==(const ContextValue::SlateText& a, const ContextValue::SlateText& b)
{
    return a.compactText() == b.compactText();
}

// The explicit type tag names the alternative. Without it the variant would choose by conversion
// rules, and a number could land in a neighbouring numeric kind.
template <typename T, typename Value>
ContextValue::ContextValue(std::in_place_type_t<T>, Value&& value)
    : storage_(std::in_place_type<T>, std::forward<Value>(value))
{
}

ContextValue ContextValue::bool_(bool value) { return { std::in_place_type<bool>, value }; }
ContextValue ContextValue::integer(std::int64_t value) { return { std::in_place_type<std::int64_t>, value }; }
ContextValue ContextValue::float_(float value) { return { std::in_place_type<float>, value }; }
ContextValue ContextValue::double_(double value) { return { std::in_place_type<double>, value }; }
ContextValue ContextValue::string(std::string value) { return { std::in_place_type<std::string>, std::move(value) }; }
ContextValue ContextValue::date(Platform::Date value) { return { std::in_place_type<Platform::Date>, value }; }
ContextValue ContextValue::color(Platform::Color value) { return { std::in_place_type<Platform::Color>, value }; }
ContextValue ContextValue::link(TNLinkInfo value) { return { std::in_place_type<Indirect<TNLinkInfo>>, std::move(value) }; }
ContextValue ContextValue::themeColor(TNThemeColorValue value) { return { std::in_place_type<Indirect<TNThemeColorValue>>, std::move(value) }; }
ContextValue ContextValue::themeSpacing(TNThemeSpacingValue value) { return { std::in_place_type<Indirect<TNThemeSpacingValue>>, std::move(value) }; }
ContextValue ContextValue::themeShadow(TNThemeShadowValue value) { return { std::in_place_type<Indirect<TNThemeShadowValue>>, std::move(value) }; }
ContextValue ContextValue::themeBorderWidth(TNThemeBorderWidthValue value)
{
    return { std::in_place_type<Indirect<TNThemeBorderWidthValue>>, std::move(value) };
}
ContextValue ContextValue::themeBorderRadius(TNThemeBorderRadiusValue value)
{
    return { std::in_place_type<Indirect<TNThemeBorderRadiusValue>>, std::move(value) };
}
ContextValue ContextValue::array(Array value) { return { std::in_place_type<Array>, std::move(value) }; }
ContextValue ContextValue::dict(Dictionary value) { return { std::in_place_type<Dictionary>, std::move(value) }; }
ContextValue ContextValue::slateText(TNSlate::SlateDocument value, std::string hash)
{
    return { std::in_place_type<Indirect<SlateText>>, SlateText { std::move(value), std::move(hash) } };
}
ContextValue ContextValue::responsive(ResponsiveContextValue value) { return { std::in_place_type<ResponsiveContextValue>, std::move(value) }; }

// Callers ask for the plain type and need not know how it is stored: direct alternatives are tried
// first, then the document inside SlateText, then Indirect<T>. The result is null when another
// kind is held. The pointer refers into this value, so it must not outlive it or be kept across an
// assignment.
template <typename T>
const T* ContextValue::payload() const
{
    if constexpr (isAlternative<T>(static_cast<Storage*>(nullptr))) {
        return std::get_if<T>(&storage_);
    } else if constexpr (std::same_as<T, TNSlate::SlateDocument>) {
        auto slate = std::get_if<Indirect<SlateText>>(&storage_);
        return slate ? &(*slate)->value : nullptr;
    } else {
        auto record = std::get_if<Indirect<T>>(&storage_);
        return record ? &record->get() : nullptr;
    }
}

const std::string* ContextValue::slateHash() const
{
    auto slate = std::get_if<Indirect<SlateText>>(&storage_);
    return slate ? &(*slate)->hash : nullptr;
}

// For a concrete type this is a copy of the payload, or nullopt on a kind mismatch, with no
// coercion: an integer 1 asked for as float gives nullopt. For AnyValue there is a result for
// every kind.
template <typename T>
std::optional<T> ContextValue::rawValue() const
{
    if constexpr (std::same_as<T, AnyValue>) {
        return std::visit(
            [](const auto& payload) -> AnyValue {
                using P = std::decay_t<decltype(payload)>;
                // This test has to precede the get() test, because the rich text wrapper has get()
                // too and would otherwise be passed on as an opaque object instead of JSON.
                if constexpr (std::same_as<P, Indirect<SlateText>>)
                    return AnyValue::fromJSON(Platform::JSON(payload->value));
                else if constexpr (requires { payload.get(); })
                    return AnyValue::object(payload.get());
                else if constexpr (std::is_constructible_v<AnyValue, const P&>)
                    return AnyValue(payload);
                else
                    return AnyValue::object(payload);
            },
            storage_);
    } else {
        const T* value = payload<T>();
        return value ? std::optional<T>(*value) : std::nullopt;
    }
}

// The template bodies live in this source file, so other files can link only against the types
// instantiated here. A new payload type needs its own line in this list. AnyValue is instantiated
// for rawValue alone, since it is a target of conversion and not a stored kind.
#define TNZELVOIL_PAYLOAD(T)                               \
    template const T* ContextValue::payload<T>() const;    \
    template std::optional<T> ContextValue::rawValue<T>() const;
TNZELVOIL_PAYLOAD(bool)
TNZELVOIL_PAYLOAD(std::int64_t)
TNZELVOIL_PAYLOAD(float)
TNZELVOIL_PAYLOAD(double)
TNZELVOIL_PAYLOAD(std::string)
TNZELVOIL_PAYLOAD(Platform::Date)
TNZELVOIL_PAYLOAD(Platform::Color)
TNZELVOIL_PAYLOAD(TNLinkInfo)
TNZELVOIL_PAYLOAD(TNThemeColorValue)
TNZELVOIL_PAYLOAD(TNThemeSpacingValue)
TNZELVOIL_PAYLOAD(TNThemeShadowValue)
TNZELVOIL_PAYLOAD(TNThemeBorderWidthValue)
TNZELVOIL_PAYLOAD(TNThemeBorderRadiusValue)
TNZELVOIL_PAYLOAD(ContextValue::Array)
TNZELVOIL_PAYLOAD(ContextValue::Dictionary)
TNZELVOIL_PAYLOAD(TNSlate::SlateDocument)
TNZELVOIL_PAYLOAD(ResponsiveContextValue)
#undef TNZELVOIL_PAYLOAD
template std::optional<AnyValue> ContextValue::rawValue<AnyValue>() const;

// Keeps string entries only and drops the others without converting them: { a: "x", b: 2 } gives {
// a: "x" }. A value that is no dictionary gives an empty map.
std::map<std::string, std::string> ContextValue::asRawDictionary() const
{
    std::map<std::string, std::string> strings;
    if (auto entries = payload<Dictionary>()) {
        for (const auto& [key, value] : *entries) {
            if (auto text = value.payload<std::string>())
                strings.emplace(key, *text);
        }
    }
    return strings;
}

// Walks one dictionary level per key. A missing key gives nullopt, but a value that is no
// dictionary ends the walk at once and is returned even if keys remain: with { a: 5 }, the path a,
// b gives 5.
std::optional<AnyValue> ContextValue::valueForPath(const std::vector<std::string>& path) const
{
    const ContextValue* value = this;
    for (std::size_t depth = 0;; ++depth) {
        const Dictionary* entries = value->payload<Dictionary>();
        if (!entries)
            return value->rawValue<AnyValue>();
        // This check must come before path[depth] is read below, and it also ends the otherwise
        // unbounded loop. An empty path on a dictionary returns the dictionary itself.
        if (depth == path.size())
            return AnyValue::object(*entries);
        // A resource dictionary stands for its image: "image" answers with the whole resource.
        if (depth + 1 == path.size() && path[depth] == "image") {
            auto flag = entries->find("tn:isResource");
            // Equality compares kinds as well, so only a stored bool true marks a resource; an
            // integer 1 or the string "true" does not.
            if (flag != entries->end() && flag->second == bool_(true))
                return AnyValue::object(*entries);
        }
        auto entry = entries->find(path[depth]);
        if (entry == entries->end())
            return std::nullopt;
        value = &entry->second;
    }
}

// Works with rawDictionary in mutual recursion, so lists and dictionaries are unpacked at every
// depth they nest in each other. Other kinds, responsive values included, go through
// rawValue<AnyValue>, whose result can be dereferenced because it is present for every kind.
AnyValue::Array ContextValue::asRawArray(const Array& values)
{
    AnyValue::Array raw;
    raw.reserve(values.size());
    for (const auto& value : values) {
        if (auto list = value.payload<Array>())
            raw.emplace_back(asRawArray(*list));
        else if (auto entries = value.payload<Dictionary>())
            raw.emplace_back(rawDictionary(*entries));
        else
            raw.push_back(*value.rawValue<AnyValue>());
    }
    return raw;
}

AnyValue::Dictionary ContextValue::rawDictionary(const Dictionary& values)
{
    AnyValue::Dictionary raw;
    for (const auto& [key, value] : values) {
        if (auto list = value.payload<Array>())
            raw.emplace(key, asRawArray(*list));
        else if (auto entries = value.payload<Dictionary>())
            raw.emplace(key, rawDictionary(*entries));
        else
            raw.emplace(key, *value.rawValue<AnyValue>());
    }
    return raw;
}

// Numbers are true only above zero, so -1 and NaN are false. Strings must be exactly "true";
// "TRUE" and "1" are false. The unchecked dereferences here and in the next readers rely on kind()
// agreeing with the stored alternative.
bool ContextValue::boolValue() const
{
    switch (kind()) {
    case Kind::bool_: return *payload<bool>();
    case Kind::integer: return *payload<std::int64_t>() > 0;
    case Kind::float_: return *payload<float>() > 0;
    case Kind::double_: return *payload<double>() > 0;
    case Kind::string: return *payload<std::string>() == "true";
    default: return false;
    }
}

std::int64_t ContextValue::intValue() const
{
    switch (kind()) {
    case Kind::bool_: return *payload<bool>() ? 1 : 0;
    case Kind::integer: return *payload<std::int64_t>();
    // A plain cast of a float outside the int64 range, or of NaN, is undefined behaviour in C++,
    // hence the helper.
    case Kind::float_: return saturatingInt64(*payload<float>());
    case Kind::double_: return saturatingInt64(*payload<double>());
    case Kind::string: return parseDecimalInt64(*payload<std::string>()).value_or(0);
    default: return 0;
    }
}

float ContextValue::floatValue() const
{
    switch (kind()) {
    case Kind::bool_: return *payload<bool>() ? 1.0f : 0.0f;
    // A float has 24 significant bits, so large integers are rounded: 16777217 becomes 16777216.
    case Kind::integer: return static_cast<float>(*payload<std::int64_t>());
    case Kind::float_: return *payload<float>();
    case Kind::double_: return static_cast<float>(*payload<double>());
    case Kind::string: return parseFloat(*payload<std::string>()).value_or(0.0f);
    default: return 0;
    }
}

std::string ContextValue::stringValue() const
{
    switch (kind()) {
    case Kind::bool_: return *payload<bool>() ? "true" : "false";
    case Kind::integer: return std::to_string(*payload<std::int64_t>());
    case Kind::float_: return standardText(*payload<float>());
    case Kind::double_: return standardText(*payload<double>());
    case Kind::string: return *payload<std::string>();
    case Kind::color: return rgbaHexString(*payload<Platform::Color>());
    // A responsive value is represented by its "classNames" entry alone, read through this same
    // method; without that entry the text is empty.
    case Kind::responsive: {
        const auto& entries = payload<ResponsiveContextValue>()->responsiveValues;
        auto classNames = entries.find("classNames");
        return classNames == entries.end() ? std::string() : classNames->second.stringValue();
    }
    default: return {};
    }
}

// Any other kind yields the current time, so repeated calls on such a value can give different
// dates.
Platform::Date ContextValue::dateValue() const
{
    if (auto date = payload<Platform::Date>())
        return *date;
    return Platform::Date::now();
}

bool operator==(const ContextValue& a, const ContextValue& b)
{
    // Kinds must match before values are compared: integer 1 and float 1 are unequal. Equal
    // indexes also guarantee that the get_if below finds the same type in b.
    if (a.storage_.index() != b.storage_.index())
        return false;
    return std::visit(
        [&](const auto& left) {
            using P = std::decay_t<decltype(left)>;
            const P& right = *std::get_if<P>(&b.storage_);
            if constexpr (std::same_as<P, std::string>)
                return Platform::canonicallyEqual(left, right);
            else
                return left == right;
        },
        a.storage_);
}

}
