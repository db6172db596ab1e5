// A program of its own: the map loads once per process, here from a folder that does not exist.
#include "QZOutlineView/FAMap.h"
#include "QZOutlineView/Resources.h"

#include "Platform/Diagnostics.h"

#include <gtest/gtest.h>

#include <cstdlib>

using QZOutlineView::FAMap;

// All checks share one test because the error line comes only with the first lookup in the
// process.
TEST(FAMapMissing, OneErrorLineThenEveryLookupIsUnknown)
{
    std::vector<std::string> lines;
    // The sink has to be in place before that first lookup, or the line would go elsewhere and the
    // count below would be 0.
    Platform::ScopedDiagnosticsSink sink([&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(FAMap::intForIconNamed("fa-home"), 0);
    EXPECT_EQ(FAMap::stringForIcon("fa-home"), std::string(1, '\0'));
    // With an empty map no name is known, so the snippet stays in the title as written.
    EXPECT_EQ(FAMap::fontAwesomeStringFor("Go <i class=\"fa fa-home\"></i>", {}).utf8(), "Go <i class=\"fa fa-home\"></i>");
    EXPECT_TRUE(FAMap::iconMap().empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("error"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("no-such-folder/iconMap.json"), std::string::npos) << lines[0];
}

int main(int argc, char** argv)
{
    setenv("ZELVO_RESOURCES_QZOUTLINEVIEW", "/nonexistent/no-such-folder", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
