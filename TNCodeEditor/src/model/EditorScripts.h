#pragma once

#include "TNCodeEditor/CursorBlink.h"
#include "TNCodeEditor/SyntaxHighlight.h"
#include "TNCodeEditor/Theme.h"

#include "Platform/Geometry.h"

#include <optional>
#include <string>
#include <string_view>

// The texts the controller sends to the editor page. They are the contract with the page, so they are built
// exactly, byte for byte; values never go into them (those travel as arguments, see ScriptCall).
namespace TNCodeEditor {

/// What the set-up script asks of the host's delegate; the defaults serve when there is none.
struct EditorSettings {
    std::optional<SyntaxHighlight> syntax;
    bool minimap = true;
    bool scrollbar = true;
    bool smoothCursor = false;
    CursorBlink cursorBlink = CursorBlink::blink;
    int fontSize = 12;
};

/// Registers `syntax` under 'zelvoHTML' (its title is not used) as a Monarch tokens provider.
std::string languageRegistrationText(const SyntaxHighlight& syntax);
/// The 38 lines that define "zelvoDarkTheme" and "zelvoLightTheme", dark first.
const std::string& themeDefinitionsText();
/// "zelvoDarkTheme" or "zelvoLightTheme".
std::string_view editorThemeName(Theme theme);
/// Dark when the window colour's lightness (0…255) is below 128: the toolkit has no colour-scheme hint.
Theme themeForWindowLightness(int lightness);

/// The script that defines the themes, registers the language (with a syntax) and creates the editor.
std::string setUpScript(const EditorSettings& settings, Theme theme);
/// Switches the editor's theme; does nothing before the editor exists.
std::string themeSwitchScript(Theme theme);
/// "editor.showDropCursorAtPoint({x: 120.0, y: 33.5})": the point in the view's logical pixels, which are
/// CSS pixels at zoom 1.
std::string showDropCursorScript(Platform::Point point);
std::string hideDropCursorScript();

/// The shortest decimal that reads back as the same double, with at least one digit after the point when it
/// has no exponent ("120.0", "33.5", "1e+21", "1.5e-07"). Not-finite values give "NaN", "Infinity" or "-Infinity".
std::string shortestNumber(double value);

/// The resource identifier of a drag: the first non-empty line of the text under the resource type (a drag of
/// site resources carries one identifier per line). Absent when there is none.
std::optional<std::string> resourceIdentifier(std::string_view pasteboardText);

}
