#include "views/GameBlock.h"

#include "views/TextStyles.h"

#include <QZDroplex/GComponent.h>

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace QZDroplex {

QRectF gameBlockFrame(const Platform::Rect& rect, double cellSize, bool fixedPosition)
{
    QSizeF size(rect.size.width * cellSize, rect.size.height * cellSize);
    if (fixedPosition)
        return QRectF(QPointF(0, 0), size);
    return QRectF(QPointF(rect.origin.x * cellSize, rect.origin.y * cellSize), size);
}

namespace {

constexpr qreal strokeWidth = 1.5;

// The outline of a block of `size` in `color` at `ratio`, drawn once and kept: stroking a rounded path is most
// of a block's cost, and a board holds few distinct sizes and colours.
const QImage& outlineImage(const QSizeF& size, const QColor& color, qreal ratio)
{
    using Key = std::tuple<qint64, qint64, QRgb, qint64>;
    static std::map<Key, QImage> cache;
    static std::mutex lock;
    const Key key { qRound64(size.width() * 64), qRound64(size.height() * 64), color.rgba(), qRound64(ratio * 64) };
    std::lock_guard guard(lock);
    if (auto found = cache.find(key); found != cache.end())
        return found->second;
    if (cache.size() > 512)
        cache.clear();
    const qreal margin = strokeWidth;
    QImage image(int(std::ceil((size.width() + 2 * margin) * ratio)), int(std::ceil((size.height() + 2 * margin) * ratio)),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(margin, margin), size), 3, 3);
    QPen pen(color, strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.strokePath(outline, pen);
    painter.end();
    return cache.emplace(key, std::move(image)).first->second;
}

}

void paintGameBlock(QPainter& painter, GComponent& component, const QRectF& frame, bool colors)
{
    auto qColor = [](const Platform::Color& color, double opacity) {
        QColor result = QColor::fromRgbF(float(color.red), float(color.green), float(color.blue));
        result.setAlphaF(float(color.alpha * opacity));
        return result;
    };
    QColor stroke;
    QColor fill;
    if (colors) {
        auto color = component.color();
        stroke = qColor(color, 0.35);
        fill = qColor(color, 0.35);
    } else {
        stroke = rgb(115, 76, 255, 0.35);
        fill = rgb(0, 122, 255, 0.14);
    }
    painter.save();
    painter.setOpacity(painter.opacity() * 0.9);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawImage(frame.topLeft() - QPointF(strokeWidth, strokeWidth), outlineImage(frame.size(), stroke, ratio));
    painter.fillRect(frame, fill);
    if (component.highlight.value())
        painter.fillRect(frame, QColor(255, 204, 0));
    painter.restore();
}

}
