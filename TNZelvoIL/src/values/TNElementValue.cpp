/*
 * Reads one optional dynamic value as whatever type the caller asks for. The readers first ask
 * elementKind which payload is present, which is what makes the dereferenced as<...>() calls
 * valid, and then convert it or answer with a default such as 0 or an empty text. The comparison
 * operators build on these readers: the kind of the left operand picks one, and the right operand
 * is converted by the same one. Unusable content leads to an exception only in firstIntValue.
 */
#include "TNZelvoIL/TNElementValue.h"

#include "TNZelvoIL/ContextValue.h"
#include "TNZelvoIL/Segment.h"
#include "TNZelvoIL/ValueText.h"
#include "values/ElementValueKinds.h"

#include <Platform/CanonicalText.h>
#include <TNZelvoExtensions/ColorHelpers.h>

#include <cmath>
#include <functional>

namespace TNZelvoIL {

using Platform::AnyValue;

// The texts are string literals, so the returned pointer stays valid after the error object is
// gone.
const char* TNElementValue::TNElementValueError::what() const noexcept
{
    switch (case_) {
    case Case::notAnArray: return "notAnArray";
    case Case::notEnoughItems: return "notEnoughItems";
    case Case::notAnInt: return "notAnInt";
    }
    return "TNElementValueError";
}

bool TNElementValue::isString() const { return elementKind(value) == ElementKind::string; }
bool TNElementValue::isBool() const { return elementKind(value) == ElementKind::boolean; }
bool TNElementValue::isInt() const { return elementKind(value) == ElementKind::integer; }
bool TNElementValue::isDouble() const { return elementKind(value) == ElementKind::float64; }
bool TNElementValue::isFloat() const { return elementKind(value) == ElementKind::float32; }
bool TNElementValue::isDate() const { return elementKind(value) == ElementKind::date; }

// An empty array counts as a string array, since no item speaks against it.
bool TNElementValue::isStringArray() const
{
    if (elementKind(value) != ElementKind::array)
        return false;
    for (const auto& item : arrayItems(*value)) {
        if (elementKind(item) != ElementKind::string)
            return false;
    }
    return true;
}

// Dates, arrays, dictionaries and a missing value have no text form here and give an empty string,
// which is also what templateSegment then passes on.
std::string TNElementValue::stringValue() const
{
    switch (elementKind(value)) {
    case ElementKind::string: return *value->as<std::string>();
    case ElementKind::boolean: return booleanOf(*value) ? "true" : "false";
    case ElementKind::integer: return std::to_string(integerOf(*value));
    case ElementKind::float32: return standardText(*value->as<float>());
    case ElementKind::float64: return standardText(doubleOf(*value));
    case ElementKind::color: return TNZelvoExtensions::rgbaHexString(*value->as<Platform::Color>());
    default: return {};
    }
}

// An integer is true only above zero, so -1 is false. A string is true only when it is exactly
// "true", so "TRUE" and "1" are false. Floating values are false whatever their number.
bool TNElementValue::boolValue() const
{
    switch (elementKind(value)) {
    case ElementKind::boolean: return booleanOf(*value);
    case ElementKind::integer: return integerOf(*value) > 0;
    case ElementKind::string: return *value->as<std::string>() == "true";
    default: return false;
    }
}

// Text that is not a decimal integer gives 0, as do the kinds without a case, so a result of 0
// does not prove that a number was there.
std::int64_t TNElementValue::intValue() const
{
    switch (elementKind(value)) {
    case ElementKind::integer: return integerOf(*value);
    // A plain cast of a floating value outside the 64-bit range is undefined in C++, so both
    // floating kinds go through the helper.
    case ElementKind::float32: return saturatingInt64(*value->as<float>());
    case ElementKind::float64: return saturatingInt64(doubleOf(*value));
    case ElementKind::string: return parseDecimalInt64(*value->as<std::string>()).value_or(0);
    default: return 0;
    }
}

// Unlike the integer and float readers, this one has a case for booleans: true gives 1.
double TNElementValue::doubleValue() const
{
    switch (elementKind(value)) {
    case ElementKind::float64: return doubleOf(*value);
    case ElementKind::integer: return static_cast<double>(integerOf(*value));
    case ElementKind::float32: return *value->as<float>();
    case ElementKind::string: return parseFloatingText(*value->as<std::string>()).value_or(0);
    case ElementKind::boolean: return booleanOf(*value) ? 1 : 0;
    default: return 0;
    }
}

// Integers and doubles are narrowed and can lose digits: 16777217 becomes 16777216, as a float
// holds 24 significant bits.
float TNElementValue::floatValue() const
{
    switch (elementKind(value)) {
    case ElementKind::float32: return *value->as<float>();
    case ElementKind::integer: return static_cast<float>(integerOf(*value));
    case ElementKind::float64: return static_cast<float>(doubleOf(*value));
    case ElementKind::string: return parseSingleText(*value->as<std::string>()).value_or(0);
    default: return 0;
    }
}

Platform::Color TNElementValue::colorValue() const
{
    if (elementKind(value) == ElementKind::color)
        return *value->as<Platform::Color>();
    return Platform::Color { 0, 0, 0, 1 };
}

// The fallback is the current time, so two calls on a value that is not a date can give different
// results.
Platform::Date TNElementValue::dateValue() const
{
    if (elementKind(value) == ElementKind::date)
        return *value->as<Platform::Date>();
    return Platform::Date::now();
}

// A value that is not an array gives an empty list, not a list of one, although count answers 1
// for it. The items can be moved because arrayItems hands out a list of its own.
std::vector<TNElementValue> TNElementValue::arrayValue() const
{
    std::vector<TNElementValue> items;
    if (elementKind(value) == ElementKind::array) {
        for (auto& item : arrayItems(*value))
            items.emplace_back(std::move(item));
    }
    return items;
}

// A dictionary counts as one value, however many entries it has.
std::size_t TNElementValue::count() const
{
    switch (elementKind(value)) {
    case ElementKind::nothing: return 0;
    case ElementKind::array: return arrayItems(*value).size();
    default: return 1;
    }
}

Segment TNElementValue::templateSegment() const
{
    if (isString())
        return Segment::Arg { *value->as<std::string>() };
    return Segment::Text { stringValue() };
}

// Takes the first item as an integer, either typed or as decimal text: a list of "42" and "x"
// gives 42. The checks run from the outside in, so a missing value is reported as notAnArray, an
// empty list as notEnoughItems and a first item such as 3.5 as notAnInt. Later items are not
// looked at.
std::int64_t TNElementValue::firstIntValue() const
{
    using Case = TNElementValueError::Case;
    if (elementKind(value) != ElementKind::array)
        throw TNElementValueError(Case::notAnArray);
    auto items = arrayItems(*value);
    if (items.empty())
        throw TNElementValueError(Case::notEnoughItems);
    const AnyValue& first = items.front();
    switch (elementKind(first)) {
    case ElementKind::integer: return integerOf(first);
    case ElementKind::string:
        if (auto number = parseDecimalInt64(*first.as<std::string>()))
            return *number;
        break;
    default: break;
    }
    throw TNElementValueError(Case::notAnInt);
}

// Picks the value for one position. An array answers by index and gives the default past its end;
// a missing value gives the default too. A single value serves each position, so "red" asked for
// index 3 is still "red".
TNElementValue TNElementValue::valueContainer(std::size_t index, const AnyValue& defaultValue) const
{
    switch (elementKind(value)) {
    case ElementKind::nothing: return TNElementValue(defaultValue);
    case ElementKind::array: {
        auto items = arrayItems(*value);
        return TNElementValue(index < items.size() ? std::move(items[index]) : defaultValue);
    }
    default: return *this;
    }
}

// The left kind decides how both sides are read, so swapping the operands can change the answer. A
// left true equals the integer 5, whose boolValue is true; a left 5 reads true through intValue as
// 0 and differs. Kinds without a case, such as dates and arrays, are equal to nothing.
bool operator==(const TNElementValue& left, const TNElementValue& right)
{
    switch (elementKind(left.value)) {
    case ElementKind::string: return Platform::canonicallyEqual(left.stringValue(), right.stringValue());
    case ElementKind::boolean: return left.boolValue() == right.boolValue();
    case ElementKind::integer: return left.intValue() == right.intValue();
    case ElementKind::float64: return left.doubleValue() == right.doubleValue();
    case ElementKind::float32: return left.floatValue() == right.floatValue();
    default: return false;
    }
}

// The left kind picks the order as well. The integer 10 is not below the string "9", which is read
// as 9, but the string "10" is below the integer 9, which is read as "9". Booleans have no order
// and give false.
bool operator<(const TNElementValue& left, const TNElementValue& right)
{
    switch (elementKind(left.value)) {
    case ElementKind::string: return Platform::canonicalCompare(left.stringValue(), right.stringValue()) < 0;
    case ElementKind::integer: return left.intValue() < right.intValue();
    case ElementKind::float64: return left.doubleValue() < right.doubleValue();
    case ElementKind::float32: return left.floatValue() < right.floatValue();
    default: return false;
    }
}

bool operator<=(const TNElementValue& left, const TNElementValue& right)
{
    switch (elementKind(left.value)) {
    case ElementKind::string: return !(Platform::canonicalCompare(right.stringValue(), left.stringValue()) < 0);
    case ElementKind::integer: return right.intValue() >= left.intValue();
    case ElementKind::float64: return right.doubleValue() >= left.doubleValue();
    case ElementKind::float32: return right.floatValue() >= left.floatValue();
    default: return false;
    }
}

bool operator>(const TNElementValue& left, const TNElementValue& right)
{
    switch (elementKind(left.value)) {
    case ElementKind::string: return Platform::canonicalCompare(left.stringValue(), right.stringValue()) > 0;
    case ElementKind::integer: return left.intValue() > right.intValue();
    case ElementKind::float64: return left.doubleValue() > right.doubleValue();
    case ElementKind::float32: return left.floatValue() > right.floatValue();
    default: return false;
    }
}

// Strings and integers can use a negated less-than, because any two of them are ordered. The
// floating kinds compare directly: with a NaN on either side the answer must be false, and a
// negation would make it true.
bool operator>=(const TNElementValue& left, const TNElementValue& right)
{
    switch (elementKind(left.value)) {
    case ElementKind::string: return !(Platform::canonicalCompare(left.stringValue(), right.stringValue()) < 0);
    case ElementKind::integer: return !(left.intValue() < right.intValue());
    case ElementKind::float64: return right.doubleValue() <= left.doubleValue();
    case ElementKind::float32: return right.floatValue() <= left.floatValue();
    default: return false;
    }
}

std::size_t TNElementValue::hashValue() const
{
    // The kind goes in first so that, say, the integer 1 and the truth value true differ.
    ElementKind kind = elementKind(value);
    std::size_t seed = std::hash<int>()(static_cast<int>(kind));
    // The old seed takes part in the mix, so the result depends on the kind as well as on the
    // payload.
    auto combine = [&](std::size_t hash) { seed ^= hash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    switch (kind) {
    // Canonically equivalent strings are equal, so they hash by their composed form.
    case ElementKind::string: combine(std::hash<std::string>()(Platform::nfcNormalized(*value->as<std::string>()))); break;
    case ElementKind::boolean: combine(std::hash<bool>()(booleanOf(*value))); break;
    case ElementKind::integer: combine(std::hash<std::int64_t>()(integerOf(*value))); break;
    // + 0.0 turns -0.0 into 0.0, so both zeros hash alike.
    case ElementKind::float64: combine(std::hash<double>()(doubleOf(*value) + 0.0)); break;
    case ElementKind::float32: combine(std::hash<float>()(*value->as<float>() + 0.0f)); break;
    case ElementKind::date: combine(std::hash<double>()(value->as<Platform::Date>()->timeIntervalSinceReferenceDate)); break;
    // The kinds left here are ones that operator== finds equal to nothing, so they can share a
    // hash of 0.
    default: return 0;
    }
    return seed;
}

TNElementValue ContextValue::asTNElementValue() const
{
    return TNElementValue(*rawValue<AnyValue>());
}

}
