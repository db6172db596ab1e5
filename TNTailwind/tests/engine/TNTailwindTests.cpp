/*
 * Runs small scripts in pooled JavaScript contexts and checks what reaches the caller: a text, a
 * failure text, or an exception raised while the configuration is prepared. Most tests write a
 * stub into a ScriptFolder, make a pool over it and pass a script as the request's content, which
 * the evaluating stub runs with `request` in scope. The stub has to be on disk before the first
 * request, because that request is what makes the contexts and loads the file. Pools of one
 * context are used where a later request must meet whatever an earlier one left behind.
 */
#include "support/EngineFixture.h"

#include <Platform/CodingError.h>
#include <Platform/Diagnostics.h>
#include <Platform/WhenAll.h>
#include <TNTailwind/TailwindRequest.h>

#include <gtest/gtest.h>

#include <mutex>

using TNTailwind::TailwindVersion;
using TailwindTests::Outcome;
using TailwindTests::ScriptFolder;
namespace Engine = TNTailwind;
using namespace std::chrono_literals;

TEST(TNTailwind, RequestOutcomesFollowWhatTheScriptSets)
{
    ScriptFolder scripts;
    scripts.writeBoth(TailwindTests::evaluatingStub);
    auto pool = TailwindTests::makePool(scripts, 2);

    struct Row {
        const char* description;
        const char* script;
        std::optional<std::string> output;
        std::optional<std::string> failure;
    };
    // The null and undefined rows expect neither text: the request counts as completed, with a
    // result whose output is absent. In the rows that set two things, the first one to complete
    // the request decides the outcome.
    const Row rows[] = {
        { "output", "request.output = 'css'", "css", std::nullopt },
        { "output null", "request.output = null", std::nullopt, std::nullopt },
        { "output undefined", "request.output = undefined", std::nullopt, std::nullopt },
        { "error description", "request.errorDescription = 'boom'", std::nullopt, "boom" },
        { "output, then error description", "request.output = 'first'; request.errorDescription = 'late'", "first", std::nullopt },
        { "a thrown error", "throw new Error('x')", std::nullopt, "Error: x" },
        { "a thrown value without text", "throw { toString() { throw 1 } }", std::nullopt, "Unknown exception while processing template" },
        { "a throw after the output", "request.output = 'kept'; throw new Error('ignored')", "kept", std::nullopt },
        { "completes after two awaits", "return (async () => { await 0; await null; request.output = 'late css'; })()", "late css", std::nullopt },
        { "a rejected promise", "return (async () => { await 0; request.errorDescription = String(new Error('async')); })()", std::nullopt, "Error: async" },
        { "tailwindCSS is writable and only stores", "request.tailwindCSS = 'x'; request.output = request.tailwindCSS", "x", std::nullopt },
        { "the request reads", "request.output = [request.configHash === '', request.getFullConfig, JSON.stringify(request.screens)].join()", "true,false,{}", std::nullopt },
    };
    // The rows share one pool of two contexts, so later rows also run after earlier ones have
    // thrown or rejected. A context left unusable by such a row would show up as a failure further
    // down.
    for (const Row& row : rows) {
        Outcome outcome = TailwindTests::run(*pool, row.script);
        EXPECT_EQ(outcome.output(), row.output) << row.description;
        EXPECT_EQ(outcome.failure(), row.failure) << row.description;
        // Separates success without a text from failure: for `request.output = null` both texts
        // are absent, yet a result must be there.
        EXPECT_EQ(outcome.result.has_value(), !row.failure) << row.description;
        // The result has an error field of its own. It must stay unset even in the row that sets
        // errorDescription after the output.
        if (outcome.result)
            EXPECT_FALSE(outcome.result->error) << row.description;
    }
}

TEST(TNTailwind, TheContextIsBackInThePoolBeforeTheCallerSeesTheError)
{
    ScriptFolder scripts;
    scripts.writeBoth(TailwindTests::evaluatingStub);
    auto pool = TailwindTests::makePool(scripts, 1);
    Outcome outcome = TailwindTests::run(*pool, "request.errorDescription = 'boom'");
    EXPECT_EQ(outcome.failure(), "boom");
    ASSERT_TRUE(pool->existingPool(TailwindVersion::v3));
    // Read straight after run returns, with no waiting. If the context were checked in after the
    // caller had been resumed, this size could still be 0.
    EXPECT_EQ(pool->existingPool(TailwindVersion::v3)->availableItems().size(), 1u);
    EXPECT_EQ(pool->existingPool(TailwindVersion::v3)->availableItems()[0]->requestCount(), 1);
}

TEST(TNTailwind, TheErrorSetAfterTheOutputStaysOnTheRequest)
{
    ScriptFolder scripts;
    scripts.writeBoth(TailwindTests::evaluatingStub);
    auto pool = TailwindTests::makePool(scripts, 1);
    // Taken by hand rather than through run, because the test needs the request object and the
    // context after the callback has fired. The context therefore has to be checked in by hand at
    // the end.
    std::shared_ptr<TNTailwind::TailwindJS> context = Platform::syncWait(pool->acquire(TailwindVersion::v3));

    std::mutex mutex;
    std::condition_variable changed;
    // A list rather than a single value, so that a second call of the completion handler shows as
    // a second entry instead of overwriting the first.
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> completions;
    // The handler may be called on another thread than the test's, hence the mutex and the
    // condition variable. The script sets the output first and the error second within one run.
    auto request = std::make_shared<TNTailwind::TailwindRequest>("{}", "", "", "request.output = 'css'; request.errorDescription = 'late'",
        false, TNTailwind::TailwindScreens {}, [&](std::optional<std::string> output, std::optional<std::string> error) {
            std::lock_guard lock(mutex);
            completions.emplace_back(std::move(output), std::move(error));
            changed.notify_all();
        });
    context->process(request);
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return !completions.empty(); }));
    // Released while waiting for the queue: the handler takes the same mutex, so a second
    // completion would block there and the request might not be cleared.
    lock.unlock();
    // Waiting until the context has let go of the request gives a wrongly repeated completion the
    // time to arrive before the entries are counted.
    ASSERT_TRUE(TailwindTests::eventually([&] { return context->request() == nullptr; })) << "the request is cleared on the queue";
    lock.lock();
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].first, "css");
    EXPECT_EQ(completions[0].second, std::nullopt);
    // The handler saw just the output, while the request object keeps both values.
    EXPECT_EQ(request->output(), "css");
    EXPECT_EQ(request->errorDescription(), "late");
    pool->checkIn(context);
}

TEST(TNTailwind, AScriptWithoutRunFailsEveryRequestWithTheEnginesText)
{
    ScriptFolder scripts;
    // Loads without an exception but installs no `tn.run`, so the trouble first appears when a
    // request tries to call it.
    scripts.writeBoth("var nothingInstalled = true;");
    auto pool = TailwindTests::makePool(scripts, 1);
    // The second attempt meets the same single context again and must fail in the same way rather
    // than hang or succeed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::optional<std::string> failure = TailwindTests::run(*pool, "").failure();
        ASSERT_TRUE(failure);
        // Looks for the error's type alone, since the wording around it belongs to the JavaScript
        // engine.
        EXPECT_NE(failure->find("TypeError"), std::string::npos) << *failure;
    }
}

TEST(TNTailwind, AnExceptionWhileTheScriptLoadsIsPrintedOnce)
{
    ScriptFolder scripts;
    scripts.writeBoth("throw new Error('broken bundle');");
    std::vector<std::string> lines;
    std::mutex mutex;
    // Installed before the pool makes its first context, as the script's exception is printed
    // while that context loads. `lines` and `mutex` are declared earlier, so they outlive the sink
    // that refers to them.
    Platform::ScopedDiagnosticsSink sink([&](std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });
    auto pool = TailwindTests::makePool(scripts, 1);
    EXPECT_TRUE(TailwindTests::run(*pool, "").failure());
    std::lock_guard lock(mutex);
    // One context, one load, one line: the request's own failure goes to its caller and adds no
    // second line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("tailwind-processor.js failed: Error: broken bundle"), std::string::npos) << lines[0];
}

TEST(TNTailwind, ConsoleLinesCarryATimestamp)
{
    ScriptFolder scripts;
    scripts.writeBoth(TailwindTests::evaluatingStub);
    std::vector<std::string> lines;
    std::mutex mutex;
    Platform::ScopedDiagnosticsSink sink([&](std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });
    auto pool = TailwindTests::makePool(scripts, 1);
    // The empty text at the end completes the request. Without it the run would fail as still open
    // when the script returns.
    TailwindTests::run(*pool, "console.log('from log'); console.warn('from warn'); request.output = ''");
    std::lock_guard lock(mutex);
    ASSERT_EQ(lines.size(), 2u);
    // yyyyMMdd'T'HHmmss.SSSS, a space, the message.
    EXPECT_EQ(lines[0].size(), 20 + 1 + 8u) << lines[0];
    // The date fills positions 0 to 7, so the T stands at 8. Six time digits, a point and four
    // fraction digits end at 19, the space is at 20 and the message starts at 21.
    EXPECT_EQ(lines[0][8], 'T');
    EXPECT_EQ(lines[0].substr(21), "from log");
    EXPECT_EQ(lines[1].substr(21), "from warn");
}

TEST(TNTailwind, ARequestStillOpenWhenRunReturnsFailsAndTheNextIsServed)
{
    ScriptFolder scripts;
    scripts.writeBoth(TailwindTests::evaluatingStub);
    auto pool = TailwindTests::makePool(scripts, 1);
    struct Row {
        const char* description;
        const char* script;
    };
    // The first script returns at once and leaves the request open. The second returns a promise
    // that stays pending, so its `then` handler has no chance to set the output.
    const Row rows[] = {
        { "never completes", "var kept = request;" },
        { "waits on a promise nobody settles", "return new Promise(() => {}).then(() => { request.output = 'never'; })" },
    };
    // With a single context, 'next' can be served only if the failed request gave up its place in
    // the pool.
    for (const Row& row : rows) {
        std::optional<std::string> failure = TailwindTests::run(*pool, row.script).failure();
        EXPECT_EQ(failure, "The Tailwind script returned without completing the request") << row.description;
        EXPECT_EQ(TailwindTests::run(*pool, "request.output = 'next'").output(), "next") << row.description;
    }
}

TEST(TNTailwind, AnEndlessLoopIsStoppedAndItsContextReplaced)
{
    ScriptFolder scripts;
    scripts.writeBoth(TailwindTests::evaluatingStub);
    const int count = 2;
    // The limit of 300 ms is what the failure text below prints as 0.3 s. It is kept short because
    // both loops run until they are stopped.
    auto pool = TailwindTests::makePool(scripts, count, 300ms);
    // The first loop runs inside the call itself. The second starts after an await, so it runs in
    // a promise job, and the time limit has to cover that as well.
    const char* loops[] = { "while (true) {}", "return (async () => { await 0; while (true) {} })()" };
    for (const char* loop : loops) {
        std::optional<std::string> failure = TailwindTests::run(*pool, loop).failure();
        EXPECT_EQ(failure, "The Tailwind script ran past its execution time limit of 0.3 s and was stopped") << loop;
        auto* contexts = pool->existingPool(TailwindVersion::v3);
        // The caller can have its failure before the replacement is ready, so the pool is given
        // time to fill up to two contexts again.
        ASSERT_TRUE(TailwindTests::eventually([&] { return contexts->availableItems().size() == count; })) << loop;
        // A count of 0 for both proves the replacement: the context that ran the loop would
        // otherwise have a request to its name. This holds because no ordinary request is made
        // before the loops are done.
        for (const auto& context : contexts->availableItems())
            EXPECT_EQ(context->requestCount(), 0) << "the stopped context was replaced: " << loop;
    }
    // Every context serves again, all at once: n callers each take one without waiting.
    std::vector<Platform::Task<Outcome>> calls;
    for (int index = 0; index < count; ++index)
        calls.push_back(TailwindTests::call(*pool, "request.output = 'served'"));
    for (const Outcome& outcome : Platform::syncWait(Platform::whenAll(std::move(calls))))
        EXPECT_EQ(outcome.output(), "served");
}

TEST(TNTailwind, PreparationPerVersion)
{
    ScriptFolder scripts;
    scripts.writeBoth(TailwindTests::evaluatingStub);
    auto pool = TailwindTests::makePool(scripts, 1);

    for (TailwindVersion version : { TailwindVersion::v3, TailwindVersion::v4 }) {
        // The missing configuration is found before the pool for that version is made, which is
        // why existingPool still returns null afterwards.
        Outcome outcome = TailwindTests::run(*pool, "request.output = 'x'", version, std::nullopt);
        ASSERT_TRUE(outcome.error);
        // Rethrown to reach the error's kind. An exception of another type is not caught here and
        // fails the test.
        try {
            std::rethrow_exception(outcome.error);
        } catch (const Engine::ProcessorError& error) {
            EXPECT_EQ(error.kind(), Engine::ProcessorError::Kind::noConfig);
        }
        EXPECT_FALSE(pool->existingPool(version)) << "no context is taken without a configuration";
    }

    const std::string v3Config = R"( {"theme": {"extend": {}}} )";
    // Version 3 hands the text on unchanged, down to the spaces around it, and leaves the hash
    // empty. Version 4 parses it, sorts the keys, drops the whitespace and adds a hash.
    Engine::PreparedConfig v3 = Engine::prepare(v3Config, TailwindVersion::v3);
    EXPECT_EQ(v3.config, v3Config);
    EXPECT_EQ(v3.configHash, "");
    EXPECT_EQ(v3.tailwindCSS, "    @tailwind base;\n    @tailwind components;\n    @tailwind utilities;");
    // The lines have 19, 25 and 24 characters, and two line breaks make 70: there is no break
    // after the last line.
    EXPECT_EQ(v3.tailwindCSS.size(), 70u);

    // The same object written twice with different key order and whitespace. Both must come out as
    // one text with `colors` before `extend`, and so with one hash.
    const char* twins[] = { R"( { "theme" : { "extend":{}, "colors":{} } } )", "{\"theme\":\n\t{\"colors\" : {},\"extend\":{ }}}" };
    for (const char* twin : twins) {
        Engine::PreparedConfig v4 = Engine::prepare(std::string(twin), TailwindVersion::v4);
        EXPECT_EQ(v4.config, R"({"theme":{"colors":{},"extend":{}}})") << twin;
        EXPECT_EQ(v4.configHash, "ecb0ef39b85f27f17f6b9779f0b774f2fb02cd408b60bc62f38ccee6b0c36943") << twin;
        EXPECT_EQ(v4.tailwindCSS, "") << twin;
    }
    // Sorting applies to object keys; array elements keep their order, so 3 stays before 1. An
    // array is also accepted at the top level here.
    EXPECT_EQ(Engine::prepare(std::string("[3, 1]"), TailwindVersion::v4).config, "[3,1]");

    // 42 and "text" are valid JSON by themselves, yet they are rejected with the same
    // DecodingError as the broken text.
    for (const char* bad : { "{not json", "42", "\"text\"" }) {
        Outcome outcome = TailwindTests::run(*pool, "request.output = 'x'", TailwindVersion::v4, std::string(bad));
        ASSERT_TRUE(outcome.error) << bad;
        EXPECT_THROW(std::rethrow_exception(outcome.error), Platform::DecodingError) << bad;
    }
    EXPECT_FALSE(pool->existingPool(TailwindVersion::v4)) << "a v4 text that is not JSON takes no context";
}

TEST(TNTailwind, TheVersion3ConfigurationIsSetFromJSONBeforeEveryRun)
{
    ScriptFolder scripts;
    scripts.writeBoth(TailwindTests::evaluatingStub);
    auto pool = TailwindTests::makePool(scripts, 1);
    const char* report = "request.output = typeof tailwindConfig === 'undefined' ? 'none' : JSON.stringify(tailwindConfig)";
    // In JSON `\/` is an escape for a plain slash. The output has the slash bare and the spaces
    // gone, which shows that the script sees a parsed value and not the text.
    EXPECT_EQ(TailwindTests::run(*pool, report, TailwindVersion::v3, R"({"theme": {"a": [1, "\/"]}})").output(), R"({"theme":{"a":[1,"/"]}})");
    // Run on the same context as the line before: `theme` is gone, so the configuration is
    // replaced and not merged.
    EXPECT_EQ(TailwindTests::run(*pool, report, TailwindVersion::v3, R"({"darkMode":"class"})").output(), R"({"darkMode":"class"})");
    // For version 4 the global is not set. The script gets the configuration as text in
    // `request.config` instead, with its keys sorted, as the next line checks.
    EXPECT_EQ(TailwindTests::run(*pool, report, TailwindVersion::v4, R"({"theme":{}})").output(), "none");
    EXPECT_EQ(TailwindTests::run(*pool, "request.output = request.config", TailwindVersion::v4, R"({ "b":1, "a":2 })").output(), R"({"a":2,"b":1})");

    // A text that is not a JSON object runs nothing in the shared context.
    for (const char* notAnObject : { "globalThis.ran = 'yes'", "[1]", "{} + 1" }) {
        // The three texts are a statement, a JSON value that is no object, and an object followed
        // by more. Unlike version 4, the refusal arrives as a failure text.
        EXPECT_EQ(TailwindTests::run(*pool, "request.output = 'x'", TailwindVersion::v3, std::string(notAnObject)).failure(),
            "The Tailwind configuration is not a JSON object") << notAnObject;
    }
    // Asks the pool's one version 3 context whether the first of those texts was ever evaluated:
    // that would have left a global named `ran`.
    EXPECT_EQ(TailwindTests::run(*pool, "request.output = typeof ran").output(), "undefined");
}

TEST(TNTailwind, ARequestObjectKeptPastItsRequestReadsUndefinedAndWritesNothing)
{
    ScriptFolder scripts;
    scripts.writeBoth(TailwindTests::evaluatingStub);
    auto pool = TailwindTests::makePool(scripts, 1);
    EXPECT_EQ(TailwindTests::run(*pool, "globalThis.kept = request; request.output = 'first'").output(), "first");
    // The first request is released just after its caller has the result: ask until it is gone.
    Outcome later;
    // While the first request is still alive, `kept.content` reads as a string and the attempt is
    // repeated. Once it is gone, both properties read undefined even right after being written.
    // Were the writes to reach the current request, 'stale' would complete it before the last
    // statement does.
    EXPECT_TRUE(TailwindTests::eventually([&] {
        later = TailwindTests::run(*pool,
            "kept.output = 'stale'; kept.errorDescription = 'stale'; request.output = typeof kept.content + ',' + typeof kept.output");
        return later.output() == "undefined,undefined";
    })) << later.output().value_or(later.failure().value_or("no output"));
    EXPECT_EQ(later.failure(), std::nullopt);
}
