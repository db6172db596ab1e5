#pragma once

#include "TNCodeEditor/MonacoViewControllerDelegate.h"
#include "TNCodeEditor/TNCodeEditorVC.h"

#include <nlohmann/json.hpp>

#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the page tests share: one application with WebEngine started as CI can run it, editors over the real
// page or the recording page, and a delegate that answers as scripted and records what it heard.
namespace TNCodeEditorTesting {

/// Registers the editor scheme and makes the application. WebEngine's sandbox is off (CI runs as root) and
/// so is the GPU; these settings live here only, never in the library.
void startApplication();

/// Runs the event loop until `done` holds or `milliseconds` pass; gives `done()`.
bool waitFor(const std::function<bool()>& done, int milliseconds = 60000);

/// Runs a script in the page's main world and waits for its value.
QVariant evaluate(TNCodeEditor::TNCodeEditorVC& editor, const std::string& script);

/// An editor over the recording page (tests' fixtures/recording/dist) or over the built page.
enum class Page { recording, real };
std::unique_ptr<TNCodeEditor::TNCodeEditorVC> makeEditor(Page page);
/// Waits until the page has loaded and, for the real page, the editor exists.
bool waitUntilLoaded(TNCodeEditor::TNCodeEditorVC& editor, Page page);

/// The recording page's log: [{"name": ..., "argument": ...}, ...].
nlohmann::json calls(TNCodeEditor::TNCodeEditorVC& editor);
std::vector<std::string> callNames(TNCodeEditor::TNCodeEditorVC& editor);

class Delegate : public TNCodeEditor::MonacoViewControllerDelegate {
public:
    std::optional<TNCodeEditor::SyntaxHighlight> syntax;
    bool minimap = true;
    bool scrollbar = true;
    bool smoothCursor = false;
    TNCodeEditor::CursorBlink cursorBlink = TNCodeEditor::CursorBlink::blink;
    int fontSize = 12;
    std::optional<std::string> path;

    std::vector<std::string> texts;
    std::vector<std::string> askedResources;

    std::string monacoViewReadText(TNCodeEditor::TNCodeEditorVC&) override { return {}; }
    std::optional<TNCodeEditor::SyntaxHighlight> monacoViewGetSyntax(TNCodeEditor::TNCodeEditorVC&) override { return syntax; }
    bool monacoViewGetMinimap(TNCodeEditor::TNCodeEditorVC&) override { return minimap; }
    bool monacoViewGetScrollbar(TNCodeEditor::TNCodeEditorVC&) override { return scrollbar; }
    bool monacoViewGetSmoothCursor(TNCodeEditor::TNCodeEditorVC&) override { return smoothCursor; }
    TNCodeEditor::CursorBlink monacoViewGetCursorBlink(TNCodeEditor::TNCodeEditorVC&) override { return cursorBlink; }
    int monacoViewGetFontSize(TNCodeEditor::TNCodeEditorVC&) override { return fontSize; }
    void monacoViewTextDidChange(TNCodeEditor::TNCodeEditorVC&, const std::string& text) override { texts.push_back(text); }
    std::optional<std::string> monacoViewPathForResourceId(TNCodeEditor::TNCodeEditorVC&, const std::string& id) override
    {
        askedResources.push_back(id);
        return path;
    }
};

}
