#pragma once

// Typed reading of property lists (binary or XML, as PropertyList::read takes them), in the shape of
// JSONCoding.h, with errors that name the path inside the document:
//
//     struct Photo {
//         std::string uuid;
//         std::optional<bool> enabled;
//
//         static Photo decode(const Platform::plist::Decoder& decoder)
//         {
//             auto c = decoder.container();                        // throws unless a dictionary
//             return { c.decode<std::string>("UUID"),               // keyNotFound when missing
//                      c.decodeIfPresent<bool>("enabled") };        // missing: absent
//         }
//     };
//
//     auto photo = Platform::PropertyListDecoder { "Photos/Contents.plist" }.decode<Photo>(bytes);
//
// A record may also state a JSON form (JSONCoding.h) beside it: the two decode functions differ by their
// decoder's type. Outside types specialise Platform::plist::Coding<T>.
//
// Type rules, fixed for every reader of the project:
// - Booleans decode only from booleans; a number is never a boolean, and a boolean never a number.
// - Strings, data and dates decode only from their own types: a date is never a number, a real never a date.
// - Integers decode from integers within the target's range, and from reals only when the real is exactly
//   integral and within that range. Out of range, or negative for an unsigned target, is dataCorrupted:
//   -1 never reads as an unsigned number, 2^64-1 reads as std::uint64_t.
// - Reals decode from reals and from integers.
// - A property list has no null: decodeIfPresent is absent only for a missing key.
// - keyNotFound carries the path of the container followed by the missing key; an array element is the
//   key "Index N". Dictionaries are read in key order (the reader keeps no document order).
// - Bytes that are no property list are dataCorrupted at the empty path.

#include "Platform/CodingError.h"
#include "Platform/Data.h"
#include "Platform/Date.h"
#include "Platform/PropertyList.h"

#include <concepts>
#include <limits>
#include <type_traits>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::plist {

class Decoder;
class KeyedContainer;
class UnkeyedContainer;

/// How a value is read from a property list. The primary template calls the type's own
/// `static T decode(const Platform::plist::Decoder&)`; specialise it for other types.
template <typename T>
struct Coding {
    static T decode(const Decoder& decoder) { return T::decode(decoder); }
};

namespace detail {

// The path walked so far, as a chain of frames on the reader's stack, turned into a CodingPath only
// when an error is raised.
struct PathLink {
    const PathLink* parent = nullptr;
    std::string_view key;
    std::size_t index = 0;
    bool isIndex = false;
};

CodingPath codingPath(const PathLink* link);
std::string_view kindName(const PropertyList& value);

}

/// A value being read. Borrowed: valid only during the decode call that received it.
class Decoder {
public:
    explicit Decoder(const PropertyList& value, const detail::PathLink* path = nullptr)
        : value_(&value)
        , path_(path)
    {
    }

    const PropertyList& value() const { return *value_; }
    CodingPath codingPath() const { return detail::codingPath(path_); }

    template <typename T>
    T decode() const { return Coding<T>::decode(*this); }

    /// The value as a dictionary; typeMismatch otherwise.
    KeyedContainer container() const;
    /// The value as an array; typeMismatch otherwise.
    UnkeyedContainer unkeyedContainer() const;

    DecodingError dataCorrupted(std::string debugDescription) const;
    /// typeMismatch "Expected to decode <expected> but found <kind> instead."
    DecodingError typeMismatch(std::string_view expected) const;

    const detail::PathLink* pathLink() const { return path_; }

private:
    const PropertyList* value_;
    const detail::PathLink* path_;
};

/// The members of a dictionary being read. Neither copied nor moved: keep it where it was made.
class KeyedContainer {
public:
    KeyedContainer(const KeyedContainer&) = delete;
    KeyedContainer& operator=(const KeyedContainer&) = delete;

    bool contains(std::string_view key) const { return find(key) != nullptr; }
    /// The keys in byte order.
    std::vector<std::string> allKeys() const;
    std::size_t count() const { return dictionary_->size(); }
    /// The raw member, or null when there is none.
    const PropertyList* find(std::string_view key) const;

    /// Throws keyNotFound when the key is missing, or the error of decoding its value.
    template <typename T>
    T decode(std::string_view key) const
    {
        const PropertyList& value = require(key);
        detail::PathLink link { path_, key };
        return Coding<T>::decode(Decoder(value, &link));
    }

    /// Absent when the key is missing; throws when a value is there but wrong.
    template <typename T>
    std::optional<T> decodeIfPresent(std::string_view key) const
    {
        const PropertyList* value = find(key);
        if (!value)
            return std::nullopt;
        detail::PathLink link { path_, key };
        return Coding<T>::decode(Decoder(*value, &link));
    }

    /// Calls `body(key, value)` for every member in key order, the value decoded as T.
    template <typename T, typename Body>
    void decodeEach(Body&& body) const
    {
        for (const auto& [key, value] : *dictionary_) {
            detail::PathLink link { path_, key };
            body(key, Coding<T>::decode(Decoder(value, &link)));
        }
    }

    KeyedContainer nestedContainer(std::string_view key) const;
    UnkeyedContainer nestedUnkeyedContainer(std::string_view key) const;

    CodingPath codingPath() const { return detail::codingPath(path_); }
    /// dataCorrupted at the member `key`, for the reader to throw.
    DecodingError dataCorrupted(std::string_view key, std::string debugDescription) const;

private:
    friend class Decoder;
    friend class UnkeyedContainer;

    KeyedContainer(const PropertyList::Dictionary& dictionary, const detail::PathLink* path)
        : dictionary_(&dictionary)
        , path_(path)
    {
    }
    KeyedContainer(const PropertyList::Dictionary& dictionary, const detail::PathLink* parent, std::string_view key, std::size_t index, bool isIndex)
        : dictionary_(&dictionary)
        , ownKey_(key)
        , ownLink_ { parent, ownKey_, index, isIndex }
        , path_(&ownLink_)
    {
    }

    const PropertyList& require(std::string_view key) const;

    const PropertyList::Dictionary* dictionary_;
    std::string ownKey_;
    detail::PathLink ownLink_;
    const detail::PathLink* path_;
};

/// The elements of an array being read in order. Neither copied nor moved.
class UnkeyedContainer {
public:
    UnkeyedContainer(const UnkeyedContainer&) = delete;
    UnkeyedContainer& operator=(const UnkeyedContainer&) = delete;

    std::size_t count() const { return array_->size(); }
    bool isAtEnd() const { return index_ >= array_->size(); }
    std::size_t currentIndex() const { return index_; }

    /// The next element as a T; throws valueNotFound at the end. Advances only on success.
    template <typename T>
    T decode()
    {
        const PropertyList& value = current();
        detail::PathLink link { path_, {}, index_, true };
        T result = Coding<T>::decode(Decoder(value, &link));
        ++index_;
        return result;
    }

    KeyedContainer nestedContainer();
    UnkeyedContainer nestedUnkeyedContainer();

    CodingPath codingPath() const { return detail::codingPath(path_); }

private:
    friend class Decoder;
    friend class KeyedContainer;

    UnkeyedContainer(const PropertyList::Array& array, const detail::PathLink* path)
        : array_(&array)
        , path_(path)
    {
    }
    UnkeyedContainer(const PropertyList::Array& array, const detail::PathLink* parent, std::string_view key, std::size_t index, bool isIndex)
        : array_(&array)
        , ownKey_(key)
        , ownLink_ { parent, ownKey_, index, isIndex }
        , path_(&ownLink_)
    {
    }

    const PropertyList& current() const;

    const PropertyList::Array* array_;
    std::string ownKey_;
    detail::PathLink ownLink_;
    const detail::PathLink* path_;
    std::size_t index_ = 0;
};

namespace detail {

std::int64_t decodeSigned(const Decoder&, std::int64_t min, std::int64_t max, std::string_view typeName);
std::uint64_t decodeUnsigned(const Decoder&, std::uint64_t max, std::string_view typeName);
double decodeReal(const Decoder&, std::string_view typeName);

}

template <>
struct Coding<bool> {
    static bool decode(const Decoder& decoder);
};

template <std::integral T>
    requires(!std::same_as<T, bool>)
struct Coding<T> {
    static T decode(const Decoder& decoder)
    {
        if constexpr (std::is_signed_v<T>)
            return static_cast<T>(detail::decodeSigned(decoder, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), std::is_same_v<T, std::int64_t> ? "Int64" : "Int"));
        else
            return static_cast<T>(detail::decodeUnsigned(decoder, std::numeric_limits<T>::max(), std::is_same_v<T, std::uint64_t> ? "UInt64" : "UInt"));
    }
};

template <std::floating_point T>
struct Coding<T> {
    static T decode(const Decoder& decoder) { return static_cast<T>(detail::decodeReal(decoder, std::is_same_v<T, float> ? "Float" : "Double")); }
};

template <>
struct Coding<std::string> {
    static std::string decode(const Decoder& decoder);
};

template <>
struct Coding<Data> {
    static Data decode(const Decoder& decoder);
};

template <>
struct Coding<Date> {
    static Date decode(const Decoder& decoder);
};

/// A UID (a reference inside a keyed archive), only from a UID.
template <>
struct Coding<PropertyList::UID> {
    static PropertyList::UID decode(const Decoder& decoder);
};

/// The value as it stands, of any type.
template <>
struct Coding<PropertyList> {
    static PropertyList decode(const Decoder& decoder) { return decoder.value(); }
};

template <typename T>
struct Coding<std::vector<T>> {
    static std::vector<T> decode(const Decoder& decoder);
};

template <typename T>
struct Coding<std::map<std::string, T>> {
    static std::map<std::string, T> decode(const Decoder& decoder);
};

}

namespace Platform {

/// Reads typed values from property-list bytes or from a parsed property list.
struct PropertyListDecoder {
    /// The document being read, named in every error ("Pages/About/Contents.plist").
    std::optional<std::string> source;

    /// Throws DecodingError: dataCorrupted at the empty path when the bytes are no property list, else the
    /// reader's error.
    template <typename T>
    T decode(const Data& bytes) const { return decode<T>(parse(bytes)); }

    template <typename T>
    T decode(const PropertyList& value) const
    {
        try {
            return plist::Coding<T>::decode(plist::Decoder(value));
        } catch (const DecodingError& error) {
            if (!source)
                throw;
            throw error.withSource(*source);
        }
    }

    /// PropertyList::read, with its failure as this decoder's dataCorrupted.
    PropertyList parse(const Data& bytes) const;
};

}

namespace Platform::plist {

inline KeyedContainer Decoder::container() const
{
    const auto* dictionary = value_->get<PropertyList::Dictionary>();
    if (!dictionary)
        throw typeMismatch("Dictionary");
    return KeyedContainer(*dictionary, path_);
}

inline UnkeyedContainer Decoder::unkeyedContainer() const
{
    const auto* array = value_->get<PropertyList::Array>();
    if (!array)
        throw typeMismatch("Array");
    return UnkeyedContainer(*array, path_);
}

template <typename T>
std::vector<T> Coding<std::vector<T>>::decode(const Decoder& decoder)
{
    auto container = decoder.unkeyedContainer();
    std::vector<T> result;
    result.reserve(container.count());
    while (!container.isAtEnd())
        result.push_back(container.template decode<T>());
    return result;
}

template <typename T>
std::map<std::string, T> Coding<std::map<std::string, T>>::decode(const Decoder& decoder)
{
    auto container = decoder.container();
    std::map<std::string, T> result;
    container.template decodeEach<T>([&](const std::string& key, T&& value) { result.emplace_hint(result.end(), key, std::move(value)); });
    return result;
}

}
