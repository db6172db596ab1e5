/*
 * Runs the lookups against the library's real icon map and checks both the results and the
 * diagnostic lines they write. The map loads on first use and stays for the process, so the FAMap
 * tests share it. Lines are captured afresh for each table row, by a sink that lasts as long as
 * the row's CapturedLines.
 */
#include "TNZelvoFontAwesome/FAMap.h"
#include "TNZelvoFontAwesome/Resources.h"

#include "Platform/Diagnostics.h"
#include "Platform/FileWrapper.h"
#include "Platform/JSONCoding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

using TNZelvoFontAwesome::FAMap;

namespace {

const std::string home = "\xEF\x80\x95"; // U+F015

/// The lines the library writes while it lives.
struct CapturedLines {
    std::mutex mutex;
    std::vector<std::string> lines;
    // Declared last so that it is built after the mutex and the vector and destroyed before them;
    // its callback uses both through this.
    Platform::ScopedDiagnosticsSink sink { [this](std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    } };
};

}

TEST(IconMap, GeneratedFromTheFontsCSS)
{
    auto wrapper = TNZelvoFontAwesome::iconMapFileWrapper();
    ASSERT_NE(wrapper, nullptr);
    // Decoded here independently of FAMap, so the file is checked apart from the loader.
    auto map = Platform::JSONDecoder().decode<std::map<std::string, std::string>>(*wrapper->regularFileContents());
    // The size comes first because operator[] below would add an entry for a missing name.
    EXPECT_EQ(map.size(), 786u);
    EXPECT_EQ(map["fa-home"], "f015");
    for (const char* alias : { "fa-close", "fa-remove", "fa-times" })
        EXPECT_EQ(map[alias], "f00d") << alias;
    for (const auto& [name, code] : map) {
        EXPECT_TRUE(name.starts_with("fa-")) << name;
        EXPECT_EQ(code.size(), 4u) << name;
        EXPECT_EQ(code.find_first_not_of("0123456789abcdef"), std::string::npos) << name << " " << code;
    }
    EXPECT_EQ(FAMap::iconMap().size(), 786u);
    EXPECT_EQ(FAMap::intForIconNamed("fa-home"), 0xf015);
    EXPECT_EQ(FAMap::stringForIcon("fa-times"), "\xEF\x80\x8D");
}

TEST(FAMap, GlyphOfOneSnippet)
{
    // The three outcomes are a glyph, nothing, and the snippet itself when it has no class
    // attribute. "fa-2x" begins with "fa-" but is no icon, so as the first such piece it gives
    // U+0000 and hides "fa-home".
    struct Row {
        const char* description;
        std::string snippet;
        std::optional<std::string> glyph;
    } rows[] = {
        { "the first fa- piece", R"(<i class="fa fa-home fa-2x"></i>)", home },
        { "fa-2x comes first and is looked up", R"(<i class="fa fa-2x fa-home"></i>)", std::string(1, '\0') },
        { "no fa- piece", R"(<i class="fa big"></i>)", std::nullopt },
        { "empty class", R"(<i class=""></i>)", std::nullopt },
        { "pieces split at single spaces", R"(<i class="fa  fa-home"></i>)", home },
        { "no class attribute", R"(<i title="fa-home"></i>)", R"(<i title="fa-home"></i>)" },
        { "not well-formed", R"(<i class="fa fa-home"></b>)", std::nullopt },
        { "not XML at all", "fa-home", std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        CapturedLines captured;
        EXPECT_EQ(FAMap::fontAwesomeStringForHTML(row.snippet), row.glyph);
        // The line is written before the snippet is parsed, so rejected snippets produce it too.
        EXPECT_EQ(captured.lines, std::vector<std::string> { "html " + row.snippet });
    }
}

TEST(FAMap, ExternalEntitiesAreNeverRead)
{
    auto folder = std::filesystem::path(ZELVO_BINARY_DIR) / "test-scratch" / "fa-entity";
    std::filesystem::create_directories(folder);
    auto secret = folder / "class.txt";
    // The file holds a real icon name, so an entity that was loaded into the class would show up
    // as the home glyph. The temporary stream closes at the end of this statement, which puts the
    // text on disk before the parsing.
    std::ofstream(secret) << "fa-home";
    std::string url = "file://" + secret.string();
    for (const std::string& snippet : {
             R"(<!DOCTYPE i [<!ENTITY c SYSTEM ")" + url + R"(">]><i class="&c;"></i>)",
             R"(<!DOCTYPE i [<!ENTITY c SYSTEM ")" + url + R"(">]><i class="fa">&c;</i>)",
             R"(<!DOCTYPE i SYSTEM ")" + url + R"("><i class="fa fa-times"></i>)",
         }) {
        SCOPED_TRACE(snippet);
        CapturedLines captured;
        auto glyph = FAMap::fontAwesomeStringForHTML(snippet);
        // Only the home glyph is ruled out; the third snippet, for one, has a class naming another
        // icon.
        EXPECT_NE(glyph, home);
    }
}

TEST(FAMap, TextWithSnippets)
{
    // lines counts the snippets found, replaced or not. The upper-case icon is found but stays,
    // because XML names are case-sensitive and CLASS is not class. In the last row the snippet
    // stops after "</b>", which leaves the i element open and the XML not well-formed.
    struct Row {
        const char* description;
        std::string text;
        std::string result;
        std::size_t lines;
    } rows[] = {
        { "one icon", R"(Go <i class="fa fa-home"></i> now)", "Go " + home + " now", 1 },
        { "two icons, words between", R"(<i class="fa fa-home"></i> and <I CLASS="fa fa-home"></I>!)", home + " and <I CLASS=\"fa fa-home\"></I>!", 2 },
        { "two lower-case icons", R"(a <i class="fa fa-home"></i> b <span class="fa-home"></span> c)", "a " + home + " b " + home + " c", 2 },
        { "no <", "plain words", "plain words", 0 },
        { "split over two lines", "Go <i class=\"fa fa-home\">\n</i> now", "Go <i class=\"fa fa-home\">\n</i> now", 0 },
        { "no glyph: left in place", "x <b>bold</b> y", "x <b>bold</b> y", 1 },
        { "a snippet ends at the first closing tag", R"(<i class="fa-home"><b></b></i>)", R"(<i class="fa-home"><b></b></i>)", 1 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        CapturedLines captured;
        EXPECT_EQ(FAMap::fontAwesomeStringFor(row.text), row.result);
        EXPECT_EQ(captured.lines.size(), row.lines);
        // Also shows that no error line was mixed in.
        for (const auto& line : captured.lines)
            EXPECT_TRUE(line.starts_with("html <")) << line;
    }
}
