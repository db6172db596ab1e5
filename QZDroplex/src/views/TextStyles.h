#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace QZDroplex {

/// The game's text styles, as pixel sizes of the application font.
enum class TextStyle { title, title2, title3, headline, caption2, heavy30, emoji50 };

QFont styleFont(TextStyle style);

/// The game's localised texts: one translation context, falling back to the key itself.
QString localized(const char* key);
/// A localised key with "%lld" in place of the number, the number written without grouping.
QString trNumber(const char* key, long long number);

/// sRGB colour from 0-255 components.
inline QColor rgb(int red, int green, int blue, double opacity = 1)
{
    QColor color(red, green, blue);
    color.setAlphaF(float(opacity));
    return color;
}

/// The secondary text colour over the game's dark backdrop.
inline QColor secondaryText() { return rgb(235, 235, 245, 0.6); }

}
