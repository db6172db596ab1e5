/*
 * Converts between JSON text, a JSON tree and typed values. Reading parses text into a tree, by a
 * quick reader first and nlohmann's parser behind it; decoders and their containers then walk the
 * tree and throw errors that carry a coding path. Writing goes the other way: nested encoding
 * containers fill buffers of their own and hand them to the parent when destroyed, and the
 * finished tree is turned into text by a quick writer, with nlohmann's serializer for what that
 * declines. Path links point to their parents, so a parent has to outlive its children.
 */
#include "Platform/JSONCoding.h"

#include "Platform/Base64.h"
#include "json/QuickJSONReader.h"
#include "Platform/SortedJSON.h"
#include "json/QuickJSONWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Platform {

namespace detail {

// Walks from the innermost link outwards and then reverses: for element 2 of "items" it collects
// 2, "items" and returns "items", 2. A link with user info ends the walk and adds no key.
CodingPath codingPath(const PathLink* link)
{
    CodingPath path;
    for (; link && !link->userInfo; link = link->parent)
        path.push_back(link->isIndex ? CodingKey::index(link->index) : CodingKey::key(link->key));
    std::reverse(path.begin(), path.end());
    return path;
}

// The nearest link with user info wins. The fallback is static, so the returned reference stays
// valid when no link has any.
const CodingUserInfo& userInfo(const PathLink* link)
{
    static const CodingUserInfo none;
    for (; link; link = link->parent) {
        if (link->userInfo)
            return *link->userInfo;
    }
    return none;
}

// Integers and floats get different names, so that a 1.5 found where an integer was expected gives
// a message that tells them apart.
std::string_view jsonKindName(const JSON& value)
{
    switch (value.type()) {
    case JSON::value_t::null: return "null";
    case JSON::value_t::boolean: return "boolean";
    case JSON::value_t::number_integer:
    case JSON::value_t::number_unsigned: return "number";
    case JSON::value_t::number_float: return "floating-point number";
    case JSON::value_t::string: return "string";
    case JSON::value_t::array: return "array";
    case JSON::value_t::object: return "object";
    case JSON::value_t::binary: return "binary data";
    case JSON::value_t::discarded: break;
    }
    return "nothing";
}

// The slot is a container and an index, not a pointer to the element, because the parent may have
// regrown since the child was made. Members before the index must not be removed in the meantime.
// With neither container set, the value is dropped.
void ParentSlot::deliver(JSON&& value) const noexcept
{
    if (object)
        (object->begin() + static_cast<std::ptrdiff_t>(index))->second = std::move(value);
    else if (array)
        (*array)[index] = std::move(value);
}

namespace {

// Left to itself the vector would copy whole values when it grows, since moving a pair with a
// const string key may throw. References to members are invalid after this call.
void regrow(JSON::object_t::Container& members, std::size_t capacity)
{
    JSON::object_t::Container larger;
    larger.reserve(capacity);
    // Each pair's key is copied (it is const), its value moved.
    for (auto& member : members)
        larger.emplace_back(std::move(member));
    members.swap(larger);
}

}

// Does not look for an earlier member of the same name: the caller either knows there is none or
// folds repeats later. The returned reference holds until the next append that regrows the vector.
JSON& appendMember(JSON::object_t& object, std::string key)
{
    auto& members = static_cast<JSON::object_t::Container&>(object);
    // Most records write a handful of members: start at eight rather than regrowing from one.
    if (members.size() == members.capacity())
        regrow(members, members.empty() ? 8 : members.size() * 2);
    members.emplace_back(std::move(key), nullptr);
    return members.back().second;
}

// `count` is the number of members to come, not the total: with 5 members and room for 8, a count
// of 3 changes nothing and a count of 4 regrows to 9.
void reserveMembers(JSON::object_t& object, std::size_t count)
{
    auto& members = static_cast<JSON::object_t::Container&>(object);
    if (members.capacity() - members.size() < count)
        regrow(members, members.size() + count);
}

namespace {

// Gives the path of a child that has no link of its own, such as a missing key or the element at
// the current index.
CodingPath appending(const PathLink* link, CodingKey key)
{
    CodingPath path = codingPath(link);
    path.push_back(std::move(key));
    return path;
}

template <typename Number>
std::string numberText(Number value)
{
    // Enough for the longest results: 20 characters for a 64-bit integer and 24 for the shortest
    // form of a double.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}

std::int64_t decodeSigned(const Decoder& decoder, std::int64_t min, std::int64_t max, std::string_view typeName)
{
    const JSON& value = decoder.json();
    // Has to come before the signed test, because nlohmann's `is_number_integer` is true for
    // unsigned numbers as well. Its parser stores integers without a minus sign as unsigned, so
    // this is the usual branch for them.
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        // The comparison is made unsigned, before the cast, so that a number above the signed
        // range cannot wrap to a negative one. For a maximum of 127, 300 is refused here.
        if (number > static_cast<std::uint64_t>(max))
            throw decoder.dataCorrupted("Number " + numberText(number) + " does not fit in " + std::string(typeName));
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) {
        auto number = value.get<std::int64_t>();
        if (number < min || number > max)
            throw decoder.dataCorrupted("Number " + numberText(number) + " does not fit in " + std::string(typeName));
        return number;
    }
    // Floats end up here even when whole: 1.0 is a type mismatch, not the integer 1.
    throw decoder.typeMismatch(typeName);
}

std::uint64_t decodeUnsigned(const Decoder& decoder, std::uint64_t max, std::string_view typeName)
{
    const JSON& value = decoder.json();
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > max)
            throw decoder.dataCorrupted("Number " + numberText(number) + " does not fit in " + std::string(typeName));
        return number;
    }
    if (value.is_number_integer()) {
        auto number = value.get<std::int64_t>();
        // The sign is tested before the cast: -1 would become 18446744073709551615 and pass when
        // `max` is the full 64-bit range.
        if (number < 0 || static_cast<std::uint64_t>(number) > max)
            throw decoder.dataCorrupted("Number " + numberText(number) + " does not fit in " + std::string(typeName));
        return static_cast<std::uint64_t>(number);
    }
    throw decoder.typeMismatch(typeName);
}

double decodeDouble(const Decoder& decoder, std::string_view typeName)
{
    const JSON& value = decoder.json();
    // Integers are accepted as well; those beyond 2^53 may be rounded to the nearest double.
    if (!value.is_number())
        throw decoder.typeMismatch(typeName);
    return value.get<double>();
}

void encodeDouble(Encoder& encoder, double value, std::string_view typeName)
{
    // JSON has no form for NaN or infinity, and nlohmann would write them as null, so they are
    // refused before they enter the tree.
    if (!std::isfinite(value))
        throw encoder.invalidValue("Unable to encode " + std::string(typeName) + " " + numberText(value) + " directly in JSON");
    encoder.json() = value;
}

}

// Decoder

const CodingUserInfo& Decoder::userInfo() const
{
    return detail::userInfo(path_);
}

DecodingError Decoder::dataCorrupted(std::string debugDescription) const
{
    return DecodingError(DecodingError::Kind::dataCorrupted, codingPath(), std::move(debugDescription));
}

DecodingError Decoder::typeMismatch(std::string_view expected) const
{
    // Null is reported as a missing value rather than a wrong type, so callers can tell the two
    // apart by the error's kind.
    if (value_->is_null())
        return DecodingError(DecodingError::Kind::valueNotFound, codingPath(), "Expected " + std::string(expected) + " value but found null");
    return DecodingError(DecodingError::Kind::typeMismatch, codingPath(),
        "Expected " + std::string(expected) + " but found " + std::string(detail::jsonKindName(*value_)));
}

// KeyedDecodingContainer

const JSON* KeyedDecodingContainer::find(std::string_view key) const
{
    // Records have few members: a scan is as fast as a search tree and keeps document order. It starts
    // after the last member found, so reading in written order finds each at the first look.
    const auto count = object_->size();
    // After a match on the last member `next_` equals the count, and the search starts over at 0.
    const auto start = next_ < count ? next_ : 0;
    for (std::size_t step = 0; step < count; ++step) {
        // Wraps past the end so that each member is looked at once: with 3 members and a start of
        // 2, the order is 2, 0, 1.
        const auto index = start + step < count ? start + step : start + step - count;
        const auto& member = *(object_->begin() + static_cast<std::ptrdiff_t>(index));
        if (member.first == key) {
            next_ = index + 1;
            return &member.second;
        }
    }
    return nullptr;
}

// Only an absent key throws; a member whose value is null is returned like any other. The error's
// path ends with the missing key itself.
const JSON& KeyedDecodingContainer::require(std::string_view key) const
{
    if (const JSON* value = find(key))
        return *value;
    throw DecodingError(DecodingError::Kind::keyNotFound, detail::appending(path_, CodingKey::key(key)),
        "No value associated with key \"" + std::string(key) + "\"");
}

std::vector<std::string> KeyedDecodingContainer::allKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(object_->size());
    for (const auto& member : *object_)
        keys.push_back(member.first);
    return keys;
}

KeyedDecodingContainer KeyedDecodingContainer::nestedContainer(std::string_view key) const
{
    const JSON& value = require(key);
    if (!value.is_object()) {
        // The link lives just long enough for the error to work out its path, so that the path
        // names the nested key and not only this container.
        detail::PathLink link { path_, key };
        throw Decoder(value, &link).typeMismatch("object");
    }
    return KeyedDecodingContainer(*value.get_ptr<const JSON::object_t*>(), path_, key, 0, false);
}

UnkeyedDecodingContainer KeyedDecodingContainer::nestedUnkeyedContainer(std::string_view key) const
{
    const JSON& value = require(key);
    if (!value.is_array()) {
        detail::PathLink link { path_, key };
        throw Decoder(value, &link).typeMismatch("array");
    }
    return UnkeyedDecodingContainer(*value.get_ptr<const JSON::array_t*>(), path_, key, 0, false);
}

DecodingError KeyedDecodingContainer::dataCorrupted(std::string_view key, std::string debugDescription) const
{
    return DecodingError(DecodingError::Kind::dataCorrupted, detail::appending(path_, CodingKey::key(key)), std::move(debugDescription));
}

// UnkeyedDecodingContainer

const JSON& UnkeyedDecodingContainer::current() const
{
    // The path then shows the index one past the last element, for example 3 in an array of three.
    if (isAtEnd())
        throw DecodingError(DecodingError::Kind::valueNotFound, detail::appending(path_, CodingKey::index(index_)), "Unkeyed container is at end");
    return (*array_)[index_];
}

// Moves on only past a null. Any other element stays current, so the caller can go on to decode
// it.
bool UnkeyedDecodingContainer::decodeNil()
{
    if (!current().is_null())
        return false;
    ++index_;
    return true;
}

KeyedDecodingContainer UnkeyedDecodingContainer::nestedContainer()
{
    const JSON& value = current();
    if (!value.is_object()) {
        detail::PathLink link { path_, {}, index_, true };
        throw Decoder(value, &link).typeMismatch("object");
    }
    // The position advances only after the type check, so a failed call leaves the same element
    // current. The child gets the index from before the step.
    std::size_t index = index_++;
    return KeyedDecodingContainer(*value.get_ptr<const JSON::object_t*>(), path_, {}, index, true);
}

UnkeyedDecodingContainer UnkeyedDecodingContainer::nestedUnkeyedContainer()
{
    const JSON& value = current();
    if (!value.is_array()) {
        detail::PathLink link { path_, {}, index_, true };
        throw Decoder(value, &link).typeMismatch("array");
    }
    std::size_t index = index_++;
    return UnkeyedDecodingContainer(*value.get_ptr<const JSON::array_t*>(), path_, {}, index, true);
}

DecodingError UnkeyedDecodingContainer::dataCorrupted(std::string debugDescription) const
{
    return DecodingError(DecodingError::Kind::dataCorrupted, detail::appending(path_, CodingKey::index(index_)), std::move(debugDescription));
}

// Encoder and its containers

KeyedEncodingContainer Encoder::container()
{
    // An object already there is kept, so a second call adds to the same members; a value of
    // another kind is replaced.
    if (!value_->is_object())
        *value_ = JSON::object();
    return KeyedEncodingContainer(*value_->get_ptr<JSON::object_t*>(), path_);
}

UnkeyedEncodingContainer Encoder::unkeyedContainer()
{
    // As with objects, an existing array is kept and further elements go after those it has.
    if (!value_->is_array())
        *value_ = JSON::array();
    return UnkeyedEncodingContainer(*value_->get_ptr<JSON::array_t*>(), path_);
}

EncodingError Encoder::invalidValue(std::string debugDescription) const
{
    return EncodingError(EncodingError::Kind::invalidValue, codingPath(), std::move(debugDescription));
}

// `path_` points to a link inside this very object, and nested containers keep that pointer, so
// the container must stay at one address. The functions that return one build it directly in the
// caller's variable, which C++17 guarantees for such return statements.
KeyedEncodingContainer::KeyedEncodingContainer(detail::ParentSlot parent, const detail::PathLink* parentLink, std::string_view key, std::size_t index, bool isIndex)
    : buffer_(JSON::object())
    , object_(buffer_.get_ptr<JSON::object_t*>())
    , parent_(parent)
    , ownKey_(key)
    , ownLink_ { parentLink, ownKey_, index, isIndex }
    , path_(&ownLink_)
{
}

// Until this runs, the parent holds only an empty placeholder. A nested container therefore has to
// be destroyed before its parent and before the parent's result is read.
KeyedEncodingContainer::~KeyedEncodingContainer()
{
    parent_.deliver(std::move(buffer_));
}

// Writing a key again reuses its member, so the new value takes the old one's place in the order.
// The reference is good only until another member is added.
JSON& KeyedEncodingContainer::member(std::string_view key)
{
    for (auto& [name, value] : *object_) {
        if (name == key)
            return value;
    }
    return detail::appendMember(*object_, std::string(key));
}

KeyedEncodingContainer KeyedEncodingContainer::nestedContainer(std::string_view key)
{
    // The placeholder fixes the member's place in the order now, and replaces an earlier value
    // under the same key.
    member(key) = JSON::object();
    std::size_t index = 0;
    // Needs no end test, as `member` has just made sure that the key is there.
    while ((object_->begin() + static_cast<std::ptrdiff_t>(index))->first != key)
        ++index;
    return KeyedEncodingContainer(detail::ParentSlot { object_, nullptr, index }, path_, key, 0, false);
}

UnkeyedEncodingContainer KeyedEncodingContainer::nestedUnkeyedContainer(std::string_view key)
{
    member(key) = JSON::array();
    std::size_t index = 0;
    while ((object_->begin() + static_cast<std::ptrdiff_t>(index))->first != key)
        ++index;
    return UnkeyedEncodingContainer(detail::ParentSlot { object_, nullptr, index }, path_, key, 0, false);
}

// Works as the keyed container does: the elements gather in `buffer_`, and `path_` ties the object
// to its address.
UnkeyedEncodingContainer::UnkeyedEncodingContainer(detail::ParentSlot parent, const detail::PathLink* parentLink, std::string_view key, std::size_t index, bool isIndex)
    : buffer_(JSON::array())
    , array_(buffer_.get_ptr<JSON::array_t*>())
    , parent_(parent)
    , ownKey_(key)
    , ownLink_ { parentLink, ownKey_, index, isIndex }
    , path_(&ownLink_)
{
}

UnkeyedEncodingContainer::~UnkeyedEncodingContainer()
{
    parent_.deliver(std::move(buffer_));
}

KeyedEncodingContainer UnkeyedEncodingContainer::nestedContainer()
{
    // Taken before the placeholder is added, so it is the placeholder's own index: 2 when two
    // elements are there already.
    std::size_t index = array_->size();
    array_->push_back(JSON::object());
    return KeyedEncodingContainer(detail::ParentSlot { nullptr, array_, index }, path_, {}, index, true);
}

UnkeyedEncodingContainer UnkeyedEncodingContainer::nestedUnkeyedContainer()
{
    std::size_t index = array_->size();
    array_->push_back(JSON::array());
    return UnkeyedEncodingContainer(detail::ParentSlot { nullptr, array_, index }, path_, {}, index, true);
}

// Built-in forms

bool Coding<bool>::decode(const Decoder& decoder)
{
    // Strict about the kind: the numbers 0 and 1 are not taken for booleans.
    if (!decoder.json().is_boolean())
        throw decoder.typeMismatch("Bool");
    return decoder.json().get<bool>();
}

std::string Coding<std::string>::decode(const Decoder& decoder)
{
    if (!decoder.json().is_string())
        throw decoder.typeMismatch("String");
    return decoder.json().get_ref<const std::string&>();
}

float Coding<float>::decode(const Decoder& decoder)
{
    double value = detail::decodeDouble(decoder, "Float");
    // Tested before the cast, because converting a double outside the float's range is undefined.
    // 1e39 is refused, while mere loss of precision is accepted and rounded.
    if (std::abs(value) > std::numeric_limits<float>::max())
        throw decoder.dataCorrupted("Number " + detail::numberText(value) + " does not fit in Float");
    return static_cast<float>(value);
}

namespace {

// The double nearest to the float's shortest decimal form, so that 0.1f is written as 0.1.
double widened(float value)
{
    // A plain cast of 0.1f gives 0.10000000149011612, and all those digits would be written. Going
    // through the text "0.1" gives the double 0.1 instead.
    std::string text = detail::numberText(value);
    // `from_chars` leaves its result alone on failure, so the plain cast stands in then.
    double result = value;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

}

void Coding<float>::encode(Encoder& encoder, float value)
{
    if (!std::isfinite(value))
        throw encoder.invalidValue("Unable to encode Float " + detail::numberText(value) + " directly in JSON");
    encoder.json() = widened(value);
}

Data Coding<Data>::decode(const Decoder& decoder)
{
    if (!decoder.json().is_string())
        throw decoder.typeMismatch("String");
    auto bytes = base64Decoded(decoder.json().get_ref<const std::string&>());
    if (!bytes)
        throw decoder.dataCorrupted("Encountered Data is not valid Base64");
    return std::move(*bytes);
}

void Coding<Data>::encode(Encoder& encoder, const Data& value)
{
    encoder.json() = base64Encoded(value);
}

// A value that is no string is a type mismatch, while a string that fails to parse is corrupted
// data. The UUID and Base64 forms make the same distinction.
URL Coding<URL>::decode(const Decoder& decoder)
{
    if (!decoder.json().is_string())
        throw decoder.typeMismatch("String");
    const auto& text = decoder.json().get_ref<const std::string&>();
    auto url = URL::parse(text);
    if (!url)
        throw decoder.dataCorrupted("Invalid URL string \"" + text + "\"");
    return std::move(*url);
}

UUID Coding<UUID>::decode(const Decoder& decoder)
{
    if (!decoder.json().is_string())
        throw decoder.typeMismatch("String");
    const auto& text = decoder.json().get_ref<const std::string&>();
    auto uuid = UUID::parse(text);
    if (!uuid)
        throw decoder.dataCorrupted("Attempted to decode UUID from invalid UUID string \"" + text + "\"");
    return *uuid;
}

// Parsing and writing

namespace {

// Limits the quick reader and the tree builder alike. In the builder 512 open arrays and objects
// are accepted and the 513th is refused.
constexpr std::size_t maximumDepth = 512;

// Builds the tree for nlohmann's event parser. Members are appended without the ordered map's
// linear search for an earlier key, which would make large objects quadratic; repeated keys are
// folded once, when their object ends.
class TreeBuilder {
public:
    JSON root;
    std::string error;

    bool null() { return place(nullptr); }
    bool boolean(bool value) { return place(value); }
    bool number_integer(JSON::number_integer_t value) { return place(value); }
    bool number_unsigned(JSON::number_unsigned_t value) { return place(value); }
    bool number_float(JSON::number_float_t value, const std::string&) { return place(value); }
    bool string(std::string& value) { return place(std::move(value)); }
    bool binary(JSON::binary_t& value) { return place(JSON::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(JSON::value_t::object); }
    bool start_array(std::size_t) { return open(JSON::value_t::array); }

    // Leaves a null member and remembers where it is; the next event is its value, so nothing can
    // move the member before `placeValue` fills it.
    bool key(std::string& name)
    {
        slot_ = &detail::appendMember(*stack_.back()->get_ptr<JSON::object_t*>(), std::move(name));
        return true;
    }

    bool end_object()
    {
        // Folding may shift members, which is harmless at this point: no child of this object is
        // open, and `slot_` is set anew by the next key before it is used.
        detail::foldRepeatedKeys(*stack_.back()->get_ptr<JSON::object_t*>());
        stack_.pop_back();
        return true;
    }

    bool end_array()
    {
        stack_.pop_back();
        return true;
    }

    // Returning false stops the parser, and `parseJSON` builds its exception from `error`.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& exception)
    {
        error = exception.what();
        // "[json.exception.parse_error.101] parse error at line 1, ..." reads better without its tag.
        if (auto end = error.find("] "); error.starts_with("[json.exception.") && end != std::string::npos)
            error.erase(0, end + 2);
        return false;
    }

private:
    template <typename Value>
    bool place(Value&& value)
    {
        placeValue(std::forward<Value>(value));
        return true;
    }

    // Puts a value at the root, at the end of the open array or in the member waiting for it, and
    // returns its address so that `open` can go on to fill it.
    template <typename Value>
    JSON* placeValue(Value&& value)
    {
        if (stack_.empty()) {
            root = JSON(std::forward<Value>(value));
            return &root;
        }
        JSON& parent = *stack_.back();
        if (parent.is_array()) {
            auto& elements = *parent.get_ptr<JSON::array_t*>();
            elements.emplace_back(std::forward<Value>(value));
            return &elements.back();
        }
        *slot_ = JSON(std::forward<Value>(value));
        return slot_;
    }

    bool open(JSON::value_t type)
    {
        if (stack_.size() >= maximumDepth) {
            error = "nested deeper than " + std::to_string(maximumDepth) + " arrays and objects";
            return false;
        }
        // Building a JSON value from a type alone makes an empty array or object, which becomes
        // the innermost open one.
        stack_.push_back(placeValue(type));
        return true;
    }

    // The open arrays and objects, outermost first. The pointers stay good because only the
    // innermost one grows: a parent gets no new element until its open child has ended.
    std::vector<JSON*> stack_;
    JSON* slot_ = nullptr;
};

}

JSON parseJSON(std::string_view text)
{
    // Most text is well-formed: the quick reader takes it; anything it declines, errors included, goes to
    // nlohmann's parser, whose verdict stands.
    if (auto quick = detail::readJSONQuickly(text, maximumDepth))
        return std::move(*quick);
    TreeBuilder builder;
    // False means that `parse_error` was called or that `open` met the depth limit; both leave
    // their reason in `error`.
    if (!JSON::sax_parse(text.data(), text.data() + text.size(), &builder))
        throw DecodingError(DecodingError::Kind::dataCorrupted, {}, "The given data was not valid JSON: " + builder.error);
    return std::move(builder.root);
}

JSON parseJSON(const Data& data)
{
    return parseJSON(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

namespace {

// Outside strings JSON text has no "/", so every one belongs to a string or a key.
template <typename Text>
Text escapingSlashes(Text text)
{
    // Counting first gives the exact size of the result, and text without slashes is returned as
    // it is. Otherwise a/b becomes a\/b.
    auto slashes = std::count(text.begin(), text.end(), '/');
    if (slashes == 0)
        return text;
    Text escaped;
    escaped.reserve(text.size() + static_cast<std::size_t>(slashes));
    for (auto character : text) {
        if (character == '/')
            escaped.push_back('\\');
        escaped.push_back(character);
    }
    return escaped;
}

}

namespace {

// nlohmann's writer appending to any byte container, through a buffer of its own: the serializer writes
// punctuation a character at a time, and container appends are dearer than a store.
template <typename Text>
class AppendingOutput final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    // The text is complete only after a final `flush`; destroying the object does not write what
    // is still in the buffer.
    explicit AppendingOutput(Text& text)
        : text_(text)
    {
    }
    void write_character(char character) override
    {
        if (used_ == sizeof buffer_)
            flush();
        buffer_[used_++] = character;
    }
    void write_characters(const char* characters, std::size_t length) override
    {
        // Flushing first keeps the order of the output. With 16380 bytes used, a piece of 10 does
        // not fit in the 4 left, so the buffer is emptied and the piece starts a new one. A piece
        // longer than the whole buffer goes straight to the text.
        if (length > sizeof buffer_ - used_) {
            flush();
            if (length > sizeof buffer_) {
                text_.insert(text_.end(), characters, characters + length);
                return;
            }
        }
        std::memcpy(buffer_ + used_, characters, length);
        used_ += length;
    }
    void flush()
    {
        text_.insert(text_.end(), buffer_, buffer_ + used_);
        used_ = 0;
    }

private:
    Text& text_;
    char buffer_[16384];
    std::size_t used_ = 0;
};

// Appends straight to a string: for the small values written one by one, where a buffer of its own would
// cost more to make than it saves.
class StringAppendingOutput final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit StringAppendingOutput(std::string& text)
        : text_(text)
    {
    }
    void write_character(char character) override { text_.push_back(character); }
    void write_characters(const char* characters, std::size_t length) override { text_.append(characters, length); }

private:
    std::string& text_;
};

template <typename Value, typename Text>
void dumpInto(const Value& value, int indent, Text& text)
{
    auto output = std::make_shared<AppendingOutput<Text>>(text);
    // Strict handling makes invalid UTF-8 throw instead of being replaced or dropped; the final
    // flush is then skipped and the caller discards the text.
    nlohmann::detail::serializer<Value> writer(output, ' ', nlohmann::detail::error_handler_t::strict);
    // A negative indent means compact output. The second flag is off, so characters beyond ASCII
    // are written as UTF-8 and not as escapes.
    writer.dump(value, indent >= 0, false, indent >= 0 ? static_cast<unsigned>(indent) : 0);
    output->flush();
}

EncodingError encodingError(const nlohmann::json::type_error& error)
{
    std::string what = error.what();
    // Drops nlohmann's bracketed tag. The path stays empty because the serializer does not tell
    // where in the tree it failed.
    if (auto end = what.find("] "); end != std::string::npos)
        what.erase(0, end + 2);
    return EncodingError(EncodingError::Kind::invalidValue, {}, what);
}

template <typename Text>
Text serialized(const JSON& value, OutputFormatting formatting)
{
    int indent = contains(formatting, OutputFormatting::prettyPrinted) ? 2 : -1;
    if (indent < 0 && !contains(formatting, OutputFormatting::sortedKeys)) {
        // Compact text comes from the quick writer; what it declines goes to nlohmann's below.
        std::string quick;
        if (detail::writeJSONQuickly(value, quick)) {
            if (contains(formatting, OutputFormatting::escapedSlashes))
                quick = escapingSlashes(std::move(quick));
            // A string is handed over without copying; only other containers need the bytes
            // copied.
            if constexpr (std::is_same_v<Text, std::string>)
                return quick;
            else
                return Text(quick.begin(), quick.end());
        }
    }
    try {
        Text text;
        // nlohmann's plain `json` keeps objects in a sorted map, so the conversion itself sorts
        // the keys at all depths, at the price of a copy of the tree.
        if (contains(formatting, OutputFormatting::sortedKeys))
            dumpInto(nlohmann::json(value), indent, text);
        else
            dumpInto(value, indent, text);
        if (contains(formatting, OutputFormatting::escapedSlashes))
            return escapingSlashes(std::move(text));
        return text;
    } catch (const nlohmann::json::type_error& error) {
        throw encodingError(error);
    }
}

}

// Either appends the whole value or throws with the text back at its earlier length.
void appendJSON(std::string& text, const JSON& value)
{
    const auto size = text.size();
    if (detail::writeJSONQuickly(value, text))
        return;
    // The quick writer may have added part of the value before declining; without this the
    // serializer's output would follow a fragment.
    text.resize(size);
    try {
        nlohmann::detail::serializer<JSON> writer(std::make_shared<StringAppendingOutput>(text), ' ', nlohmann::detail::error_handler_t::strict);
        writer.dump(value, false, false, 0);
    } catch (const nlohmann::json::type_error& error) {
        text.resize(size);
        throw encodingError(error);
    }
}

void appendJSON(std::string& text, const JSON& value, OutputFormatting formatting, unsigned indent)
{
    if (!contains(formatting, OutputFormatting::prettyPrinted))
        return appendJSON(text, value);
    const auto size = text.size();
    if (detail::writeJSONQuicklyPretty(value, text, indent))
        return;
    text.resize(size);
    try {
        nlohmann::detail::serializer<JSON> writer(std::make_shared<StringAppendingOutput>(text), ' ', nlohmann::detail::error_handler_t::strict);
        // The step is 2 and `indent` is the column where the value already stands: for 4, members
        // start at column 6 and the closing bracket at 4. The opening bracket is written without
        // indentation.
        writer.dump(value, true, false, 2, indent);
    } catch (const nlohmann::json::type_error& error) {
        text.resize(size);
        throw encodingError(error);
    }
}

namespace {

// True when every byte is printable ASCII other than a quote or a backslash (written as it stands). Eight bytes
// at a time: a page file writes millions of such bytes, mostly in short keys and identifiers.
bool isPlainJSONText(std::string_view value)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    // Has a zero byte: the word's high bits of bytes that were zero (no false alarm as a whole).
    auto zeroByte = [](std::uint64_t word) { return (word - ones) & ~word & highs; };
    // Bytes below 0x20 (of those without the high bit, the only ones the subtraction borrows from), bytes with the
    // high bit, 0x7F, the quote and the backslash.
    auto special = [&](std::uint64_t word) {
        // For 0x1F the subtraction sets the high bit, which 0x1F itself lacks, so it is flagged;
        // for 'a' (0x61) it gives 0x41 and nothing is flagged. A borrow can wrongly flag a
        // neighbour, but only in a word that already has a flagged byte.
        std::uint64_t flagged = ((word - 0x2020202020202020ull) & ~word) | word;
        // XOR with a repeated byte turns that byte into zero and no other, so one zero test serves
        // for all three.
        flagged |= zeroByte(word ^ 0x7F7F7F7F7F7F7F7Full) | zeroByte(word ^ 0x2222222222222222ull) | zeroByte(word ^ 0x5C5C5C5C5C5C5C5Cull);
        return (flagged & highs) != 0;
    };
    auto load = [](const char* at) {
        std::uint64_t word;
        // Copying allows any alignment, which a cast to a wider pointer would not.
        std::memcpy(&word, at, 8);
        return word;
    };
    const char* at = value.data();
    const std::size_t size = value.size();
    if (size >= 8) {
        std::size_t done = 0;
        for (; done + 8 <= size; done += 8) {
            if (special(load(at + done)))
                return false;
        }
        // The last bytes as the end of a word that overlaps the one before.
        return done == size || !special(load(at + size - 8));
    }
    // A short text in a word of plain letters.
    char padded[8] = { 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a' };
    // An empty view may hold a null pointer, which `memcpy` must not get even for zero bytes. The
    // padding alone then counts as plain.
    if (size)
        std::memcpy(padded, at, size);
    return !special(load(padded));
}

}

// Returns false for NaN and infinity and leaves the text as it was, so the caller has to decide
// what to write instead.
bool appendJSONNumber(std::string& text, double value)
{
    if (!std::isfinite(value))
        return false;
    // The writers' own shortest form, so the text is the same to the byte.
    char buffer[64];
    text.append(buffer, nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value));
    return true;
}

bool appendJSONNumber(std::string& text, float value)
{
    // Widened through its decimal form, so 0.1f is appended as 0.1, the same as when it goes
    // through the tree.
    return std::isfinite(value) && appendJSONNumber(text, widened(value));
}

void appendJSONString(std::string& text, std::string_view value)
{
    // Printable ASCII without quote or backslash is written as it stands; anything else goes through the
    // writer, which escapes it and checks the UTF-8.
    if (!isPlainJSONText(value)) {
        // Escaped by the quick writer in place, as appendJSON would; text that is no UTF-8 goes the long way
        // for nlohmann's error.
        const auto size = text.size();
        if (detail::writeJSONStringQuickly(value, text))
            return;
        // Removes what the quick writer may have added before it declined.
        text.resize(size);
        return appendJSON(text, JSON(std::string(value)));
    }
    // One growth of the text for the quotes and the characters.
    const std::size_t size = text.size();
    // `value` must not point into `text`, since this resize may move the characters. For "ab" the
    // text grows by 4: a quote, two letters and a quote.
    text.resize(size + value.size() + 2);
    char* out = text.data() + size;
    out[0] = '"';
    if (!value.empty())
        std::memcpy(out + 1, value.data(), value.size());
    out[value.size() + 1] = '"';
}

// The keys need no sorting here, as nlohmann's plain `json` already holds them in order. The
// fallback copies them in that order into the tree type that keeps insertion order, and so gives
// the same sequence.
std::string serializeSortedJSON(const nlohmann::json& value)
{
    std::string text;
    if (detail::writeJSONQuickly(value, text))
        return text;
    return serializeJSON(JSON(value));
}

std::string serializeJSON(const JSON& value, OutputFormatting formatting)
{
    return serialized<std::string>(value, formatting);
}

Data serializeJSONData(const JSON& value, OutputFormatting formatting)
{
    return serialized<Data>(value, formatting);
}

}
