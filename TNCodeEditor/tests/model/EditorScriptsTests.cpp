/*
 * Checks the JavaScript text that the host generates for the page, together with the small helpers
 * for numbers, themes and dropped identifiers. Long scripts are compared with files in the
 * expected folder, and short ones with literals. Any change to the generated text, even in
 * spacing, therefore needs the matching file or literal changed with it.
 */
#include "model/EditorScripts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace TNCodeEditor;

namespace {

std::string expected(const std::string& name)
{
    // Binary mode keeps line ends as they are on disk, so the comparison is byte for byte. A file
    // that cannot be opened fails the check below, and the test goes on with an empty text.
    std::ifstream file(std::string(ZELVO_SOURCE_DIR) + "/TNCodeEditor/tests/expected/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The first member is the title, worded so that it could not turn up in a script by chance;
// SetUpScripts searches for it.
const SyntaxHighlight smallSyntax { "Anything at all", "return { tokenizer: { root: [[/x/, 'zelvoText']] } };" };

}

TEST(EditorScripts, ThemeDefinitionsAreTheThirtyEightLinesDarkDefinedFirst)
{
    EXPECT_EQ(themeDefinitionsText(), expected("theme-definitions.txt"));
    auto& text = themeDefinitionsText();
    // 37 line breaks make 38 lines, because the last line has no break after it.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 37);
    EXPECT_LT(text.find("defineTheme('zelvoDarkTheme'"), text.find("defineTheme('zelvoLightTheme'"));
}

TEST(EditorScripts, LanguageRegistrationWrapsTheConfigurationUnderZelvoHTML)
{
    EXPECT_EQ(languageRegistrationText(smallSyntax), expected("language-registration.txt"));
}

TEST(EditorScripts, SetUpScripts)
{
    // Each field set here differs from its default, so a setting that the script ignored would
    // show up against the expected file.
    EditorSettings answers;
    answers.minimap = false;
    answers.scrollbar = false;
    answers.smoothCursor = true;
    answers.cursorBlink = CursorBlink::phase;
    answers.fontSize = 16;
    EditorSettings withSyntax;
    withSyntax.syntax = smallSyntax;
    struct Row {
        const char* description;
        EditorSettings settings;
        Theme theme;
        const char* file;
    } rows[] = {
        { "no delegate, light", {}, Theme::light, "setup-no-delegate-light.js" },
        { "a syntax: registration first, language option after the theme", withSyntax, Theme::light, "setup-syntax.js" },
        { "dark appearance", {}, Theme::dark, "setup-dark.js" },
        { "every other delegate answer changed", answers, Theme::light, "setup-answers.js" },
    };
    for (auto& row : rows) {
        auto script = setUpScript(row.settings, row.theme);
        EXPECT_EQ(script, expected(row.file)) << row.description;
        EXPECT_EQ(script.find("Anything at all"), std::string::npos) << row.description << ": the title never appears";
    }
}

// Complements the file comparison: it takes the default script, swaps one piece of text by hand
// and expects the same result from changing one setting. An unwanted change elsewhere in the
// script would fail the row.
TEST(EditorScripts, EachDelegateAnswerChangesOnlyItsPiece)
{
    auto base = setUpScript({}, Theme::light);
    struct Row {
        const char* description;
        void (*change)(EditorSettings&);
        const char* from;
        const char* to;
    } rows[] = {
        { "minimap", [](EditorSettings& s) { s.minimap = false; }, "minimap: { enabled: true }", "minimap: { enabled: false }" },
        { "scrollbar", [](EditorSettings& s) { s.scrollbar = false; }, "vertical: \"visible\"", "vertical: \"hidden\"" },
        { "smooth caret", [](EditorSettings& s) { s.smoothCursor = true; }, "cursorSmoothCaretAnimation: false", "cursorSmoothCaretAnimation: true" },
        { "blink smooth", [](EditorSettings& s) { s.cursorBlink = CursorBlink::smooth; }, "\"blink\"", "\"smooth\"" },
        { "blink phase", [](EditorSettings& s) { s.cursorBlink = CursorBlink::phase; }, "\"blink\"", "\"phase\"" },
        { "blink expand", [](EditorSettings& s) { s.cursorBlink = CursorBlink::expand; }, "\"blink\"", "\"expand\"" },
        { "blink solid", [](EditorSettings& s) { s.cursorBlink = CursorBlink::solid; }, "\"blink\"", "\"solid\"" },
        { "font size", [](EditorSettings& s) { s.fontSize = 9; }, "fontSize: 12}", "fontSize: 9}" },
        { "negative font size", [](EditorSettings& s) { s.fontSize = -3; }, "fontSize: 12}", "fontSize: -3}" },
    };
    for (auto& row : rows) {
        EditorSettings settings;
        row.change(settings);
        auto want = base;
        // If the default text is no longer in the script, find returns npos and replace throws
        // std::out_of_range, so an outdated row cannot pass unnoticed.
        want.replace(want.find(row.from), std::string(row.from).size(), row.to);
        EXPECT_EQ(setUpScript(settings, Theme::light), want) << row.description;
    }
}

TEST(EditorScripts, ThemeSwitchAndDropCursor)
{
    // The generated script tests for window.editor first, so it may be sent before the editor has
    // been created.
    EXPECT_EQ(themeSwitchScript(Theme::light),
        "(function(){\n    if (window.editor && window.editor.editor) {\n        monaco.editor.setTheme('zelvoLightTheme');\n    }\n})()");
    EXPECT_NE(themeSwitchScript(Theme::dark).find("setTheme('zelvoDarkTheme')"), std::string::npos);
    EXPECT_EQ(showDropCursorScript({ 120, 33.5 }), expected("drop-cursor.txt"));
    EXPECT_EQ(hideDropCursorScript(), "editor.hideDropCursor()");
}

// Whole numbers gain ".0", so 120 becomes "120.0", while a value in exponent form stays without a
// point, as in "1e+21". Negative zero keeps its sign, and a third needs 16 digits to read back as
// the same double.
TEST(EditorScripts, NumbersInShortestRoundTripFormWithAPoint)
{
    struct Row {
        double value;
        const char* text;
    } rows[] = {
        { 120, "120.0" }, { 33.5, "33.5" }, { 0, "0.0" }, { -0.0, "-0.0" }, { -4, "-4.0" }, { 0.1, "0.1" },
        { 1.0 / 3, "0.3333333333333333" }, { 1e21, "1e+21" }, { 1.5e-7, "1.5e-07" },
    };
    for (auto& row : rows)
        EXPECT_EQ(shortestNumber(row.value), row.text) << row.value;
}

// Lightness runs from 0 to 255 and the switch lies between 127 and 128, so both sides of the
// boundary are checked.
TEST(EditorScripts, ThemeFollowsTheWindowColoursLightness)
{
    EXPECT_EQ(themeForWindowLightness(0), Theme::dark);
    EXPECT_EQ(themeForWindowLightness(127), Theme::dark);
    EXPECT_EQ(themeForWindowLightness(128), Theme::light);
    EXPECT_EQ(themeForWindowLightness(255), Theme::light);
    EXPECT_EQ(editorThemeName(Theme::dark), "zelvoDarkTheme");
    EXPECT_EQ(editorThemeName(Theme::light), "zelvoLightTheme");
}

// Items are separated by line breaks and empty ones are skipped: "\nabc-2\nabc-3" gives "abc-2". A
// carriage return does not become part of the identifier, and a text with only empty items gives
// none.
TEST(EditorScripts, ResourceIdentifierIsTheFirstItemThatHasOne)
{
    struct Row {
        const char* description;
        const char* text;
        std::optional<std::string> identifier;
    } rows[] = {
        { "one item", "abc-1", "abc-1" },
        { "the first item has none, the second has one", "\nabc-2\nabc-3", "abc-2" },
        { "line ends of another system", "\r\nabc-4\r\n", "abc-4" },
        { "nothing", "", std::nullopt },
        { "only empty items", "\n\n", std::nullopt },
    };
    for (auto& row : rows)
        EXPECT_EQ(resourceIdentifier(row.text), row.identifier) << row.description;
}
