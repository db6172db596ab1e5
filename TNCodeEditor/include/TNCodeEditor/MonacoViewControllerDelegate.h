#pragma once

#include "TNCodeEditor/CursorBlink.h"
#include "TNCodeEditor/SyntaxHighlight.h"

#include <optional>
#include <string>

namespace TNCodeEditor {

class TNCodeEditorVC;

/// What the host supplies to the code editor and hears from it. The controller holds it weakly and reads the
/// reference afresh at each use; all calls come on the main thread.
class MonacoViewControllerDelegate {
public:
    virtual ~MonacoViewControllerDelegate() = default;

    /// Not called by the library; for the host's own use.
    virtual std::string monacoViewReadText(TNCodeEditorVC& controller) = 0;
    /// The language to register as 'zelvoHTML' when the editor is created, or none.
    virtual std::optional<SyntaxHighlight> monacoViewGetSyntax(TNCodeEditorVC& controller) = 0;
    virtual bool monacoViewGetMinimap(TNCodeEditorVC& controller) = 0;
    /// Whether the vertical scrollbar is visible.
    virtual bool monacoViewGetScrollbar(TNCodeEditorVC& controller) = 0;
    virtual bool monacoViewGetSmoothCursor(TNCodeEditorVC& controller) = 0;
    virtual CursorBlink monacoViewGetCursorBlink(TNCodeEditorVC& controller) = 0;
    virtual int monacoViewGetFontSize(TNCodeEditorVC& controller) = 0;
    /// The editor's whole text after each change the user (or an insertion) made; not after updateText.
    virtual void monacoViewTextDidChange(TNCodeEditorVC& controller, const std::string& text) = 0;
    /// The text to insert for a dropped site resource, or none to insert nothing.
    virtual std::optional<std::string> monacoViewPathForResourceId(TNCodeEditorVC& controller, const std::string& resourceId) = 0;
};

}
