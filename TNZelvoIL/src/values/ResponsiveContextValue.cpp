/*
 * Keeps one context value per prefix in a single map, responsiveValues, and gives typed access to
 * it. Writers replace or remove the entry of one prefix. Readers look up exactly the prefix they
 * are given and answer with a default when it has no entry; valueForPrefixes alone goes on to
 * other entries, walking a list and then trying "base". Encoding and decoding carry the map as a
 * whole.
 */
#include "TNZelvoIL/ResponsiveContextValue.h"

#include "TNZelvoIL/ContextValue.h"

#include <Platform/JSONCoding.h>
#include <TNZelvoExtensions/TNThemeBorderRadiusValue.h>
#include <TNZelvoExtensions/TNThemeBorderWidthValue.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>

#include <cmath>

namespace TNZelvoIL {

using namespace TNZelvoExtensions;

ResponsiveContextValue::ResponsiveContextValue() = default;
// A missing map and an empty one both leave the object without entries, so no method has to tell
// them apart.
ResponsiveContextValue::ResponsiveContextValue(std::optional<std::map<std::string, ContextValue>> values)
    : responsiveValues(values ? std::move(*values) : std::map<std::string, ContextValue> {})
{
}
ResponsiveContextValue::ResponsiveContextValue(const ResponsiveContextValue&) = default;
ResponsiveContextValue::ResponsiveContextValue(ResponsiveContextValue&&) noexcept = default;
ResponsiveContextValue& ResponsiveContextValue::operator=(const ResponsiveContextValue&) = default;
ResponsiveContextValue& ResponsiveContextValue::operator=(ResponsiveContextValue&&) noexcept = default;
ResponsiveContextValue::~ResponsiveContextValue() = default;

namespace {

// Reads an entry as one record type. The fallback is returned both when the prefix has no entry
// and when the entry holds another type; hasValueFor can tell the first case. The fallback is
// built before the call, even when it goes unused.
template <typename Record>
Record recordOr(const std::map<std::string, ContextValue>& values, std::string_view prefix, Record fallback)
{
    auto entry = values.find(std::string(prefix));
    if (entry != values.end()) {
        if (auto record = entry->second.payload<Record>())
            return *record;
    }
    return fallback;
}

}

// Looks at this prefix alone: unlike in valueForPrefixes, an entry under "base" does not stand in
// for it.
bool ResponsiveContextValue::hasValueFor(std::string_view prefix) const
{
    return responsiveValues.contains(std::string(prefix));
}

// The order of the list is the order of preference. For "lg", "md" with entries under "md" and
// "base", the search misses "lg" and returns the "md" value. If no listed prefix has an entry,
// "base" answers, and without that an empty string value, so the caller gets a value in each case.
ContextValue ResponsiveContextValue::valueForPrefixes(const std::vector<std::string>& prefixes) const
{
    for (const auto& prefix : prefixes) {
        if (auto entry = responsiveValues.find(prefix); entry != responsiveValues.end())
            return entry->second;
    }
    if (auto base = responsiveValues.find("base"); base != responsiveValues.end())
        return base->second;
    return ContextValue::string("");
}

void ResponsiveContextValue::clearValueFor(std::string_view prefix)
{
    responsiveValues.erase(std::string(prefix));
}

// The destination ends up like the source even when the source has nothing: its own entry is then
// removed.
void ResponsiveContextValue::copyValueFrom(std::string_view source, std::string_view destination)
{
    auto entry = responsiveValues.find(std::string(source));
    if (entry == responsiveValues.end()) {
        clearValueFor(destination);
        return;
    }
    // The separate copy is what gets moved into the map, so the source entry keeps its value, also
    // when both prefixes are the same.
    ContextValue copy = entry->second;
    responsiveValues.insert_or_assign(std::string(destination), std::move(copy));
}

// A value that cannot be converted removes the entry rather than leaving the old one, so later
// reads do not return an outdated value.
void ResponsiveContextValue::set(std::string_view prefix, const Platform::AnyValue& value)
{
    if (auto converted = ContextValue::converted(value, ContextValue::Conversion::plain, prefix))
        responsiveValues.insert_or_assign(std::string(prefix), std::move(*converted));
    else
        clearValueFor(prefix);
}

// A missing entry reads as false. An entry of another type is left to the conversion rules of
// ContextValue, not to a default from here; the integer, float and string readers work the same
// way.
bool ResponsiveContextValue::boolValue(std::string_view prefix) const
{
    auto entry = responsiveValues.find(std::string(prefix));
    return entry != responsiveValues.end() && entry->second.boolValue();
}

std::int64_t ResponsiveContextValue::intValue(std::string_view prefix) const
{
    auto entry = responsiveValues.find(std::string(prefix));
    return entry == responsiveValues.end() ? 0 : entry->second.intValue();
}

float ResponsiveContextValue::floatValue(std::string_view prefix) const
{
    auto entry = responsiveValues.find(std::string(prefix));
    return entry == responsiveValues.end() ? 0.0f : entry->second.floatValue();
}

std::string ResponsiveContextValue::stringValue(std::string_view prefix) const
{
    auto entry = responsiveValues.find(std::string(prefix));
    return entry == responsiveValues.end() ? std::string() : entry->second.stringValue();
}

TNThemeSpacingValue ResponsiveContextValue::spacingValue(std::string_view prefix) const
{
    return recordOr(responsiveValues, prefix, TNThemeSpacingValue());
}

TNThemeShadowValue ResponsiveContextValue::shadowValue(std::string_view prefix) const
{
    auto entry = responsiveValues.find(std::string(prefix));
    if (entry != responsiveValues.end()) {
        if (auto shadow = entry->second.payload<TNThemeShadowValue>())
            return *shadow;
    }
    // The default shadow makes a new layer id: build it only when it is needed.
    return TNThemeShadowValue();
}

TNThemeBorderWidthValue ResponsiveContextValue::borderWidthValue(std::string_view prefix) const
{
    return recordOr(responsiveValues, prefix, TNThemeBorderWidthValue());
}

TNThemeBorderRadiusValue ResponsiveContextValue::borderRadiusValue(std::string_view prefix) const
{
    return recordOr(responsiveValues, prefix, TNThemeBorderRadiusValue());
}

// The type is known here, so the value goes straight into a ContextValue and skips the general
// conversion in set, which can fail.
void ResponsiveContextValue::setBool(std::string_view prefix, bool value)
{
    responsiveValues.insert_or_assign(std::string(prefix), ContextValue::bool_(value));
}

void ResponsiveContextValue::setInt(std::string_view prefix, std::int64_t value)
{
    responsiveValues.insert_or_assign(std::string(prefix), ContextValue::integer(value));
}

void ResponsiveContextValue::setFloat(std::string_view prefix, float value)
{
    if (!std::isfinite(value)) {
        // Same rule and same line as the general conversion: the value could never be saved.
        set(prefix, Platform::AnyValue(value));
        return;
    }
    responsiveValues.insert_or_assign(std::string(prefix), ContextValue::float_(value));
}

void ResponsiveContextValue::setString(std::string_view prefix, std::string value)
{
    responsiveValues.insert_or_assign(std::string(prefix), ContextValue::string(std::move(value)));
}

void ResponsiveContextValue::setSpacing(std::string_view prefix, TNThemeSpacingValue value)
{
    responsiveValues.insert_or_assign(std::string(prefix), ContextValue::themeSpacing(std::move(value)));
}

void ResponsiveContextValue::setShadow(std::string_view prefix, TNThemeShadowValue value)
{
    responsiveValues.insert_or_assign(std::string(prefix), ContextValue::themeShadow(std::move(value)));
}

void ResponsiveContextValue::setBorderWidth(std::string_view prefix, TNThemeBorderWidthValue value)
{
    responsiveValues.insert_or_assign(std::string(prefix), ContextValue::themeBorderWidth(std::move(value)));
}

void ResponsiveContextValue::setBorderRadius(std::string_view prefix, TNThemeBorderRadiusValue value)
{
    responsiveValues.insert_or_assign(std::string(prefix), ContextValue::themeBorderRadius(std::move(value)));
}

bool operator==(const ResponsiveContextValue& a, const ResponsiveContextValue& b)
{
    return a.responsiveValues == b.responsiveValues;
}

ResponsiveContextValue ResponsiveContextValue::decode(const Platform::Decoder& decoder)
{
    return ResponsiveContextValue(decoder.container().decode<std::map<std::string, ContextValue>>("responsiveValues"));
}

// The key must stay the same as in decode, or maps that were already saved are no longer found.
void ResponsiveContextValue::encode(Platform::Encoder& encoder) const
{
    encoder.container().encode("responsiveValues", responsiveValues);
}

}
