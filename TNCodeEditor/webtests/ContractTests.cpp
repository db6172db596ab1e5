/*
 * Drives the editor controller against a recording page and checks the names, order and arguments
 * of the calls that reach it. Scripts fill window.answers to decide what the page returns or
 * throws, and window.zelvoHost carries messages the other way, to the delegate. Calls and answers
 * cross asynchronously, so most cases wait for the load, act, and then settle the channel before
 * they read the log. Failures are observed as a message box under the editor and as diagnostics
 * lines.
 */
#include "support/PageFixture.h"

#include "TNZelvoUITesting/Harness.h"

#include "Platform/Diagnostics.h"

#include <QApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QDropEvent>

#include <gtest/gtest.h>

using namespace TNCodeEditor;
using namespace TNCodeEditorTesting;

namespace {

// Scripted answers and delegate-free messages reach the page through this.
void script(TNCodeEditorVC& editor, const std::string& text)
{
    // The trailing "true" makes the script end in a plain boolean, where an assignment would hand
    // back the assigned object or function.
    evaluate(editor, text + "; true");
}

bool hasCall(TNCodeEditorVC& editor, const std::string& name)
{
    // The names are fetched anew on each call, so this can serve as the condition of a waitFor.
    auto names = callNames(editor);
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A sentinel call that settles after everything sent before it: the page runs calls in order and the channel
// keeps their outcomes in order.
void settleEverything(TNCodeEditorVC& editor)
{
    // An empty object is an answer that makes the callback run, so this replaces whatever answer a
    // case had scripted for getScrollPosition. The sentinel is logged like any other call and
    // turns up in the list of names.
    evaluate(editor, "window.answers.getScrollPosition = {}; true");
    bool done = false;
    editor.getScrollPosition([&](Platform::Point) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
}

QWidget& dropTarget(TNCodeEditorVC& editor)
{
    // Qt WebEngine takes input through an inner widget that it sets as the view's focus proxy.
    // Events go to the view itself only when there is no such widget.
    QWidget* proxy = editor.webView()->focusProxy();
    return proxy ? *proxy : static_cast<QWidget&>(*editor.webView());
}

void sendDrag(TNCodeEditorVC& editor, QEvent::Type type, const QByteArray& identifiers, QPointF at)
{
    // The data lives on the stack and the events only point to it. That holds because sendEvent
    // delivers before it returns.
    QMimeData data;
    data.setData(TNCodeEditorWebView::resourceType, identifiers);
    QWidget& target = dropTarget(editor);
    if (type == QEvent::Drop) {
        // As the window system does, a drop comes after the drag entered.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &drop);
        // Acceptance is expected even when the delegate has no path for the resource and nothing
        // gets inserted.
        EXPECT_TRUE(drop.isAccepted());
    } else if (type == QEvent::DragEnter) {
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
    } else {
        // Any type other than a drop or an enter is sent as a move.
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &move);
    }
}

}

TEST(CodeEditorContract, LoadCreatesTheEditorThenSendsTheThirdCachedContentThenReadOnly)
{
    auto editor = makeEditor(Page::recording);
    editor->updateText("one", "zelvoHTML", false);
    editor->updateText("two", "css", false);
    editor->updateText("three", "zelvoHTML", true);
    editor->setReadOnly(true);
    // Insertions and scroll positions given before the load are dropped, while the last content
    // and the read-only flag are kept and sent later. The expected names below therefore contain
    // no insertText and no setScrollPosition.
    editor->insertText("never", std::nullopt);
    editor->insertText("never", Platform::Point { 1, 1 });
    editor->setScrollPosition(Platform::Point { 3, 4 });
    ASSERT_TRUE(waitUntilLoaded(*editor, Page::recording));
    // The read-only call is the last one the load makes, so waiting for it first puts the sentinel
    // behind all of them.
    ASSERT_TRUE(waitFor([&] { return hasCall(*editor, "updateOptions"); }));
    settleEverything(*editor);

    auto log = calls(*editor);
    std::vector<std::string> names;
    for (auto& call : log)
        names.push_back(call["name"]);
    EXPECT_EQ(names, (std::vector<std::string> { "monaco.editor.defineTheme", "monaco.editor.defineTheme", "create", "setContent",
                         "updateOptions", "getScrollPosition" }));
    // The log holds the dark and light theme definitions at 0 and 1, creation at 2, content at 3
    // and read-only at 4.
    EXPECT_EQ(log[0]["argument"], "zelvoDarkTheme");
    EXPECT_EQ(log[2]["argument"]["theme"], "zelvoLightTheme");
    EXPECT_EQ(log[2]["argument"]["minimap"]["enabled"], true);
    // Without a delegate there is no definition, and the key is left out altogether. It is tested
    // with contains because indexing a missing key would add it as null.
    EXPECT_EQ(log[2]["argument"].contains("language"), false);
    EXPECT_EQ(log[3]["argument"], (nlohmann::json { { "text", "three" }, { "language", "zelvoHTML" }, { "wordWrap", "on" } }));
    EXPECT_EQ(log[4]["argument"], (nlohmann::json { { "readOnly", true } }));
}

TEST(CodeEditorContract, NoReadOnlyAtLoadUnlessItWasSet)
{
    auto editor = makeEditor(Page::recording);
    ASSERT_TRUE(waitUntilLoaded(*editor, Page::recording));
    // Absence proves something only after settling: a late call would otherwise be missed and the
    // checks below would pass too early.
    settleEverything(*editor);
    EXPECT_FALSE(hasCall(*editor, "updateOptions"));
    EXPECT_FALSE(hasCall(*editor, "setContent"));
}

TEST(CodeEditorContract, DelegateAnswersShapeTheEditor)
{
    auto delegate = std::make_shared<Delegate>();
    // The title plays no part in the language's id, which is registered as zelvoHTML below
    // whatever the title says.
    delegate->syntax = SyntaxHighlight("Whatever title", "return { tokenizer: { root: [] } };");
    delegate->minimap = false;
    delegate->scrollbar = false;
    delegate->smoothCursor = true;
    delegate->cursorBlink = CursorBlink::expand;
    delegate->fontSize = 15;
    auto editor = makeEditor(Page::recording);
    editor->setDelegate(delegate);
    ASSERT_TRUE(waitUntilLoaded(*editor, Page::recording));
    auto log = calls(*editor);
    // The language adds two calls ahead of the two theme definitions, so the creation options move
    // from index 2 to index 4. The size is asserted because the lines below index that far.
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[0]["name"], "monaco.languages.register");
    EXPECT_EQ(log[0]["argument"], (nlohmann::json { { "id", "zelvoHTML" } }));
    EXPECT_EQ(log[1]["argument"], "zelvoHTML");
    auto options = log[4]["argument"];
    EXPECT_EQ(options["language"], "zelvoHTML");
    EXPECT_EQ(options["minimap"]["enabled"], false);
    // The scrollbar answer is a boolean, but the page gets it as a word: false becomes "hidden".
    EXPECT_EQ(options["scrollbar"]["vertical"], "hidden");
    EXPECT_EQ(options["cursorSmoothCaretAnimation"], true);
    EXPECT_EQ(options["cursorBlinking"], "expand");
    EXPECT_EQ(options["fontSize"], 15);
}

TEST(CodeEditorContract, WordWrapAfterLoad)
{
    auto editor = makeEditor(Page::recording);
    ASSERT_TRUE(waitUntilLoaded(*editor, Page::recording));
    // Once loaded, updates are no longer folded into the last one. Both reach the page, each with
    // its own wrap value.
    editor->updateText("a", "zelvoHTML", true);
    editor->updateText("b", "zelvoHTML", false);
    settleEverything(*editor);
    auto log = calls(*editor);
    std::vector<std::string> wraps;
    for (auto& call : log)
        if (call["name"] == "setContent")
            wraps.push_back(call["argument"]["wordWrap"]);
    EXPECT_EQ(wraps, (std::vector<std::string> { "on", "off" }));
}

TEST(CodeEditorContract, ScrollPositionFromThePagesAnswer)
{
    auto editor = makeEditor(Page::recording);
    ASSERT_TRUE(waitUntilLoaded(*editor, Page::recording));
    // A row without a point means that the callback must not run. A point is x then y, so {top:
    // 10, left: 4} becomes (4, 10). Missing fields count as 0 and a throwing page gives the
    // origin, but an answer of the wrong type gives no callback.
    struct Row {
        const char* description;
        const char* answer;
        std::optional<Platform::Point> point;
    } rows[] = {
        { "top and left", "window.answers.getScrollPosition = {top: 10, left: 4}", Platform::Point { 4, 10 } },
        { "empty object", "window.answers.getScrollPosition = {}", Platform::Point { 0, 0 } },
        { "failure", "window.answers.getScrollPosition = function() { throw new Error('no'); }", Platform::Point { 0, 0 } },
        { "a string", "window.answers.getScrollPosition = '10'", std::nullopt },
        { "a value that is not a number", "window.answers.getScrollPosition = {top: 'x', left: 1}", std::nullopt },
    };
    for (auto& row : rows) {
        script(*editor, row.answer);
        std::optional<Platform::Point> got;
        editor->getScrollPosition([&](Platform::Point point) { got = point; });
        script(*editor, "window.answers.getScrollPosition = {}");
        // Settling gives the row's own callback its chance to run, so an empty result means it was
        // withheld and not merely late.
        settleEverything(*editor);
        EXPECT_EQ(got, row.point) << row.description;
    }
    // No position means no call, which is why the count below is 1 and not 2.
    editor->setScrollPosition(std::nullopt);
    editor->setScrollPosition(Platform::Point { 4, 10 });
    settleEverything(*editor);
    auto log = calls(*editor);
    int scrolls = 0;
    for (auto& call : log)
        if (call["name"] == "setScrollPosition") {
            ++scrolls;
            EXPECT_EQ(call["argument"], (nlohmann::json { { "top", 10 }, { "left", 4 } }));
        }
    EXPECT_EQ(scrolls, 1);
}

TEST(CodeEditorContract, AFailingContentScriptRaisesTheAlert)
{
    std::vector<std::string> lines;
    // The sink is declared before the editor, so it is removed only after the editor is destroyed
    // and catches what is logged throughout the editor's life.
    Platform::ScopedDiagnosticsSink sink([&](std::string_view line) { lines.emplace_back(line); });
    auto editor = makeEditor(Page::recording);
    ASSERT_TRUE(waitUntilLoaded(*editor, Page::recording));
    script(*editor, "window.answers.setContent = function() { throw new Error('boom'); }");
    editor->updateText("a", "zelvoHTML", true);
    QMessageBox* alert = nullptr;
    // The box appears some time after the update, so the condition searches again on each try and
    // keeps the pointer it found for the checks below.
    ASSERT_TRUE(waitFor([&] { return (alert = editor->findChild<QMessageBox*>()) != nullptr; }));
    EXPECT_EQ(alert->text(), "Error");
    // The alert joins the thrown error with the source of the failed call. That source has the
    // argument names and not their values, so the text "a" does not appear.
    EXPECT_EQ(alert->informativeText(), "Something went wrong while evaluating Error: boom: editor.setContent({text, language, wordWrap});");
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_EQ(lines, std::vector<std::string> { "TNCodeEditor: error: Error: boom" });
}

TEST(CodeEditorContract, APaletteSwitchRunsSetTheme)
{
    auto editor = makeEditor(Page::recording);
    // The change comes after the editor is made but before it has loaded, which shows that the
    // starting theme is not fixed at construction.
    TNZelvoUITesting::setAppearance(TNZelvoUITesting::Appearance::dark);
    ASSERT_TRUE(waitUntilLoaded(*editor, Page::recording));
    EXPECT_EQ(calls(*editor)[2]["argument"]["theme"], "zelvoDarkTheme");
    // Besides causing the setTheme call, this puts the light look back for cases that follow in
    // the same process.
    TNZelvoUITesting::setAppearance(TNZelvoUITesting::Appearance::light);
    ASSERT_TRUE(waitFor([&] { return hasCall(*editor, "monaco.editor.setTheme"); }));
    auto log = calls(*editor);
    EXPECT_EQ(log.back()["argument"], "zelvoLightTheme");
}

TEST(CodeEditorContract, ResourceDrops)
{
    auto delegate = std::make_shared<Delegate>();
    delegate->path = "images/photo.png";
    auto editor = makeEditor(Page::recording);
    editor->setDelegate(delegate);
    editor->show();
    // The delegate is asked although the page cannot take the text yet. The path it returns is not
    // kept for later, so "early" leaves no insertion in the log.
    sendDrag(*editor, QEvent::Drop, "early", { 5, 5 });
    EXPECT_EQ(delegate->askedResources, std::vector<std::string> { "early" }) << "a drop before load asks the delegate";
    ASSERT_TRUE(waitUntilLoaded(*editor, Page::recording));

    // The identifier starts with a newline, yet the delegate is asked for plain "second".
    sendDrag(*editor, QEvent::DragEnter, "\nsecond", { 120, 33.5 });
    sendDrag(*editor, QEvent::DragMove, "\nsecond", { 120, 33.5 });
    sendDrag(*editor, QEvent::Drop, "\nsecond", { 120, 33.5 });
    // With no path to give, the delegate is still asked for "nopath", but no insertion follows.
    delegate->path.reset();
    sendDrag(*editor, QEvent::Drop, "nopath", { 10, 10 });
    settleEverything(*editor);
    EXPECT_EQ(delegate->askedResources, (std::vector<std::string> { "early", "second", "nopath" }));
    auto log = calls(*editor);
    std::vector<nlohmann::json> inserts, cursors;
    for (auto& call : log) {
        if (call["name"] == "insertTextAtPoint")
            inserts.push_back(call["argument"]);
        if (call["name"] == "showDropCursorAtPoint")
            cursors.push_back(call["argument"]);
    }
    // Events are placed in the coordinates of the widget that receives them and the page counts
    // from the web view, so the expected x is 120 plus the offset between the two.
    QPointF origin = dropTarget(*editor).mapTo(editor->webView(), QPoint(0, 0));
    ASSERT_EQ(inserts.size(), 1u) << "one insertion: none before load, none without a path";
    EXPECT_EQ(inserts[0]["text"], "images/photo.png");
    EXPECT_EQ(inserts[0]["x"], 120 + origin.x());
    // After the load come three enters, one move and two drops, counting the enters that sendDrag
    // adds. One cursor call matches the single move.
    ASSERT_EQ(cursors.size(), 1u);
}

TEST(CodeEditorContract, MessagesWithoutADelegateAndNonStringBodies)
{
    std::vector<std::string> lines;
    Platform::ScopedDiagnosticsSink sink([&](std::string_view line) { lines.emplace_back(line); });
    auto editor = makeEditor(Page::recording);
    ASSERT_TRUE(waitUntilLoaded(*editor, Page::recording));
    script(*editor, "window.zelvoHost.updateText('dropped')");
    // Without settling, this message could still be on its way when the delegate is set and would
    // then be delivered to it.
    settleEverything(*editor);

    auto delegate = std::make_shared<Delegate>();
    editor->setDelegate(delegate);
    // The valid message goes last, so its arrival shows that the two refused bodies were already
    // handled and the diagnostics can be read without another wait. The earlier message without a
    // delegate adds no line of its own.
    script(*editor, "window.zelvoHost.updateText(42); window.zelvoHost.updateText({text: 'x'}); window.zelvoHost.updateText('kept')");
    ASSERT_TRUE(waitFor([&] { return !delegate->texts.empty(); }));
    EXPECT_EQ(delegate->texts, std::vector<std::string> { "kept" });
    EXPECT_EQ(lines, (std::vector<std::string> { "Unexpected message body", "Unexpected message body" }));
}

TEST(CodeEditorContract, ASyntaxErrorInTheHostsLanguageDefinitionIsNamedInTheAlert)
{
    std::vector<std::string> lines;
    Platform::ScopedDiagnosticsSink sink([&](std::string_view line) { lines.emplace_back(line); });
    auto delegate = std::make_shared<Delegate>();
    delegate->syntax = SyntaxHighlight("Broken", "return { tokenizer: { root: [ }; ");
    auto editor = makeEditor(Page::recording);
    editor->setDelegate(delegate);
    QMessageBox* alert = nullptr;
    // The unclosed bracket stops the set-up script from parsing, so the case waits for the alert
    // and not for the load.
    ASSERT_TRUE(waitFor([&] { return (alert = editor->findChild<QMessageBox*>()) != nullptr; }));
    auto text = alert->informativeText().toStdString();
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // rest of the message is the script engine's wording and is not pinned.
    EXPECT_EQ(text.rfind("Something went wrong while evaluating SyntaxError: ", 0), 0u) << text;
    EXPECT_NE(text.find("return { tokenizer: { root: [ }; "), std::string::npos) << "the alert quotes the set-up script";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("TNCodeEditor: error: SyntaxError: ", 0), 0u) << lines[0];
}
