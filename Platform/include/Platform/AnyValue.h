#pragma once

// A dynamic value: what untyped property dictionaries, JSON readers and the script engine hand around.
//
// Numbers come in two flavours. Typed numbers (bool, std::int64_t, float, double) are values whose type
// the producer knew. A generic Number is what a JSON reader or the script engine delivers: it only knows
// that it holds a number, integral or not, and booleans are numbers too (true is 1). Consumers that
// convert dynamic values decide on these kinds, never on C++ overloads.
//
// Values of any other C++ type travel as an Object: immutable, shared between copies, recovered by
// type with as<T>().

#include "Platform/Color.h"
#include "Platform/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

namespace Platform {

class AnyValue {
public:
    /// The null object.
    struct Null {
        friend bool operator==(Null, Null) { return true; }
    };

    /// A generic number: integer, floating point or boolean.
    class Number {
    public:
        enum class Kind { integer, floating, boolean };

        static Number integer(std::int64_t value) { return Number(Kind::integer, value, static_cast<double>(value)); }
        static Number floating(double value) { return Number(Kind::floating, 0, value); }
        static Number boolean(bool value) { return Number(Kind::boolean, value ? 1 : 0, value ? 1 : 0); }

        Kind kind() const { return kind_; }
        double doubleValue() const { return double_; }
        /// The value as an integer when it is integral and lies within the signed 64-bit range; booleans
        /// give 1 and 0; NaN, infinities and fractions give nothing.
        std::optional<std::int64_t> exactInt64() const;

        /// Same kind and same value (floating values by IEEE comparison).
        friend bool operator==(const Number& a, const Number& b)
        {
            return a.kind_ == b.kind_ && (a.kind_ == Kind::floating ? a.double_ == b.double_ : a.int_ == b.int_);
        }

    private:
        Number(Kind kind, std::int64_t i, double d)
            : kind_(kind)
            , int_(i)
            , double_(d)
        {
        }
        Kind kind_;
        std::int64_t int_;
        double double_;
    };

    /// A value of any other type, held immutable and shared by all copies.
    class Object {
    public:
        template <typename T>
        static Object make(T value)
        {
            using Stored = std::remove_cvref_t<T>;
            Object object;
            object.value_ = std::make_shared<const Stored>(std::move(value));
            object.type_ = &typeid(Stored);
            if constexpr (std::equality_comparable<Stored>)
                object.equal_ = [](const void* a, const void* b) { return *static_cast<const Stored*>(a) == *static_cast<const Stored*>(b); };
            return object;
        }

        const std::type_info& type() const { return *type_; }
        template <typename T>
        const T* as() const { return *type_ == typeid(T) ? static_cast<const T*>(value_.get()) : nullptr; }
        /// The readable name of the held type.
        std::string typeName() const;

        /// Same type and equal by the type's own equality; objects of a type without one are equal only
        /// to copies of themselves.
        friend bool operator==(const Object& a, const Object& b);

    private:
        Object() = default;
        std::shared_ptr<const void> value_;
        const std::type_info* type_ = nullptr;
        bool (*equal_)(const void*, const void*) = nullptr;
    };

    using Array = std::vector<AnyValue>;
    using Dictionary = std::map<std::string, AnyValue>;

    enum class Kind { null, number, boolean, integer, float32, float64, string, date, color, array, dictionary, object };
    using Storage = std::variant<Null, Number, bool, std::int64_t, float, double, std::string, Date, Color, Array, Dictionary, Object>;

    AnyValue() = default;
    AnyValue(std::nullptr_t) { }
    AnyValue(Null) { }
    AnyValue(Number value)
        : storage_(value)
    {
    }
    // Exactly bool: a pointer or a number must never turn into a boolean silently.
    template <std::same_as<bool> B>
    AnyValue(B value)
        : storage_(std::in_place_type<bool>, value)
    {
    }
    template <std::integral I>
        requires(!std::same_as<I, bool> && !std::same_as<I, char>)
    AnyValue(I value)
    {
        if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(std::int64_t)) {
            if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                storage_ = static_cast<double>(value);
                return;
            }
        }
        storage_ = static_cast<std::int64_t>(value);
    }
    AnyValue(float value)
        : storage_(value)
    {
    }
    AnyValue(double value)
        : storage_(value)
    {
    }
    AnyValue(std::string value)
        : storage_(std::move(value))
    {
    }
    AnyValue(std::string_view value)
        : storage_(std::string(value))
    {
    }
    AnyValue(const char* value)
        : storage_(std::string(value))
    {
    }
    AnyValue(Date value)
        : storage_(value)
    {
    }
    AnyValue(Color value)
        : storage_(value)
    {
    }
    AnyValue(Array value)
        : storage_(std::move(value))
    {
    }
    AnyValue(Dictionary value)
        : storage_(std::move(value))
    {
    }
    AnyValue(Object value)
        : storage_(std::move(value))
    {
    }

    /// Any other value, as an Object.
    template <typename T>
    static AnyValue object(T value) { return AnyValue(Object::make(std::move(value))); }

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isNull() const { return kind() == Kind::null; }
    const Storage& storage() const { return storage_; }

    /// The value when it holds exactly a T: one of the storage types, or the type held by an Object.
    template <typename T>
    const T* as() const
    {
        if constexpr (isStorageType<T>(static_cast<Storage*>(nullptr)))
            return std::get_if<T>(&storage_);
        else if (auto object = std::get_if<Object>(&storage_))
            return object->template as<T>();
        else
            return nullptr;
    }

    /// A readable text of the value, for diagnostics: strings as they are, numbers in their shortest
    /// form, null as "<null>", arrays and dictionaries in brackets, objects by their type name.
    std::string description() const;

    /// From a JSON value: null is Null, numbers and booleans are generic Numbers, strings, arrays and
    /// objects map one to one. Throws DecodingError (dataCorrupted) for a value nested deeper than
    /// maximumJSONDepth arrays and objects, the limit every JSON reader keeps.
    static AnyValue fromJSON(const nlohmann::ordered_json& json);
    static constexpr std::size_t maximumJSONDepth = 512;
    /// To a JSON value. Throws EncodingError for dates, colours, objects and non-finite numbers, which
    /// have no JSON form.
    nlohmann::ordered_json toJSON() const;

    /// Same kind and equal content.
    friend bool operator==(const AnyValue& a, const AnyValue& b) { return a.storage_ == b.storage_; }

private:
    static AnyValue fromJSON(const nlohmann::ordered_json& json, std::size_t depth);
    template <typename T, typename... Types>
    static constexpr bool isStorageType(std::variant<Types...>*) { return (std::same_as<T, Types> || ...); }

    Storage storage_;
};

}
