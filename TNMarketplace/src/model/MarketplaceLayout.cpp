#include "TNMarketplace/MarketplaceLayout.h"

#include <algorithm>
#include <cmath>

namespace TNMarketplace {

MarketplaceColumns marketplaceColumns(double width, double spacing)
{
    if (!std::isfinite(width) || width < 0)
        width = 0;
    if (!std::isfinite(spacing) || spacing < 0)
        spacing = 0;
    // Counted in doubles: a huge width must not overflow the integer it ends in.
    double fitting = std::trunc((width + spacing) / (220 + spacing));
    int count = fitting >= 3 ? int(std::min(fitting, 10000.0)) : 2;
    // The final count divides, so narrow widths (no column or one fits) neither divide by zero nor give one
    // column the width of two.
    return { count, std::max(0.0, width / count - 2 * spacing) };
}

void MarketplaceLoadingDots::tick()
{
    if (isReversing) {
        activeDot = (activeDot + 2) % count;
        if (activeDot == 0)
            isReversing = false;
    } else {
        activeDot = (activeDot + 1) % count;
        if (activeDot == 2)
            isReversing = true;
    }
}

}
