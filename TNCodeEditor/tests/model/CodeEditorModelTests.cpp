/*
 * Checks which script calls the model returns and when. Before the load, content and read-only
 * requests are cached and return nothing; the load then gives set-up followed by the cached state,
 * and later requests return their call at once. The other tests cover parsing the page's scroll
 * answer and turning arguments and calls into JavaScript text. Most tests run a table of rows,
 * whose description names the row that failed.
 */
#include "model/CodeEditorModel.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>

using namespace TNCodeEditor;

namespace {

// These texts are compared character for character with the model's, down to the semicolon that
// one has and the other lacks.
const std::string contentScript = "editor.setContent({text, language, wordWrap});";
const std::string readOnlyScript = "editor.updateOptions({readOnly})";

// Word wrap is passed as "on" or "off", because the page gets it as a string and not as a Boolean.
ScriptArguments content(const std::string& text, const std::string& language, const std::string& wrap)
{
    return { { "text", text }, { "language", language }, { "wordWrap", wrap } };
}

std::vector<std::string> scripts(const std::vector<ScriptCall>& calls)
{
    std::vector<std::string> texts;
    // The first 40 characters are enough to recognise a call in a failure message; the set-up
    // script alone would flood it.
    for (auto& call : calls)
        texts.push_back(call.script.substr(0, 40));
    return texts;
}

}

// Walks through a whole start: three content updates, two read-only changes, an insertion and a
// scroll come before the load, and three calls come out of it. The earlier content and read-only
// values are overwritten, and the insertion and the scroll are dropped.
TEST(CodeEditorModel, LoadSendsSetUpThenTheLastCachedContentThenReadOnly)
{
    CodeEditorModel model;
    EXPECT_FALSE(model.updateText("one", "zelvoHTML", false));
    EXPECT_FALSE(model.updateText("two", "css", true));
    EXPECT_FALSE(model.updateText("three", "zelvoHTML", true));
    EXPECT_FALSE(model.setReadOnly(false));
    EXPECT_FALSE(model.setReadOnly(true));
    EXPECT_FALSE(model.insertText("ignored", std::nullopt));
    EXPECT_FALSE(model.setScrollPosition(Platform::Point { 1, 2 }));

    auto calls = model.pageDidFinishLoading({}, Theme::light);
    // This one is an assertion that stops the test, because the lines below index calls[0] to
    // calls[2].
    ASSERT_EQ(calls.size(), 3u) << ::testing::PrintToString(scripts(calls));
    EXPECT_EQ(calls[0].kind, ScriptCall::Kind::evaluation);
    EXPECT_EQ(calls[0].script, setUpScript({}, Theme::light));
    EXPECT_EQ(calls[0].completion, Completion::scriptErrorAlert);
    // Replayed content has no completion, whereas the same update made after the load asks for the
    // error alert.
    EXPECT_EQ(calls[1], (ScriptCall { ScriptCall::Kind::call, contentScript, content("three", "zelvoHTML", "on"), Completion::none }));
    EXPECT_EQ(calls[2], (ScriptCall { ScriptCall::Kind::call, readOnlyScript, { { "readOnly", true } }, Completion::none }));
    EXPECT_TRUE(model.webViewHasLoaded());
    EXPECT_TRUE(model.cachedUpdateJavascript()) << "the replay keeps the cache";

    auto again = model.pageDidFinishLoading({}, Theme::dark);
    // The count is again three because the first load did not empty the cache: set-up, content and
    // read-only.
    EXPECT_EQ(again.size(), 3u) << "a second load runs set-up and replay again";
}

// Set-up counts as one call and each cached kind adds one. Read-only false still gives 2, so the
// model has to tell "never asked" from "asked for false".
TEST(CodeEditorModel, WhatALoadSendsDependsOnWhatWasAskedBefore)
{
    struct Row {
        const char* description;
        void (*before)(CodeEditorModel&);
        size_t calls;
    } rows[] = {
        { "nothing asked: set-up alone", [](CodeEditorModel&) {}, 1 },
        { "read-only false is still sent", [](CodeEditorModel& m) { (void)m.setReadOnly(false); }, 2 },
        { "content only", [](CodeEditorModel& m) { (void)m.updateText("a", "b", false); }, 2 },
        { "insert and scroll leave no trace",
            [](CodeEditorModel& m) {
                (void)m.insertText("a", Platform::Point {});
                (void)m.setScrollPosition(Platform::Point {});
            },
            1 },
    };
    for (auto& row : rows) {
        CodeEditorModel model;
        row.before(model);
        EXPECT_EQ(model.pageDidFinishLoading({}, Theme::light).size(), row.calls) << row.description;
    }
}

TEST(CodeEditorModel, CallsAfterLoad)
{
    CodeEditorModel model;
    (void)model.pageDidFinishLoading({}, Theme::light);
    // The rows share one model and their initialisers run from top to bottom, so the calls are
    // made in the order listed.
    struct Row {
        const char* description;
        std::optional<ScriptCall> call;
        std::optional<ScriptCall> want;
    } rows[] = {
        { "word wrap off", model.updateText("t", "zelvoHTML", false),
            ScriptCall { ScriptCall::Kind::call, contentScript, content("t", "zelvoHTML", "off"), Completion::scriptErrorAlert } },
        { "word wrap on", model.updateText("t", "zelvoHTML", true),
            ScriptCall { ScriptCall::Kind::call, contentScript, content("t", "zelvoHTML", "on"), Completion::scriptErrorAlert } },
        { "read-only", model.setReadOnly(true), ScriptCall { ScriptCall::Kind::call, readOnlyScript, { { "readOnly", true } } } },
        { "scroll without a point", model.setScrollPosition(std::nullopt), std::nullopt },
        { "scroll", model.setScrollPosition(Platform::Point { 4, 10 }),
            ScriptCall { ScriptCall::Kind::call, "return editor.setScrollPosition({top, left})", { { "left", 4.0 }, { "top", 10.0 } } } },
        { "insert at the caret", model.insertText("x", std::nullopt),
            ScriptCall { ScriptCall::Kind::call, "editor.insertTextAtCursor({text})", { { "text", std::string("x") } } } },
        { "insert at a point", model.insertText("x", Platform::Point { 1.5, 2 }),
            ScriptCall { ScriptCall::Kind::call, "editor.insertTextAtPoint({text, x, y})",
                { { "text", std::string("x") }, { "x", 1.5 }, { "y", 2.0 } } } },
        { "scroll position", model.getScrollPosition(),
            ScriptCall { ScriptCall::Kind::call, "return editor.getScrollPosition({})", {}, Completion::scrollPosition } },
    };
    // Comparing whole calls also checks the argument names: the point (4, 10) has to arrive as
    // left 4 and top 10, not the other way round.
    for (auto& row : rows)
        EXPECT_EQ(row.call, row.want) << row.description;
    // Set by the read-only row above; it shows that the cache is kept up to date after the load
    // too, ready for another one.
    EXPECT_EQ(model.cachedReadOnly(), true);
}

// Separates three results. Missing members count as 0, so {"top": 7} gives (0, 7), and a failed
// script gives (0, 0). An answer of the wrong type gives no point at all, even when just one
// member is wrong.
TEST(CodeEditorModel, ScrollPositionFromThePagesAnswer)
{
    struct Row {
        const char* description;
        ScriptOutcome outcome;
        std::optional<Platform::Point> point;
    } rows[] = {
        { "top and left", { true, R"({"top": 10, "left": 4})" }, Platform::Point { 4, 10 } },
        { "fractions", { true, R"({"top": 0.5, "left": 2.25, "other": 3})" }, Platform::Point { 2.25, 0.5 } },
        { "empty object", { true, "{}" }, Platform::Point { 0, 0 } },
        { "only top", { true, R"({"top": 7})" }, Platform::Point { 0, 7 } },
        { "failure", { false, "ReferenceError: editor is not defined" }, Platform::Point { 0, 0 } },
        { "a string", { true, R"("10,4")" }, std::nullopt },
        { "a value that is not a number", { true, R"({"top": "10", "left": 4})" }, std::nullopt },
        { "a Boolean value", { true, R"({"top": true})" }, std::nullopt },
        { "null (undefined)", { true, "null" }, std::nullopt },
        { "an array", { true, "[4, 10]" }, std::nullopt },
        { "not JSON at all", { true, "{" }, std::nullopt },
    };
    for (auto& row : rows)
        EXPECT_EQ(CodeEditorModel::scrollPosition(row.outcome), row.point) << row.description;
}

TEST(CodeEditorModel, ArgumentsTravelAsLiteralsNeverAsScriptText)
{
    // The text tries to end the literal early with quotes, a line break and a backslash, and also
    // holds the separators U+2028 and U+2029 and the byte FF, which is never valid in UTF-8.
    ScriptArguments arguments { { "text", std::string("'); alert(1); ('\n\"\\ \xE2\x80\xA8\xE2\x80\xA9 </script> \xFF") },
        { "flag", false }, { "x", 120.0 }, { "y", std::numeric_limits<double>::infinity() } };
    auto literal = argumentsLiteral(arguments);
    EXPECT_EQ(literal.find("\xE2\x80\xA8"), std::string::npos);
    EXPECT_EQ(literal.find("\xE2\x80\xA9"), std::string::npos);
    EXPECT_NE(literal.find("\\u2028\\u2029"), std::string::npos);
    auto read = nlohmann::json::parse(literal);
    // Parsing gives the same text back except for the byte FF, which became U+FFFD, the bytes EF
    // BF BD.
    EXPECT_EQ(read["text"], "'); alert(1); ('\n\"\\ \xE2\x80\xA8\xE2\x80\xA9 </script> \xEF\xBF\xBD");
    EXPECT_EQ(read["flag"], false);
    EXPECT_EQ(read["x"], 120.0);
    // JSON has no form for infinity, so it is written as null.
    EXPECT_TRUE(read["y"].is_null());
    // The nine characters are {"text":" and show that insertion order is kept; sorted keys would
    // put "flag" first.
    EXPECT_EQ(literal.substr(0, 9), "{\"text\":\"") << "in the order the function names them";
}

TEST(CodeEditorModel, BridgeScripts)
{
    ScriptCall content { ScriptCall::Kind::call, contentScript, { { "text", std::string("a") }, { "language", std::string("b") } } };
    // The argument names appear twice, as the parameters the function unpacks and as the keys of
    // the object passed to it, so the body can use them as plain variables.
    EXPECT_EQ(bridgeScript(content, 7),
        "window.zelvoHost.run(7, async function({text, language}) {\n" + contentScript + "\n}, {\"text\":\"a\",\"language\":\"b\"})");
    ScriptCall none { ScriptCall::Kind::call, "return 1", {} };
    // With no arguments both the parameter list and the passed object shrink to {}, and the form
    // of the call stays the same.
    EXPECT_EQ(bridgeScript(none, 8), "window.zelvoHost.run(8, async function({}) {\nreturn 1\n}, {})");
    ScriptCall evaluation { ScriptCall::Kind::evaluation, "(function() {})();", {} };
    // An evaluation is wrapped in a plain function without arguments and goes to evaluate instead
    // of run. The body sits on lines of its own, so a trailing line comment could not hide the
    // closing brace.
    EXPECT_EQ(bridgeScript(evaluation, 9), "window.zelvoHost.evaluate(9, function() {\n(function() {})();\n})");
}
