#include "views/GameBlock.h"

#include "views/TextStyles.h"

#include <QZDroplex/GComponent.h>

#include <QPainter>
#include <QPainterPath>

namespace QZDroplex {

QRectF gameBlockFrame(const Platform::Rect& rect, double cellSize, bool fixedPosition)
{
    QSizeF size(rect.size.width * cellSize, rect.size.height * cellSize);
    if (fixedPosition)
        return QRectF(QPointF(0, 0), size);
    return QRectF(QPointF(rect.origin.x * cellSize, rect.origin.y * cellSize), size);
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
    QPainterPath outline;
    outline.addRoundedRect(frame, 3, 3);
    QPen pen(stroke, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.strokePath(outline, pen);
    painter.fillRect(frame, fill);
    if (component.highlight.value())
        painter.fillRect(frame, QColor(255, 204, 0));
    painter.restore();
}

}
