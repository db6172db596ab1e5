/*
 * Computes the painter paths of the board's grid and of its two side bars.
 */
#include "views/Shapes.h"

#include <cmath>

namespace QZDroplex {

QPainterPath gridLines(const QRectF& rect, double cellSize)
{
    QPainterPath path;
    // Written as a negation so that a NaN cell size is refused too. An infinite side could keep
    // the loops below from ending.
    if (!(cellSize > 0) || rect.isEmpty() || !std::isfinite(rect.width()) || !std::isfinite(rect.height()))
        return path;
    auto vertical = [&](double x) {
        path.moveTo(x, rect.top());
        path.lineTo(x, rect.bottom());
    };
    auto horizontal = [&](double y) {
        path.moveTo(rect.left(), y);
        path.lineTo(rect.right(), y);
    };
    for (double x = rect.center().x(); x < rect.right(); x += cellSize)
        vertical(x);
    // Starts one cell off the middle, which the loop above has drawn. For x from 0 to 100 and
    // cells of 25, the lines are 50, 75 and 25.
    for (double x = rect.center().x() - cellSize; x > rect.left(); x -= cellSize)
        vertical(x);
    for (double y = rect.center().y(); y < rect.bottom(); y += cellSize)
        horizontal(y);
    for (double y = rect.center().y() - cellSize; y > rect.top(); y -= cellSize)
        horizontal(y);
    return path;
}

QPainterPath sideBars(const QRectF& rect, double cellSize)
{
    QPainterPath path;
    if (!(cellSize > 0) || rect.isEmpty() || !std::isfinite(rect.width()) || !std::isfinite(rect.height()))
        return path;
    double width = rect.width();
    double cells = std::floor(width / cellSize);
    // Width 460 with cells of 25 holds 18 cells, leaving 10, so each bar is 35 wide.
    double bar = (width - cells * cellSize) * 3.5;
    path.addRect(QRectF(0, 0, bar, rect.height()));
    path.addRect(QRectF(width - bar, 0, bar, rect.height()));
    return path;
}

}
