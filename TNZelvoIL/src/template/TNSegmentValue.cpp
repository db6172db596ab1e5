/*
 * Turns a segment value, a variant of truth value, integer, float, text, date or colour, into
 * whichever type a caller asks for. Each conversion visits the variant and defines a result for
 * every alternative, so none of them reports a failure; what has no sensible reading becomes zero,
 * false or the current date. Comparison and inversion are built on these conversions. Dates pass
 * through the current formatter for segmentDatePattern in both directions.
 */
#include "TNZelvoIL/TNSegmentValue.h"

#include "TNZelvoIL/ValueText.h"
#include "template/DateFormatterCache.h"
#include "template/SegmentValueOf.h"

#include <TNZelvoExtensions/ColorHelpers.h>
#include <TNZelvoExtensions/NumberHelpers.h>

#include <charconv>
#include <cmath>

namespace TNZelvoIL {

namespace {

// Inherits the call operators of several lambdas, so that std::visit selects one by the type of
// the stored alternative.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Spelled out for compilers without aggregate deduction (clang 14).
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

void appendDecimal(std::string& out, std::int64_t value)
{
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion
    // cannot run out of room and its error code needs no check.
    char digits[24];
    // Pointer and length: the iterator-pair append goes through the general replace.
    out.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
}

std::string floatText(float value)
{
    std::string text;
    appendFloatText(text, value);
    return text;
}

// Without a formatter the date becomes an empty text.
std::string dateText(Platform::Date date)
{
    auto* formatter = currentDateFormatter(segmentDatePattern);
    return formatter ? formatter->string(date) : std::string();
}

// Falls back to the current time when there is no formatter or the text does not parse, so such a
// text gives a different date at each call.
Platform::Date dateFromText(const std::string& text)
{
    auto* formatter = currentDateFormatter(segmentDatePattern);
    if (auto date = formatter ? formatter->date(text) : std::nullopt)
        return *date;
    return Platform::Date::now();
}

}

void appendFloatText(std::string& out, float value)
{
    // Integral values within the 64-bit range print as integers; 2^63 itself is the first one outside.
    constexpr float limit = 9223372036854775808.0f;
    // 3.0 prints as "3", while 0.5 takes the other branch. NaN fails the first comparison and the
    // infinities fail the range check, so neither reaches the cast, which is undefined for values
    // that do not fit.
    if (std::trunc(value) == value && value >= -limit && value < limit)
        appendDecimal(out, static_cast<std::int64_t>(value));
    else
        TNZelvoExtensions::appendStandardText(out, value);
}

std::string TNSegmentValue::stringValue() const
{
    return std::visit(Overloaded {
                          [](bool value) { return std::string(value ? "true" : "false"); },
                          [](std::int64_t value) { return std::to_string(value); },
                          [](float value) { return floatText(value); },
                          [](const std::string& value) { return value; },
                          [](Platform::Date value) { return dateText(value); },
                          [](const Platform::Color& value) { return TNZelvoExtensions::rgbaHexString(value); },
                      },
        storage_);
}

// Must produce the same text as stringValue. It exists beside it to write into the caller's
// buffer, without a temporary string for truth values, numbers and texts.
void TNSegmentValue::appendTo(std::string& out) const
{
    std::visit(Overloaded {
                   [&](bool value) { out += value ? "true" : "false"; },
                   [&](std::int64_t value) { appendDecimal(out, value); },
                   [&](float value) { appendFloatText(out, value); },
                   [&](const std::string& value) { out += value; },
                   [&](Platform::Date value) { out += dateText(value); },
                   [&](const Platform::Color& value) { out += TNZelvoExtensions::rgbaHexString(value); },
               },
        storage_);
}

// A text is not parsed here, only tested for being empty: "5" and "0" both give 1, whereas
// floatValue reads the number in the text.
std::int64_t TNSegmentValue::intValue() const
{
    return std::visit(Overloaded {
                          [](bool value) -> std::int64_t { return value ? 1 : 0; },
                          [](std::int64_t value) { return value; },
                          [](float value) { return saturatingInt64(value); },
                          [](const std::string& value) -> std::int64_t { return value.empty() ? 0 : 1; },
                          [](Platform::Date) -> std::int64_t { return 0; },
                          [](const Platform::Color&) -> std::int64_t { return 0; },
                      },
        storage_);
}

// Large integers lose precision, as a float holds 24 significant bits: 16777217 becomes 16777216.
// A text that is not a number gives 0.
float TNSegmentValue::floatValue() const
{
    return std::visit(Overloaded {
                          [](bool value) { return value ? 1.0f : 0.0f; },
                          [](std::int64_t value) { return static_cast<float>(value); },
                          [](float value) { return value; },
                          [](const std::string& value) { return parseFloat(value).value_or(0.0f); },
                          [](Platform::Date) { return 0.0f; },
                          [](const Platform::Color&) { return 0.0f; },
                      },
        storage_);
}

// Numbers count as true only above zero, so -1 is false, and so is NaN. A text is true when it is
// not empty, even if it reads "false".
bool TNSegmentValue::boolValue() const
{
    return std::visit(Overloaded {
                          [](bool value) { return value; },
                          [](std::int64_t value) { return value > 0; },
                          [](float value) { return value > 0; },
                          [](const std::string& value) { return !value.empty(); },
                          [](Platform::Date) { return false; },
                          [](const Platform::Color&) { return false; },
                      },
        storage_);
}

Platform::Date TNSegmentValue::dateValue() const
{
    if (auto* date = as<Platform::Date>())
        return *date;
    if (auto* text = as<std::string>())
        return dateFromText(*text);
    return Platform::Date::now();
}

// Dates and colours are tested first because their boolValue is false, and plain negation would
// turn them into true.
TNSegmentValue TNSegmentValue::inverted() const
{
    if (as<Platform::Date>() || as<Platform::Color>())
        return false;
    return !boolValue();
}

// The type of the left side decides how the right side is converted, so swapping the sides can
// change the answer. Integer 1 equals the text "5", whose intValue is 1, but the text "5" does not
// equal integer 1, whose text is "1".
bool TNSegmentValue::isEqual(const TNSegmentValue& other) const
{
    return std::visit(Overloaded {
                          [&](bool value) { return other.boolValue() == value; },
                          [&](std::int64_t value) { return other.intValue() == value; },
                          [&](float value) { return other.floatValue() == value; },
                          [&](const std::string& value) { return other.stringValue() == value; },
                          [&](Platform::Date value) { return other.dateValue() == value; },
                          [&](const Platform::Color& value) { return other.stringValue() == TNZelvoExtensions::rgbaHexString(value); },
                      },
        storage_);
}

}
