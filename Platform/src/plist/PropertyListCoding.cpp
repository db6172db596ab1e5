/*
 * Converts PropertyList values into C++ types and reports failures with the path to the value
 * concerned. Keyed and unkeyed containers step through dictionaries and arrays, and the Coding
 * specialisations and number functions convert the leaves through a Decoder. Position is kept as a
 * chain of PathLink entries pointing to their parents, which detail::codingPath turns into a list
 * for an error. Conversions are strict: a number has to fit its target, and the other leaf types
 * accept just their own kind.
 */
#include "Platform/PropertyListCoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Platform::plist {

namespace detail {

// Links run from the innermost position outwards, so the collected steps are reversed. For element
// 2 of "items" the loop gathers [2, items] and returns [items, 2]. A null link gives the empty
// path of the top value.
CodingPath codingPath(const PathLink* link)
{
    CodingPath path;
    for (; link; link = link->parent)
        path.push_back(link->isIndex ? CodingKey::index(link->index) : CodingKey::key(link->key));
    std::reverse(path.begin(), path.end());
    return path;
}

// Supplies the "found" half of type mismatch messages. std::visit needs an overload for each
// alternative of the value, so a new alternative has to be added here too. Both integer types read
// the same, as they differ just in range.
std::string_view kindName(const PropertyList& value)
{
    struct Names {
        std::string_view operator()(bool) const { return "a boolean"; }
        std::string_view operator()(std::int64_t) const { return "an integer"; }
        std::string_view operator()(std::uint64_t) const { return "an integer"; }
        std::string_view operator()(double) const { return "a real"; }
        std::string_view operator()(const Date&) const { return "a date"; }
        std::string_view operator()(const std::string&) const { return "a string"; }
        std::string_view operator()(const Data&) const { return "data"; }
        std::string_view operator()(const PropertyList::UID&) const { return "a UID"; }
        std::string_view operator()(const PropertyList::Array&) const { return "an array"; }
        std::string_view operator()(const PropertyList::Dictionary&) const { return "a dictionary"; }
    };
    return std::visit(Names {}, value.value());
}

namespace {

template <typename Number>
std::string numberText(Number value)
{
    // Enough for 64-bit integers (20 characters) and the shortest exact form of a double (24), so
    // the error code needs no test. to_chars writes no terminating zero; result.ptr marks the end.
    char buffer[40];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

DecodingError doesNotFit(const Decoder& decoder, std::string number, std::string_view typeName)
{
    return decoder.dataCorrupted("Number " + number + " does not fit in " + std::string(typeName));
}

// 2^63 and 2^64 as doubles: exact, so comparisons with them are exact too.
constexpr double twoTo63 = 9223372036854775808.0;
constexpr double twoTo64 = 18446744073709551616.0;

}

// min and max are the limits of the target type. An integer outside them is an error and is not
// clamped: 300 for limits -128 to 127 throws.
std::int64_t decodeSigned(const Decoder& decoder, std::int64_t min, std::int64_t max, std::string_view typeName)
{
    const PropertyList& value = decoder.value();
    if (const auto* number = value.get<std::int64_t>()) {
        if (*number < min || *number > max)
            throw doesNotFit(decoder, numberText(*number), typeName);
        return *number;
    }
    if (const auto* number = value.get<std::uint64_t>()) {
        // Comparing as unsigned is right as long as max is not negative.
        if (*number > static_cast<std::uint64_t>(max))
            throw doesNotFit(decoder, numberText(*number), typeName);
        return static_cast<std::int64_t>(*number);
    }
    if (const auto* real = value.get<double>()) {
        // Accepts 3.0 as 3 and refuses 3.5. NaN is unequal to itself and so fails here, while an
        // infinity passes and is caught by the range test.
        if (std::trunc(*real) != *real)
            throw decoder.dataCorrupted("Number " + numberText(*real) + " is not exactly an integer");
        // INT64_MAX as a double rounds up to 2^63, so comparing with max alone would let 2^63
        // through, and converting that to std::int64_t is undefined. Hence the >= against twoTo63,
        // while -2^63 itself is allowed.
        if (*real < -twoTo63 || *real >= twoTo63 || *real < static_cast<double>(min) || *real > static_cast<double>(max))
            throw doesNotFit(decoder, numberText(*real), typeName);
        return static_cast<std::int64_t>(*real);
    }
    throw decoder.typeMismatch(typeName);
}

std::uint64_t decodeUnsigned(const Decoder& decoder, std::uint64_t max, std::string_view typeName)
{
    const PropertyList& value = decoder.value();
    if (const auto* number = value.get<std::int64_t>()) {
        // The sign is tested before the cast: -1 would turn into 2^64 - 1 and pass when max is
        // UINT64_MAX.
        if (*number < 0 || static_cast<std::uint64_t>(*number) > max)
            throw doesNotFit(decoder, numberText(*number), typeName);
        return static_cast<std::uint64_t>(*number);
    }
    if (const auto* number = value.get<std::uint64_t>()) {
        if (*number > max)
            throw doesNotFit(decoder, numberText(*number), typeName);
        return *number;
    }
    if (const auto* real = value.get<double>()) {
        if (std::trunc(*real) != *real)
            throw decoder.dataCorrupted("Number " + numberText(*real) + " is not exactly an integer");
        // As for signed numbers, UINT64_MAX rounds up to 2^64 as a double, so that value needs its
        // own test. Negative zero is not below 0 and gives 0.
        if (*real < 0 || *real >= twoTo64 || *real > static_cast<double>(max))
            throw doesNotFit(decoder, numberText(*real), typeName);
        return static_cast<std::uint64_t>(*real);
    }
    throw decoder.typeMismatch(typeName);
}

// Integers are accepted even where a double cannot hold them exactly: 2^53 + 1 comes back as 2^53.
// Reals pass unchanged, NaN and infinities included.
double decodeReal(const Decoder& decoder, std::string_view typeName)
{
    const PropertyList& value = decoder.value();
    if (const auto* real = value.get<double>())
        return *real;
    if (const auto* number = value.get<std::int64_t>())
        return static_cast<double>(*number);
    if (const auto* number = value.get<std::uint64_t>())
        return static_cast<double>(*number);
    throw decoder.typeMismatch(typeName);
}

}

DecodingError Decoder::dataCorrupted(std::string debugDescription) const
{
    return DecodingError(DecodingError::Kind::dataCorrupted, codingPath(), std::move(debugDescription));
}

DecodingError Decoder::typeMismatch(std::string_view expected) const
{
    return DecodingError(DecodingError::Kind::typeMismatch, codingPath(),
        "Expected to decode " + std::string(expected) + " but found " + std::string(detail::kindName(*value_)) + " instead.");
}

// KeyedContainer

std::vector<std::string> KeyedContainer::allKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(dictionary_->size());
    for (const auto& entry : *dictionary_)
        keys.push_back(entry.first);
    return keys;
}

// The pointer leads into the dictionary, which the container refers to without copying it here.
const PropertyList* KeyedContainer::find(std::string_view key) const
{
    auto found = dictionary_->find(key);
    return found == dictionary_->end() ? nullptr : &found->second;
}

const PropertyList& KeyedContainer::require(std::string_view key) const
{
    if (const PropertyList* value = find(key))
        return *value;
    // The missing key is added to the path, so the error names the entry that was looked for and
    // not just its dictionary.
    CodingPath path = codingPath();
    path.push_back(CodingKey::key(key));
    throw DecodingError(DecodingError::Kind::keyNotFound, std::move(path), "No value associated with key \"" + std::string(key) + "\".");
}

KeyedContainer KeyedContainer::nestedContainer(std::string_view key) const
{
    const PropertyList& value = require(key);
    // This link exists to give the mismatch error its full path and dies with the call. The
    // returned container therefore receives path_ and the key instead of a pointer to it.
    detail::PathLink link { path_, key };
    const auto* dictionary = value.get<PropertyList::Dictionary>();
    if (!dictionary)
        throw Decoder(value, &link).typeMismatch("Dictionary");
    return KeyedContainer(*dictionary, path_, key, 0, false);
}

UnkeyedContainer KeyedContainer::nestedUnkeyedContainer(std::string_view key) const
{
    const PropertyList& value = require(key);
    detail::PathLink link { path_, key };
    const auto* array = value.get<PropertyList::Array>();
    if (!array)
        throw Decoder(value, &link).typeMismatch("Array");
    return UnkeyedContainer(*array, path_, key, 0, false);
}

DecodingError KeyedContainer::dataCorrupted(std::string_view key, std::string debugDescription) const
{
    CodingPath path = codingPath();
    path.push_back(CodingKey::key(key));
    return DecodingError(DecodingError::Kind::dataCorrupted, std::move(path), std::move(debugDescription));
}

// UnkeyedContainer

const PropertyList& UnkeyedContainer::current() const
{
    // After three of three elements, index_ is 3 and the error path ends in index 3.
    if (isAtEnd()) {
        CodingPath path = codingPath();
        path.push_back(CodingKey::index(index_));
        throw DecodingError(DecodingError::Kind::valueNotFound, std::move(path), "Unkeyed container is at end.");
    }
    return (*array_)[index_];
}

KeyedContainer UnkeyedContainer::nestedContainer()
{
    const PropertyList& value = current();
    detail::PathLink link { path_, {}, index_, true };
    const auto* dictionary = value.get<PropertyList::Dictionary>();
    if (!dictionary)
        throw Decoder(value, &link).typeMismatch("Dictionary");
    // The old index goes into the path and index_ moves on. A mismatch throws before this, so the
    // position stays and the same element can be tried as another kind.
    return KeyedContainer(*dictionary, path_, {}, index_++, true);
}

UnkeyedContainer UnkeyedContainer::nestedUnkeyedContainer()
{
    const PropertyList& value = current();
    detail::PathLink link { path_, {}, index_, true };
    const auto* array = value.get<PropertyList::Array>();
    if (!array)
        throw Decoder(value, &link).typeMismatch("Array");
    // Advances just on success, as in nestedContainer().
    return UnkeyedContainer(*array, path_, {}, index_++, true);
}

// Leaf types

bool Coding<bool>::decode(const Decoder& decoder)
{
    // No conversion from numbers: an integer 1 is a mismatch, not true.
    if (const auto* flag = decoder.value().get<bool>())
        return *flag;
    throw decoder.typeMismatch("Bool");
}

std::string Coding<std::string>::decode(const Decoder& decoder)
{
    if (const auto* text = decoder.value().get<std::string>())
        return *text;
    throw decoder.typeMismatch("String");
}

Data Coding<Data>::decode(const Decoder& decoder)
{
    if (const auto* data = decoder.value().get<Data>())
        return *data;
    throw decoder.typeMismatch("Data");
}

Date Coding<Date>::decode(const Decoder& decoder)
{
    if (const auto* date = decoder.value().get<Date>())
        return *date;
    throw decoder.typeMismatch("Date");
}

PropertyList::UID Coding<PropertyList::UID>::decode(const Decoder& decoder)
{
    if (const auto* uid = decoder.value().get<PropertyList::UID>())
        return *uid;
    throw decoder.typeMismatch("UID");
}

}

namespace Platform {

// Turns reader errors into DecodingError, so callers can handle bad syntax and bad content alike.
// The path is empty because no value has been reached yet. Other exceptions, such as a failed
// allocation, pass through.
PropertyList PropertyListDecoder::parse(const Data& bytes) const
{
    try {
        return PropertyList::read(bytes);
    } catch (const PropertyListError& error) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, {}, std::string("The given data was not a valid property list. ") + error.what(), source);
    }
}

}
