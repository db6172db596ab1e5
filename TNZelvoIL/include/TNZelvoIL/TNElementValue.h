#pragma once

#include "TNZelvoIL/Forward.h"

#include <Platform/AnyValue.h>
#include <Platform/Forward.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoIL {

/// A dynamically typed value: the fixed values of property descriptions, the operands of boolean
/// expressions and of calculations run on behalf of the host. A plain value; every operation works on a
/// copy.
///
/// What it holds is decided by the dynamic value's kind: truth values, 64-bit integers, floats, doubles,
/// strings, dates, colours, arrays and dictionaries (also lists and maps of context values), and any
/// other payload as an object. Generic numbers (from JSON or scripts) count as the integer, double or
/// truth value they stand for.
class TNElementValue {
public:
    /// Thrown by firstIntValue().
    class TNElementValueError : public std::exception {
    public:
        enum class Case { notAnArray, notEnoughItems, notAnInt };

        explicit TNElementValueError(Case errorCase)
            : case_(errorCase)
        {
        }
        Case errorCase() const { return case_; }
        /// "notAnArray", "notEnoughItems" or "notAnInt".
        const char* what() const noexcept override;
        friend bool operator==(const TNElementValueError& a, const TNElementValueError& b) { return a.case_ == b.case_; }

    private:
        Case case_;
    };

    /// The wrapped value; nothing by default.
    std::optional<Platform::AnyValue> value;

    TNElementValue() = default;
    explicit TNElementValue(Platform::AnyValue value)
        : value(std::move(value))
    {
    }

    // Fresh constants. `true_`, `false_`, `bool_` and `int_` carry an underscore: the plain words are
    // reserved in C++.
    static TNElementValue emptyString() { return TNElementValue(Platform::AnyValue(std::string())); }
    static TNElementValue on() { return TNElementValue(Platform::AnyValue("on")); }
    static TNElementValue off() { return TNElementValue(Platform::AnyValue("off")); }
    static TNElementValue true_() { return TNElementValue(Platform::AnyValue(true)); }
    static TNElementValue false_() { return TNElementValue(Platform::AnyValue(false)); }
    static TNElementValue zero() { return TNElementValue(Platform::AnyValue(std::int64_t(0))); }
    static TNElementValue bool_(bool value) { return TNElementValue(Platform::AnyValue(value)); }
    static TNElementValue int_(std::int64_t value) { return TNElementValue(Platform::AnyValue(value)); }
    static TNElementValue string(std::string value) { return TNElementValue(Platform::AnyValue(std::move(value))); }

    // Kind tests; all false when nothing is held.
    bool isString() const;
    /// An array whose every item is a string (an empty array included).
    bool isStringArray() const;
    bool isBool() const;
    bool isInt() const;
    bool isDouble() const;
    bool isFloat() const;
    bool isDate() const;

    // Conversions. Each is total: kinds it does not list give its fallback ("", false, 0, black, now or
    // an empty array).

    /// Strings as they are; "true" or "false"; integers in decimal; floats and doubles in their shortest
    /// form with a fractional digit on whole numbers ("3.0"); colours as "#rrggbbaa".
    std::string stringValue() const;
    /// Truth values as they are; integers greater than 0; only the exact string "true".
    bool boolValue() const;
    /// Integers as they are; floats and doubles cut toward zero (NaN gives 0, values beyond the range its
    /// ends); strings by the decimal integer rule (an optional sign and digits only, else 0).
    std::int64_t intValue() const;
    /// Doubles as they are; integers and floats converted; strings by the floating rule (the whole text a
    /// C-locale number whose magnitude is in range, else 0); true is 1.
    double doubleValue() const;
    /// Floats as they are; integers and doubles to the nearest float; strings by the floating rule.
    float floatValue() const;
    Platform::Color colorValue() const;
    Platform::Date dateValue() const;
    /// The items of an array, each wrapped.
    std::vector<TNElementValue> arrayValue() const;
    /// The number of items of an array; 1 for any other value; 0 when nothing is held.
    std::size_t count() const;
    /// A string names a property: an arg segment; anything else is literal text of its stringValue.
    Segment templateSegment() const;

    /// The first item of an array as an integer: an integer, or a string by the decimal integer rule.
    /// Throws TNElementValueError: notAnArray (also when nothing is held), notEnoughItems for an empty
    /// array, notAnInt for any other first item.
    std::int64_t firstIntValue() const;
    /// The item at `index` of an array (the default when the array is shorter); any other value is
    /// returned as it is, and nothing gives the default.
    TNElementValue valueContainer(std::size_t index, const Platform::AnyValue& defaultValue) const;

    // Comparisons are decided by the left operand's kind, tested in this order: strings compare both
    // sides' stringValue (canonical equivalence, then code point order), truth values their boolValue
    // (never ordered), integers their intValue, doubles their doubleValue, floats their floatValue. Any
    // other left operand, or one that holds nothing, makes every comparison false (so != is true).
    friend bool operator==(const TNElementValue& left, const TNElementValue& right);
    friend bool operator<(const TNElementValue& left, const TNElementValue& right);
    friend bool operator<=(const TNElementValue& left, const TNElementValue& right);
    friend bool operator>(const TNElementValue& left, const TNElementValue& right);
    friend bool operator>=(const TNElementValue& left, const TNElementValue& right);

    /// Strings by their text, truth values, integers, floats and doubles (both zeros alike) and dates by
    /// their value; every other kind hashes as nothing.
    std::size_t hashValue() const;

    /// Tries, in order: a persisted context value (its payload), dictionaries of truth values, integers,
    /// doubles, floats and strings, a truth value, an integer, a double, a float, a string, a date,
    /// arrays of truth values, integers, doubles, floats and strings, and last an array of any decodable
    /// values, kept as their strings. An attempt that meets the wrong type or corrupted data passes to
    /// the next; any other failure (null, a missing key) is thrown at once. Throws
    /// Platform::DecodingError: typeMismatch "Value type not recognised ..." when no attempt succeeds.
    static TNElementValue decode(const Platform::Decoder&);
    /// Writes the persisted context value of what is held: "B", "I", "F" (floats and doubles alike, at
    /// single precision), "S", "DT", "C"; arrays as "ARRAY" and dictionaries as "DICT" of the persisted
    /// values of their items, items that cannot be written left out. Anything else (and a number that
    /// is not finite) is not written: one line "ERROR ENCODING <value> VALUE INTO CONTEXT! ..." goes to
    /// standard output and nothing is written. Never throws on its own account.
    void encode(Platform::Encoder&) const;
};

}

template <>
struct std::hash<TNZelvoIL::TNElementValue> {
    std::size_t operator()(const TNZelvoIL::TNElementValue& value) const noexcept { return value.hashValue(); }
};
