/*
 * Round-trips property lists through the binary and XML writers and expects to get back what went
 * in. One test reads the output with PropertyList::read, one hands it to a Python script for an
 * outside opinion, and one covers infinities, which the XML writer must reject and the binary
 * writer must keep. The input is a fixture file or a document built here from boundary values.
 */
#include "Platform/PropertyList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using Platform::Data;
using Platform::PropertyList;

namespace {

// Binary mode keeps the bytes free of line-ending translation. A file that cannot be opened yields
// empty Data, not an error at this point.
Data fixture(const std::string& name)
{
    std::ifstream file(std::string(ZELVO_SOURCE_DIR) + "/Platform/tests/fixtures/" + name, std::ios::binary);
    return Data(std::istreambuf_iterator<char>(file), {});
}

PropertyList edgeValues()
{
    PropertyList::Array many;
    // 300 elements but seven distinct strings, "item 0" to "item 6", so the count exceeds one byte
    // and equal strings recur.
    for (int i = 0; i < 300; ++i)
        many.push_back(PropertyList(std::string("item ") + std::to_string(i % 7)));
    // The integers sit where the needed width changes: 255 fits one unsigned byte, 256 needs two,
    // 65536 more than two, 1 << 40 more than four. The largest value lies beyond the signed 64-bit
    // range.
    PropertyList::Dictionary dictionary {
        { "minusOne", PropertyList(std::int64_t(-1)) },
        { "smallest", PropertyList(std::numeric_limits<std::int64_t>::min()) },
        { "largest", PropertyList(std::numeric_limits<std::uint64_t>::max()) },
        { "widths", PropertyList(PropertyList::Array { PropertyList(std::int64_t(255)), PropertyList(std::int64_t(256)), PropertyList(std::int64_t(65536)), PropertyList(std::int64_t(1) << 40) }) },
        { "real", PropertyList(0.1) },
        { "flag", PropertyList(false) },
        { "text", PropertyList(std::string("Grüße 😀 & <tags>")) },
        { "empty", PropertyList(std::string()) },
        { "bytes", PropertyList(Data(100, 0xAB)) },
        { "when", PropertyList(Platform::Date { 611404200 }) },
        { "many", PropertyList(std::move(many)) },
        { "nothing", PropertyList(PropertyList::Array {}) },
        { "noKeys", PropertyList(PropertyList::Dictionary {}) },
        { "uid", PropertyList(PropertyList::UID { 70000 }) },
    };
    return PropertyList(std::move(dictionary));
}

}

TEST(PropertyListWriter, BothFormsReadBackEqual)
{
    for (const PropertyList& value : { edgeValues(), PropertyList::read(fixture("values.bplist")) }) {
        EXPECT_EQ(PropertyList::read(PropertyList::writeBinary(value)), value);
        EXPECT_EQ(PropertyList::read(PropertyList::writeXML(value)), value);
    }
}

TEST(PropertyListWriter, PlistlibReadsWhatWeWrite)
{
    auto folder = std::filesystem::temp_directory_path() / ("plist-writer-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The stream closes when the lambda returns, so the file is complete before its path enters
    // the command.
    auto write = [&](const std::string& name, const Data& bytes) {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return (folder / name).string();
    };
    // plistlib has no UIDs in XML: compare the fixture document, which has none.
    PropertyList document = PropertyList::read(fixture("values.bplist"));
    std::string reference = std::string(ZELVO_SOURCE_DIR) + "/Platform/tests/fixtures/values.bplist";
    std::string command = "/usr/bin/python3 " + std::string(ZELVO_SOURCE_DIR) + "/Platform/tests/fixtures/compare_property_lists.py " + reference + " "
        + write("ours.bplist", PropertyList::writeBinary(document)) + " " + write("ours.xml.plist", PropertyList::writeXML(document));
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::filesystem::remove_all(folder);
}

TEST(PropertyListWriter, NonFiniteRealsHaveNoXMLForm)
{
    EXPECT_THROW(PropertyList::writeXML(PropertyList(std::numeric_limits<double>::infinity())), Platform::PropertyListError);
    // Infinity can be compared with ==; a NaN would differ even from itself.
    EXPECT_EQ(PropertyList::read(PropertyList::writeBinary(PropertyList(-std::numeric_limits<double>::infinity()))), PropertyList(-std::numeric_limits<double>::infinity()));
}
