/*
 * Checks how JavaScript runtimes are lent by script text, from two sides: acquire and release
 * called by hand, and executeHook, which borrows a runtime, runs the hook and gives the runtime
 * back in one call. Live and lent counts, compile counts and pointer equality tell whether a
 * runtime was kept, reused or dropped. Idle times follow a clock handed to the pool, while endless
 * scripts are stopped by a real time limit. ElementHooks is tested one level higher, with its own
 * source and log.
 */
#include "TNElement/HooksJS.h"

#include <Platform/AnyValue.h>
#include <TNZelvoIL/Context.h>

#include <gtest/gtest.h>

#include <TestSupport/Waiting.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace TNElement;
using namespace TNElement::HooksJS;
using TNZelvoIL::Context;
using namespace std::chrono_literals;

namespace {

const std::string logging = "exports.transformHook = function (tn) { console.log('hello', tn.props.title); };";
const std::string other = "exports.transformHook = function (tn) { console.warn('other'); };";

std::shared_ptr<Context> context()
{
    return Context::fromDict({ { "title", Platform::AnyValue("Hi") } });
}

using TestSupport::eventually;

// Only an ElementHooksError is caught here; another exception goes on to the caller. ADD_FAILURE
// does not leave the function, so a placeholder error is returned after it.
ElementHooksError hooksError(Pool& pool, const std::string& source)
{
    try {
        pool.executeHook(source, context());
    } catch (const ElementHooksError& error) {
        return error;
    }
    ADD_FAILURE() << "no ElementHooksError for " << source;
    return ElementHooksError(ElementHooksError::Kind::noSourceJS);
}

}

TEST(HooksPool, SourcesDifferingInOuterBlanksShareRuntimes)
{
    Pool pool(Pool::Config { 10, 30.0 });
    auto first = pool.acquire(logging);
    pool.release(first);
    // Outer blanks are trimmed before the lookup, so this call finds the compiled script and the
    // count stays at 1.
    auto second = pool.acquire("\n\t " + logging + "  \n");
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->compileCount(), 1);
    EXPECT_EQ(pool.liveCount(logging), 1);
    EXPECT_EQ(pool.liveCount("  " + logging), 1);
    EXPECT_EQ(pool.inUseCount(logging), 1);
    pool.release(second);
    EXPECT_EQ(pool.inUseCount(), 0);
    // A source of blanks alone throws and adds no runtime, as the live count of 1 below shows.
    EXPECT_THROW(pool.acquire(" \n "), Error);
    pool.release(std::make_shared<Runtime>()); // not the pool's: ignored
    EXPECT_EQ(pool.liveCount(), 1);
}

// Ten runtimes of one script are the most; the eleventh caller waits for a release, while callers for other
// scripts go on.
TEST(HooksPool, ElevenCallersOnOneScript)
{
    Pool pool(Pool::Config { 10, 30.0 });
    std::mutex mutex;
    std::vector<std::shared_ptr<Runtime>> lent;
    std::vector<std::thread> threads;
    for (int i = 0; i < 11; ++i)
        threads.emplace_back([&] {
            auto runtime = pool.acquire(logging);
            std::lock_guard lock(mutex);
            lent.push_back(runtime);
        });
    auto lentCount = [&] {
        std::lock_guard lock(mutex);
        return lent.size();
    };
    ASSERT_TRUE(eventually([&] { return lentCount() == 10; }));
    // The count may read 10 just before an eleventh runtime is handed out, so the pause gives one
    // time to appear.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(lentCount(), 10u) << "the eleventh waits";
    EXPECT_EQ(pool.liveCount(logging), 10);

    auto another = pool.acquire(other);
    EXPECT_EQ(another->preparedSource(), other);
    pool.release(another);

    std::shared_ptr<Runtime> returned;
    {
        std::lock_guard lock(mutex);
        returned = lent.front();
    }
    pool.release(returned);
    ASSERT_TRUE(eventually([&] { return lentCount() == 11; }));
    EXPECT_EQ(pool.liveCount(logging), 10);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(lent.back(), returned) << "the released runtime is lent again";
    }
    for (auto& thread : threads)
        thread.join();
    // The list has 11 entries for 10 runtimes, as the returned one stands both first and last. The
    // loop gives it back twice, and the count must still end at 0.
    for (const auto& runtime : lent)
        pool.release(runtime);
    EXPECT_EQ(pool.inUseCount(), 0);
    EXPECT_EQ(pool.liveCount(), 11);
}

TEST(HooksPool, IdleRuntimesGoAfterThirtySeconds)
{
    // The pool reads this clock in place of the real one, so the test can pass 30 seconds at once.
    std::atomic<double> clock { 1000.0 };
    Pool pool(Pool::Config { 10, 30.0 }, [&] { return Platform::Date { clock.load() }; });
    auto runtime = pool.acquire(logging);
    pool.release(runtime);

    // Idle time counts from the last release: 1029 - 1000 = 29 stays under the limit, and the
    // release below starts it again at 1029.
    clock = 1029.0;
    auto again = pool.acquire(logging);
    EXPECT_EQ(again, runtime) << "29 seconds idle: kept";
    EXPECT_EQ(again->compileCount(), 1);
    pool.release(again);

    // 1059 - 1029 = 30 reaches the limit, which is already too long. The variable runtime still
    // holds the old object, so a new one cannot have the same address and the pointers must
    // differ.
    clock = 1059.0;
    auto fresh = pool.acquire(logging);
    EXPECT_NE(fresh, runtime) << "30 seconds idle: dropped";
    EXPECT_EQ(pool.liveCount(), 1);
    pool.release(fresh);

    // evictIdle goes by the time it is given, not by the clock: 29.9 seconds after the release at
    // 1059 the runtime stays, at 30 it goes.
    pool.evictIdle(Platform::Date { 1088.9 });
    EXPECT_EQ(pool.liveCount(), 1);
    pool.evictIdle(Platform::Date { 1089.0 });
    EXPECT_EQ(pool.liveCount(), 0);
}

TEST(HooksPool, ExecuteHookOutcomes)
{
    Pool pool(Pool::Config { 10, 30.0 });
    // An empty error means that no throw is expected. Empty lines mean that no value comes back,
    // which differs from 0, a hook that ran and logged nothing.
    struct Row {
        const char* description;
        std::optional<std::string> source;
        std::optional<ElementHooksError::Kind> error;
        std::optional<std::size_t> lines;
    };
    // A missing or blank source is no error here, though acquire throws for blanks. Two rows spoil
    // exports in different ways: turning it into a number gives noExports, removing the preamble's
    // handler from it gives noTransformHook.
    const Row rows[] {
        { "absent", std::nullopt, std::nullopt, std::nullopt },
        { "empty", "", std::nullopt, std::nullopt },
        { "blanks", " \n\t ", std::nullopt, std::nullopt },
        { "logs nothing", "exports.transformHook = function () {};", std::nullopt, 0 },
        { "logs", logging, std::nullopt, 1 },
        { "syntax error", "exports.transformHook = function ( {", ElementHooksError::Kind::parsingError, std::nullopt },
        { "top-level throw", "throw new Error('x');", ElementHooksError::Kind::parsingError, std::nullopt },
        { "no exports", "globalThis.exports = 1;", ElementHooksError::Kind::noExports, std::nullopt },
        { "no entry of the preamble", "exports.TNZelvoHooksExceptionHandler = undefined;", ElementHooksError::Kind::noTransformHook, std::nullopt },
        { "hook throws", "exports.transformHook = function () { throw new Error('x'); };", ElementHooksError::Kind::parsingError, std::nullopt },
    };
    for (const auto& row : rows) {
        try {
            auto lines = pool.executeHook(row.source, context());
            EXPECT_FALSE(row.error) << row.description;
            EXPECT_EQ(lines ? std::optional<std::size_t>(lines->size()) : std::nullopt, row.lines) << row.description;
        } catch (const ElementHooksError& error) {
            EXPECT_EQ(std::optional(error.kind()), row.error) << row.description;
        }
    }
    // Failed runs gave their runtimes back too; otherwise they would use up the limit for their
    // script.
    EXPECT_EQ(pool.inUseCount(), 0);

    auto lines = pool.executeHook(logging, context());
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_EQ((*lines)[0].kind, ElementLog::Kind::log);
    EXPECT_EQ((*lines)[0].value, "hello, Hi");

    // This switch lies outside the pool and would hold for later tests too, so it is put back
    // right after the check.
    skipTransform = true;
    EXPECT_FALSE(pool.executeHook(logging, context()));
    skipTransform = false;
}

TEST(HooksPool, AThrowAfterLinesGivesOnlyTheError)
{
    Pool pool(Pool::Config { 10, 30.0 });
    const std::string script = "exports.transformHook = function () {\n  console.log('a');\n  console.log('b');\n  throw new Error('late');\n};";
    auto error = hooksError(pool, script);
    EXPECT_EQ(error.kind(), ElementHooksError::Kind::parsingError);
    // rfind with position 0 can match only at the start, so this checks a prefix and leaves the
    // column open.
    EXPECT_EQ(error.description().rfind("late at line:4 column:", 0), 0u) << error.description();
    EXPECT_EQ(pool.inUseCount(script), 0);
    EXPECT_EQ(pool.liveCount(script), 1) << "the runtime stays usable";
    EXPECT_THROW(pool.executeHook(script, context()), ElementHooksError);
}

TEST(HooksPool, ElementHooksRun)
{
    ElementHooks hooks;
    // The handler rethrows so that EXPECT_THROW still sees the error after its kind was checked.
    EXPECT_THROW(
        try { hooks.run(context()); } catch (const ElementHooksError& error) {
            EXPECT_EQ(error.kind(), ElementHooksError::Kind::noSourceJS);
            throw;
        },
        ElementHooksError);
    hooks.jsSource = "exports.transformHook = function (tn) { tn.setProps({ title: 'Set' }); console.info('set'); };";
    auto instance = context();
    hooks.run(instance);
    ASSERT_EQ(hooks.log.size(), 1u);
    EXPECT_EQ(hooks.log[0].kind, ElementLog::Kind::info);
    EXPECT_EQ(instance->value<std::string>("title"), "Set");
    hooks.jsSource = "exports.transformHook = function () { throw new Error('x'); };";
    EXPECT_THROW(hooks.run(instance), ElementHooksError);
    EXPECT_EQ(hooks.log.size(), 1u) << "a failed run keeps the last lines";
}

// Endless hooks are stopped at the time limit and their runtimes dropped; other scripts run meanwhile.
TEST(HooksPool, EndlessScriptsAreStopped)
{
    // The limit has to be long enough for both loops to start and for the other script to finish
    // before a loop is stopped.
    Pool pool(Pool::Config { 10, 30.0, 1.5s });
    const std::string endlessHook = "exports.transformHook = function () { while (true) {} };";
    const std::string endlessTopLevel = "while (true) {}\nexports.transformHook = function () {};";

    // launch::async forces a thread of its own; a deferred call would start the loop only at get,
    // and the wait below would run out.
    auto loopHook = std::async(std::launch::async, [&] { return hooksError(pool, endlessHook); });
    auto loopTop = std::async(std::launch::async, [&] { return hooksError(pool, endlessTopLevel); });
    ASSERT_TRUE(eventually([&] { return pool.inUseCount(endlessHook) == 1 && pool.liveCount(endlessTopLevel) == 1; }));

    auto lines = pool.executeHook(other, context());
    EXPECT_EQ(loopHook.wait_for(0s), std::future_status::timeout) << "the other script finished while the loops ran";
    EXPECT_EQ(loopTop.wait_for(0s), std::future_status::timeout);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), 1u);

    for (auto* loop : { &loopHook, &loopTop }) {
        auto error = loop->get();
        EXPECT_EQ(error.kind(), ElementHooksError::Kind::parsingError);
        EXPECT_EQ(error.description(), "The hook script was stopped: it ran longer than its time limit of 1500 ms");
    }
    // A stopped script costs its runtime, while a hook that merely throws leaves its runtime
    // usable.
    EXPECT_EQ(pool.liveCount(endlessHook), 0) << "the stopped runtime is gone";
    EXPECT_EQ(pool.liveCount(endlessTopLevel), 0);
    EXPECT_EQ(pool.liveCount(other), 1);
}

TEST(HooksPool, ShortLimitFromTheConfiguration)
{
    Pool pool(Pool::Config { 2, 30.0, 50ms });
    auto error = hooksError(pool, "exports.transformHook = function () { for (;;) {} };");
    EXPECT_EQ(error.description(), "The hook script was stopped: it ran longer than its time limit of 50 ms");
    EXPECT_EQ(pool.liveCount(), 0);
    EXPECT_EQ(Pool::shared().config().maxPerSource, 10);
    EXPECT_EQ(Pool::shared().config().idleTime, 30.0);
    EXPECT_EQ(Pool::shared().config().executionTimeLimit, 1s);
}
