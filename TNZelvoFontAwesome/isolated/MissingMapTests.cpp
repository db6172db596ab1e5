// A program of its own: the map loads once per process, here from a folder that does not exist.
#include "TNZelvoFontAwesome/FAMap.h"
#include "TNZelvoFontAwesome/Resources.h"

#include "Platform/Diagnostics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

using TNZelvoFontAwesome::FAMap;

TEST(FAMapMissing, OneErrorLineThenEveryLookupIsUnknown)
{
    std::mutex mutex;
    std::vector<std::string> lines;
    // Installed before the first lookup, since the load writes its error line only then.
    Platform::ScopedDiagnosticsSink sink([&](std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });
    EXPECT_EQ(FAMap::intForIconNamed("fa-home"), 0);
    EXPECT_EQ(FAMap::stringForIcon("fa-home"), std::string(1, '\0'));
    // An unknown icon still has a glyph text, the single byte U+0000, so the snippet is replaced
    // and not left in place.
    EXPECT_EQ(FAMap::fontAwesomeStringFor("Go <i class=\"fa fa-home\"></i>"), std::string("Go ") + '\0');
    EXPECT_TRUE(FAMap::iconMap().empty());

    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("error"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("no-such-folder/iconMap.json"), std::string::npos) << lines[0];
    int errors = 0;
    // The captured lines also hold the "html" line of the snippet above, so only those with
    // "error" are counted.
    for (const auto& line : lines)
        errors += line.find("error") != std::string::npos;
    EXPECT_EQ(errors, 1) << "reported once, at the first lookup";

    // These come after the count because each call reads the disk again and writes an error line
    // of its own.
    EXPECT_EQ(TNZelvoFontAwesome::iconMapFileWrapper(), nullptr);
    EXPECT_EQ(TNZelvoFontAwesome::fontAwesomeFileWrapper_v4_7_0(), nullptr);
}

int main(int argc, char** argv)
{
    setenv("ZELVO_RESOURCES_TNZELVOFONTAWESOME", ZELVO_SOURCE_DIR "/TNZelvoFontAwesome/tests/fixtures/no-such-folder", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
