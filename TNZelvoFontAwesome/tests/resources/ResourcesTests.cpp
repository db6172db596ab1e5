/*
 * Checks how the resource URLs are put together, first on a made-up folder and then on the
 * library's real one, whose font distribution is also read.
 */
#include "TNZelvoFontAwesome/Resources.h"

#include "Platform/FileWrapper.h"

#include <gtest/gtest.h>

using namespace TNZelvoFontAwesome;

TEST(Resources, PathComponentsWithoutTheFileSystem)
{
    // The components are appended as plain text, with no trailing slash even where the name stands
    // for a folder.
    auto folder = Platform::URL::fileURL("/nowhere/at/all/", Platform::URL::DirectoryHint::isDirectory);
    EXPECT_EQ(fontAwesome(folder).path(), "/nowhere/at/all/fontAwesome");
    EXPECT_EQ(fontAwesome_v4_7_0(folder).path(), "/nowhere/at/all/Font-Awesome-4.7.0");
    EXPECT_EQ(iconMap(folder).path(), "/nowhere/at/all/iconMap.json");
}

TEST(Resources, TheLibrarysFolder)
{
    auto resourceFolder = resources().fileSystemPath();
    EXPECT_EQ(resourceFolder.filename(), "TNZelvoFontAwesome");
    EXPECT_EQ(fontAwesomeDir_v4_7_0().fileSystemPath(), resourceFolder / "fontAwesome" / "Font-Awesome-4.7.0");
    EXPECT_EQ(iconMapURL().fileSystemPath(), resourceFolder / "iconMap.json");

    auto font = fontAwesomeFileWrapper_v4_7_0();
    ASSERT_NE(font, nullptr);
    std::vector<std::string> names;
    for (const auto& [name, child] : font->fileWrappers())
        names.push_back(name);
    // Compares order and number as well, so an extra entry at the top level fails too; these
    // children are what a site publishes.
    EXPECT_EQ(names, (std::vector<std::string> { "css", "fonts" }));
    // A reference into the tree that font owns, so font has to outlive it.
    const auto& fonts = font->fileWrappers().at("fonts")->fileWrappers();
    for (const char* file : { "fontawesome-webfont.ttf", "fontawesome-webfont.woff2", "FontAwesome.otf" })
        EXPECT_TRUE(fonts.contains(file)) << file;
}
