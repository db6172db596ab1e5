/*
 * Builds the script texts for the editor page and reads the identifier out of a drag's text.
 * setUpScript joins the language registration, the theme definitions and the creation of the
 * editor into one function; themeSwitchScript later picks between the themes defined there. The
 * drop cursor scripts write their coordinates through shortestNumber. The functions keep no state
 * beyond one constant text.
 */
#include "model/EditorScripts.h"

#include <charconv>
#include <cmath>

namespace TNCodeEditor {

// The configuration is pasted in as the body of a function called on the spot, so it must itself
// return the Monarch definition.
std::string languageRegistrationText(const SyntaxHighlight& syntax)
{
    return "// Register a new language\nmonaco.languages.register({ id: 'zelvoHTML' });\n\n"
           "// Register a tokens provider for the language\n"
           "monaco.languages.setMonarchTokensProvider('zelvoHTML', (function() {\n    "
        + syntax.configuration + "\n})());";
}

// The variables are local to the set-up function, so later scripts reach the themes only by the
// names given to defineTheme. Those names must stay equal to the ones editorThemeName returns.
const std::string& themeDefinitionsText()
{
    static const std::string text = "\n"
                                    "\n"
                                    "var zelvoLightTheme = {\n"
                                    "    base: 'vs',\n"
                                    "    inherit: true,\n"
                                    "    rules: [\n"
                                    "        { token: 'zelvoCommand', foreground: '#d83f66' },\n"
                                    "        { token: 'zelvoCondition', foreground: '#d83f66' },\n"
                                    "        { token: 'zelvoVariable', foreground: '#468de1' },\n"
                                    "        { token: 'zelvoParameter', foreground: '#5c98af' },\n"
                                    "        { token: 'zelvoText', foreground: '#a86c6f' }\n"
                                    "    ],\n"
                                    "    colors: {\n"
                                    "        'editor.background': '#ffffff',\n"
                                    "        'editor.foreground': '#000000'\n"
                                    "    }\n"
                                    "}\n"
                                    "\n"
                                    "var zelvoDarkTheme = {\n"
                                    "    base: 'vs-dark',\n"
                                    "    inherit: true,\n"
                                    "    rules: [\n"
                                    "        { token: 'zelvoCommand', foreground: '#f99398' },\n"
                                    "        { token: 'zelvoCondition', foreground: '#f99398' },\n"
                                    "        { token: 'zelvoVariable', foreground: '#4ca9f2' },\n"
                                    "        { token: 'zelvoParameter', foreground: '#73a9c4' },\n"
                                    "        { token: 'zelvoText', foreground: '#c2a684' }\n"
                                    "    ],\n"
                                    "    colors: {\n"
                                    "        'editor.background': '#1e1e1e',\n"
                                    "        'editor.foreground': '#d4d4d4'\n"
                                    "    }\n"
                                    "}\n"
                                    "\n"
                                    "monaco.editor.defineTheme('zelvoDarkTheme', zelvoDarkTheme);\n"
                                    "monaco.editor.defineTheme('zelvoLightTheme', zelvoLightTheme);\n"
                                    "\n";
    return text;
}

std::string_view editorThemeName(Theme theme)
{
    return theme == Theme::dark ? "zelvoDarkTheme" : "zelvoLightTheme";
}

Theme themeForWindowLightness(int lightness)
{
    // 127 is dark and 128 is light.
    return lightness < 128 ? Theme::dark : Theme::light;
}

static std::string_view boolText(bool value)
{
    return value ? "true" : "false";
}

// Order matters: the language and the themes are registered before the editor is created, because
// the create options refer to both by name. Without a syntax neither the registration nor the
// language option is written.
std::string setUpScript(const EditorSettings& settings, Theme theme)
{
    std::string script = "(function() {\n";
    if (settings.syntax)
        script += languageRegistrationText(*settings.syntax);
    script += themeDefinitionsText();
    script += "window.editor.create({value: atob('";
    script += "'), automaticLayout: true, theme: \"";
    script += editorThemeName(theme);
    script += "\"";
    if (settings.syntax)
        script += ", language: 'zelvoHTML'";
    script += ", minimap: { enabled: ";
    script += boolText(settings.minimap);
    script += " }, scrollbar: { vertical: \"";
    // This option takes a word, while the minimap takes a Boolean literal.
    script += settings.scrollbar ? "visible" : "hidden";
    script += "\" }, cursorSmoothCaretAnimation: ";
    script += boolText(settings.smoothCursor);
    script += ", cursorBlinking: \"";
    script += name(settings.cursorBlink);
    script += "\", fontSize: ";
    script += std::to_string(settings.fontSize);
    script += "});\n\nvar meta = document.createElement('meta');\nmeta.setAttribute('name', 'viewport');\n"
              "meta.setAttribute('content', 'width=device-width');\n\n";
    script += "document.getElementsByTagName('head')[0].appendChild(meta);";
    script += "\n        \n        \nreturn true;\n})();";
    return script;
}

std::string themeSwitchScript(Theme theme)
{
    // Both levels are tested so that a palette change before creation does nothing instead of
    // throwing.
    return "(function(){\n    if (window.editor && window.editor.editor) {\n        monaco.editor.setTheme('"
        + std::string(editorThemeName(theme)) + "');\n    }\n})()";
}

std::string shortestNumber(double value)
{
    // Handled first because to_chars would write "nan" and "inf", which are not script names.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    char buffer[64];
    // Without a precision to_chars gives the shortest text that reads back the same, and it
    // ignores the locale, so the point is never a comma. 64 characters are ample for that form.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, end);
    // 120 comes out as "120" and becomes "120.0"; "33.5" and "1e+21" stay as they are.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

std::string showDropCursorScript(Platform::Point point)
{
    return "editor.showDropCursorAtPoint({x: " + shortestNumber(point.x) + ", y: " + shortestNumber(point.y) + "})";
}

std::string hideDropCursorScript()
{
    return "editor.hideDropCursor()";
}

// "\r\nabc\r\ndef" gives "abc": the first line is empty once its carriage return is removed, and
// the search stops at the second. A line of spaces counts as an identifier and is not trimmed.
std::optional<std::string> resourceIdentifier(std::string_view text)
{
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            return std::string(line);
        // Needed when the last line is empty but for a carriage return: npos + 1 wraps to 0, so
        // nothing would be removed and the loop would not end.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}
