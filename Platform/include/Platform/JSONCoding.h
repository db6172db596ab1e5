#pragma once

// Typed JSON reading and writing over nlohmann-json, with errors that name the path inside the document.
//
// A record states its JSON form in two short functions, usually in its .cpp (the header only needs
// Platform/Forward.h):
//
//     struct Swatch {
//         std::string name;
//         std::vector<double> rgb;
//         std::optional<std::string> note;
//
//         static Swatch decode(const Platform::Decoder&);
//         void encode(Platform::Encoder&) const;
//     };
//
//     Swatch Swatch::decode(const Platform::Decoder& decoder)
//     {
//         auto c = decoder.container();                  // throws unless the value is an object
//         return { c.decode<std::string>("name"),         // required: keyNotFound when missing
//                  c.decode<std::vector<double>>("rgb"),
//                  c.decodeIfPresent<std::string>("note") }; // missing or null: absent
//     }
//
//     void Swatch::encode(Platform::Encoder& encoder) const
//     {
//         auto c = encoder.container();
//         c.encode("name", name);                          // keys are written in this order
//         c.encode("rgb", rgb);
//         c.encodeIfPresent("note", note);                 // written only when present
//     }
//
//     auto swatch = Platform::JSONDecoder().decode<Swatch>(bytes);   // throws Platform::DecodingError
//     Platform::Data out = Platform::JSONEncoder().encode(swatch);   // {"name":...,"rgb":[...]}
//
// Types that cannot carry members (enums, outside types) specialise Platform::Coding<T> instead; a
// string-valued enum takes StringEnumCoding (below).
//
// Decisions, fixed for every reader and writer of the project:
// - Integers decode only from JSON integers: a number written with a fraction or an exponent never
//   decodes as an integer, 5.0 included (typeMismatch). An integer out of the target's range is
//   dataCorrupted. Floating-point fields accept integers.
// - Booleans decode only from true and false, never from numbers; strings never from numbers.
// - null where a value is required is valueNotFound; decodeIfPresent treats a missing key and null alike.
// - Dates are numbers of seconds since 2001-01-01 00:00:00 UTC; Data is a Base64 string (padded, no
//   line breaks); a URL is its absolute string; a UUID its upper-case string. std::vector<std::uint8_t>
//   is Data, not an array of numbers.
// - Objects keep the order of their keys: as read from the text, and as encoded (encode order) when
//   written. OutputFormatting::sortedKeys sorts them by bytes instead. std::unordered_map is written in
//   sorted key order so that output never depends on hashing.
// - When an object repeats a key, the last value wins, at the place of the first.
// - Documents nest at most 512 arrays and objects deep (dataCorrupted beyond), so hostile input cannot
//   exhaust the stack of the recursive readers.
// - Slashes are not escaped unless OutputFormatting::escapedSlashes asks for "\/"; non-ASCII text is
//   written as UTF-8. Text that is not UTF-8, NaN and the infinities cannot be written (EncodingError).

#include "Platform/CodingError.h"
#include "Platform/Data.h"
#include "Platform/Date.h"
#include "Platform/URL.h"
#include "Platform/UUID.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Platform {

/// A JSON value whose objects keep their key order.
using JSON = nlohmann::ordered_json;

/// Settings that a caller hands to every reader of one decoding, by key (a reader that knows a key looks it
/// up; others ignore it).
using CodingUserInfo = std::map<std::string, JSON, std::less<>>;

class Decoder;
class Encoder;
class KeyedDecodingContainer;
class UnkeyedDecodingContainer;
class KeyedEncodingContainer;
class UnkeyedEncodingContainer;

/// How a value is read from and written as JSON. The primary template calls the type's own
/// `static T decode(const Decoder&)` and `void encode(Encoder&) const`; specialise it for other types.
template <typename T>
struct Coding {
    static T decode(const Decoder& decoder) { return T::decode(decoder); }
    static void encode(Encoder& encoder, const T& value) { value.encode(encoder); }
};

namespace detail {

// The path walked so far, as a chain of frames that live on the reader's stack: free while walking,
// turned into a CodingPath only when an error is raised.
struct PathLink {
    const PathLink* parent = nullptr;
    std::string_view key;
    std::size_t index = 0;
    bool isIndex = false;
    // Set only on the root link of a decoding with user info; that link is no part of the path.
    const CodingUserInfo* userInfo = nullptr;
};

CodingPath codingPath(const PathLink* link);
const CodingUserInfo& userInfo(const PathLink* link);

// Where a nested encoding container delivers its value: member `index` of an object or an array.
struct ParentSlot {
    JSON::object_t* object = nullptr;
    JSON::array_t* array = nullptr;
    std::size_t index = 0;

    void deliver(JSON&& value) const noexcept;
};
std::string_view jsonKindName(const JSON& value);

// Appends a member without searching for an earlier one of its name. The ordered map's pairs hold a
// const key, so its vector, when it grows, copies every member's value (whole subtrees) instead of
// moving it; this grows the storage itself, moving the values.
JSON& appendMember(JSON::object_t& object, std::string key);
// Room for `count` more members, made the same way.
void reserveMembers(JSON::object_t& object, std::size_t count);

}

/// A value being read. Borrowed: valid only during the decode call that received it.
class Decoder {
public:
    explicit Decoder(const JSON& value, const detail::PathLink* path = nullptr)
        : value_(&value)
        , path_(path)
    {
    }

    const JSON& json() const { return *value_; }
    CodingPath codingPath() const { return detail::codingPath(path_); }
    /// The user info of the decoding this value belongs to; empty when the caller gave none.
    const CodingUserInfo& userInfo() const;

    /// True when the value is null.
    bool decodeNil() const { return value_->is_null(); }
    /// The value itself as a T (a single-value container).
    template <typename T>
    T decode() const { return Coding<T>::decode(*this); }

    /// The value as an object; throws typeMismatch (valueNotFound for null) otherwise.
    KeyedDecodingContainer container() const;
    /// The value as an array; throws typeMismatch (valueNotFound for null) otherwise.
    UnkeyedDecodingContainer unkeyedContainer() const;

    /// Errors at this value, for the reader to throw: `throw decoder.dataCorrupted("Unknown kind")`.
    DecodingError dataCorrupted(std::string debugDescription) const;
    /// typeMismatch "Expected <expected> but found <kind>", or valueNotFound when the value is null.
    DecodingError typeMismatch(std::string_view expected) const;

    const detail::PathLink* pathLink() const { return path_; }

private:
    const JSON* value_;
    const detail::PathLink* path_;
};

/// The members of a JSON object being read. Neither copied nor moved: keep it where it was made.
class KeyedDecodingContainer {
public:
    KeyedDecodingContainer(const KeyedDecodingContainer&) = delete;
    KeyedDecodingContainer& operator=(const KeyedDecodingContainer&) = delete;

    bool contains(std::string_view key) const { return find(key) != nullptr; }
    /// The keys in document order.
    std::vector<std::string> allKeys() const;
    std::size_t count() const { return object_->size(); }
    /// The raw member, or null when there is none.
    const JSON* find(std::string_view key) const;

    /// Throws keyNotFound when the key is missing, or the error of decoding its value.
    template <typename T>
    T decode(std::string_view key) const
    {
        const JSON& value = require(key);
        detail::PathLink link { path_, key };
        return Coding<T>::decode(Decoder(value, &link));
    }

    /// Absent when the key is missing or its value is null; throws when a value is there but wrong.
    template <typename T>
    std::optional<T> decodeIfPresent(std::string_view key) const
    {
        const JSON* value = find(key);
        if (!value || value->is_null())
            return std::nullopt;
        detail::PathLink link { path_, key };
        return Coding<T>::decode(Decoder(*value, &link));
    }

    /// True when the member is null; throws keyNotFound when it is missing.
    bool decodeNil(std::string_view key) const { return require(key).is_null(); }

    /// Calls `body(key, value)` for every member in document order, the value decoded as T.
    template <typename T, typename Body>
    void decodeEach(Body&& body) const
    {
        for (const auto& [key, value] : *object_) {
            detail::PathLink link { path_, key };
            body(key, Coding<T>::decode(Decoder(value, &link)));
        }
    }

    KeyedDecodingContainer nestedContainer(std::string_view key) const;
    UnkeyedDecodingContainer nestedUnkeyedContainer(std::string_view key) const;

    CodingPath codingPath() const { return detail::codingPath(path_); }
    /// dataCorrupted at the member `key`, for the reader to throw.
    DecodingError dataCorrupted(std::string_view key, std::string debugDescription) const;

private:
    friend class Decoder;
    friend class UnkeyedDecodingContainer;

    KeyedDecodingContainer(const JSON::object_t& object, const detail::PathLink* path)
        : object_(&object)
        , path_(path)
    {
    }
    KeyedDecodingContainer(const JSON::object_t& object, const detail::PathLink* parent, std::string_view key, std::size_t index, bool isIndex)
        : object_(&object)
        , ownKey_(key)
        , ownLink_ { parent, ownKey_, index, isIndex }
        , path_(&ownLink_)
    {
    }

    const JSON& require(std::string_view key) const;

    const JSON::object_t* object_;
    // Where the next search starts: records are mostly read in the order they were written.
    mutable std::size_t next_ = 0;
    std::string ownKey_;
    detail::PathLink ownLink_;
    const detail::PathLink* path_;
};

/// The elements of a JSON array being read in order. Neither copied nor moved.
class UnkeyedDecodingContainer {
public:
    UnkeyedDecodingContainer(const UnkeyedDecodingContainer&) = delete;
    UnkeyedDecodingContainer& operator=(const UnkeyedDecodingContainer&) = delete;

    std::size_t count() const { return array_->size(); }
    bool isAtEnd() const { return index_ >= array_->size(); }
    std::size_t currentIndex() const { return index_; }

    /// The next element as a T; throws valueNotFound at the end. Advances only on success.
    template <typename T>
    T decode()
    {
        const JSON& value = current();
        detail::PathLink link { path_, {}, index_, true };
        T result = Coding<T>::decode(Decoder(value, &link));
        ++index_;
        return result;
    }

    /// Absent (and advanced past) when the next element is null.
    template <typename T>
    std::optional<T> decodeIfPresent()
    {
        if (decodeNil())
            return std::nullopt;
        return decode<T>();
    }

    /// True, and advanced past it, when the next element is null; throws valueNotFound at the end.
    bool decodeNil();

    KeyedDecodingContainer nestedContainer();
    UnkeyedDecodingContainer nestedUnkeyedContainer();

    CodingPath codingPath() const { return detail::codingPath(path_); }
    /// dataCorrupted at the current element, for the reader to throw.
    DecodingError dataCorrupted(std::string debugDescription) const;

private:
    friend class Decoder;
    friend class KeyedDecodingContainer;

    UnkeyedDecodingContainer(const JSON::array_t& array, const detail::PathLink* path)
        : array_(&array)
        , path_(path)
    {
    }
    UnkeyedDecodingContainer(const JSON::array_t& array, const detail::PathLink* parent, std::string_view key, std::size_t index, bool isIndex)
        : array_(&array)
        , ownKey_(key)
        , ownLink_ { parent, ownKey_, index, isIndex }
        , path_(&ownLink_)
    {
    }

    const JSON& current() const;

    const JSON::array_t* array_;
    std::string ownKey_;
    detail::PathLink ownLink_;
    const detail::PathLink* path_;
    std::size_t index_ = 0;
};

/// A value being written. Borrowed: valid only during the encode call that received it.
class Encoder {
public:
    explicit Encoder(JSON& value, const detail::PathLink* path = nullptr)
        : value_(&value)
        , path_(path)
    {
    }

    JSON& json() { return *value_; }
    CodingPath codingPath() const { return detail::codingPath(path_); }

    template <typename T>
    void encode(const T& value) { Coding<T>::encode(*this, value); }
    void encodeNil() { *value_ = nullptr; }

    /// Makes the value an object (keeping the members already written to it) and writes into it.
    KeyedEncodingContainer container();
    /// Makes the value an array (keeping the elements already written to it) and appends to it.
    UnkeyedEncodingContainer unkeyedContainer();

    /// invalidValue at this value, for the writer to throw.
    EncodingError invalidValue(std::string debugDescription) const;

private:
    JSON* value_;
    const detail::PathLink* path_;
};

/// Members written into a JSON object in the order they are encoded; encoding a key again replaces
/// its value in place. A nested container fills its own value and hands it to its parent's member when
/// it is destroyed, so containers may be interleaved freely. Neither copied nor moved.
class KeyedEncodingContainer {
public:
    KeyedEncodingContainer(const KeyedEncodingContainer&) = delete;
    KeyedEncodingContainer& operator=(const KeyedEncodingContainer&) = delete;
    ~KeyedEncodingContainer();

    template <typename T>
    void encode(std::string_view key, const T& value)
    {
        detail::PathLink link { path_, key };
        Encoder child(member(key), &link);
        Coding<T>::encode(child, value);
    }

    /// Writes the key only when the value is present.
    template <typename T>
    void encodeIfPresent(std::string_view key, const std::optional<T>& value)
    {
        if (value)
            encode(key, *value);
    }

    void encodeNil(std::string_view key) { member(key) = nullptr; }

    /// Room for `count` more members: a record that knows how many it writes spares the object its regrowths.
    void reserve(std::size_t count) { detail::reserveMembers(*object_, count); }

    KeyedEncodingContainer nestedContainer(std::string_view key);
    UnkeyedEncodingContainer nestedUnkeyedContainer(std::string_view key);

    CodingPath codingPath() const { return detail::codingPath(path_); }

private:
    friend class Encoder;
    friend class UnkeyedEncodingContainer;
    template <typename>
    friend struct Coding;

    KeyedEncodingContainer(JSON::object_t& object, const detail::PathLink* path)
        : object_(&object)
        , path_(path)
    {
    }
    // A nested container writes into a buffer of its own and hands it to the parent's member at
    // `parentIndex` when destroyed: members of the parent may move (and be copied) as it grows.
    KeyedEncodingContainer(detail::ParentSlot, const detail::PathLink* parent, std::string_view key, std::size_t index, bool isIndex);

    JSON& member(std::string_view key);
    // For keys known to be new (a map's keys): no search for an earlier member of the same name.
    template <typename T>
    void encodeNewKey(const std::string& key, const T& value)
    {
        JSON& member = detail::appendMember(*object_, key);
        detail::PathLink link { path_, key };
        Encoder child(member, &link);
        Coding<T>::encode(child, value);
    }

    JSON buffer_;
    JSON::object_t* object_;
    detail::ParentSlot parent_;
    std::string ownKey_;
    detail::PathLink ownLink_;
    const detail::PathLink* path_;
};

/// Elements appended to a JSON array. Neither copied nor moved; nested containers as above.
class UnkeyedEncodingContainer {
public:
    UnkeyedEncodingContainer(const UnkeyedEncodingContainer&) = delete;
    UnkeyedEncodingContainer& operator=(const UnkeyedEncodingContainer&) = delete;
    ~UnkeyedEncodingContainer();

    template <typename T>
    void encode(const T& value)
    {
        detail::PathLink link { path_, {}, array_->size(), true };
        array_->emplace_back();
        Encoder child(array_->back(), &link);
        Coding<T>::encode(child, value);
    }

    void encodeNil() { array_->emplace_back(); }
    std::size_t count() const { return array_->size(); }

    KeyedEncodingContainer nestedContainer();
    UnkeyedEncodingContainer nestedUnkeyedContainer();

    CodingPath codingPath() const { return detail::codingPath(path_); }

private:
    friend class Encoder;
    friend class KeyedEncodingContainer;

    UnkeyedEncodingContainer(JSON::array_t& array, const detail::PathLink* path)
        : array_(&array)
        , path_(path)
    {
    }
    UnkeyedEncodingContainer(detail::ParentSlot, const detail::PathLink* parent, std::string_view key, std::size_t index, bool isIndex);

    JSON buffer_;
    JSON::array_t* array_;
    detail::ParentSlot parent_;
    std::string ownKey_;
    detail::PathLink ownLink_;
    const detail::PathLink* path_;
};

// Built-in forms.

namespace detail {
std::int64_t decodeSigned(const Decoder&, std::int64_t min, std::int64_t max, std::string_view typeName);
std::uint64_t decodeUnsigned(const Decoder&, std::uint64_t max, std::string_view typeName);
double decodeDouble(const Decoder&, std::string_view typeName);
void encodeDouble(Encoder&, double, std::string_view typeName);

template <typename T>
constexpr std::string_view integerTypeName()
{
    constexpr bool s = std::is_signed_v<T>;
    switch (sizeof(T)) {
    case 1: return s ? "Int8" : "UInt8";
    case 2: return s ? "Int16" : "UInt16";
    case 4: return s ? "Int32" : "UInt32";
    default: return s ? "Int64" : "UInt64";
    }
}
}

template <>
struct Coding<bool> {
    static bool decode(const Decoder&);
    static void encode(Encoder& encoder, bool value) { encoder.json() = value; }
};

template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
struct Coding<T> {
    static T decode(const Decoder& decoder)
    {
        if constexpr (std::is_signed_v<T>)
            return static_cast<T>(detail::decodeSigned(decoder, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), detail::integerTypeName<T>()));
        else
            return static_cast<T>(detail::decodeUnsigned(decoder, std::numeric_limits<T>::max(), detail::integerTypeName<T>()));
    }
    static void encode(Encoder& encoder, T value)
    {
        if constexpr (std::is_signed_v<T>)
            encoder.json() = static_cast<std::int64_t>(value);
        else
            encoder.json() = static_cast<std::uint64_t>(value);
    }
};

template <>
struct Coding<double> {
    static double decode(const Decoder& decoder) { return detail::decodeDouble(decoder, "Double"); }
    static void encode(Encoder& encoder, double value) { detail::encodeDouble(encoder, value, "Double"); }
};

/// Written in the shortest decimal form that reads back to the same float (0.1f as 0.1).
template <>
struct Coding<float> {
    static float decode(const Decoder&);
    static void encode(Encoder&, float);
};

template <>
struct Coding<std::string> {
    static std::string decode(const Decoder&);
    static void encode(Encoder& encoder, const std::string& value) { encoder.json() = value; }
};

// Lets `c.encode("kind", "text")` write a string literal.
template <std::size_t N>
struct Coding<char[N]> {
    static void encode(Encoder& encoder, const char (&value)[N]) { encoder.json() = std::string_view(value); }
};

template <>
struct Coding<std::string_view> {
    static void encode(Encoder& encoder, std::string_view value) { encoder.json() = value; }
};

template <>
struct Coding<Data> {
    static Data decode(const Decoder&);
    static void encode(Encoder&, const Data&);
};

template <>
struct Coding<Date> {
    static Date decode(const Decoder& decoder) { return Date { detail::decodeDouble(decoder, "Double") }; }
    static void encode(Encoder& encoder, const Date& value) { detail::encodeDouble(encoder, value.timeIntervalSinceReferenceDate, "Date"); }
};

template <>
struct Coding<URL> {
    static URL decode(const Decoder&);
    static void encode(Encoder& encoder, const URL& value) { encoder.json() = value.absoluteString(); }
};

template <>
struct Coding<UUID> {
    static UUID decode(const Decoder&);
    static void encode(Encoder& encoder, const UUID& value) { encoder.json() = value.uuidString(); }
};

/// Any JSON value, taken and written as it is.
template <>
struct Coding<JSON> {
    static JSON decode(const Decoder& decoder) { return decoder.json(); }
    static void encode(Encoder& encoder, const JSON& value) { encoder.json() = value; }
};

/// A shared object whose type reads itself through a factory (`static std::shared_ptr<T> decode(const
/// Decoder&)`); an empty pointer is written as null.
template <typename T>
    requires std::same_as<decltype(T::decode(std::declval<const Decoder&>())), std::shared_ptr<T>>
struct Coding<std::shared_ptr<T>> {
    static std::shared_ptr<T> decode(const Decoder& decoder) { return T::decode(decoder); }
    static void encode(Encoder& encoder, const std::shared_ptr<T>& value)
    {
        if (value)
            value->encode(encoder);
        else
            encoder.encodeNil();
    }
};

/// null is absent; absent is written as null (KeyedEncodingContainer::encodeIfPresent omits the key instead).
template <typename T>
struct Coding<std::optional<T>> {
    static std::optional<T> decode(const Decoder& decoder)
    {
        if (decoder.decodeNil())
            return std::nullopt;
        return Coding<T>::decode(decoder);
    }
    static void encode(Encoder& encoder, const std::optional<T>& value)
    {
        if (value)
            Coding<T>::encode(encoder, *value);
        else
            encoder.encodeNil();
    }
};

template <typename T>
struct Coding<std::vector<T>> {
    static std::vector<T> decode(const Decoder& decoder);
    static void encode(Encoder& encoder, const std::vector<T>& values)
    {
        auto container = encoder.unkeyedContainer();
        for (const auto& value : values)
            container.encode(static_cast<const T&>(value));
    }
};

template <typename T>
struct Coding<std::map<std::string, T>> {
    static std::map<std::string, T> decode(const Decoder& decoder)
    {
        std::map<std::string, T> result;
        decoder.container().template decodeEach<T>([&](const std::string& key, T&& value) { result.insert_or_assign(key, std::move(value)); });
        return result;
    }
    static void encode(Encoder& encoder, const std::map<std::string, T>& values)
    {
        auto container = encoder.container();
        container.reserve(values.size());
        for (const auto& [key, value] : values)
            container.encodeNewKey(key, value);
    }
};

template <typename T>
struct Coding<std::unordered_map<std::string, T>> {
    static std::unordered_map<std::string, T> decode(const Decoder& decoder)
    {
        std::unordered_map<std::string, T> result;
        auto container = decoder.container();
        result.reserve(container.count());
        container.template decodeEach<T>([&](const std::string& key, T&& value) { result.insert_or_assign(key, std::move(value)); });
        return result;
    }
    static void encode(Encoder& encoder, const std::unordered_map<std::string, T>& values)
    {
        std::vector<const typename std::unordered_map<std::string, T>::value_type*> entries;
        entries.reserve(values.size());
        for (const auto& entry : values)
            entries.push_back(&entry);
        std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
        auto container = encoder.container();
        container.reserve(entries.size());
        for (const auto* entry : entries)
            container.encodeNewKey(entry->first, entry->second);
    }
};

/// The form of an enum written as one of a fixed set of strings:
///
///     enum class Kind { plain, bold };
///     inline constexpr std::pair<Kind, std::string_view> kindNames[] { { Kind::plain, "plain" }, { Kind::bold, "bold" } };
///     template <> struct Platform::Coding<Kind> : Platform::StringEnumCoding<Kind, kindNames> { };
///
/// An unknown string is dataCorrupted.
template <typename E, const auto& names>
struct StringEnumCoding {
    static E decode(const Decoder& decoder)
    {
        std::string text = Coding<std::string>::decode(decoder);
        for (const auto& [value, name] : names) {
            if (name == text)
                return value;
        }
        throw decoder.dataCorrupted("Cannot initialize from invalid String value \"" + text + "\"");
    }
    static void encode(Encoder& encoder, E value)
    {
        for (const auto& [candidate, name] : names) {
            if (candidate == value) {
                encoder.json() = name;
                return;
            }
        }
        throw encoder.invalidValue("No name for enum value " + std::to_string(static_cast<long long>(value)));
    }
};

/// Optional output layout of JSONEncoder, combined with |.
enum class OutputFormatting : unsigned {
    compact = 0,
    prettyPrinted = 1, ///< two-space indent, one member per line
    sortedKeys = 2, ///< object keys in ascending byte order at every level
    escapedSlashes = 4, ///< every "/" in strings and keys written "\/", for readers that expect it
};

constexpr OutputFormatting operator|(OutputFormatting a, OutputFormatting b) { return OutputFormatting(unsigned(a) | unsigned(b)); }
constexpr bool contains(OutputFormatting set, OutputFormatting option) { return (unsigned(set) & unsigned(option)) != 0; }

/// Parses JSON text (UTF-8; a leading byte-order mark is skipped). Throws DecodingError::dataCorrupted
/// with the parser's line and column when the text is not JSON or nests too deep.
JSON parseJSON(std::string_view text);
JSON parseJSON(const Data& data);

/// Writes a JSON value. Throws EncodingError when a string is not UTF-8.
std::string serializeJSON(const JSON& value, OutputFormatting formatting = OutputFormatting::compact);
/// The same text as bytes, written straight into them.
Data serializeJSONData(const JSON& value, OutputFormatting formatting = OutputFormatting::compact);
/// Appends the compact text of a value (as serializeJSON writes it without options), so a large document
/// can be written part by part. Throws EncodingError when a string is not UTF-8; `text` is then as it was.
void appendJSON(std::string& text, const JSON& value);
/// The same, compact or pretty-printed (the only options it takes), for a value written inside a larger
/// document by hand: pretty text continues a line indented by `indent` spaces, as serializeJSON would lay
/// the value out at that depth.
void appendJSON(std::string& text, const JSON& value, OutputFormatting formatting, unsigned indent);
/// The same for one string value.
void appendJSONString(std::string& text, std::string_view value);
/// The same for a number as Coding<float> and Coding<double> write it (0.1f as 0.1). False, with nothing
/// appended, for a value that is not finite: Coding refuses those.
bool appendJSONNumber(std::string& text, float value);
bool appendJSONNumber(std::string& text, double value);

struct JSONDecoder {
    /// Reachable from every value read, through Decoder::userInfo().
    CodingUserInfo userInfo;

    /// Throws DecodingError: dataCorrupted when the text is not JSON, else the reader's error.
    template <typename T>
    T decode(std::string_view text) const { return decode<T>(parseJSON(text)); }
    template <typename T>
    T decode(const Data& data) const { return decode<T>(parseJSON(data)); }
    /// From a parsed value (exactly a JSON: other arguments go to the text overload).
    template <typename T, std::same_as<JSON> Value>
    T decode(const Value& value) const
    {
        if (userInfo.empty())
            return Coding<T>::decode(Decoder(value));
        detail::PathLink root;
        root.userInfo = &userInfo;
        return Coding<T>::decode(Decoder(value, &root));
    }
};

struct JSONEncoder {
    OutputFormatting outputFormatting = OutputFormatting::compact;

    /// The UTF-8 text of the value. Throws EncodingError.
    template <typename T>
    Data encode(const T& value) const { return serializeJSONData(encodeToJSON(value), outputFormatting); }
    template <typename T>
    std::string encodeToString(const T& value) const { return serializeJSON(encodeToJSON(value), outputFormatting); }
    /// The value as a JSON tree.
    template <typename T>
    JSON encodeToJSON(const T& value) const
    {
        JSON root;
        Encoder encoder(root);
        Coding<T>::encode(encoder, value);
        return root;
    }
};

// Out-of-line members that need the complete container types.

inline KeyedDecodingContainer Decoder::container() const
{
    if (!value_->is_object())
        throw typeMismatch("object");
    return KeyedDecodingContainer(*value_->get_ptr<const JSON::object_t*>(), path_);
}

inline UnkeyedDecodingContainer Decoder::unkeyedContainer() const
{
    if (!value_->is_array())
        throw typeMismatch("array");
    return UnkeyedDecodingContainer(*value_->get_ptr<const JSON::array_t*>(), path_);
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

}
