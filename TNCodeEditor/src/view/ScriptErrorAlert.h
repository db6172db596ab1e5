#pragma once

#include <string>

class QWidget;

namespace TNCodeEditor {

/// Writes the error through the diagnostics sink and opens the window-modal alert "Error" / "Something went
/// wrong while evaluating <message>: <script>" with one button "OK". Returns at once (no nested event loop).
void showScriptError(QWidget* parent, const std::string& message, const std::string& script);

}
