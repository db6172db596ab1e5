/*
 * Sets a widget's font to the icon family at a point size, by default that of the application's
 * font.
 */
#include "TNZelvoFontAwesomeUI/FontAwesome.h"

#include <QApplication>
#include <QWidget>

namespace TNZelvoFontAwesomeUI {

FontAwesome::FontAwesome() : size(QApplication::font().pointSizeF()) { }

void FontAwesome::apply(QWidget& widget) const
{
    QFont font(QStringLiteral("FontAwesome"));
    font.setPointSizeF(size);
    widget.setFont(font);
}

void fontAwesome(QWidget& widget, double size)
{
    FontAwesome(size).apply(widget);
}

}
