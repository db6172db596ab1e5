// A program of its own: the map loads once per process, here from a fixture written at start.
#include "QZOutlineView/FAMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using QZOutlineView::FAMap;

// The three codes f000, F000 and +f000 must parse to the same number, 0xf000, whose UTF-8 form is
// the bytes EF 80 80.
TEST(FAMapFixture, CodesInEitherCaseOrSignedGiveOneGlyph)
{
    const std::string glass = "\xEF\x80\x80";
    for (const char* name : { "fa-lower", "fa-upper", "fa-plus" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FAMap::intForIconNamed(name), 0xf000);
        EXPECT_EQ(FAMap::stringForIcon(name), glass);
        EXPECT_EQ(FAMap::fontAwesomeStringForHTML(std::string("<i class=\"fa ") + name + "\"></i>"), glass);
    }
    // The fixture also maps plain "fa", to f002, so this fails if the first class is looked up
    // instead of the first one starting with "fa-".
    EXPECT_EQ(FAMap::fontAwesomeStringForHTML("<i class=\"fa fa-x\"/>"), "\xEF\x80\x81");
    // A code that is no scalar value removes the snippet.
    EXPECT_EQ(FAMap::fontAwesomeStringForHTML("<i class=\"fa-surrogate\"/>"), "");
    EXPECT_EQ(FAMap::fontAwesomeStringFor("a<i class=\"fa-surrogate\"></i>b", {}).utf8(), "ab");
}

int main(int argc, char** argv)
{
    auto folder = std::filesystem::temp_directory_path() / ("QZOutlineView-fixture-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "iconMap.json") << R"({"fa-lower": "f000", "fa-upper": "F000", "fa-plus": "+f000", "fa": "f002",
        "fa-x": "f001", "fa-surrogate": "d800"})";
    // Must be set before the first lookup, because the map is never loaded a second time in this
    // process.
    setenv("ZELVO_RESOURCES_QZOUTLINEVIEW", folder.c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    // The result is kept so that the folder can be removed before the program returns it.
    int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(folder);
    return result;
}
