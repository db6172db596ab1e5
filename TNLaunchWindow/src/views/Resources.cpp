/*
 * Turns names of resource files into paths and tinted pixmaps, and supplies the palettes and
 * translated texts the views use. Pictures are found through resourcePath, so an unknown folder
 * gives an empty path, then a renderer that is not valid, and in the end a null pixmap instead of
 * an error. Nothing is cached: each call loads, draws or builds its result again.
 */
#include "views/Resources.h"

#include <Platform/ResourceFolder.h>

#include <QCoreApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace TNLaunchWindow {

namespace {

// Only its address is used: resourceFolder gets it together with the library's name.
const char anchor = 0;

}

QString resourcePath(const QString& relative)
{
    auto folder = Platform::resourceFolder("TNLaunchWindow", &anchor);
    if (!folder)
        return {};
    // The path is put together without looking whether the file exists; callers find that out when
    // they open it.
    return QString::fromStdString(folder->string()) + QLatin1Char('/') + relative;
}

QPixmap tintedPicture(const QString& relative, QSizeF size, const QColor& color, qreal pixelRatio)
{
    QSvgRenderer renderer(resourcePath(relative));
    if (!renderer.isValid() || size.isEmpty())
        return {};
    // Sized in device pixels: 16 x 16 at ratio 2 makes a 32 x 32 pixmap. With the ratio set on it,
    // the painter below works in logical units, so it draws into `size`, not into the pixel size.
    QPixmap pixmap(qRound(size.width() * pixelRatio), qRound(size.height() * pixelRatio));
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(), size));
    // Template pictures: only their shape counts.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn scales the colour by the alpha already drawn, so empty parts stay transparent and
    // soft edges stay soft. The default mode would fill the whole rectangle.
    painter.fillRect(QRectF(QPointF(), size), color);
    return pixmap;
}

QPalette darkPalette()
{
    QPalette palette;
    const QColor background(0x1e, 0x1e, 0x1e);
    for (auto group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a));
        palette.setColor(group, QPalette::Button, QColor(0x3a, 0x3a, 0x3c));
        palette.setColor(group, QPalette::WindowText, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::white);
        palette.setColor(group, QPalette::ButtonText, Qt::white);
        palette.setColor(group, QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Mid, QColor(0x48, 0x48, 0x4a));
        palette.setColor(group, QPalette::Dark, QColor(0x10, 0x10, 0x10));
    }
    // Disabled texts stay white at alpha 64 of 255, about a quarter; the loop above leaves the
    // disabled group alone.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(255, 255, 255, 64));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(255, 255, 255, 64));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(255, 255, 255, 64));
    return palette;
}

QPalette lightPalette()
{
    QPalette palette;
    const QColor background(0xec, 0xec, 0xec);
    // The disabled group and the roles not named here keep the colours of a default QPalette.
    for (auto group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Button, Qt::white);
        palette.setColor(group, QPalette::WindowText, Qt::black);
        palette.setColor(group, QPalette::Text, Qt::black);
        palette.setColor(group, QPalette::ButtonText, Qt::black);
        palette.setColor(group, QPalette::Highlight, QColor(0x00, 0x7a, 0xff));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Dark, QColor(0x00, 0x5a, 0xc8));
    }
    return palette;
}

QColor secondaryColor(const QPalette& palette)
{
    QColor color = palette.color(QPalette::WindowText);
    // Replaces the alpha, so a text colour that is already translucent also ends at 0.5.
    color.setAlphaF(0.5f);
    return color;
}

QString localized(const char* key)
{
    return QCoreApplication::translate("TNLaunchWindow", key);
}

}
