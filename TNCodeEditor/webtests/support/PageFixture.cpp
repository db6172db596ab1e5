/*
 * Lets tests drive an editor's web page as if it were synchronous. startApplication prepares the
 * process, makeEditor picks the page and waitUntilLoaded polls until scripts can reach the editor.
 * Waiting goes through waitFor, which turns the event loop on the calling thread; evaluate uses it
 * to make a script's callback into a return value, and the call log is read through evaluate.
 */
#include "support/PageFixture.h"

#include "TNCodeEditor/EditorScheme.h"

#include "TNZelvoUITesting/Harness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWebEnginePage>

#include <cstdlib>

namespace TNCodeEditorTesting {

void startApplication()
{
    // Chromium reads these variables as it starts, and Qt needs custom schemes and context sharing
    // set before the application object exists, so application() comes last.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-gpu-compositing", 1);
    TNCodeEditor::registerEditorScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TNZelvoUITesting::application();
}

bool waitFor(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QVariant evaluate(TNCodeEditor::TNCodeEditorVC& editor, const std::string& script)
{
    bool finished = false;
    QVariant value;
    editor.webView()->page()->runJavaScript(QString::fromStdString(script), [&](const QVariant& result) {
        value = result;
        finished = true;
    });
    waitFor([&] { return finished; });
    return value;
}

std::unique_ptr<TNCodeEditor::TNCodeEditorVC> makeEditor(Page page)
{
    if (page == Page::recording)
        setenv("ZELVO_RESOURCES_TNCODEEDITOR", ZELVO_SOURCE_DIR "/TNCodeEditor/webtests/fixtures/recording", 1);
    auto editor = std::make_unique<TNCodeEditor::TNCodeEditorVC>();
    // Unset at once, so that an editor made later for the real page does not inherit the recording
    // folder.
    unsetenv("ZELVO_RESOURCES_TNCODEEDITOR");
    editor->resize(800, 400);
    return editor;
}

bool waitUntilLoaded(TNCodeEditor::TNCodeEditorVC& editor, Page page)
{
    if (!waitFor([&] { return editor.webViewHasLoaded(); }))
        return false;
    if (page == Page::recording)
        return waitFor([&] { return evaluate(editor, "window.editor.editor !== null").toBool(); });
    // The `!!` yields a plain boolean; an object would arrive as a map, which toBool() reads as
    // false.
    return waitFor([&] { return evaluate(editor, "!!(window.editor && window.editor.editor)").toBool(); });
}

nlohmann::json calls(TNCodeEditor::TNCodeEditorVC& editor)
{
    auto text = evaluate(editor, "JSON.stringify(window.calls)").toString().toStdString();
    // Text that does not parse gives a discarded value, not an exception; callNames then returns
    // an empty list.
    return nlohmann::json::parse(text, nullptr, false);
}

std::vector<std::string> callNames(TNCodeEditor::TNCodeEditorVC& editor)
{
    std::vector<std::string> names;
    auto log = calls(editor);
    if (log.is_array())
        for (auto& call : log)
            names.push_back(call["name"].get<std::string>());
    return names;
}

}
