/*
 * Reads property lists and looks values up in them. PropertyList::read picks a reader by the first
 * six bytes; binary input goes to BinaryReader, which takes sizes and positions from the trailer
 * and decodes recursively from the top object. There object() handles lookup by index, caching and
 * cycles, while parse() turns one marker and its bytes into a value and calls object() again for
 * members. Malformed binary input ends in a PropertyListError, so no partly decoded tree is
 * returned.
 */
#include "Platform/PropertyList.h"

#include "BinaryFormat.h"


#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

namespace Platform {

PropertyList::PropertyList(Value value)
    : value_(std::make_shared<const Value>(std::move(value)))
{
}

// Gives null both for a value that is no dictionary and for a missing key. The pointer leads into
// the shared value without owning it, so it is good while some PropertyList keeps that value
// alive.
const PropertyList* PropertyList::member(std::string_view key) const
{
    const Dictionary* dictionary = get<Dictionary>();
    if (!dictionary)
        return nullptr;
    auto found = dictionary->find(key);
    return found == dictionary->end() ? nullptr : &found->second;
}

// Matches just the signed alternative: a number above INT64_MAX, which the reader below stores as
// std::uint64_t, gives nullopt, and so does a real such as 3.0.
std::optional<std::int64_t> PropertyList::integer() const
{
    if (const auto* value = get<std::int64_t>())
        return *value;
    return std::nullopt;
}


namespace {

using plist::detail::appendUTF8;

// The binary form: a header, objects, an offset table and a trailer that locates them. Every object is
// decoded once and shared by all that refer to it, so repeated references cost nothing and cannot multiply.
class BinaryReader {
public:
    explicit BinaryReader(const Data& bytes)
        : bytes_(bytes)
    {
    }

    // The trailer has to be read before object() runs: the limits and the two tables indexed by
    // object number are set up from it.
    PropertyList read()
    {
        plist::detail::BinaryTrailer trailer = plist::detail::readBinaryTrailer(bytes_.data(), bytes_.size());
        offsetSize_ = trailer.offsetSize;
        referenceSize_ = trailer.referenceSize;
        tableOffset_ = trailer.tableOffset;
        objectsEnd_ = tableOffset_;
        objectCount_ = trailer.objectCount;
        decoded_.resize(objectCount_);
        inProgress_.assign(objectCount_, false);
        return object(trailer.topObject, 0);
    }

private:
    // Builds a big-endian number: the bytes 01 02 give (1 << 8) | 2 = 258. The test subtracts
    // because offset + length could wrap round and pass. More than 8 bytes would push the leading
    // ones out of the result.
    std::uint64_t readUnsigned(std::size_t offset, std::size_t length) const
    {
        if (offset > bytes_.size() || bytes_.size() - offset < length)
            throw PropertyListError("a value runs past the end of the document");
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < length; ++i)
            value = (value << 8) | bytes_[offset + i];
        return value;
    }

    // The header takes the first 8 bytes and the offset table starts at objectsEnd_, so an
    // accepted offset lies between them. parse() relies on this when it reads the marker without a
    // test.
    std::size_t objectOffset(std::size_t index) const
    {
        std::uint64_t offset = readUnsigned(tableOffset_ + index * offsetSize_, offsetSize_);
        if (offset < 8 || offset >= objectsEnd_)
            throw PropertyListError("object " + std::to_string(index) + " lies outside the object area");
        return static_cast<std::size_t>(offset);
    }

    // The result is below objectCount_, which lets object() index its tables directly.
    std::size_t reference(std::size_t offset) const
    {
        std::uint64_t index = readUnsigned(offset, referenceSize_);
        if (index >= objectCount_)
            throw PropertyListError("reference to object " + std::to_string(index) + " of " + std::to_string(objectCount_));
        return static_cast<std::size_t>(index);
    }

    // Takes offset by reference; callers read the payload from where it then stands, so this comes
    // before requireBytes().
    std::size_t count(std::size_t& offset, std::uint8_t marker) const
    {
        return plist::detail::readObjectCount(bytes_.data(), objectsEnd_, offset, marker);
    }

    void requireBytes(std::size_t offset, std::size_t length) const
    {
        plist::detail::requireObjectBytes(objectsEnd_, offset, length);
    }

    PropertyList object(std::size_t index, std::size_t depth)
    {
        if (decoded_[index])
            return *decoded_[index];
        if (inProgress_[index])
            throw PropertyListError("object " + std::to_string(index) + " contains itself");
        if (depth > PropertyList::maximumDepth)
            throw PropertyListError("objects nest too deep");
        // Set before parse(), which may come back with the same index, as when array 5 has object
        // 5 as an element. A throw leaves the mark set, but it also ends the whole read.
        inProgress_[index] = true;
        PropertyList value = parse(objectOffset(index), depth);
        inProgress_[index] = false;
        decoded_[index] = value;
        return value;
    }

    PropertyList parse(std::size_t offset, std::size_t depth)
    {
        std::uint8_t marker = bytes_[offset++];
        std::uint8_t low = marker & 0x0F;
        switch (marker >> 4) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09)
                return PropertyList(marker == 0x09);
            break;
        case 0x1: {
            if (low > 4)
                break;
            // The low bits are an exponent: marker 0x12 means 1 << 2 = 4 bytes.
            std::size_t width = std::size_t(1) << low;
            requireBytes(offset, width);
            if (width == 16) {
                // Written for values beyond the signed 64-bit range; the high half is then zero.
                std::uint64_t high = readUnsigned(offset, 8), value = readUnsigned(offset + 8, 8);
                if (high == 0)
                    return value > INT64_MAX ? PropertyList(value) : PropertyList(static_cast<std::int64_t>(value));
                // A high half of all ones is the sign extension of a negative number, which fits
                // if the low half has its top bit set too. Sixteen bytes of 0xFF give -1; a low
                // half of 0 would mean -2^64 and is refused.
                if (high == UINT64_MAX && value > INT64_MAX)
                    return PropertyList(static_cast<std::int64_t>(value));
                throw PropertyListError("integer beyond 64 bits");
            }
            // One, two and four bytes are unsigned; eight bytes are signed (negative numbers take eight).
            return PropertyList(static_cast<std::int64_t>(readUnsigned(offset, width)));
        }
        case 0x2:
            if (low == 2) {
                requireBytes(offset, 4);
                return PropertyList(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(readUnsigned(offset, 4)))));
            }
            if (low == 3) {
                requireBytes(offset, 8);
                return PropertyList(std::bit_cast<double>(readUnsigned(offset, 8)));
            }
            break;
        case 0x3:
            if (marker == 0x33) {
                requireBytes(offset, 8);
                return PropertyList(Date { std::bit_cast<double>(readUnsigned(offset, 8)) });
            }
            break;
        case 0x4: {
            std::size_t length = count(offset, marker);
            requireBytes(offset, length);
            auto begin = bytes_.begin() + static_cast<std::ptrdiff_t>(offset);
            return PropertyList(Data(begin, begin + static_cast<std::ptrdiff_t>(length)));
        }
        case 0x5: {
            std::size_t length = count(offset, marker);
            requireBytes(offset, length);
            std::string text(reinterpret_cast<const char*>(bytes_.data() + offset), length);
            // ASCII is already valid UTF-8, so the bytes are taken over unchanged once this test
            // has passed.
            if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
                throw PropertyListError("ASCII string with non-ASCII bytes");
            return PropertyList(std::move(text));
        }
        case 0x6: {
            std::size_t units = count(offset, marker);
            // Compared by division first, since units * 2 could wrap to a small number that passes
            // the next check.
            if (units > objectsEnd_ / 2)
                throw PropertyListError("string length exceeds the document");
            requireBytes(offset, units * 2);
            return PropertyList(utf8FromUTF16BigEndian(offset, units));
        }
        case 0x8: {
            // Here the low bits are the width less one: 0x80 takes one byte, 0x87 takes eight.
            std::size_t width = std::size_t(low) + 1;
            if (width > 8)
                break;
            requireBytes(offset, width);
            return PropertyList(PropertyList::UID { readUnsigned(offset, width) });
        }
        case 0xA:
        // Sets are laid out like arrays and come back as arrays, in stored order.
        case 0xC: {
            std::size_t length = count(offset, marker);
            if (length > objectsEnd_ / referenceSize_)
                throw PropertyListError("array length exceeds the document");
            requireBytes(offset, length * referenceSize_);
            PropertyList::Array array;
            array.reserve(length);
            for (std::size_t i = 0; i < length; ++i)
                array.push_back(object(reference(offset + i * referenceSize_), depth + 1));
            return PropertyList(std::move(array));
        }
        // The key references come first, then the value references. With three entries and
        // two-byte references, keys are at offset + 0, 2 and 4, their values at + 6, 8 and 10.
        case 0xD: {
            std::size_t length = count(offset, marker);
            if (length > objectsEnd_ / (2 * referenceSize_))
                throw PropertyListError("dictionary length exceeds the document");
            requireBytes(offset, 2 * length * referenceSize_);
            PropertyList::Dictionary dictionary;
            for (std::size_t i = 0; i < length; ++i) {
                PropertyList key = object(reference(offset + i * referenceSize_), depth + 1);
                const std::string* name = key.get<std::string>();
                if (!name)
                    throw PropertyListError("dictionary key that is no string");
                // If a key text occurs twice, the later value wins. The name points into key,
                // which therefore has to stay in scope until here.
                dictionary.insert_or_assign(*name, object(reference(offset + (length + i) * referenceSize_), depth + 1));
            }
            return PropertyList(std::move(dictionary));
        }
        default:
            break;
        }
        throw PropertyListError("unknown object marker " + std::to_string(marker));
    }

    // Joins surrogate pairs: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone
    // surrogate has no UTF-8 form and becomes U+FFFD; the unit after it is then read on its own.
    std::string utf8FromUTF16BigEndian(std::size_t offset, std::size_t units) const
    {
        std::string out;
        out.reserve(units);
        for (std::size_t i = 0; i < units; ++i) {
            char32_t unit = static_cast<char32_t>(readUnsigned(offset + 2 * i, 2));
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
                char32_t next = static_cast<char32_t>(readUnsigned(offset + 2 * (i + 1), 2));
                if (next >= 0xDC00 && next < 0xE000) {
                    appendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                    ++i;
                    continue;
                }
            }
            appendUTF8(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
        }
        return out;
    }

    // A reference, so the bytes must outlive the reader.
    const Data& bytes_;
    std::size_t offsetSize_ = 0;
    std::size_t referenceSize_ = 0;
    std::size_t tableOffset_ = 0;
    // Equal to tableOffset_; payloads checked against it cannot reach into the offset table.
    std::size_t objectsEnd_ = 0;
    std::size_t objectCount_ = 0;
    std::vector<std::optional<PropertyList>> decoded_;
    std::vector<bool> inProgress_;
};

}

PropertyList PropertyList::readBinary(const Data& bytes)
{
    return BinaryReader(bytes).read();
}

// Input without the binary signature, empty input included, goes to the XML reader. The size is
// tested first because memcmp would read past shorter input.
PropertyList PropertyList::read(const Data& bytes)
{
    if (bytes.size() >= 6 && std::memcmp(bytes.data(), "bplist", 6) == 0)
        return readBinary(bytes);
    return readXML(bytes);
}

}
