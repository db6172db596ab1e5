#pragma once

#include <Platform/Geometry.h>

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

}
