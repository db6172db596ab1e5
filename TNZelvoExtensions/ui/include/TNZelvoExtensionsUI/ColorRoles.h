#pragma once

#include <QColor>

class QPalette;

namespace TNZelvoExtensionsUI {

// The colour roles of the editors' labels and markers, taken from a palette.

/// The control accent colour: the palette's highlight (Qt 6.4 has no accent role).
QColor accentColor(const QPalette& palette);
/// The label colour: the palette's text.
QColor labelColor(const QPalette& palette);
/// The secondary label colour: the text at 50 % alpha.
QColor secondaryLabelColor(const QPalette& palette);
/// The tertiary label colour (disabled text of custom-drawn controls): the text at 25 % alpha.
QColor tertiaryLabelColor(const QPalette& palette);
/// Whether the palette is dark: its window colour's lightness below half.
bool isDark(const QPalette& palette);

}
