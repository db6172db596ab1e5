#pragma once

#include "Platform/Data.h"
#include "Platform/Date.h"

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Platform {

/// Thrown when bytes are no property list of a supported form, or break its limits.
class PropertyListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A property list value: booleans, integers, reals, dates, strings, data, UIDs (references inside keyed
/// archives), arrays and dictionaries with string keys. Copies share their contents, so a list that refers to
/// one object from many places is held once.
class PropertyList {
public:
    struct UID {
        std::uint64_t value;
        bool operator==(const UID&) const = default;
    };
    using Array = std::vector<PropertyList>;
    using Dictionary = std::map<std::string, PropertyList, std::less<>>;
    /// Integers above the range of std::int64_t hold their value as std::uint64_t.
    using Value = std::variant<bool, std::int64_t, std::uint64_t, double, Date, std::string, Data, UID, Array, Dictionary>;

    /// Limits of the readers: documents nest at most this deep ...
    static constexpr std::size_t maximumDepth = 512;
    /// ... and hold at most this many objects.
    static constexpr std::size_t maximumObjects = 1 << 22;

    PropertyList(Value value);

    /// Reads the binary form ("bplist00") or the XML form. Throws PropertyListError when the bytes are neither,
    /// when offsets or references point outside the document, when an object contains itself, or when a limit
    /// is broken.
    static PropertyList read(const Data& bytes);
    static PropertyList readBinary(const Data& bytes);
    static PropertyList readXML(const Data& bytes);

    /// Writes the binary form: strings are written once however often they occur, text outside ASCII as
    /// UTF-16; integers in the fewest bytes the format allows, beyond INT64_MAX in sixteen.
    static Data writeBinary(const PropertyList& value);
    /// Writes the XML form (tab-indented, data in Base64 lines of 68 characters, dates to the second, a UID as
    /// a dictionary of "CF$UID"). Throws PropertyListError for a real that is not finite, which XML cannot hold.
    static Data writeXML(const PropertyList& value);

    const Value& value() const { return *value_; }

    template <typename T>
    const T* get() const { return std::get_if<T>(value_.get()); }
    /// The member of a dictionary, or nullptr (also when this is no dictionary).
    const PropertyList* member(std::string_view key) const;
    /// A signed integer (an unsigned one above INT64_MAX is not).
    std::optional<std::int64_t> integer() const;

    bool operator==(const PropertyList& other) const { return value() == other.value(); }

private:
    std::shared_ptr<const Value> value_;
};

}
