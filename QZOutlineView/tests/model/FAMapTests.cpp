/*
 * Checks how FAMap finds icon codes by name and turns icon snippets inside a text into glyphs set
 * in the icon font. The helper marked flattens an attributed text into one string, with brackets
 * around what carries the icon font, so a table row can compare text and fonts together. Snippets
 * that name no known icon are expected back as written.
 */
#include "QZOutlineView/FAMap.h"

#include <gtest/gtest.h>

using QZOutlineView::FAMap;

namespace {

/// The text as UTF-8 with each icon-font run in brackets.
std::string marked(const Platform::AttributedText& text)
{
    std::string result;
    text.enumerateAttributes({ 0, text.length() }, [&](const Platform::AttributedText::Attributes& attributes, Platform::AttributedText::Range range) {
        // Ranges count UTF-16 units, so the piece is cut before it becomes UTF-8. A run without a
        // font counts as plain.
        std::string piece = Platform::utf8FromUTF16(std::u16string_view(text.string()).substr(range.location, range.length));
        bool icon = attributes.font && attributes.font->name == FAMap::fontName;
        result += icon ? "[" + piece + "]" : piece;
    });
    return result;
}

}

TEST(FAMap, GeneratedMapHasTheFontsCodes)
{
    EXPECT_EQ(FAMap::intForIconNamed("fa-glass"), 0xf000);
    EXPECT_EQ(FAMap::intForIconNamed("fa-home"), 0xf015);
    EXPECT_EQ(FAMap::intForIconNamed("fa-no-such-icon"), 0);
    // Code 0 becomes a string holding one null character, not an empty string, hence the explicit
    // length of 1.
    EXPECT_EQ(FAMap::stringForIcon("fa-no-such-icon"), std::string(1, '\0'));
}

TEST(FAMap, SnippetsBecomeGlyphsInTheIconFont)
{
    // The glyphs as UTF-8: 0xf015, the code of fa-home, is EF 80 95.
    const std::string home = "\xEF\x80\x95", star = "\xEF\x80\x85";
    struct Row {
        const char* description;
        std::string text;
        std::string expected;
    } rows[] = {
        { "plain text stays plain", "Home page", "Home page" },
        { "two snippets, only the glyphs in the icon font", "<i class=\"fa fa-home\"></i> and <i class=\"fa fa-star\"></i>!",
            "[" + home + "] and [" + star + "]!" },
        { "the first piece with the prefix counts", "<i class=\"fa fa-star fa-home\"></i>", "[" + star + "]" },
        { "letter case of the tags is ignored", "<I class=\"fa-home\"></I>x", "[" + home + "]x" },
        { "an unknown name keeps the snippet", "a <i class=\"fa fa-nothing\"></i>", "a <i class=\"fa fa-nothing\"></i>" },
        { "no piece with the prefix keeps the snippet", "<i class=\"fa\"></i>", "<i class=\"fa\"></i>" },
        { "a snippet that is no XML stays", "<i class=fa-home></i>", "<i class=fa-home></i>" },
        { "an external entity leaves the text as written", "<!DOCTYPE i [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><i class=\"fa\">&e;</i>",
            "<!DOCTYPE i [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><i class=\"fa\">&e;</i>" },
        { "a snippet without a class is kept in the icon font", "<b>x</b> y", "[<b>x</b>] y" },
        { "snippets do not cross lines", "<i class=\"fa-home\">\n</i>", "<i class=\"fa-home\">\n</i>" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // Empty attributes leave plain runs without a font, so only the icon font can produce
        // brackets.
        EXPECT_EQ(marked(FAMap::fontAwesomeStringFor(row.text, {})), row.expected);
    }
}

TEST(FAMap, GlyphRangesCountUTF16Units)
{
    // "😀" takes two units, so the glyph starts at 3.
    Platform::AttributedText::Attributes sans;
    sans.font = Platform::AttributedText::Font { "Sans", 11, 0 };
    auto text = FAMap::fontAwesomeStringFor("😀 <i class=\"fa-home\"></i>", sans);
    // Two units for the emoji, one for the space and one for the glyph.
    ASSERT_EQ(text.length(), 4u);
    std::vector<std::pair<std::size_t, std::string>> runs;
    text.enumerateAttributes({ 0, text.length() }, [&](const Platform::AttributedText::Attributes& attributes, Platform::AttributedText::Range range) {
        runs.emplace_back(range.location, attributes.font->name);
        // The glyph changes the font's name but keeps the size of the text around it.
        EXPECT_EQ(attributes.font->pointSize, 11);
    });
    EXPECT_EQ(runs, (std::vector<std::pair<std::size_t, std::string>> { { 0, "Sans" }, { 3, "FontAwesome" } }));
}
