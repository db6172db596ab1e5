/*
 * Picks label, accent and dimmed label colours from a Qt palette, the dimmed ones being the text
 * colour at half and quarter opacity, and calls a palette dark when its window lightness is below
 * 0.5.
 */
#include "TNZelvoExtensionsUI/ColorRoles.h"

#include <QPalette>

namespace TNZelvoExtensionsUI {

QColor accentColor(const QPalette& palette)
{
    return palette.color(QPalette::Highlight);
}

QColor labelColor(const QPalette& palette)
{
    return palette.color(QPalette::Text);
}

QColor secondaryLabelColor(const QPalette& palette)
{
    QColor color = palette.color(QPalette::Text);
    color.setAlphaF(0.5);
    return color;
}

QColor tertiaryLabelColor(const QPalette& palette)
{
    QColor color = palette.color(QPalette::Text);
    color.setAlphaF(0.25);
    return color;
}

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

}
