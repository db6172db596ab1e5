#pragma once

#include "TNZelvoIL/Forward.h"

#include <Platform/Forward.h>
#include <TNZelvoExtensions/Forward.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNZelvoIL {

/// One value per screen size: breakpoint prefix to value, "base" serving when no listed prefix has one.
/// Keys compare exactly. JSON {"responsiveValues": {prefix: persisted value, ...}}. Include
/// TNZelvoIL/ContextValue.h to use it: its values are ContextValues.
struct ResponsiveContextValue {
    std::map<std::string, ContextValue> responsiveValues;

    ResponsiveContextValue();
    /// No map gives an empty one.
    explicit ResponsiveContextValue(std::optional<std::map<std::string, ContextValue>> values);
    ResponsiveContextValue(const ResponsiveContextValue&);
    ResponsiveContextValue(ResponsiveContextValue&&) noexcept;
    ResponsiveContextValue& operator=(const ResponsiveContextValue&);
    ResponsiveContextValue& operator=(ResponsiveContextValue&&) noexcept;
    ~ResponsiveContextValue();

    bool isEmpty() const { return responsiveValues.empty(); }
    bool hasValueFor(std::string_view prefix) const;

    /// The entry of the first listed prefix that has one, else "base"'s, else the empty string value.
    ContextValue valueForPrefixes(const std::vector<std::string>& prefixes) const;

    /// Removes the prefix's entry, if any.
    void clearValueFor(std::string_view prefix);
    /// The destination gets a copy of the source's entry, or loses its own when the source has none.
    void copyValueFrom(std::string_view source, std::string_view destination);
    /// Converts the value as a plain value (ContextValue::converted) and stores it under the prefix; when
    /// the conversion fails (it prints its line) the prefix's entry is removed instead.
    void set(std::string_view prefix, const Platform::AnyValue& value);

    // The prefix's entry read as a type: scalars convert any kind (false, 0, 0 or "" when missing); the
    // records take the payload only from an entry of their kind, else their default value.
    bool boolValue(std::string_view prefix) const;
    std::int64_t intValue(std::string_view prefix) const;
    float floatValue(std::string_view prefix) const;
    std::string stringValue(std::string_view prefix) const;
    TNZelvoExtensions::TNThemeSpacingValue spacingValue(std::string_view prefix) const;
    TNZelvoExtensions::TNThemeShadowValue shadowValue(std::string_view prefix) const;
    TNZelvoExtensions::TNThemeBorderWidthValue borderWidthValue(std::string_view prefix) const;
    TNZelvoExtensions::TNThemeBorderRadiusValue borderRadiusValue(std::string_view prefix) const;

    // Store a value of the kind under the prefix. A float that is not finite is not stored (one line is
    // printed and the entry removed), so that the value always stays writable as JSON.
    void setBool(std::string_view prefix, bool value);
    void setInt(std::string_view prefix, std::int64_t value);
    void setFloat(std::string_view prefix, float value);
    void setString(std::string_view prefix, std::string value);
    void setSpacing(std::string_view prefix, TNZelvoExtensions::TNThemeSpacingValue value);
    void setShadow(std::string_view prefix, TNZelvoExtensions::TNThemeShadowValue value);
    void setBorderWidth(std::string_view prefix, TNZelvoExtensions::TNThemeBorderWidthValue value);
    void setBorderRadius(std::string_view prefix, TNZelvoExtensions::TNThemeBorderRadiusValue value);

    /// Same keys and equal values (ContextValue equality).
    friend bool operator==(const ResponsiveContextValue&, const ResponsiveContextValue&);

    /// "responsiveValues" is required. Throws Platform::DecodingError.
    static ResponsiveContextValue decode(const Platform::Decoder&);
    /// Throws Platform::EncodingError when a value has no JSON form.
    void encode(Platform::Encoder&) const;
};

}
