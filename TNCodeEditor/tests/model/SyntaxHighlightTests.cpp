/*
 * Checks how a language definition is read and how a theme turns its colours into rule text. Bytes
 * go to a scratch folder under the system's temporary directory and come back through
 * SyntaxHighlight, while printed theme lines are caught by a diagnostics sink. The
 * missing-resource case changes process-wide state: an environment variable, and the built-in
 * definition that stays in memory once read. It therefore has to run before any other case asks
 * for that definition.
 */
#include "TNCodeEditor/CodeEditorError.h"
#include "TNCodeEditor/SyntaxHighlight.h"
#include "TNCodeEditor/ZelvoLangTheme.h"

#include "Platform/Diagnostics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace TNCodeEditor;

namespace {

std::filesystem::path writeFile(const std::string& name, const std::string& bytes)
{
    auto folder = std::filesystem::temp_directory_path() / "TNCodeEditorTests";
    std::filesystem::create_directories(folder);
    auto path = folder / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its path is returned. Binary mode keeps bytes such as \xE9 exactly
    // as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::vector<std::string> printed(const ZelvoLangTheme& theme)
{
    std::vector<std::string> lines;
    // The sink collects lines only while this function runs, and each view is copied into a string
    // because the text behind it need not outlive the call.
    Platform::ScopedDiagnosticsSink sink([&](std::string_view line) { lines.emplace_back(line); });
    theme.printTheme();
    return lines;
}

}

// First in this program: the built-in definition is kept once read, and a failed read is not kept.
TEST(SyntaxHighlightResource, MissingResourceGivesTheTypedErrorAndALaterCallTriesAgain)
{
    auto empty = std::filesystem::temp_directory_path() / "TNCodeEditorTests" / "no-resources";
    std::filesystem::create_directories(empty);
    // The folder exists but holds no Languages folder, so the lookup fails on the definition file
    // itself and the error can be checked for that full path.
    setenv("ZELVO_RESOURCES_TNCODEEDITOR", empty.c_str(), 1);
    try {
        SyntaxHighlight::zelvoHTML();
        ADD_FAILURE() << "no error";
    } catch (const CodeEditorError& error) {
        EXPECT_EQ(error.file(), empty / "Languages" / "zelvoSyntax.js");
    }
    // The variable has to go before the second call, which then finds the real resource. A kept
    // failure would make that call throw again.
    unsetenv("ZELVO_RESOURCES_TNCODEEDITOR");
    EXPECT_EQ(SyntaxHighlight::zelvoHTML().title, "Zelvo HTML");
}

TEST(SyntaxHighlight, BuiltInDefinitionIsTheLanguageResource)
{
    auto& definition = SyntaxHighlight::zelvoHTML();
    EXPECT_EQ(definition.title, "Zelvo HTML");
    EXPECT_NE(definition.configuration.find("zelvoCommand"), std::string::npos);
    // Addresses are compared because two separate but equal definitions would pass a comparison of
    // their contents.
    EXPECT_EQ(&definition, &SyntaxHighlight::zelvoHTML()) << "made once";
}

TEST(SyntaxHighlight, FromFileReadsUTF8AndNamesTheFileOnFailure)
{
    auto good = writeFile("good.js", "return { tokenizer: {} }; // \xC3\xA9");
    auto syntax = SyntaxHighlight::fromFile("Mine", good);
    EXPECT_EQ(syntax.title, "Mine");
    EXPECT_EQ(syntax.configuration, "return { tokenizer: {} }; // \xC3\xA9");

    // Each row fails for a different reason: no file, a byte E9 that opens a three-byte sequence
    // but is followed by a quote, and a path that exists but is a folder.
    struct Row {
        const char* description;
        std::filesystem::path file;
    } rows[] = {
        { "missing", std::filesystem::temp_directory_path() / "TNCodeEditorTests" / "missing.js" },
        { "not UTF-8", writeFile("latin1.js", "return 'caf\xE9';") },
        { "a folder", std::filesystem::temp_directory_path() / "TNCodeEditorTests" },
    };
    for (auto& row : rows) {
        try {
            SyntaxHighlight::fromFile("x", row.file);
            ADD_FAILURE() << row.description << ": no error";
        } catch (const CodeEditorError& error) {
            EXPECT_EQ(error.file(), row.file) << row.description;
            EXPECT_NE(std::string(error.what()).find(row.file.string()), std::string::npos) << row.description;
        }
    }
}

TEST(ZelvoLangTheme, FreshThemePrintsFiveRulesInTheStandardRed)
{
    ZelvoLangTheme theme;
    EXPECT_EQ(printed(theme), (std::vector<std::string> {
                                  "{ token: 'zelvoCommand', foreground: '#ff0000' },",
                                  "{ token: 'zelvoCondition', foreground: '#ff0000' },",
                                  "{ token: 'zelvoVariable', foreground: '#ff0000' },",
                                  "{ token: 'zelvoParameter', foreground: '#ff0000' },",
                                  "{ token: 'zelvoText', foreground: '#ff0000' }",
                              }));
}

TEST(ZelvoLangTheme, RulesFollowTheColoursInCommandConditionVariableParameterTextOrder)
{
    ZelvoLangTheme theme;
    Platform::Color black { 0, 0, 0, 1 };
    theme.function = Platform::Color { 1, 0, 0, 1 };
    theme.condition = black;
    theme.variable = Platform::Color { 0, 0, 1, 1 };
    theme.parameter = black;
    theme.text = Platform::Color { 0, 1, 0, 1 };
    // The function colour feeds the zelvoCommand rule. The five rules come back as one string
    // joined by newlines, with no comma after the last.
    EXPECT_EQ(theme.themeText(),
        "{ token: 'zelvoCommand', foreground: '#ff0000' },\n"
        "{ token: 'zelvoCondition', foreground: '#000000' },\n"
        "{ token: 'zelvoVariable', foreground: '#0000ff' },\n"
        "{ token: 'zelvoParameter', foreground: '#000000' },\n"
        "{ token: 'zelvoText', foreground: '#00ff00' }");
}

TEST(ZelvoLangTheme, ColourText)
{
    // Each channel is clamped to 0..1, multiplied by 255 and cut to a whole number: 0.2 gives 51,
    // or 33 in hex, and 0.5 gives 127.5, cut to 127, or 7f. Rounding would give 80 instead.
    struct Row {
        const char* description;
        Platform::Color color;
        const char* text;
    } rows[] = {
        { "alpha 0 prints as the opaque colour", { 0.2, 0.4, 0.6, 0 }, "#336699" },
        { "opaque", { 0.2, 0.4, 0.6, 1 }, "#336699" },
        { "0.5 truncates to 7f", { 0, 0.5, 0, 1 }, "#007f00" },
        { "above 1 clamps to ff", { 1.2, 0, 0, 1 }, "#ff0000" },
        { "below 0 clamps to 00", { -0.5, 1, 1, 1 }, "#00ffff" },
        { "not a number reads as 0", { std::nan(""), 1, 0, 1 }, "#00ff00" },
    };
    for (auto& row : rows)
        EXPECT_EQ(ZelvoLangTheme::colorText(row.color), row.text) << row.description;
}

TEST(ZelvoLangTheme, AnnouncesEachChangeBeforeItTakesEffect)
{
    ZelvoLangTheme theme;
    std::vector<std::string> seen;
    // The callback reads the theme while the change is being announced, so it still sees the
    // default red. The black is visible only after the assignment returns.
    auto announcement = theme.objectWillChange.sink([&] { seen.push_back(ZelvoLangTheme::colorText(theme.variable.value())); });
    theme.variable = Platform::Color { 0, 0, 0, 1 };
    EXPECT_EQ(seen, std::vector<std::string> { "#ff0000" });
    EXPECT_EQ(ZelvoLangTheme::colorText(theme.variable.value()), "#000000");
}
