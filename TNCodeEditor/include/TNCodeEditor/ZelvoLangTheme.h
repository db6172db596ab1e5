#pragma once

#include "Platform/Color.h"
#include "Platform/Published.h"

#include <string>

namespace TNCodeEditor {

/// Five token colours of the template language, observable, printed in the form of the editor themes' rules.
/// Main thread, like the views that edit it; takes no locks of its own.
class ZelvoLangTheme : public Platform::ObservableObject {
public:
    /// Each colour starts as the toolkit's standard red (#ff0000).
    Platform::Published<Platform::Color> function { *this, standardRed };
    Platform::Published<Platform::Color> variable { *this, standardRed };
    Platform::Published<Platform::Color> text { *this, standardRed };
    Platform::Published<Platform::Color> condition { *this, standardRed };
    Platform::Published<Platform::Color> parameter { *this, standardRed };

    static constexpr Platform::Color standardRed { 1, 0, 0, 1 };

    /// The five rule lines (command, condition, variable, parameter, text), joined by line feeds, no comma after
    /// the last.
    std::string themeText() const;
    /// Writes themeText() through the diagnostics sink, one line per rule.
    void printTheme() const;

    /// "#rrggbb" of a colour: each component clamped to 0…1 (the colours are extended sRGB), times 255,
    /// truncated; alpha is ignored.
    static std::string colorText(const Platform::Color& color);
};

}
