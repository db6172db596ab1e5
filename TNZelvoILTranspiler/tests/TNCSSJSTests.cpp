/*
 * Drives a CSS host directly on fixture scripts, with no queue or pool between, and checks what
 * one run leaves behind for the next. The outcome helper turns both output and TNCSSError into a
 * string, so a sequence of runs on the same host reads as a list of comparisons. The order of
 * those runs matters, since the script's state and the use count carry over.
 */
#include "TranspilerTests.h"

#include <TNZelvoILTranspiler/TNCSSError.h>
#include <TNZelvoILTranspiler/TNCSSJS.h>

using namespace TNZelvoILTranspiler;
using namespace TranspilerTests;
using namespace std::chrono_literals;

namespace {

std::string outcome(TNCSSJS& host, const std::string& source)
{
    try {
        return host.run(source);
    } catch (const TNCSSError& error) {
        return "error " + error.description();
    }
}

}

TEST(TNCSSJS, KeepsItsContextAcrossRuns)
{
    TNCSSJS host(fixtures() / "css-processor.js");
    EXPECT_EQ(outcome(host, "count"), "1");
    EXPECT_EQ(outcome(host, "window"), "object");
    EXPECT_EQ(outcome(host, "throw"), "error Error: css failure");
    EXPECT_EQ(outcome(host, "empty"), "");
    // This is the fifth run on the host, so the throwing run and the empty one were counted too.
    EXPECT_EQ(outcome(host, "count"), "5");
    EXPECT_EQ(host.useCount(), 5);
}

TEST(TNCSSJS, AnExceptionAtEvaluationBelongsToTheFirstRunOnly)
{
    TNCSSJS host(fixtures() / "evaluation-error" / "css-processor.js");
    EXPECT_EQ(outcome(host, "ok"), "error Error: while evaluating");
    // The stored exception is gone once reported, so the same source now succeeds.
    EXPECT_EQ(outcome(host, "ok"), "fine");
    EXPECT_EQ(outcome(host, "x"), "error Error: while running");
}

TEST(TNCSSJS, WithoutItsScriptEveryRunHasNoOutput)
{
    TNCSSJS host(fixtures() / "no-such-script.js");
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(outcome(host, "a"), "error No output from transpiler");
}

TEST(TNCSSJS, NeedsReplacementAfter301RunsOrATimeLimitStop)
{
    TNCSSJS host(fixtures() / "css-processor.js");
    // 300 runs still leave the host usable; the 301st tips it over.
    for (int run = 0; run < 300; ++run)
        host.run("a");
    EXPECT_FALSE(host.needsReplacement());
    host.run("a");
    EXPECT_TRUE(host.needsReplacement());

    TNCSSJS stopped(fixtures() / "css-processor.js");
    setScriptTimeLimit(300ms);
    std::string failure = outcome(stopped, "loop");
    setScriptTimeLimit(20s);
    EXPECT_NE(failure.find("time limit"), std::string::npos) << failure;
    // A single stopped run is enough here, long before the run limit.
    EXPECT_TRUE(stopped.isSpent());
    EXPECT_TRUE(stopped.needsReplacement());
}
