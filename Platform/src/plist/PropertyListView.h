#pragma once

// A binary property list read in place: the document is checked whole as the reader checks it (offsets,
// lengths, references, nesting, objects containing themselves, keys that are strings), but no value is
// built. Objects are reached by their index; strings and data are views of the bytes. The keyed unarchiver
// reads archives through it, building only the values it hands out.

#include "Platform/Data.h"
#include "Platform/PropertyList.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Platform::plist::detail {

class PropertyListView {
public:
    using Ref = std::uint32_t;
    enum class Kind : std::uint8_t { boolean, integer, bigInteger, real, date, data, string, uid, array, dictionary };

    /// Binary bytes are kept as they are; XML is read and written in the binary form first. Throws
    /// PropertyListError as PropertyList::read does.
    explicit PropertyListView(const Data& bytes);

    Ref top() const { return top_; }
    std::size_t objectCount() const { return slots_.size(); }

    Kind kind(Ref ref) const { return slots_[ref].kind; }
    bool isString(Ref ref) const { return slots_[ref].kind == Kind::string; }

    bool boolean(Ref ref) const { return slots_[ref].count != 0; }
    std::int64_t integer(Ref ref) const;
    std::uint64_t bigInteger(Ref ref) const { return unsignedAt(slots_[ref].offset + 8, 8); }
    double real(Ref ref) const;
    double date(Ref ref) const;
    std::uint64_t uid(Ref ref) const { return unsignedAt(slots_[ref].offset, slots_[ref].count); }
    std::string_view string(Ref ref) const
    {
        const Slot& slot = slots_[ref];
        if (slot.converted)
            return converted_[slot.offset];
        return { reinterpret_cast<const char*>(bytes_ + slot.offset), slot.count };
    }
    std::span<const std::uint8_t> data(Ref ref) const { return { bytes_ + slots_[ref].offset, slots_[ref].count }; }

    /// Elements of an array, or entries of a dictionary.
    std::size_t count(Ref ref) const { return slots_[ref].count; }
    Ref element(Ref array, std::size_t index) const { return reference(slots_[array].offset + index * referenceSize_); }
    Ref key(Ref dictionary, std::size_t index) const { return element(dictionary, index); }
    Ref value(Ref dictionary, std::size_t index) const { return element(dictionary, slots_[dictionary].count + index); }

    static constexpr Ref none = UINT32_MAX;
    /// The value of a dictionary's key (the last, should a key repeat), or `none`.
    Ref member(Ref dictionary, std::string_view key) const;

    /// Every text used as a dictionary key has a number, from 0 up: a key's number, or `none` when no
    /// dictionary of the document uses it.
    std::uint32_t keyNumber(std::string_view key) const;
    std::uint32_t keyNumber(Ref keyString) const { return slots_[keyString].keyNumber; }
    std::size_t keyCount() const { return keyNumbers_.size(); }

private:
    struct Slot {
        // Where the payload starts (for converted strings: their index among converted_).
        std::size_t offset = 0;
        // Elements, entries, bytes, ASCII characters; the width of a UID; a boolean's value.
        std::size_t count = 0;
        Kind kind = Kind::boolean;
        std::uint8_t width = 0; // integers and reals: bytes
        bool converted = false;
        std::uint8_t state = 0; // while checking: 0 not met, 1 being checked, 2 checked
        std::uint32_t keyNumber = UINT32_MAX;
    };

    void check(std::size_t index, std::size_t depth);
    void parse(Slot& slot, std::size_t offset, std::size_t depth);
    std::uint64_t unsignedAt(std::size_t offset, std::size_t length) const
    {
        // Big-endian; references and offsets take one to four bytes, numbers eight.
        const std::uint8_t* at = bytes_ + offset;
        switch (length) {
        case 1:
            return at[0];
        case 2:
            return (std::uint64_t(at[0]) << 8) | at[1];
        case 3:
            return (std::uint64_t(at[0]) << 16) | (std::uint64_t(at[1]) << 8) | at[2];
        case 4: {
            std::uint32_t word;
            std::memcpy(&word, at, 4);
            if constexpr (std::endian::native == std::endian::little)
                word = __builtin_bswap32(word);
            return word;
        }
        case 8: {
            std::uint64_t word;
            std::memcpy(&word, at, 8);
            if constexpr (std::endian::native == std::endian::little)
                word = __builtin_bswap64(word);
            return word;
        }
        default:
            break;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < length; ++i)
            value = (value << 8) | at[i];
        return value;
    }
    std::uint64_t readUnsigned(std::size_t offset, std::size_t length) const;
    Ref reference(std::size_t offset) const { return static_cast<Ref>(unsignedAt(offset, referenceSize_)); }
    std::size_t checkedReference(std::size_t offset) const;
    std::size_t count(std::size_t& offset, std::uint8_t marker) const;
    void requireBytes(std::size_t offset, std::size_t length) const;

    Data owned_; // the binary form of an XML document
    const std::uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0;
    std::size_t offsetSize_ = 0;
    std::size_t referenceSize_ = 0;
    std::size_t tableOffset_ = 0;
    std::size_t objectsEnd_ = 0;
    Ref top_ = 0;
    std::vector<Slot> slots_;
    std::deque<std::string> converted_; // UTF-16 strings as UTF-8 (a deque: views of them stay valid)
    std::unordered_map<std::string_view, std::uint32_t> keyNumbers_;
};

}
