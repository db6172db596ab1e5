/*
 * Feeds PropertyList and KeyedArchive with good, malformed and systematically damaged documents.
 * Binary input is assembled by hand: binaryList lays out objects, offset table and trailer, while
 * withTrailerField and nestedArrays build on it for particular defects. The fixtures hold the same
 * values in binary and XML form, and serve both to compare the two readers and as raw material for
 * the damage test. Bad input must end in PropertyListError and no other exception. The archive
 * test then follows CF$UID references from $top through the $objects array.
 */
#include "Platform/KeyedArchive.h"
#include "Platform/PropertyList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <TestSupport/Files.h>

using Platform::Data;
using Platform::KeyedArchive;
using Platform::PropertyList;
using Platform::PropertyListError;

namespace {

Data fixture(const std::string& name)
{
    return Platform::dataFromString(TestSupport::readFile(std::string(ZELVO_SOURCE_DIR) + "/Platform/tests/fixtures/" + name));
}

Data bytes(std::string_view text)
{
    return Data(text.begin(), text.end());
}

void appendBigEndian(std::string& out, std::uint64_t value, std::size_t width)
{
    // Writes the highest byte first: 0x0102 with width 2 gives 01, then 02. Testing i before
    // decrementing it lets the unsigned counter stop after index 0.
    for (std::size_t i = width; i-- > 0;)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A binary property list of the given objects (each its own bytes, references inside them `referenceSize`
// bytes wide), with offsets as wide as the document needs.
Data binaryList(const std::vector<std::string>& objects, std::uint64_t top = 0, std::uint8_t referenceSize = 1)
{
    // The layout is the 8-byte header, the objects, the offset table and a 32-byte trailer.
    // References inside the objects are indexes into the offset table, not byte positions.
    std::string out = "bplist00";
    std::vector<std::size_t> offsets;
    for (const std::string& object : objects) {
        // Offsets count from the start of the document, so the first object lies at 8, right after
        // the header.
        offsets.push_back(out.size());
        out += object;
    }
    // The objects end here, so this size is larger than any offset and a width that holds it holds
    // them all: below 256 bytes one byte is enough.
    const std::uint8_t offsetSize = out.size() < 0x100 ? 1 : out.size() < 0x10000 ? 2 : 4;
    std::size_t table = out.size();
    for (std::size_t offset : offsets)
        appendBigEndian(out, offset, offsetSize);
    // The trailer holds six zero bytes, the two widths of one byte each, and three 8-byte numbers:
    // object count, top object and table position. That is 6 + 2 + 24 = 32 bytes.
    out += std::string(6, '\0');
    out += static_cast<char>(offsetSize);
    out += static_cast<char>(referenceSize);
    appendBigEndian(out, objects.size(), 8);
    appendBigEndian(out, top, 8);
    appendBigEndian(out, table, 8);
    return bytes(out);
}

// A valid one-object document whose trailer field at `offset` (from the trailer's start) is replaced.
Data withTrailerField(std::size_t offset, std::uint64_t value, std::size_t width)
{
    // The integer 7 takes bytes 8 and 9, its one-byte offset table byte 10, and the trailer starts
    // at 11, for 43 bytes in total.
    Data list = binaryList({ "\x10\x07" });
    std::size_t trailer = list.size() - 32;
    // Overwrites the field in big-endian order. Within the trailer, the offset width is at 6, the
    // reference width at 7, the object count at 8 and the table position at 24.
    for (std::size_t i = 0; i < width; ++i)
        list[trailer + offset + i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
    return list;
}

// Arrays each holding the next, `depth` deep, with two-byte references.
Data nestedArrays(std::size_t depth)
{
    std::vector<std::string> objects;
    // Object i is a one-element array that refers to object i + 1; the last array refers to the
    // integer added after the loop, so the document has depth + 1 levels. Two-byte references
    // allow indexes above 255.
    for (std::size_t i = 0; i < depth; ++i) {
        std::string array = "\xA1";
        appendBigEndian(array, i + 1, 2);
        objects.push_back(array);
    }
    objects.push_back("\x10\x01");
    return binaryList(objects, 0, 2);
}

// Reading gives a list or PropertyListError, nothing else, and touches no memory it does not own (the
// sanitisers watch that).
void readOrRefuse(const Data& data)
{
    // Only PropertyListError is caught, so any other exception reaches the caller's
    // EXPECT_NO_THROW. When the first read refuses the data, the archive read is skipped.
    try {
        PropertyList::read(data);
        KeyedArchive::read(data);
    } catch (const PropertyListError&) {
    }
}

}

TEST(PropertyList, ReadsBothFormsAlike)
{
    for (const char* name : { "values.bplist", "values.xml.plist" }) {
        SCOPED_TRACE(name);
        PropertyList list = PropertyList::read(fixture(name));
        // Negative integers keep their sign (a known fault of other readers returns them as huge unsigned ones).
        EXPECT_EQ(list.member("negative")->integer(), -3);
        // This value does not fit a signed 64-bit integer, so it is fetched as an unsigned one.
        EXPECT_EQ(*list.member("largest")->get<std::uint64_t>(), UINT64_MAX);
        EXPECT_EQ(list.member("small")->integer(), 200);
        EXPECT_EQ(*list.member("real")->get<double>(), 0.5);
        EXPECT_EQ(*list.member("flag")->get<bool>(), true);
        EXPECT_EQ(*list.member("text")->get<std::string>(), "Grüße 😀");
        EXPECT_EQ(*list.member("bytes")->get<Data>(), (Data { 0x00, 0x01, 0xFE }));
        // 86401 seconds are one day and one second after the reference date.
        EXPECT_EQ(list.member("when")->get<Platform::Date>()->timeIntervalSinceReferenceDate, 86401);
        const auto& array = *list.member("list")->get<PropertyList::Array>();
        // Asserted, not just expected, because the next lines index into the array.
        ASSERT_EQ(array.size(), 3u);
        EXPECT_EQ(*array[1].get<std::string>(), "two");
        EXPECT_EQ(array[2].get<PropertyList::Array>()->front().integer(), 3);
    }
    // Compares the whole trees, which also covers members not looked up one by one above.
    EXPECT_EQ(PropertyList::read(fixture("values.bplist")), PropertyList::read(fixture("values.xml.plist")));
}

TEST(PropertyList, RefusesBrokenDocuments)
{
    std::string selfContaining = "\xA1\x00";
    // Each row pairs a description, printed on failure, with a document that must be refused. In
    // the dictionary cycle, object 0 is a dictionary with key 1 and value 2, and object 2 is an
    // array that refers back to object 0. The trailer rows start from a valid document and change
    // one field: a count of 2, for example, asks for two offsets where the table has one byte.
    const std::pair<const char*, Data> rows[] = {
        { "empty", Data() },
        { "not a property list", bytes("hello") },
        { "truncated binary", bytes("bplist00\x10\x07") },
        { "an array that contains itself", binaryList({ selfContaining }) },
        { "a cycle through a dictionary value", binaryList({ std::string("\xD1\x01\x02", 3), "\x51k", std::string("\xA1\x00", 2) }) },
        { "a reference outside the objects", binaryList({ std::string("\xA1\x05", 2) }) },
        { "a string longer than the document", binaryList({ "\x5F\x10\x7F" }) },
        { "a count of 2^64 - 1", binaryList({ "\xAF\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF" }) },
        { "a count whose length is no integer", binaryList({ "\x5F\x22\x00\x00\x00\x00" }) },
        { "a UTF-16 string cut short", binaryList({ "\x62\x00\x41" }) },
        { "an ASCII string with other bytes", binaryList({ "\x52\x41\xC3" }) },
        { "an integer beyond 64 bits", binaryList({ std::string("\x14", 1) + std::string(7, '\0') + "\x01" + std::string(8, '\0') }) },
        { "a real cut short", binaryList({ "\x23\x00\x00" }) },
        { "a top object outside the objects", binaryList({ "\x10\x07" }, 3) },
        { "a dictionary key that is no string", binaryList({ std::string("\xD1\x01\x01", 3), "\x10\x07" }) },
        { "an unknown marker", binaryList({ "\x70" }) },
        { "offsets of width 0", withTrailerField(6, 0, 1) },
        { "references of width 9", withTrailerField(7, 9, 1) },
        { "no objects", withTrailerField(8, 0, 8) },
        { "more objects than the limit", withTrailerField(8, PropertyList::maximumObjects + 1, 8) },
        { "more objects than the offset table holds", withTrailerField(8, 2, 8) },
        { "an offset table inside the trailer", withTrailerField(24, 1000, 8) },
        { "an offset table before the header's end", withTrailerField(24, 3, 8) },
        { "an offset into the offset table", [] {
             Data list = binaryList({ "\x10\x07" });
             list[10] = 10; // the table starts at 10: the object's offset now points at the table itself
             return list;
         }() },
        { "objects nested deeper than the limit", nestedArrays(PropertyList::maximumDepth + 2) },
        { "XML that does not parse", bytes("<plist><dict><key>a</key></plist>") },
        { "XML with a key but no value", bytes("<plist><dict><key>a</key></dict></plist>") },
        { "XML with a value where a key belongs", bytes("<plist><dict><string>a</string><true/></dict></plist>") },
        { "XML with two values in the plist", bytes("<plist><true/><false/></plist>") },
        { "XML with an unknown element", bytes("<plist><set/></plist>") },
        { "XML with text between elements", bytes("<plist><array>x<true/></array></plist>") },
        { "XML entities", bytes("<!DOCTYPE plist [<!ENTITY a \"aaaa\">]><plist><string>&a;&a;</string></plist>") },
        { "XML nested deeper than the limit", [] {
             // The closing tags match the opening ones, so the document is well formed and its
             // depth is what gets it refused.
             std::string nested = "<plist>";
             for (std::size_t i = 0; i < PropertyList::maximumDepth + 2; ++i)
                 nested += "<array>";
             for (std::size_t i = 0; i < PropertyList::maximumDepth + 2; ++i)
                 nested += "</array>";
             return bytes(nested + "</plist>");
         }() },
        { "XML integer with text", bytes("<plist><integer>12a</integer></plist>") },
        { "XML integer below the range", bytes("<plist><integer>-9223372036854775809</integer></plist>") },
        { "XML integer above the range", bytes("<plist><integer>18446744073709551616</integer></plist>") },
        { "XML real that is no number", bytes("<plist><real>1.5.2</real></plist>") },
        { "XML date out of range", bytes("<plist><date>2001-13-01T00:00:00Z</date></plist>") },
        { "XML date without its zone", bytes("<plist><date>2001-01-01T00:00:00</date></plist>") },
        { "XML data that is no base64", bytes("<plist><data>*</data></plist>") },
    };
    for (const auto& [description, data] : rows)
        EXPECT_THROW(PropertyList::read(data), PropertyListError) << description;

    // Accepted counterparts to the rows above: they show that the helpers build readable documents
    // and that the limits do not refuse too much.
    EXPECT_EQ(PropertyList::read(binaryList({ "\x10\x07" })).integer(), 7);
    // This many arrays plus the integer at the bottom make exactly maximumDepth levels.
    EXPECT_EQ(PropertyList::read(nestedArrays(PropertyList::maximumDepth - 1)).get<PropertyList::Array>()->size(), 1u);
    // The lowest signed 64-bit value is accepted, while the row one below it is refused.
    EXPECT_EQ(PropertyList::read(bytes("<plist><integer>-9223372036854775808</integer></plist>")).integer(), INT64_MIN);
    // Hexadecimal integers are read too: 0x1F is 16 + 15 = 31.
    EXPECT_EQ(PropertyList::read(bytes("<plist><integer>0x1F</integer></plist>")).integer(), 31);
}

TEST(PropertyList, SurvivesDamagedDocuments)
{
    // Every prefix and every byte changed in a few ways, of both forms: a list or PropertyListError each time.
    for (const char* name : { "values.bplist", "values.xml.plist" }) {
        const Data original = fixture(name);
        // An empty fixture would leave both loops with nothing to do, and the test would pass
        // without checking anything.
        ASSERT_FALSE(original.empty()) << name;
        // Starts with the empty prefix and stops one byte short of the full document.
        for (std::size_t length = 0; length < original.size(); ++length)
            EXPECT_NO_THROW(readOrRefuse(Data(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(length))));
        for (std::size_t i = 0; i < original.size(); ++i) {
            // Besides fixed values, flipping one low or one high bit gives bytes close to the
            // original, such as a neighbouring length or a different object type. The XOR yields
            // an int, hence the cast back below.
            for (int replacement : { 0x00, 0x0F, 0x7F, 0x80, 0xFF, original[i] ^ 0x01, original[i] ^ 0x10 }) {
                Data damaged = original;
                damaged[i] = static_cast<std::uint8_t>(replacement);
                EXPECT_NO_THROW(readOrRefuse(damaged)) << name << " byte " << i;
            }
        }
    }
}

TEST(PropertyList, SharesObjectsReferencedManyTimes)
{
    // Each array refers to the next one twice: expanded as a tree it would hold 2^40 leaves.
    std::vector<std::string> objects;
    // Object i is an array of two references, both to i + 1: object 0 holds 1 and 1, and object 39
    // holds 40 twice, which is the integer added last. The indexes stay small enough for one-byte
    // references.
    for (int i = 0; i < 40; ++i)
        objects.push_back(std::string("\xA2", 1) + static_cast<char>(i + 1) + static_cast<char>(i + 1));
    objects.push_back("\x10\x01");
    PropertyList list = PropertyList::read(binaryList(objects));
    const PropertyList* level = &list;
    // Goes down through the first element of each of the 40 arrays to reach the integer. The
    // pointers refer into list, which therefore has to stay alive.
    for (int i = 0; i < 40; ++i)
        level = &level->get<PropertyList::Array>()->front();
    EXPECT_EQ(level->integer(), 1);
}

TEST(KeyedArchive, ResolvesReferencesWithinBounds)
{
    // The CF$UID numbers index $objects from 0: 0 is $null, 1 the root dictionary, 2 the string
    // "key", 3 a wrapped string, 4 the dictionary class, 5 "dangling" and 6 the string class. With
    // seven objects, 99 points at nothing.
    const char* archive = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>$archiver</key><string>NSKeyedArchiver</string>
  <key>$version</key><integer>100000</integer>
  <key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>1</integer></dict></dict>
  <key>$objects</key><array>
    <string>$null</string>
    <dict>
      <key>$class</key><dict><key>CF$UID</key><integer>4</integer></dict>
      <key>NS.keys</key><array><dict><key>CF$UID</key><integer>2</integer></dict><dict><key>CF$UID</key><integer>5</integer></dict></array>
      <key>NS.objects</key><array><dict><key>CF$UID</key><integer>3</integer></dict><dict><key>CF$UID</key><integer>99</integer></dict></array>
      <key>self</key><dict><key>CF$UID</key><integer>1</integer></dict>
      <key>nothing</key><dict><key>CF$UID</key><integer>0</integer></dict>
      <key>count</key><integer>-2</integer>
    </dict>
    <string>key</string>
    <dict><key>$class</key><dict><key>CF$UID</key><integer>6</integer></dict><key>NS.string</key><string>value</string></dict>
    <dict><key>$classname</key><string>NSMutableDictionary</string><key>$classes</key><array><string>NSMutableDictionary</string><string>NSDictionary</string><string>NSObject</string></array></dict>
    <string>dangling</string>
    <dict><key>$classname</key><string>NSMutableString</string><key>$classes</key><array><string>NSMutableString</string><string>NSString</string></array></dict>
  </array>
</dict></plist>)";
    KeyedArchive keyed = KeyedArchive::read(bytes(archive));
    auto root = keyed.top("root");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->className(), "NSMutableDictionary");
    // Tests against the $classes list, so a superclass name matches as well as the class itself.
    EXPECT_TRUE(root->isKindOf("NSDictionary"));
    EXPECT_FALSE(root->isKindOf("NSArray"));
    // The pair whose value points outside the archive is left out.
    auto pairs = root->dictionary();
    ASSERT_TRUE(pairs);
    ASSERT_EQ(pairs->size(), 1u);
    EXPECT_EQ(pairs->front().first.string(), "key");
    // The value is object 3, a dictionary with a class and an NS.string member; string() returns
    // the text inside it.
    EXPECT_EQ(pairs->front().second.string(), "value");
    // This member is stored in place and not behind a reference, and member() handles both.
    EXPECT_EQ(root->member("count")->integer(), -2);
    // A reference to object 0, the $null entry, reads as absent, just like a member that was never
    // written.
    EXPECT_FALSE(root->member("nothing"));
    EXPECT_FALSE(root->member("missing"));
    // A reference back to itself is followed one step at a time.
    EXPECT_EQ(root->member("self")->member("self")->className(), "NSMutableDictionary");
    EXPECT_FALSE(keyed.top("other"));
    // A document that parses as a property list can still be refused as an archive: this one has
    // an empty $top and no $objects.
    EXPECT_THROW(KeyedArchive::read(bytes("<plist><dict><key>$top</key><dict/></dict></plist>")), PropertyListError);
}
