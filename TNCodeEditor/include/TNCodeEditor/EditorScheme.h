#pragma once

namespace TNCodeEditor {

/// The URL scheme the editor page is served from; only the page's own folder is reachable through it.
inline constexpr const char* editorScheme = "tncodeeditor";

/// Registers the editor page's URL scheme with Qt WebEngine. Must be called before the application object
/// exists (Qt's rule for custom schemes); later calls do nothing.
void registerEditorScheme();

}
