/*
 * Turns values read from a keyed archive into plain C++ types, with one ArchivedCast
 * specialisation per type. Each has two halves that must agree: admitted names the archive classes
 * accepted for the type, and cast converts the value or returns nullopt when its kind does not
 * fit. Numbers pass through three shared helpers, lists through listOf, so a list element follows
 * the same rules as a single value.
 */
#include "TNProjectConverter/archives/CoderHelpers.h"

#include <cmath>

namespace TNProjectConverter {

using Platform::AnyValue;

namespace {

// Accepts a real, an integer or a flag, with true giving 1.0. Integers beyond 2^53 in size may be
// rounded, which is why integer() does not go through here.
std::optional<double> number(const AnyValue& value)
{
    if (const auto* real = value.as<double>())
        return *real;
    if (const auto* integer = value.as<std::int64_t>())
        return static_cast<double>(*integer);
    if (const auto* flag = value.as<bool>())
        return *flag ? 1.0 : 0.0;
    return std::nullopt;
}

std::optional<std::int64_t> integer(const AnyValue& value)
{
    if (const auto* integer = value.as<std::int64_t>())
        return *integer;
    if (const auto* flag = value.as<bool>())
        return *flag ? 1 : 0;
    // A real counts as an integer only when nothing is lost: 3.0 gives 3, while 3.5 gives nullopt.
    if (const auto* real = value.as<double>()) {
        // The upper bound is exclusive because 2^63 itself does not fit in int64_t, while -2^63
        // does. NaN fails the trunc comparison; an infinity passes it but fails the range test.
        // Without these checks the cast below would be undefined behaviour.
        if (std::trunc(*real) == *real && *real >= -9223372036854775808.0 && *real < 9223372036854775808.0)
            return static_cast<std::int64_t>(*real);
    }
    return std::nullopt;
}

std::optional<bool> boolean(const AnyValue& value)
{
    if (const auto* flag = value.as<bool>())
        return *flag;
    // Numbers stand for a flag only when they are exactly 0 or 1, so 1.0 gives true and 2 gives
    // nullopt rather than true.
    auto n = number(value);
    if (n && (*n == 0 || *n == 1))
        return *n == 1;
    return std::nullopt;
}

// Converts all elements or none: the first one that element() refuses makes the whole result
// nullopt. An empty array is a valid empty list, which callers can tell apart from a value that is
// not an array.
template <typename T, typename Element>
std::optional<std::vector<T>> listOf(const AnyValue& value, Element element)
{
    const auto* array = value.as<AnyValue::Array>();
    if (!array)
        return std::nullopt;
    std::vector<T> result;
    result.reserve(array->size());
    for (const AnyValue& item : *array) {
        auto converted = element(item);
        if (!converted)
            return std::nullopt;
        result.push_back(*converted);
    }
    return result;
}


}

// The list is a function-local static, built on first use and returned by reference, so callers
// may keep the reference for the life of the program. The other admitted functions with a list of
// their own work the same way.
const std::vector<std::string>& ArchivedCast<std::string>::admitted() { static const std::vector<std::string> n { "NSString" }; return n; }
std::optional<std::string> ArchivedCast<std::string>::cast(const AnyValue& value)
{
    if (const auto* text = value.as<std::string>())
        return *text;
    return std::nullopt;
}

const std::vector<std::string>& ArchivedCast<Platform::URL>::admitted() { static const std::vector<std::string> n { "NSURL" }; return n; }
std::optional<Platform::URL> ArchivedCast<Platform::URL>::cast(const AnyValue& value)
{
    if (const auto* url = value.as<Platform::URL>())
        return *url;
    return std::nullopt;
}

const std::vector<std::string>& ArchivedCast<Platform::Date>::admitted() { static const std::vector<std::string> n { "NSDate" }; return n; }
std::optional<Platform::Date> ArchivedCast<Platform::Date>::cast(const AnyValue& value)
{
    if (const auto* date = value.as<Platform::Date>())
        return *date;
    return std::nullopt;
}

// NSNumber is admitted alike for double, integer and bool; it is the cast that decides whether the
// number fits the wanted type.
const std::vector<std::string>& ArchivedCast<double>::admitted() { static const std::vector<std::string> n { "NSNumber" }; return n; }
std::optional<double> ArchivedCast<double>::cast(const AnyValue& value) { return number(value); }

const std::vector<std::string>& ArchivedCast<std::int64_t>::admitted() { static const std::vector<std::string> n { "NSNumber" }; return n; }
std::optional<std::int64_t> ArchivedCast<std::int64_t>::cast(const AnyValue& value) { return integer(value); }

const std::vector<std::string>& ArchivedCast<bool>::admitted() { static const std::vector<std::string> n { "NSNumber" }; return n; }
std::optional<bool> ArchivedCast<bool>::cast(const AnyValue& value) { return boolean(value); }

const std::vector<std::string>& ArchivedCast<Platform::Data>::admitted() { static const std::vector<std::string> n { "NSData" }; return n; }
std::optional<Platform::Data> ArchivedCast<Platform::Data>::cast(const AnyValue& value)
{
    if (const auto* data = value.as<Platform::Data>())
        return *data;
    return std::nullopt;
}

const std::vector<std::string>& ArchivedCast<ArchivedImage>::admitted()
{
    static const std::vector<std::string> n { "NSImage" };
    return n;
}
std::optional<ArchivedImage> ArchivedCast<ArchivedImage>::cast(const AnyValue& value)
{
    // The value must be an archived record whose class is NSImage or derives from it. The record
    // itself is wrapped, with no attempt here to decode a picture.
    if (const auto* record = value.as<Platform::ArchivedRecord>(); record && record->isKindOf("NSImage"))
        return ArchivedImage { *record };
    return std::nullopt;
}

// Uses the unarchiver's own class list instead of a local one, so both sides admit the same
// classes for styled text.
const std::vector<std::string>& ArchivedCast<Platform::AttributedText>::admitted() { return Platform::KeyedUnarchiver::attributedTextClasses(); }
std::optional<Platform::AttributedText> ArchivedCast<Platform::AttributedText>::cast(const AnyValue& value)
{
    if (const auto* text = value.as<Platform::AttributedText>())
        return *text;
    return std::nullopt;
}

// Names the container and its elements, since both classes occur in the archive of such a list.
const std::vector<std::string>& ArchivedCast<std::vector<std::string>>::admitted() { static const std::vector<std::string> n { "NSArray", "NSString" }; return n; }
std::optional<std::vector<std::string>> ArchivedCast<std::vector<std::string>>::cast(const AnyValue& value)
{
    return listOf<std::string>(value, [](const AnyValue& item) { return ArchivedCast<std::string>::cast(item); });
}

const std::vector<std::string>& ArchivedCast<std::vector<bool>>::admitted() { static const std::vector<std::string> n { "NSArray", "NSNumber" }; return n; }
std::optional<std::vector<bool>> ArchivedCast<std::vector<bool>>::cast(const AnyValue& value)
{
    // Elements follow the flag rule above, so [1, 0, true] is accepted and [1, 2] refuses the
    // whole list.
    return listOf<bool>(value, [](const AnyValue& item) { return boolean(item); });
}

const std::vector<std::string>& ArchivedCast<std::vector<std::int64_t>>::admitted() { static const std::vector<std::string> n { "NSArray", "NSNumber" }; return n; }
std::optional<std::vector<std::int64_t>> ArchivedCast<std::vector<std::int64_t>>::cast(const AnyValue& value)
{
    return listOf<std::int64_t>(value, [](const AnyValue& item) { return integer(item); });
}

const std::vector<std::string>& ArchivedCast<Platform::Color>::admitted() { static const std::vector<std::string> n { "NSColor" }; return n; }
std::optional<Platform::Color> ArchivedCast<Platform::Color>::cast(const AnyValue& value)
{
    // Reduced to its RGBA form here; the archived colour object is not kept.
    if (const auto* color = value.as<Platform::ArchivedColor>())
        return color->rgba();
    return std::nullopt;
}

const std::vector<std::string>& ArchivedCast<StringDictionary>::admitted() { static const std::vector<std::string> n { "NSDictionary", "NSString" }; return n; }
std::optional<StringDictionary> ArchivedCast<StringDictionary>::cast(const AnyValue& value)
{
    const auto* dictionary = value.as<AnyValue::Dictionary>();
    if (!dictionary)
        return std::nullopt;
    StringDictionary result;
    // As with lists, one value that is not a string refuses the whole dictionary. Numbers are not
    // turned into text.
    for (const auto& [key, item] : *dictionary) {
        const auto* text = item.as<std::string>();
        if (!text)
            return std::nullopt;
        result.emplace(key, *text);
    }
    return result;
}

}
