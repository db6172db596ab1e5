/*
 * Exercises the script engine wrapper through live contexts: scripts are evaluated, their results
 * are read back as native values, and uncaught exceptions are gathered by a handler that appends
 * to a record owned by the test. From there it moves on to native functions called by scripts,
 * values held across garbage collection, promise reactions, time limits, and contexts that share a
 * group or run on separate threads. The handler writes to the record by reference, so a test
 * declares the record before the context that reports to it. The last test is separate and covers
 * how a resource folder is found.
 */
#include <Platform/JavaScriptContext.h>
#include <Platform/ResourceFolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <thread>
#include <vector>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

// Entries stand in the order they were reported. An entry is empty when the thrown value could not
// itself be turned into text.
struct Recorded {
    std::vector<std::optional<std::string>> exceptions;
};

// The handler keeps a reference to the caller's record, which therefore has to outlive the
// context. It is installed before the context is copied out, and the tests rely on the returned
// copy still reporting through it.
JavaScriptContext makeContext(Recorded& recorded)
{
    std::optional<JavaScriptContext> context = JavaScriptContext::create();
    EXPECT_TRUE(context);
    context->setExceptionHandler([&recorded](JavaScriptContext&, const JavaScriptValue& exception) {
        recorded.exceptions.push_back(exception.toString());
    });
    return *context;
}

}

TEST(JavaScriptContext, EvaluatesAndConvertsValues)
{
    Recorded recorded;
    JavaScriptContext context = makeContext(recorded);
    struct Row {
        const char* description;
        const char* script;
        // Empty means that the conversion gives no text at all, which is different from an empty
        // string.
        std::optional<std::string> text;
    };
    // The second row gives its length because a NUL would otherwise end the literal early: a, NUL
    // and b take 1 byte each, the emoji 4 and the accented letter 2, together 9. Its script spells
    // the NUL as an escape, so the script text is not cut short either.
    const Row rows[] = {
        { "number", "1 + 2", "3" },
        { "string with non-BMP and NUL", "'a\\u0000b\\u{1F600}é'", std::string("a\0b\xF0\x9F\x98\x80\xC3\xA9", 9) },
        { "undefined", "undefined", "undefined" },
        { "object", "({ toString() { return 'custom' } })", "custom" },
        { "conversion that throws", "({ toString() { throw new Error('no text') } })", std::nullopt },
    };
    for (const Row& row : rows)
        EXPECT_EQ(context.evaluate(row.script).toString(), row.text) << row.description;
    // Of the five rows only the last one throws, and it does so during toString(), after
    // evaluate() has already returned an object. Conversion errors thus reach the same handler as
    // evaluation errors.
    EXPECT_EQ(recorded.exceptions, (std::vector<std::optional<std::string>> { "Error: no text" }));

    JavaScriptValue object = context.evaluate("({ a: [1, 'x'], b: true })");
    EXPECT_EQ(object.toJSON(), R"({"a":[1,"x"],"b":true})");
    EXPECT_EQ(object.propertyNames(), (std::vector<std::string> { "a", "b" }));
    EXPECT_TRUE(object.property("a").isArray());
    // The unsigned literal selects access by index, while a string selects access by name.
    EXPECT_EQ(object.property("a").property(1u).toString(), "x");
    EXPECT_TRUE(object.property("b").toBoolean());
    EXPECT_FALSE(context.evaluate("42").property("x")) << "a property of a non-object is no value";
    EXPECT_EQ(context.string("caf\xC3\xA9").toString(), "caf\xC3\xA9");
    EXPECT_EQ(context.parseJSON(R"({"k":[1,2]})").property("k").toJSON(), "[1,2]");
    EXPECT_FALSE(context.parseJSON("{not json"));
}

TEST(JavaScriptContext, ReportsEachThrownValueAndGivesNoValue)
{
    Recorded recorded;
    JavaScriptContext context = makeContext(recorded);
    // The value itself is tested here, that is, whether there is one. Whether a script result is
    // truthy is asked with toBoolean().
    EXPECT_FALSE(context.evaluate("throw new TypeError('first')"));
    EXPECT_FALSE(context.evaluate("syntax error here"));
    JavaScriptValue thrower = context.evaluate("(function(x) { throw x })");
    // A script may throw something other than an Error. The string is reported as it is, without a
    // type name in front.
    EXPECT_FALSE(thrower.call({ context.string("plain") }));
    // Stops the test here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(recorded.exceptions.size(), 3u);
    EXPECT_EQ(recorded.exceptions[0], "TypeError: first");
    // Only the prefix is compared, because the rest of the message is worded by the engine.
    EXPECT_TRUE(recorded.exceptions[1]->starts_with("SyntaxError"));
    EXPECT_EQ(recorded.exceptions[2], "plain");
}

TEST(JavaScriptContext, NativeFunctionsReceiveArgumentsAndTurnCppErrorsIntoScriptErrors)
{
    Recorded recorded;
    JavaScriptContext context = makeContext(recorded);
    std::vector<std::string> seen;
    // The callback runs during later evaluate() calls and writes through a reference, so the list
    // must live as long as scripts can call it. Its return value becomes the result of the script
    // call, here the argument count 3.
    context.setGlobal("record", context.function("record", [&seen](JavaScriptContext& context, std::span<const JavaScriptValue> arguments) {
        for (const JavaScriptValue& argument : arguments)
            seen.push_back(argument.toString().value_or("?"));
        return context.number(static_cast<double>(arguments.size()));
    }));
    // The return type is spelled out because a body that only throws would be deduced as void.
    context.setGlobal("fail", context.function("fail", [](JavaScriptContext&, std::span<const JavaScriptValue>) -> JavaScriptValue {
        throw std::runtime_error("native failure");
    }));
    EXPECT_EQ(context.evaluate("record('a', 2, null)").toNumber(), 3);
    EXPECT_EQ(seen, (std::vector<std::string> { "a", "2", "null" }));
    EXPECT_EQ(context.evaluate("try { fail() } catch (e) { 'caught ' + e.message }").toString(), "caught native failure");
    // The script caught the error itself, so nothing was left to report.
    EXPECT_TRUE(recorded.exceptions.empty());
}

// Native functions are functions like any other: bind, call and apply reach them (a host object's methods
// are handed to scripts bound to their object).
TEST(JavaScriptContext, NativeFunctionsInheritFunctionPrototype)
{
    Recorded recorded;
    JavaScriptContext context = makeContext(recorded);
    context.setGlobal("count", context.function("count", [](JavaScriptContext& context, std::span<const JavaScriptValue> arguments) {
        return context.number(static_cast<double>(arguments.size()));
    }));
    // The bound 1 and 2 come before the 3 of the call, so the function counts three arguments. In
    // the next line call passes one and apply spreads its array into two, which again adds up to
    // 3.
    EXPECT_EQ(context.evaluate("count.bind(null, 1, 2)(3)").toNumber(), 3);
    EXPECT_EQ(context.evaluate("count.call(null, 1) + count.apply(null, [1, 2])").toNumber(), 3);
    EXPECT_EQ(context.evaluate("count instanceof Function && typeof count").toString(), "function");
    // A replaced global Function changes nothing.
    EXPECT_EQ(context.evaluate("Function = function () {}; Object.getPrototypeOf(count) === Object.getPrototypeOf(function () {})").toBoolean(), true);
    EXPECT_TRUE(recorded.exceptions.empty());
}

TEST(JavaScriptContext, HeldValuesSurviveCollection)
{
    Recorded recorded;
    JavaScriptContext context = makeContext(recorded);
    JavaScriptValue held = context.evaluate("({ name: 'kept' })");
    // Both handles stay in scope during the loop, and the object is read through the copy.
    JavaScriptValue copy = held;
    // Enough garbage to run the collector several times.
    context.evaluate("for (let i = 0; i < 200000; i++) { ({ junk: new Array(16).fill(i) }) }");
    EXPECT_EQ(copy.property("name").toString(), "kept");
}

TEST(JavaScriptContext, ArgumentsANativeFunctionKeepsSurviveCollection)
{
    Recorded recorded;
    JavaScriptContext context = makeContext(recorded);
    // Arguments reach native code unprotected; what it keeps of them must be protected.
    std::vector<JavaScriptValue> kept;
    context.setGlobal("keep", context.function("keep", [&kept](JavaScriptContext&, std::span<const JavaScriptValue> arguments) {
        kept.assign(arguments.begin(), arguments.end());
        return JavaScriptValue();
    }));
    context.evaluate("keep({ name: 'first' }, [1, 2])");
    context.evaluate("for (let i = 0; i < 200000; i++) { ({ junk: new Array(16).fill(i) }) }");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].property("name").toString(), "first");
    EXPECT_EQ(kept[1].toJSON(), "[1,2]");
    EXPECT_TRUE(recorded.exceptions.empty());
}

TEST(JavaScriptContext, InvokeCallsAndReportsWhatItThrows)
{
    Recorded recorded;
    JavaScriptContext context = makeContext(recorded);
    // Leaves the sum in a global, because invoke() only tells whether the call went through and
    // does not hand back the result.
    JavaScriptValue add = context.evaluate("(function (a, b) { globalThis.sum = a + b; return sum; })");
    const JavaScriptValue arguments[] { context.number(2), context.number(3) };
    EXPECT_TRUE(add.invoke(arguments));
    EXPECT_EQ(context.global("sum").toNumber(), 5);
    JavaScriptValue fail = context.evaluate("(function () { throw new Error('no'); })");
    EXPECT_FALSE(fail.invoke({}));
    EXPECT_EQ(recorded.exceptions, (std::vector<std::optional<std::string>> { "Error: no" }));
    // An empty value has nothing to call and gives false instead of throwing.
    EXPECT_FALSE(JavaScriptValue().invoke({}));
    // Set last so that the calls above run without a limit. A stop surfaces as a C++ exception,
    // whereas a script error makes invoke() return false.
    context.setExecutionTimeLimit(100ms);
    EXPECT_THROW(context.evaluate("(function () { for (;;) {} })").invoke({}), JavaScriptTimeLimitError);
}

TEST(JavaScriptContext, PromiseResultsAreReadyWhenTheCallReturns)
{
    Recorded recorded;
    JavaScriptContext context = makeContext(recorded);
    // Reactions run only after the script itself has finished, so the result is 1 + 1 = 2 only if
    // evaluate() lets both steps of the chain run before it returns.
    context.evaluate("var result; Promise.resolve(1).then(v => v + 1).then(v => { result = v })");
    EXPECT_EQ(context.global("result").toNumber(), 2);
}

TEST(JavaScriptContext, TimeLimitStopsAnEndlessLoopAndTheContextStaysUsable)
{
    Recorded recorded;
    JavaScriptContext context = makeContext(recorded);
    context.setExecutionTimeLimit(200ms);
    EXPECT_THROW(context.evaluate("for (;;) {}"), JavaScriptTimeLimitError);
    // Creating the function finishes at once; the loop starts in call(), which must keep to the
    // limit as well.
    JavaScriptValue spin = context.evaluate("(function() { while (true) {} })");
    EXPECT_THROW(spin.call(), JavaScriptTimeLimitError);
    EXPECT_TRUE(recorded.exceptions.empty()) << "a stop is not a script exception";
    EXPECT_EQ(context.evaluate("'still here'").toString(), "still here");
}

TEST(JavaScriptContext, ContextsOfOneGroupHaveTheirOwnGlobalsAndTimeLimits)
{
    std::optional<JavaScriptContextGroup> group = JavaScriptContextGroup::create();
    ASSERT_TRUE(group);
    {
        std::optional<JavaScriptContext> first = JavaScriptContext::create(*group);
        first->setExecutionTimeLimit(200ms);
        // Checks two kinds of leak: a global variable, and a change to a built-in prototype that
        // every ordinary object of that context inherits from.
        first->evaluate("var left = 'behind'; Object.prototype.polluted = 1");
        EXPECT_THROW(first->evaluate("for (;;) {}"), JavaScriptTimeLimitError);
    }
    // The first context is gone with its limit: a later one of the group neither sees its globals nor is
    // stopped through it, and its own limit still stops it.
    std::optional<JavaScriptContext> second = JavaScriptContext::create(*group);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->evaluate("typeof left + ' ' + typeof ({}).polluted").toString(), "undefined undefined");
    // Runs past the first context's limit.
    EXPECT_EQ(second->evaluate("const end = Date.now() + 400; while (Date.now() < end) {} 'done'").toString(), "done");
    // The 400 ms loop above had to run before this, as a limit of 200 ms would have stopped it.
    second->setExecutionTimeLimit(200ms);
    EXPECT_THROW(second->evaluate("while (true) {}"), JavaScriptTimeLimitError);
    EXPECT_EQ(second->evaluate("'still here'").toString(), "still here");
}

TEST(JavaScriptContext, ContextsOnDifferentThreadsRunSideBySide)
{
    // Each context has a group of its own: a context stuck in a long loop does not hold up another.
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes an element of its own and the vector is
    // not resized under them.
    std::vector<std::optional<std::string>> results(4);
    for (int index = 0; index < 4; ++index) {
        threads.emplace_back([index, &results] {
            std::optional<JavaScriptContext> context = JavaScriptContext::create();
            context->evaluate("var total = 0");
            // One round adds 0 + 1 + ... + 999 = 499500, and 50 rounds give 24975000. The total is
            // a var, so it carries over from one evaluate() to the next.
            for (int round = 0; round < 50; ++round)
                context->evaluate("for (let i = 0; i < 1000; i++) total += i");
            results[index] = context->global("total").toString();
        });
    }
    // All threads are joined before the results are read, which also keeps the captured vector
    // alive while they write.
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ(result, "24975000");
}

TEST(ResourceFolder, EnvironmentOverridesTheFolderBesideTheBinary)
{
    std::optional<std::filesystem::path> built = resourceFolder("Platform", reinterpret_cast<const void*>(&resourceFolder));
    ASSERT_TRUE(built);
    EXPECT_EQ(*built, (std::filesystem::canonical(ZELVO_BINARY_DIR) / "share" / "Platform").lexically_normal());

    ::setenv("ZELVO_RESOURCES_PLATFORM", "/tmp/fixtures", 1);
    // The override is returned as given, with no share/Platform appended.
    EXPECT_EQ(resourceFolder("Platform", reinterpret_cast<const void*>(&resourceFolder)), std::filesystem::path("/tmp/fixtures"));
    ::unsetenv("ZELVO_RESOURCES_PLATFORM");
    // With the variable unset and no address to start from, there is no folder to name. The
    // variable has to be cleared first, or it would still answer.
    EXPECT_FALSE(resourceFolder("Platform", nullptr));
}
