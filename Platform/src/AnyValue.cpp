/*
 * Renders an AnyValue as readable text and converts it to and from JSON. The text form is built by
 * one recursive walk that appends to a single string and quotes strings only inside arrays and
 * dictionaries. Reading JSON yields nulls, numbers, strings, arrays and dictionaries, with the
 * nesting depth counted on the way down. Writing JSON recurses the same way and throws an
 * EncodingError at the first value without a JSON form, so one such element deep inside fails the
 * whole conversion.
 */
#include "Platform/AnyValue.h"

#include "Platform/CodingError.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <ctime>
#include <cxxabi.h>

namespace Platform {

using JSON = nlohmann::ordered_json;

namespace {

// Without a precision, std::to_chars gives the shortest digits that read back as the same value,
// whatever the locale. The argument's own type counts: 0.1f gives 0.1, but widened to double first
// it would give 0.10000000149011612.
template <typename Number>
std::string shortest(Number value)
{
    char buffer[40];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string dateText(Date date)
{
    // Rounds down rather than towards zero, so half a second before 1970 becomes -1 and prints as
    // 23:59:59 on 1969-12-31.
    double seconds = std::floor(date.timeIntervalSince1970());
    // Casting a NaN, an infinity or a huge double to time_t would be undefined, and the year must
    // fit the int in std::tm. Such dates print as their plain number of seconds since the
    // reference date.
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e15)
        return shortest(date.timeIntervalSinceReferenceDate);
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts {};
    gmtime_r(&time, &parts);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &parts);
    return buffer;
}

void describe(const AnyValue& value, std::string& out, bool quoted);

void describeText(const std::string& text, std::string& out, bool quoted)
{
    if (!quoted) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        // Only quotes and backslashes are escaped; line breaks and other control characters pass
        // through unchanged.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

// `quoted` matters only for a string at this level. Elements and keys are described with it set,
// so the string a prints as a by itself but as ["a"] in an array.
void describe(const AnyValue& value, std::string& out, bool quoted)
{
    using Kind = AnyValue::Kind;
    switch (value.kind()) {
    case Kind::null: out += "<null>"; return;
    case Kind::number: {
        const auto& number = *value.as<AnyValue::Number>();
        // The kind is tested as well as the value, so a floating number goes through shortest()
        // even when it is whole: 1e15 prints as 1e+15, not as sixteen digits. A number of boolean
        // kind prints its stored integer.
        if (auto integer = number.exactInt64(); integer && number.kind() != AnyValue::Number::Kind::floating)
            out += std::to_string(*integer);
        else
            out += shortest(number.doubleValue());
        return;
    }
    case Kind::boolean: out += *value.as<bool>() ? "true" : "false"; return;
    case Kind::integer: out += std::to_string(*value.as<std::int64_t>()); return;
    case Kind::float32: out += shortest(*value.as<float>()); return;
    case Kind::float64: out += shortest(*value.as<double>()); return;
    case Kind::string: describeText(*value.as<std::string>(), out, quoted); return;
    case Kind::date: out += dateText(*value.as<Date>()); return;
    case Kind::color: out += value.as<Color>()->stringRepresentation(); return;
    case Kind::array: {
        out += '[';
        bool first = true;
        for (const auto& element : *value.as<AnyValue::Array>()) {
            if (!first)
                out += ", ";
            first = false;
            describe(element, out, true);
        }
        out += ']';
        return;
    }
    case Kind::dictionary: {
        const auto& dictionary = *value.as<AnyValue::Dictionary>();
        // The colon tells an empty dictionary from an empty array, which prints as [].
        if (dictionary.empty()) {
            out += "[:]";
            return;
        }
        out += '[';
        bool first = true;
        for (const auto& [key, element] : dictionary) {
            if (!first)
                out += ", ";
            first = false;
            describeText(key, out, true);
            out += ": ";
            describe(element, out, true);
        }
        out += ']';
        return;
    }
    case Kind::object: out += std::get<AnyValue::Object>(value.storage()).typeName(); return;
    }
}

EncodingError noJSONForm(std::string what)
{
    return EncodingError(EncodingError::Kind::invalidValue, {}, "Unable to encode " + std::move(what) + " in JSON");
}

JSON finiteNumber(double value)
{
    // JSON has no spelling for NaN or infinity, and nlohmann would write null in their place.
    // Throwing keeps the number from being lost silently.
    if (!std::isfinite(value))
        throw noJSONForm("the number " + shortest(value));
    return value;
}

}

std::optional<std::int64_t> AnyValue::Number::exactInt64() const
{
    if (kind_ != Kind::floating)
        return int_;
    // 2^63 is exact as a double; every integral double in [-2^63, 2^63) converts exactly.
    constexpr double limit = 9223372036854775808.0;
    // The range test is negated so that NaN, which fails every comparison, is turned away too.
    // Thus 3.0 gives 3, while 2.5 and 2^63 give nothing.
    if (!(double_ >= -limit && double_ < limit) || std::trunc(double_) != double_)
        return std::nullopt;
    return static_cast<std::int64_t>(double_);
}

std::string AnyValue::Object::typeName() const
{
    int status = 0;
    // The demangler returns a buffer from malloc, hence std::free as the deleter. When demangling
    // fails, the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type_->name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type_->name());
}

bool operator==(const AnyValue::Object& a, const AnyValue::Object& b)
{
    if (a.value_ == b.value_)
        return true;
    // The types must match before `equal_` sees the two bare pointers. Without an `equal_`
    // function, two objects are equal only when they share the same stored value.
    if (*a.type_ != *b.type_)
        return false;
    return a.equal_ && a.equal_(a.value_.get(), b.value_.get());
}

std::string AnyValue::description() const
{
    std::string out;
    describe(*this, out, false);
    return out;
}

AnyValue AnyValue::fromJSON(const JSON& json)
{
    return fromJSON(json, 0);
}

// The depth is checked before each level is converted: a document built in memory (not read by parseJSON,
// which refuses it already) must not exhaust the stack either.
AnyValue AnyValue::fromJSON(const JSON& json, std::size_t depth)
{
    // The outermost container has depth 0, so exactly maximumJSONDepth nested containers are
    // accepted and one more throws. Scalars at the limit still pass because they do not recurse.
    if (depth >= maximumJSONDepth && (json.is_array() || json.is_object()))
        throw DecodingError(DecodingError::Kind::dataCorrupted, {},
            "nested deeper than " + std::to_string(maximumJSONDepth) + " arrays and objects");
    switch (json.type()) {
    // A JSON boolean becomes a Number of boolean kind, which toJSON() turns back into true or
    // false.
    case JSON::value_t::boolean: return Number::boolean(json.get<bool>());
    case JSON::value_t::number_integer: return Number::integer(json.get<std::int64_t>());
    // The nlohmann parser stores non-negative integers as unsigned, so an ordinary 5 arrives here.
    // Values above 2^63 - 1 become doubles and may be rounded: 18446744073709551615 turns into
    // 2^64.
    case JSON::value_t::number_unsigned: {
        auto value = json.get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return Number::floating(static_cast<double>(value));
        return Number::integer(static_cast<std::int64_t>(value));
    }
    case JSON::value_t::number_float: return Number::floating(json.get<double>());
    case JSON::value_t::string: return json.get<std::string>();
    case JSON::value_t::array: {
        Array array;
        array.reserve(json.size());
        for (const auto& element : json)
            array.push_back(fromJSON(element, depth + 1));
        return array;
    }
    case JSON::value_t::object: {
        Dictionary dictionary;
        for (const auto& [key, element] : json.items())
            dictionary.insert_or_assign(key, fromJSON(element, depth + 1));
        return dictionary;
    }
    case JSON::value_t::null:
    case JSON::value_t::binary:
    case JSON::value_t::discarded: break;
    }
    return Null {};
}

JSON AnyValue::toJSON() const
{
    switch (kind()) {
    case Kind::null: return nullptr;
    case Kind::number: {
        const auto& number = *as<Number>();
        switch (number.kind()) {
        case Number::Kind::boolean: return number.doubleValue() != 0;
        // exactInt64() always has a value for a kind other than floating, so the dereference needs
        // no check.
        case Number::Kind::integer: return *number.exactInt64();
        case Number::Kind::floating: return finiteNumber(number.doubleValue());
        }
        return nullptr;
    }
    case Kind::boolean: return *as<bool>();
    case Kind::integer: return *as<std::int64_t>();
    case Kind::float32: {
        // The double nearest to the float's shortest decimal form, so that 0.1f is written as 0.1.
        float value = *as<float>();
        std::string text = shortest(value);
        double widened = value;
        std::from_chars(text.data(), text.data() + text.size(), widened);
        // Widening 0.1f directly would write 0.10000000149011612. An infinity or NaN is passed on
        // as it is, so that finiteNumber() throws.
        return finiteNumber(std::isfinite(value) ? widened : value);
    }
    case Kind::float64: return finiteNumber(*as<double>());
    case Kind::string: return *as<std::string>();
    case Kind::date: throw noJSONForm("a date");
    case Kind::color: throw noJSONForm("a colour");
    case Kind::array: {
        JSON array = JSON::array();
        for (const auto& element : *as<Array>())
            array.push_back(element.toJSON());
        return array;
    }
    case Kind::dictionary: {
        JSON object = JSON::object();
        // ordered_json keeps keys in insertion order, so the output follows the dictionary's
        // iteration order.
        for (const auto& [key, element] : *as<Dictionary>())
            object[key] = element.toJSON();
        return object;
    }
    case Kind::object: throw noJSONForm("a value of type " + std::get<Object>(storage_).typeName());
    }
    return nullptr;
}

}
