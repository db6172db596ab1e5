#pragma once

#include <QPainterPath>
#include <QRectF>

namespace QZDroplex {

/// The board's cell grid for `rect`: open lines `cellSize` apart, centred on the middle (a line through it
/// each way), none on the edges. Empty for a cell size of 0 or less or an empty rectangle.
QPainterPath gridLines(const QRectF& rect, double cellSize);

/// The two bars closing the board left and right, each 3.5 times the width the whole cells leave over, placed
/// from the frame's own origin. Empty for a cell size of 0 or less or an empty rectangle.
QPainterPath sideBars(const QRectF& rect, double cellSize);

}
