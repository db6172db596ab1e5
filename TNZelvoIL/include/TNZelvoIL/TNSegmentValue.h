#pragma once

#include <Platform/Color.h>
#include <Platform/Date.h>

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace TNZelvoIL {

/// What a template segment evaluates to: a truth value, a 64-bit integer, a single-precision number, a
/// text, a date or a colour. Every value can be read in each of the five views; the receiver's kind
/// decides how (a text's integer view is 1 when it is not empty, not the number it spells).
///
/// The date views read and write "yyyy-MM-dd HH:mm:ss" in the current locale and time zone. "Now" below
/// is the current date and time, taken when the view is read.
class TNSegmentValue {
public:
    using Storage = std::variant<bool, std::int64_t, float, std::string, Platform::Date, Platform::Color>;

    // Exactly bool: a pointer or a number must never turn into a truth value silently.
    template <std::same_as<bool> B>
    TNSegmentValue(B value)
        : storage_(std::in_place_type<bool>, value)
    {
    }
    template <std::integral I>
        requires(!std::same_as<I, bool> && !std::same_as<I, char>)
    TNSegmentValue(I value)
        : storage_(static_cast<std::int64_t>(value))
    {
    }
    TNSegmentValue(float value)
        : storage_(value)
    {
    }
    TNSegmentValue(std::string value)
        : storage_(std::move(value))
    {
    }
    TNSegmentValue(std::string_view value)
        : storage_(std::string(value))
    {
    }
    TNSegmentValue(const char* value)
        : storage_(std::string(value))
    {
    }
    TNSegmentValue(Platform::Date value)
        : storage_(value)
    {
    }
    TNSegmentValue(Platform::Color value)
        : storage_(value)
    {
    }

    const Storage& storage() const { return storage_; }
    template <typename T>
    const T* as() const { return std::get_if<T>(&storage_); }

    /// The form in which the value enters the rendered output. A float that is integral and within the
    /// 64-bit range prints as that integer ("3", "-0.0" as "0"), otherwise in its shortest form ("2.5",
    /// "1e+20", "inf", "nan"); a date as "yyyy-MM-dd HH:mm:ss"; a colour as "#rrggbbaa".
    std::string stringValue() const;
    /// stringValue appended to `out`, without a text of its own for truth values and numbers.
    void appendTo(std::string& out) const;
    /// A float is cut toward zero (NaN gives 0, beyond the range the nearest end); a text is 1 when not
    /// empty; dates and colours are 0.
    std::int64_t intValue() const;
    /// A text is read whole as a C-locale number (0 when it is not one); dates and colours are 0.
    float floatValue() const;
    /// Numbers count when greater than 0, texts when not empty; dates and colours are false.
    bool boolValue() const;
    /// A date is itself; a text in "yyyy-MM-dd HH:mm:ss" is that local time; anything else is now.
    Platform::Date dateValue() const;
    /// Always a truth value: the negation of boolValue for truth values, numbers and texts; false for
    /// dates and colours.
    TNSegmentValue inverted() const;
    /// Decided by the receiver: it compares itself with `other`'s view of its own kind (a text compares
    /// texts exactly, byte for byte; a colour compares its "#rrggbbaa" text with other's text).
    bool isEqual(const TNSegmentValue& other) const;

    /// Same kind and same content (not the view comparison of isEqual).
    friend bool operator==(const TNSegmentValue&, const TNSegmentValue&) = default;

private:
    Storage storage_;
};

}
