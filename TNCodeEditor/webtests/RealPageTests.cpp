/*
 * Runs the editor with its real Monaco page inside Qt WebEngine and checks loading, typing,
 * themes, navigation, idle timers and highlighting. LoadedEditor prepares a shown, loaded editor;
 * text goes in through updateText and is read back by evaluating scripts or from the delegate. The
 * highlighting cases ask Monaco for its tokens, spread them over the characters, and compare them
 * with written-out runs or with a separate scan for tags. Checks that something does not happen
 * first let events run for a while.
 */
#include "support/PageFixture.h"

#include "TNZelvoUITesting/Harness.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <fstream>
#include <iostream>

#include "view/EditorPage.h"

#include <gtest/gtest.h>

using namespace TNCodeEditor;
using namespace TNCodeEditorTesting;
using TNZelvoUITesting::processEventsFor;

namespace {

// The console connection made in the constructor captures this object's address, so an instance
// has to stay where it was built.
struct LoadedEditor {
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::unique_ptr<TNCodeEditorVC> editor;
    std::vector<std::string> consoleErrors;

    // The delegate, the console connection and beforeLoad all come before the editor is shown and
    // awaited. Calls made in beforeLoad therefore meet an editor that has not loaded, and errors
    // raised during the load are recorded.
    explicit LoadedEditor(const std::function<void(TNCodeEditorVC&)>& beforeLoad = {})
    {
        delegate->syntax = SyntaxHighlight::zelvoHTML();
        editor = makeEditor(Page::real);
        editor->setDelegate(delegate);
        auto* page = static_cast<EditorPage*>(editor->webView()->page());
        QObject::connect(page, &EditorPage::consoleMessage, [this](int level, const QString& message, int line, const QString& source) {
            if (level == QWebEnginePage::ErrorMessageLevel)
                consoleErrors.push_back(message.toStdString() + " (" + source.toStdString() + ":" + std::to_string(line) + ")");
        });
        if (beforeLoad)
            beforeLoad(*editor);
        editor->show();
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // load is reported here and the test body still runs.
        EXPECT_TRUE(waitUntilLoaded(*editor, Page::real));
    }

    // Reads the text from the page at the moment of the call, so it can be polled while an update
    // is on its way.
    std::string value() { return evaluate(*editor, "window.editor.editor.getValue()").toString().toStdString(); }
};

}

TEST(CodeEditorPage, RunsOnTheChromiumOfThisWebEngine)
{
    // This only puts the engine's version into the test log, where it helps to explain differences
    // between machines. It checks nothing.
    std::cout << "Chromium " << qWebEngineChromiumVersion() << "\n";
    SUCCEED();
}

TEST(CodeEditorPage, StartsCleanlyAndShowsOnlyTheLastTextGivenBeforeLoad)
{
    LoadedEditor loaded([](TNCodeEditorVC& editor) {
        editor.updateText("first", "zelvoHTML", false);
        editor.updateText("second", "css", false);
        editor.updateText("{{ third }}", "zelvoHTML", true);
    });
    ASSERT_TRUE(waitFor([&] { return loaded.value() == "{{ third }}"; }));
    // Late console errors and echoed text need time to arrive, or the checks for empty lists would
    // prove nothing.
    processEventsFor(300);
    EXPECT_EQ(loaded.consoleErrors, std::vector<std::string> {});
    EXPECT_EQ(evaluate(*loaded.editor, "window.editor.editor.getModel().getLanguageId()").toString(), "zelvoHTML");
    EXPECT_EQ(evaluate(*loaded.editor, "window.editor.editor.getOption(monaco.editor.EditorOption.wordWrap)").toString(), "on");
    EXPECT_EQ(loaded.delegate->texts, std::vector<std::string> {}) << "the host's own text is not echoed";
}

TEST(CodeEditorPage, TypingReachesTheDelegateAsTheWholeText)
{
    LoadedEditor loaded([](TNCodeEditorVC& editor) { editor.updateText("abc", "zelvoHTML", false); });
    ASSERT_TRUE(waitFor([&] { return loaded.value() == "abc"; }));
    // Columns count from 1, so column 4 lies just behind "abc" and the typed letters are appended.
    evaluate(*loaded.editor, "window.editor.editor.focus(); window.editor.editor.setPosition({lineNumber: 1, column: 4}); true");
    QWidget* target = loaded.editor->webView()->focusProxy();
    ASSERT_TRUE(target);
    target->setFocus();
    QTest::keyClicks(target, "de");
    // Each key is an edit of its own and sends the whole text: first "abcd", then "abcde".
    ASSERT_TRUE(waitFor([&] { return loaded.delegate->texts.size() >= 2; }));
    EXPECT_EQ(loaded.delegate->texts.back(), "abcde");
    EXPECT_EQ(loaded.delegate->texts.front(), "abcd");

    // Emptying the list first makes an echo of the host's own update show up as a new entry.
    loaded.delegate->texts.clear();
    loaded.editor->updateText("replaced", "zelvoHTML", false);
    ASSERT_TRUE(waitFor([&] { return loaded.value() == "replaced"; }));
    processEventsFor(200);
    EXPECT_EQ(loaded.delegate->texts, std::vector<std::string> {}) << "setContent is not an edit";
}

TEST(CodeEditorPage, ReadOnlySetBeforeLoadHoldsAgainstTyping)
{
    LoadedEditor loaded([](TNCodeEditorVC& editor) {
        editor.updateText("fixed", "zelvoHTML", false);
        editor.setReadOnly(true);
    });
    // The read-only option is applied by a call after the load. Keys sent before it has arrived
    // would still change the text.
    ASSERT_TRUE(waitFor([&] { return evaluate(*loaded.editor, "window.editor.editor.getOption(monaco.editor.EditorOption.readOnly)").toBool(); }));
    evaluate(*loaded.editor, "window.editor.editor.focus(); true");
    QWidget* target = loaded.editor->webView()->focusProxy();
    target->setFocus();
    QTest::keyClicks(target, "xyz");
    processEventsFor(300);
    EXPECT_EQ(loaded.value(), "fixed");
    EXPECT_EQ(loaded.delegate->texts, std::vector<std::string> {});
}

TEST(CodeEditorPage, ThemeFollowsThePalette)
{
    // The computed colour shows what the page really paints, whereas the theme's name would only
    // show what was asked for.
    auto background = [](TNCodeEditorVC& editor) {
        return evaluate(editor, "getComputedStyle(document.querySelector('.monaco-editor-background')).backgroundColor").toString().toStdString();
    };
    LoadedEditor loaded;
    EXPECT_EQ(background(*loaded.editor), "rgb(255, 255, 255)");
    TNZelvoUITesting::setAppearance(TNZelvoUITesting::Appearance::dark);
    EXPECT_TRUE(waitFor([&] { return background(*loaded.editor) == "rgb(30, 30, 30)"; }, 20000)) << background(*loaded.editor);
    TNZelvoUITesting::setAppearance(TNZelvoUITesting::Appearance::light);
    EXPECT_TRUE(waitFor([&] { return background(*loaded.editor) == "rgb(255, 255, 255)"; }, 20000));
}

TEST(CodeEditorPage, LocalFilesStayOutOfReach)
{
    LoadedEditor loaded;
    // The address is noted before the attempts to leave, so that it can be compared once they are
    // over.
    auto url = loaded.editor->webView()->url();
    // The fetch settles after this script has returned, so its outcome is stored on the window and
    // polled. The same is done below, where the type of window.climb stays "undefined" until there
    // is an outcome.
    evaluate(*loaded.editor,
        "window.fetchResult = 'pending'; fetch('file:///etc/hostname').then(() => window.fetchResult = 'read', () => window.fetchResult = 'refused'); true");
    ASSERT_TRUE(waitFor([&] { return evaluate(*loaded.editor, "window.fetchResult").toString() != "pending"; }));
    EXPECT_EQ(evaluate(*loaded.editor, "window.fetchResult").toString(), "refused");
    evaluate(*loaded.editor, "fetch('tncodeeditor://editor/../../etc/hostname').then(() => window.climb = 'read', () => window.climb = 'refused'); true");
    ASSERT_TRUE(waitFor([&] { return evaluate(*loaded.editor, "typeof window.climb").toString() == "string"; }));
    EXPECT_EQ(evaluate(*loaded.editor, "window.climb").toString(), "refused");

    // A file dropped on the page, and a script that tries to leave it: the editor stays.
    QMimeData data;
    // A browser's usual response to a dropped file is to open it in place of the page.
    data.setUrls({ QUrl::fromLocalFile("/etc/hostname") });
    QWidget* target = loaded.editor->webView()->focusProxy();
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    evaluate(*loaded.editor, "location.href = 'file:///etc/hostname'; true");
    // Navigation is asynchronous, so an unchanged address means something only after a pause. The
    // last check also makes sure that the editor object is still alive behind that address.
    processEventsFor(1000);
    EXPECT_EQ(loaded.editor->webView()->url(), url);
    EXPECT_TRUE(evaluate(*loaded.editor, "!!(window.editor && window.editor.editor)").toBool());
}

TEST(CodeEditorPage, SetsNoTimerOnceLoaded)
{
    LoadedEditor loaded([](TNCodeEditorVC& editor) { editor.updateText("{{ title }}", "zelvoHTML", false); });
    // Timers used only while loading get time to run out before the count starts.
    processEventsFor(500);
    // Timers of the host's own objects: the controller, its web view, page, bridge and profile. WebEngine's
    // processes and its drawing widget (the view's focus proxy, which animates the page) are not counted.
    QObject* drawing = loaded.editor->webView()->focusProxy();
    std::vector<QObject*> ours { loaded.editor.get() };
    for (auto* child : loaded.editor->findChildren<QObject*>()) {
        bool webEngines = false;
        // The walk starts at the object itself, so the drawing widget is left out together with
        // everything below it.
        for (QObject* up = child; up; up = up->parent())
            webEngines = webEngines || up == drawing;
        if (!webEngines)
            ours.push_back(child);
    }
    int fired = 0;
    // A filter on the application sees events for all objects of the main thread, so the receiver
    // is looked up in the list. Returning false lets each event go on to its receiver.
    struct Counter : QObject {
        std::vector<QObject*>* ours;
        int* fired;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Timer && std::find(ours->begin(), ours->end(), watched) != ours->end())
                ++*fired;
            return false;
        }
    } counter;
    counter.ours = &ours;
    counter.fired = &fired;
    qApp->installEventFilter(&counter);
    processEventsFor(1500);
    qApp->removeEventFilter(&counter);
    int registered = 0;
    // Counting events finds the timers that fire within the wait. Asking the dispatcher also finds
    // those whose interval is too long to have fired yet.
    for (auto* object : ours)
        registered += QAbstractEventDispatcher::instance()->registeredTimers(object).size();
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(registered, 0);
}

namespace {

// Runs of one token kind over a text, as the page's tokenizer gives them: (text, kind) with neighbours of the
// same kind joined; kinds are the token names without their language suffix, "" for blanks and operators.
using Runs = std::vector<std::pair<std::string, std::string>>;

// Gives one list per line with one kind per byte. Monaco's offsets count UTF-16 units, so they
// match bytes one to one only for ASCII text.
std::vector<std::vector<std::string>> kindsPerCharacter(TNCodeEditorVC& editor, const std::string& text)
{
    // Dumping the text as JSON gives a quoted literal with quotes and newlines escaped, so any
    // template can be placed inside the script.
    nlohmann::json argument = text;
    auto json = evaluate(editor,
        "(function() { try { return JSON.stringify(monaco.editor.tokenize(" + argument.dump() + ", 'zelvoHTML')); } catch (e) { return String(e); } })()")
                    .toString()
                    .toStdString();
    // Parsing without exceptions turns bad JSON into a discarded value, which is not an array. If
    // the page's tokenizer throws, the test then fails showing its message.
    auto lines = nlohmann::json::parse(json, nullptr, false);
    EXPECT_TRUE(lines.is_array()) << json;
    if (!lines.is_array())
        return {};
    std::vector<std::string> textLines;
    size_t start = 0;
    // Lines are split so that "a\n" gives "a" and an empty line. The result then has one entry for
    // each line the tokenizer returns.
    while (true) {
        auto end = text.find('\n', start);
        textLines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    std::vector<std::vector<std::string>> kinds;
    for (size_t line = 0; line < textLines.size(); ++line) {
        std::vector<std::string> perCharacter(textLines[line].size());
        auto& tokens = lines[line];
        for (size_t i = 0; i < tokens.size(); ++i) {
            size_t from = tokens[i]["offset"];
            // A token carries only its start, so it ends where the next begins or at the end of
            // the line. In "{{#if featured}}" the starts 0, 5, 6 and 14 give the spans 0-5, 5-6,
            // 6-14 and 14-16.
            size_t to = i + 1 < tokens.size() ? tokens[i + 1]["offset"].get<size_t>() : perCharacter.size();
            std::string type = tokens[i]["type"];
            // The kind is the part before the first dot, and a name without a dot is kept whole.
            type = type.substr(0, type.find('.'));
            for (size_t c = from; c < to && c < perCharacter.size(); ++c)
                perCharacter[c] = type;
        }
        kinds.push_back(std::move(perCharacter));
    }
    return kinds;
}

// Takes a single line: only the first line's kinds are used while the index runs over the whole
// text. Neighbouring tokens of one kind merge, so "}}{{/repeat}}" is one run.
Runs runs(TNCodeEditorVC& editor, const std::string& text)
{
    auto all = kindsPerCharacter(editor, text);
    if (all.empty())
        return {};
    auto kinds = all[0];
    Runs result;
    for (size_t c = 0; c < text.size(); ++c) {
        if (!result.empty() && result.back().second == kinds[c])
            result.back().first += text[c];
        else
            result.push_back({ std::string(1, text[c]), kinds[c] });
    }
    return result;
}

// Which bytes of a template lie inside a tag: from "{{" to the "}}" that closes it outside quoted texts;
// "\{{" opens none.
std::vector<bool> insideTags(const std::string& text)
{
    std::vector<bool> inside(text.size(), false);
    size_t i = 0;
    while (i < text.size()) {
        // The escaped form has to be tested first. Stepping over the backslash alone would leave
        // "{{" to be taken as an opening.
        if (text.compare(i, 3, "\\{{") == 0) {
            i += 3;
            continue;
        }
        if (text.compare(i, 2, "{{") != 0) {
            ++i;
            continue;
        }
        size_t j = i + 2;
        while (j < text.size() && text.compare(j, 2, "}}") != 0) {
            // Braces in a quoted text do not close the tag. In {{ "}}" }} the scan jumps from the
            // opening quote to the closing one and ends at the last pair, so all 10 bytes count as
            // inside.
            if (text[j] == '"' || text[j] == '\'') {
                char quote = text[j++];
                // A backslash takes the next character with it, so an escaped quote does not end
                // the quoted text.
                while (j < text.size() && text[j] != quote)
                    j += text[j] == '\\' ? 2 : 1;
            }
            ++j;
        }
        // A tag that is never closed reaches the end of the text, and the limit keeps the marking
        // within bounds.
        size_t end = std::min(text.size(), j + 2);
        for (size_t k = i; k < end; ++k)
            inside[k] = true;
        i = end;
    }
    return inside;
}

std::vector<std::string> templateBlocks()
{
    // A guide that cannot be opened gives an empty list, which the size check in the test using it
    // turns into a failure.
    std::ifstream file(ZELVO_SOURCE_DIR "/docs/template-language.md");
    std::vector<std::string> blocks;
    std::string line, block;
    bool in = false;
    while (std::getline(file, line)) {
        if (!in && line == "```template") {
            in = true;
            block.clear();
        } else if (in && line == "```") {
            in = false;
            // Each collected line brought its own newline. The last is removed so that the
            // tokenizer does not see an extra empty line.
            blocks.push_back(block.empty() ? block : block.substr(0, block.size() - 1));
        } else if (in) {
            block += line + "\n";
        }
    }
    return blocks;
}

const std::string C = "zelvoCommand", K = "zelvoCondition", V = "zelvoVariable", P = "zelvoParameter", T = "zelvoText", N = "";

}

TEST(CodeEditorHighlighting, TokenKindsOfTheLanguage)
{
    LoadedEditor loaded;
    // Closing braces share the kind of their opening, so "@edit}}" is one run because both parts
    // are conditions. Blanks and operators share the empty kind, which is why " !" and " == " are
    // single runs.
    struct Row {
        const char* text;
        Runs want;
    } rows[] = {
        { "{{#if featured}}", { { "{{#if", K }, { " ", N }, { "featured", V }, { "}}", K } } },
        { "{{#each item in items}}", { { "{{#each", C }, { " ", N }, { "item", V }, { " ", N }, { "in", C }, { " ", N }, { "items", V }, { "}}", C } } },
        { "{{> text title default=\"Hi\" }}",
            { { "{{> text", C }, { " ", N }, { "title", V }, { " ", N }, { "default=\"Hi\"", P }, { " ", N }, { "}}", C } } },
        { "{{ body | encodeHTML }}",
            { { "{{", V }, { " ", N }, { "body", V }, { " ", N }, { "|", C }, { " ", N }, { "encodeHTML", C }, { " ", N }, { "}}", V } } },
        { "{{#if @edit}}a{{else if !@publish}}b{{/if}}",
            { { "{{#if", K }, { " ", N }, { "@edit}}", K }, { "a", T }, { "{{else if", K }, { " !", N }, { "@publish}}", K }, { "b", T },
                { "{{/if}}", K } } },
        { "\\{{ x", { { "\\{{ x", T } } },
        { "{{ a == b }}", { { "{{", V }, { " ", N }, { "a", V }, { " == ", N }, { "b", V }, { " ", N }, { "}}", V } } },
        { "{{ a || b }}", { { "{{", V }, { " ", N }, { "a", V }, { " || ", N }, { "b", V }, { " ", N }, { "}}", V } } },
        { "{{#repeat 3}}{{/repeat}}", { { "{{#repeat", C }, { " ", N }, { "3", P }, { "}}{{/repeat}}", C } } },
        { "{{ item::index }}", { { "{{", V }, { " ", N }, { "item::index", V }, { " ", N }, { "}}", V } } },
        { "{{ caption class+=\"wide\" lazy }}",
            { { "{{", V }, { " ", N }, { "caption", V }, { " ", N }, { "class+=\"wide\"", P }, { " ", N }, { "lazy", V }, { " ", N }, { "}}", V } } },
    };
    for (auto& row : rows)
        EXPECT_EQ(runs(*loaded.editor, row.text), row.want) << row.text;
}

TEST(CodeEditorHighlighting, EveryTemplateOfTheLanguageGuideKeepsTextOutsideTagsAndNothingInside)
{
    LoadedEditor loaded;
    auto blocks = templateBlocks();
    ASSERT_GT(blocks.size(), 10u);
    for (auto& block : blocks) {
        auto kinds = kindsPerCharacter(*loaded.editor, block);
        auto inside = insideTags(block);
        // Kinds are kept per line but the tag marks run over the whole block, so this holds the
        // position where the current line starts.
        size_t offset = 0;
        for (auto& line : kinds) {
            for (size_t c = 0; c < line.size(); ++c) {
                bool text = line[c] == T;
                // The comparison works in both directions: each byte outside a tag, blanks
                // included, must be plain text, and none inside may be.
                EXPECT_EQ(text, !inside[offset + c]) << "byte " << offset + c << " ('" << block[offset + c] << "') of\n" << block;
            }
            // The added 1 stands for the newline, which is part of the block but has no kind.
            offset += line.size() + 1;
        }
    }
}

TEST(CodeEditorHighlighting, Snapshots)
{
    const std::string sample = "<section class=\"{{ classes }}\">\n"
                               "  {{#if @edit}}<p>Editing</p>{{else if !@publish}}<p>Preview</p>{{/if}}\n"
                               "  {{#each item in items}}\n"
                               "    {{> text title default=\"Hi\" }}\n"
                               "    <span>{{ item.price * 2 }} {{ body | encodeHTML }}</span>\n"
                               "  {{/each}}\n"
                               "  \\{{ not a tag\n"
                               "</section>";
    for (auto appearance : { TNZelvoUITesting::Appearance::light, TNZelvoUITesting::Appearance::dark }) {
        // The look is set before the editor is built, so the page starts in that theme and no
        // switch is caught halfway.
        TNZelvoUITesting::setAppearance(appearance);
        LoadedEditor loaded([&](TNCodeEditorVC& editor) { editor.updateText(sample, "zelvoHTML", false); });
        ASSERT_TRUE(waitFor([&] { return loaded.value() == sample; }));
        // The text being present does not mean that it is coloured and drawn, so the page gets
        // time before the picture is taken.
        processEventsFor(1500);
        auto name = std::string("highlighted-") + (appearance == TNZelvoUITesting::Appearance::light ? "light" : "dark");
        EXPECT_TRUE(TNZelvoUITesting::matchesSnapshot(*loaded.editor, name, ZELVO_SOURCE_DIR "/TNCodeEditor/webtests/snapshots",
            ZELVO_BINARY_DIR "/TNCodeEditor/snapshots", 24));
    }
    // The appearance outlives the editors, so the light one is put back for cases that run later.
    TNZelvoUITesting::setAppearance(TNZelvoUITesting::Appearance::light);
}
