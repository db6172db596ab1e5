#pragma once

#include "TNZelvoIL/Forward.h"
#include "TNZelvoIL/Indirect.h"
#include "TNZelvoIL/ResponsiveContextValue.h"

#include <Platform/AnyValue.h>
#include <Platform/Color.h>
#include <Platform/Date.h>
#include <TNSlate/Forward.h>
#include <TNZelvoExtensions/Forward.h>

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace TNZelvoIL {

/// The typed value of one property of an element instance, nested to any depth in lists, dictionaries
/// and responsive values. A plain value, copied on assignment; large payloads are shared between copies
/// and never changed in place.
///
/// Persisted form: a JSON object with exactly one key, the kind's type tag, holding the payload:
/// {"B": true}, {"I": 5}, {"F": 0.5}, {"D": 0.5}, {"S": "x"}, {"DT": seconds since 2001}, {"C": "r g b a"},
/// {"L": link}, {"TWC"|"TS"|"TSH"|"TBW"|"TBR": theme record}, {"ARRAY": [values]}, {"DICT": {key: value}},
/// {"ST": {"value": compact JSON text of the nodes, "hash": text}}, {"R": {"responsiveValues": {...}}}.
class ContextValue {
public:
    /// The kinds in their declared order. `bool_`, `float_` and `double_` carry a trailing underscore:
    /// the plain words are reserved in C++.
    enum class Kind {
        bool_,
        integer,
        float_,
        double_,
        string,
        date,
        color,
        link,
        themeColor,
        themeSpacing,
        themeShadow,
        themeBorderWidth,
        themeBorderRadius,
        array,
        dict,
        slateText,
        responsive,
    };

    using Array = std::vector<ContextValue>;
    using Dictionary = std::map<std::string, ContextValue>;

    /// Raised when a plain value cannot be made into a context value.
    class DataTypeError : public std::exception {
    public:
        enum class Case { invalidDataType };
        Case value = Case::invalidDataType;

        const char* what() const noexcept override { return "invalidDataType"; }
        friend bool operator==(const DataTypeError& a, const DataTypeError& b) { return a.value == b.value; }
    };

    /// How a plain value is converted: as itself, or always into a responsive value.
    enum class Conversion { plain, responsive };

    static ContextValue bool_(bool value);
    static ContextValue integer(std::int64_t value);
    static ContextValue float_(float value);
    static ContextValue double_(double value);
    static ContextValue string(std::string value);
    static ContextValue date(Platform::Date value);
    static ContextValue color(Platform::Color value);
    static ContextValue link(TNZelvoExtensions::TNLinkInfo value);
    static ContextValue themeColor(TNZelvoExtensions::TNThemeColorValue value);
    static ContextValue themeSpacing(TNZelvoExtensions::TNThemeSpacingValue value);
    static ContextValue themeShadow(TNZelvoExtensions::TNThemeShadowValue value);
    static ContextValue themeBorderWidth(TNZelvoExtensions::TNThemeBorderWidthValue value);
    static ContextValue themeBorderRadius(TNZelvoExtensions::TNThemeBorderRadiusValue value);
    static ContextValue array(Array value);
    static ContextValue dict(Dictionary value);
    /// A rich-text value: the block nodes (an array of objects) and an opaque hash kept as given.
    static ContextValue slateText(TNSlate::SlateDocument value, std::string hash);
    static ContextValue responsive(ResponsiveContextValue value);

    /// Converts a plain value (Conversion::plain), trying its kinds in a fixed order: the script bridge's
    /// true and false markers, null (integer 0), integers and integral generic numbers (booleans among
    /// them), floats, doubles and other generic numbers (all narrowed to float), strings, dates, colours,
    /// booleans, links, the five theme records, lists (all elements or an empty list), dictionaries
    /// (entries that fail are left out; ContextValue entries kept as they are) and responsive values.
    /// Numbers and dates that are not finite are refused, so every stored value stays writable as JSON.
    /// Conversion::responsive always gives a responsive value: a dictionary is taken as its breakpoint
    /// map, anything else becomes its "base" entry; entries that fail are left out.
    /// Every failure prints one line "ERROR ENCODING <value> VALUE INTO CONTEXT! ..." naming `key` when
    /// given. Throws DataTypeError when a plain conversion fails.
    static ContextValue from(const Platform::AnyValue& value, Conversion conversion = Conversion::plain, std::string_view key = {});
    /// As `from`, with nothing instead of the exception (the line is printed all the same).
    static std::optional<ContextValue> converted(const Platform::AnyValue& value, Conversion conversion = Conversion::plain,
        std::string_view key = {});

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isResponsiveValue() const { return kind() == Kind::responsive; }

    /// The payload when it is exactly a T, borrowed from the value. T is one of bool, std::int64_t,
    /// float, double, std::string, Platform::Date, Platform::Color, the link and theme records, Array,
    /// Dictionary, TNSlate::SlateDocument (a slate text's nodes) and ResponsiveContextValue.
    template <typename T>
    const T* payload() const;
    /// The hash of a slate text; nothing for other kinds.
    const std::string* slateHash() const;

    /// A copy of the payload when it is exactly a T (as `payload`). With T = Platform::AnyValue, the
    /// payload of any kind as a dynamic value: records, lists, dictionaries and responsive values as
    /// objects, a slate text's nodes as arrays and dictionaries.
    template <typename T>
    std::optional<T> rawValue() const;
    /// The payload as a dynamic element value (TNZelvoIL/TNElementValue.h), as rawValue<Platform::AnyValue>()
    /// gives it: lists and dictionaries as lists and maps of context values.
    TNElementValue asTNElementValue() const;

    /// The string entries of a dictionary; empty for other kinds.
    std::map<std::string, std::string> asRawDictionary() const;

    /// A value inside nested dictionaries. A value that is no dictionary answers every path with its
    /// payload; a dictionary answers the empty path with itself, and ["image"] with itself when its
    /// "tn:isResource" is true; otherwise the lookup goes on in the entry of the first key, if any.
    std::optional<Platform::AnyValue> valueForPath(const std::vector<std::string>& path) const;

    /// Plain values of lists and dictionaries: lists and dictionaries inside become dynamic arrays and
    /// dictionaries, every other value its payload.
    static Platform::AnyValue::Array asRawArray(const Array& values);
    static Platform::AnyValue::Dictionary rawDictionary(const Dictionary& values);

    // Reads as a type; never fail: unsuited kinds give false, 0, "" or the current date.
    bool boolValue() const;
    /// Floats and doubles are cut toward zero; NaN gives 0 and values beyond the 64-bit range its ends.
    std::int64_t intValue() const;
    float floatValue() const;
    std::string stringValue() const;
    Platform::Date dateValue() const;

    /// Decided by the left value's kind: values of different kinds are unequal; floats compare by IEEE
    /// (NaN unequal to itself), strings under canonical equivalence, slate texts by their nodes' compact
    /// JSON text (hashes ignored).
    friend bool operator==(const ContextValue& a, const ContextValue& b);

    /// Reads one persisted value; when an object holds several tags the first in tag declaration order
    /// ("B", "F", "D", "I", "S", "DT", "C", "L", "TWC", "TS", "TSH", "TBW", "TBR", "ARRAY", "DICT", "ST",
    /// "R") is read. Throws Platform::DecodingError: dataCorrupted "Unable to decode enum." without a tag.
    static ContextValue decode(const Platform::Decoder&);
    /// Throws Platform::EncodingError for numbers that are not finite and nodes the JSON writer rejects.
    void encode(Platform::Encoder&) const;

    /// A slate text's payload; its definition stays inside the library.
    struct SlateText;

private:
    using Storage = std::variant<bool, std::int64_t, float, double, std::string, Platform::Date, Platform::Color,
        Indirect<TNZelvoExtensions::TNLinkInfo>, Indirect<TNZelvoExtensions::TNThemeColorValue>, Indirect<TNZelvoExtensions::TNThemeSpacingValue>,
        Indirect<TNZelvoExtensions::TNThemeShadowValue>, Indirect<TNZelvoExtensions::TNThemeBorderWidthValue>,
        Indirect<TNZelvoExtensions::TNThemeBorderRadiusValue>, Array, Dictionary, Indirect<SlateText>, ResponsiveContextValue>;

    template <typename T, typename Value>
    ContextValue(std::in_place_type_t<T>, Value&& value);

    Storage storage_;
};

}

template <>
struct std::hash<TNZelvoIL::ContextValue::DataTypeError> {
    std::size_t operator()(const TNZelvoIL::ContextValue::DataTypeError& error) const noexcept { return static_cast<std::size_t>(error.value); }
};
