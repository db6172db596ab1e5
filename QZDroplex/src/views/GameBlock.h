#pragma once

#include <Platform/Geometry.h>

#include <QImage>
#include <QRectF>

class QPainter;

namespace QZDroplex {

class GComponent;

/// Where a block of `rect` (in cells) is drawn: its size in points, at its cell position or, with
/// `fixedPosition`, at the origin.
QRectF gameBlockFrame(const Platform::Rect& rect, double cellSize, bool fixedPosition);

/// Paints one block in `frame`: a rounded outline and a fill, tinted with the block's colour (`colors`) or a
/// fixed violet and blue, yellow over it while highlighted, all at opacity 0.9.
void paintGameBlock(QPainter& painter, GComponent& component, const QRectF& frame, bool colors);

/// The kept picture that paintGameBlock blits for a painter whose device transform is `device`: the block's
/// device pixels (`block`) and where the picture's top-left lands. A null picture when the transform is more
/// than a scale and a move, or the block covers no whole pixel.
struct KeptGameBlock {
    QImage picture;
    QPoint topLeft;
    QRect block;
};
KeptGameBlock keptGameBlock(const QTransform& device, GComponent& component, const QRectF& frame, bool colors);

}
