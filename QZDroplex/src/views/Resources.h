#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

class QSvgRenderer;

namespace QZDroplex {

/// The "zelvo" word mark of the library's resources, loaded once (invalid and drawing nothing when missing).
QSvgRenderer& wordMark();

/// The symbol picture `name` ("arrow.left.circle.fill", ...) of the library's resources, `side` points
/// square, drawn in `color` for the device pixel ratio `ratio`. Null when the symbol is missing.
QPixmap symbol(const QString& name, int side, const QColor& color, double ratio);

}
