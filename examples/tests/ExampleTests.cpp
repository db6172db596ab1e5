// Runs the example program as a user would, on the sample template and on a broken one.
#include <Platform/JSONCoding.h>
#include <TNZelvoIL/TNTemplate.h>
#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace {

using TestSupport::readFile;

// Runs the built ZelvoTemplateExample program through a shell and checks its exit status and the
// text on both of its output streams. The tests go through runExample, which fills an Outcome;
// status stays -1 when the pipe cannot be opened or the run does not end in a normal exit. Inputs
// are the files in examples/sample or small templates and contexts that a test writes just before
// the run. A test that compares the joined output whole also demands that standard error is
// silent.
struct Outcome {
    int status = -1;
    std::string output; ///< standard output, then standard error
    std::string standardOutput;
    std::string standardError;
};

std::filesystem::path sample(const char* name)
{
    return std::filesystem::path(ZELVO_SOURCE_DIR) / "examples" / "sample" / name;
}

// Dates are written in the locale and time zone of the environment: both are pinned.
Outcome runExample(const std::string& arguments)
{
    TestSupport::ScratchFolder folder;
    // The pipe carries standard output alone, so standard error goes through a file to be kept
    // apart.
    std::filesystem::path errors = folder / "stderr";
    // The shell splits the arguments at spaces, which lets one string carry several; paths in it
    // must hold no spaces or shell characters. The two variables are set for this command alone,
    // not for the test process.
    std::string command = "LC_ALL=en_US TZ=Europe/Zurich " + std::string(ZELVO_BINARY_DIR) + "/bin/ZelvoTemplateExample " + arguments
        + " 2>" + errors.string();
    Outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return outcome;
    std::array<char, 4096> buffer;
    // Appending by count keeps zero bytes and needs no terminator; a count of 0 means the program
    // has closed its output.
    for (std::size_t count; (count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        outcome.standardOutput.append(buffer.data(), count);
    // Waits for the program to end, so the error file is complete when it is read below. Closing
    // before the loop has drained the pipe would lose output.
    int status = ::pclose(pipe);
    // pclose gives a wait status, not the exit code itself, so the code has to be extracted.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.standardError = readFile(errors);
    outcome.output = outcome.standardOutput + outcome.standardError;
    return outcome;
}

}

TEST(ZelvoTemplateExample, PrintsTheILOfTheSample)
{
    Outcome outcome = runExample(sample("template.html").string());
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    // Reading the text back as a template checks the content of the IL, not its layout.
    TNZelvoIL::TNTemplate compiled = Platform::JSONDecoder().decode<TNZelvoIL::TNTemplate>(outcome.output);
    EXPECT_EQ(compiled.converter().version, "1");
    EXPECT_GT(compiled.segments().size(), 10u);
}

TEST(ZelvoTemplateExample, RendersTheSampleAgainstItsContext)
{
    Outcome outcome = runExample(sample("template.html").string() + " " + sample("context.json").string());
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    // No mode is passed, so output.html has to hold what publish mode renders.
    EXPECT_EQ(outcome.output, readFile(sample("output.html")));
}

TEST(ZelvoTemplateExample, ReportsAMistakeWithItsPosition)
{
    std::filesystem::path broken = std::filesystem::temp_directory_path() / "zelvo-example-broken.html";
    std::ofstream(broken) << "<p>\n{{#if a}}unclosed\n";
    Outcome outcome = runExample(broken.string());
    std::filesystem::remove(broken);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.output.find("line 3 col 1"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("The block opened at line 2 col 1 (\"{{#if\") is not closed."), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("Instead, I was expecting to see one of the following:"), std::string::npos);
}

TEST(ZelvoTemplateExample, ExitStatusAndMessagesOfEachMisuse)
{
    TestSupport::ScratchFolder folder;
    std::string deep;
    for (int level = 0; level < 20'000; ++level)
        deep += "{\"a\":";
    // One closing brace per level makes the JSON well formed, so only its depth can be refused.
    deep += "1" + std::string(20'000, '}');
    auto file = [&](const char* name, const std::string& content) { return folder.write(name, content).string(); };
    std::string page = file("page.html", "<p>{{ title }}</p>");
    // Asks for 20000 passes; the limit stops at 10000, hence the 10000 letters expected below with
    // status 0.
    std::string looping = file("loop.html", "{{#repeat 20000}}x{{/repeat}}");
    std::string values = file("values.json", R"({"title": "Welcome"})");
    struct Row {
        const char* description;
        std::string arguments;
        int status;
        std::string standardOutput;
        std::string inStandardError;
    };
    // Rows with status 2 end at the argument check, before a file is opened; those with status 1
    // fail while reading or parsing one.
    const Row rows[] {
        { "help", "--help", 0, "usage: ", "" },
        { "no argument", "", 2, "", "usage: " },
        { "unknown mode", page + " " + values + " bogus", 2, "", "unknown mode \"bogus\"" },
        { "modes are lower case", page + " " + values + " EDIT", 2, "", "unknown mode \"EDIT\"" },
        { "a folder as the template", folder.path.string(), 1, "", folder.path.string() + ": is a folder, not a file" },
        { "a missing template", (folder / "none.html").string(), 1, "", "none.html: cannot be read" },
        { "an empty context", page + " " + file("empty.json", ""), 1, "", "empty.json: not a JSON object of property values" },
        { "a broken context", page + " " + file("broken.json", "{\"title\": "), 1, "", "broken.json: not a JSON object of property values" },
        { "a context that is a list", page + " " + file("list.json", "[1]"), 1, "", "list.json: not a JSON object of property values" },
        { "a context nested 20 000 deep", page + " " + file("deep.json", deep), 1, "", "nested deeper than 512" },
        { "a render limit goes to standard error", looping + " " + file("none.json", "{}"), 0, std::string(10'000, 'x'),
            "Template loop longer than 10000 passes" },
        { "the HTML alone on standard output", page + " " + values + " preview", 0, "<p>Welcome</p>", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        Outcome outcome = runExample(row.arguments);
        EXPECT_EQ(outcome.status, row.status) << outcome.output;
        // A successful render must match exactly. Usage text starts with the program's path and
        // failed runs are judged by status and message, so there the expected text is only a
        // prefix, and an empty one accepts anything.
        if (row.status == 0 && !row.standardOutput.starts_with("usage"))
            EXPECT_EQ(outcome.standardOutput, row.standardOutput);
        else
            EXPECT_TRUE(outcome.standardOutput.starts_with(row.standardOutput)) << outcome.standardOutput;
        // An empty expectation means silence; searching for an empty text would succeed on any
        // output.
        if (row.inStandardError.empty())
            EXPECT_EQ(outcome.standardError, "");
        else
            EXPECT_NE(outcome.standardError.find(row.inStandardError), std::string::npos) << outcome.standardError;
    }
}

TEST(ZelvoTemplateExample, ShowsTheLinesAroundASyntaxError)
{
    TestSupport::ScratchFolder folder;
    // The template ends with a line feed, as almost every file does.
    auto broken = folder.write("broken.html", "<div>\n  <p>{{ price * }}</p>\n</div>\n<footer>end</footer>\n");
    Outcome outcome = runExample(broken.string());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.standardError.find(broken.string() + ": TemplateError: Syntax error at line 2 col 17:\n\n"
                  "1  <div>\n"
                  "2    <p>{{ price * }}</p>\n"
                  "                   ^\n"
                  "3  </div>\n"
                  "4  <footer>end</footer>\n"
                  "Unexpected \"}}\". Instead, I was expecting to see one of the following:"),
        std::string::npos)
        << outcome.standardError;
}

TEST(ZelvoTemplateExample, ComponentsShowContentsPreparedFromTheContextFile)
{
    TestSupport::ScratchFolder folder;
    auto page = folder.write("page.html",
        "[{{> text heading default=\"Untitled\"}}][{{> text missing default=\"Untitled\"}}][{{> markdown notes}}]"
        "[{{> richtext intro default=\"none\"}}][{{#repeat 2}}{{> text line default=\"-\"}}{{/repeat}}]");
    // Loop passes count from 0, so "line__index__1" belongs to the second pass and the first falls
    // back to "-". The intro is a list of objects, which the program takes for a rich-text
    // document.
    auto values = folder.write("values.json",
        R"({"heading": "Fish & Chips", "notes": "# Notes\n\n*fresh*",)"
        R"( "intro": [{"type": "paragraph", "children": [{"text": "Hello"}]}], "line__index__1": "second"})");
    Outcome outcome = runExample(page.string() + " " + values.string());
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    // The text escaped, a missing content gives the default, Markdown and the rich-text document rendered,
    // and the loop's second pass takes the content under its suffixed key.
    EXPECT_EQ(outcome.standardOutput,
        "[Fish &amp; Chips][Untitled][<h1>Notes</h1>\n<p><em>fresh</em></p>\n][<p >Hello</p>][-second]");
}
