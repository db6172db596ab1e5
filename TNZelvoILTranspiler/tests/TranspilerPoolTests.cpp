/*
 * Exercises the pools that share script hosts among operations, both the process-wide ones behind
 * TNZelvoTranspiler and TNCSS and an AsyncProcessorPool built on a recording host. The
 * process-wide tests first point the resource folder at the fixtures, then send sources through
 * the queue and compare the results. They check that results reach the right caller, that hosts
 * return after errors and time limits, and that worn CSS hosts are replaced. Many loops scale with
 * the processor count, because the template pool holds one host per core.
 */
#include "TranspilerTests.h"

#include <Platform/ProcessInfo.h>
#include <Platform/TaskHandle.h>
#include <Platform/WhenAll.h>
#include <TNZelvoIL/TNTemplateError.h>
#include <TNZelvoILTranspiler/TNCSS.h>
#include <TNZelvoILTranspiler/TNCSSError.h>
#include <TNZelvoILTranspiler/TNZelvoError.h>
#include <TNZelvoILTranspiler/TNZelvoTranspiler.h>
#include <TestSupport/Waiting.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace TNZelvoILTranspiler;
using namespace TranspilerTests;
using namespace std::chrono_literals;
using TestSupport::eventually;

namespace {

// The process-wide pools read their scripts from the library's resource folder: point it at the fixtures
// before any pool is used. Each test runs in a process of its own.
void useFixtureScripts()
{
    static std::once_flag once;
    // The final 0 tells setenv not to overwrite, so a folder already set in the environment is
    // kept.
    std::call_once(once, [] { ::setenv("ZELVO_RESOURCES_TNZELVOILTRANSPILER", fixtures().c_str(), 0); });
}

TNZelvoResult transpile(const std::string& source)
{
    std::shared_ptr<TNZelvoOperationResult> operation = TNZelvoTranspiler::process(source);
    operation->waitUntilFinished();
    return operation->result();
}

// Builds the expected template through the same decoder the operations' output is compared with.
// The text goes in unescaped, so it must be plain.
TNZelvoIL::TNTemplate il(const std::string& text)
{
    return TNZelvoTranspiler::decode(R"({"converter":{"version":"1"},"segments":[{"text":")" + text + R"("}]})");
}


}

TEST(TNZelvoTranspiler, ResultOfAnOperationNotFinishedIsEmpty)
{
    // Built directly and never queued, so it stays unfinished.
    TNZelvoOperation operation("never queued");
    TNZelvoResult result = operation.result();
    EXPECT_FALSE(result.template_);
    EXPECT_FALSE(result.error);
}

TEST(TNZelvoTranspiler, ReportsTemplateOrError)
{
    useFixtureScripts();
    TNZelvoResult good = transpile("hello");
    ASSERT_TRUE(good.template_);
    EXPECT_EQ(*good.template_, il("hello"));
    EXPECT_FALSE(good.error);

    // The host accepts empty output, but it does not decode as IL. The failure is therefore a
    // TNTemplateError that carries the text it could not read, here the empty string.
    TNZelvoResult empty = transpile("empty");
    EXPECT_FALSE(empty.template_);
    try {
        std::rethrow_exception(empty.error);
    } catch (const TNZelvoIL::TNTemplateError& error) {
        EXPECT_EQ(error.zelvoIL(), "");
    } catch (...) {
        ADD_FAILURE() << "expected a decode error";
    }
    EXPECT_EQ(messageOf<TNZelvoIL::TNTemplateError>(transpile("not il").error).empty(), false);

    TNZelvoResult thrown = transpile("throw:broken");
    EXPECT_FALSE(thrown.template_);
    // An exception in the script arrives as TNZelvoError, which keeps it apart from the decode
    // errors above.
    EXPECT_EQ(messageOf<TNZelvoError>(thrown.error), "Error: broken");
    // The same hosts serve on: their error text is cleared before each run.
    for (int index = 0; index < Platform::activeProcessorCount() + 1; ++index)
        EXPECT_EQ(transpile("after").template_, il("after"));
}

TEST(TNZelvoTranspiler, MoreTranspilesThanCoresAllFinishAndHostsReturn)
{
    useFixtureScripts();
    const int cores = Platform::activeProcessorCount();
    std::vector<std::shared_ptr<TNZelvoOperationResult>> operations;
    // Four times as many operations as hosts, so most have to wait for a host to come back.
    for (int index = 0; index < cores * 4; ++index)
        operations.push_back(TNZelvoTranspiler::process("source " + std::to_string(index)));
    for (int index = 0; index < cores * 4; ++index) {
        operations[index]->waitUntilFinished();
        EXPECT_EQ(operations[index]->result().template_, il("source " + std::to_string(index))) << index;
    }
    auto& pool = templateProcessorPool().pool();
    // An operation may count as finished shortly before its host is back in the pool, so the check
    // polls instead of looking once.
    EXPECT_TRUE(eventually([&] { return static_cast<int>(pool.availableItems().size()) == cores; }))
        << "every host goes back after its operation finished";
}

TEST(TNZelvoTranspiler, AnEndlessLoopEndsWithTheTimeLimitAndThePoolServesOn)
{
    useFixtureScripts();
    setScriptTimeLimit(300ms);
    TNZelvoResult looped = transpile("loop");
    setScriptTimeLimit(20s);
    EXPECT_NE(messageOf<TNZelvoError>(looped.error).find("time limit"), std::string::npos) << messageOf<TNZelvoError>(looped.error);
    // One run more than there are hosts, so at least one host has to serve twice after the loop
    // was stopped.
    for (int index = 0; index < Platform::activeProcessorCount() + 1; ++index)
        EXPECT_EQ(transpile("next").template_, il("next"));
}

TEST(TNZelvoTranspiler, ConcurrentAsyncTranspilesEachGetTheirOwnResult)
{
    useFixtureScripts();
    std::vector<Platform::Task<TNZelvoResult>> tasks;
    const int count = Platform::activeProcessorCount() * 3;
    // One failing source sits among good ones, to show that its error stays with its own task.
    for (int index = 0; index < count; ++index)
        tasks.push_back(TNZelvoTranspiler::asyncProcess(index == 1 ? "throw:async" : "async " + std::to_string(index)));
    std::vector<TNZelvoResult> results = Platform::syncWait(Platform::whenAll(std::move(tasks)));
    ASSERT_EQ(static_cast<int>(results.size()), count);
    // Results are matched by position, so whenAll must hand them back in the order of the tasks,
    // whichever finished first.
    for (int index = 0; index < count; ++index) {
        if (index == 1)
            EXPECT_EQ(messageOf<TNZelvoError>(results[index].error), "Error: async");
        else
            EXPECT_EQ(results[index].template_, il("async " + std::to_string(index))) << index;
    }
}

namespace {

// Stands in for a script host and answers with its own number, which reveals the host that served
// a run. Numbers come from the static counter at construction, so the first pool of three gets 0,
// 1 and 2.
struct RecordingHost final : ProcessorProtocol {
    static inline std::atomic<int> made = 0;
    static inline std::atomic<int> running = 0;
    int identifier = made++;
    std::string run(const std::string& source) override
    {
        EXPECT_EQ(++running, 1) << "runs through the async pool never overlap";
        // Giving up the processor while the count is raised widens the window in which an
        // overlapping run would be noticed.
        std::this_thread::yield();
        // Lowered before the possible throw, so a failing run does not leave the count raised for
        // the next one.
        --running;
        if (source == "fail")
            throw std::runtime_error("failed on " + std::to_string(identifier));
        return std::to_string(identifier);
    }
};

// Turns a failure into text, so that whenAll and the list of turns receive plain strings. The
// source is taken by value because the coroutine may still need it after the caller's argument is
// gone; the pool is a reference and must outlive the task.
Platform::Task<std::string> outcome(AsyncProcessorPool<RecordingHost>& pool, std::string source)
{
    try {
        co_return co_await pool.process(std::move(source));
    } catch (const std::exception& error) {
        co_return error.what();
    }
}

// Awaits each run before starting the next, which makes the order of the hosts predictable.
Platform::Task<std::vector<std::string>> inTurn(AsyncProcessorPool<RecordingHost>& pool)
{
    std::vector<std::string> outcomes;
    for (const char* source : { "a", "fail", "b", "c", "d" })
        outcomes.push_back(co_await outcome(pool, source));
    co_return outcomes;
}

}

TEST(AsyncProcessorPool, HostsTakeTurnsAndAFailedHostReturns)
{
    AsyncProcessorPool<RecordingHost> pool(3);
    // Five runs over three hosts: a goes to 0, fail to 1, b to 2, c to 0 again and d to 1. The
    // last one shows that the host which threw went back into rotation.
    EXPECT_EQ(Platform::syncWait(inTurn(pool)), (std::vector<std::string> { "0", "failed on 1", "2", "0", "1" }));

    std::vector<Platform::Task<std::string>> many;
    for (int index = 0; index < 40; ++index)
        many.push_back(outcome(pool, "x"));
    EXPECT_EQ(Platform::syncWait(Platform::whenAll(std::move(many))).size(), 40u);
    // Forty tasks at once did not make the pool build more hosts. The counter is static, so
    // another pool of this type in the same process would raise it.
    EXPECT_EQ(RecordingHost::made, 3);
}

TEST(TNCSS, ProcessesThroughKeptContexts)
{
    useFixtureScripts();
    auto run = [](const std::string& source) {
        std::shared_ptr<TNCSSOperationResult> operation = TNCSS::process(source);
        operation->waitUntilFinished();
        return operation->result();
    };
    EXPECT_EQ(run("a{}").css, "/* a{} */");
    TNCSSResult empty = run("empty");
    // Empty CSS is a valid result without an error, unlike an empty template, which fails to
    // decode.
    EXPECT_EQ(empty.css, "");
    EXPECT_FALSE(empty.error);
    EXPECT_EQ(messageOf<TNCSSError>(run("throw").error), "Error: css failure");
    TNCSSOperation unqueued("x");
    EXPECT_FALSE(unqueued.result().css);
    EXPECT_FALSE(unqueued.result().error);
}

// The script's count restarts with a new context, so the numbers it returns show how long a host
// was kept. With 4 cores the loop makes 1209 runs, while four hosts serve at most 4 * 301 = 1204,
// so at least one replacement is needed.
TEST(TNCSS, HostsAreReplacedAfter301RunsOrATimeLimitStop)
{
    useFixtureScripts();
    const int cores = Platform::activeProcessorCount();
    int highest = 0;
    int freshStarts = 0;
    // One after another: by then more runs than all hosts may serve, so some host must have been replaced.
    for (int index = 0; index < 301 * cores + cores + 1; ++index) {
        std::shared_ptr<TNCSSOperationResult> operation = TNCSS::process("count");
        operation->waitUntilFinished();
        // A failed run counts as 0, which affects neither the highest count nor the fresh starts.
        int count = std::stoi(operation->result().css.value_or("0"));
        highest = std::max(highest, count);
        freshStarts += count == 1;
    }
    // A higher value would mean a host was used past its limit, a lower one that it was replaced
    // too early.
    EXPECT_EQ(highest, 301);
    // Even with a single core there are two: the first host and its replacement.
    EXPECT_GE(freshStarts, 2) << "a replacement host starts counting again";

    setScriptTimeLimit(300ms);
    std::shared_ptr<TNCSSOperationResult> looped = TNCSS::process("loop");
    looped->waitUntilFinished();
    setScriptTimeLimit(20s);
    EXPECT_NE(messageOf<TNCSSError>(looped->result().error).find("time limit"), std::string::npos);
    // More runs than hosts again, so the pool must have a working host in place of the stopped
    // one.
    for (int index = 0; index < cores + 1; ++index) {
        std::shared_ptr<TNCSSOperationResult> operation = TNCSS::process("a");
        operation->waitUntilFinished();
        EXPECT_EQ(operation->result().css, "/* a */");
    }
}
