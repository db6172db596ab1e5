/*
 * Checks the template host on its own: console output, the error it reports, and what it keeps
 * between runs. Script state does not survive a run, but an error text does, and it is reported
 * again until clearErrorDescription is called. Tests that go on after a failure therefore clear it
 * first, and the table of outcomes uses a new host for each row.
 */
#include "TranspilerTests.h"

#include <TestSupport/Diagnostics.h>
#include <TNZelvoILTranspiler/TNZelvoError.h>
#include <TNZelvoILTranspiler/TNZelvoJS.h>

#include <fstream>
#include <regex>

using namespace TNZelvoILTranspiler;
using namespace TranspilerTests;
using namespace std::chrono_literals;

namespace {

// Builds the IL text expected for a single text segment. The text is inserted without escaping, so
// it must not contain quotes or backslashes.
std::string il(const std::string& text)
{
    return R"({"converter":{"version":"1"},"segments":[{"text":")" + text + R"("}]})";
}

// Prefixes a normal return with "returned ", so output cannot pass for an error message. It also
// checks that errors raised by the host itself carry no URL.
std::string failureOf(TNZelvoJS& host, const std::string& source)
{
    try {
        return "returned " + host.run(source);
    } catch (const TNZelvoError& error) {
        EXPECT_FALSE(error.url());
        return error.description();
    }
}

}

TEST(TNZelvoJS, ConsoleWritesTimestampAndFirstArgumentOnly)
{
    TNZelvoJS host(fixtures() / "zelvoLangTranspiler.js");
    TestSupport::CapturedLines output;
    EXPECT_EQ(host.run("log"), il("log"));
    std::string text = output.take();
    // regex_match must cover the whole capture, so a second argument or a further line would make
    // it fail.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{8}T\d{6}\.\d{4} first\n)"))) << text;
}

TEST(TNZelvoJS, ThrowAfterLoggingKeepsTheLineAndReportsTheException)
{
    TNZelvoJS host(fixtures() / "zelvoLangTranspiler.js");
    TestSupport::CapturedLines output;
    EXPECT_EQ(failureOf(host, "throw:bad tag"), "Error: bad tag");
    EXPECT_NE(output.take().find(" before the throw\n"), std::string::npos);
}

TEST(TNZelvoJS, OutcomesOfARun)
{
    struct Row {
        const char* description;
        const char* script;
        const char* source;
        std::string outcome;
    };
    // The last row differs from the CSS host: an exception raised while the script is evaluated is
    // still reported although the call itself succeeds.
    const Row rows[] = {
        { "empty output is valid", "zelvoLangTranspiler.js", "empty", "returned " },
        { "last of several exceptions (evaluation, then call)", "evaluation-error/zelvoLangTranspiler.js", "x", "Error: while running" },
        { "exception that has no text", "evaluation-error/zelvoLangTranspiler.js", "unconvertible",
            "Unknown exception while processing template" },
        { "exception at evaluation outlives a good call", "evaluation-error/zelvoLangTranspiler.js", "ok", "Error: while evaluating" },
    };
    for (const Row& row : rows) {
        TNZelvoJS host(fixtures() / row.script);
        EXPECT_EQ(failureOf(host, row.source), row.outcome) << row.description;
    }
}

TEST(TNZelvoJS, EveryRunHasAFreshContext)
{
    TNZelvoJS host(fixtures() / "zelvoLangTranspiler.js");
    EXPECT_EQ(host.run("remember"), il("undefined"));
    // A value left behind by the first run would show up here instead of undefined.
    EXPECT_EQ(host.run("remember"), il("undefined"));
}

TEST(TNZelvoJS, AFailureRepeatsUntilTheErrorIsCleared)
{
    TNZelvoJS host(fixtures() / "zelvoLangTranspiler.js");
    EXPECT_EQ(failureOf(host, "throw:first"), "Error: first");
    // This source is fine by itself; the text stored by the previous run decides the outcome.
    EXPECT_EQ(failureOf(host, "fine"), "Error: first");
    host.clearErrorDescription();
    EXPECT_EQ(host.run("fine"), il("fine"));
}

TEST(TNZelvoJS, MissingScriptIsReadOnceForTheHostsLife)
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("transpiler-missing-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::path script = folder / "zelvoLangTranspiler.js";
    TNZelvoJS host(script);
    std::string missing = failureOf(host, "a");
    EXPECT_TRUE(missing.starts_with("TypeError")) << missing; // `exports.run` is undefined
    EXPECT_FALSE(host.jsSource());

    std::filesystem::copy_file(fixtures() / "zelvoLangTranspiler.js", script);
    // Without clearing, the old text would be repeated anyway and the next check would prove
    // nothing about reading the file.
    host.clearErrorDescription();
    EXPECT_EQ(failureOf(host, "a"), missing) << "the host must not read the file again";
    EXPECT_EQ(TNZelvoJS(script).run("a"), il("a")) << "a new host reads it";
    std::filesystem::remove_all(folder);
}

TEST(TNZelvoJS, AnEndlessLoopEndsWithTheTimeLimitError)
{
    TNZelvoJS host(fixtures() / "zelvoLangTranspiler.js");
    setScriptTimeLimit(300ms);
    std::string failure = failureOf(host, "loop");
    // The longer limit must be back before the run below, which is meant to finish normally.
    setScriptTimeLimit(20s);
    EXPECT_NE(failure.find("time limit"), std::string::npos) << failure;
    host.clearErrorDescription();
    EXPECT_EQ(host.run("after"), il("after"));
}
