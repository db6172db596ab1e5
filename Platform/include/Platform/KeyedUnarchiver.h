#pragma once

// Objects from keyed archives ("$archiver" "NSKeyedArchiver", "$top", "$objects" with UID references), and
// archives written from objects.
//
// Decoding:
// - Each unarchiver has its own class table: an archived class name to a factory of a local class
//   (KeyedCodable), filled by explicit calls. Nothing is registered for the whole process. An object's class is
//   the first name of its "$classes" that the table or the built-ins know.
// - Secure decoding (the default) takes admitted class names, for the top level and per member read; a member
//   read without names keeps those in force. An object is admitted when its class or one of its superclasses
//   is; one outside them fails with an error naming its class. Inline numbers and booleans are always admitted;
//   a plain string counts as NSString, plain data as NSData. Open decoding admits the table and the built-ins,
//   and an object of a class nothing maps is absent where it appears. Nothing else is ever built.
// - Each object is decoded once and shared by its references. A strong reference to an object still being
//   decoded is refused as a cycle; a weak read (a back-link such as a parent) returns it. Decoding nests at
//   most 512 objects deep.
// - Errors are DecodingError whose path is the walk from "$top" (root.node.Children[2].Represented Object),
//   with the caller's source. Bytes that are no keyed archive are dataCorrupted at the empty path.
//
// Decoded values are AnyValue: inline numbers keep their kind (bool, std::int64_t, double); strings; dates;
// arrays and sets as arrays in archive order; dictionaries with string keys; objects for Data, URL (a URL
// whose text does not parse decodes as that text),
// ArchivedColor, ArchivedFont, AttributedText, ArchivedRecord (other admitted platform classes: images, file
// wrappers, paragraph styles, shadows, tabs; image bytes are never decoded) and table instances
// (std::shared_ptr<KeyedCodable>).

#include "Platform/AnyValue.h"
#include "Platform/ArchivedValues.h"
#include "Platform/CodingError.h"
#include "Platform/Data.h"

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Platform {

class KeyedDecoder;
class KeyedEncoder;

/// A local class of an unarchiver's class table. Made empty by its factory, then filled by decode (so that a
/// child may refer back to it weakly while it is being read).
class KeyedCodable {
public:
    virtual ~KeyedCodable() = default;
    /// Reads the archived object's members. Errors it throws fail the decoding at this object.
    virtual void decode(KeyedDecoder&) = 0;
    /// Writes the object's members; the default writes none.
    virtual void encode(KeyedEncoder&) const { }
    /// The class names the archiver writes, most derived first ("TNSourceListNode", "NSObject").
    virtual std::vector<std::string> archivedClassNames() const = 0;
};

/// A decoded instance of type T, or null when the value holds none (or one of another class).
template <typename T>
std::shared_ptr<T> instanceOf(const AnyValue& value)
{
    if (const auto* instance = value.as<std::shared_ptr<KeyedCodable>>())
        return std::dynamic_pointer_cast<T>(*instance);
    return nullptr;
}

/// A local class for an application's class read only for its plain named values (strings, numbers,
/// booleans), such as a link object inside styled text. Map the archived name to it explicitly.
class NamedValuesObject : public KeyedCodable {
public:
    explicit NamedValuesObject(std::string archivedName)
        : archivedName_(std::move(archivedName))
    {
    }
    const AnyValue::Dictionary& values() const { return values_; }
    void decode(KeyedDecoder&) override;
    void encode(KeyedEncoder&) const override;
    std::vector<std::string> archivedClassNames() const override { return { archivedName_, "NSObject" }; }

protected:
    /// For a subclass that reads its members its own way and offers the result as named values.
    void setValues(AnyValue::Dictionary values) { values_ = std::move(values); }

private:
    std::string archivedName_;
    AnyValue::Dictionary values_;
};

/// An admitted platform object of a class without a value type of its own: its classes and decoded members.
struct ArchivedRecord {
    std::vector<std::string> classHierarchy;
    AnyValue::Dictionary members;

    bool isKindOf(std::string_view name) const;
    bool operator==(const ArchivedRecord&) const = default;
};

class KeyedUnarchiver {
public:
    using Factory = std::function<std::shared_ptr<KeyedCodable>()>;

    /// Throws DecodingError (dataCorrupted at the empty path) when the bytes are no keyed archive.
    explicit KeyedUnarchiver(const Data& bytes, std::optional<std::string> source = std::nullopt);
    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    /// Maps an archived class name to a local class, for this unarchiver only.
    void setClass(std::string archivedName, Factory factory);
    template <typename T>
    void setClass(std::string archivedName) { setClass(std::move(archivedName), [] { return std::make_shared<T>(); }); }

    /// On by default; off is open decoding.
    void setRequiresSecureCoding(bool);
    /// A value every class of this unarchiving can reach through KeyedDecoder::context.
    void setContext(std::any context);

    /// The object under a key of "$top", whose class must be among `admitted` (secure decoding), and what it
    /// holds among `admitted` and `held`. Absent when the key is missing or nil (or, open, of an unknown class).
    /// Throws DecodingError.
    std::optional<AnyValue> decodeTopLevelObject(std::string_view key, const std::vector<std::string>& admitted = {}, const std::vector<std::string>& held = {});

    /// The platform classes of styled text: what an attributed text may hold.
    static const std::vector<std::string>& attributedTextClasses();

    struct State;

private:
    std::unique_ptr<State> state_;
};

namespace detail {
template <std::size_t N>
struct MemberName {
    constexpr MemberName(const char (&text)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            this->text[i] = text[i];
    }
    char text[N];
};
}

/// The name of a member that a class reads from every object it decodes, written "name"_member. Each name has
/// a number of its own in the process, by which an unarchiver keeps the name's place in its archive: a read
/// by such a key is one look-up, with no hashing or comparing of the text.
class MemberKey {
public:
    std::string_view name() const { return name_; }
    std::uint32_t slot() const { return slot_; }

private:
    template <detail::MemberName>
    friend const MemberKey& operator""_member();
    explicit MemberKey(std::string_view name);
    std::string_view name_;
    std::uint32_t slot_;
};

/// One key per distinct literal, made on first use.
template <detail::MemberName Name>
const MemberKey& operator""_member()
{
    static const MemberKey key(std::string_view(Name.text, sizeof Name.text - 1));
    return key;
}

/// The members of one archived object, handed to a local class's decode. Every read by name also takes a
/// MemberKey, the quick form for the members a class reads from every object.
class KeyedDecoder {
public:
    bool contains(std::string_view key) const;
    bool contains(const MemberKey& key) const;
    /// Member keys without "$class".
    std::vector<std::string> allKeys() const;
    const std::vector<std::string>& classHierarchy() const { return *classes_; }

    /// The member decoded (strong). Absent when missing or nil, or (open) of an unknown class. `admitted`
    /// replaces the classes in force for this read (secure decoding).
    std::optional<AnyValue> decodeObject(std::string_view key, const std::vector<std::string>& admitted = {});
    std::optional<AnyValue> decodeObject(const MemberKey& key, const std::vector<std::string>& admitted = {});
    /// Like decodeObject, but an object still being decoded (a back-link) is returned, not refused.
    std::optional<AnyValue> decodeWeakObject(std::string_view key, const std::vector<std::string>& admitted = {});

    /// A member that is a Boolean, an integer or a real (in place, or an entry of its own as an NSNumber is
    /// written), read as it lies without making a value. `held` is false when the member is missing or nil; a
    /// member stored any other way is held without a number (decodeObject reads it).
    struct InlineNumber {
        bool held = false;
        std::optional<std::variant<bool, std::int64_t, double>> number;
    };
    InlineNumber decodeInlineNumber(std::string_view key) const;
    InlineNumber decodeInlineNumber(const MemberKey& key) const;

    bool requiresSecureCoding() const;
    /// The caller's context, when it is a T.
    template <typename T>
    T* context() const { return std::any_cast<T>(contextValue()); }

    CodingPath codingPath() const;
    DecodingError dataCorrupted(std::string_view key, std::string debugDescription) const;

private:
    friend struct KeyedUnarchiver::State;
    KeyedDecoder(KeyedUnarchiver::State& state, const void* object, const std::vector<std::string>* classes, const void* path, const std::vector<std::string>* admitted)
        : state_(&state)
        , object_(object)
        , classes_(classes)
        , path_(path)
        , admitted_(admitted)
    {
    }
    std::any* contextValue() const;
    std::optional<AnyValue> read(std::string_view key, const std::vector<std::string>& admitted, bool weak);
    std::optional<AnyValue> readFound(std::uint32_t found, std::string_view key, const std::vector<std::string>& admitted, bool weak);
    InlineNumber inlineNumber(std::uint32_t found) const;

    KeyedUnarchiver::State* state_;
    const void* object_;
    const std::vector<std::string>* classes_;
    const void* path_;
    const std::vector<std::string>* admitted_;
};

/// Writes objects as a binary keyed archive: "$archiver" "NSKeyedArchiver", "$version" 100000, "$top" with
/// the roots. Every value kind the unarchiver delivers can be written except ArchivedRecord; instances write
/// their own members. An instance referenced twice is written once.
class KeyedArchiver {
public:
    KeyedArchiver();
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    /// Throws EncodingError for a value without an archived form.
    void encodeRootObject(const AnyValue& value, std::string_view key = "root");
    /// The archive's bytes (binary property list).
    Data encodedData() const;

    /// One root under "root".
    static Data archivedData(const AnyValue& root);

    struct State;

private:
    std::unique_ptr<State> state_;
};

/// The members of one object being archived, handed to a local class's encode.
class KeyedEncoder {
public:
    void encodeObject(std::string_view key, const AnyValue& value);
    /// A back-link: the same reference as encodeObject, for an object that is written anyway.
    void encodeWeakObject(std::string_view key, const AnyValue& value) { encodeObject(key, value); }

private:
    friend struct KeyedArchiver::State;
    KeyedEncoder(KeyedArchiver::State& state, void* members)
        : state_(&state)
        , members_(members)
    {
    }
    KeyedArchiver::State* state_;
    void* members_;
};

}
