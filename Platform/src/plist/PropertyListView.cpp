/*
 * Gives access to a property list without building a tree of values. The constructor brings the
 * input into binary form and walks it once from the top object, with check() guarding against
 * cycles and depth and parse() recording kind, position and length in a slot per object. Accessors
 * then decode numbers straight from the bytes when asked. They repeat no bounds checks, so they
 * depend on that walk and on references to objects it has reached.
 */
#include "PropertyListView.h"

#include "BinaryFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Platform::plist::detail {

PropertyListView::PropertyListView(const Data& bytes)
{
    // The view outlives no caller's bytes: it reads its own copy.
    if (bytes.size() >= 6 && std::memcmp(bytes.data(), "bplist", 6) == 0)
        owned_ = bytes;
    else
        owned_ = PropertyList::writeBinary(PropertyList::readXML(bytes));
    // Taken once owned_ has its final content, because bytes_ points into its storage; changing
    // owned_ later would leave it dangling.
    bytes_ = owned_.data();
    size_ = owned_.size();

    BinaryTrailer trailer = readBinaryTrailer(bytes_, size_);
    offsetSize_ = trailer.offsetSize;
    referenceSize_ = trailer.referenceSize;
    tableOffset_ = trailer.tableOffset;
    objectsEnd_ = tableOffset_;
    // Sized once before the walk, as check() and parse() hold references to slots while they
    // recurse.
    slots_.resize(trailer.objectCount);
    top_ = static_cast<Ref>(trailer.topObject);
    // Validates what can be reached from the top object. Objects that nothing refers to are not
    // looked at, and their slots stay unfilled.
    check(top_, 0);
}

// The bounds-checked way to read, for table entries and references. Payloads go through
// unsignedAt() once requireBytes() has covered them.
std::uint64_t PropertyListView::readUnsigned(std::size_t offset, std::size_t length) const
{
    if (offset > size_ || size_ - offset < length)
        throw PropertyListError("a value runs past the end of the document");
    return unsignedAt(offset, length);
}

std::size_t PropertyListView::checkedReference(std::size_t offset) const
{
    std::uint64_t index = readUnsigned(offset, referenceSize_);
    if (index >= slots_.size())
        throw PropertyListError("reference to object " + std::to_string(index) + " of " + std::to_string(slots_.size()));
    return static_cast<std::size_t>(index);
}

std::size_t PropertyListView::count(std::size_t& offset, std::uint8_t marker) const
{
    return readObjectCount(bytes_, objectsEnd_, offset, marker);
}

void PropertyListView::requireBytes(std::size_t offset, std::size_t length) const
{
    requireObjectBytes(objectsEnd_, offset, length);
}

// State 1 means the object is being walked, 2 that it is done. Meeting 1 again means the object
// contains itself; meeting 2 is an ordinary shared reference, which costs no second walk.
void PropertyListView::check(std::size_t index, std::size_t depth)
{
    Slot& slot = slots_[index];
    if (slot.state == 2)
        return;
    if (slot.state == 1)
        throw PropertyListError("object " + std::to_string(index) + " contains itself");
    if (depth > PropertyList::maximumDepth)
        throw PropertyListError("objects nest too deep");
    slot.state = 1;
    std::uint64_t offset = readUnsigned(tableOffset_ + index * offsetSize_, offsetSize_);
    if (offset < 8 || offset >= objectsEnd_)
        throw PropertyListError("object " + std::to_string(index) + " lies outside the object area");
    parse(slot, static_cast<std::size_t>(offset), depth);
    slots_[index].state = 2;
}

// The meaning of offset, count and width in a slot depends on its kind, so a change here has to be
// matched in the accessors.
void PropertyListView::parse(Slot& slot, std::size_t offset, std::size_t depth)
{
    std::uint8_t marker = bytes_[offset++];
    std::uint8_t low = marker & 0x0F;
    switch (marker >> 4) {
    case 0x0:
        if (marker == 0x08 || marker == 0x09) {
            slot.kind = Kind::boolean;
            // A boolean has no payload; count holds its value as 1 or 0.
            slot.count = marker == 0x09;
            return;
        }
        break;
    case 0x1: {
        if (low > 4)
            break;
        std::size_t width = std::size_t(1) << low;
        requireBytes(offset, width);
        slot.offset = offset;
        slot.width = static_cast<std::uint8_t>(width);
        slot.kind = Kind::integer;
        if (width == 16) {
            // Written for values beyond the signed 64-bit range; the high half is then zero.
            std::uint64_t high = unsignedAt(offset, 8), value = unsignedAt(offset + 8, 8);
            if (high == 0) {
                // Marks values that need the unsigned type. From 2^63 upwards, the signed result
                // of integer() would be negative, so the kind tells the two readings apart.
                if (value > INT64_MAX)
                    slot.kind = Kind::bigInteger;
                return;
            }
            if (high == UINT64_MAX && value > INT64_MAX)
                return;
            throw PropertyListError("integer beyond 64 bits");
        }
        return;
    }
    case 0x2:
        if (low == 2 || low == 3) {
            std::size_t width = low == 2 ? 4 : 8;
            requireBytes(offset, width);
            slot.kind = Kind::real;
            slot.offset = offset;
            slot.width = static_cast<std::uint8_t>(width);
            return;
        }
        break;
    case 0x3:
        if (marker == 0x33) {
            requireBytes(offset, 8);
            slot.kind = Kind::date;
            slot.offset = offset;
            return;
        }
        break;
    case 0x4: {
        std::size_t length = count(offset, marker);
        requireBytes(offset, length);
        slot.kind = Kind::data;
        slot.offset = offset;
        slot.count = length;
        return;
    }
    case 0x5: {
        std::size_t length = count(offset, marker);
        requireBytes(offset, length);
        const std::uint8_t* text = bytes_ + offset;
        // ASCII text can later be read in place as UTF-8, which is why other bytes are refused
        // now.
        if (std::any_of(text, text + length, [](std::uint8_t c) { return c >= 0x80; }))
            throw PropertyListError("ASCII string with non-ASCII bytes");
        slot.kind = Kind::string;
        slot.offset = offset;
        slot.count = length;
        return;
    }
    case 0x6: {
        std::size_t units = count(offset, marker);
        // Tested by division so that units * 2 cannot wrap.
        if (units > objectsEnd_ / 2)
            throw PropertyListError("string length exceeds the document");
        requireBytes(offset, units * 2);
        std::string out;
        out.reserve(units);
        for (std::size_t i = 0; i < units; ++i) {
            char32_t unit = static_cast<char32_t>(unsignedAt(offset + 2 * i, 2));
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
                char32_t next = static_cast<char32_t>(unsignedAt(offset + 2 * (i + 1), 2));
                if (next >= 0xDC00 && next < 0xE000) {
                    // For D834 DD1E this is 0x10000 + (0x34 << 10) + 0x11E = 0x1D11E; the extra
                    // ++i skips the second half.
                    appendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                    ++i;
                    continue;
                }
            }
            appendUTF8(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
        }
        slot.kind = Kind::string;
        slot.converted = true;
        // For converted text, offset is an index into converted_ and not a byte position, so it is
        // taken before the push_back. The count is in UTF-8 bytes, not UTF-16 units.
        slot.offset = converted_.size();
        slot.count = out.size();
        converted_.push_back(std::move(out));
        return;
    }
    case 0x8: {
        std::size_t width = std::size_t(low) + 1;
        if (width > 8)
            break;
        requireBytes(offset, width);
        slot.kind = Kind::uid;
        slot.offset = offset;
        // For a UID, count holds the number of bytes, 1 to 8.
        slot.count = width;
        return;
    }
    case 0xA:
    case 0xC: {
        std::size_t length = count(offset, marker);
        if (length > objectsEnd_ / referenceSize_)
            throw PropertyListError("array length exceeds the document");
        requireBytes(offset, length * referenceSize_);
        slot.kind = Kind::array;
        // The slot keeps the position of the references; the loop just validates them and walks
        // the elements.
        slot.offset = offset;
        slot.count = length;
        for (std::size_t i = 0; i < length; ++i)
            check(checkedReference(offset + i * referenceSize_), depth + 1);
        return;
    }
    case 0xD: {
        std::size_t length = count(offset, marker);
        if (length > objectsEnd_ / (2 * referenceSize_))
            throw PropertyListError("dictionary length exceeds the document");
        requireBytes(offset, 2 * length * referenceSize_);
        slot.kind = Kind::dictionary;
        slot.offset = offset;
        slot.count = length;
        for (std::size_t i = 0; i < length; ++i) {
            std::size_t key = checkedReference(offset + i * referenceSize_);
            // The key has to be walked before its kind can be read.
            check(key, depth + 1);
            Slot& keySlot = slots_[key];
            if (keySlot.kind != Kind::string)
                throw PropertyListError("dictionary key that is no string");
            // UINT32_MAX means not numbered yet. try_emplace offers the current size as the next
            // number, so the first distinct key gets 0 and the second 1. If the text is already
            // known, its old number is returned, so separate string objects with equal text share
            // one.
            if (keySlot.keyNumber == UINT32_MAX)
                keySlot.keyNumber = keyNumbers_.try_emplace(string(static_cast<Ref>(key)), static_cast<std::uint32_t>(keyNumbers_.size())).first->second;
            check(checkedReference(offset + (length + i) * referenceSize_), depth + 1);
        }
        return;
    }
    default:
        break;
    }
    throw PropertyListError("unknown object marker " + std::to_string(marker));
}

// For a bigInteger slot this returns the bits of the unsigned value: 2^64 - 1 comes out as -1, so
// the caller has to go by the kind.
std::int64_t PropertyListView::integer(Ref ref) const
{
    const Slot& slot = slots_[ref];
    // One, two and four bytes are unsigned; eight bytes are signed; sixteen hold the value in their low half.
    if (slot.width == 16)
        return static_cast<std::int64_t>(unsignedAt(slot.offset + 8, 8));
    return static_cast<std::int64_t>(unsignedAt(slot.offset, slot.width));
}

double PropertyListView::real(Ref ref) const
{
    const Slot& slot = slots_[ref];
    // The width recorded by parse() tells a float from a double.
    if (slot.width == 4)
        return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(unsignedAt(slot.offset, 4))));
    return std::bit_cast<double>(unsignedAt(slot.offset, 8));
}

double PropertyListView::date(Ref ref) const { return std::bit_cast<double>(unsignedAt(slots_[ref].offset, 8)); }

// Compares the keys one by one, so the cost grows with the dictionary. The loop does not stop at a
// match: with duplicate keys the last one wins, as in PropertyList. Returns none for a missing
// key.
PropertyListView::Ref PropertyListView::member(Ref dictionary, std::string_view key) const
{
    Ref found = none;
    for (std::size_t i = 0, n = count(dictionary); i < n; ++i) {
        if (string(this->key(dictionary, i)) == key)
            found = value(dictionary, i);
    }
    return found;
}

// UINT32_MAX says that no dictionary reached by the walk uses this key, so a caller can skip
// searching for it.
std::uint32_t PropertyListView::keyNumber(std::string_view key) const
{
    auto found = keyNumbers_.find(key);
    return found == keyNumbers_.end() ? UINT32_MAX : found->second;
}

}
