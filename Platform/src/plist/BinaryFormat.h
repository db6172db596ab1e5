#pragma once

// What the binary reader and the in-place view share: the header and trailer that locate a document's
// objects and the counts in object markers, read and checked in one place, and the UTF-8 writing of the
// format's UTF-16 strings.

#include "Platform/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace Platform::plist::detail {

struct BinaryTrailer {
    std::uint8_t offsetSize = 0, referenceSize = 0;
    std::size_t objectCount = 0, topObject = 0, tableOffset = 0;
};

/// The trailer of the binary document `bytes`, checked: integer sizes, object count and top object, and an
/// offset table that lies inside the document. Throws PropertyListError.
inline BinaryTrailer readBinaryTrailer(const std::uint8_t* bytes, std::size_t size)
{
    static constexpr std::size_t headerLength = 8, trailerLength = 32;
    if (size < headerLength + trailerLength || std::memcmp(bytes, "bplist00", headerLength) != 0)
        throw PropertyListError("not a binary property list");
    std::size_t trailer = size - trailerLength;
    auto readUnsigned = [&](std::size_t offset) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < 8; ++i)
            value = (value << 8) | bytes[offset + i];
        return value;
    };
    BinaryTrailer result;
    result.offsetSize = bytes[trailer + 6];
    result.referenceSize = bytes[trailer + 7];
    std::uint64_t objectCount = readUnsigned(trailer + 8);
    std::uint64_t topObject = readUnsigned(trailer + 16);
    std::uint64_t tableOffset = readUnsigned(trailer + 24);
    if (result.offsetSize < 1 || result.offsetSize > 8 || result.referenceSize < 1 || result.referenceSize > 8)
        throw PropertyListError("invalid integer sizes in the trailer");
    if (objectCount == 0 || objectCount > PropertyList::maximumObjects || topObject >= objectCount)
        throw PropertyListError("invalid object count or top object");
    if (tableOffset < headerLength || tableOffset > trailer || (trailer - tableOffset) / result.offsetSize < objectCount)
        throw PropertyListError("the offset table lies outside the document");
    result.objectCount = static_cast<std::size_t>(objectCount);
    result.topObject = static_cast<std::size_t>(topObject);
    result.tableOffset = static_cast<std::size_t>(tableOffset);
    return result;
}

/// Throws unless `length` bytes from `offset` lie inside the object area, which ends at `objectsEnd`.
inline void requireObjectBytes(std::size_t objectsEnd, std::size_t offset, std::size_t length)
{
    if (offset > objectsEnd || objectsEnd - offset < length)
        throw PropertyListError("an object runs past the object area");
}

/// The count in a marker's low nibble, or in the integer object that follows at `offset` when the nibble is 15
/// (`offset` then moves past it). Throws PropertyListError.
inline std::size_t readObjectCount(const std::uint8_t* bytes, std::size_t objectsEnd, std::size_t& offset, std::uint8_t marker)
{
    std::size_t value = marker & 0x0F;
    if (value != 0x0F)
        return value;
    requireObjectBytes(objectsEnd, offset, 1);
    std::uint8_t lengthMarker = bytes[offset];
    if ((lengthMarker & 0xF0) != 0x10 || (lengthMarker & 0x0F) > 3)
        throw PropertyListError("invalid object length");
    std::size_t width = std::size_t(1) << (lengthMarker & 0x0F);
    requireObjectBytes(objectsEnd, offset + 1, width);
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < width; ++i)
        length = (length << 8) | bytes[offset + 1 + i];
    offset += 1 + width;
    if (length > objectsEnd)
        throw PropertyListError("object length exceeds the document");
    return static_cast<std::size_t>(length);
}

inline void appendUTF8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}
