/*
 * Tests the colour-scale engine against small fixture scripts instead of the shipped one. Each
 * test points ZELVO_RESOURCES_TNTAILWIND at a folder and then builds a ColorJS, in that order,
 * because the constructor is what loads the script. Loading problems therefore surface at
 * construction and script problems when scale is called. Lines captures the diagnostics printed
 * meanwhile.
 */
#include "support/ScopedEnvironment.h"

#include <TNTailwind/theme/ColorJS.h>

#include <Platform/Diagnostics.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace TNTailwind;
using TNTailwind::testing::ScopedEnvironment;
using TNTailwind::testing::colorScriptFixture;
using Code = ColorJS::ColorJSError;

namespace {

struct Lines {
    // The list is declared before the sink that writes to it, so it is built first and destroyed
    // last. The sink holds this object's address, so a Lines must stay in place.
    std::vector<std::string> lines;
    Platform::ScopedDiagnosticsSink sink { [this](std::string_view line) { lines.emplace_back(line); } };
};

// Returns the code of the ColorJS error that body throws. Other exception types pass through to
// the test framework. When nothing is thrown the test is already marked as failed, and the code
// returned at the end merely satisfies the return type.
Code failure(const std::function<void()>& body)
{
    try {
        body();
    } catch (const ColorJS::Error& error) {
        return error.code();
    }
    ADD_FAILURE() << "no error";
    return Code::failedToLoadJS;
}

}

TEST(ColorJS, ReturnsTheElevenTextsInOrder)
{
    ScopedEnvironment resources("ZELVO_RESOURCES_TNTAILWIND", colorScriptFixture("eleven"));
    ColorJS engine;
    // The index counts from zero, so 3 puts the input text fourth among the eleven.
    auto colors = engine.scale("#123456", 3);
    EXPECT_EQ(colors, (std::vector<std::string> { "#f0f9ff", "#e0f2fe", "#bae6fd", "#123456", "#38bdf8", "#0ea5e9", "#0284c7",
                          "#0369a1", "#075985", "#0c4a6e", "#082f49" }));
}

TEST(ColorJS, FailuresOfTheScript)
{
    struct Row {
        const char* fixture;
        std::size_t lines;
        const char* firstLine; // a prefix
    };
    const Row rows[] = {
        { "no-function", 1, "TypeError" }, // each call prints the failed call and fails
        { "throws", 1, "Error: no scale for #123456" },
        { "not-strings", 0, "" },
        { "endless", 0, "" }, // stopped by the time limit
    };
    for (const auto& row : rows) {
        ScopedEnvironment resources("ZELVO_RESOURCES_TNTAILWIND", colorScriptFixture(row.fixture));
        Lines lines;
        ColorJS engine;
        EXPECT_EQ(failure([&] { engine.scale("#123456", 5); }), Code::failedToGenerateColors) << row.fixture;
        // Stops the test on a wrong count, so lines[0] below is read only when it exists.
        ASSERT_EQ(lines.lines.size(), row.lines) << row.fixture;
        if (row.lines) {
            EXPECT_TRUE(lines.lines[0].starts_with(row.firstLine)) << lines.lines[0];
        }
        // A failed call leaves the engine usable: the second call fails in the same way and adds
        // its own line, making two.
        if (std::string(row.fixture) == "no-function") {
            EXPECT_EQ(failure([&] { engine.scale("#123456", 5); }), Code::failedToGenerateColors);
            EXPECT_EQ(lines.lines.size(), 2u);
        }
    }
}

TEST(ColorJS, ConsoleLogPrintsATimestampedLine)
{
    ScopedEnvironment resources("ZELVO_RESOURCES_TNTAILWIND", colorScriptFixture("logs"));
    Lines lines;
    ColorJS engine;
    EXPECT_EQ(engine.scale("#abcdef", 0).size(), 11u);
    ASSERT_EQ(lines.lines.size(), 1u);
    // "yyyyMMdd'T'HHmmss.SSSS", a blank, the message.
    EXPECT_EQ(lines.lines[0].size(), 20u + 1 + std::string("scaling #abcdef").size()) << lines.lines[0];
    // The eight date digits fill positions 0 to 7, so the T stands at 8. Date, T, time, point and
    // fraction make 8 + 1 + 6 + 1 + 4 = 20 characters.
    EXPECT_EQ(lines.lines[0].substr(8, 1), "T");
    EXPECT_TRUE(lines.lines[0].ends_with(" scaling #abcdef"));
}

TEST(ColorJS, ACopyAnswersWithoutReadingTheScriptAgain)
{
    auto folder = std::filesystem::temp_directory_path() / ("colorjs-copy-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The test deletes its script, so it works on a copy in a folder named after the process and
    // leaves the fixture alone.
    std::filesystem::copy_file(colorScriptFixture("eleven") + "/color-processor.js", folder / "color-processor.js",
        std::filesystem::copy_options::overwrite_existing);
    ScopedEnvironment resources("ZELVO_RESOURCES_TNTAILWIND", folder.string());
    ColorJS source;
    // The folder must go after source has loaded the script and before copy is made; otherwise the
    // test could not tell a shared script from one read again.
    std::filesystem::remove_all(folder);
    ColorJS copy(&source);
    EXPECT_EQ(copy.scale("#010203", 0), source.scale("#010203", 0));
    // A newly loaded engine has to fail here, which proves that the copy above could not have read
    // the file either.
    EXPECT_EQ(failure([] { ColorJS fresh; }), Code::failedToLoadJS) << "the file is gone";
}

TEST(ColorJS, NoScriptFailsToLoad)
{
    ScopedEnvironment resources("ZELVO_RESOURCES_TNTAILWIND", "/nonexistent/folder");
    EXPECT_EQ(failure([] { ColorJS engine; }), Code::failedToLoadJS);
}
