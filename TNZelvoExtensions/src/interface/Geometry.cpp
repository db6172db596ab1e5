/*
 * Computes scale factors and scaled sizes for fitting or filling a rectangle. Results are rounded
 * down to whole units, and a factor that is infinite or NaN gives an empty size.
 */
#include "TNZelvoExtensions/Geometry.h"

#include <cmath>

namespace TNZelvoExtensions {

double Size::scaledTo(const Size& target, Direction direction) const
{
    return direction == Direction::vertical ? target.height / height : target.width / width;
}

Size Size::scaledBy(double factor) const
{
    return { std::floor(width * factor), std::floor(height * factor) };
}

static Size scaledDown(const Size& size, double factor)
{
    if (!std::isfinite(factor))
        return {};
    return size.scaledBy(factor);
}

Size Size::aspectFill(const Rect& rect) const
{
    // The larger ratio wins, so both sides cover the rectangle: 50x50 in 100x60 has ratios 2 and
    // 1.2 and becomes 100x100.
    double widthRatio = std::fabs(rect.size.width) / width;
    double heightRatio = std::fabs(rect.size.height) / height;
    // std::max would keep a NaN width ratio when it comes first; the height ratio stands in for it.
    double factor = std::isnan(widthRatio) || heightRatio > widthRatio ? heightRatio : widthRatio;
    if (width <= 0 || height <= 0)
        return {};
    return scaledDown(*this, factor);
}

Size Size::aspectFit(const Rect& rect) const
{
    double widthRatio = std::fabs(rect.size.width) / width;
    double heightRatio = std::fabs(rect.size.height) / height;
    // Ratios are capped at 1, so fitting never enlarges: 200x100 in 100x100 gives 0.5 and 1, hence
    // 100x50.
    if (widthRatio > 1)
        widthRatio = 1;
    if (heightRatio > 1)
        heightRatio = 1;
    double factor = std::isnan(widthRatio) || heightRatio < widthRatio ? heightRatio : widthRatio;
    return scaledDown(*this, factor);
}

}
