/*
 * Turns loosely typed AnyValue input into context values. converted starts a coding path and
 * chooses the plain or the responsive route; from does the same but throws where converted gives
 * nothing. convertPlain dispatches on the kind of input and recurses through convertArray and
 * convertEntries, which share the path and must leave it as they found it. Failures are printed
 * with that path and handled differently by each container: a list becomes empty, a dictionary
 * loses just the failing entry.
 */
#include "TNZelvoIL/ContextValue.h"

#include "TNZelvoIL/ScriptBooleans.h"

#include <Platform/Diagnostics.h>
#include <Platform/CodingError.h>
#include <TNZelvoExtensions/TNLinkInfo.h>
#include <TNZelvoExtensions/TNThemeBorderRadiusValue.h>
#include <TNZelvoExtensions/TNThemeBorderWidthValue.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>

#include <cmath>
#include <cstdio>

namespace TNZelvoIL {

using Platform::AnyValue;
using Platform::CodingKey;
using Platform::CodingPath;
using namespace TNZelvoExtensions;

namespace {

// The error object is built only for its text and is not thrown. Printing does not stop the
// conversion; callers signal failure by returning nullopt.
void report(const AnyValue& value, const CodingPath& path, std::string reason)
{
    Platform::EncodingError error(Platform::EncodingError::Kind::invalidValue, path, std::move(reason));
    Platform::printLine("ERROR ENCODING " + value.description() + " VALUE INTO CONTEXT! " + error.what());
}

std::optional<ContextValue> unknown(const AnyValue& value, const CodingPath& path)
{
    report(value, path, "Unknown value type");
    return std::nullopt;
}

// JSON has no form for NaN or the infinities: a value holding one could never be saved again.
std::optional<ContextValue> finiteFloat(const AnyValue& value, double number, const CodingPath& path)
{
    // The check follows the narrowing on purpose: 1e300 is finite as a double but not as a float,
    // and has to be refused too. Doubles are stored as floats here, so digits beyond float
    // precision are lost.
    float narrowed = static_cast<float>(number);
    if (!std::isfinite(narrowed)) {
        report(value, path, "A number that is not finite as a float cannot be stored");
        return std::nullopt;
    }
    return ContextValue::float_(narrowed);
}

// Declared ahead because the container helpers below call it for their elements while it calls
// them in turn.
std::optional<ContextValue> convertPlain(const AnyValue& value, CodingPath& path);

// Gives an empty list on failure, not nullopt, so the failure stops at the innermost list: [1,
// NaN, 3] becomes [], and [[NaN], 2] becomes [[], 2].
template <typename Element>
std::optional<ContextValue> convertArray(const AnyValue& value, const std::vector<Element>& elements, CodingPath& path)
{
    ContextValue::Array converted;
    converted.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        std::optional<ContextValue> element;
        path.push_back(CodingKey::index(i));
        if constexpr (std::same_as<Element, AnyValue>)
            element = convertPlain(elements[i], path);
        else
            element = unknown(AnyValue::object(elements[i]), path); // a context value is no plain value
        // The pop comes before the early return below, so the caller's path is restored on failure
        // as well.
        path.pop_back();
        // One failing element empties the whole list.
        if (!element)
            return ContextValue::array({});
        converted.push_back(std::move(*element));
    }
    return ContextValue::array(std::move(converted));
}

// Entries that already are context values are kept; the others convert, and those that fail are left out.
ContextValue::Dictionary convertEntries(const AnyValue::Dictionary& entries, CodingPath& path)
{
    ContextValue::Dictionary converted;
    for (const auto& [key, entry] : entries) {
        // This test must come first, since convertPlain has no case for a context value and would
        // report it as unknown. The same value inside a list gets no such treatment and empties
        // that list.
        if (auto contextValue = entry.as<ContextValue>()) {
            converted.emplace(key, *contextValue);
            continue;
        }
        path.push_back(CodingKey::key(key));
        // A failed entry has already been reported with its key, so it is skipped here: { a: 1, b:
        // NaN } becomes { a: 1 }.
        if (auto value = convertPlain(entry, path))
            converted.emplace(key, std::move(*value));
        path.pop_back();
    }
    return converted;
}

// Tries the known record types one after another, and an object matching none is reported as
// unknown. A new record type needs its own test before that last line.
std::optional<ContextValue> convertObject(const AnyValue& value, const AnyValue::Object& object, CodingPath& path)
{
    // For these two types the type itself carries the truth value, so nothing is read from the
    // object.
    if (object.as<TrueValue>())
        return ContextValue::bool_(true);
    if (object.as<FalseValue>())
        return ContextValue::bool_(false);
    if (auto link = object.as<TNLinkInfo>())
        return ContextValue::link(*link);
    if (auto color = object.as<TNThemeColorValue>())
        return ContextValue::themeColor(*color);
    if (auto spacing = object.as<TNThemeSpacingValue>())
        return ContextValue::themeSpacing(*spacing);
    if (auto shadow = object.as<TNThemeShadowValue>())
        return ContextValue::themeShadow(*shadow);
    if (auto width = object.as<TNThemeBorderWidthValue>())
        return ContextValue::themeBorderWidth(*width);
    if (auto radius = object.as<TNThemeBorderRadiusValue>())
        return ContextValue::themeBorderRadius(*radius);
    // A list of context values is a list whose elements are no plain values: it converts to an empty
    // list. A dictionary of them is a dictionary whose entries all pass unchanged.
    if (auto list = object.as<ContextValue::Array>())
        return convertArray(value, *list, path);
    if (auto entries = object.as<ContextValue::Dictionary>())
        return ContextValue::dict(*entries);
    if (auto responsive = object.as<ResponsiveContextValue>())
        return ContextValue::responsive(*responsive);
    return unknown(value, path);
}

std::optional<ContextValue> convertPlain(const AnyValue& value, CodingPath& path)
{
    switch (value.kind()) {
    // Null counts as the integer 0 and not as a failure, so a null in a list does not empty the
    // list.
    case AnyValue::Kind::null: return ContextValue::integer(0);
    case AnyValue::Kind::number: {
        // Generic numbers: integral values (booleans among them) are integers, all others floats.
        const auto& number = *value.as<AnyValue::Number>();
        // A generic 3.0 becomes the integer 3 and 2.5 a float. Input of the float32 and float64
        // kinds skips this step, so 3.0 stays a float there.
        if (auto integer = number.exactInt64())
            return ContextValue::integer(*integer);
        return finiteFloat(value, number.doubleValue(), path);
    }
    case AnyValue::Kind::integer: return ContextValue::integer(*value.as<std::int64_t>());
    case AnyValue::Kind::float32: return finiteFloat(value, *value.as<float>(), path);
    case AnyValue::Kind::float64: return finiteFloat(value, *value.as<double>(), path);
    case AnyValue::Kind::string: return ContextValue::string(*value.as<std::string>());
    case AnyValue::Kind::date: {
        auto date = *value.as<Platform::Date>();
        if (!std::isfinite(date.timeIntervalSinceReferenceDate)) {
            report(value, path, "A date that is not finite cannot be stored");
            return std::nullopt;
        }
        return ContextValue::date(date);
    }
    case AnyValue::Kind::color: return ContextValue::color(*value.as<Platform::Color>());
    case AnyValue::Kind::boolean: return ContextValue::bool_(*value.as<bool>());
    case AnyValue::Kind::array: return convertArray(value, *value.as<AnyValue::Array>(), path);
    case AnyValue::Kind::dictionary: return ContextValue::dict(convertEntries(*value.as<AnyValue::Dictionary>(), path));
    case AnyValue::Kind::object: return convertObject(value, std::get<AnyValue::Object>(value.storage()), path);
    }
    // Reached only for a kind that has no case above.
    return unknown(value, path);
}

// This route always produces a value. A dictionary supplies the entries under its own keys, which
// are not checked; any other input is filed under "base", so 5 becomes { base: 5 }. If that input
// cannot be converted, the entries are simply empty.
ContextValue convertResponsive(const AnyValue& value, CodingPath& path)
{
    if (auto entries = value.as<AnyValue::Dictionary>())
        return ContextValue::responsive(ResponsiveContextValue(convertEntries(*entries, path)));
    if (auto entries = value.as<ContextValue::Dictionary>())
        return ContextValue::responsive(ResponsiveContextValue(*entries));
    // Going through convertEntries keeps an input that already is a context value, and adds "base"
    // to the path shown in an error report.
    return ContextValue::responsive(ResponsiveContextValue(convertEntries({ { "base", value } }, path)));
}

}

// The key serves only to start the path in error reports and does not affect the result. An empty
// key leaves the path empty.
std::optional<ContextValue> ContextValue::converted(const AnyValue& value, Conversion conversion, std::string_view key)
{
    CodingPath path;
    if (!key.empty())
        path.push_back(CodingKey::key(key));
    if (conversion == Conversion::responsive)
        return convertResponsive(value, path);
    return convertPlain(value, path);
}

// Throws only on the plain route, since the responsive one always has a result. The cause has been
// printed by then; the exception is constructed without it.
ContextValue ContextValue::from(const AnyValue& value, Conversion conversion, std::string_view key)
{
    if (auto result = converted(value, conversion, key))
        return std::move(*result);
    throw DataTypeError();
}

}
