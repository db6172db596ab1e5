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

struct Outcome {
    int status = -1;
    std::string output;
};

std::filesystem::path sample(const char* name)
{
    return std::filesystem::path(ZELVO_SOURCE_DIR) / "examples" / "sample" / name;
}

// Dates are written in the locale and time zone of the environment: both are pinned.
Outcome runExample(const std::string& arguments)
{
    std::string command = "LC_ALL=en_US TZ=Europe/Zurich " + std::string(ZELVO_BINARY_DIR) + "/bin/ZelvoTemplateExample " + arguments + " 2>&1";
    Outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return outcome;
    std::array<char, 4096> buffer;
    for (std::size_t count; (count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        outcome.output.append(buffer.data(), count);
    int status = ::pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

}

TEST(ZelvoTemplateExample, PrintsTheILOfTheSample)
{
    Outcome outcome = runExample(sample("template.html").string());
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    TNZelvoIL::TNTemplate compiled = Platform::JSONDecoder().decode<TNZelvoIL::TNTemplate>(outcome.output);
    EXPECT_EQ(compiled.converter().version, "1");
    EXPECT_GT(compiled.segments().size(), 10u);
}

TEST(ZelvoTemplateExample, RendersTheSampleAgainstItsContext)
{
    Outcome outcome = runExample(sample("template.html").string() + " " + sample("context.json").string());
    ASSERT_EQ(outcome.status, 0) << outcome.output;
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
    EXPECT_NE(outcome.output.find("Instead, I was expecting to see one of the following:"), std::string::npos);
}
