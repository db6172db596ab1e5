#pragma once

#include <QColor>
#include <QPalette>
#include <QPixmap>
#include <QString>

namespace TNLaunchWindow {

/// A file of the library's resources folder ("onboarding/zelvo.svg"); empty when the folder is unknown.
QString resourcePath(const QString& relative);

/// A template picture of the resources ("symbols/book.svg") drawn `size` large in `color` for `pixelRatio`;
/// null when the picture is missing.
QPixmap tintedPicture(const QString& relative, QSizeF size, const QColor& color, qreal pixelRatio);

/// The launch view's colours whatever the desktop's, and the onboarding's.
QPalette darkPalette();
QPalette lightPalette();

/// The palette's text at half opacity.
QColor secondaryColor(const QPalette& palette);

/// The launch window's localised texts ("Recent Projects", "No recent documents", "copied"): one translation
/// context, falling back to the key.
QString localized(const char* key);

}
