/*
 * Finds the library's resource folder and turns its SVG files into one shared renderer or tinted
 * pixmaps, keeping the loaded renderers until the process ends.
 */
#include "views/Resources.h"

#include <Platform/ResourceFolder.h>

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <map>
#include <memory>

namespace QZDroplex {

namespace {

const char anchor = 0;

QString resourcePath(const QString& relative)
{
    auto folder = Platform::resourceFolder("QZDroplex", &anchor);
    // The empty path makes the renderer built from it invalid, so symbol() then returns a null
    // pixmap.
    if (!folder)
        return {};
    return QString::fromStdString(folder->string()) + QLatin1Char('/') + relative;
}

}

QSvgRenderer& wordMark()
{
    static QSvgRenderer renderer(resourcePath(QStringLiteral("images/zelvo.svg")));
    return renderer;
}

QPixmap symbol(const QString& name, int side, const QColor& color, double ratio)
{
    static std::map<QString, std::unique_ptr<QSvgRenderer>> renderers;
    auto& renderer = renderers[name];
    // A renderer that failed to load stays in the map as well, so a missing symbol is not loaded
    // again.
    if (!renderer)
        renderer = std::make_unique<QSvgRenderer>(resourcePath(QStringLiteral("symbols/") + name + QStringLiteral(".svg")));
    if (!renderer->isValid())
        return {};
    // Side 20 at ratio 2 allocates 40 x 40 pixels, still painted through a 20 x 20 rectangle.
    QPixmap pixmap(int(side * ratio), int(side * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer->render(&painter, QRectF(0, 0, side, side));
    // The symbols are template pictures: only their shape counts, tinted here.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, side, side), color);
    return pixmap;
}

}
