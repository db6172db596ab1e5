/*
 * Runs hook scripts on single Runtime objects, without a pool, and reads back what they left: log
 * lines, compile count, prepared source, thrown error and the values written to the Context. A
 * runtime prepares a script, calls its hook with a context and keeps the compiled script for a
 * later call with the same text, so several tests call it twice to see what carries over. A hook
 * that throws while running leaves an exception line and also throws to the caller; a failed
 * preparation only throws. skipTransform and recordTiming reach beyond one runtime, so tests that
 * set them put them back.
 */
#include "TNElement/HooksJS.h"

#include <Platform/AnyValue.h>
#include <Platform/JavaScriptContext.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/TNTemplateFeedback.h>

#include <gtest/gtest.h>

using namespace TNElement;
using namespace TNElement::HooksJS;
using Kind = LogItem::Kind;
using TNZelvoIL::Context;

namespace {

/// The error a call throws; fails the test when it throws none or another type.
template <typename F>
Error runtimeError(F call)
{
    try {
        call();
    } catch (const Error& error) {
        return error;
    }
    ADD_FAILURE() << "no HooksJS::Error";
    return Error(Error::Kind::emptySource);
}

std::shared_ptr<Context> context()
{
    return Context::fromDict({ { "title", Platform::AnyValue("Hi") }, { "count", Platform::AnyValue(std::int64_t(2)) } });
}

}

// A declared function is local to the wrapper, so neither exports nor the global object has it.
// The failure comes up when the hook is called, so it is a parsingError with an exception line,
// not noTransformHook.
TEST(HooksRuntime, EntryPointMustBeReachable)
{
    Runtime runtime;
    // A top-level function declaration stays inside the wrapper.
    auto error = runtimeError([&] { runtime.transform("function transformHook(tn) { console.log('x'); }", context()); });
    EXPECT_EQ(error.kind(), Error::Kind::parsingError);
    ASSERT_EQ(runtime.log().size(), 1u);
    EXPECT_EQ(runtime.log()[0].kind, Kind::exception);
    EXPECT_EQ(error.description(), runtime.log()[0].value);
    EXPECT_NE(error.description().find(" at line:"), std::string::npos) << error.description();

    Runtime other;
    other.transform("exports.transformHook = function (tn) { console.log(tn.props.title); };", context());
    EXPECT_EQ(other.log(), (std::vector<LogItem> { { Kind::log, "Hi" } }));
    // The same script with other blanks around it is not compiled again.
    other.transform("\n  exports.transformHook = function (tn) { console.log(tn.props.title); };  \n\t", context());
    EXPECT_EQ(other.compileCount(), 1);
    EXPECT_EQ(other.log().size(), 1u);
    // A global entry point is found as well.
    Runtime global;
    // Without var or function the assignment makes a property of the global object, so the name
    // can be found outside the wrapper.
    global.transform("transformHook = function (tn) { console.info('global'); };", context());
    EXPECT_EQ(global.log(), (std::vector<LogItem> { { Kind::info, "global" } }));
}

TEST(HooksRuntime, ConsoleLines)
{
    Runtime runtime;
    runtime.transform(R"(exports.transformHook = function () {
        console.warn("a", 1);
        console.log();
        console.log("a", "b");
        console.error(2.5, true, null, undefined, [1, "x"], { k: "v" });
    };)",
        context());
    // Arguments are joined by a comma and a blank. A string stands bare as an argument but quoted
    // inside an array or object, undefined reads as null, and a call without arguments gives an
    // empty line, not none.
    EXPECT_EQ(runtime.log(),
        (std::vector<LogItem> { { Kind::warn, "a, 1" }, { Kind::log, "" }, { Kind::log, "a, b" },
            { Kind::error, "2.5, true, null, null, [1,\"x\"], {\"k\":\"v\"}" } }));

    // The log starts empty again for this call: the four lines above are gone, and the line
    // written before the failure stays ahead of the exception.
    auto error = runtimeError([&] { runtime.transform("exports.transformHook = function () { console.log('before'); console.debug('x'); };", context()); });
    ASSERT_EQ(runtime.log().size(), 2u);
    EXPECT_EQ(runtime.log()[0], (LogItem { Kind::log, "before" }));
    EXPECT_EQ(runtime.log()[1].kind, Kind::exception) << "console has only the four functions";
    EXPECT_EQ(error.kind(), Error::Kind::parsingError);
}

TEST(HooksRuntime, TopLevelLinesBelongToThePreparingCall)
{
    Runtime runtime;
    const std::string script = "console.log('compiling');\nexports.transformHook = function () { console.log('call'); };";
    runtime.transform(script, context());
    EXPECT_EQ(runtime.log(), (std::vector<LogItem> { { Kind::log, "compiling" }, { Kind::log, "call" } }));
    runtime.transform(script, context());
    EXPECT_EQ(runtime.log(), (std::vector<LogItem> { { Kind::log, "call" } }));
    // Forgetting the source makes the next call compile again, so the top-level line comes back.
    // compileCount goes on counting and is not reset.
    runtime.forgetPreparedSource();
    runtime.transform(script, context());
    EXPECT_EQ(runtime.log().size(), 2u);
    EXPECT_EQ(runtime.compileCount(), 2);
}

TEST(HooksRuntime, PropsIsOneObjectWithinACall)
{
    auto instance = context();
    Runtime runtime;
    // tn.props is a snapshot of the context taken for the call. The script's own write to title
    // stays in that object, and setProps goes to the context without touching it, so count still
    // reads 2 while the context already holds 7.
    runtime.transform(R"(exports.transformHook = function (tn) {
        var props = tn.props;
        props.title = "changed";
        console.log(tn.props === props, tn.props.title);
        tn.setProps({ count: 7, added: "yes" });
        console.log(tn.props.count);
    };)",
        instance);
    EXPECT_EQ(runtime.log(), (std::vector<LogItem> { { Kind::log, "true, changed" }, { Kind::log, "2" } }));
    // Only setProps reaches the element.
    EXPECT_EQ(instance->value<std::string>("title"), "Hi");
    EXPECT_EQ(instance->value<std::int64_t>("count"), 7);
    EXPECT_EQ(instance->value<std::string>("added"), "yes");

    // The next call sees a new props object with the values written.
    runtime.transform("exports.transformHook = function (tn) { console.log(tn.props.count, tn.props.title); };", instance);
    EXPECT_EQ(runtime.log(), (std::vector<LogItem> { { Kind::log, "7, Hi" } }));
}

// Lines of a throw are counted in the hook source itself.
TEST(HooksRuntime, SuccessiveCallsShareNothingOfTheHostObject)
{
    // Call 1 writes to its host object and to its methods and keeps two methods; call 2 reports what
    // it sees of that.
    const std::string script = "exports.transformHook = function (tn) {\n"
                               "    if (globalThis.kept) {\n"
                               "        console.log(String(tn.foo), typeof tn.setProps, String(_tnHost.setProps.mark));\n"
                               "        tn.setProps({ second: 2 });\n"
                               "        return;\n"
                               "    }\n"
                               "    tn.foo = 1;\n"
                               "    _tnHost.setProps.mark = 'x';\n"
                               "    globalThis.kept = tn.setProps;\n"
                               "    globalThis.keptAnchor = _tnHost.addAnchor;\n"
                               "    tn.setProps({ first: 1 });\n"
                               "    tn.setProps = 7;\n"
                               "};";
    // One runtime serves both calls, and its global object lives on between them; that is how the
    // script finds kept and takes the other branch the second time.
    Runtime runtime;
    auto one = context();
    auto two = context();
    runtime.transform(script, one);
    EXPECT_TRUE(runtime.log().empty());

    // Between calls the kept methods reach neither context.
    runtime.jsContext().evaluate("kept({ between: 3 }); keptAnchor('between')");
    runtime.transform(script, two);
    // In order: foo is gone, setProps is a function again although call 1 set it to 7, and the
    // mark put on the host's method has not carried over.
    EXPECT_EQ(runtime.log(), (std::vector<LogItem> { { Kind::log, "undefined, function, undefined" } }));

    EXPECT_EQ(one->dangerouslyGetValues().count("first"), 1u);
    EXPECT_EQ(two->dangerouslyGetValues().count("second"), 1u);
    for (const auto& subject : { one, two }) {
        EXPECT_EQ(subject->dangerouslyGetValues().count("between"), 0u);
        // A context without anchors may have no feedback at all, so null counts as none.
        EXPECT_TRUE(!subject->renderState.feedback || subject->renderState.feedback->anchors.empty());
    }
    EXPECT_EQ(two->dangerouslyGetValues().count("first"), 0u);
}

TEST(HooksRuntime, ExceptionTextsNameTheLine)
{
    // A leading blank in expectedStart marks a text that may stand anywhere, because the words
    // before it are the engine's own; otherwise the description must begin with it.
    struct Row {
        const char* description;
        const char* source;
        std::string expectedStart;
    };
    const Row rows[] {
        { "throw on line 3", "exports.transformHook = function () {\n  var x = 1;\n  throw new Error('boom');\n};", "boom at line:3 column:" },
        { "throw on line 1", "exports.transformHook = function () { throw new Error('first'); };", "first at line:1 column:" },
        { "type error on line 2", "exports.transformHook = function (tn) {\n  tn.nothing.deeper = 1;\n};", " at line:2 column:" },
    };
    for (const auto& row : rows) {
        Runtime runtime;
        auto error = runtimeError([&] { runtime.transform(row.source, context()); });
        EXPECT_EQ(error.kind(), Error::Kind::parsingError) << row.description;
        const auto& text = error.description();
        if (row.expectedStart.front() == ' ')
            EXPECT_NE(text.find(row.expectedStart), std::string::npos) << row.description << ": " << text;
        else
            EXPECT_EQ(text.rfind(row.expectedStart, 0), 0u) << row.description << ": " << text;
        EXPECT_NE(text.find(" \n\n"), std::string::npos) << "the stack follows";
    }

    Runtime runtime;
    // prepare calls no hook; it compiles the script and runs its top level. Its errors read "on
    // line" where those of a hook read "at line:".
    auto syntax = runtimeError([&] { runtime.prepare("exports.transformHook = function () {\n  var = 3;\n};"); });
    EXPECT_EQ(syntax.kind(), Error::Kind::parsingError);
    EXPECT_NE(syntax.description().find("SyntaxError"), std::string::npos) << syntax.description();
    EXPECT_NE(syntax.description().find(" on line "), std::string::npos) << syntax.description();
    EXPECT_TRUE(runtime.log().empty()) << "the context's handler adds no line";
    EXPECT_FALSE(runtime.preparedSource());

    auto thrown = runtimeError([&] { runtime.prepare("throw new Error('top');"); });
    // A top-level throw keeps the error's name, as in "Error: top", where a hook's throw gives the
    // message alone, as in "boom".
    EXPECT_EQ(thrown.description().rfind("Error: top on line ", 0), 0u) << thrown.description();
}

TEST(HooksRuntime, PreparationFailures)
{
    // Each case has its own runtime, so what one script does to exports cannot reach the next.
    Runtime runtime;
    EXPECT_EQ(runtimeError([&] { runtime.prepare(" \n\t "); }).kind(), Error::Kind::emptySource);
    Runtime noExports;
    EXPECT_EQ(runtimeError([&] { noExports.prepare("globalThis.exports = 5;"); }).kind(), Error::Kind::noExports);
    Runtime noHandler;
    EXPECT_EQ(runtimeError([&] { noHandler.prepare("exports.TNZelvoHooksExceptionHandler = undefined;"); }).kind(), Error::Kind::noTransformHook);

    // A failed preparation keeps the script prepared before.
    Runtime kept;
    kept.prepare("exports.transformHook = function () { console.log('one'); };");
    EXPECT_THROW(kept.prepare("this is not JavaScript"), Error);
    EXPECT_EQ(kept.preparedSource(), "exports.transformHook = function () { console.log('one'); };");
    // A script that fails to compile is not counted.
    EXPECT_EQ(kept.compileCount(), 1);
}

TEST(HooksRuntime, SkipTransformRunsNothing)
{
    skipTransform = true;
    // The script would throw if it ran, so an empty result proves that it did not; a script of the
    // same kind throws once the switch is off.
    EXPECT_TRUE(HooksJS::transform("throw new Error('would fail');", context()).empty());
    skipTransform = false;
    EXPECT_THROW(HooksJS::transform("throw new Error('fails');", context()), Error);
    auto lines = HooksJS::transform("exports.transformHook = function () { console.log('ran'); };", context());
    EXPECT_EQ(lines, (std::vector<LogItem> { { Kind::log, "ran" } }));
}

TEST(HooksRuntime, KindsAndTiming)
{
    for (auto kind : { Kind::log, Kind::info, Kind::warn, Kind::error, Kind::exception })
        EXPECT_EQ(logItemKind(rawValue(kind)), kind);
    // Names are matched with their case, and an unknown name gives no value instead of a default
    // kind.
    EXPECT_FALSE(logItemKind("Log"));
    EXPECT_FALSE(logItemKind("debug"));

    int calls = 0;
    recordTiming.set([&](std::uint64_t, std::uint64_t script) {
        ++calls;
        EXPECT_GT(script, 0u);
    });
    Runtime runtime;
    runtime.transform("exports.transformHook = function () {};", context());
    // The callback refers to the local variable calls, so it must be taken out before the test
    // ends. The transform after it shows that no further call comes in.
    recordTiming.set(nullptr);
    runtime.transform("exports.transformHook = function () {};", context());
    EXPECT_EQ(calls, 1);
}
