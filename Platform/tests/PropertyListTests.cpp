#include "Platform/KeyedArchive.h"
#include "Platform/PropertyList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using Platform::Data;
using Platform::KeyedArchive;
using Platform::PropertyList;
using Platform::PropertyListError;

namespace {

Data fixture(const std::string& name)
{
    std::ifstream file(std::string(ZELVO_SOURCE_DIR) + "/Platform/tests/fixtures/" + name, std::ios::binary);
    return Data(std::istreambuf_iterator<char>(file), {});
}

Data bytes(std::string_view text)
{
    return Data(text.begin(), text.end());
}

// A binary property list of the given objects (each its own bytes), one-byte offsets and references.
Data binaryList(const std::vector<std::string>& objects, std::uint8_t top = 0)
{
    std::string out = "bplist00";
    std::vector<std::uint8_t> offsets;
    for (const std::string& object : objects) {
        offsets.push_back(static_cast<std::uint8_t>(out.size()));
        out += object;
    }
    std::size_t table = out.size();
    for (std::uint8_t offset : offsets)
        out += static_cast<char>(offset);
    out += std::string(6, '\0');
    out += '\1';
    out += '\1';
    auto number = [&](std::uint64_t value) {
        for (int shift = 56; shift >= 0; shift -= 8)
            out += static_cast<char>((value >> shift) & 0xFF);
    };
    number(objects.size());
    number(top);
    number(table);
    return bytes(out);
}

}

TEST(PropertyList, ReadsBothFormsAlike)
{
    for (const char* name : { "values.bplist", "values.xml.plist" }) {
        SCOPED_TRACE(name);
        PropertyList list = PropertyList::read(fixture(name));
        // Negative integers keep their sign (a known fault of other readers returns them as huge unsigned ones).
        EXPECT_EQ(list.member("negative")->integer(), -3);
        EXPECT_EQ(*list.member("largest")->get<std::uint64_t>(), UINT64_MAX);
        EXPECT_EQ(list.member("small")->integer(), 200);
        EXPECT_EQ(*list.member("real")->get<double>(), 0.5);
        EXPECT_EQ(*list.member("flag")->get<bool>(), true);
        EXPECT_EQ(*list.member("text")->get<std::string>(), "Grüße 😀");
        EXPECT_EQ(*list.member("bytes")->get<Data>(), (Data { 0x00, 0x01, 0xFE }));
        EXPECT_EQ(list.member("when")->get<Platform::Date>()->timeIntervalSinceReferenceDate, 86401);
        const auto& array = *list.member("list")->get<PropertyList::Array>();
        ASSERT_EQ(array.size(), 3u);
        EXPECT_EQ(*array[1].get<std::string>(), "two");
        EXPECT_EQ(array[2].get<PropertyList::Array>()->front().integer(), 3);
    }
    EXPECT_EQ(PropertyList::read(fixture("values.bplist")), PropertyList::read(fixture("values.xml.plist")));
}

TEST(PropertyList, RefusesBrokenDocuments)
{
    std::string selfContaining = "\xA1\x00";
    const std::pair<const char*, Data> rows[] = {
        { "empty", Data() },
        { "not a property list", bytes("hello") },
        { "truncated binary", bytes("bplist00\x10\x07") },
        { "an array that contains itself", binaryList({ selfContaining }) },
        { "a reference outside the objects", binaryList({ std::string("\xA1\x05", 2) }) },
        { "a string longer than the document", binaryList({ "\x5F\x10\x7F" }) },
        { "a top object outside the objects", binaryList({ "\x10\x07" }, 3) },
        { "a dictionary key that is no string", binaryList({ std::string("\xD1\x01\x01", 3), "\x10\x07" }) },
        { "an unknown marker", binaryList({ "\x70" }) },
        { "XML that does not parse", bytes("<plist><dict><key>a</key></plist>") },
        { "XML with a key but no value", bytes("<plist><dict><key>a</key></dict></plist>") },
        { "XML entities", bytes("<!DOCTYPE plist [<!ENTITY a \"aaaa\">]><plist><string>&a;&a;</string></plist>") },
        { "XML integer with text", bytes("<plist><integer>12a</integer></plist>") },
        { "XML integer below the range", bytes("<plist><integer>-9223372036854775809</integer></plist>") },
    };
    for (const auto& [description, data] : rows)
        EXPECT_THROW(PropertyList::read(data), PropertyListError) << description;

    EXPECT_EQ(PropertyList::read(binaryList({ "\x10\x07" })).integer(), 7);
    EXPECT_EQ(PropertyList::read(bytes("<plist><integer>-9223372036854775808</integer></plist>")).integer(), INT64_MIN);
    EXPECT_EQ(PropertyList::read(bytes("<plist><integer>0x1F</integer></plist>")).integer(), 31);
}

TEST(PropertyList, SharesObjectsReferencedManyTimes)
{
    // Each array refers to the next one twice: expanded as a tree it would hold 2^40 leaves.
    std::vector<std::string> objects;
    for (int i = 0; i < 40; ++i)
        objects.push_back(std::string("\xA2", 1) + static_cast<char>(i + 1) + static_cast<char>(i + 1));
    objects.push_back("\x10\x01");
    PropertyList list = PropertyList::read(binaryList(objects));
    const PropertyList* level = &list;
    for (int i = 0; i < 40; ++i)
        level = &level->get<PropertyList::Array>()->front();
    EXPECT_EQ(level->integer(), 1);
}

TEST(KeyedArchive, ResolvesReferencesWithinBounds)
{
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
    EXPECT_TRUE(root->isKindOf("NSDictionary"));
    EXPECT_FALSE(root->isKindOf("NSArray"));
    // The pair whose value points outside the archive is left out.
    auto pairs = root->dictionary();
    ASSERT_TRUE(pairs);
    ASSERT_EQ(pairs->size(), 1u);
    EXPECT_EQ(pairs->front().first.string(), "key");
    EXPECT_EQ(pairs->front().second.string(), "value");
    EXPECT_EQ(root->member("count")->integer(), -2);
    EXPECT_FALSE(root->member("nothing"));
    EXPECT_FALSE(root->member("missing"));
    // A reference back to itself is followed one step at a time.
    EXPECT_EQ(root->member("self")->member("self")->className(), "NSMutableDictionary");
    EXPECT_FALSE(keyed.top("other"));
    EXPECT_THROW(KeyedArchive::read(bytes("<plist><dict><key>$top</key><dict/></dict></plist>")), PropertyListError);
}
