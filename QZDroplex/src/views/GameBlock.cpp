#include "views/GameBlock.h"

#include "views/TextStyles.h"

#include <QZDroplex/GComponent.h>

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <map>
#include <mutex>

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
constexpr qreal blockOpacity = 0.9;
const QColor highlightColor(255, 204, 0);

struct BlockKey {
    int width;
    int height;
    QRgb stroke;
    QRgb fill;
    qint64 ratio;
    bool highlighted;
    friend auto operator<=>(const BlockKey&, const BlockKey&) = default;
};

// A block of `width` x `height` device pixels, its outline with the fill over it (and the highlight over both),
// all at the block's opacity, with a margin for the stroke's outer half. Drawn once and kept: a board holds few
// distinct sizes and colours, and one blit at the identity is far cheaper than stroking a rounded path, filling over it and scaling both for
// the device pixel ratio, per block.
QImage blockImage(const BlockKey& key, qreal ratio, int margin)
{
    static std::map<BlockKey, QImage> cache;
    static std::mutex lock;
    std::lock_guard guard(lock);
    if (auto found = cache.find(key); found != cache.end())
        return found->second;
    if (cache.size() > 512)
        cache.clear();
    QImage image(key.width + 2 * margin, key.height + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(blockOpacity);
    painter.translate(margin, margin);
    painter.scale(ratio, ratio);
    const QRectF frame(0, 0, key.width / ratio, key.height / ratio);
    QPainterPath outline;
    outline.addRoundedRect(frame, 3, 3);
    QPen pen(QColor::fromRgba(key.stroke), strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.strokePath(outline, pen);
    painter.fillRect(frame, QColor::fromRgba(key.fill));
    if (key.highlighted)
        painter.fillRect(frame, highlightColor);
    painter.end();
    return cache.emplace(key, std::move(image)).first->second;
}

struct BlockColors {
    QColor stroke;
    QColor fill;
};

BlockColors blockColors(GComponent& component, bool colors)
{
    auto qColor = [](const Platform::Color& color, double opacity) {
        QColor result = QColor::fromRgbF(float(color.red), float(color.green), float(color.blue));
        result.setAlphaF(float(color.alpha * opacity));
        return result;
    };
    if (colors) {
        auto color = component.color();
        return { qColor(color, 0.35), qColor(color, 0.35) };
    }
    return { rgb(115, 76, 255, 0.35), rgb(0, 122, 255, 0.14) };
}

// The kept picture of `frame` at whole device pixels; `valid` false when the transform is more than a scale and
// a move, which the kept pictures cannot follow.
struct Kept {
    bool valid = false;
    KeptGameBlock block;
};

Kept keptPicture(const QTransform& device, const QRectF& frame, const BlockColors& colors, bool highlighted)
{
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0 || std::abs(device.m11() - device.m22()) > 1e-9)
        return {};
    const qreal ratio = device.m11();
    const QRectF mapped = device.mapRect(frame);
    const int left = qRound(mapped.left()), top = qRound(mapped.top());
    const int width = qRound(mapped.right()) - left, height = qRound(mapped.bottom()) - top;
    if (width <= 0 || height <= 0)
        return { true, {} };
    const int margin = int(std::ceil(strokeWidth * ratio));
    return { true,
        { blockImage({ width, height, colors.stroke.rgba(), colors.fill.rgba(), qRound64(ratio * 64), highlighted }, ratio, margin),
            QPoint(left - margin, top - margin), QRect(left, top, width, height) } };
}

}

KeptGameBlock keptGameBlock(const QTransform& device, GComponent& component, const QRectF& frame, bool colors)
{
    return keptPicture(device, frame, blockColors(component, colors), component.highlight.value()).block;
}

void paintGameBlock(QPainter& painter, GComponent& component, const QRectF& frame, bool colors)
{
    const auto [stroke, fill] = blockColors(component, colors);
    // The highlight is baked into the kept picture too: filled over the block at paint time it took the
    // antialiased span path (handed to Qt's thread pool on tall blocks) on every paint.
    const bool highlighted = component.highlight.value();
    const QTransform device = painter.deviceTransform();
    if (const Kept kept = keptPicture(device, frame, { stroke, fill }, highlighted); kept.valid) {
        if (kept.block.picture.isNull())
            return;
        painter.save();
        // Back to device pixels (world times the device's own scale is then the identity), so the blit takes the
        // unscaled path.
        painter.setWorldTransform(device.inverted() * painter.worldTransform());
        painter.drawImage(kept.block.topLeft, kept.block.picture);
        painter.restore();
        return;
    }
    painter.save();
    painter.setOpacity(painter.opacity() * blockOpacity);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(frame, 3, 3);
    QPen pen(stroke, strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.strokePath(outline, pen);
    painter.fillRect(frame, fill);
    if (highlighted)
        painter.fillRect(frame, highlightColor);
    painter.restore();
}

}
